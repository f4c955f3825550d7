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
