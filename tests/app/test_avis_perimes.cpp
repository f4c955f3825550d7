// A message of the message bar that an opposite action makes untrue leaves the bar: "« … » est
// archivé" once the programme is reactivated (or deleted), "… est inscrit(e) à « … »" once the
// enrolment is withdrawn; a message that says nothing of the dossier stays until replaced. A
// refusal stays until it is answered or its form is left. An
// error stays until it is answered: a notice of the screen readers' state or of keys dropped does
// not replace it.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "app/coquille/boucle.hpp"
#include "app/coquille/clavier.hpp"
#include "app/coquille/navigation.hpp"
#include "app/plateforme/arbre_accessible.hpp"
#include "noyau/suivi/fiche.hpp"
#include "tests/app/banc.hpp"
#include "tests/app/banc_seances.hpp"
#include "tests/app/rien_coupe.hpp"
#include "tests/app/scenes.hpp"

namespace test_avis_perimes {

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

// The notices of the screen readers' state (passed by for being slow, heard again) and of the keys
// dropped with them, in the message bar, or on the lock screen in its line of errors: they take the
// place of one another and of a message that is no error, never of another error (a save refused,
// a code incorrect), which stays until it is answered; readers are told the notice then, once.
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
      {"touche ignorée : l'enregistrement refusé reste", false, Avis{Avis::Erreur, enregistrement}, ecarte,
       enregistrement, touche_lent},
      {"touche ignorée : le code incorrect reste au verrouillage", true, Avis{Avis::Erreur, "Code incorrect."}, ecarte,
       "Code incorrect.", touche_lent},
      {"touche ignorée : elle remplace l'avis des lecteurs lents", false, Avis{Avis::Erreur, lent}, ecarte, touche_lent,
       touche_lent},
      {"touche ignorée : barre vide, montrée", false, std::nullopt, ecarte, touche_lent, touche_lent},
      {"touche ignorée : une information s'efface", false, Avis{Avis::Info, "Enregistré : Centre.kvld"}, ecarte,
       touche_lent, touche_lent},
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

// A refusal in the message bar lasts until it is answered or its form is left: a new person's
// refused (its form left for another screen, or its fault put right), a date of the attendance view
// that does not read (another date taken, or the view left). While neither, it stays; and so does
// one made by the click that leaves the form, which tells of the typing dropped.
class RefusDansLaBarre : public EcranSeances {};

TEST_F(RefusDansLaBarre, DureJusquALaReponseOuAuDepartDuFormulaire) {
  struct Cas {
    const char* nom;
    std::function<void()> refuser;  // brings the refusal to the bar
    std::string refus;               // what the bar says of it (the start of it)
    std::function<void()> ensuite;
    bool reste;
  };
  const auto aller_ = [&](const Aller& a) { aller(a); };
  const auto personne_refusee = [&] {
    aller_(Aller{Aller::NouvellePersonne{}});
    appli.personne_nouvelle->code.clear();
    appli.personne_nouvelle->prenom = "Inès";
    trame();
    cliquer(centre() / "Ajouter au suivi");
    trame();
  };
  const auto date_refusee = [&] {
    aller_(Aller{Aller::Seance{10, appli.aujourdhui}});
    retaper(centre() / "date-emargement" / "champ-date" / "##date", "31/02/2026");
  };
  const auto date_tapee = [&](const char* texte) {
    return [&, texte] { retaper(centre() / "date-emargement" / "champ-date" / "##date", texte); };
  };
  const std::string identifiant(MESSAGE_IDENTIFIANT_VIDE);
  const std::string date = "Date de la séance : « 31/02/2026 » n'a pas été pris en compte";
  const Cas cas[] = {
      {"nouvelle personne : une autre page", personne_refusee, identifiant,
       [&] { aller_(Aller{Aller::Prescripteur{std::nullopt}}); }, false},
      {"nouvelle personne : une entrée de la navigation", personne_refusee, identifiant,
       [&] { choisir_entree(appli, Ecran::Financeurs); }, false},
      {"nouvelle personne : l'identifiant tapé", personne_refusee, identifiant,
       [&] { retaper(centre() / "identite" / "personne-0" / "grille" / "##code", "B-0100"); }, false},
      {"nouvelle personne : un autre champ tapé, la faute reste", personne_refusee, identifiant,
       [&] { retaper(centre() / "identite" / "personne-0" / "grille" / "##nom", "Morel"); }, true},
      {"émargement : une date prise", date_refusee, date, date_tapee("02/03/2026"), false},
      {"émargement : la page du programme", date_refusee, date, [&] { aller_(Aller{Aller::Programme{10}}); },
       false},
      {"émargement : rien de répondu", date_refusee, date, [&] { trame(3); }, true},
      // The click that ends the typing leaves the view: the refusal is the news of it.
      {"émargement : refusée par le clic qui quitte la vue",
       [&] {
         aller_(Aller{Aller::Seance{10, appli.aujourdhui}});
         banc.activer(centre() / "date-emargement" / "champ-date" / "##date");
         trame(2);
         banc.taper("31/02/2026");
         trame();
         cliquer_sur("‹ Gym douce");
         ASSERT_EQ(appli.etat_seances.vue, (VueSeances{VueSeances::Programme{10}}));
       },
       date, [&] { trame(3); }, true},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    appli.avis.reset();
    c.refuser();
    ASSERT_TRUE(appli.avis);
    ASSERT_TRUE(appli.avis->texte.starts_with(c.refus)) << appli.avis->texte;
    c.ensuite();
    trame(2);
    EXPECT_EQ(appli.avis.has_value(), c.reste) << (appli.avis ? appli.avis->texte : "");
    EXPECT_EQ(banc.affiche(c.refus), c.reste);
    appli.avis.reset();
  }
}

}  // namespace test_avis_perimes
