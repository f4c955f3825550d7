// A save refused for a field puts the keyboard's focus on the first field refused (in page
// order), in view, where readers hear it with its error; on every form that refuses a save. Each
// form is drawn as a scene of the program, its fault typed in, and its button pressed from the
// keyboard (the focus on it, then Enter), in a window short enough that the field at fault lies
// out of view while the button is in view.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "app/kit/clavier.hpp"
#include "app/plateforme/arbre_accessible.hpp"
#include "noyau/fichier/coffre.hpp"
#include "noyau/suivi/bilans.hpp"
#include "noyau/suivi/fiche.hpp"
#include "noyau/suivi/prescriptions.hpp"
#include "noyau/suivi/programmes.hpp"
#include "tests/app/banc.hpp"
#include "tests/app/rien_coupe.hpp"
#include "tests/app/scenes.hpp"

namespace {

const Date JOUR = *Date::depuis_amj(2026, 9, 30);

const NoeudAccessible* trouver(const ArbreAccessible& a, RoleAccessible r, std::string_view nom) {
  for (const NoeudAccessible& n : a.noeuds()) {
    if (n.role == r && a.nom(n) == nom) return &n;
  }
  return nullptr;
}

const NoeudAccessible* focalise(const ArbreAccessible& a) {
  for (const NoeudAccessible& n : a.noeuds()) {
    if (a.focus() != 0 && n.id == a.focus()) return &n;
  }
  return nullptr;
}

struct CasRefus {
  const char* nom;
  const char* scene;
  std::function<void(Appli&)> fautes;  // the form opened with what is refused typed in
  const char* bouton;
  // The field the focus must land on: its role, its name for readers (the start of it), and its
  // error as its description (empty: none said by the field itself).
  RoleAccessible role;
  std::string champ;
  std::string erreur;
};

void bilan_tape(Appli& appli, const std::function<void(FormulaireBilan&)>& remplir) {
  FormulaireBilan f = nouveau_formulaire_bilan(appli.dossier, 1, appli.aujourdhui);
  remplir(f);
  appli.etat_bilans.formulaire = f;
}

std::vector<CasRefus> cas() {
  const auto mesure = [](std::size_t i) { return std::string(description_mesure(TOUTES_MESURES[i]).libelle); };
  return {
      // Two measures that do not read: the first in page order (the left grid's) takes the focus.
      {"mesures", "bilans",
       [](Appli& appli) {
         bilan_tape(appli, [](FormulaireBilan& f) {
           f.textes[0] = "80";
           f.textes[7] = "douze";
           f.textes[3] = "4OO";
         });
       },
       "Enregistrer le bilan", RoleAccessible::ChampTexte, mesure(3), "Nombre attendu"},
      {"date du bilan", "bilans",
       [](Appli& appli) {
         bilan_tape(appli, [&](FormulaireBilan& f) {
           f.textes[0] = "80";
           f.date = *appli.aujourdhui.plus_jours(3);
         });
       },
       "Enregistrer le bilan", RoleAccessible::ChampTexte, "Date du bilan", std::string(MESSAGE_DATE_FUTURE)},
      {"aucune mesure", "bilans", [](Appli& appli) { bilan_tape(appli, [](FormulaireBilan&) {}); },
       "Enregistrer le bilan", RoleAccessible::ChampTexte, mesure(0), std::string(MESSAGE_AUCUNE_MESURE)},
      {"fin de prescription", "fiche-prescriptions",
       [](Appli& appli) { appli.etat_fiche.prescription->fin = appli.etat_fiche.prescription->date; },
       "Enregistrer la prescription", RoleAccessible::ChampTexte, "Fin de validité",
       std::string(MESSAGE_FIN_AVANT_DATE)},
      {"nom du nouveau prescripteur", "fiche-prescriptions",
       [](Appli& appli) { appli.etat_fiche.prescription->nouveau->nom.clear(); }, "Enregistrer la prescription",
       RoleAccessible::ChampTexte, "Nom", std::string(MESSAGE_NOM_NOUVEAU_PRESCRIPTEUR)},
      {"nom du programme", "seances", [](Appli& appli) { appli.etat_seances.formulaire = FormulaireProgramme{}; },
       "Créer le programme", RoleAccessible::ChampTexte, "Nom du programme", std::string(MESSAGE_NOM_PROGRAMME)},
      {"identifiant d'une nouvelle personne", "fiche",
       [](Appli& appli) {
         Personne p;
         p.prenom = "Inès";
         p.nom = "Morel";
         p.date_accueil = appli.aujourdhui;
         appli.personne_nouvelle = p;
       },
       "Ajouter au suivi", RoleAccessible::ChampTexte, "Identifiant", std::string(MESSAGE_IDENTIFIANT_VIDE)},
      {"nom de la structure", "ouverture", [](Appli&) {}, "Créer le dossier…", RoleAccessible::ChampTexte,
       "Nom de la structure", "Indiquez le nom de la structure."},
      {"code confirmé", "ouverture",
       [](Appli& appli) {
         appli.ouverture.nom_structure = "Maison du Lac";
         appli.ouverture.nouveau_code = TexteSecret("un code assez long");
         appli.ouverture.confirmation_code = TexteSecret("un code assez lent");
       },
       "Créer le dossier…", RoleAccessible::ChampCode, "Code, une seconde fois", ""},
  };
}

TEST(FormulairesRefuses, LeFocusVaAuPremierChampRefuse) {
  activer_accessibilite(true);
  for (const CasRefus& c : cas()) {
    SCOPED_TRACE(c.nom);
    const Scene* base = scene_nommee(c.scene);
    ASSERT_NE(base, nullptr);
    Scene s = *base;
    s.preparer = [&](Appli& appli) {
      base->preparer(appli);
      c.fautes(appli);
    };
    // Short: the button and the field at fault are not in view together.
    Banc banc(false, ImVec2(1100.f, 420.f));
    dessiner_scene(banc, s, JOUR, [&](Appli& appli, HoteBanc& hote) {
      const auto trames = [&](int n) {
        for (int i = 0; i < n; ++i) banc.trame_appli(appli, hote);
      };
      const NoeudAccessible* bouton = trouver(arbre_publie(), RoleAccessible::Bouton, c.bouton);
      ASSERT_NE(bouton, nullptr) << c.bouton;
      // The page scrolled down to the button, as Tab brings it in.
      ASSERT_TRUE(demander_action(bouton->id, GenreAction::Defiler));
      trames(3);
      const ImGuiID id_bouton = bouton->id;
      banc.activer(id_bouton);
      trames(1);
      // Pressed: the field at fault was out of view, above.
      trames(4);
      const ArbreAccessible& a = arbre_publie();
      const NoeudAccessible* n = focalise(a);
      ASSERT_NE(n, nullptr) << "aucun focus";
      EXPECT_EQ(n->role, c.role) << a.nom(*n);
      EXPECT_EQ(std::string(a.nom(*n)).rfind(c.champ, 0), 0u) << a.nom(*n);
      if (!c.erreur.empty()) {
        EXPECT_TRUE(n->etats & etat_accessible::Invalide) << a.nom(*n);
        EXPECT_EQ(std::string(a.description(*n)).rfind(c.erreur, 0), 0u) << a.description(*n);
      }
      // In view: the field whole inside the window.
      EXPECT_GE(n->y, 0.f);
      EXPECT_LE(n->y + n->hauteur, 420.f);
      EXPECT_EQ(controle_focalise(), n->id);
    });
  }
  activer_accessibilite(false);
}

}  // namespace
