#pragma once
// The programmes on the sessions screen: the cards of the active programmes with their key
// figures and buttons, the rows of the archived ones, the four fields of a programme, the
// creation card's buttons and the archive, reactivate and delete buttons of a programme's page.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "app/ecrans/etat_seances.hpp"
#include "app/ecrans/seances.hpp"
#include "noyau/modele/modele.hpp"
#include "noyau/suivi/programmes.hpp"

// From this width available to the list, the cards stand in two columns.
inline constexpr float LARGEUR_DEUX_COLONNES_PROGRAMMES = 760.f;
int colonnes_programmes(float largeur);

// The texts of a card: the three key figures with their captions, and the last-session line.
struct ChiffreCarte {
  std::string valeur;
  std::string_view legende;
};
std::array<ChiffreCarte, 3> chiffres_carte(const ChiffresProgramme& chiffres);
// "Dernière séance le 03/02/2026 : 2 présents.", or "Aucune séance émargée.".
std::string texte_derniere_seance(const ChiffresProgramme& chiffres);

// ---- Drawing ----------------------------------------------------------------------------

// The active programmes as cards, one or two per row, then the archived programmes' card; or
// the text that stands for the cards when no programme is active.
void liste_programmes(const Dossier& dossier, Date aujourdhui, EtatSeances& etat,
                      std::optional<ActionSeances>& requete);

// The cards of one row of the grid, one per column.
void carte_programme(std::span<const Programme* const> rangee, std::span<const ChiffresProgramme* const> chiffres,
                     Date aujourdhui, EtatSeances& etat, std::optional<ActionSeances>& requete);
// The three key figures of a card, side by side.
void chiffres_programme(const ChiffresProgramme& chiffres);
// "Faire l'émargement" (today's attendance) and "Inscriptions et séances" (the page).
void boutons_programme(const Programme& programme, Date aujourdhui, EtatSeances& etat,
                       std::optional<ActionSeances>& requete);
// An archived programme on one line: its name, its number of sessions, "Ouvrir".
void ligne_programme_archive(const Programme& programme, uint64_t seances, Date aujourdhui, EtatSeances& etat);
void bouton_ouvrir_programme(uint32_t programme, Date aujourdhui, EtatSeances& etat);

// The four fields of a programme in a grid of two rows, bound to the texts given: the form of
// a programme being created (no id) or a stored programme, edited as typed. With `refuse`, a
// blank name is drawn refused (a save refused for it, a stored name emptied).
void champs_programme(std::optional<uint32_t> programme, Programme& textes, bool refuse);
// "Créer le programme" and "Annuler" under the creation card. Creating adds the programme and
// opens its page; creating or cancelling sets `garder_ouvert` to false. A refusal leaves the
// form as typed, with the reason in the request.
void creer_programme(const FormulaireProgramme& formulaire, Dossier& dossier, EtatSeances& etat, Date aujourdhui,
                     std::optional<ActionSeances>& requete, bool& garder_ouvert);
// "Archiver le programme" or "Réactiver le programme", then "Supprimer le programme", which
// only asks for the confirmation.
void actions_archivage_programme(Programme& programme, std::optional<ActionSeances>& requete);
