#pragma once
// What the screens share with the dispatcher (app/coquille/ecrans.hpp): the rights every
// screen receives (`Droits`), the navigation requests screens return (`Aller`), and which
// screens this version has. Plain types, so that a screen needs nothing of the shell.
#include <cstdint>
#include <optional>
#include <variant>

#include "app/ecrans/etat_ecran.hpp"
#include "noyau/texte/dates.hpp"
#include "noyau/modele/modele.hpp"

// What every screen receives, computed once per frame.
struct Droits {
  Date aujourdhui;
  uint8_t modules = 0;  // bit 0: Prescripteurs on, bit 1: Financeurs on

  bool module_actif(Module m) const { return (modules >> static_cast<uint8_t>(m)) & 1u; }
};

// A navigation request, returned by a screen and applied after drawing.
struct Aller {
  struct Beneficiaires {};
  struct NouvellePersonne {};
  struct Fiche {
    uint32_t personne;
  };
  struct BilansPersonne {
    std::optional<uint32_t> personne;
  };
  struct NouveauBilan {
    uint32_t personne;
  };
  struct Seances {};
  struct Programme {
    uint32_t programme;
  };
  struct Seance {
    uint32_t programme;
    Date date;
  };
  struct Rapport {
    std::optional<int32_t> annee;
  };
  struct Prescripteur {
    std::optional<uint32_t> prescripteur;
  };
  struct Financeurs {};

  std::variant<Beneficiaires, NouvellePersonne, Fiche, BilansPersonne, NouveauBilan, Seances, Programme, Seance,
               Rapport, Prescripteur, Financeurs>
      cible;
};

// Whether a screen exists in this version. The others have no entry in the navigation panel,
// no shortcut of another screen is shown towards them, a request for one is ignored, and the
// dispatcher sends a stray one back to "À faire".
constexpr bool ecran_disponible(Ecran ecran) {
  switch (ecran) {
    case Ecran::Ouverture:
    case Ecran::AFaire:
    case Ecran::Beneficiaires:
    case Ecran::Fiche:
    case Ecran::Seances:
    case Ecran::Bilans:
    case Ecran::Financeurs:
    case Ecran::Prescripteurs:
    case Ecran::Rapport:
    case Ecran::Parametres:
      return true;
  }
  return false;
}
