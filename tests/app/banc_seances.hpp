#pragma once
// Fixture of the sessions screen's tests, through the application's frames.
#include <gtest/gtest.h>

#include <string>

#include "app/ecrans/seances.hpp"
#include "tests/app/banc_fiche.hpp"

// The fixture of the person card (persons 5 and 6; "Gym douce" 10 and "Marche nordique" 20
// active, "Natation" 30 archived; today 06/03/2026), on the sessions screen.
class EcranSeances : public BancFiche {
 protected:
  void SetUp() override {
    BancFiche::SetUp();
    aller(Aller{Aller::Seances{}});
  }

  void aller(const Aller& a) {
    appliquer_navigation(appli, a);
    trame(2);
  }

  Chemin carte_active(std::size_t rangee, uint32_t programme) const {
    return centre() / pid("rangee-", rangee) / "cartes" / pid("programme-", programme);
  }
  Chemin champ(std::string_view grille, std::string_view nom) const {
    return centre() / "programme" / grille / "champs" / ("##" + std::string(nom));
  }
  const Programme* programme(uint32_t id) const {
    for (const Programme& p : appli.dossier.programmes) {
      if (p.id == id) return &p;
    }
    return nullptr;
  }
};
