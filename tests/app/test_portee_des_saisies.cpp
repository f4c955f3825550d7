// Every single-line field of every scene. One that reads its text as a value (a date, a birth, a
// whole number, an amount): what it edits decides what its typing is. A text that reads, ended, changes
// the dossier or not: the field edits the dossier's data, or the screen's own (a form not added
// yet, a page's option, a view's date). With a text that does not read typed in it, the field is
// marked invalid and says why, as every such field; then:
//   - Ctrl+S: the dossier's field refuses the save, told, nothing written; the screen's does not
//     stop it, and marks nothing unsaved;
//   - the window's close: the dossier's field makes it ask; the screen's lets it close;
//   - the lock (the inactivity delay): the unlock says the dossier's text was not kept, and
//     nothing of the screen's.
// A free text takes any text and never blocks (below).
#include <gtest/gtest.h>

#include <GLFW/glfw3.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/appli.hpp"
#include "app/coquille/verrou.hpp"
#include "app/kit/clavier.hpp"
#include "app/kit/saisie.hpp"
#include "app/plateforme/arbre_accessible.hpp"
#include "app/plateforme/fichiers.hpp"
#include "noyau/affichage/format.hpp"
#include "noyau/modele/copie.hpp"
#include "noyau/modele/json.hpp"
#include "tests/app/banc.hpp"
#include "tests/app/rien_coupe.hpp"
#include "tests/app/scenes.hpp"

namespace test_portee_des_saisies {

namespace fs = std::filesystem;

// The scenes' day: what is drawn does not depend on the day the tests run.
const Date JOUR_DES_PORTEES = *Date::depuis_amj(2026, 9, 30);

// A text that does not read in any of those fields.
constexpr std::string_view ILLISIBLE = "x?";

// What the scene's dossier is saved to, in a folder of the test's own.
struct FichierDesPortees {
  FichierDesPortees()
      : dossier(fs::temp_directory_path() / ("dk-portees-" + std::to_string(::getpid()))),
        fichier(dossier / "Centre.kvld") {
    fs::create_directories(dossier);
  }
  ~FichierDesPortees() {
    std::error_code ec;
    fs::remove_all(dossier, ec);
  }
  fs::path dossier;
  fs::path fichier;
};

// The value the field's record names as its form, made to read and to differ from what it shows:
// a date a day earlier (or the scenes' day), a birth year, a number one off within its bounds, an
// amount one more.
std::string texte_lisible_pour(const SaisieEnCours& s, std::string_view montre) {
  if (s.forme == "jj/mm/aaaa") {
    const std::optional<Date> d = lire_date(montre);
    return format_date(*(d ? *d : JOUR_DES_PORTEES).plus_jours(-1));
  }
  if (s.forme.starts_with("jj/mm/aaaa, ou")) return montre == "1957" ? "1958" : "1957";
  if (s.forme.starts_with("un montant")) return "1234";
  // "un nombre entier de 0 à 104": the lower bound, or one more when it is what is shown.
  const auto de = s.forme.find(" de ");
  const auto a = s.forme.find(" à ");
  if (de == std::string::npos || a == std::string::npos) return "1";
  const long min = std::strtol(s.forme.c_str() + de + 4, nullptr, 10);
  const long max = std::strtol(s.forme.c_str() + a + 4, nullptr, 10);
  long v = min;
  if (std::to_string(v) == montre) v = std::min(max, min + 1);
  return std::to_string(v);
}

// A text whose beginning reads as the field's value and whose end does not: a letter O typed for a
// zero at its end.
std::string texte_lisible_puis_illisible(const SaisieEnCours& s) {
  if (s.forme == "jj/mm/aaaa") return "31/12/2O26";
  if (s.forme.starts_with("jj/mm/aaaa, ou")) return "31/12/19O0";
  if (s.forme.starts_with("un montant")) return "7531,,5";
  return "1O";
}

// The navigation's entry of that name.
uint32_t entree_de_navigation(std::string_view nom) {
  const ArbreAccessible& a = arbre_publie();
  for (const NoeudAccessible& n : a.noeuds()) {
    if (n.role == RoleAccessible::ElementListe && a.nom(n) == nom) return n.id;
  }
  return 0;
}

class PorteeDesSaisies : public ::testing::TestWithParam<const char*> {};

// The scene drawn anew, the field `c` given the focus as a reader gives it and `texte` typed over
// its text, then `ensuite`.
void taper_dans_le_champ(const Scene& scene, const ChampDeScene& c, std::string_view texte, const fs::path& fichier,
                         const std::function<void(Banc&, Appli&, HoteBanc&, uint32_t)>& ensuite) {
  Banc banc(false, ImVec2(1320.f, 980.f));
  Scene s = scene;
  s.preparer = [&](Appli& appli) {
    scene.preparer(appli);
    appli.chemin_dossier = fichier;
    appli.dossier_enregistre = cloner_dossier(appli.dossier);
  };
  dessiner_scene(banc, s, JOUR_DES_PORTEES, [&](Appli& appli, HoteBanc& hote) {
    uint32_t id = 0;
    for (auto& [autre, i] : champs_de_la_scene()) {
      if (autre.nom == c.nom && autre.rang == c.rang) id = i;
    }
    ASSERT_NE(id, 0u) << c.nom;
    ASSERT_TRUE(demander_action(id, GenreAction::Focaliser)) << c.nom;
    trames_d_une_saisie_de_scene(banc, appli, hote);
    banc.appuyer(GLFW_KEY_A, true);
    trames_d_une_saisie_de_scene(banc, appli, hote);
    banc.taper(texte);
    trames_d_une_saisie_de_scene(banc, appli, hote);
    ensuite(banc, appli, hote, id);
  });
}

// The dossier locked by the inactivity delay, then unlocked with its code: what the bar says then
// in `dit`.
void verrouiller_puis_rouvrir(Banc& banc, Appli& appli, HoteBanc& hote, const std::string& ou, std::string& dit) {
  appli.derniere_activite = 1;
  trames_d_une_saisie_de_scene(banc, appli, hote);
  ASSERT_TRUE(appli.verrouille) << ou << "le délai n'a pas verrouillé";
  appli.code_deverrouillage = TexteSecret("code-de-demonstration");
  tenter_deverrouillage(appli);
  trames_d_une_saisie_de_scene(banc, appli, hote);
  ASSERT_FALSE(appli.verrouille) << ou;
  dit = appli.avis ? appli.avis->texte : "";
}

// A free text (a name, a note, a search, a filter) takes any text: whatever it edits, it never
// stops a save, a close asks exactly when the dossier has changed, and the unlock says nothing of
// it. A search or a filter typed leaves the dossier as it was.
void verifier_texte_libre(const Scene& scene, const ChampDeScene& c, const fs::path& fichier, const std::string& ou) {
  bool modifie = false;
  taper_dans_le_champ(scene, c, ILLISIBLE, fichier, [&](Banc& banc, Appli& appli, HoteBanc& hote, uint32_t) {
    modifie = a_des_modifications(appli);
    // A search is the screen's, whatever is typed in it.
    if (c.nom.starts_with("Rechercher")) {
      EXPECT_FALSE(modifie) << ou << "une recherche a changé le dossier";
    }
    EXPECT_EQ(hote.titre.ends_with(" \u2022"), modifie) << ou << "le titre « " << hote.titre << " »";
    hote.fermeture_a_la_prochaine = true;
    trames_d_une_saisie_de_scene(banc, appli, hote);
    if (modifie) {
      EXPECT_EQ(appli.confirmation, Confirmation::Quitter) << ou << "la fermeture ne demande rien";
    } else {
      EXPECT_TRUE(hote.fermee) << ou << "la fermeture demande pour un dossier inchangé";
    }
  });
  taper_dans_le_champ(scene, c, ILLISIBLE, fichier, [&](Banc& banc, Appli& appli, HoteBanc& hote, uint32_t) {
    banc.appuyer(GLFW_KEY_S, true);
    trames_d_une_saisie_de_scene(banc, appli, hote);
    EXPECT_FALSE(appli.avis && appli.avis->texte.starts_with("Enregistrement impossible"))
        << ou << "Ctrl+S : « " << appli.avis->texte << " »";
    if (!appli.dossier_ouvert || !appli.cle_dossier) return;
    std::string dit;
    verrouiller_puis_rouvrir(banc, appli, hote, ou, dit);
    EXPECT_EQ(dit.find("n'a pas été pris en compte"), std::string::npos) << ou << "au déverrouillage : « " << dit << " »";
  });
}

TEST_P(PorteeDesSaisies, ChaqueChampSuitLaRegleDeSaPortee) {
  const Scene* scene = scene_nommee(GetParam());
  ASSERT_NE(scene, nullptr);
  const FichierDesPortees f;
  activer_accessibilite(true);
  std::vector<ChampDeScene> champs;
  {
    Banc banc(false, ImVec2(1320.f, 980.f));
    dessiner_scene(banc, *scene, JOUR_DES_PORTEES, [&](Appli&, HoteBanc&) {
      for (auto& [c, id] : champs_de_la_scene()) champs.push_back(c);
    });
  }
  for (const ChampDeScene& c : champs) {
    const std::string ou = std::string("« ") + c.nom + " » (" + std::to_string(c.rang) + ") : ";
    // What the field is: a typing of its own once a text that does not read is typed (a free text
    // takes any), and the form it expects.
    std::optional<SaisieEnCours> saisie;
    std::string montre;
    std::string nom_lu;
    taper_dans_le_champ(*scene, c, ILLISIBLE, f.fichier, [&](Banc&, Appli&, HoteBanc&, uint32_t id) {
      const SaisieEnCours* s = saisie_du_champ(id);
      if (s == nullptr) return;
      saisie = *s;
      // Marked as every such field is while its text does not read: invalid, with why.
      const NoeudAccessible* n = arbre_publie().par_id(id);
      ASSERT_NE(n, nullptr) << ou;
      nom_lu = std::string(arbre_publie().nom(*n));
      EXPECT_TRUE(n->etats & etat_accessible::Invalide) << ou << "pas marqué invalide";
      EXPECT_FALSE(arbre_publie().description(*n).empty()) << ou << "ne dit pas pourquoi";
    });
    if (!saisie) {
      verifier_texte_libre(*scene, c, f.fichier, ou);
      continue;
    }
    {
      Banc banc(false, ImVec2(1320.f, 980.f));
      dessiner_scene(banc, *scene, JOUR_DES_PORTEES, [&](Appli&, HoteBanc&) {
        for (auto& [autre, i] : champs_de_la_scene()) {
          if (autre.nom == c.nom && autre.rang == c.rang) montre = std::string(arbre_publie().valeur(*arbre_publie().par_id(i)));
        }
      });
    }
    // Its messages name it as readers do, by its whole label ("Durée du parcours … semaines").
    EXPECT_EQ(saisie->champ, nom_lu) << ou << "les messages le nomment autrement";
    // 1. What it edits: a text that reads, ended by Return, changes the dossier or not. (A text its
    // screen refuses would tell nothing: the text must be one the screen takes.)
    bool du_dossier = false;
    taper_dans_le_champ(*scene, c, texte_lisible_pour(*saisie, montre), f.fichier,
                        [&](Banc& banc, Appli& appli, HoteBanc& hote, uint32_t) {
                          banc.appuyer(GLFW_KEY_ENTER);
                          trames_d_une_saisie_de_scene(banc, appli, hote);
                          du_dossier = a_des_modifications(appli);
                          EXPECT_FALSE(appli.avis && appli.avis->genre == Avis::Erreur)
                              << ou << "le texte lisible est refusé : « " << appli.avis->texte << " »";
                        });
    EXPECT_EQ(saisie->donnee, du_dossier) << ou << "la saisie n'est pas de ce que le champ change";
    // What a text that does not read must do: as the dossier's when the field edits the dossier.
    const bool donnee = du_dossier;

    // 2. Ctrl+S with a text that does not read.
    taper_dans_le_champ(*scene, c, ILLISIBLE, f.fichier, [&](Banc& banc, Appli& appli, HoteBanc& hote, uint32_t id) {
      EXPECT_EQ(hote.titre.ends_with(" \u2022"), donnee) << ou << "le titre « " << hote.titre << " »";
      std::error_code ec;
      fs::remove(f.fichier, ec);
      banc.appuyer(GLFW_KEY_S, true);
      trames_d_une_saisie_de_scene(banc, appli, hote);
      const bool refuse = appli.avis && appli.avis->texte.starts_with("Enregistrement impossible : « x? »");
      EXPECT_EQ(refuse, donnee) << ou << "Ctrl+S : « " << (appli.avis ? appli.avis->texte : "") << " »";
      if (donnee) {
        EXPECT_FALSE(fs::exists(f.fichier)) << ou << "Ctrl+S : le fichier a été écrit";
        EXPECT_EQ(controle_focalise(), id) << ou << "Ctrl+S : le focus a quitté le champ refusé";
      }
    });
    // 3. The window's close.
    taper_dans_le_champ(*scene, c, ILLISIBLE, f.fichier, [&](Banc& banc, Appli& appli, HoteBanc& hote, uint32_t) {
      const bool modifie = a_des_modifications(appli);
      hote.fermeture_a_la_prochaine = true;
      trames_d_une_saisie_de_scene(banc, appli, hote);
      if (donnee) {
        EXPECT_EQ(appli.confirmation, Confirmation::Quitter) << ou << "la fermeture ne demande rien";
      } else if (!modifie) {
        EXPECT_TRUE(hote.fermee) << ou << "la fermeture demande pour un champ de l'écran";
      }
    });
    // 4. A reader's press on another screen's entry: the dossier's text refuses it, told; the
    // screen's never stops it.
    taper_dans_le_champ(*scene, c, ILLISIBLE, f.fichier, [&](Banc& banc, Appli& appli, HoteBanc& hote, uint32_t) {
      if (!appli.dossier_ouvert || !appli.cle_dossier) return;
      const Ecran vise = appli.ecran == Ecran::Bilans ? Ecran::Seances : Ecran::Bilans;
      const uint32_t entree = entree_de_navigation(vise == Ecran::Bilans ? "Bilans" : "Séances");
      ASSERT_NE(entree, 0u) << ou;
      ASSERT_TRUE(demander_action(entree, GenreAction::Appuyer)) << ou;
      trames_d_une_saisie_de_scene(banc, appli, hote);
      const std::string dit = appli.avis ? appli.avis->texte : "";
      if (donnee) {
        EXPECT_NE(appli.ecran, vise) << ou << "l'appui d'un lecteur est passé";
        EXPECT_TRUE(dit.find("« x? » ne se lit pas dans « " + saisie->champ + " »") != std::string::npos &&
                    dit.ends_with("Corrigez ou effacez ce texte d'abord."))
            << ou << "l'appui écarté n'est pas dit : « " << dit << " »";
      } else {
        EXPECT_EQ(appli.ecran, vise) << ou << "l'appui d'un lecteur est arrêté : « " << dit << " »";
        EXPECT_EQ(dit.find("ne se lit pas"), std::string::npos) << ou << "l'appui nomme le champ : « " << dit << " »";
      }
    });
    // 5. A text whose beginning reads and whose end does not ("31/12/2" of "31/12/2O26" is a date),
    // left by Tab: nothing of it in the dossier.
    taper_dans_le_champ(*scene, c, texte_lisible_puis_illisible(*saisie), f.fichier,
                        [&](Banc& banc, Appli& appli, HoteBanc& hote, uint32_t) {
      std::string avant;
      ecrire_dossier_json(appli.dossier_enregistre, avant);
      banc.appuyer(GLFW_KEY_TAB);
      trames_d_une_saisie_de_scene(banc, appli, hote);
      std::string apres;
      ecrire_dossier_json(appli.dossier, apres);
      EXPECT_TRUE(apres == avant) << ou << "le début de « " << texte_lisible_puis_illisible(*saisie)
                                  << " » est resté dans le dossier";
    });
    // 6. The lock, by the inactivity delay, and the unlock.
    taper_dans_le_champ(*scene, c, ILLISIBLE, f.fichier, [&](Banc& banc, Appli& appli, HoteBanc& hote, uint32_t) {
      if (!appli.dossier_ouvert || !appli.cle_dossier) return;
      std::string dit;
      verrouiller_puis_rouvrir(banc, appli, hote, ou, dit);
      EXPECT_EQ(dit.find("« x? » n'a pas été pris en compte") != std::string::npos, donnee)
          << ou << "au déverrouillage : « " << dit << " »";
    });
  }
  activer_accessibilite(false);
}

INSTANTIATE_TEST_SUITE_P(Scenes, PorteeDesSaisies, ::testing::ValuesIn(noms_des_scenes()),
                         [](const auto& i) { return nom_de_test(i.param); });

}  // namespace test_portee_des_saisies
