// The web takeover card driven through headless frames of the whole application: a small
// backup picked through the scripted dialog (tests/donnees/sauvegardes-web/sauvegarde-essai.json,
// made by scripts/fabriquer-sauvegarde-web), the dossier created, refused or put off, and
// reopened with its code; files that cannot be taken over; the arrangement of the cards.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fstream>

#include "app/ecrans/reprise_web.hpp"
#include "app/operations/reprise.hpp"
#include "tests/app/banc_ecrans.hpp"
#include "sources_essai.hpp"

namespace test_reprise_web_ecran {

// Plays the takeover of a web backup as a user would, through dialogs, clicks and typed text, then
// checks both the state held in appli.ouverture and the text drawn on screen. The path runs from
// picking a backup, through the name and code form, to a save dialog and an encrypted dossier that
// is closed and read back. A dialog's answer is queued before the action that asks for it, and a
// request with no answer queued counts as cancelled. State changed directly by a test shows on
// screen only after another trame().
const fs::path SAUVEGARDE =
    fs::path(DK_SOURCE_DIR) / "tests" / "donnees" / "sauvegardes-web" / "sauvegarde-essai.json";

// These titles tell which cards are drawn: a title found in the frame's text means its card is
// there.
const char* const CREATION = "Créer un dossier de suivi";
const char* const WEB = "Reprendre les données de la version en ligne";
const char* const EXCEL = "Reprendre un fichier Excel";

class CarteRepriseWeb : public BancEcrans {
 protected:
  // The form's fields sit under this identifier, while the buttons hang directly from centre().
  Chemin grille() const { return centre() / "reprise"; }

  // The answer is queued before the click that asks for it. The first frame draws the button to be
  // clicked, and the last one draws the card in its new state.
  void choisir_la_sauvegarde(const fs::path& p) {
    repondre(p);
    trame();
    cliquer(centre() / "Choisir la sauvegarde…");
    trame();
  }

  // The spaces around the name are deliberate: the proposed file name and the saved structure must
  // both come out as "Maison du Lac". Submitting is left to the caller, which first decides how
  // the save dialog is answered.
  void taper_le_formulaire(std::string_view code) {
    saisir(grille() / "##nom-structure", "  Maison du Lac ");
    saisir(grille() / "##nouveau-code", code);
    saisir(grille() / "##confirmation-code", code);
  }

  // Neither code may stay in the form after an attempt, whether the save dialog was cancelled or
  // the write failed.
  void codes_vides() const {
    EXPECT_TRUE(appli.ouverture.nouveau_code.empty());
    EXPECT_TRUE(appli.ouverture.confirmation_code.empty());
  }
};

TEST_F(CarteRepriseWeb, ChoisirAnnulerCreerEtRouvrir) {
  trame();
  // The three cards, in this order.
  const std::string tout = banc.texte();
  ASSERT_NE(tout.find(CREATION), std::string::npos);
  EXPECT_LT(tout.find(CREATION), tout.find(WEB));
  EXPECT_LT(tout.find(WEB), tout.find(EXCEL));

  choisir_la_sauvegarde(SAUVEGARDE);
  // What follows relies on a loaded backup, so the test stops here if there is none and prints the
  // reason the application gave.
  ASSERT_TRUE(appli.ouverture.reprise_web) << appli.ouverture.erreur_reprise_web.value_or("");
  const DemandeDialogue& dialogue = demandes.front();
  EXPECT_EQ(dialogue.genre, GenreDialogue::Ouvrir);
  EXPECT_EQ(dialogue.titre, "Sauvegarde de la version en ligne de Dozar Kavel");
  EXPECT_EQ(dialogue.nom_filtre, "Sauvegarde (JSON)");
  EXPECT_EQ(dialogue.extension, "json");
  EXPECT_TRUE(dialogue.autres_extensions.empty());

  // The web card alone, with what the backup holds and what was left aside, closed at first.
  EXPECT_FALSE(banc.affiche(CREATION));
  EXPECT_FALSE(banc.affiche(EXCEL));
  EXPECT_TRUE(banc.affiche("sauvegarde-essai.json"));
  EXPECT_TRUE(banc.affiche("À reprendre : 2 personnes, 1 bilan, 1 programme, 1 inscription, 1 séance émargée.")) << banc.texte();
  EXPECT_TRUE(banc.affiche("2 valeur(s) laissée(s) de côté"));
  EXPECT_FALSE(banc.affiche("B-0003 : pas de date d'accueil lisible, personne non reprise."));
  cliquer(centre() / "web-avertissements");
  trame();
  EXPECT_TRUE(banc.affiche("B-0003 : pas de date d'accueil lisible, personne non reprise."));
  EXPECT_TRUE(banc.affiche("Une fois le dossier créé et vérifié, supprimez le fichier de sauvegarde : il n'est pas "
                           "chiffré."));

  // A cancelled save dialog: the codes wiped, the backup kept.
  taper_le_formulaire("lac-2026-secret");
  // No answer is queued for this click, so the save dialog comes back cancelled.
  cliquer(centre() / "Créer le dossier repris…");
  EXPECT_EQ(demandes.back().titre, "Où enregistrer le dossier repris ?");
  // Only the first 13 characters, the length of "Maison du Lac", are compared; whatever follows
  // the name is left open. A leading space kept from the typed name would fail here.
  EXPECT_EQ(demandes.back().nom_propose.substr(0, 13), "Maison du Lac");
  codes_vides();
  ASSERT_TRUE(appli.ouverture.reprise_web);

  // Created, then reopened with its code.
  taper_le_formulaire("lac-2026-secret");
  // The answer has no extension, yet the dossier is expected at "Maison du Lac.kvld": the
  // extension is added on the way.
  repondre(racine / "Maison du Lac");
  cliquer(centre() / "Créer le dossier repris…");
  ASSERT_TRUE(appli.dossier_ouvert) << appli.ouverture.erreur_creation.value_or("");
  EXPECT_FALSE(appli.ouverture.reprise_web);
  EXPECT_TRUE(appli.ouverture.nom_structure.empty());
  ASSERT_TRUE(appli.avis);
  EXPECT_EQ(appli.avis->texte,
            "Dossier repris et chiffré : 2 personnes, 1 bilan, 1 programme, 1 inscription, 1 séance émargée. Vérifiez "
            "quelques fiches, puis supprimez le fichier de sauvegarde de la version en ligne.");
  const fs::path fichier = racine / "Maison du Lac.kvld";
  EXPECT_EQ(appli.chemin_dossier, fichier);
  // Closing first makes the checks below bear on what was written to disk and opened again with
  // the code, not on the data still in memory from the takeover.
  cliquer(fenetre("##haut") / "Fermer le dossier");
  ASSERT_FALSE(appli.dossier_ouvert);
  ouvrir(fichier, "lac-2026-secret");
  const Dossier& d = appli.dossier;
  EXPECT_EQ(d.structure.nom, "Maison du Lac");
  ASSERT_EQ(d.personnes.size(), 2u);
  EXPECT_EQ(d.personnes[0].nom, "Martin");
  ASSERT_EQ(d.seances.size(), 1u);
  EXPECT_EQ(d.seances[0].presents, (std::vector<uint32_t>{1, 2}));
  EXPECT_EQ(d.reglages.duree_parcours_semaines, 16u);
}

TEST_F(CarteRepriseWeb, CreationRateeLaSauvegardeEstAChoisirDeNouveau) {
  choisir_la_sauvegarde(SAUVEGARDE);
  ASSERT_TRUE(appli.ouverture.reprise_web);
  // Only the creation step fails, with EACCES; std::nullopt lets the other steps go on normally.
  definir_pannes([](EtapeFichier e, const fs::path&) -> std::optional<int> {
    return e == EtapeFichier::Creation ? std::optional<int>(EACCES) : std::nullopt;
  });
  taper_le_formulaire("lac-2026-secret");
  repondre(racine / "Maison du Lac");
  cliquer(centre() / "Créer le dossier repris…");
  // The simulated failure is removed before the checks, because a failed ASSERT leaves the test at
  // once and would skip a later removal.
  definir_pannes({});
  EXPECT_FALSE(appli.dossier_ouvert);
  codes_vides();
  // Unlike a cancelled dialog, a failed write drops the loaded backup, so it has to be picked
  // again.
  EXPECT_FALSE(appli.ouverture.reprise_web);
  ASSERT_TRUE(appli.ouverture.erreur_creation);
  EXPECT_EQ(*appli.ouverture.erreur_creation,
            "Le dossier n'a pas pu être enregistré : " + texte_erreur_systeme(EACCES));
  // The three cards again, the message under the creation card's form.
  trame();
  const std::string tout = banc.texte();
  const auto message = tout.find(*appli.ouverture.erreur_creation);
  ASSERT_NE(message, std::string::npos);
  EXPECT_LT(tout.find(CREATION), message);
  EXPECT_LT(message, tout.find(WEB));
  EXPECT_TRUE(banc.affiche("Choisir la sauvegarde…"));
}

// Files that are not taken over: the reason in the web card, nothing loaded, the workbook
// takeover untouched.
TEST_F(CarteRepriseWeb, FichiersRefuses) {
  const fs::path bom = racine / "bom.json";
  {
    // Binary mode writes the three leading bytes as they are, and the end of the block closes the
    // file before it is read. The JSON after those bytes is well formed, so they alone cause the
    // refusal.
    std::ofstream f(bom, std::ios::binary);
    f << "\xEF\xBB\xBF" << R"({"format":"rapport-kavel/suivi"})";
  }
  const fs::path latin1 = racine / "latin1.json";
  {
    std::ofstream f(latin1, std::ios::binary);
    // In UTF-8 the byte E9 announces two continuation bytes, but a quotation mark follows. The
    // file is refused while being read, hence a different message from the one for unreadable
    // JSON.
    f << "{\"format\":\"rapport-kavel/suivi\",\"personnes\":[{\"nom\":\"Chlo\xE9\"}]}";
  }
  // Sparse: no disk space taken, a size above the cap.
  const fs::path enorme = racine / "enorme.json";
  { std::ofstream f(enorme, std::ios::binary); }
  // One byte over the limit, the smallest size that must be refused.
  fs::resize_file(enorme, TAILLE_MAX_SAUVEGARDE_WEB + 1);
  const fs::path absent = racine / "absente.json";

  struct Cas {
    fs::path fichier;
    std::string attendu;
  };
  const Cas cas[] = {
      {bom, "Ce fichier n'est pas une sauvegarde de Dozar Kavel (JSON illisible)."},
      {latin1, "Impossible de lire " + texte_chemin(latin1) + " : stream did not contain valid UTF-8"},
      {enorme, "Impossible de lire " + texte_chemin(enorme) +
                   " : le fichier dépasse 256 Mo, la taille la plus grande d'une sauvegarde à reprendre"},
      {absent, "Impossible de lire " + texte_chemin(absent) + " : " + texte_erreur_systeme(ENOENT)},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(texte_chemin(c.fichier));
    // Each round starts with an earlier takeover in place, so the check below proves that a
    // refused file removes it. The creation message set next is only looked at after the good
    // backup at the end.
    appli.ouverture.reprise_web = RepriseWeb{"avant.json", {}, {}};
    appli.ouverture.erreur_creation = "ancien message";
    repondre(c.fichier);
    appliquer_action_ouverture(appli, ActionOuverture{ActionOuverture::ChoisirSauvegardeWeb{}});
    EXPECT_FALSE(appli.ouverture.reprise_web);
    EXPECT_EQ(appli.ouverture.erreur_reprise_web, c.attendu);
    trame();
    EXPECT_TRUE(banc.affiche(c.attendu)) << banc.texte();
  }

  // A cancelled dialog keeps what is there; a good backup clears the message and the form's.
  appli.ouverture.reprise_web = RepriseWeb{"avant.json", {}, {}};
  // With no answer queued the dialog is cancelled: the takeover just set stays, and so does the
  // error left by the last refused file.
  appliquer_action_ouverture(appli, ActionOuverture{ActionOuverture::ChoisirSauvegardeWeb{}});
  ASSERT_TRUE(appli.ouverture.reprise_web);
  EXPECT_EQ(appli.ouverture.reprise_web->fichier, "avant.json");
  EXPECT_TRUE(appli.ouverture.erreur_reprise_web);

  // An Excel takeover is put in place to show that picking a web backup leaves it alone.
  appli.ouverture.reprise_excel = RepriseExcel{"suivi.xlsx", {}, {}, {}};
  repondre(SAUVEGARDE);
  appliquer_action_ouverture(appli, ActionOuverture{ActionOuverture::ChoisirSauvegardeWeb{}});
  ASSERT_TRUE(appli.ouverture.reprise_web);
  EXPECT_EQ(appli.ouverture.reprise_web->avertissements.size(), 2u);
  EXPECT_FALSE(appli.ouverture.erreur_reprise_web);
  EXPECT_FALSE(appli.ouverture.erreur_creation);
  ASSERT_TRUE(appli.ouverture.reprise_excel);
  EXPECT_EQ(appli.ouverture.reprise_excel->fichier, "suivi.xlsx");
}

TEST_F(CarteRepriseWeb, CartesSelonLesDeuxReprises) {
  struct Cas {
    bool web, excel;
    bool creation_vue, web_vue, excel_vue;
  };
  // Creation shows only when neither takeover is loaded, and each takeover hides the other's card.
  // With web alone, only the web card remains; with both, each hides the other and no card is
  // left.
  const Cas cas[] = {
      {false, false, true, true, true},
      {true, false, false, true, false},
      {false, true, false, false, true},
      {true, true, false, false, false},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(std::to_string(c.web) + std::to_string(c.excel));
    // The rows share one application, so both states are cleared before each row sets its own.
    appli.ouverture.reprise_web.reset();
    appli.ouverture.reprise_excel.reset();
    if (c.web) appli.ouverture.reprise_web = RepriseWeb{"w.json", {}, {}};
    if (c.excel) appli.ouverture.reprise_excel = RepriseExcel{"e.xlsx", {}, {}, {}};
    trame();
    EXPECT_EQ(banc.affiche(CREATION), c.creation_vue);
    EXPECT_EQ(banc.affiche(WEB), c.web_vue);
    EXPECT_EQ(banc.affiche(EXCEL), c.excel_vue);
    // Both states survive the drawing.
    EXPECT_EQ(appli.ouverture.reprise_web.has_value(), c.web);
    EXPECT_EQ(appli.ouverture.reprise_excel.has_value(), c.excel);
  }
}

TEST_F(CarteRepriseWeb, SoixanteAvertissementsSansPersonneEtAbandonner) {
  RepriseWeb r{"grande.json", {}, {}};
  // The list stops at 50 entries and sums up the rest: 60 warnings leave "10 autre(s)", and 59
  // leave 9.
  for (int i = 1; i <= 60; ++i) r.avertissements.push_back("Avertissement n° " + std::to_string(i) + ".");
  appli.ouverture.reprise_web = r;
  trame();
  EXPECT_TRUE(banc.affiche("À reprendre : aucune donnée."));
  EXPECT_TRUE(banc.affiche("60 valeur(s) laissée(s) de côté"));
  cliquer(centre() / "web-avertissements");
  trame();
  EXPECT_TRUE(banc.affiche("Avertissement n° 50."));
  EXPECT_FALSE(banc.affiche("Avertissement n° 51."));
  EXPECT_TRUE(banc.affiche("… et 10 autre(s)."));

  // The section keeps its identity when the count changes: still open.
  appli.ouverture.reprise_web->avertissements.pop_back();
  trame();
  EXPECT_TRUE(banc.affiche("59 valeur(s) laissée(s) de côté"));
  EXPECT_TRUE(banc.affiche("… et 9 autre(s)."));

  // Without any warning.
  appli.ouverture.reprise_web->avertissements.clear();
  trame();
  EXPECT_TRUE(banc.affiche("Aucune valeur laissée de côté."));

  // A dossier without any person can be taken over: the request goes out.
  taper_le_formulaire("lac-2026-secret");
  cliquer(centre() / "Créer le dossier repris…");
  // Reading back() needs at least one request. This one has no answer either, so the codes are
  // wiped and the backup stays for the next step.
  ASSERT_FALSE(demandes.empty());
  EXPECT_EQ(demandes.back().titre, "Où enregistrer le dossier repris ?");
  codes_vides();
  ASSERT_TRUE(appli.ouverture.reprise_web);

  // "Abandonner": the message cleared, the Excel card in the same frame, the creation card from
  // the next.
  appli.ouverture.erreur_creation = "Le dossier n'a pas pu être enregistré : refus";
  trame();
  cliquer(centre() / "Abandonner");
  EXPECT_FALSE(appli.ouverture.reprise_web);
  EXPECT_FALSE(appli.ouverture.erreur_creation);
  // The cards are drawn in order: creation was passed over while the takeover was still loaded,
  // whereas Excel comes after the button and already finds it gone.
  EXPECT_TRUE(banc.affiche(EXCEL));
  EXPECT_FALSE(banc.affiche(CREATION));
  trame();
  EXPECT_TRUE(banc.affiche(CREATION));
  EXPECT_TRUE(banc.affiche("Choisir la sauvegarde…"));
}

}  // namespace test_reprise_web_ecran
