#pragma once
// The person card: everything recorded about one person, and the form in which a new person
// is entered. The card edits a working copy of the person (or the person being created), its
// own state `EtatFiche`, and, through some blocks, the dossier's lists; it returns at most one
// request per frame, which the dispatcher carries out after drawing.
//
// The card stacks its blocks in a fixed order. This file draws the frame, the header line,
// the identity block, the new-person buttons and the delete request; every other block lives
// in its own file and is called from `ecran_beneficiaires` at its place (see fiche.cpp).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "app/appli.hpp"
#include "app/ecrans/commun.hpp"
#include "app/ecrans/etats_suivi.hpp"
#include "noyau/documents/courriers.hpp"
#include "noyau/modele/modele.hpp"

// The card's request. Within one frame a later request replaces an earlier one. A letter to the
// person's prescriber, or the assessment report alone, is a `DemandeCourrier`.
struct ActionFiche {
  struct SupprimerPersonne {
    uint32_t personne;
  };
  struct AjouterPersonne {};
  struct Info {
    std::string texte;
    std::optional<ConstatAvis> constat = std::nullopt;  // what makes it untrue, when something can
  };
  struct Erreur {
    std::string texte;
  };
  std::variant<Aller, SupprimerPersonne, AjouterPersonne, Info, Erreur, DemandeCourrier> requete;
};

// Step one of every frame: the state goes back to its reset value unless it already belongs
// to this existing person. A person being created therefore starts afresh at every frame.
void preparer_etat_fiche(EtatFiche& etat, const Personne& personne, bool nouvelle, Date aujourdhui);

// The header line of an existing person: "69 ans · accueil le 05/01/2026 · en parcours".
std::string texte_entete_fiche(const Personne& personne, Date aujourdhui);

// ---- Birth entry ------------------------------------------------------------------------

// What the birth field keeps between frames, per person: the text as typed and the birth it
// was last synchronised with.
struct SaisieNaissance {
  std::string texte;
  std::optional<Naissance> naissance;
  int trame = 0;  // the frame the field was drawn in
};

// The birth as the field shows it: empty, the year, or "%d/%m/%Y".
std::string texte_naissance(const std::optional<Naissance>& naissance);
// The text to show this frame: the remembered one while the birth is still the one it was
// synchronised with, else the rendering of the current birth.
std::string texte_champ_naissance(const SaisieNaissance* memoire, const std::optional<Naissance>& naissance);
// A text that is not blank and does not read as a birth up to the given year.
bool texte_naissance_invalide(std::string_view texte, int32_t annee_max);
// What the field does once the toolkit has edited `texte`: a blank text clears the birth, a
// readable one replaces it, an unreadable one changes nothing; leaving the field while the
// text (as shown before the edit) did not read puts back the rendering of the birth.
void apres_edition_naissance(std::string& texte, bool invalide_avant, bool texte_modifie, bool focus_perdu,
                             std::optional<Naissance>& naissance, int32_t annee_max);

// ---- Drawing ----------------------------------------------------------------------------

// The whole card, for the working copy of an existing person or for the person being
// created (`nouvelle`).
std::optional<ActionFiche> ecran_beneficiaires(Dossier& dossier, Personne& personne, const Droits& droits,
                                               EtatFiche& etat, bool nouvelle);

// Pieces of the card, drawn by `ecran_beneficiaires`.
void entete_fiche(const Personne& personne, const Droits& droits, std::optional<ActionFiche>& requete);
void grille_identite_personne(Personne& personne, const Droits& droits);
// The birth entry; returns true when `naissance` changed this frame.
bool champ_naissance(uint32_t personne, std::optional<Naissance>& naissance, const Droits& droits);
void choix_sexe(std::optional<Sexe>& valeur, const char* vide);
void choix_origine(std::optional<Origine>& valeur, const char* vide);
void boutons_nouvelle_personne(std::optional<ActionFiche>& requete);
