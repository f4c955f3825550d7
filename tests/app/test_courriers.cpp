/*
 * Saves prescriber letters and reports from a small in-memory dossier and checks what the user
 * would see: the dialog request, the notice and the HTML page. The fixture replaces the save
 * dialog and the browser with recorders, so each saver runs from request to written file without a
 * desktop. Nearly every text in the dossier is PIEGE, which makes an unescaped field show up as a
 * real element once the page is parsed. Parsing needs an outside HTML5 parser; where it is absent,
 * the checks on dialog, notice and file still count.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/appli.hpp"
#include "app/operations/courriers.hpp"
#include "app/operations/documents.hpp"
#include "app/plateforme/dialogues.hpp"
#include "app/plateforme/navigateur.hpp"
#include "tests/noyau/documents/analyse_html.hpp"
#include "tests/noyau/documents/fixtures_courriers.hpp"

namespace test_courriers {

namespace fs = std::filesystem;
using namespace courriers_essai;
// The letters' own `jour`, not the card bench's of the same name that a unit of several test
// files may also hold.
using courriers_essai::jour;

// Every dossier text a page prints holds the characters that would break markup printed raw.
const std::string PIEGE = "<i>\"l'a&b\"</i>";

// The two recorders hold a pointer to the fixture, so they must not outlive it: SetUp installs
// them and TearDown takes them out. demandes_ and ouverts_ grow over a whole test, so a later size
// check also counts the earlier calls.
class EnregistrementCourriers : public ::testing::Test {
 protected:
  void SetUp() override {
    // Process id and test name keep parallel runs out of each other's folder.
    dossier_ = fs::temp_directory_path() /
               ("dk-courriers-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dossier_);
    fs::create_directories(dossier_);
    // Accepts whatever name the saver proposes, inside the test folder. The path of the written
    // file therefore follows from nom_propose.
    definir_dialogues([this](const DemandeDialogue& d) {
      demandes_.push_back(d);
      return ReponseDialogue{dossier_ / d.nom_propose, std::nullopt};
    });
    definir_navigateur([this](const std::string& cible) -> Resultat<void> {
      ouverts_.push_back(cible);
      return {};
    });

    Dossier& d = appli_.dossier;
    d.structure.nom = "Kavel " + PIEGE;
    d.structure.commune = PIEGE;
    d.structure.adresse = PIEGE;
    d.structure.telephone = PIEGE;
    d.structure.courriel = PIEGE;
    d.parametres.lieu_signature = PIEGE;
    Personne p = personne(1, "B-0012", PIEGE, PIEGE, Sexe::Femme, jour(2026, 1, 5));
    // The exit on 1 March comes before the fixed today of 12 March. This lets the end-of-course
    // letter through and makes the welcome letter refusable.
    p.date_sortie = jour(2026, 3, 1);
    p.motif_sortie = MotifSortie::Abandon;
    d.personnes.push_back(p);
    Prescripteur m = prescripteur(1, PIEGE, PIEGE);
    m.specialite = m.lieu_exercice = m.adresse = m.code_postal = m.commune = PIEGE;
    d.prescripteurs.push_back(m);
    // A second recipient, so that the presentation letter can be asked for several prescribers at
    // once.
    d.prescripteurs.push_back(prescripteur(2, "Aline", "Roux", Profession::Autre));
    d.prescriptions.push_back(prescription(1, 1, 1, jour(2026, 1, 2), jour(2026, 7, 2)));
    d.programmes.push_back(programme(1, PIEGE, PIEGE, PIEGE));
    d.inscriptions.push_back(inscription(1, 1, 1, jour(2026, 1, 10)));
    d.bilans.push_back(bilan(1, 1, TypeBilan::Initial, jour(2026, 1, 12), {{Mesure::Poids, 80}}, PIEGE));
    d.bilans.push_back(bilan(2, 1, TypeBilan::Final, jour(2026, 2, 20), {{Mesure::Poids, 78}}, PIEGE));
    d.orientations.push_back(Orientation{1, 1, jour(2026, 2, 25), TypeOrientation::Club, PIEGE, true});
    // A fixed day, since it ends up in the proposed file names (2026-03-12).
    appli_.aujourdhui = jour(2026, 3, 12);
  }
  void TearDown() override {
    definir_dialogues({});
    definir_navigateur({});
    fs::remove_all(dossier_);
  }

  std::string contenu(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), {}};
  }

  // A request without a type gives the report alone. The empty line in the text separates two
  // paragraphs, so tests can look for the second one too.
  DemandeCourrier demande(std::optional<TypeCourrier> type, std::optional<uint32_t> destinataire = 1) {
    return DemandeCourrier{PIEGE, "Un mot " + PIEGE + "\n\nSecond mot", destinataire, 1, true, type};
  }

  fs::path dossier_;
  Appli appli_;
  std::vector<DemandeDialogue> demandes_;
  std::vector<std::string> ouverts_;
};

TEST_F(EnregistrementCourriers, LettreAvecCompteRenduEcriteOuverteEtValideEnHtml5) {
  enregistrer_courrier_prescripteur(appli_, demande(TypeCourrier::CourrierFinDeParcours));
  ASSERT_EQ(demandes_.size(), 1u);
  EXPECT_EQ(demandes_[0].titre, "Où enregistrer le courrier ?");
  // The person's code B-0012 goes into the name in lower case, followed by today's date.
  EXPECT_EQ(demandes_[0].nom_propose, "fin-de-parcours-b-0012-2026-03-12.html");
  const fs::path chemin = dossier_ / "fin-de-parcours-b-0012-2026-03-12.html";
  ASSERT_EQ(ouverts_.size(), 1u);
  // Asserted rather than expected, because the next lines dereference the notice.
  ASSERT_TRUE(appli_.avis);
  EXPECT_EQ(appli_.avis->genre, Avis::Info);
  EXPECT_EQ(appli_.avis->texte, "Le courrier est ouvert dans le navigateur : imprimez-le ou enregistrez-le en PDF. "
                                "Enregistré dans " +
                                    chemin.string() + "." + std::string(AVERTISSEMENT_DONNEES_SANTE));

  // An empty result means the parser could not run, not that the page is invalid. Skipping here
  // keeps the checks made above.
  const auto r = analyse_html::analyser(chemin.string());
  if (!r) GTEST_SKIP() << "python3 ou html5lib absent";
  ASSERT_FALSE(r->contains("erreur")) << r->dump();
  EXPECT_EQ((*r)["titre"], "Courrier de fin de parcours");
  EXPECT_EQ((*r)["articles"], 2);  // the letter, then the report
  const auto balises = (*r)["balises"].get<std::vector<std::string>>();
  // PIEGE contains an i element. Escaped, it stays text and the count is 0; a single field printed
  // raw would add an i tag to the list.
  EXPECT_EQ(std::count(balises.begin(), balises.end(), "i"), 0) << "a dossier text was printed as markup";
  const std::string lettre = (*r)["article"].get<std::string>();
  // The parser has decoded the entities, so the escaped text must read exactly as it was typed.
  EXPECT_NE(lettre.find("Un mot " + PIEGE), std::string::npos);
  EXPECT_NE(lettre.find("Orientation proposée le 25 février 2026 : club ou association partenaire « " + PIEGE + " »."),
            std::string::npos);
}

TEST_F(EnregistrementCourriers, CompteRenduSeulEtPersonneDisparue) {
  // No recipient is given and none is needed, as there is no letter to address.
  enregistrer_courrier_prescripteur(appli_, demande(std::nullopt, std::nullopt));
  ASSERT_EQ(demandes_.size(), 1u);
  EXPECT_EQ(demandes_[0].titre, "Où enregistrer le compte rendu ?");
  EXPECT_EQ(demandes_[0].nom_propose, "compte-rendu-b-0012-2026-03-12.html");
  ASSERT_TRUE(appli_.avis);
  EXPECT_TRUE(appli_.avis->texte.starts_with("Le compte rendu est ouvert dans le navigateur"));
  EXPECT_TRUE(appli_.avis->texte.ends_with(AVERTISSEMENT_DONNEES_SANTE));
  const auto r = analyse_html::analyser((dossier_ / demandes_[0].nom_propose).string());
  // No skip here, unlike in the test above: the second half needs no parser and must still run.
  if (r) {
    ASSERT_FALSE(r->contains("erreur")) << r->dump();
    EXPECT_EQ((*r)["articles"], 1);
    EXPECT_NE((*r)["article"].get<std::string>().find("Second mot"), std::string::npos);
  }

  // The person was removed meanwhile: no dialog, no file, no message.
  appli_.avis.reset();
  appli_.dossier.personnes.clear();
  enregistrer_courrier_prescripteur(appli_, demande(std::nullopt, 1));
  // Still the one request from the first half, so the second call asked nothing.
  EXPECT_EQ(demandes_.size(), 1u);
  EXPECT_FALSE(appli_.avis);
}

TEST_F(EnregistrementCourriers, RefusAfficheSansDialogue) {
  enregistrer_courrier_prescripteur(appli_, demande(TypeCourrier::CourrierAccueil));
  EXPECT_TRUE(demandes_.empty());
  EXPECT_EQ(appli_.avis, (Avis{Avis::Erreur, "La personne est sortie du parcours."}));
  // The person has still left, yet the message here is about the missing recipient.
  enregistrer_courrier_prescripteur(appli_, demande(TypeCourrier::CourrierRenouvellement, std::nullopt));
  EXPECT_EQ(appli_.avis, (Avis{Avis::Erreur, "Choisissez le destinataire."}));
  EXPECT_TRUE(demandes_.empty());
  // A refusal comes before anything is written, so the folder stays as SetUp made it.
  EXPECT_TRUE(fs::is_empty(dossier_));
}

TEST_F(EnregistrementCourriers, LettreDePresentationSansAvertissement) {
  // No prescriber has the id 42. With nobody left to write to, the call ends without dialog or
  // notice.
  enregistrer_lettre_presentation(appli_, {42}, "Anne");
  EXPECT_TRUE(demandes_.empty());
  EXPECT_FALSE(appli_.avis);

  // The unknown 42 is dropped and the other two are kept, hence the two articles expected below.
  enregistrer_lettre_presentation(appli_, {2, 42, 1}, PIEGE);
  ASSERT_EQ(demandes_.size(), 1u);
  EXPECT_EQ(demandes_[0].titre, "Où enregistrer la lettre de présentation ?");
  EXPECT_EQ(demandes_[0].nom_propose, "presentation-kavel-2026-03-12.html");
  const fs::path chemin = dossier_ / demandes_[0].nom_propose;
  // The notice ends right after the path: the health data warning of the other letters is not
  // added.
  EXPECT_EQ(appli_.avis, (Avis{Avis::Info, "La lettre de présentation est ouverte dans le navigateur : imprimez-la ou "
                                           "enregistrez-la en PDF. Enregistré dans " +
                                               chemin.string() + "."}));
  const std::string page = contenu(chemin);
  // Searched in the raw bytes, so this holds even where the parser is absent.
  EXPECT_EQ(page.find("<footer"), std::string::npos);
  const auto r = analyse_html::analyser(chemin.string());
  if (!r) GTEST_SKIP() << "python3 ou html5lib absent";
  ASSERT_FALSE(r->contains("erreur")) << r->dump();
  EXPECT_EQ((*r)["titre"], "Lettre de présentation");
  EXPECT_EQ((*r)["articles"], 2);
  EXPECT_EQ((*r)["fichier"], "presentation-kavel-2026-03-12");
}

}  // namespace test_courriers
