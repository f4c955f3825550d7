/*
 * Exercises the step that turns workbook cells into typed values: dates, births, texts, list
 * choices, answers and numbers. Most tests build a Banc for one table, ask it for a row with a
 * single filled cell, hand that row and the bench's lecture to a reader, then compare both the
 * returned value and the notes left behind. The readers report through two lists, ecarts for
 * values to check and interpretations for approximate matches, which pile up from call to call;
 * notes() empties the first, the second has to be cleared by hand. Dates are judged against the
 * day given to the reader, so the results do not depend on the real date. One long test also runs
 * the form's readers on the same texts and holds both paths to the same values.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "noyau/affichage/nombres_tapes.hpp"
#include "noyau/modele/noms.hpp"
#include "noyau/reprise/lecture.hpp"
#include "noyau/reprise/listes.hpp"
#include "noyau/reprise/normalisation.hpp"
#include "noyau/suivi/bilans.hpp"
#include "noyau/suivi/financeurs.hpp"

namespace test_lecture {

// Dereferences the result without testing it, so the arguments must name a day that exists; it is
// meant for literals.
Date jour(int32_t a, uint32_t m, uint32_t j) { return *Date::depuis_amj(a, m, j); }
ValeurCellule texte(std::string t) { return ValeurCellule(std::move(t)); }

// One table read on 14 March 2025, every field mapped to the column of its position in the
// format; each row holds one filled cell.
struct Banc {
  // Column i of the sheet is given to field i of the format. This body runs after lecture has been
  // initialised with a still empty mapping, so it works only because lecture sees correspondance
  // itself and not a copy.
  explicit Banc(TableImport table) : format(format_de_table(table)) {
    for (std::size_t i = 0; i < format.colonnes.size(); ++i) correspondance.colonnes[format.colonnes[i].champ] = i;
  }

  // Refills the one buffer cellules on each call; the tests finish with a row before they ask for
  // the next. The identifier "B-0007", the sheet "Feuil1" and the row 12 are the ones expected
  // back in each note.
  LigneLue ligne(ChampImport champ, ValeurCellule cellule) {
    // Blanks the whole row first, so that the cell filled by the previous call does not linger in
    // another column.
    cellules.assign(format.colonnes.size(), CelluleVide{});
    // at() throws when the field has no column. A test that removes a column from the mapping must
    // therefore fill the cell of some other field.
    cellules[correspondance.colonnes.at(champ)] = std::move(cellule);
    return LigneLue{"B-0007", "Feuil1", cellules, 12};
  }
  // The notes appended since the last call.
  std::vector<std::string> notes() {
    // Keeps the texts only and empties the list, so each call covers just the readings made since
    // the previous one. A test that checks the sheet, row or identifier must look at ecarts before
    // calling this.
    std::vector<std::string> t;
    for (const Ecart& e : ecarts) t.push_back(e.texte);
    ecarts.clear();
    return t;
  }

  FormatTable format;
  Correspondance correspondance;
  std::vector<Ecart> ecarts;
  std::vector<Interpretation> interpretations;
  // Members are initialised in the order of their declaration, so the four used here must stay
  // declared above this one. The lists are reached by reference: a copied Banc would have a reader
  // still writing into the lists of the first.
  LectureTable lecture{format.colonnes, correspondance, ecarts, interpretations, jour(2025, 3, 14)};
  std::vector<ValeurCellule> cellules;
};

using Notes = std::vector<std::string>;

TEST(Lecture, LignesDeDonnees) {
  // Header row at index 1 under a title; the sheet's rows start at spreadsheet row 3.
  const std::vector<std::vector<ValeurCellule>> lignes = {
      {texte("Suivi 2024"), CelluleVide{}, CelluleVide{}, CelluleVide{}},
      {texte("Identifiant bénéficiaire"), texte("Date du bilan"), texte("Poids"), texte("Notes")},
      {texte("B-1"), CelluleVide{}, CelluleVide{}, CelluleVide{}},     // the identifier alone
      {texte("B-2"), texte("nc"), texte(" - "), CelluleVide{}},         // only empty-looking cells
      {texte("B-3"), CelluleVide{}, ValeurCellule(82.5), CelluleVide{}},  // a single measure
      {texte("B-4")},                                                    // a short row
      {CelluleVide{}, CelluleVide{}, CelluleVide{}, texte("à revoir")},  // an unmapped column
      {CelluleVide{}, ValeurCellule(jour(2024, 1, 5)), CelluleVide{}, CelluleVide{}},
  };
  // Only columns 0 to 2 are mapped. The notes in column 3 have no field, so a row filled there
  // alone must not count as data.
  Correspondance c;
  // The title and the header lie at indexes 0 and 1 and both hold text in mapped columns; reading
  // has to start after this index, or they would pass for data.
  c.ligne_entete = 1;
  c.colonnes = {{ChampImport::IdBeneficiaire, 0}, {ChampImport::DateBilan, 1}, {ChampImport::de_mesure(Mesure::Poids), 2}};
  // Each pair is an index into lignes and the matching spreadsheet row, the index plus 3. "B-3"
  // has only a weight and gives {4, 7}; the last row has a date but no identifier and gives {7,
  // 10}. An identifier alone is not data, yet a row with data is kept without one.
  EXPECT_EQ(lignes_de_donnees(lignes, 3, c), (std::vector<LigneDonnees>{{4, 7}, {7, 10}}));

  // With nothing but the identifier mapped, no row can hold data, however many identifiers the
  // column contains.
  Correspondance identifiant_seul;
  identifiant_seul.colonnes = {{ChampImport::IdBeneficiaire, 0}};
  EXPECT_TRUE(lignes_de_donnees(lignes, 3, identifiant_seul).empty());
  // A mapped column past the end of every row counts as empty.
  Correspondance au_dela;
  au_dela.colonnes = {{ChampImport::DateBilan, 9}};
  EXPECT_TRUE(lignes_de_donnees(lignes, 3, au_dela).empty());
}

TEST(Lecture, IdentifiantCanonique) {
  struct Cas {
    ValeurCellule cellule;
    const char* attendu;
  };
  const Cas cas[] = {
      {texte(" b-0012 "), "B-0012"}, {texte("00123"), "123"},    {ValeurCellule(123.0), "123"},
      {texte("0042"), "42"},         {ValeurCellule(42.0), "42"}, {texte("b-7"), "B-7"},
      {texte("B-7\u00a0"), "B-7"},   {texte("0000"), "0"},       {texte("12 34"), "12 34"},
      {texte("b\t\u202f7"), "B 7"},  {texte("straße"), "STRASSE"}, {ValeurCellule(42.5), "42.5"},
      {CelluleVide{}, ""},           {texte("   "), ""},
  };
  for (const Cas& c : cas) EXPECT_EQ(identifiant_canonique(c.cellule), c.attendu) << c.attendu;
}

TEST(Lecture, CiterValeur) {
  // Forty characters of two bytes each in UTF-8, 80 bytes in all: the longest text quoted whole. A
  // limit counted in bytes would cut it at the twentieth character.
  std::string quarante;
  for (int i = 0; i < 40; ++i) quarante += "é";
  // The quotation brings its own leading space, so it can be appended directly to a note. When
  // nothing may be quoted the result is an empty string, and the note reads on without a gap.
  EXPECT_EQ(citer_valeur(texte(" abc ")), " « abc »");
  EXPECT_EQ(citer_valeur(texte(quarante)), " « " + quarante + " »");
  // 43 characters go in; the first 40 come out, followed by an ellipsis that marks the cut.
  EXPECT_EQ(citer_valeur(texte(quarante + "éèà")), " « " + quarante + "… »");  // characters, not bytes
  // A number is quoted with a decimal comma, as a French reader would type it.
  EXPECT_EQ(citer_valeur(ValeurCellule(12.5)), " « 12,5 »");
  // A text that contains a social-security number is not quoted at all, not even the harmless
  // words around it.
  EXPECT_EQ(citer_valeur(texte("né 1 85 05 78 006 084 91")), "");
  EXPECT_EQ(citer_valeur(CelluleVide{}), "");
}

TEST(Lecture, Dates) {
  Banc b(TableImport::Beneficiaires);
  // Fixes the consequence that closes each note, here that the person is not taken over, so the
  // cases below vary only in field and cell.
  const auto lire = [&](ChampImport champ, ValeurCellule c) {
    return lire_champ_date(b.lecture, b.ligne(champ, std::move(c)), champ, PERSONNE_NON_REPRISE);
  };
  // The bench's own day is the latest arrival accepted: 14 March 2025 is read, 15 March is refused
  // as being in the future.
  auto r = lire(ChampImport::Accueil, texte("14/03/2025"));
  EXPECT_EQ(r.issue, ChampLu<Date>::Lu);
  EXPECT_EQ(r.valeur, jour(2025, 3, 14));
  EXPECT_EQ(b.notes(), Notes{});

  r = lire(ChampImport::Accueil, texte("15/03/2025"));
  EXPECT_EQ(r.issue, ChampLu<Date>::Refuse);
  // Guards the subscript on the next line. The whole Ecart is compared this once, to check that
  // sheet, identifier and row travel with the text.
  ASSERT_EQ(b.ecarts.size(), 1u);
  EXPECT_EQ(b.ecarts[0], (Ecart{"Feuil1", "B-0007", "Date d'accueil dans le futur : personne non reprise.", 12}));
  b.ecarts.clear();

  // A month without a day is still read, as its first day, but the assumption is reported: a value
  // and a note can come together.
  r = lire(ChampImport::Accueil, texte("03/2024"));
  EXPECT_EQ(r.valeur, jour(2024, 3, 1));
  EXPECT_EQ(b.notes(), Notes{"Date d'accueil incomplète : le 1er du mois a été retenu."});

  // A year alone is too vague for an arrival and is refused, whereas the birth fields accept it.
  EXPECT_EQ(lire(ChampImport::Accueil, texte("2024")).issue, ChampLu<Date>::Refuse);
  EXPECT_EQ(b.notes(), Notes{"Date d'accueil illisible « 2024 » : année seule : le jour et le mois manquent ; "
                             "personne non reprise."});
  // The lower limit is 1 January 2000, so the day before it is refused even in a genuine date
  // cell.
  EXPECT_EQ(lire(ChampImport::Sortie, ValeurCellule(jour(1999, 12, 31))).issue, ChampLu<Date>::Refuse);
  EXPECT_EQ(b.notes(), Notes{"Date de sortie antérieure à 2000, faute de frappe probable : personne non reprise."});
  // A text that stands for "nothing" counts as an empty cell: absent, with no note, and not
  // refused as unreadable.
  EXPECT_EQ(lire(ChampImport::Accueil, texte("n/a")).issue, ChampLu<Date>::Absent);
  EXPECT_EQ(b.notes(), Notes{});

  // A required date: absent is noted, refused is noted once.
  const LigneLue vide = b.ligne(ChampImport::Accueil, CelluleVide{});
  // Reading and requiring are two steps. The reader says nothing about an empty cell, since most
  // fields may be blank; exiger_date() adds the note when the caller cannot do without the date.
  const auto absente = lire_champ_date(b.lecture, vide, ChampImport::Accueil, PERSONNE_NON_REPRISE);
  EXPECT_EQ(exiger_date(b.lecture, vide, ChampImport::Accueil, absente, PERSONNE_NON_REPRISE), std::nullopt);
  EXPECT_EQ(b.notes(), Notes{"Date d'accueil vide : personne non reprise."});
  const LigneLue futur = b.ligne(ChampImport::Accueil, texte("01/01/2026"));
  const auto refusee = lire_champ_date(b.lecture, futur, ChampImport::Accueil, PERSONNE_NON_REPRISE);
  // The reader has already noted why the date was refused. exiger_date() must look at the outcome
  // and stay silent, or the same cell would be reported twice, which the count below would show.
  EXPECT_EQ(exiger_date(b.lecture, futur, ChampImport::Accueil, refusee, PERSONNE_NON_REPRISE), std::nullopt);
  EXPECT_EQ(b.notes().size(), 1u);

  // An enrolment may end in the future; an assessment may not predate 2000.
  Banc s(TableImport::Seances);
  // The day after the bench's date is accepted as an end but refused as a start, so the check on
  // the future depends on the field and not on the table.
  const auto fin = lire_champ_date(s.lecture, s.ligne(ChampImport::Fin, texte("15/03/2025")), ChampImport::Fin,
                                   INSCRIPTION_NON_REPRISE);
  EXPECT_EQ(fin.issue, ChampLu<Date>::Lu);
  const auto debut = lire_champ_date(s.lecture, s.ligne(ChampImport::Debut, texte("15/03/2025")), ChampImport::Debut,
                                     INSCRIPTION_NON_REPRISE);
  EXPECT_EQ(debut.issue, ChampLu<Date>::Refuse);
  EXPECT_EQ(s.notes(), Notes{"Date de début dans le futur : inscription non reprise."});
  Banc bi(TableImport::Bilans);
  // The returned value is left aside; the note alone shows the refusal, and its ending follows the
  // consequence passed in.
  lire_champ_date(bi.lecture, bi.ligne(ChampImport::DateBilan, texte("31/12/1999")), ChampImport::DateBilan,
                  BILAN_NON_REPRIS);
  EXPECT_EQ(bi.notes(), Notes{"Date du bilan antérieure à 2000, faute de frappe probable : bilan non repris."});

  // A field without a column is absent, silently.
  Banc o(TableImport::Orientations);
  // Only the mapping loses the column; the format still describes it. The row is filled through
  // Partenaire because ligne() would throw for a field without a column.
  o.correspondance.colonnes.erase(ChampImport::DateOrientation);
  const auto sans_colonne = lire_champ_date(o.lecture, o.ligne(ChampImport::Partenaire, texte("x")),
                                            ChampImport::DateOrientation, ORIENTATION_NON_REPRISE);
  EXPECT_EQ(sans_colonne.issue, ChampLu<Date>::Absent);
  EXPECT_EQ(o.notes(), Notes{});
}

TEST(Lecture, Naissance) {
  Banc b(TableImport::Beneficiaires);
  struct Cas {
    ChampImport champ;
    ValeurCellule cellule;
    std::optional<Naissance> attendu;
    const char* note;
  };
  // The bench reads in 2025, so 2025 - 110 = 1915 is the earliest year accepted and 1914 is
  // refused. 12/05/1914 is refused too, being 110 years and ten months back. The two-digit year 26
  // gives 1926, as 2026 would lie after the bench's date. A month without a day takes the first of
  // the month with no note, unlike an arrival date.
  const Cas cas[] = {
      {ChampImport::Naissance, texte("1915"), Naissance::annee_seule(1915), nullptr},
      {ChampImport::Naissance, ValeurCellule(1980.0), Naissance::annee_seule(1980), nullptr},
      {ChampImport::Naissance, texte("03/1980"), Naissance::complete(jour(1980, 3, 1)), nullptr},
      {ChampImport::Naissance, texte("14/03/2025"), Naissance::complete(jour(2025, 3, 14)), nullptr},
      {ChampImport::Naissance, texte("01/02/26"), Naissance::complete(jour(1926, 2, 1)), nullptr},
      {ChampImport::Naissance, texte("1914"), std::nullopt, "Date de naissance : année 1914 impossible ; laissé vide."},
      {ChampImport::Naissance, texte("12/05/1914"), std::nullopt,
       "Date de naissance : plus de 110 ans, faute de frappe probable ; laissé vide."},
      {ChampImport::Naissance, texte("15/03/2025"), std::nullopt, "Date de naissance dans le futur : laissé vide."},
      {ChampImport::AnneeNaissance, texte("vers 1950"), std::nullopt,
       "Année de naissance illisible « vers 1950 » : format de date non reconnu (attendu : jj/mm/aaaa) ; laissé "
       "vide."},
      {ChampImport::AnneeNaissance, texte("?"), std::nullopt, nullptr},
  };
  for (const Cas& c : cas) {
    const auto r = lire_champ_naissance(b.lecture, b.ligne(c.champ, c.cellule), c.champ);
    // The value is looked at only when the outcome is Lu; refused and absent both come down to
    // nullopt here, and the note on the next line tells them apart.
    EXPECT_EQ(r.issue == ChampLu<Naissance>::Lu ? std::optional(r.valeur) : std::nullopt, c.attendu);
    // A null note means that silence is expected. Calling notes() in each round also empties the
    // list for the next case.
    EXPECT_EQ(b.notes(), c.note ? Notes{c.note} : Notes{});
  }
}

TEST(Lecture, Texte) {
  Banc b(TableImport::Beneficiaires);
  // Outer blanks are removed, the no-break space included, which a trim limited to ASCII blanks
  // would leave in place.
  EXPECT_EQ(lire_champ_texte(b.lecture, b.ligne(ChampImport::Nom, texte("  Dupont\u00a0")), ChampImport::Nom),
            "Dupont");
  // A cell of blanks gives no value at all, not an empty string.
  EXPECT_EQ(lire_champ_texte(b.lecture, b.ligne(ChampImport::Nom, texte(" ")), ChampImport::Nom), std::nullopt);
  EXPECT_EQ(b.notes(), Notes{});
  // The whole text is dropped, the first name with it, and the note says why without quoting
  // anything.
  EXPECT_EQ(lire_champ_texte(b.lecture, b.ligne(ChampImport::Prenom, texte("Jo 2 69 09 75 123 456 95")),
                             ChampImport::Prenom),
            std::nullopt);
  EXPECT_EQ(b.notes(), Notes{"Prénom (facultatif) ressemble à un numéro de sécurité sociale : laissé vide."});
}

TEST(Lecture, Listes) {
  Banc b(TableImport::Beneficiaires);
  // One case pairs a cell with the list it is read against, since the same words can mean
  // different things: "perdu de vue" gives "Non joignable" for a follow-up call and "Abandon" for
  // a reason to leave.
  struct Cas {
    ChampImport champ;
    ListeValeurs liste;
    ValeurCellule cellule;
    const char* attendu;  // nullptr: no value
    // True when the text was matched by a stem only, so that the choice has to be shown to the
    // user. A label or a synonym is certain and leaves no trace, whatever its capitals or accents.
    bool interpretation;
    const char* note;
  };
  // "Dr Martin" is matched by a stem that must be a whole word, so "Drôme", which merely begins
  // with the same letters, is refused. A refused value is quoted with the labels the list accepts,
  // and a Vrai/Faux cell is quoted as Excel shows it in French, "FAUX".
  const Cas cas[] = {
      {ChampImport::Sexe, ListeValeurs::Sexe, texte("F"), "Femme", false, nullptr},
      {ChampImport::Sexe, ListeValeurs::Sexe, texte("mme"), "Femme", false, nullptr},
      {ChampImport::Sexe, ListeValeurs::Sexe, texte("Féminin"), "Femme", false, nullptr},
      {ChampImport::Sexe, ListeValeurs::Sexe, texte("NON PRÉCISÉ"), "Non précisé", false, nullptr},
      // A synonym is tried before the empty test; without one, "inconnu" is an empty cell.
      {ChampImport::Sexe, ListeValeurs::Sexe, texte("inconnu"), "Non précisé", false, nullptr},
      {ChampImport::Origine, ListeValeurs::Origine, texte("inconnu"), nullptr, false, nullptr},
      {ChampImport::Origine, ListeValeurs::Origine, texte("nc"), nullptr, false, nullptr},
      {ChampImport::Sexe, ListeValeurs::Sexe, texte("oui"), nullptr, false,
       "Sexe : valeur « oui » non reconnue (attendu : Femme, Homme, Non précisé) ; laissé vide."},
      {ChampImport::Sexe, ListeValeurs::Sexe, ValeurCellule(false), nullptr, false,
       "Sexe : valeur « FAUX » non reconnue (attendu : Femme, Homme, Non précisé) ; laissé vide."},
      {ChampImport::Sexe, ListeValeurs::Sexe, texte("de la"), nullptr, false,  // no significant word
       "Sexe : valeur « de la » non reconnue (attendu : Femme, Homme, Non précisé) ; laissé vide."},
      {ChampImport::Relance3, ListeValeurs::Pratique, texte("perdu de vue"), "Non joignable", false, nullptr},
      {ChampImport::MotifSortie, ListeValeurs::MotifSortie, texte("Perdu de vue"), "Abandon", false, nullptr},
      // Stems: a whole word after "=", a phrase, a prefix losing its final "s".
      {ChampImport::Origine, ListeValeurs::Origine, texte("Dr Martin"), "Prescription médicale", true, nullptr},
      {ChampImport::Origine, ListeValeurs::Origine, texte("Drôme"), nullptr, false,
       "Origine : valeur « Drôme » non reconnue (attendu : Prescription médicale, Orientation par un professionnel, "
       "Démarche personnelle, Autre) ; laissé vide."},
      {ChampImport::MotifSortie, ListeValeurs::MotifSortie, texte("N'est plus venue"), "Abandon", true, nullptr},
      {ChampImport::Pathologie1, ListeValeurs::Pathologie, texte("Sclérodermie"), "Maladie neurologique", true,
       nullptr},
      {ChampImport::Pathologie1, ListeValeurs::Pathologie, texte("Lombalgies"), "Maladie ostéo-articulaire / douleurs chroniques",
       true, nullptr},
  };
  for (const Cas& c : cas) {
    // notes() empties only the notes, so the interpretations of the previous case have to be
    // cleared here for the count below to mean anything.
    b.interpretations.clear();
    // The cell is given twice, inside the row and as the value to interpret: the reader takes the
    // text to recognise as an argument of its own.
    const auto r = lire_champ_liste(b.lecture, b.ligne(c.champ, c.cellule), c.champ, c.liste, c.cellule, LAISSE_VIDE);
    // The outcome is tested before the value is used, and a null expectation becomes nullopt
    // because a std::string cannot be built from a null pointer.
    EXPECT_EQ(r.issue == ChampLu<std::string_view>::Lu ? std::optional(std::string(r.valeur)) : std::nullopt,
              c.attendu ? std::optional<std::string>(c.attendu) : std::nullopt);
    EXPECT_EQ(b.interpretations.size(), c.interpretation ? 1u : 0u) << c.attendu;
    EXPECT_EQ(b.notes(), c.note ? Notes{c.note} : Notes{});
    // A note goes with a refusal. A blank such as "nc" also yields no value but leaves no note, so
    // it is not held to this outcome.
    if (c.note) {
      EXPECT_EQ(r.issue, ChampLu<std::string_view>::Refuse);
    }
  }
}

// The same approximate text in two rows and two pathology columns is one interpretation.
TEST(Lecture, InterpretationsFusionnees) {
  Banc b(TableImport::Beneficiaires);
  const ValeurCellule diabete = texte("Diabète de type 2");
  lire_champ_liste(b.lecture, b.ligne(ChampImport::Pathologie1, diabete), ChampImport::Pathologie1,
                   ListeValeurs::Pathologie, diabete, LAISSE_VIDE);
  const ValeurCellule hta = texte("HTA traitée");
  lire_champ_liste(b.lecture, b.ligne(ChampImport::Pathologie1, hta), ChampImport::Pathologie1,
                   ListeValeurs::Pathologie, hta, LAISSE_VIDE);
  // The text comes back in a different pathology column. Entries are merged under the common name
  // "Pathologie", so this raises the count of the first entry and adds none.
  const auto r = lire_champ_liste(b.lecture, b.ligne(ChampImport::Pathologie3, diabete), ChampImport::Pathologie3,
                                  ListeValeurs::Pathologie, diabete, LAISSE_VIDE);
  EXPECT_EQ(r.valeur, "Diabète");
  // Another table's reader appends to the same list, then finds the entries already there.
  Banc o(TableImport::Orientations);
  // A second reader with its own columns and notes but the first bench's interpretations. The
  // readings below alternate between the two, so merging must search the whole list and not only
  // its last entry.
  LectureTable autre{o.format.colonnes, o.correspondance, o.ecarts, b.interpretations, o.lecture.aujourdhui};
  const ValeurCellule asso = texte("Asso de marche");
  lire_champ_liste(autre, o.ligne(ChampImport::TypeOrientation, asso), ChampImport::TypeOrientation,
                   ListeValeurs::TypeOrientation, asso, ORIENTATION_NON_REPRISE);
  lire_champ_liste(b.lecture, b.ligne(ChampImport::Pathologie2, diabete), ChampImport::Pathologie2,
                   ListeValeurs::Pathologie, diabete, LAISSE_VIDE);
  lire_champ_liste(autre, o.ligne(ChampImport::TypeOrientation, asso), ChampImport::TypeOrientation,
                   ListeValeurs::TypeOrientation, asso, ORIENTATION_NON_REPRISE);
  // "Diabète de type 2" was read in columns 1, 3 and 2 of the pathologies, hence 3; "Asso de
  // marche" was read twice and "HTA traitée" once. The entries stay in the order of their first
  // appearance, however late they come back.
  EXPECT_EQ(b.interpretations,
            (std::vector<Interpretation>{{"Pathologie", "Diabète de type 2", "Diabète", 3},
                                         {"Pathologie", "HTA traitée", "Hypertension artérielle", 1},
                                         {"Type d'orientation", "Asso de marche", "Club ou association partenaire", 2}}));
  // An approximate match is a value taken over, not a value to check, so it leaves no note.
  EXPECT_EQ(b.notes(), Notes{});
}

TEST(Lecture, OuiNonEtReponses) {
  Banc b(TableImport::Beneficiaires);
  // The cell is taken by value and placed in a fresh row each time. The result has three states:
  // yes, no, and nothing when the cell is blank or not understood.
  const auto ald = [&](ValeurCellule c) { return lire_champ_oui_non(b.lecture, b.ligne(ChampImport::Ald, c), ChampImport::Ald); };
  // A Vrai/Faux cell is accepted here, while the list of sexes refuses one: it is a natural answer
  // to a yes-or-no question only.
  EXPECT_EQ(ald(ValeurCellule(true)), true);
  EXPECT_EQ(ald(texte("non")), false);
  EXPECT_EQ(ald(texte("OK")), true);
  // Blank and unrecognised both give no value, but only the second, "peut-être" below, is
  // reported.
  EXPECT_EQ(ald(texte("?")), std::nullopt);
  EXPECT_EQ(b.notes(), Notes{});
  EXPECT_EQ(ald(texte("peut-être")), std::nullopt);
  EXPECT_EQ(b.notes(), Notes{"ALD : valeur « peut-être » non reconnue (attendu : Oui, Non) ; laissé vide."});

  // The follow-up answers have a third value for a person who could not be reached, so they are
  // read by a function of their own and not as yes or no.
  const auto relance = [&](ValeurCellule c) {
    return lire_champ_reponse(b.lecture, b.ligne(ChampImport::Relance6, c), ChampImport::Relance6);
  };
  EXPECT_EQ(relance(texte("Non joignable")), Reponse::NonJoignable);
  // A cross counts as yes. The two phrases that follow are recognised as answers too, and none of
  // the four readings leaves a note.
  EXPECT_EQ(relance(texte("x")), Reponse::Oui);
  EXPECT_EQ(relance(texte("ne pratique plus")), Reponse::Non);
  EXPECT_EQ(relance(texte("répondeur")), Reponse::NonJoignable);
  EXPECT_EQ(b.notes(), Notes{});

  Banc o(TableImport::Orientations);
  o.correspondance.colonnes.erase(ChampImport::Retour);
  // The row does contain "Oui", but under another field. A field without a column must not pick up
  // its neighbour's cell.
  EXPECT_EQ(lire_champ_oui_non(o.lecture, o.ligne(ChampImport::Partenaire, texte("Oui")), ChampImport::Retour),
            std::nullopt);
}

TEST(Lecture, NombresLus) {
  Banc b(TableImport::Bilans);
  // The widest bounds among the measures used in this file and no whole-number rule, so the cases
  // below test the reading of the text and not the limits.
  const ChampImport activite = ChampImport::de_mesure(Mesure::Activite);  // 0 to 3000, decimals allowed
  struct Cas {
    const char* texte;
    double attendu;
  };
  // A unit after the number is ignored whatever its case, and blanks between thousands are
  // skipped, narrow and no-break ones included. When a comma follows, the points before it only
  // group digits: "1.000,5" is 1000.5. A lone point is the decimal mark, even with nothing on one
  // side of it, as in "12." and ".5".
  const Cas cas[] = {
      {"82,5 kg", 82.5}, {"1 000 m", 1000},     {"1.000,5", 1000.5}, {"1.234,5", 1234.5},
      {"82.5", 82.5},    {"12.", 12},           {".5", 0.5},         {"12 levers", 12},
      {"45 MIN", 45},    {"\u202f1\u00a0000\u202f", 1000}, {"+5", 5}, {"7°", 7},
      {"10 %", 10},      {"3 pts", 3},
  };
  for (const Cas& c : cas) {
    const auto x = lire_champ_nombre(b.lecture, b.ligne(activite, texte(c.texte)), activite);
    // Exact equality is sound here, as each expected value is a whole number or ends in .5 and a
    // double holds it exactly.
    EXPECT_EQ(x, c.attendu) << c.texte;
  }
  // Long digit runs: leading zeros are not significant, a value too close to zero is zero.
  const std::string zeros_devant = std::string(500, '0') + "5";
  // A limit on the length of the text would refuse this one: 500 zeros and a 5 are simply 5.
  EXPECT_EQ(lire_champ_nombre(b.lecture, b.ligne(activite, texte(zeros_devant)), activite), 5);
  // The digits stand for 10 to the power -401, far below the smallest positive double, so the
  // nearest value is 0. That underflow is accepted and not treated as a failed reading.
  const std::string presque_zero = "0," + std::string(400, '0') + "1";
  EXPECT_EQ(lire_champ_nombre(b.lecture, b.ligne(activite, texte(presque_zero)), activite), 0);
  const auto zero = lire_champ_nombre(b.lecture, b.ligne(activite, texte("-0")), activite);
  ASSERT_TRUE(zero.has_value());
  // -0.0 compares equal to 0, so an equality check would not notice the sign. It is tested apart
  // because a stored negative zero could later be shown as "-0".
  EXPECT_FALSE(std::signbit(*zero));
  EXPECT_EQ(b.notes(), Notes{});

  // Not numbers.
  for (const char* t : {"1,234.5", "12,5,3", ",5", "1e3", "kg", "1 234,56 €", "--5", "1.23,4", "1234.567,5", "12h30",
                        "0x1A", "inf", "1,"}) {
    // Several of these would pass through the C library's strtod(), among them "1e3", "0x1A" and
    // "inf", so the syntax has to be checked before any conversion. A comma is the decimal mark,
    // which rules out "1,234.5", and unlike the point it needs digits on both sides: ",5" and "1,"
    // are refused. Groups must have three digits, so "1.23,4" is refused as well.
    EXPECT_EQ(lire_champ_nombre(b.lecture, b.ligne(activite, texte(t)), activite), std::nullopt) << t;
    const Notes n = b.notes();
    // Ends the test if the note is missing, because the next line reads n[0].
    ASSERT_EQ(n.size(), 1u) << t;
    EXPECT_EQ(n[0], std::string("Activité physique (min/semaine) : ce n'est pas un nombre « ") + t + " » ; laissé vide.");
  }
}

TEST(Lecture, NombresRefuses) {
  Banc b(TableImport::Bilans);
  Banc s(TableImport::Seances);
  struct Cas {
    // A pointer, since the case must use the bench itself: its reader writes into that bench's own
    // list, which notes() then empties.
    Banc* banc;
    ChampImport champ;
    ValeurCellule cellule;
    std::optional<double> attendu;
    const char* note;
  };
  const ChampImport poids = ChampImport::de_mesure(Mesure::Poids);
  // 1 followed by 400 zeros, while the largest double is about 1.8 times 10 to the power 308. A
  // plain conversion would overflow.
  const std::string trop_long = "1" + std::string(400, '0');
  // The limits belong to the range: 25 and 300 kg are read, 300.5 is not. A NaN needs its own
  // check, since it compares false with both limits and a test for being outside them would let it
  // through. A numeric column also refuses a date or a Vrai/Faux cell and names the kind of value
  // it found. For a whole number "12,0" is accepted, its decimals being zeros, and "12,5" is not.
  const Cas cas[] = {
      {&b, poids, ValeurCellule(300.0), 300.0, nullptr},
      {&b, poids, ValeurCellule(25.0), 25.0, nullptr},
      {&b, poids, ValeurCellule(300.5), std::nullopt,
       "Poids (kg) hors des limites plausibles (25 à 300 kg) : laissé vide."},
      {&b, poids, texte("abc"), std::nullopt, "Poids (kg) : ce n'est pas un nombre « abc » ; laissé vide."},
      {&b, poids, texte("NC"), std::nullopt, nullptr},
      {&b, poids, ValeurCellule(std::nan("")), std::nullopt, "Poids (kg) : nombre illisible « #NOMBRE! » ; laissé vide."},
      {&b, poids, ValeurCellule(true), std::nullopt,
       "Poids (kg) : valeur Vrai/Faux au lieu d'un nombre « VRAI » ; laissé vide."},
      {&b, ChampImport::de_mesure(Mesure::Taille), ValeurCellule(jour(2024, 5, 12)), std::nullopt,
       "Taille (cm) : date au lieu d'un nombre « 12/05/2024 » ; laissé vide."},
      {&b, ChampImport::de_mesure(Mesure::AssisDebout), texte("12,5"), std::nullopt,
       "Assis-debout 30 s (nombre) : un nombre entier est attendu ; laissé vide."},
      {&b, ChampImport::de_mesure(Mesure::AssisDebout), texte("12"), 12.0, nullptr},
      {&b, ChampImport::de_mesure(Mesure::TempsAssis), texte("24,5 h"), std::nullopt,
       "Temps assis (h/jour) hors des limites plausibles (0 à 24 h/j) : laissé vide."},
      {&b, ChampImport::de_mesure(Mesure::Marche6), texte("-12"), std::nullopt,
       "Test de marche 6 min (m) hors des limites plausibles (0 à 1\u202F000 m) : laissé vide."},
      // Far too long for a double: out of the limits, never an infinity taken over.
      {&b, poids, texte(trop_long), std::nullopt, "Poids (kg) hors des limites plausibles (25 à 300 kg) : laissé vide."},
      {&b, poids, texte("-" + trop_long), std::nullopt,
       "Poids (kg) hors des limites plausibles (25 à 300 kg) : laissé vide."},
      {&b, poids, texte(std::string(310, '9') + ",5"), std::nullopt,
       "Poids (kg) hors des limites plausibles (25 à 300 kg) : laissé vide."},
      {&s, ChampImport::Suivies, ValeurCellule(401.0), std::nullopt,
       "Séances suivies hors des limites plausibles (0 à 400) : laissé vide."},
      {&s, ChampImport::Prevues, texte("12,0"), 12.0, nullptr},
      {&s, ChampImport::Prevues, texte("2.5"), std::nullopt, "Séances proposées : un nombre entier est attendu ; laissé vide."},
  };
  for (const Cas& c : cas) {
    // Both benches keep their lists from case to case, so the notes are taken from the one that
    // did the reading, which leaves it empty for its next case.
    EXPECT_EQ(lire_champ_nombre(c.banc->lecture, c.banc->ligne(c.champ, c.cellule), c.champ), c.attendu);
    EXPECT_EQ(c.banc->notes(), c.note ? Notes{c.note} : Notes{});
  }
}

// One reading of a number's text, typed in a form or read from a text cell of a workbook: the
// same texts through the form's reader (a measure of the assessment form, a whole number of 0 to
// 400 as the whole-number fields read it, an amount in euros) and through the workbook's reader
// of the column of the same bounds. Both store the same value or refuse the text, the form with
// its message under the field, the workbook with its note among the values to check ("laissé
// vide"). No workbook column holds an amount: amounts go through the form's reader alone.
TEST(Lecture, NombresLusCommeTapes) {
  const ChampImport marche = ChampImport::de_mesure(Mesure::Marche6);         // 0 to 1000 m
  const ChampImport poids = ChampImport::de_mesure(Mesure::Poids);            // 25 to 300 kg
  const ChampImport activite = ChampImport::de_mesure(Mesure::Activite);      // 0 to 3000 min/sem.
  const ChampImport levers = ChampImport::de_mesure(Mesure::AssisDebout);     // whole, 0 to 60
  const ChampImport suivies = ChampImport::Suivies;                           // whole, 0 to 400
  // Left empty on purpose: a case without a field is an amount, which the loop sends to the amount
  // reader and then leaves out of the workbook half.
  const std::optional<ChampImport> montant;                                   // 0 to 10 000 000 €, typed only
  // The narrow no-break space that the messages put between thousands, spelled as an escape
  // because it cannot be told from an ordinary space in the source.
  const std::string fine = "\u202F";
  struct Cas {
    std::optional<ChampImport> champ;
    std::string texte;
    std::optional<double> valeur;  // stored by both; else refused with:
    std::string message;           // the form's message
    std::string note;              // the workbook's note
  };
  const std::string marche_hors =
      "Test de marche 6 min (m) hors des limites plausibles (0 à 1" + fine + "000 m) : laissé vide.";
  const std::string poids_hors = "Poids (kg) hors des limites plausibles (25 à 300 kg) : laissé vide.";
  const std::string levers_hors = "Assis-debout 30 s (nombre) hors des limites plausibles (0 à 60 levers) : laissé vide.";
  const std::string suivies_hors = "Séances suivies hors des limites plausibles (0 à 400) : laissé vide.";
  // Wholeness has to be judged on the digits typed, not on the double. "399,99999999999999999" is
  // nearer to 400 than to any other double, so a check after conversion would accept it as 400. A
  // measure that allows decimals does take the nearest double: there "0,9999999999999999999" is
  // stored as 1.
  const std::string suivies_entier = "Séances suivies : un nombre entier est attendu ; laissé vide.";
  const std::string levers_entier = "Assis-debout 30 s (nombre) : un nombre entier est attendu ; laissé vide.";
  const std::string montant_hors(MESSAGE_MONTANT_HORS_BORNES);
  // A thousand nines overflow both a double and a 64-bit integer. The expected answer is the
  // message about the bounds, not one about an unreadable number.
  const std::string mille_chiffres(1000, '9');
  // A point before three digits may group thousands or start decimals. In a measure both readings
  // are tried against the bounds: "1.000" m could be 1000 or 1, both within 0 to 1000, so both are
  // offered; "3.000" m leaves only 3; "3.000" kg gives 3000 or 3, both outside 25 to 300, so the
  // bounds are quoted. "12.500" stand-ups fails as 12500 is too large and 12.5 is not whole. An
  // amount of "3.000" is plainly 3000. "00.000" is accepted, since both readings give 0.
  const Cas cas[] = {
      // a lone point before three digits, in a measure: refused, with the readings it takes
      {marche, "1.000", std::nullopt, "Écriture ambiguë : tapez 1" + fine + "000 ou 1",
       "Test de marche 6 min (m) : écriture ambiguë « 1.000 » (1" + fine + "000 ou 1 m) ; laissé vide."},
      {marche, "3.000", std::nullopt, "Écriture ambiguë : tapez 3",
       "Test de marche 6 min (m) : écriture ambiguë « 3.000 » (seule lecture plausible : 3 m) ; laissé vide."},
      {marche, "-1.000", std::nullopt, "Entre 0 et 1000", marche_hors},
      {poids, "82.500", std::nullopt, "Écriture ambiguë : tapez 82,5",
       "Poids (kg) : écriture ambiguë « 82.500 » (seule lecture plausible : 82,5 kg) ; laissé vide."},
      {poids, "3.000", std::nullopt, "Entre 25 et 300", poids_hors},
      {activite, " 1.500 ", std::nullopt, "Écriture ambiguë : tapez 1" + fine + "500 ou 1,5",
       "Activité physique (min/semaine) : écriture ambiguë « 1.500 » (1" + fine + "500 ou 1,5 min/sem.) ; laissé vide."},
      {levers, "1.000", std::nullopt, "Écriture ambiguë : tapez 1",
       "Assis-debout 30 s (nombre) : écriture ambiguë « 1.000 » (seule lecture plausible : 1 lever) ; laissé vide."},
      {levers, "12.000", std::nullopt, "Écriture ambiguë : tapez 12",
       "Assis-debout 30 s (nombre) : écriture ambiguë « 12.000 » (seule lecture plausible : 12 levers) ; laissé vide."},
      {levers, "12.500", std::nullopt, "Entre 0 et 60", levers_hors},
      // a whole number or an amount reads a point before three digits as thousands when they lie
      // within its bounds; beyond them, while the decimal reading lies within, it is ambiguous
      {suivies, "1.000", std::nullopt, "Écriture ambiguë : tapez 1",
       "Séances suivies : écriture ambiguë « 1.000 » (seule lecture plausible : 1) ; laissé vide."},
      {suivies, "3.000", std::nullopt, "Écriture ambiguë : tapez 3",
       "Séances suivies : écriture ambiguë « 3.000 » (seule lecture plausible : 3) ; laissé vide."},
      {suivies, "12.000", std::nullopt, "Écriture ambiguë : tapez 12",
       "Séances suivies : écriture ambiguë « 12.000 » (seule lecture plausible : 12) ; laissé vide."},
      {suivies, "-1.000", std::nullopt, "Entre 0 et 400", suivies_hors},
      {suivies, "12.500", std::nullopt, "Entre 0 et 400", suivies_hors},
      {montant, "3.000", 3000, {}, {}},
      {montant, "1.500,50", 1500.5, {}, {}},
      // a whole number: decimals only when they are zeros; a comma is always the decimal mark
      {suivies, "2.5", std::nullopt, "Nombre entier attendu, de 0 à 400", suivies_entier},
      {suivies, "12", 12, {}, {}},
      {suivies, "12,0", 12, {}, {}},
      {suivies, "12,000", 12, {}, {}},
      {suivies, "399,99999999999999999", std::nullopt, "Nombre entier attendu, de 0 à 400", suivies_entier},
      {suivies, "0,9999999999999999999", std::nullopt, "Nombre entier attendu, de 0 à 400", suivies_entier},
      {levers, "0,9999999999999999999", std::nullopt, "Nombre entier attendu", levers_entier},
      {levers, "59,99999999999999999", std::nullopt, "Nombre entier attendu", levers_entier},
      {marche, "0,9999999999999999999", 1, {}, {}},  // a measure with decimals: the nearest double
      {montant, "0,9999999999999999999", std::nullopt, std::string(MESSAGE_MONTANT_CENTIMES), {}},
      {montant, "12,500", 12.5, {}, {}},
      // a number of any length beyond the bounds: the bounds, whatever the field
      {suivies, mille_chiffres, std::nullopt, "Entre 0 et 400", suivies_hors},
      {levers, mille_chiffres, std::nullopt, "Entre 0 et 60", levers_hors},
      {marche, mille_chiffres, std::nullopt, "Entre 0 et 1000", marche_hors},
      {marche, "-" + mille_chiffres, std::nullopt, "Entre 0 et 1000", marche_hors},
      {montant, mille_chiffres, std::nullopt, montant_hors, {}},
      // a grouping point mixed with blanks, or after a leading zero: one number only when every
      // reading gives it; otherwise refused with the readings the field takes
      {marche, "1.000 000", std::nullopt, "Écriture ambiguë : tapez 1",
       "Test de marche 6 min (m) : écriture ambiguë « 1.000 000 » (seule lecture plausible : 1 m) ; laissé vide."},
      {levers, "1.000 000", std::nullopt, "Écriture ambiguë : tapez 1",
       "Assis-debout 30 s (nombre) : écriture ambiguë « 1.000 000 » (seule lecture plausible : 1 lever) ; laissé vide."},
      {suivies, "1.000 000", std::nullopt, "Écriture ambiguë : tapez 1",
       "Séances suivies : écriture ambiguë « 1.000 000 » (seule lecture plausible : 1) ; laissé vide."},
      {montant, "1.000 000", std::nullopt, "Écriture ambiguë : tapez 1" + fine + "000" + fine + "000 ou 1", {}},
      {poids, "1.000 000", std::nullopt, "Entre 25 et 300", poids_hors},
      {marche, "1 000.000", std::nullopt, "Écriture ambiguë : tapez 1" + fine + "000",
       "Test de marche 6 min (m) : écriture ambiguë « 1 000.000 » (seule lecture plausible : 1" + fine +
           "000 m) ; laissé vide."},
      {suivies, "1 000.000", std::nullopt, "Entre 0 et 400", suivies_hors},
      {montant, "1 000.000", std::nullopt,
       "Écriture ambiguë : tapez 1" + fine + "000" + fine + "000 ou 1" + fine + "000", {}},
      {activite, "1 000.500", std::nullopt, "Écriture ambiguë : tapez 1" + fine + "000,5",
       "Activité physique (min/semaine) : écriture ambiguë « 1 000.500 » (seule lecture plausible : 1" + fine +
           "000,5 min/sem.) ; laissé vide."},
      {marche, "01.000", std::nullopt, "Écriture ambiguë : tapez 1" + fine + "000 ou 1",
       "Test de marche 6 min (m) : écriture ambiguë « 01.000 » (1" + fine + "000 ou 1 m) ; laissé vide."},
      {levers, "01.000", std::nullopt, "Écriture ambiguë : tapez 1",
       "Assis-debout 30 s (nombre) : écriture ambiguë « 01.000 » (seule lecture plausible : 1 lever) ; laissé vide."},
      {suivies, "01.000", std::nullopt, "Écriture ambiguë : tapez 1",
       "Séances suivies : écriture ambiguë « 01.000 » (seule lecture plausible : 1) ; laissé vide."},
      {montant, "01.000", std::nullopt, "Écriture ambiguë : tapez 1" + fine + "000 ou 1", {}},
      {suivies, "00.012", std::nullopt, "Écriture ambiguë : tapez 12",
       "Séances suivies : écriture ambiguë « 00.012 » (seule lecture plausible : 12) ; laissé vide."},
      // ... and read when every reading gives the same number, or when there is only one
      {marche, "00.000", 0, {}, {}},
      {marche, "0.000 000", 0, {}, {}},
      {activite, "1 000.5", 1000.5, {}, {}},
      {activite, "1 000.50", 1000.5, {}, {}},
      {activite, "1.000 000,5", std::nullopt, "Entre 0 et 3000",
       "Activité physique (min/semaine) hors des limites plausibles (0 à 3" + fine + "000 min/sem.) : laissé vide."},
      {montant, "1.000 000,5", 1000000.5, {}, {}},
      {montant, "1.000.000,5", 1000000.5, {}, {}},
      {montant, "1 000 000,5", 1000000.5, {}, {}},
      {suivies, "01.000,0", std::nullopt, "Entre 0 et 400", suivies_hors},
      // grouped digits, with or without decimals, read without their points everywhere
      {activite, "1.234,5", 1234.5, {}, {}},
      {marche, "1.000,0", 1000, {}, {}},
      {marche, "1.234.567", std::nullopt, "Entre 0 et 1000", marche_hors},
      {suivies, "1.000.000", std::nullopt, "Entre 0 et 400", suivies_hors},
      // no thousands: a point or a comma before the decimals, blanks between thousands
      {marche, "420", 420, {}, {}},
      {marche, "420,5", 420.5, {}, {}},
      {marche, "0.500", 0.5, {}, {}},
      {suivies, "0.500", std::nullopt, "Nombre entier attendu, de 0 à 400", suivies_entier},
      {poids, "82.5", 82.5, {}, {}},
      {poids, "82,500", 82.5, {}, {}},
      {marche, "1 000", 1000, {}, {}},
      {marche, "1" + fine + "000", 1000, {}, {}},
      {activite, "1234.567", 1234.567, {}, {}},
  };
  for (const Cas& c : cas) {
    // The form.
    std::optional<double> stocke;
    // Stays empty when the text is accepted, as does the message of an accepted case, so both
    // comparisons below can be made for each case without a branch.
    std::string message;
    if (!c.champ) {
      const Resultat<double> lu = lire_montant(c.texte);
      if (lu) stocke = *lu;
      else message = lu.erreur();
    } else if (const auto m = c.champ->mesure()) {
      // The measure brings its own bounds and its own rule on decimals, so the text and the
      // measure are all this reader needs.
      const auto lu = lire_valeur_mesure(c.texte, *m);
      if (lu) stocke = *lu;
      else message = lu.erreur();
    } else {
      // The bounds are written out here and must match those of the Suivies column, the only field
      // in the table of cases that is neither a measure nor an amount.
      const Resultat<int64_t> lu = lire_entier(c.texte, 0, 400);
      if (lu) stocke = static_cast<double>(*lu);
      else message = lu.erreur();
    }
    // The failure message shows at most 40 bytes of the text, or the thousand-digit cases would
    // flood the output.
    EXPECT_EQ(stocke, c.valeur) << c.texte.substr(0, 40);
    EXPECT_EQ(message, c.message) << c.texte.substr(0, 40);
    // Amounts stop here, as they have no column to be read from and their cases carry no note.
    if (!c.champ) continue;

    // The workbook: a refused text is among the values to check, on its row, with its person.
    Banc b(*c.champ == suivies ? TableImport::Seances : TableImport::Bilans);
    // The bench is new for each case, so any note found belongs to this text. The expected value
    // is the one the form was held to above, which is how the two readers are kept in agreement.
    EXPECT_EQ(lire_champ_nombre(b.lecture, b.ligne(*c.champ, texte(c.texte)), *c.champ), c.valeur)
        << c.texte.substr(0, 40);
    if (c.valeur) {
      EXPECT_TRUE(b.ecarts.empty()) << c.texte.substr(0, 40);
    } else if (b.ecarts.size() != 1u) {
      // Records the failure without leaving the test, so the remaining cases still run, and keeps
      // the branch below from reading a first entry that may not exist.
      ADD_FAILURE() << c.texte.substr(0, 40) << " : " << b.ecarts.size() << " notes";
    } else {
      EXPECT_EQ(b.ecarts[0].texte, c.note) << c.texte.substr(0, 40);
      EXPECT_EQ(b.ecarts[0].feuille, "Feuil1");
      EXPECT_EQ(b.ecarts[0].ligne, 12u);
      EXPECT_EQ(b.ecarts[0].identifiant, "B-0007");
    }
  }

  // A unit after the text changes nothing in a workbook.
  Banc b(TableImport::Bilans);
  // The unit is set aside to work out the possible readings, yet the note quotes the cell as
  // typed, unit included, so that it can be found in the workbook.
  EXPECT_EQ(lire_champ_nombre(b.lecture, b.ligne(marche, texte("3.000 m")), marche), std::nullopt);
  EXPECT_EQ(lire_champ_nombre(b.lecture, b.ligne(marche, texte("1.000 000 m")), marche), std::nullopt);
  EXPECT_EQ(lire_champ_nombre(b.lecture, b.ligne(levers, texte("1.000 000 levers")), levers), std::nullopt);
  EXPECT_EQ(lire_champ_nombre(b.lecture, b.ligne(marche, texte("1 000 m")), marche), 1000);
  // Three notes for four readings: "1 000 m" groups its thousands with a blank, has one meaning
  // only and is read without a note.
  EXPECT_EQ(b.notes(),
            (Notes{"Test de marche 6 min (m) : écriture ambiguë « 3.000 m » (seule lecture plausible : 3 m) ; laissé vide.",
                   "Test de marche 6 min (m) : écriture ambiguë « 1.000 000 m » (seule lecture plausible : 1 m) ; "
                   "laissé vide.",
                   "Assis-debout 30 s (nombre) : écriture ambiguë « 1.000 000 levers » (seule lecture plausible : 1 "
                   "lever) ; laissé vide."}));
  // Numeric cells are numbers already: never read as text.
  EXPECT_EQ(lire_champ_nombre(b.lecture, b.ligne(marche, ValeurCellule(1.0)), marche), 1.0);
  // The cell already holds 1000, so nothing is ambiguous, although the text "1.000" in the same
  // column is refused.
  EXPECT_EQ(lire_champ_nombre(b.lecture, b.ligne(marche, ValeurCellule(1000.0)), marche), 1000.0);
  EXPECT_EQ(b.notes(), Notes{});
}

// Cells holding valid social-security numbers, given to every reader: no note and no
// interpretation carries one.
TEST(Lecture, JamaisDeNumeroSecu) {
  // The same kind of number bare, spaced, dotted and in the middle of other words. Two of the
  // texts also begin with words that a list recognises, so they reach the interpretations as well
  // as the notes.
  const std::string numeros[] = {"185057800608491", "1 85 05 78 006 084 91", "Diabète 2 69 09 75 123 456 95",
                                 "né le 1.85.05.78.006.084.91", "Dr 185057800608491"};
  std::vector<ValeurCellule> cellules;
  for (const std::string& n : numeros) cellules.push_back(texte(n));
  // The fifteen digits fit in a double exactly, being below 2 to the power 53, so the cell really
  // holds the whole number and a reader that quoted it would reveal it.
  cellules.push_back(ValeurCellule(185057800608491.0));

  // Declared outside the loops so that what every table's readers write is still there for the
  // checks at the end; each Banc and its own lists vanish at the end of a round.
  std::vector<Ecart> ecarts;
  std::vector<Interpretation> interpretations;
  for (const TableImport t : toutes_variantes<TableImport>()) {
    Banc b(t);
    // Takes the bench's columns, mapping and date but writes into the two shared lists.
    LectureTable lecture{b.format.colonnes, b.correspondance, ecarts, interpretations, b.lecture.aujourdhui};
    for (const ValeurCellule& c : cellules) {
      for (const FormatColonne& col : b.format.colonnes) {
        const LigneLue ligne = b.ligne(col.champ, c);
        switch (col.nature.genre) {
          case NatureColonne::Date:
            // The results are ignored here and in most of the branches below: what matters is what
            // the readers write, whether or not they accept the cell.
            lire_champ_date(lecture, ligne, col.champ, LAISSE_VIDE);
            break;
          case NatureColonne::DateOuAnnee:
            lire_champ_naissance(lecture, ligne, col.champ);
            break;
          case NatureColonne::Texte:
            // For free text the result matters too, since an accepted value would carry the number
            // into the stored data.
            EXPECT_EQ(lire_champ_texte(lecture, ligne, col.champ), std::nullopt);
            break;
          case NatureColonne::Nombre:
            lire_champ_nombre(lecture, ligne, col.champ);
            break;
          case NatureColonne::Liste:
            // Each list column goes through the three list readers, even those not made for it,
            // because each of them can quote the cell in a note.
            lire_champ_liste(lecture, ligne, col.champ, col.nature.liste, c, LAISSE_VIDE);
            lire_champ_oui_non(lecture, ligne, col.champ);
            lire_champ_reponse(lecture, ligne, col.champ);
            break;
          // An identifier is not read by one of these field readers: identifiant_canonique() takes
          // the cell alone and has no list to write into.
          case NatureColonne::Identifiant:
            break;
        }
      }
    }
  }
  // Without these two checks the loops below would pass on empty lists and prove nothing.
  EXPECT_GT(ecarts.size(), 50u);
  EXPECT_FALSE(interpretations.empty());  // "Diabète …" and "Dr …" are recognised by their stems
  for (const Ecart& e : ecarts) EXPECT_FALSE(contient_numero_secu(e.texte)) << e.texte;
  for (const Interpretation& i : interpretations) {
    // The three texts are joined so that one call covers everything an interpretation can show.
    EXPECT_FALSE(contient_numero_secu(i.champ + " " + i.valeur + " " + i.retenue)) << i.valeur;
    // The text is withheld whole and not masked in part: the entry still tells which value was
    // chosen, but its source stays empty.
    EXPECT_EQ(i.valeur, "");
  }
}

// The lists' recognition texts are stored normalised: one typed with an accent or a capital
// would never match.
TEST(Lecture, ListesDejaNormalisees) {
  for (const ListeValeurs l : toutes_variantes<ListeValeurs>()) {
    for (const ValeurListe& v : valeurs_liste(l)) {
      for (const std::string_view s : v.synonymes) EXPECT_EQ(normaliser(s), s) << v.libelle;
      // Taken by value, because the marker is removed from the view below; the list itself is left
      // as it is.
      for (std::string_view r : v.racines) {
        // A leading "=" says that the stem must match a whole word. It is a marker and not part of
        // the text compared, so it is removed before the check.
        if (r.starts_with('=')) r.remove_prefix(1);
        EXPECT_EQ(normaliser(r), r) << v.libelle;
      }
    }
  }
  EXPECT_EQ(valeurs_liste(ListeValeurs::Pathologie).size(), 12u);
  // Index 7 is the eighth entry. Checking one label in the middle of the list shows that the order
  // holds there too, not just the count.
  EXPECT_EQ(valeurs_liste(ListeValeurs::Pathologie)[7].libelle, "Maladie ostéo-articulaire / douleurs chroniques");
}

}  // namespace test_lecture
