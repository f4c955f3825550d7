/*
 * Checks the fixed descriptions that drive the import of a workbook: which tables exist, their
 * columns, the aliases that recognise sheets and headers, the order of the fields and the texts of
 * the value lists. The tests on tables ask formats_import() for the descriptions themselves, so no
 * state passes from one test to another. Several of them address tables and columns by position,
 * which makes the order of both part of what is checked. The last two tests leave the tables aside
 * and check the textual forms and the texts offered by each list.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "noyau/reprise/formats.hpp"
#include "noyau/reprise/normalisation.hpp"

namespace test_formats {

// Keeps the labels in column order, so a comparison with an expected list checks the order as well
// as the content. The filter is a plain function pointer: a lambda can be passed only if it
// captures nothing.
std::vector<std::string> libelles_si(const FormatTable& f, bool (*garder)(const FormatColonne&)) {
  std::vector<std::string> l;
  for (const FormatColonne& c : f.colonnes) {
    if (garder(c)) l.emplace_back(c.libelle);
  }
  return l;
}

TEST(FormatsImport, TablesEtColonnes) {
  const std::vector<FormatTable> formats = formats_import();
  // Stops the test here on a wrong count, because the checks below subscript formats[0] to
  // formats[3].
  ASSERT_EQ(formats.size(), 4u);
  const TableImport tables[] = {TableImport::Beneficiaires, TableImport::Bilans, TableImport::Seances,
                                TableImport::Orientations};
  const char* noms[] = {"Bénéficiaires", "Bilans", "Séances", "Orientations"};
  const std::size_t colonnes[] = {17, 14, 6, 5};
  // The three arrays run in parallel with formats: for i = 1 the table must be Bilans, named
  // "Bilans", with 14 columns. Inserting a table means inserting at the same index in each array.
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(formats[i].table, tables[i]);
    EXPECT_EQ(formats[i].nom, noms[i]);
    EXPECT_EQ(formats[i].colonnes.size(), colonnes[i]);
    // The lookup by table must agree with the position in the list; the name stands for the whole
    // description here.
    EXPECT_EQ(format_de_table(tables[i]).nom, noms[i]);
  }

  using L = std::vector<std::string>;
  const auto obligatoire = [](const FormatColonne& c) { return c.obligatoire; };
  EXPECT_EQ(libelles_si(formats[0], obligatoire), (L{"Identifiant", "Date d'accueil"}));
  EXPECT_EQ(libelles_si(formats[1], obligatoire), (L{"Identifiant bénéficiaire", "Type de bilan", "Date du bilan"}));
  EXPECT_EQ(libelles_si(formats[2], obligatoire), (L{"Identifiant bénéficiaire", "Date de début"}));
  EXPECT_EQ(libelles_si(formats[3], obligatoire),
            (L{"Identifiant bénéficiaire", "Date d'orientation", "Type d'orientation"}));

  // Gathered over the tables in their order, then over the columns in theirs. That is why "Séances
  // proposées", from the third table, comes after "Score Ricci-Gagnon", from the second.
  L hors_modele, entiers, dates_ou_annees;
  for (const FormatTable& f : formats) {
    for (const FormatColonne& c : f.colonnes) {
      if (!c.dans_modele) hors_modele.emplace_back(c.libelle);
      // The whole-number flag is looked at only for number columns; for another kind it has no
      // bearing on this list.
      if (c.nature.genre == NatureColonne::Nombre && c.nature.entier) entiers.emplace_back(c.libelle);
      if (c.nature.genre == NatureColonne::DateOuAnnee) dates_ou_annees.emplace_back(c.libelle);
    }
  }
  EXPECT_EQ(hors_modele, L{"Année de naissance"});
  EXPECT_EQ(entiers, (L{"Assis-debout 30 s (nombre)", "Score Ricci-Gagnon", "Séances proposées", "Séances suivies"}));
  EXPECT_EQ(dates_ou_annees, (L{"Date de naissance", "Année de naissance"}));
}

// Aliases are compared with normalised texts: one typed with a capital, an accent or an
// apostrophe would never match anything.
TEST(FormatsImport, AliasDejaNormalises) {
  for (const FormatTable& f : formats_import()) {
    // A text is taken as normalised when normalising it again changes nothing.
    for (const std::string_view a : f.alias) EXPECT_EQ(normaliser(a), a) << f.nom;
    for (const FormatColonne& c : f.colonnes) {
      // The loop that follows would pass without a single check on an empty alias list, so
      // emptiness is tested apart.
      EXPECT_FALSE(c.alias.empty()) << c.libelle;
      for (const std::string_view a : c.alias) EXPECT_EQ(normaliser(a), a) << c.libelle;
    }
  }
}

// Recognition works table by table: a header alias may serve columns of different tables
// ("date", "type"), never two columns of one table; a sheet alias belongs to one table.
TEST(FormatsImport, AliasPartages) {
  std::map<std::string, std::vector<std::string>> colonnes_par_alias;
  std::map<std::string, int> tables_par_feuille;
  for (const FormatTable& f : formats_import()) {
    // Created anew for each table: an alias met again in another table is accepted, while a second
    // one in the same table makes emplace() report false.
    std::set<std::string> de_la_table;
    for (const FormatColonne& c : f.colonnes) {
      for (const std::string_view a : c.alias) {
        EXPECT_TRUE(de_la_table.emplace(a).second) << f.nom << " : " << a;
        colonnes_par_alias[std::string(a)].emplace_back(c.libelle);
      }
    }
    // Counts occurrences, so an alias written twice within one table gives 2 and fails below, just
    // as one shared by two tables does.
    for (const std::string_view a : f.alias) ++tables_par_feuille[std::string(a)];
  }
  using L = std::vector<std::string>;
  // Subscripting the map with an alias nobody uses creates an empty list, so a lost alias shows up
  // as a failed comparison and not as an exception.
  EXPECT_EQ(colonnes_par_alias["date"], (L{"Date du bilan", "Date de début", "Date d'orientation"}));
  EXPECT_EQ(colonnes_par_alias["type"], (L{"Type de bilan", "Type d'orientation"}));
  for (const auto& [alias, n] : tables_par_feuille) EXPECT_EQ(n, 1) << alias;
}

// The identifier column of the three tables that refer to a person is one and the same, with
// the persons' identifier aliases in its own order.
TEST(FormatsImport, IdentifiantBeneficiairePartage) {
  const std::vector<FormatTable> formats = formats_import();
  // Refers into formats, which must stay alive and unchanged while the loop runs. The loop starts
  // at 1 because table 0 is the persons' own table.
  const FormatColonne& personne = formats[0].colonnes[0];
  for (std::size_t t = 1; t < 4; ++t) {
    const FormatColonne& c = formats[t].colonnes[0];
    EXPECT_EQ(c.libelle, "Identifiant bénéficiaire");
    EXPECT_EQ(c.champ, ChampImport::IdBeneficiaire);
    EXPECT_EQ(c.nature.genre, NatureColonne::Identifiant);
    EXPECT_TRUE(c.obligatoire && c.dans_modele);
    EXPECT_EQ(c.aide, "Identifiant du bénéficiaire, identique à celui de la feuille Bénéficiaires.");
    const std::vector<std::string_view> alias(c.alias.begin(), c.alias.end());
    // The std::equal() below is bounded by the first range only; equal sizes keep it from reading
    // past the end of the persons' aliases.
    ASSERT_EQ(alias.size(), personne.alias.size());
    EXPECT_EQ(std::vector<std::string_view>(alias.begin(), alias.begin() + 4),
              (std::vector<std::string_view>{"identifiant beneficiaire", "identifiant", "id beneficiaire", "id"}));
    // Only the first four aliases have an order of their own; from the fifth on, both lists must
    // match one for one.
    EXPECT_TRUE(std::equal(alias.begin() + 4, alias.end(), personne.alias.begin() + 4));
  }
}

// A mapping is stored and walked in field order: each table lists its fields in that order,
// the measures between "Intervenant" and "Programme", among themselves in measure order.
TEST(FormatsImport, OrdreDesChamps) {
  std::set<ChampImport> tous;
  for (const FormatTable& f : formats_import()) {
    // Starts at 1 to compare each column with the one before it. The strict comparison also
    // excludes a field listed twice in one table.
    for (std::size_t i = 1; i < f.colonnes.size(); ++i) {
      EXPECT_LT(f.colonnes[i - 1].champ, f.colonnes[i].champ) << f.colonnes[i].libelle;
    }
    for (const FormatColonne& c : f.colonnes) tous.insert(c.champ);
  }
  // The tables hold 17 + 14 + 6 + 5 = 42 columns. The beneficiary identifier is shared by three
  // tables and counts once, so 42 - 2 = 40 distinct fields; the persons' own identifier is
  // therefore a field apart.
  EXPECT_EQ(tous.size(), 30u + 10u);  // every field once, the measure field once per measure
  EXPECT_LT(ChampImport(ChampImport::Intervenant), ChampImport::de_mesure(Mesure::Poids));
  EXPECT_LT(ChampImport::de_mesure(Mesure::TempsAssis), ChampImport(ChampImport::Programme));
  EXPECT_LT(ChampImport::de_mesure(Mesure::Taille), ChampImport::de_mesure(Mesure::TourTaille));
  // Two measure fields differ only by their measure, so comparison has to look at it too;
  // otherwise they would merge into one key of a mapping.
  EXPECT_NE(ChampImport::de_mesure(Mesure::Taille), ChampImport::de_mesure(Mesure::Poids));
  // An ordinary field yields no measure, which lets callers tell the two kinds of field apart.
  EXPECT_EQ(ChampImport(ChampImport::Nom).mesure(), std::nullopt);
}

TEST(FormatsImport, FormesTextuelles) {
  EXPECT_EQ(forme_textuelle(TableImport::Beneficiaires), "Beneficiaires");
  EXPECT_EQ(forme_textuelle(TableImport::Orientations), "Orientations");
  EXPECT_EQ(forme_textuelle(ChampImport::IdBeneficiaire), "IdBeneficiaire");
  EXPECT_EQ(forme_textuelle(ChampImport::Retour), "Retour");
  // A measure field shows its measure in brackets, which keeps the ten measure fields distinct in
  // text form.
  EXPECT_EQ(forme_textuelle(ChampImport::de_mesure(Mesure::TourTaille)), "Mesure(TourTaille)");
  EXPECT_EQ(forme_textuelle(ChampImport::de_mesure(Mesure::Marche6)), "Mesure(Marche6)");
}

// The lists' texts are the model's labels; these are the texts the template offers.
TEST(FormatsImport, ListesDeValeurs) {
  using L = std::vector<std::string_view>;
  // The order of the texts counts, since whole vectors are compared below.
  const std::map<ListeValeurs, L> attendu = {
      {ListeValeurs::Sexe, {"Femme", "Homme", "Non précisé"}},
      {ListeValeurs::OuiNon, {"Oui", "Non"}},
      {ListeValeurs::Origine,
       {"Prescription médicale", "Orientation par un professionnel", "Démarche personnelle", "Autre"}},
      {ListeValeurs::Pathologie,
       {"Aucune", "Surpoids / obésité", "Diabète", "Hypertension artérielle", "Maladie cardio-vasculaire", "Cancer",
        "Maladie respiratoire chronique", "Maladie ostéo-articulaire / douleurs chroniques", "Santé mentale",
        "Maladie neurologique", "Perte d'autonomie / chutes", "Autre maladie chronique"}},
      {ListeValeurs::TypeBilan, {"Initial", "Intermédiaire", "Final"}},
      {ListeValeurs::MotifSortie,
       {"Parcours terminé", "Abandon", "Réorientation", "Raison médicale", "Déménagement", "Autre"}},
      {ListeValeurs::Pratique, {"Oui", "Non", "Non joignable"}},
      {ListeValeurs::TypeOrientation,
       {"Programme de la Kavel", "Club ou association partenaire", "Professionnel de santé", "Autre structure"}},
  };
  for (const ListeValeurs l : toutes_variantes<ListeValeurs>()) {
    // The lookup with at() throws for a list that has no entry in the map, so a newly added list
    // makes this test fail until its texts are written down.
    const auto libelles = libelles_liste(l);
    EXPECT_EQ(L(libelles.begin(), libelles.end()), attendu.at(l)) << nom_variante(l);
  }
}

}  // namespace test_formats
