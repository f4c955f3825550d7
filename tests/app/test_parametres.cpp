/*
 * Checks the settings from the inside out: first the rules on plain settings values, then the
 * whole screen driven by clicks and keys in headless frames, then the whole-number field alone.
 * The rule tests need no window and run tables of cases, some with several steps on the same
 * values. The screen tests share the application state of their fixture, which opens a real sealed
 * file, so they can check both what is shown and what the file holds. A change made directly in
 * that state shows only once a frame has been drawn, which is why frames come between an action
 * and the reading of the text.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <GLFW/glfw3.h>

#include <cerrno>

#include "app/ecrans/parametres.hpp"
#include "app/kit/champs.hpp"
#include "app/kit/saisie.hpp"
#include "app/version.hpp"
#include "tests/app/banc_ecrans.hpp"

namespace test_parametres {

// One drawing of the Parcours card as the screen does it: a model click comes first, then the
// values are noted, the fields' bounds applied, the user's edit made, and the card's rule run.
void dessiner_carte(Reglages& r, std::optional<ModeleParcours> clic = std::nullopt,
                    const std::function<void(Reglages&)>& edition = nullptr) {
  // The order decides the model. A click is applied before the copy, so its new values are no
  // change and the model chosen stays. The bounds come after the copy, so a stored delay of 400
  // days brought to 180 differs from it and the model becomes Personnalise.
  if (clic) choisir_modele_parcours(r, *clic);
  const Reglages notes = r;
  borner_champs_parcours(r);
  if (edition) edition(r);
  apres_grille_parcours(r, notes);
}

// The state wanted after one step. An empty seances means that no number of sessions is set, which
// is not the same as 0.
struct Attendu {
  ModeleParcours modele;
  uint32_t delai;
  uint32_t duree;
  std::optional<uint32_t> seances;
  bool m3, m6, m12;
};

// Each field is checked even when an earlier one differs, and the case's name goes in each message
// because the same lines serve the whole table.
void verifier(const Reglages& r, const Attendu& a, const std::string& cas) {
  EXPECT_EQ(r.modele, a.modele) << cas;
  EXPECT_EQ(r.delai_bilan_initial_jours, a.delai) << cas;
  EXPECT_EQ(r.duree_parcours_semaines, a.duree) << cas;
  EXPECT_EQ(r.seances_parcours, a.seances) << cas;
  EXPECT_EQ(r.relances.m3, a.m3) << cas;
  EXPECT_EQ(r.relances.m6, a.m6) << cas;
  EXPECT_EQ(r.relances.m12, a.m12) << cas;
}

TEST(ParcoursReglages, ModelesEtBornes) {
  using M = ModeleParcours;
  const auto sans_m3 = [](Reglages& r) { r.relances.m3 = false; };
  const auto avec_m3 = [](Reglages& r) { r.relances.m3 = true; };
  const auto cocher_seances = [](Reglages& r) { r.seances_parcours = 24u; };
  const auto decocher_seances = [](Reglages& r) { r.seances_parcours.reset(); };
  // The zeros are written after borner_champs_parcours has run in that frame, so it falls to
  // apres_grille_parcours to bring them back to 1.
  const auto duree_zero = [](Reglages& r) { r.duree_parcours_semaines = 0; };
  const auto seances_zero = [](Reglages& r) { r.seances_parcours = 0u; };

  // A step is one frame: a click, an edit, both or neither. It starts from what the step before it
  // left.
  struct Etape {
    std::optional<M> clic;
    std::function<void(Reglages&)> edition;
    Attendu apres;
  };
  struct Cas {
    const char* nom;
    Reglages depart;
    std::vector<Etape> etapes;
  };
  Reglages standard;  // the defaults: Standard, 14 days, 12 weeks, no count, calls at 6 and 12
  Reglages delai_400 = standard;
  delai_400.delai_bilan_initial_jours = 400;
  // 20 weeks lie within the bounds but are not Standard's 12. The cases below use this gap between
  // the model's name and its values.
  Reglages hors_preset = standard;
  hors_preset.duree_parcours_semaines = 20;
  Reglages perso = standard;
  perso.modele = M::Personnalise;
  perso.seances_parcours = 12u;

  // In the first case, ZorAvad sets 24 sessions and the three calls. Unticking the 3-month call
  // makes the model Personnalise, and ticking it again restores ZorAvad's exact values without its
  // name: only a click chooses a model again.
  const std::vector<Cas> cas = {
      {"ZorAvad puis 3 mois décoché puis recoché",
       standard,
       {{M::ZorAvad, nullptr, {M::ZorAvad, 14, 12, 24u, true, true, true}},
        {std::nullopt, sans_m3, {M::Personnalise, 14, 12, 24u, false, true, true}},
        {std::nullopt, avec_m3, {M::Personnalise, 14, 12, 24u, true, true, true}}}},
      {"Standard puis nombre de séances coché",
       standard,
       {{std::nullopt, cocher_seances, {M::Personnalise, 14, 12, 24u, false, true, true}}}},
      {"séances décochées puis recochées: 24",
       perso,
       {{std::nullopt, decocher_seances, {M::Personnalise, 14, 12, std::nullopt, false, true, true}},
        {std::nullopt, cocher_seances, {M::Personnalise, 14, 12, 24u, false, true, true}}}},
      {"0 semaine devient 1, 0 séance devient 1",
       perso,
       {{std::nullopt, duree_zero, {M::Personnalise, 14, 1, 12u, false, true, true}},
        {std::nullopt, seances_zero, {M::Personnalise, 14, 1, 1u, false, true, true}}}},
      {"délai stocké de 400 jours ramené à 180",
       delai_400,
       {{std::nullopt, nullptr, {M::Personnalise, 180, 12, std::nullopt, false, true, true}}}},
      {"valeurs hors modèle gardées tant que rien ne change",
       hors_preset,
       {{std::nullopt, nullptr, {M::Standard, 14, 20, std::nullopt, false, true, true}}}},
      {"un clic sur le modèle déjà choisi réécrit ses valeurs",
       hors_preset,
       {{M::Standard, nullptr, {M::Standard, 14, 12, std::nullopt, false, true, true}}}},
      {"Personnalisé garde les valeurs, un modèle les réécrit",
       perso,
       {{M::Personnalise, nullptr, {M::Personnalise, 14, 12, 12u, false, true, true}},
        {M::Standard, nullptr, {M::Standard, 14, 12, std::nullopt, false, true, true}}}},
  };
  for (const Cas& c : cas) {
    // The copy is made once per case and not per step, so the steps add up while the cases stay
    // independent of each other.
    Reglages r = c.depart;
    for (std::size_t i = 0; i < c.etapes.size(); ++i) {
      dessiner_carte(r, c.etapes[i].clic, c.etapes[i].edition);
      verifier(r, c.etapes[i].apres, std::string(c.nom) + " / étape " + std::to_string(i + 1));
    }
  }
}

// A stored delay the list does not offer is shown as another value but is not rewritten by being
// shown. Only the choice of a value other than the one displayed changes what is stored.
TEST(DelaiVerrouillage, ValeurStockeeNonProposee) {
  struct Cas {
    uint32_t stocke;
    std::optional<uint32_t> choisi;  // none: the list is left alone
    uint32_t affiche;
    uint32_t apres;
  };
  // With 7 stored, the list shows 10: choosing 10 is no change and keeps 7, while choosing 5
  // stores 5. A stored 0 follows the same path, shown as 10 and kept at 0 when 10 is chosen.
  const Cas cas[] = {
      {7, std::nullopt, 10, 7}, {7, 10, 10, 7}, {7, 5, 10, 5}, {10, 30, 10, 30},
      {15, 15, 15, 15},         {30, 10, 30, 10}, {0, 10, 10, 0},
  };
  for (const Cas& c : cas) {
    Parametres p;
    p.verrouillage_minutes = c.stocke;
    EXPECT_EQ(delai_verrouillage_affiche(c.stocke), c.affiche) << c.stocke;
    EXPECT_EQ(libelle_delai_verrouillage(c.stocke), std::to_string(c.affiche) + " minutes") << c.stocke;
    if (c.choisi) choisir_delai_verrouillage(p, *c.choisi);
    EXPECT_EQ(p.verrouillage_minutes, c.apres) << c.stocke;
  }
}

// The hint is the structure's own commune, and the plain word "commune" while none is filled in.
TEST(Structure, IndiceDuLieuDeSignature) {
  Structure s;
  EXPECT_EQ(indice_lieu_signature(s), "commune");
  s.commune = "Brest";
  EXPECT_EQ(indice_lieu_signature(s), "Brest");
}

}  // namespace test_parametres

// ---- The screen, through headless frames ------------------------------------------------


namespace test_parametres {

TEST(CompteSauvegardes, Lignes) {
  const Date d = *Date::depuis_amj(2026, 3, 3);
  const std::vector<SauvegardeTrouvee> une = {{"a", MomentSauvegarde::jour(d)}};
  // Both backups are of the same day. The one made before a restoration is announced as the
  // latest, with its time and its kind, which the plain daily one does not show.
  const std::vector<SauvegardeTrouvee> deux = {{"b", MomentSauvegarde::avant_restauration(d, 9, 5)},
                                               {"a", MomentSauvegarde::jour(d)}};
  EXPECT_EQ(ligne_compte_sauvegardes({}, false),
            "Aucune sauvegarde pour l'instant : la première sera faite au prochain enregistrement.");
  // With the flag set, an empty list gives no line at all. A list that is not empty is still
  // counted, as the last check shows.
  EXPECT_EQ(ligne_compte_sauvegardes({}, true), std::nullopt);
  EXPECT_EQ(ligne_compte_sauvegardes(une, false), "1 sauvegarde, la plus récente : mardi 3 mars 2026");
  EXPECT_EQ(ligne_compte_sauvegardes(deux, true),
            "2 sauvegardes, la plus récente : mardi 3 mars 2026, 9h05, avant restauration");
}

// Each test starts on the settings screen with a dossier open under a known code and one frame
// already drawn, so that it can click at once.
class EcranParametres : public BancEcrans {
 protected:
  fs::path fichier;

  void SetUp() override {
    // The base must be set up first: the calls below that place and open the file rely on what it
    // prepares.
    BancEcrans::SetUp();
    fichier = poser("Centre.kvld", "Centre", "code-du-centre");
    ouvrir(fichier, "code-du-centre");
    appli.ecran = Ecran::Parametres;
    trame();
  }
};

TEST_F(EcranParametres, SansDossierSeulsLesModulesEtLAide) {
  reinitialiser(appli);
  // SetUp has opened a dossier, so it is dropped first and the screen chosen again before drawing.
  appli.ecran = Ecran::Parametres;
  trame();
  EXPECT_TRUE(banc.affiche("Modules"));
  EXPECT_TRUE(banc.affiche("Limites"));
  EXPECT_FALSE(banc.affiche("Parcours"));
  EXPECT_FALSE(banc.affiche("Dossier de suivi"));
  EXPECT_TRUE(banc.affiche(std::string("Dozar Kavel ") + version_programme() + " · Velbrune"));
}

TEST_F(EcranParametres, UnModuleDecochePuisRecoche) {
  const Chemin modules = centre() / "grille-modules";
  cliquer(modules / "Financeurs");
  EXPECT_EQ(appli.dossier.parametres.modules_desactives, (std::vector<std::string>{"financeurs"}));
  EXPECT_TRUE(a_des_modifications(appli));
  cliquer(modules / "Financeurs");
  // Ticking the box again takes the name out of the list, and the dossier no longer counts as
  // modified: what matters is the difference from the saved state, not that an edit took place.
  EXPECT_TRUE(appli.dossier.parametres.modules_desactives.empty());
  EXPECT_FALSE(a_des_modifications(appli));
}

TEST_F(EcranParametres, DelaiDeVerrouillageStockeA7) {
  // Written straight into the dossier, since 7 cannot be picked from the list.
  appli.dossier.parametres.verrouillage_minutes = 7;
  trame();
  EXPECT_TRUE(banc.affiche("10 minutes"));
  // The list opens in a window of its own, which exists only once a frame has drawn it. An entry
  // is reached by its rank and then its label, so both must match.
  const auto choisir = [&](int rang, const char* libelle) {
    cliquer(centre() / "##delai-verrouillage");
    trame();
    cliquer(fenetre("##Combo_00") / rang / libelle);
    trame();
  };
  // Picking the value already displayed leaves the stored 7, while the next pick, a different one,
  // is written.
  choisir(1, "10 minutes");
  EXPECT_EQ(appli.dossier.parametres.verrouillage_minutes, 7u);
  choisir(0, "5 minutes");
  EXPECT_EQ(appli.dossier.parametres.verrouillage_minutes, 5u);
  EXPECT_TRUE(banc.affiche("5 minutes"));
}

// «Nombre de séances» typed with a thousands point: three thousand sessions lie beyond the 500
// the field takes, while 3 lies within: the text is ambiguous, refused with the reading to type,
// never brought to 500, and the count stays.
TEST_F(EcranParametres, NombreDeSeancesAmbiguRefuse) {
  appli.dossier.reglages.seances_parcours = 24u;
  trame();
  const ImGuiID champ = centre() / "grille-parcours" / "##seances-parcours";
  saisir(champ, "3.000");
  trame();
  EXPECT_TRUE(banc.affiche("Écriture ambiguë : tapez 3")) << banc.texte();
  // Enter ends the entry. The message under the field then goes away and the refusal moves to the
  // notice, which quotes the text typed.
  banc.appuyer(GLFW_KEY_ENTER);
  trame(2);
  EXPECT_EQ(appli.dossier.reglages.seances_parcours, 24u);
  EXPECT_FALSE(banc.affiche("Écriture ambiguë"));
  ASSERT_TRUE(appli.avis);
  EXPECT_EQ(appli.avis->texte,
            "Nombre de séances : « 3.000 » n'a pas été pris en compte (écriture ambiguë : tapez 3).");
  // A count within the bounds is taken.
  saisir(champ, "36");
  banc.appuyer(GLFW_KEY_ENTER);
  trame(2);
  EXPECT_EQ(appli.dossier.reglages.seances_parcours, 36u);
  // Typing a count is an edit like any other on the card, so the model leaves Standard.
  EXPECT_EQ(appli.dossier.reglages.modele, ModeleParcours::Personnalise);
}

TEST_F(EcranParametres, DossierDesSauvegardesChoisiPuisParDefaut) {
  EXPECT_TRUE(banc.affiche("Aucune sauvegarde pour l'instant"));
  // The answer must be queued before the click, which opens the dialogue and takes it at once. The
  // folder is never created, which gives the inaccessible case checked below.
  reponses.push_back({racine / "cle-usb", std::nullopt});
  cliquer(centre() / "Choisir un autre dossier…");
  EXPECT_EQ(demandes.back().titre, "Dossier des sauvegardes");
  EXPECT_EQ(demandes.back().genre, GenreDialogue::ChoisirDossier);
  EXPECT_EQ(appli.prefs.dossier_sauvegardes, (racine / "cle-usb").string());
  trame();
  // The folder does not exist: the red line, and no "no backup yet" line.
  EXPECT_TRUE(banc.affiche("Ce dossier n'est pas accessible (support débranché ?)"));
  EXPECT_FALSE(banc.affiche("Aucune sauvegarde pour l'instant"));
  cliquer(centre() / "Revenir au dossier par défaut");
  EXPECT_FALSE(appli.prefs.dossier_sauvegardes);
  EXPECT_EQ(appli.avis->texte,
            "Les prochaines sauvegardes iront dans le dossier « Sauvegardes » à côté du dossier de suivi.");
  trame();
  // The way back to the default is offered only while another folder is chosen.
  EXPECT_FALSE(banc.affiche("Revenir au dossier par défaut"));
}

TEST_F(EcranParametres, ChangerLeCode) {
  cliquer(centre() / "Changer le code…");
  // Stops the test here if the window is not open, as the lines below read through this optional.
  ASSERT_TRUE(appli.changement_code);
  trame(2);  // the window sizes itself
  const Chemin codes = fenetre("##changement-code") / "champs-codes";

  // A wrong current code: refused, and the three fields keep what was typed.
  saisir(codes / "##code-actuel", "pas-le-bon-code");
  saisir(codes / "##nouveau-code", "nouveau-code-1");
  saisir(codes / "##confirmation-code", "nouveau-code-1");
  cliquer(fenetre("##changement-code") / "Changer le code");
  ASSERT_TRUE(appli.changement_code);
  EXPECT_EQ(appli.changement_code->erreur, "Ancien code incorrect.");
  EXPECT_EQ(appli.changement_code->code_actuel.view(), "pas-le-bon-code");
  EXPECT_EQ(appli.changement_code->nouveau_code.view(), "nouveau-code-1");
  EXPECT_EQ(appli.changement_code->confirmation_code.view(), "nouveau-code-1");
  trame();
  EXPECT_TRUE(banc.affiche("Ancien code incorrect."));
  // The toolkit's copy of the last field edited holds none of them.
  const ImGuiInputTextState& etat = banc.contexte()->InputTextState;
  // The buffer may not be allocated, hence the empty text in its place. Searching for "code" is
  // enough, since each of the three texts typed contains it.
  EXPECT_EQ(std::string_view(etat.TextA.Data ? etat.TextA.Data : "").find("code"), std::string_view::npos);

  // The current code put right, a new code too short; then the two new codes alone typed again
  // go through, the current code kept.
  saisir(codes / "##code-actuel", "code-du-centre");
  // Five characters, under the minimum of 8. Both fields get the same text, so the length alone is
  // at fault.
  saisir(codes / "##nouveau-code", "court");
  saisir(codes / "##confirmation-code", "court");
  cliquer(fenetre("##changement-code") / "Changer le code");
  ASSERT_TRUE(appli.changement_code);
  EXPECT_EQ(appli.changement_code->erreur, "Le code doit compter au moins 8 caractères.");
  EXPECT_EQ(appli.changement_code->code_actuel.view(), "code-du-centre");

  appli.dossier.structure.commune = "Annecy";  // an unsaved edit, saved by the change
  saisir(codes / "##nouveau-code", "nouveau-code-1");
  saisir(codes / "##confirmation-code", "nouveau-code-1");
  cliquer(fenetre("##changement-code") / "Changer le code");
  EXPECT_FALSE(appli.changement_code);
  ASSERT_TRUE(appli.avis);
  EXPECT_TRUE(appli.avis->texte.starts_with("Code changé :")) << appli.avis->texte;
  EXPECT_FALSE(a_des_modifications(appli));
  // The file is read again from disk with each code: the new one gives the structure's name and
  // the old one no longer does.
  EXPECT_EQ(nom_dans(fichier, "nouveau-code-1"), "Centre");
  EXPECT_NE(nom_dans(fichier, "code-du-centre"), "Centre");
  EXPECT_EQ(std::string_view(etat.TextA.Data ? etat.TextA.Data : "").find("nouveau-code"), std::string_view::npos);
}

TEST_F(EcranParametres, UnDossierQuiNePeutEtreReecritGardeSonCode) {
  // A copy taken before the attempt, to compare with the key held after the failure.
  const CleDossier cle = *appli.cle_dossier;
  appli.dossier.structure.commune = "Annecy";  // unsaved, and it stays so
  cliquer(centre() / "Changer le code…");
  trame(2);
  const Chemin codes = fenetre("##changement-code") / "champs-codes";
  saisir(codes / "##code-actuel", "code-du-centre");
  saisir(codes / "##nouveau-code", "nouveau-code-1");
  saisir(codes / "##confirmation-code", "nouveau-code-1");
  // Only the renaming onto the dossier itself fails, with a permission error. The other steps go
  // on as usual, so the failure comes at the last moment, when the new content is to take the old
  // one's place.
  definir_pannes([&](EtapeFichier e, const fs::path& p) -> std::optional<int> {
    if (e == EtapeFichier::Renommage && p == fichier) return EACCES;
    return std::nullopt;
  });
  cliquer(fenetre("##changement-code") / "Changer le code");
  // Cleared before the first ASSERT, which would leave the test at once and keep in place a
  // function that refers to this fixture.
  definir_pannes({});
  ASSERT_TRUE(appli.changement_code);
  const std::string message = appli.changement_code->erreur.value_or("");
  // The middle of the message gives the reason of the failure, so only its start and its end are
  // compared.
  EXPECT_TRUE(message.starts_with("Le dossier n'a pas pu être réécrit : ")) << message;
  EXPECT_TRUE(message.ends_with(". Le code n'a pas changé.")) << message;
  // The codes typed stay, to try again once the file can be written.
  EXPECT_EQ(appli.changement_code->code_actuel.view(), "code-du-centre");
  EXPECT_EQ(appli.changement_code->nouveau_code.view(), "nouveau-code-1");
  EXPECT_EQ(appli.changement_code->confirmation_code.view(), "nouveau-code-1");
  // The key in memory must still be that of the file on disk. If it had moved to the new code, the
  // two would no longer agree.
  EXPECT_EQ(appli.cle_dossier, cle);
  EXPECT_TRUE(a_des_modifications(appli));
  EXPECT_EQ(nom_dans(fichier, "code-du-centre"), "Centre");
  EXPECT_FALSE(fs::exists(racine / "Sauvegardes"));
  trame();
  EXPECT_TRUE(banc.affiche("Le dossier n'a pas pu"));
}

TEST_F(EcranParametres, AnnulerLeChangementDeCode) {
  cliquer(centre() / "Changer le code…");
  trame(2);
  saisir(fenetre("##changement-code") / "champs-codes" / "##code-actuel", "code-du-centre");
  cliquer(fenetre("##changement-code") / "Annuler");
  EXPECT_FALSE(appli.changement_code);
  // Cancelling leaves the file as it was, still opened by the same code.
  EXPECT_EQ(nom_dans(fichier, "code-du-centre"), "Centre");
  // Nor does the toolkit keep a copy of what was typed.
  const ImGuiInputTextState& etat = banc.contexte()->InputTextState;
  EXPECT_EQ(std::string_view(etat.TextA.Data ? etat.TextA.Data : "").find("code-du"), std::string_view::npos);
}

TEST_F(EcranParametres, FermerLeDossierAvecDesModificationsDemandeConfirmation) {
  // An unsaved edit is what makes closing ask first. The dossier stays open until the question is
  // answered.
  appli.dossier.structure.nom = "Centre modifié";
  cliquer(centre() / "Fermer le dossier");
  EXPECT_EQ(appli.confirmation, Confirmation::FermerDossier);
  EXPECT_TRUE(appli.dossier_ouvert);
}

}  // namespace test_parametres

namespace test_parametres {

TEST(ChampEntier, UneValeurTapeeNeCompteQueQuandLaSaisieSeTermine) {
  Banc banc;
  uint32_t semaines = 12;
  bool change = false;
  bool focus = true;
  // The focus is asked for on one frame only, after which the field is left to the keys. The field
  // reports a change only on the frame where it happens, so the reports are added up across
  // frames.
  const auto dessiner = [&] {
    dessiner_dans_fenetre("##t", [&] {
      if (focus) ImGui::SetKeyboardFocusHere();
      focus = false;
      change = champ_entier("duree", semaines, 0, 104, 80.f, "Durée du parcours").change || change;
    });
  };
  banc.trame(dessiner);
  banc.trame(dessiner);
  banc.taper("0");
  banc.trame(dessiner);
  banc.trame(dessiner);
  EXPECT_EQ(semaines, 12u);  // still being typed
  EXPECT_FALSE(change);
  banc.appuyer(GLFW_KEY_ENTER);
  banc.trame(dessiner);
  banc.trame(dessiner);
  EXPECT_TRUE(change);
  EXPECT_EQ(semaines, 0u);  // the card then brings it to 1

  // A text that is not taken keeps the value it had: the field says why under it while it is
  // typed (the bounds for a number beyond them; the reading to type for a thousands point
  // whose decimal reading alone lies within them), shows that value
  // again once left, and the message bar says what was not taken.
  struct Cas {
    const char* texte;
    const char* pourquoi;
  };
  // Read with thousands, "3.000" is beyond 104, but read as a decimal it is 3, hence the
  // ambiguity. "-1.000" is out of bounds either way, as -1000 or -1, and "1.000.000" has only the
  // thousands reading. "2,5" lies within the bounds but is not whole.
  const Cas cas[] = {
      {"3.000", "Écriture ambiguë : tapez 3"},
      {"1.000.000", "Entre 0 et 104"},
      {"-1.000", "Entre 0 et 104"},
      {"105", "Entre 0 et 104"},
      {"2,5", "Nombre entier attendu, de 0 à 104"},
  };
  for (const Cas& c : cas) {
    // Everything is set back for each text, including the request for focus, which the first frame
    // uses up.
    semaines = 12;
    focus = true;
    change = false;
    banc.trame(dessiner);
    banc.trame(dessiner);
    banc.taper(c.texte);
    banc.trame(dessiner);
    banc.trame(dessiner);
    EXPECT_TRUE(banc.affiche(c.pourquoi)) << c.texte << "\n" << banc.texte();
    banc.appuyer(GLFW_KEY_ENTER);
    banc.trame(dessiner);
    banc.trame(dessiner);
    EXPECT_FALSE(change) << c.texte;
    EXPECT_EQ(semaines, 12u) << c.texte;
    EXPECT_FALSE(banc.affiche(c.pourquoi)) << c.texte;
    EXPECT_TRUE(banc.affiche("12")) << c.texte;
    // Taking the refusals also empties their list, so each text finds exactly one, its own.
    const std::vector<SaisieRejetee> notes = prendre_saisies_rejetees();
    ASSERT_EQ(notes.size(), 1u) << c.texte;
    EXPECT_EQ(notes[0].champ, "Durée du parcours");
    EXPECT_EQ(notes[0].texte, c.texte);
    EXPECT_EQ(notes[0].forme, "un nombre entier de 0 à 104");
  }

  // A stored value beyond the bounds is shown as it was stored, and stays so when the field is
  // only gone through; the field says the bounds while it has the focus.
  semaines = 600;
  focus = true;
  change = false;
  banc.trame(dessiner);
  banc.trame(dessiner);
  EXPECT_TRUE(banc.affiche("600"));
  EXPECT_TRUE(banc.affiche("Entre 0 et 104"));
  // Enter with nothing typed: the field is left without an edit, so 600 is neither brought to 104
  // nor noted as refused.
  banc.appuyer(GLFW_KEY_ENTER);
  banc.trame(dessiner);
  banc.trame(dessiner);
  EXPECT_FALSE(change);
  EXPECT_EQ(semaines, 600u);
  EXPECT_TRUE(banc.affiche("600"));
  EXPECT_TRUE(prendre_saisies_rejetees().empty());
}

}  // namespace test_parametres
