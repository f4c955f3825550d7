// The attendance sheet asked from a programme's page through the application's frames, and
// the savers of the sheet and of the subsidy report with a scripted save dialog.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/operations/feuilles.hpp"
#include "app/plateforme/dialogues.hpp"
#include "app/plateforme/navigateur.hpp"
#include "tests/app/banc_seances.hpp"

namespace test_feuilles {

namespace fs = std::filesystem;

// Reads the whole file as raw bytes. A file that cannot be opened gives an empty string, so a test
// that a text is absent proves something only after another check has found text in the same page.
std::string contenu(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), {}};
}

// The sessions screen with a save dialog that answers in the test's folder (or where
// `reponse` says) and a browser that only notes what it is asked to open.
class FeuilleDepuisLaPage : public EcranSeances {
 protected:
  // The base fixture is set up first, then the two hooks and the enrolments are put over it.
  void SetUp() override {
    EcranSeances::SetUp();
    // The answer is worked out at each request, so a test can change `reponse` between two clicks.
    // While it is empty, the dialog accepts the proposed name inside `racine`.
    definir_dialogues([this](const DemandeDialogue& d) {
      demandes.push_back(d);
      return ReponseDialogue{reponse.value_or(racine / d.nom_propose), std::nullopt};
    });
    // Reports success without starting anything, so the savers go on to their success message.
    definir_navigateur([this](const std::string& cible) -> Resultat<void> {
      ouverts.push_back(cible);
      return {};
    });
    // Both are enrolled in programme 10, one since 5 January, the other only from 16 March. With
    // the page starting at 06/03/2026, the second is not yet enrolled today, which separates a
    // dated sheet from an undated one.
    appli.dossier.inscriptions = {Inscription{1, ID, 10, jour(2026, 1, 5), {}, {}},
                                  Inscription{2, 6, 10, jour(2026, 3, 16), {}, {}}};
  }
  // Both hooks capture `this`, so they are taken out before the fixture goes away.
  void TearDown() override {
    definir_dialogues({});
    definir_navigateur({});
    EcranSeances::TearDown();
  }

  Chemin carte_feuille(uint32_t programme) const { return centre() / "feuille" / std::to_string(programme); }

  // Empty means "accept the proposed name", not "cancel": a cancelled dialog needs a hook of its
  // own.
  std::optional<fs::path> reponse;
  std::vector<DemandeDialogue> demandes;
  std::vector<std::string> ouverts;
};

TEST_F(FeuilleDepuisLaPage, PrepareeEnregistreeOuverteEtAnnoncee) {
  aller(Aller{Aller::Programme{10}});
  for (const char* attendu :
       {"Feuille d'émargement", "Une séance par semaine à partir du\t06/03/2026", "Dates à remplir à la main",
        "Séances\t8\tLignes vides\t4\tpour les personnes qui arrivent en cours de route", "Préparer la feuille",
        "La feuille est enregistrée en page web, non chiffrée : elle contient les noms des personnes."}) {
    EXPECT_TRUE(banc.affiche(attendu)) << attendu << "\n" << banc.texte();
  }

  // A weekly series from Monday 9 March, three columns: Karim, enrolled from the third date,
  // is on it.
  retaper(carte_feuille(10) / "premiere" / 10 / "champ-date" / "##date", "09/03/2026");
  EXPECT_EQ(appli.etat_seances.feuille_premiere, jour(2026, 3, 9));
  // Set straight in the screen's state; the click below reads it from there.
  appli.etat_seances.feuille_seances = 3;
  cliquer(carte_feuille(10) / "Préparer la feuille");
  ASSERT_EQ(demandes.size(), 1u);
  EXPECT_EQ(demandes[0].titre, "Où enregistrer la feuille d'émargement ?");
  EXPECT_EQ(demandes[0].nom_propose, "emargement-gym-douce-2026-03-09.html");
  const fs::path chemin = racine / "emargement-gym-douce-2026-03-09.html";
  EXPECT_EQ(ouverts, std::vector<std::string>{chemin.string()});
  ASSERT_TRUE(appli.avis);
  EXPECT_EQ(appli.avis->genre, Avis::Info);
  EXPECT_EQ(appli.avis->texte, "Feuille enregistrée dans " + chemin.string() +
                                   " et ouverte dans le navigateur pour l'impression. Elle contient des noms : "
                                   "supprimez-la après l'impression.");
  const std::string page = contenu(chemin);
  // One week apart from 9 March: 9, 16, 23. The row's end right after the third date shows that no
  // further column follows.
  EXPECT_NE(page.find("<th>09/<wbr>03</th><th>16/<wbr>03</th><th>23/<wbr>03</th></tr>"), std::string::npos) << page;
  EXPECT_NE(page.find("<td>Jeanne Martin</td>"), std::string::npos);
  // His enrolment starts on 16 March, after the first date of the series but before its last:
  // being enrolled for part of the series is enough.
  EXPECT_NE(page.find("<td>Karim Benali</td>"), std::string::npos);

  // Dates by hand and 0 sessions: one undated column, the persons enrolled today, the field
  // still editable; the dialog's extension forced.
  cliquer(carte_feuille(10) / "Dates à remplir à la main");
  EXPECT_FALSE(appli.etat_seances.feuille_dates);
  retaper(carte_feuille(10) / "premiere" / 10 / "champ-date" / "##date", "02/03/2026");
  EXPECT_EQ(appli.etat_seances.feuille_premiere, jour(2026, 3, 2));
  appli.etat_seances.feuille_seances = 0;
  reponse = racine / "feuille";
  cliquer(carte_feuille(10) / "Préparer la feuille");
  ASSERT_EQ(demandes.size(), 2u);
  // Without dates, the proposed name drops the first session's day, although one was just typed.
  EXPECT_EQ(demandes[1].nom_propose, "emargement-gym-douce.html");
  const std::string sans_dates = contenu(racine / "feuille.html");
  // The answer had no extension, yet the page is read from `feuille.html`. The row ends after a
  // single blank date, so 0 sessions still gives one column.
  EXPECT_NE(sans_dates.find("Nom et prénom</th><th class=\"libre\">Date : ___/___</th></tr>"), std::string::npos)
      << sans_dates;
  // His enrolment on 16 March is still to come, and no session date brings him in.
  EXPECT_EQ(sans_dates.find("Karim Benali"), std::string::npos);

  // A folder that does not exist: the error, the browser not started.
  reponse = racine / "absent" / "feuille.html";
  cliquer(carte_feuille(10) / "Préparer la feuille");
  ASSERT_TRUE(appli.avis);
  EXPECT_EQ(appli.avis->genre, Avis::Erreur);
  // Only the start is compared, since the reason after it varies.
  EXPECT_EQ(appli.avis->texte.rfind("La feuille n'a pas pu être enregistrée : ", 0), 0u) << appli.avis->texte;
  // Still the two sheets saved before: the failed one adds nothing.
  EXPECT_EQ(ouverts.size(), 2u);
}

TEST_F(FeuilleDepuisLaPage, ProgrammeDisparuOuDialogueAnnuleRienNeSePasse) {
  // No programme has the number 99, so the call ends before any dialog.
  enregistrer_feuille_emargement(appli, 99, DemandeEmargement{appli.aujourdhui, std::nullopt, 1, 0});
  EXPECT_TRUE(demandes.empty());
  definir_dialogues([this](const DemandeDialogue& d) {
    demandes.push_back(d);
    return ReponseDialogue{std::nullopt, std::nullopt};
  });
  // Cleared first, so that a message found afterwards can only come from the cancelled save.
  appli.avis.reset();
  enregistrer_feuille_emargement(appli, 10, DemandeEmargement{appli.aujourdhui, std::nullopt, 1, 0});
  EXPECT_EQ(demandes.size(), 1u);
  EXPECT_FALSE(appli.avis);
  EXPECT_TRUE(ouverts.empty());
}

TEST_F(FeuilleDepuisLaPage, CompteRenduDeSubventionSansAvertissement) {
  Subvention s;
  s.id = 4;
  s.financeur = Financeur::Departement;
  s.exercice = 2025;
  appli.dossier.financeurs.subventions = {s};
  appli.avis.reset();
  // The only subsidy has the number 4, so asking for 5 opens no dialog and leaves no message.
  enregistrer_compte_rendu_subvention(appli, 5);
  EXPECT_TRUE(demandes.empty());
  EXPECT_FALSE(appli.avis);

  enregistrer_compte_rendu_subvention(appli, 4);
  ASSERT_EQ(demandes.size(), 1u);
  EXPECT_EQ(demandes[0].titre, "Où enregistrer le compte rendu de subvention ?");
  // The name is built from the funder and the year of the subsidy.
  EXPECT_EQ(demandes[0].nom_propose, "compte-rendu-subvention-departement-2025.html");
  const fs::path chemin = racine / "compte-rendu-subvention-departement-2025.html";
  ASSERT_TRUE(appli.avis);
  // Compared whole, so a warning about names, such as the attendance sheet carries, would fail
  // here.
  EXPECT_EQ(appli.avis->texte,
            "Le compte rendu de subvention est ouvert dans le navigateur : imprimez-le ou enregistrez-le en PDF. "
            "Enregistré dans " + chemin.string() + ".");
  EXPECT_EQ(ouverts, std::vector<std::string>{chemin.string()});
  EXPECT_NE(contenu(chemin).find("Compte rendu de subvention"), std::string::npos);
}

}  // namespace test_feuilles
