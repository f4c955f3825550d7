#pragma once
// "Enregistrer le modèle vide…" of the Excel takeover card: the empty template workbook saved
// where the user chooses.
// Declared only: the state itself is in app/appli.hpp, for the sources that reach into it.
struct Appli;

// Asks where to save, writes the template atomically and says where it went in the message
// bar; a failure goes to the Excel card's message, leaving the message bar as it was. A
// cancelled dialog changes nothing. Touches neither the open dossier nor a takeover under way.
void enregistrer_modele_excel(Appli& appli);
