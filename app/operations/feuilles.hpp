#pragma once
// The savers of the two documents about the structure's activity, called by the dispatcher
// between two frames: a programme's attendance sheet (asked from its page) and the report on a
// subsidy (asked from the funders screen). Each builds its page from the open dossier, asks
// where to save it, writes it and opens it in the browser; the outcome is shown in the message
// bar. Neither changes the dossier.
#include <cstdint>

#include "noyau/documents/feuille_emargement.hpp"

// Declared only: the state itself is in app/appli.hpp, for the sources that reach into it.
struct Appli;

// The sheet of the programme with that id; nothing at all when the dossier no longer has it,
// or when the dialog is cancelled. The success message says the page holds names.
void enregistrer_feuille_emargement(Appli& appli, uint32_t programme, const DemandeEmargement& demande);

// The report on the first subsidy with that id, as of the application's today; nothing at all
// when no subsidy has that id. It names nobody: its message carries no health-data warning.
void enregistrer_compte_rendu_subvention(Appli& appli, uint32_t subvention);
