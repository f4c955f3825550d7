#pragma once
// Which screen the window shows: a header of its own, so that the screens, which share the list
// of screens (app/ecrans/commun.hpp), need not include the whole application state.
#include <cstdint>

// The current screen, one byte.
enum class Ecran : uint8_t {
  Ouverture = 0,      // "Ouvrir le suivi", only without an open dossier
  AFaire = 1,         // "À faire"
  Beneficiaires = 2,  // "Bénéficiaires", the list
  Fiche = 3,          // "Bénéficiaires", the person card
  Seances = 4,        // "Séances"
  Bilans = 5,         // "Bilans"
  Rapport = 6,        // "Rapport"
  Prescripteurs = 7,  // "Prescripteurs"
  Financeurs = 8,     // "Financeurs"
  Parametres = 9,     // "Paramètres", always
};
