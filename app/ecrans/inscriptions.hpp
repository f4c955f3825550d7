#pragma once
// The pieces of an enrolments table and of an enrolment form shared by the person card and a
// programme's page: the row actions of an enrolment, and the entries of a drop-down list of
// persons or programmes. Rows of these tables are as high as the "Terminer" button.
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "noyau/modele/modele.hpp"
#include "noyau/suivi/inscriptions.hpp"

inline constexpr float HAUTEUR_LIGNE_INSCRIPTION = 32.f;

// Moves the cursor down so that an item `hauteur` high is centred on the height of a row.
void centrer_dans_ligne_inscription(float hauteur);

// While alive, frameless links of text `taille` high are as high as a row, their text centred:
// beside a button, moving the cursor down instead would make the line, and so the row, taller
// than the grid reserved for it.
class LienALaHauteurDeLigne {
 public:
  explicit LienALaHauteurDeLigne(float taille);
  ~LienALaHauteurDeLigne();
  LienALaHauteurDeLigne(const LienALaHauteurDeLigne&) = delete;
  LienALaHauteurDeLigne& operator=(const LienALaHauteurDeLigne&) = delete;
};

// The row actions of an enrolment: "Terminer" while it has no end, then "Retirer"; the one
// clicked goes into `action`, for the table's host to apply after the table.
void actions_inscription(const Inscription& inscription, std::optional<ActionInscription>& action);

// "à partir du" and the start's date field of an enrolment form, on the current line when it
// fits; a valid date typed there replaces the start, an erased or unreadable one leaves it.
void champ_debut_inscription(std::string_view id, uint32_t enregistrement, Date& debut);

// The body of an open drop-down list: one entry per option, in list order; picking one writes
// its identifier into the choice.
void options_par_identifiant(std::span<const OptionChoix> options, std::optional<uint32_t>& choix);
