// The Excel takeover card driven through headless frames of the whole application: a small
// filled template picked through the scripted dialog (tests/donnees/classeurs/reprise-modele.xlsx,
// made by scripts/fabriquer-classeur-reprise), its mapping corrected, the dossier created,
// refused or put off, and reopened with its code.
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <cerrno>

#include "app/ecrans/reprise_excel.hpp"
#include "app/plateforme/navigateur.hpp"
#include "noyau/reprise/reconnaissance.hpp"
#include "tests/app/banc_ecrans.hpp"
#include "tests/noyau/reprise/feuilles_essai.hpp"
#include "sources_essai.hpp"

namespace test_reprise_excel_ecran {

const fs::path MODELE = fs::path(DK_SOURCE_DIR) / "tests" / "donnees" / "classeurs" / "reprise-modele.xlsx";

class CarteRepriseExcel : public BancEcrans {
 protected:
  Chemin grille() const { return centre() / "reprise-excel"; }
  Chemin colonnes(std::string_view table) const { return centre() / ("excel-colonnes-" + std::string(table)); }
  const Correspondance& correspondance(TableImport t) const { return appli.ouverture.reprise_excel->plan.at(t); }

  void choisir_le_modele() {
    repondre(MODELE);
    trame();
    cliquer(centre() / "Choisir le fichier Excel…");
    ASSERT_TRUE(appli.ouverture.reprise_excel) << appli.ouverture.erreur_reprise_excel.value_or("");
    trame();
  }

  // Picks an entry in the drop-down list `liste`: "— aucune —" or the entry of index `i`.
  void choisir(ImGuiID liste, std::optional<std::size_t> i) {
    cliquer(liste);
    trame();
    const Chemin menu = fenetre("##Combo_00");
    cliquer(i ? menu / ("##saisi-" + std::to_string(*i)) : menu / "— aucune —");
    trame();
  }

  void taper_le_formulaire(std::string_view code) {
    saisir(grille() / "##nom-structure", "Maison du Lac");
    saisir(grille() / "##nouveau-code", code);
    saisir(grille() / "##confirmation-code", code);
  }
};

TEST_F(CarteRepriseExcel, ChoisirCorrigerCreerEtRouvrir) {
  trame();
  EXPECT_TRUE(banc.affiche("Créer un dossier de suivi"));
  EXPECT_TRUE(banc.affiche("Si la messagerie ne s'ouvre pas, écrivez à reprise@velbrune.fr."));
  choisir_le_modele();
  const DemandeDialogue& dialogue = demandes.front();
  EXPECT_EQ(dialogue.titre, "Fichier Excel à reprendre");
  EXPECT_EQ(dialogue.nom_filtre, "Classeur");
  EXPECT_EQ(dialogue.extension, "xlsx");
  EXPECT_EQ(dialogue.autres_extensions, (std::vector<std::string>{"xlsm", "xls", "ods"}));

  // The workbook's card alone; the headers found under the title row; the hidden sheet unused.
  EXPECT_FALSE(banc.affiche("Créer un dossier de suivi"));
  EXPECT_FALSE(banc.affiche("Choisir le fichier Excel…"));
  EXPECT_TRUE(banc.affiche("reprise-modele.xlsx"));
  EXPECT_TRUE(banc.affiche("Bénéficiaires — feuille « Patients », 7 colonnes sur 16"));
  EXPECT_TRUE(banc.affiche("Bilans — feuille « Suivi bilans », 4 colonnes sur 14"));
  EXPECT_TRUE(banc.affiche("À reprendre : 3 personnes, 2 bilans, 1 programme, 1 inscription, 1 orientation."))
      << banc.texte();
  EXPECT_EQ(correspondance(TableImport::Beneficiaires).ligne_entete, 1u);

  // Sections start closed: opened, the grid shows labels and previews.
  cliquer(centre() / "excel-Beneficiaires");
  trame();  // a grid fits its columns at its second frame
  EXPECT_TRUE(banc.affiche("Identifiant *"));
  EXPECT_TRUE(banc.affiche("diabétique, diabétique"));
  EXPECT_TRUE(banc.affiche("B · Nom (facultatif)"));
  EXPECT_TRUE(banc.affiche("Martin, Durand, Petit"));
  EXPECT_TRUE(banc.affiche("02/04/1957"));
  EXPECT_TRUE(banc.affiche("06/01/2025, 03/02/2025, 10/03/2025"));

  // The sheet chooser offers the visible sheets only.
  cliquer(centre() / "##excel-feuille-Beneficiaires");
  trame();
  EXPECT_TRUE(banc.affiche("Suivi bilans"));
  EXPECT_FALSE(banc.affiche("Ancienne liste"));
  banc.appuyer(GLFW_KEY_ESCAPE);
  trame(2);

  // The names' column given to the first names: the names lose it, the persons their names.
  choisir(colonnes("Beneficiaires") / "##excel-colonne-Beneficiaires-Prenom", 1);
  EXPECT_FALSE(correspondance(TableImport::Beneficiaires).colonnes.contains(ChampImport::Nom));
  EXPECT_EQ(correspondance(TableImport::Beneficiaires).colonnes.at(ChampImport::Prenom), 1u);
  EXPECT_EQ(appli.ouverture.reprise_excel->resultat.dossier.personnes[0].prenom, "Martin");

  // The same sheet again: its automatic mapping back.
  choisir(centre() / "##excel-feuille-Beneficiaires", 0);
  EXPECT_EQ(appli.ouverture.reprise_excel->plan, plan_automatique(appli.ouverture.reprise_excel->classeur.feuilles));

  // The lists, closed at first.
  EXPECT_TRUE(banc.affiche("1 ligne(s) ou valeur(s) laissée(s) de côté"));
  EXPECT_FALSE(banc.affiche("Identifiant inconnu"));
  cliquer(centre() / "excel-ecarts");
  trame();
  EXPECT_TRUE(banc.affiche("Suivi bilans, ligne 4 (B-0009) : Identifiant inconnu ou personne non reprise : bilan non "
                           "repris."));
  EXPECT_TRUE(banc.affiche("2 valeur(s) interprétée(s), à vérifier"));
  cliquer(centre() / "excel-interpretations");
  trame();
  EXPECT_TRUE(banc.affiche("Pathologie « diabétique » lue comme Diabète (2 fois)."));

  // A cancelled save dialog: the code wiped, the mapping kept.
  taper_le_formulaire("lac-2026-secret");
  cliquer(centre() / "Créer le dossier repris…");
  EXPECT_EQ(demandes.back().titre, "Où enregistrer le dossier repris ?");
  EXPECT_EQ(demandes.back().nom_propose.substr(0, 13), "Maison du Lac");
  EXPECT_TRUE(appli.ouverture.nouveau_code.empty());
  EXPECT_TRUE(appli.ouverture.confirmation_code.empty());
  ASSERT_TRUE(appli.ouverture.reprise_excel);
  EXPECT_FALSE(appli.ouverture.erreur_creation);

  // A folder where nothing can be written: the message under the form, the mapping kept.
  definir_pannes([](EtapeFichier e, const fs::path&) -> std::optional<int> {
    return e == EtapeFichier::Creation ? std::optional<int>(EACCES) : std::nullopt;
  });
  taper_le_formulaire("lac-2026-secret");
  repondre(racine / "Maison du Lac");
  cliquer(centre() / "Créer le dossier repris…");
  EXPECT_FALSE(appli.dossier_ouvert);
  ASSERT_TRUE(appli.ouverture.erreur_creation);
  EXPECT_TRUE(appli.ouverture.erreur_creation->starts_with("Le dossier n'a pas pu être enregistré : "))
      << *appli.ouverture.erreur_creation;
  ASSERT_TRUE(appli.ouverture.reprise_excel);
  EXPECT_TRUE(appli.ouverture.nouveau_code.empty());
  trame();
  EXPECT_TRUE(banc.affiche(*appli.ouverture.erreur_creation));
  EXPECT_TRUE(banc.affiche("reprise-modele.xlsx"));

  // Created, then reopened with its code.
  definir_pannes({});
  taper_le_formulaire("lac-2026-secret");
  repondre(racine / "Maison du Lac");
  cliquer(centre() / "Créer le dossier repris…");
  ASSERT_TRUE(appli.dossier_ouvert) << appli.ouverture.erreur_creation.value_or("");
  EXPECT_FALSE(appli.ouverture.reprise_excel);
  EXPECT_TRUE(appli.ouverture.nom_structure.empty());
  const fs::path fichier = racine / "Maison du Lac.kvld";
  EXPECT_EQ(appli.chemin_dossier, fichier);
  ASSERT_TRUE(appli.avis);
  EXPECT_EQ(appli.avis->texte,
            "Dossier repris et chiffré : 3 personnes, 2 bilans, 1 programme, 1 inscription, 1 orientation. Vérifiez "
            "quelques fiches, puis rangez ou supprimez le fichier Excel : il n'est pas chiffré.");
  cliquer(fenetre("##haut") / "Fermer le dossier");
  ASSERT_FALSE(appli.dossier_ouvert);
  ouvrir(fichier, "lac-2026-secret");
  const Dossier& d = appli.dossier;
  EXPECT_EQ(d.structure.nom, "Maison du Lac");
  ASSERT_EQ(d.personnes.size(), 3u);
  EXPECT_EQ(d.personnes[0].code, "B-0001");
  EXPECT_EQ(d.personnes[0].nom, "Martin");
  ASSERT_TRUE(d.personnes[1].naissance);
  EXPECT_EQ(d.personnes[1].naissance->annee, 1962);
  ASSERT_EQ(d.bilans.size(), 2u);
  EXPECT_EQ(d.bilans[0].valeurs.at(Mesure::Poids), 82.5);
  ASSERT_EQ(d.programmes.size(), 1u);
  EXPECT_EQ(d.programmes[0].nom, "Marche nordique");
  ASSERT_EQ(d.orientations.size(), 1u);
  EXPECT_EQ(d.orientations[0].personne, 2u);
}

TEST_F(CarteRepriseExcel, SansPersonneRienNEstDemandeEtAbandonner) {
  using namespace essai_feuilles;
  // A plan without problem whose every person is refused (a reception date in the future).
  RepriseExcel r;
  r.fichier = "vide.xlsx";
  r.classeur.feuilles = {feuille("Bénéficiaires", {entetes({"Identifiant", "Date d'accueil"}),
                                                   {t("B-1"), d(2030, 1, 1)}})};
  r.plan = plan_automatique(r.classeur.feuilles);
  r.resultat = reprendre_classeur(r.classeur, r.plan, appli.aujourdhui);
  appli.ouverture.reprise_excel = std::move(r);
  trame();
  EXPECT_TRUE(banc.affiche("À reprendre : aucune donnée."));
  EXPECT_TRUE(banc.affiche("1 ligne(s) ou valeur(s) laissée(s) de côté"));

  // Neither the disabled button nor Enter in the last field asks anything.
  taper_le_formulaire("lac-2026-secret");
  cliquer(centre() / "Créer le dossier repris…");
  banc.activer(grille() / "##confirmation-code");
  trame();
  banc.appuyer(GLFW_KEY_ENTER);
  trame(2);
  EXPECT_TRUE(demandes.empty());
  EXPECT_FALSE(appli.ouverture.erreur_creation);
  EXPECT_FALSE(appli.ouverture.nouveau_code.empty());

  // "Abandonner" clears a message left under the form and brings the three cards back; the
  // structure name stays.
  appli.ouverture.erreur_creation = "Le dossier n'a pas pu être enregistré : refus";
  trame();
  EXPECT_TRUE(banc.affiche("Le dossier n'a pas pu être enregistré : refus"));
  cliquer(centre() / "Abandonner");
  EXPECT_FALSE(appli.ouverture.reprise_excel);
  EXPECT_FALSE(appli.ouverture.erreur_creation);
  EXPECT_EQ(appli.ouverture.nom_structure, "Maison du Lac");
  trame();
  EXPECT_TRUE(banc.affiche("Créer un dossier de suivi"));
  EXPECT_TRUE(banc.affiche("Choisir le fichier Excel…"));
}

TEST_F(CarteRepriseExcel, FichierIlisibleEtSansFeuilleDeBeneficiaires) {
  // Not a workbook: the reader's message under the file buttons, no takeover.
  const fs::path faux = racine / "notes.xlsx";
  ecrire_texte(faux, "pas un classeur");
  repondre(faux);
  trame();
  cliquer(centre() / "Choisir le fichier Excel…");
  EXPECT_FALSE(appli.ouverture.reprise_excel);
  ASSERT_TRUE(appli.ouverture.erreur_reprise_excel);
  trame();
  EXPECT_TRUE(banc.affiche("Ce fichier n'a pas pu être lu comme un classeur Excel (notes.xlsx)."));

  // A cancelled dialog changes nothing.
  cliquer(centre() / "Choisir le fichier Excel…");
  EXPECT_TRUE(appli.ouverture.erreur_reprise_excel);

  // No Bénéficiaires sheet: its section open, the blocking line and the help.
  using namespace essai_feuilles;
  RepriseExcel r;
  r.fichier = "notes.xlsx";
  r.classeur.feuilles = {feuille("Notes", {entetes({"Remarque"}), {t("rien")}})};
  r.plan = plan_automatique(r.classeur.feuilles);
  r.resultat = reprendre_classeur(r.classeur, r.plan, appli.aujourdhui);
  appli.ouverture.reprise_excel = std::move(r);
  trame(2);
  EXPECT_TRUE(banc.affiche("Bénéficiaires — aucune feuille trouvée"));
  EXPECT_TRUE(banc.affiche("Aucune feuille de bénéficiaires reconnue dans ce fichier."));
  EXPECT_TRUE(banc.affiche("Feuille"));
  std::vector<std::string> liens;
  definir_navigateur([&](const std::string& l) -> Resultat<void> {
    liens.push_back(l);
    return Resultat<void>{};
  });
  cliquer(centre() / "Écrire au support");
  definir_navigateur({});
  ASSERT_EQ(liens.size(), 1u);
  EXPECT_TRUE(liens[0].starts_with("mailto:reprise@velbrune.fr?subject=Reprise%20de%20donn%C3%A9es"));
}

}  // namespace test_reprise_excel_ecran
