/*
 * Checks letters to prescribers in two stages: the fields built from a dossier and a prescriber,
 * then the HTML printed from these fields. The first tests vary one piece of data at a time and
 * compare the resulting lines, among them what replaces a blank or missing value. The rendering
 * tests fill the letter by hand, so they do not depend on the building rules. The last one joins
 * two letters and a report in a single page and checks the order of its parts and the escaping of
 * its texts.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "noyau/documents/html.hpp"
#include "noyau/documents/lettres.hpp"
#include "tests/noyau/documents/fixtures_courriers.hpp"

namespace test_lettres {

using namespace courriers_essai;
using Lignes = std::vector<std::string>;

// The first of the month is a telling choice: it has to be written "1er", unlike the other days.
const Date DATE = jour(2026, 3, 1);

// Fixes the subject, the paragraphs and the date, so that a test states just what it varies: the
// dossier, the prescriber, the signatory or the presence of the footer.
Lettre lettre(const Dossier& d, const Prescripteur& p, std::string signataire = "Anne Roux, coordinatrice",
              bool pied = true) {
  return construire_lettre(d, p, "Objet", {"Premier.", "Second."}, signataire, DATE, pied);
}

TEST(Lettre, SalutationFormuleEtDesignationSelonProfessionEtCivilite) {
  struct Cas {
    Profession profession;
    std::optional<Civilite> civilite;
    const char* salutation;
    const char* appel;
    const char* designation;
  };
  // For the two medical professions the title "Docteur" replaces the civility, whether one is
  // given or not. For the others the civility decides; without it the greeting names both forms
  // and the designation has no title. The first name stays "Jean" throughout, as it plays no part
  // in the choice.
  const Cas cas[] = {
      {Profession::MedecinGeneraliste, Civilite::Madame, "Docteur,", "Docteur", "Docteur Jean Martin"},
      {Profession::MedecinSpecialiste, std::nullopt, "Docteur,", "Docteur", "Docteur Jean Martin"},
      {Profession::Kinesitherapeute, Civilite::Madame, "Madame,", "Madame", "Madame Jean Martin"},
      {Profession::Autre, Civilite::Monsieur, "Monsieur,", "Monsieur", "Monsieur Jean Martin"},
      {Profession::Autre, std::nullopt, "Madame, Monsieur,", "Madame, Monsieur", "Jean Martin"},
  };
  const Dossier d;
  for (const Cas& c : cas) {
    // The blanks around the names check that both are trimmed before being joined by a single
    // space.
    const Prescripteur p = prescripteur(1, "  Jean ", " Martin  ", c.profession, c.civilite);
    const Lettre l = lettre(d, p);
    EXPECT_EQ(l.salutation, c.salutation);
    EXPECT_EQ(l.formule,
              std::string("Nous vous prions d'agréer, ") + c.appel + ", l'expression de nos salutations distinguées.");
    EXPECT_EQ(designation_prescripteur(p), c.designation);
    // The address block opens with the same designation, so the two must not drift apart.
    EXPECT_EQ(l.destinataire.front(), c.designation);
  }
  // Without any name, the designation is the title alone, and nothing at all without one.
  EXPECT_EQ(designation_prescripteur(prescripteur(1, " ", "", Profession::MedecinGeneraliste)), "Docteur");
  EXPECT_EQ(designation_prescripteur(prescripteur(1, " ", "", Profession::Autre)), "");
}

TEST(Lettre, BlocExpediteurAdresseOuCommuneTelephoneCourriel) {
  Dossier d;
  d.structure.nom = "  Kavel Lyon ";
  d.structure.commune = "Lyon\n 7e arrondissement ";
  // Blank lines inside the address must vanish, and the remaining ones are trimmed one by one.
  d.structure.adresse = " 12 rue des Lilas \n\n  \nBât. B";
  d.structure.telephone = " 04 00 00 00 00 ";
  d.structure.courriel = "contact@kavel.fr";
  const Prescripteur p = prescripteur(1, "Jean", "Martin");
  // The commune is set but does not appear, because the address already has usable lines.
  EXPECT_EQ(lettre(d, p).expediteur,
            (Lignes{"Kavel Lyon", "12 rue des Lilas", "Bât. B", "Tél. 04 00 00 00 00", "contact@kavel.fr"}));
  // Without an address line, the commune's lines take its place; a blank name gives the default.
  d.structure.nom = " \t";
  // Not empty but blank, which must count as no address at all. The blank phone number likewise
  // leaves no "Tél." line behind.
  d.structure.adresse = " \n ";
  d.structure.telephone = "  ";
  d.structure.courriel.clear();
  EXPECT_EQ(lettre(d, p).expediteur, (Lignes{"Maison Sport-Santé", "Lyon", "7e arrondissement"}));
  // The default name has to be used in the signature as well as in the sender's block.
  EXPECT_EQ(lettre(d, p).signature[1], "Maison Sport-Santé");
}

TEST(Lettre, BlocDestinataireSpecialiteOuProfessionLieuxEtVille) {
  const Dossier d;
  Prescripteur p = prescripteur(1, "Aline", "Petit", Profession::Kinesitherapeute, Civilite::Madame);
  // The trailing line break must not add an empty line to the block.
  p.lieu_exercice = "Cabinet du parc\n";
  p.adresse = " 3 place Bellecour ";
  p.code_postal = " 69002 ";
  p.commune = " Lyon ";
  EXPECT_EQ(lettre(d, p).destinataire, (Lignes{"Madame Aline Petit", "Masseur-kinésithérapeute", "Cabinet du parc",
                                               "3 place Bellecour", "69002 Lyon"}));
  // A specialty takes the place of the profession's name on the second line. The blank postcode
  // must leave "Lyon" without a leading space, and the cleared workplace must leave no gap.
  p.specialite = " Rééducation ";
  p.code_postal = "  ";
  p.lieu_exercice.clear();
  EXPECT_EQ(lettre(d, p).destinataire, (Lignes{"Madame Aline Petit", "Rééducation", "3 place Bellecour", "Lyon"}));
  p.commune.clear();
  // With neither postcode nor commune, the town line disappears instead of staying as an empty
  // last line.
  EXPECT_EQ(lettre(d, p).destinataire.back(), "3 place Bellecour");
}

TEST(Lettre, LieuEtDateSignaturePied) {
  Dossier d;
  const Prescripteur p = prescripteur(1, "Jean", "Martin");
  // Without a place the sentence starts with the date, hence the capital in "Le"; once a place is
  // known it becomes "le" after the comma.
  EXPECT_EQ(lettre(d, p).lieu_date, "Le 1er mars 2026");
  d.structure.commune = " Lyon ";
  EXPECT_EQ(lettre(d, p).lieu_date, "À Lyon, le 1er mars 2026");
  // The place of signature from the settings wins over the commune, which is still set at this
  // point.
  d.parametres.lieu_signature = " Villeurbanne ";
  EXPECT_EQ(lettre(d, p).lieu_date, "À Villeurbanne, le 1er mars 2026");

  const Lettre signee = lettre(d, p, "  Anne Roux  ");
  EXPECT_EQ(signee.signature[0], "Anne Roux");
  EXPECT_EQ(signee.pied, std::string(PIED_COURRIER_CONFIDENTIEL));
  EXPECT_EQ(signee.paragraphes, (Lignes{"Premier.", "Second."}));
  // A blank signatory gives a dotted line to sign on instead of an empty one, and a false last
  // argument leaves the footer unset rather than empty.
  const Lettre blanche = lettre(d, p, " \t ", false);
  EXPECT_EQ(blanche.signature[0], douze_points());
  EXPECT_FALSE(blanche.pied);
}

TEST(RenduLettre, BalisageExact) {
  Lettre l;
  l.expediteur = {"Kavel", "Lyon"};
  l.destinataire = {"Docteur Jean Martin"};
  l.lieu_date = "Le 1er mars 2026";
  l.objet = "Prise en charge";
  l.salutation = "Docteur,";
  l.paragraphes = {"Un.", "Deux."};
  l.formule = "Formule.";
  l.signature = {"Anne", "Kavel"};
  // Stops before the footer and the closing tag, so that the same text serves for the letter
  // without a footer and for the one with it.
  const std::string attendu =
      "<article class=\"lettre\">\n"
      "<header class=\"entete\"><p class=\"expediteur\">Kavel<br>Lyon</p><p class=\"destinataire\">Docteur Jean "
      "Martin</p></header>\n"
      "<p class=\"lieu-date\">Le 1er mars 2026</p>\n"
      "<p class=\"objet\"><b>Objet :</b> Prise en charge</p>\n"
      "<p>Docteur,</p>\n<p>Un.</p>\n<p>Deux.</p>\n<p>Formule.</p>\n"
      "<p class=\"signature\">Anne<br>Kavel</p>\n";
  EXPECT_EQ(rendre_lettre(l), attendu + "</article>\n");
  l.pied = "Confidentiel";
  EXPECT_EQ(rendre_lettre(l), attendu + "<footer class=\"pied\">Confidentiel</footer>\n</article>\n");
  // Without lines the element is still printed, empty.
  EXPECT_EQ(rendre_paragraphe_lignes("vide", {}), "<p class=\"vide\"></p>");
}

TEST(RenduLettre, PageDeLettresPuisRapportEtTextesEchappes) {
  // Holds the five characters that get escaped, so a field printed raw would show up whichever of
  // them mattered.
  const std::string piege = "<b>\"l'a&b\"</b>";
  Lettre l;
  l.expediteur = {piege};
  l.destinataire = {piege};
  l.lieu_date = piege;
  l.objet = piege;
  l.salutation = piege;
  l.paragraphes = {piege};
  l.formule = piege;
  l.signature = {piege, piege};
  l.pied = piege;
  PageCourriers page{piege, piege, {l, l}, DocumentRapport{}};
  page.rapport->titre = "Compte rendu de bilan";
  const std::string html = rendre_page_courriers(page);

  std::string debut;
  // The title is passed already escaped and the file name raw: the function inserts the first as
  // it is and escapes the second itself. The two searches at the end of the test confirm that both
  // come out escaped exactly once.
  ajouter_debut_page(debut, echapper_html(piege), piege, PHRASE_IMPRESSION_COURRIER);
  // Fatal on failure, because the body is cut out below by the length of this start.
  ASSERT_TRUE(html.starts_with(debut));
  const std::string corps = html.substr(debut.size());
  // The rendered report ends without a line break, so the page adds one; a letter already ends
  // with its own.
  EXPECT_EQ(corps, rendre_lettre(l) + rendre_lettre(l) + rendre_article_rapport(*page.rapport) + "\n" +
                       std::string(FIN_PAGE));
  // Ten texts per letter, all escaped; nothing of the trap stays raw.
  const std::string echappe = echapper_html(piege);
  std::size_t n = 0;
  for (std::size_t p = corps.find(echappe); p != std::string::npos; p = corps.find(echappe, p + 1)) ++n;
  // Counted in the body alone, so the title and file name in the head do not add to the two
  // letters' 2 × 10.
  EXPECT_EQ(n, 20u);
  EXPECT_EQ(corps.find(piege), std::string::npos);
  EXPECT_NE(html.find("<title>" + echappe + "</title>"), std::string::npos);
  EXPECT_NE(html.find("data-fichier=\"" + echappe + "\""), std::string::npos);
}

}  // namespace test_lettres
