// A message of the message bar that an opposite action makes untrue leaves the bar: "« … » est
// archivé" once the programme is reactivated (or deleted), "… est inscrit(e) à « … »" once the
// enrolment is withdrawn; a message that says nothing of the dossier stays until replaced. An
// error stays until it is answered: a notice of the screen readers' state does not replace it.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "app/coquille/boucle.hpp"
#include "app/coquille/clavier.hpp"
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

// The notices of the screen readers' state (passed by for being slow, heard again) in the message
// bar, or on the lock screen in its line of errors: they take the place of one another, of the
// keys dropped with them and of a message that is no error, never of another error (a save
// refused, a code incorrect), which stays; readers are told the notice then, once. Keys dropped
// are an error of their own, shown.
TEST(AvisPerimes, UneErreurResteQuandLesLecteursChangent) {
  const std::string enregistrement = "Le dossier n'a pas pu être enregistré : disque plein.";
  const std::string touche = message_touches_ecartees({"Entrée"});
  const std::string lent = MESSAGE_LECTEUR_LENT;
  const std::string revenu = MESSAGE_LECTEUR_REVENU;
  struct Cas {
    const char* nom;
    bool verrouille;
    std::optional<Avis> avant;  // the message bar's, or the lock screen's line (an error)
    std::function<void(Appli&)> signaler;
    std::string montre;  // what is shown after
    std::string dit;     // what readers are told of it
  };
  const auto revient = [](Appli& appli) { signaler_lecteurs_revenus(appli); };
  const auto ralentit = [](Appli& appli) { signaler_touches_ecartees(appli, {}, true); };
  const auto ecarte = [](Appli& appli) { signaler_touches_ecartees(appli, {"Entrée"}, true); };
  const std::string touche_lent = touche + " " + lent;
  const Cas cas[] = {
      {"revenus : l'enregistrement refusé reste", false, Avis{Avis::Erreur, enregistrement}, revient, enregistrement,
       revenu},
      {"revenus : ils répondent à l'avis des lecteurs lents", false, Avis{Avis::Erreur, touche_lent}, revient, revenu,
       revenu},
      {"revenus : une information s'efface", false, Avis{Avis::Info, "Enregistré : Centre.kvld"}, revient, revenu,
       revenu},
      {"revenus : barre vide", false, std::nullopt, revient, revenu, revenu},
      {"revenus : le code incorrect reste au verrouillage", true, Avis{Avis::Erreur, "Code incorrect."}, revient,
       "Code incorrect.", revenu},
      {"revenus : au verrouillage, après les lecteurs lents", true, Avis{Avis::Erreur, lent}, revient, revenu, revenu},
      {"lents : l'enregistrement refusé reste", false, Avis{Avis::Erreur, enregistrement}, ralentit, enregistrement,
       lent},
      {"lents : après leur retour", false, Avis{Avis::Info, revenu}, ralentit, lent, lent},
      {"lents : le code incorrect reste au verrouillage", true, Avis{Avis::Erreur, "Code incorrect."}, ralentit,
       "Code incorrect.", lent},
      {"touche ignorée : une erreur à elle", false, Avis{Avis::Erreur, enregistrement}, ecarte, touche_lent,
       touche_lent},
  };
  activer_accessibilite(true);
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    Banc banc;
    dessiner_scene(banc, *scene_nommee(c.verrouille ? "verrou" : "ouverture"), JOUR, [&](Appli& appli, HoteBanc& hote) {
      if (c.verrouille) {
        appli.erreur_deverrouillage.reset();
        if (c.avant) appli.erreur_deverrouillage = c.avant->texte;
      } else {
        appli.avis = c.avant;
      }
      for (int i = 0; i < 2; ++i) banc.trame_appli(appli, hote);
      std::vector<std::string> annonces;
      definir_recepteur_accessible([&](const ArbreAccessible&, const ArbreAccessible& apres,
                                       std::span<const EvenementAccessible> ev) {
        for (const EvenementAccessible& e : ev) {
          if (e.genre == GenreEvenement::Annonce) annonces.push_back(apres.texte_annonce(*apres.par_id(e.id)));
        }
      });
      c.signaler(appli);
      for (int i = 0; i < 3; ++i) banc.trame_appli(appli, hote);
      definir_recepteur_accessible({});
      if (c.verrouille) {
        EXPECT_EQ(appli.erreur_deverrouillage, c.montre);
      } else {
        ASSERT_TRUE(appli.avis);
        EXPECT_EQ(appli.avis->texte, c.montre);
      }
      EXPECT_TRUE(banc.affiche(c.montre.substr(0, 40)));
      EXPECT_EQ(std::count_if(annonces.begin(), annonces.end(),
                              [&](const std::string& a) { return a.find(c.dit) != std::string::npos; }),
                1)
          << ::testing::PrintToString(annonces);
    });
  }
  activer_accessibilite(false);
}

}  // namespace
