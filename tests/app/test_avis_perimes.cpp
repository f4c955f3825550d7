// A message of the message bar that an opposite action makes untrue leaves the bar: "« … » est
// archivé" once the programme is reactivated (or deleted), "… est inscrit(e) à « … »" once the
// enrolment is withdrawn; a message that says nothing of the dossier stays until replaced.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "app/plateforme/arbre_accessible.hpp"
#include "tests/app/banc.hpp"
#include "tests/app/rien_coupe.hpp"
#include "tests/app/scenes.hpp"

namespace {

const Date JOUR = *Date::depuis_amj(2026, 9, 30);

// The programme page, as a user archives then reactivates it with the keyboard.
TEST(AvisPerimes, ReactiverLeProgrammeRetireLeMessageDArchive) {
  activer_accessibilite(true);
  {
    Banc banc(false, ImVec2(1320.f, 2000.f));
    dessiner_scene(banc, *scene_nommee("programme"), JOUR, [&](Appli& appli, HoteBanc& hote) {
      const auto appuyer = [&](std::string_view nom) {
        const ArbreAccessible& a = arbre_publie();
        const auto it = std::find_if(a.noeuds().begin(), a.noeuds().end(), [&](const NoeudAccessible& n) {
          return n.role == RoleAccessible::Bouton && a.nom(n) == nom;
        });
        ASSERT_NE(it, a.noeuds().end()) << nom;
        banc.activer(it->id);
        for (int i = 0; i < 3; ++i) banc.trame_appli(appli, hote);
      };
      appuyer("Archiver le programme");
      ASSERT_TRUE(appli.avis);
      EXPECT_NE(appli.avis->texte.find("est archivé"), std::string::npos) << appli.avis->texte;
      EXPECT_TRUE(banc.affiche("est archivé"));
      appuyer("Réactiver le programme");
      EXPECT_FALSE(appli.avis) << appli.avis->texte;
      EXPECT_FALSE(banc.affiche("est archivé"));
    });
  }
  activer_accessibilite(false);
}

// Each kind of message that says something of the dossier, and what makes it untrue; the bar
// keeps it while it holds.
TEST(AvisPerimes, UnMessageQuiNeTientPlusQuitteLaBarre) {
  struct Cas {
    const char* nom;
    ConstatAvis constat;
    std::function<void(Appli&)> preparer;  // so that it holds
    std::function<void(Appli&)> defaire;   // the opposite action
  };
  const auto programme = [](Appli& appli) -> Programme& { return appli.dossier.programmes[0]; };
  const Cas cas[] = {
      {"programme réactivé", ConstatAvis{ConstatAvis::ProgrammeArchive, 1},
       [&](Appli& appli) { programme(appli).actif = false; }, [&](Appli& appli) { programme(appli).actif = true; }},
      {"programme supprimé", ConstatAvis{ConstatAvis::ProgrammeArchive, 1},
       [&](Appli& appli) { programme(appli).actif = false; },
       [&](Appli& appli) { appli.dossier.programmes.erase(appli.dossier.programmes.begin()); }},
      {"inscription retirée", ConstatAvis{ConstatAvis::PersonneInscrite, 1, 0}, [](Appli&) {},
       [](Appli& appli) {
         std::erase_if(appli.dossier.inscriptions, [](const Inscription& i) { return i.programme == 1; });
       }},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    Banc banc;
    dessiner_scene(banc, *scene_nommee("programme"), JOUR, [&](Appli& appli, HoteBanc& hote) {
      ASSERT_FALSE(appli.dossier.programmes.empty());
      ASSERT_EQ(programme(appli).id, 1u);
      ConstatAvis constat = c.constat;
      // (The enrolled person: the programme's first.)
      if (constat.genre == ConstatAvis::PersonneInscrite) {
        const auto it = std::find_if(appli.dossier.inscriptions.begin(), appli.dossier.inscriptions.end(),
                                     [](const Inscription& i) { return i.programme == 1; });
        ASSERT_NE(it, appli.dossier.inscriptions.end());
        constat.personne = it->personne;
      }
      c.preparer(appli);
      afficher_info(appli, "Ce que dit le message.", constat);
      banc.trame_appli(appli, hote);
      banc.trame_appli(appli, hote);
      EXPECT_TRUE(appli.avis) << "retiré alors qu'il tient";
      c.defaire(appli);
      banc.trame_appli(appli, hote);
      EXPECT_FALSE(appli.avis);
      EXPECT_FALSE(banc.affiche("Ce que dit le message."));
      // A message that says nothing of the dossier stays.
      afficher_info(appli, "Un autre message.");
      banc.trame_appli(appli, hote);
      EXPECT_TRUE(appli.avis);
    });
  }
}

}  // namespace
