#pragma once
// Fixture of the person card's tests: an open dossier (cheap key) with a few persons and
// programmes, today 06/03/2026, and the card of person 5 on screen.
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <string>

#include "tests/app/banc_ecrans.hpp"

inline Date jour(int32_t a, uint32_t m, uint32_t j) { return *Date::depuis_amj(a, m, j); }

class BancFiche : public BancEcrans {
 protected:
  static constexpr uint32_t ID = 5;
  fs::path fichier;

  void SetUp() override {
    BancEcrans::SetUp();
    ASSERT_EQ(appli.aujourdhui, jour(2026, 3, 6));
    Dossier d;
    d.structure.nom = "Maison Sport-Santé du Lac";
    d.reglages.relances = Relances{true, true, true};
    Personne jeanne;
    jeanne.id = ID;
    jeanne.code = "B-0005";
    jeanne.prenom = "Jeanne";
    jeanne.nom = "Martin";
    jeanne.date_accueil = jour(2026, 1, 5);
    Personne karim;
    karim.id = 6;
    karim.code = "B-0006";
    karim.prenom = "Karim";
    karim.nom = "Benali";
    karim.date_accueil = jour(2026, 2, 1);
    d.personnes = {jeanne, karim};
    d.programmes = {programme(10, "Gym douce"), programme(20, "Marche nordique"), programme(30, "Natation", false)};
    preparer(d);
    fichier = racine / "Centre.kvld";
    poser_dossier(fichier, d, cle_essai("code-du-centre"));
    ouvrir(fichier, "code-du-centre");
    montrer(ID);
  }

  // Changes the fixture's dossier before it is written and opened.
  virtual void preparer(Dossier&) {}

  static Programme programme(uint32_t id, std::string nom, bool actif = true) {
    Programme p;
    p.id = id;
    p.nom = std::move(nom);
    p.actif = actif;
    return p;
  }

  // `nombre` more persons (ids from 100, welcomed on 05/01/2026): a list longer than a screen.
  static void ajouter_personnes(Dossier& d, uint32_t nombre) {
    for (uint32_t i = 0; i < nombre; ++i) {
      Personne p;
      p.id = 100 + i;
      p.code = "B-" + std::to_string(1000 + i);
      p.prenom = "Prénom" + std::to_string(1000 + i);
      p.nom = "Nom";
      p.date_accueil = jour(2026, 1, 5);
      d.personnes.push_back(p);
    }
  }

  void montrer(uint32_t personne) {
    appliquer_navigation(appli, Aller{Aller::Fiche{personne}});
    trame(2);
  }

  Personne& personne(uint32_t id = ID) {
    for (Personne& p : appli.dossier.personnes) {
      if (p.id == id) return p;
    }
    ADD_FAILURE() << "personne " << id << " absente";
    return appli.dossier.personnes.front();
  }

  static std::string pid(const char* prefixe, uint64_t n) { return prefixe + std::to_string(n); }

  // Opens a drop-down list and picks the entry of that rank and label. Entries drawn by the
  // shared choice lists sit under their rank; others directly under the list.
  void choisir(ImGuiID liste, std::optional<int> rang, std::string_view entree) {
    cliquer(liste);
    trame();
    const Chemin popup = fenetre("##Combo_00");
    cliquer(rang ? popup / *rang / entree : popup / entree);
    trame();
  }

  // Replaces the whole text of a field (activating it selects it all), then leaves it.
  void retaper(ImGuiID champ, std::string_view texte) {
    banc.activer(champ);
    trame(2);
    if (texte.empty()) {
      banc.appuyer(GLFW_KEY_BACKSPACE);
    } else {
      banc.taper(texte);
    }
    trame();
    banc.appuyer(GLFW_KEY_ENTER);
    trame(2);
  }
};
