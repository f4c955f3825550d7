#pragma once
// The rules of the beneficiaries list: which persons a filter and a search keep, in which
// order they are listed, and the computed columns of a row (age, latest assessment,
// attendance, status).
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "noyau/texte/dates.hpp"
#include "noyau/modele/index_ids.hpp"
#include "noyau/modele/modele.hpp"

// The list's filter on the pathway status.
enum class FiltreBeneficiaires : uint8_t {
  EnParcours = 0,       // no exit date, or one later than today
  ParcoursTermine = 1,  // an exit date that is today or earlier
  Tous = 2,
};

// "En parcours", "Parcours terminé", "Tous".
std::string_view libelle_filtre_beneficiaires(FiltreBeneficiaires filtre);

// The search text as the list compares it: trimmed, then `minuscules_sans_accents`, the form of
// every search of the program.
std::string preparer_recherche(std::string_view recherche);

// Whether the person is listed: first the filter (exit date against today), then, when the
// prepared search text is not empty, "prénom nom code" in the same form must contain it.
bool filtrer_beneficiaires(const Personne& personne, FiltreBeneficiaires filtre, Date aujourdhui,
                           std::string_view recherche_preparee);

// The list's order: surname lower-cased, then first name lower-cased, both compared bytewise
// (accents not folded), then the code as stored, bytewise with case. True when `a` sorts
// strictly before `b`.
bool comparer_nom_prenom_code(const Personne& a, const Personne& b);

// The persons of the dossier that the filter and the search keep, in the list's order
// (a stable sort: persons equal on the three keys keep their dossier order).
std::vector<const Personne*> choisir_beneficiaires(const Dossier& dossier, FiltreBeneficiaires filtre,
                                                   Date aujourdhui, std::string_view recherche);

// The same rows for a screen that shows a few of them: chosen and keyed for the whole list,
// but put in order only over the rows looked at (each such range comes out exactly as the
// full sort would place it), which costs a linear pass rather than a sort of the whole list.
class LignesBeneficiaires {
 public:
  void choisir(const Dossier& dossier, FiltreBeneficiaires filtre, Date aujourdhui, std::string_view recherche);
  std::size_t taille() const { return lignes_.size(); }
  // Puts the rows from `debut` to `fin` (excluded) in the list's order.
  void ordonner(std::size_t debut, std::size_t fin);
  const Personne& operator[](std::size_t i) const { return *lignes_[i].personne; }

 private:
  struct Ligne {
    uint64_t prefixe_nom;  // the first eight bytes of the key, as a number
    uint64_t prefixe_prenom;
    uint32_t nom_debut, nom_taille, prenom_taille;
    uint32_t rang;  // position in the dossier, the last key
    const Personne* personne;
  };
  bool avant(const Ligne& a, const Ligne& b) const;

  std::vector<Ligne> lignes_;
  std::string cles_;  // the lower-cased surnames and first names, one after the other
  std::string tampon_;
};

// The age in whole years on a date: for a year alone the difference of the years, for a full
// date one less when the day of the year has not come yet. Computed in 64 bits, so that a
// stored year at the limit of its range cannot overflow.
int64_t age_au(const Naissance& naissance, Date date);

// The cells of one row that need the other lists of the dossier.
struct ColonnesBeneficiaire {
  std::string age;          // the age, or "—"
  std::string accueil;      // "%d/%m/%Y"
  std::string dernier_bilan;  // "Initial · 03/02/2026", or empty when there is none ("aucun")
  std::string assiduite;    // "67 %" (no-break space), or "—"
  std::string statut;       // "En parcours" or "Sortie le 03/02/2026"
  bool sorti = false;       // the exit badge rather than the in-pathway one
};

// Lookups of the assessments, enrolments and sessions by person, rebuilt each frame so that
// the cells of the visible rows cost no scan of the whole dossier. Building it is a few
// linear passes and small sorts (no sort of every attendance record), so it fits in a frame
// even for a large centre.
class IndexBeneficiaires {
 public:
  explicit IndexBeneficiaires(const Dossier& dossier);
  // The person's latest assessment (latest date, then greatest id), or none.
  const Bilan* dernier_bilan(uint32_t personne) const;
  // Sessions planned and attended up to the date, over all the person's enrolments
  // (imported counts included), each sum saturating.
  std::pair<uint64_t, uint64_t> seances_prevues_suivies(uint32_t personne, Date aujourdhui) const;
  ColonnesBeneficiaire colonnes(const Personne& personne, Date aujourdhui) const;

 private:
  const Dossier& dossier_;
  IndexIds personnes_;
  std::vector<uint32_t> dernier_bilan_;  // by person slot: position in `bilans`
  Groupes<> inscriptions_;                 // by person slot
  IndexIds programmes_;                  // programme ids met in sessions
  Groupes<> seances_;                      // by programme slot, by date
};

// The attendance cell: "{} %" with a no-break space, the rate rounded half away from zero,
// or "—" when nothing was planned.
std::string texte_assiduite(uint64_t prevues, uint64_t suivies);
