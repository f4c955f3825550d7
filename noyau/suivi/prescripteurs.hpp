#pragma once
// The rules of the prescribers directory: the four counts shown for every prescriber, the
// creation of a prescriber, the directory's order and search, the patients of one prescriber
// and the prescribers that the letter for all is written to. Plain functions over the dossier,
// computed again at every frame (nothing is kept between frames): each walks the prescriptions
// and the persons once, with lookups keyed by identifier.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "noyau/base/resultat.hpp"
#include "noyau/modele/index_ids.hpp"
#include "noyau/modele/modele.hpp"

// The counts of one prescriber at a reference date.
struct StatistiquesPrescripteur {
  uint64_t adressees_annee = 0;  // persons first prescribed by it, in the reference date's year
  uint64_t en_tout = 0;          // persons first prescribed by it
  uint64_t prescriptions = 0;    // prescriptions naming it
  uint64_t a_renouveler = 0;     // persons not exited whose latest prescription, from it, ends
                                 // at most one month after the reference date (or has ended)
  friend bool operator==(const StatistiquesPrescripteur&, const StatistiquesPrescripteur&) = default;
};

// The counts of every prescriber, by id: an entry for exactly the prescriber ids that a
// prescription names (prescribers deleted since included); a missing entry reads as four zeros.
// Kept side by side, the ids looked up in a table (IndexIds): the directory asks for them on
// every frame.
class StatistiquesParPrescripteur {
 public:
  // The entry of that prescriber, or null.
  const StatistiquesPrescripteur* trouver(uint32_t prescripteur) const {
    const uint32_t s = ids_.slot(prescripteur);
    return s == IndexIds::AUCUN ? nullptr : &comptes_[s];
  }
  // Its counts, four zeros without an entry.
  StatistiquesPrescripteur de(uint32_t prescripteur) const {
    const StatistiquesPrescripteur* s = trouver(prescripteur);
    return s == nullptr ? StatistiquesPrescripteur{} : *s;
  }
  std::size_t taille() const { return comptes_.size(); }
  bool vide() const { return comptes_.empty(); }

 private:
  friend StatistiquesParPrescripteur statistiques_prescripteurs(const Dossier& dossier, Date reference);
  IndexIds ids_;                                   // the prescriber ids, by slot
  std::vector<StatistiquesPrescripteur> comptes_;  // by slot
};

// A person's first and latest prescriptions are the smallest and the largest by (date, id),
// whatever the list order; prescriptions of a person missing from the dossier count in
// `prescriptions` only.
StatistiquesParPrescripteur statistiques_prescripteurs(const Dossier& dossier, Date reference);

inline constexpr std::string_view MESSAGE_NUMEROS_PRESCRIPTEUR_EPUISES =
    "Ajout impossible : le plus grand numéro interne de prescripteur est déjà attribué dans ce dossier.";

// Appends the prescriber under the next free id (one more than the largest), its nine texts
// trimmed, and gives that id. Refused, with nothing added, when the largest id already is the
// top of the range: the next one would wrap to 0 and could be shared.
Resultat<uint32_t> ajouter_prescripteur(Dossier& dossier, Prescripteur prescripteur);

// The directory: every prescriber by `cle_tri_nom` bytewise, then id; each key made once.
std::vector<const Prescripteur*> annuaire_prescripteurs(const std::vector<Prescripteur>& prescripteurs);

// The search as the directory compares it: trimmed, then `minuscules_sans_accents`.
std::string forme_recherche_prescripteurs(std::string_view recherche);
// Whether the prescriber is kept by the search (prepared as above; empty keeps everyone): it
// occurs in "prénom nom commune lieu" or in "nom prénom", the fields as stored, folded.
bool prescripteur_correspond(const Prescripteur& prescripteur, std::string_view forme_recherche);
// The same with the caller's scratch text, kept over a loop.
bool prescripteur_correspond(const Prescripteur& prescripteur, std::string_view forme_recherche, std::string& tampon);

// The prescribers the letter for all is written to: those in practice, in directory order,
// whatever the search shows.
std::vector<uint32_t> prescripteurs_en_exercice(std::span<const Prescripteur* const> annuaire);

// One patient of a prescriber: a person with a prescription from it.
struct PatientPrescripteur {
  const Personne* personne = nullptr;
  Date premiere;                              // the person's first prescription from this prescriber
  const Prescription* derniere = nullptr;     // the person's latest prescription, from anyone
  std::string cle;                            // `cle_nom_affiche` of the person
};

// Latest first prescription first, then the comparison form of the display name.
bool comparer_patients_prescripteur(const PatientPrescripteur& a, const PatientPrescripteur& b);

// The prescriber's patients in that order (a stable sort: equals keep the persons' order).
std::vector<PatientPrescripteur> patients_prescripteur(const Dossier& dossier, uint32_t prescripteur);

// "du 05/01/2026 (Dr Jean Martin), fin le 05/07/2026": the patient's latest prescription, the
// label of its author when it is another prescriber still in the dossier (`autre`, else
// nothing), "terminée le" when it ended before today.
std::string texte_prescription_en_cours(const Prescription& derniere, const Prescripteur* autre, Date aujourdhui);
