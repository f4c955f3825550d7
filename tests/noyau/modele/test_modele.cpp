/*
 * Pins the data model's observable behaviour: default values, exact French wording, module
 * switches, the selection and ordering of a person's records, and the reasons that block a letter.
 * Most tests walk a local table of cases and call the function under test once or more per row, so
 * a new rule is usually covered by a new row. The static_asserts act earlier, at compile time, on
 * the enum names and positions. Tests share no state: they build their own Dossier or vectors,
 * helped by small builders such as d and bilan. Several selection functions return pointers into
 * those vectors, which therefore have to stay alive and unmoved while the results are read.
 */
#include <gtest/gtest.h>

#include <vector>

#include "noyau/modele/modele.hpp"

namespace test_modele {

// Dereferences the result unchecked, so callers must pass a date that exists in the calendar.
Date d(int32_t a, uint32_t m, uint32_t j) { return *Date::depuis_amj(a, m, j); }

static_assert(nom_variante(Mesure::TourTaille) == "tourTaille");
static_assert(variante_nommee<Financeur>("Region") == Financeur::Region);
// A text that matches no variant gives an empty result rather than a default: lower-case "homme"
// does not find Sexe::Homme.
static_assert(!variante_nommee<Sexe>("homme"));
static_assert(toutes_variantes<Pathologie>().size() == 12);
// Reordering either enum so that its end-of-course value leaves position 2 breaks the build here.
static_assert(static_cast<int>(TypeBilan::Final) == 2 && static_cast<int>(TypeCourrier::CourrierFinDeParcours) == 2);

TEST(Modele, DossierVideEtDefauts) {
  const Dossier v{};
  EXPECT_EQ(v.format, 1u);
  EXPECT_EQ(v.reglages.modele, ModeleParcours::Standard);
  // Of the three follow-up calls, only the one at 3 months starts switched off.
  EXPECT_FALSE(v.reglages.relances.m3);
  EXPECT_TRUE(v.reglages.relances.m6);
  EXPECT_TRUE(v.reglages.relances.m12);
  EXPECT_EQ(v.reglages.delai_bilan_initial_jours, 14u);
  EXPECT_EQ(v.reglages.duree_parcours_semaines, 12u);
  EXPECT_FALSE(v.reglages.seances_parcours);
  EXPECT_EQ(v.parametres.verrouillage_minutes, 10u);
  // The default date is a fixed day, not the current one, so new records do not depend on the
  // clock. The date fields below start from the same value.
  EXPECT_EQ(date_par_defaut(), d(2027, 1, 1));
  EXPECT_EQ(Personne{}.date_accueil, d(2027, 1, 1));
  EXPECT_EQ(Inscription{}.debut, d(2027, 1, 1));
  EXPECT_EQ(Prescription{}.fin, d(2027, 1, 1));
  EXPECT_TRUE(Programme{}.actif);
  EXPECT_EQ(Orientation{}.type_orientation, TypeOrientation::Club);
  EXPECT_EQ(Subvention{}.exercice, 2027);
  EXPECT_EQ(Subvention{}.financeur, Financeur::Ars);
  EXPECT_EQ(Prescripteur{}.profession, Profession::MedecinGeneraliste);
  EXPECT_TRUE(financeurs_vides(v.financeurs));
  // With nothing to count, the summary is a sentence of its own instead of an empty string.
  EXPECT_EQ(resume_dossier(v), "aucune donnée");
}

// Equality looks first at the kind (year only or full date), then only at the field that belongs
// to that kind.
TEST(Modele, NaissanceComparaisonSelonSonGenre) {
  EXPECT_EQ(Naissance::annee_seule(1957), Naissance::annee_seule(1957));
  EXPECT_NE(Naissance::annee_seule(1957), Naissance::annee_seule(-1957));
  EXPECT_EQ(Naissance::complete(d(1957, 3, 2)), Naissance::complete(d(1957, 3, 2)));
  Naissance annee = Naissance::annee_seule(1970);
  annee.date = d(2000, 1, 1);  // not its kind: ignored
  EXPECT_EQ(annee, Naissance::annee_seule(1970));
  // Two different kinds are unequal even when both hold nothing but default or zero content.
  EXPECT_NE(Naissance::complete(Date{}), Naissance::annee_seule(0));
}

TEST(Modele, LibellesExacts) {
  EXPECT_EQ(libelle_sexe(Sexe::NonPrecise), "Non précisé");
  EXPECT_EQ(libelle_origine(Origine::Personnelle), "Démarche personnelle");
  EXPECT_EQ(libelle_pathologie(Pathologie::OsteoArticulaire), "Maladie ostéo-articulaire / douleurs chroniques");
  EXPECT_EQ(libelle_pathologie(Pathologie::PerteAutonomie), "Perte d'autonomie / chutes");
  EXPECT_EQ(libelle_pathologie(Pathologie::AutreChronique), "Autre maladie chronique");
  EXPECT_EQ(libelle_motif_sortie(MotifSortie::Termine), "Parcours terminé");
  EXPECT_EQ(libelle_motif_sortie(MotifSortie::Autre), "Autre");
  EXPECT_EQ(libelle_reponse(Reponse::NonJoignable), "Non joignable");
  EXPECT_EQ(libelle_type_bilan(TypeBilan::Intermediaire), "Intermédiaire");
  EXPECT_EQ(libelle_type_orientation(TypeOrientation::Programme), "Programme de la Kavel");
  EXPECT_EQ(libelle_type_orientation(TypeOrientation::Professionnel), "Professionnel de santé");
  EXPECT_EQ(libelle_modele_parcours(ModeleParcours::ZorAvad), "Parcours APA ARS Auvergne-Rhône-Alpes");
  EXPECT_EQ(libelle_profession(Profession::Kinesitherapeute), "Masseur-kinésithérapeute");
  EXPECT_EQ(libelle_profession(Profession::Autre), "Autre professionnel de santé");
  EXPECT_EQ(libelle_type_courrier(TypeCourrier::CourrierAccueil), "Courrier d'accueil");
  EXPECT_EQ(libelle_type_financeur(Financeur::Ars), "ARS (fonds d'intervention régional)");
  EXPECT_EQ(libelle_type_financeur(Financeur::Autre), "Autre financeur");
}

// A module name is read after trimming, which includes the no-break space, and without regard to
// case. The whole remaining text must match a known spelling: singular, plural and "medecin" are
// accepted, while a longer, shorter or accented form gives nullopt.
TEST(Modele, LireModule) {
  struct Cas {
    const char* texte;
    std::optional<Module> attendu;
  };
  const Cas cas[] = {
      {"financeurs", Module::Financeurs},
      {" \t FinanceurS\u00a0\n", Module::Financeurs},
      {"financeur", Module::Financeurs},
      {"MEDECIN", Module::Prescripteurs},
      {"Prescripteur", Module::Prescripteurs},
      {"prescripteurs", Module::Prescripteurs},
      {"", std::nullopt},
      {"médecin", std::nullopt},
      {"finance", std::nullopt},
      {"prescripteurss", std::nullopt},
      {"financeurs x", std::nullopt},
      {"\u212Ainance", std::nullopt},  // Kelvin sign
  };
  for (const Cas& c : cas) EXPECT_EQ(lire_module(c.texte), c.attendu) << c.texte;
}

// The stored list holds the modules that are switched off, so activating one removes entries and
// deactivating one adds its plural name. Entries that name no module are kept in both directions.
TEST(Modele, ActiverModule) {
  using L = std::vector<std::string>;
  struct Cas {
    L avant;
    Module module;
    bool actif;
    L apres;
  };
  // In the third row "Medecin" and "prescripteurs" both mean the same module, so switching it on
  // has to remove both and leaves only "zz autre". In the second row the module is already off,
  // and its name must not appear twice.
  const Cas cas[] = {
      {{"prescripteurs"}, Module::Financeurs, false, {"financeurs", "prescripteurs"}},
      {{"financeurs", "prescripteurs"}, Module::Financeurs, false, {"financeurs", "prescripteurs"}},
      {{"Medecin", "zz autre", "prescripteurs"}, Module::Prescripteurs, true, {"zz autre"}},
      {{"zz autre"}, Module::Prescripteurs, false, {"prescripteurs", "zz autre"}},
      // Switching on keeps the order of what remains; switching off sorts bytewise, so an
      // accented entry (bytes above ASCII) comes last and a prefix comes first.
      {{"b", " FINANCEUR ", "a"}, Module::Financeurs, true, {"b", "a"}},
      {{"é", "financeurs", "f"}, Module::Prescripteurs, false, {"f", "financeurs", "prescripteurs", "é"}},
      {{}, Module::Financeurs, false, {"financeurs"}},
      {{}, Module::Financeurs, true, {}},
  };
  for (const Cas& c : cas) {
    Dossier dossier;
    dossier.parametres.modules_desactives = c.avant;
    activer_module(dossier, c.module, c.actif);
    EXPECT_EQ(dossier.parametres.modules_desactives, c.apres);
    // Reads the new list back through modules_actifs, so that the writer and the reader of the
    // list are held to the same spellings.
    const ModulesActifs actifs = modules_actifs(dossier.parametres.modules_desactives);
    EXPECT_EQ(actifs.actif(c.module), c.actif);
  }
}

TEST(Modele, ModulesActifs) {
  const ModulesActifs a = modules_actifs({"Prescripteur"});
  EXPECT_FALSE(a.prescripteurs);
  EXPECT_TRUE(a.financeurs);
  // A module is on unless a recognised name switches it off. "medecins" is not a recognised
  // spelling, so the module stays on.
  const ModulesActifs b = modules_actifs({"rien", "medecins", ""});
  EXPECT_TRUE(b.prescripteurs);
  EXPECT_TRUE(b.financeurs);
}

// One person's assessments and the ids of the expected pair.
struct CasBilans {
  const char* nom;
  // List order matters here: it decides between assessments that are otherwise equal.
  std::vector<Bilan> bilans;
  uint32_t initial;  // 0: none
  uint32_t suivi;    // 0: none
};

Bilan bilan(uint32_t id, TypeBilan t, Date date) {
  Bilan b;
  b.id = id;
  // Everything built here belongs to person 1; a test that needs another person overwrites the
  // field.
  b.personne = 1;
  b.type_bilan = t;
  b.date = date;
  return b;
}

// Keeps one person's assessments, sorted by date and then by id. Id 7 comes first with 1 February;
// 4 and 9 share 10 March, so the lower id goes first although 9 stands earlier in the list.
TEST(Modele, BilansDeTriesParDateEtId) {
  std::vector<Bilan> bilans = {bilan(9, TypeBilan::Initial, d(2026, 3, 10)), bilan(4, TypeBilan::Final, d(2026, 3, 10)),
                               bilan(7, TypeBilan::Final, d(2026, 2, 1))};
  // Insertions must come before the call to bilans_de: a later push_back could reallocate the
  // vector and leave the returned pointers dangling.
  bilans.push_back(bilan(1, TypeBilan::Initial, d(2020, 1, 1)));
  bilans.back().personne = 2;
  const auto siens = bilans_de(bilans, 1);
  ASSERT_EQ(siens.size(), 3u);
  EXPECT_EQ(siens[0]->id, 7u);
  EXPECT_EQ(siens[1]->id, 4u);
  EXPECT_EQ(siens[2]->id, 9u);
  EXPECT_EQ(siens[0], &bilans[2]);  // references, not copies
  EXPECT_TRUE(bilans_de(bilans, 3).empty());
}

// The initial assessment is the earliest of type Initial. The follow-up must be dated strictly
// after it, and a Final wins over an Intermediaire even when the latter is more recent; within the
// chosen type the latest counts, by date and then by id. Without an initial assessment there is no
// follow-up either.
TEST(Modele, BilanInitialEtSuivi) {
  using T = TypeBilan;
  const Date mars = d(2026, 3, 1), avril = d(2026, 4, 1), mai = d(2026, 5, 1), juin = d(2026, 6, 1);
  // In "dernier final par date puis id", finals 9 and 3 share the May date and final 4 is from
  // April, so the date leaves 9 and 3 and the higher id gives 9.
  const CasBilans cas[] = {
      {"initial et final le même jour", {bilan(1, T::Initial, mars), bilan(2, T::Final, mars)}, 1, 0},
      {"deux initiaux puis un intermédiaire",
       {bilan(5, T::Initial, avril), bilan(6, T::Initial, mars), bilan(7, T::Intermediaire, mai)}, 6, 7},
      {"le second initial n'est jamais un suivi", {bilan(1, T::Initial, mars), bilan(2, T::Initial, mai)}, 1, 0},
      {"final puis intermédiaire plus tard",
       {bilan(1, T::Initial, mars), bilan(2, T::Final, avril), bilan(3, T::Intermediaire, juin)}, 1, 2},
      {"final avant l'initial", {bilan(2, T::Final, mars), bilan(1, T::Initial, avril)}, 1, 0},
      {"sans initial", {bilan(1, T::Intermediaire, mars), bilan(2, T::Final, avril)}, 0, 0},
      {"dernier final par date puis id",
       {bilan(1, T::Initial, mars), bilan(9, T::Final, mai), bilan(3, T::Final, mai), bilan(4, T::Final, avril)}, 1, 9},
      {"dernier intermédiaire", {bilan(3, T::Intermediaire, juin), bilan(1, T::Initial, mars), bilan(2, T::Intermediaire, mai)},
       1, 3},
      {"initiaux égaux: le premier de la liste", {bilan(4, T::Initial, mars), bilan(4, T::Initial, mars)}, 4, 0},
      {"aucun bilan", {}, 0, 0},
  };
  for (const CasBilans& c : cas) {
    std::vector<const Bilan*> refs;
    // The pointers refer to the table's own rows, which makes the address comparison below
    // possible.
    for (const Bilan& b : c.bilans) refs.push_back(&b);
    const auto [initial, suivi] = bilan_initial_et_suivi(refs);
    // A null pointer is mapped to 0, which works as "none" because no row uses 0 as an id.
    EXPECT_EQ(initial ? initial->id : 0, c.initial) << c.nom;
    EXPECT_EQ(suivi ? suivi->id : 0, c.suivi) << c.nom;
    // Only the row with two identical initials meets this condition. Both carry id 4, so the
    // address alone shows which one was picked.
    if (c.bilans.size() == 2 && c.initial == 4) {
      EXPECT_EQ(initial, &c.bilans[0]) << c.nom;
    }
  }
}

// Orientations are sorted by date only, and ties keep their list order: ids 1 and 4 share 10 March
// and stay in that sequence after id 2 of 2 February. Id 3 belongs to person 6 and is left out.
TEST(Modele, OrientationsDeStableParDate) {
  std::vector<Orientation> o(4);
  o[0] = {1, 5, d(2026, 3, 10), TypeOrientation::Club, "A", {}};
  o[1] = {2, 5, d(2026, 2, 2), TypeOrientation::Club, "B", {}};
  o[2] = {3, 6, d(2026, 1, 1), TypeOrientation::Club, "C", {}};
  o[3] = {4, 5, d(2026, 3, 10), TypeOrientation::Club, "D", {}};
  const auto siennes = orientations_de(o, 5);
  ASSERT_EQ(siennes.size(), 3u);
  EXPECT_EQ(siennes[0]->id, 2u);
  EXPECT_EQ(siennes[1]->id, 1u);
  EXPECT_EQ(siennes[2]->id, 4u);
  EXPECT_TRUE(orientations_de(o, 99).empty());
  EXPECT_EQ(orientations_de(o, 6).size(), 1u);
}

// Unlike orientations, equal dates are settled by id: 8 precedes 5 in the list, but both start on
// 1 May, so the result is 7, 5, 8.
TEST(Modele, PrescriptionsDeParDateEtId) {
  const std::vector<Prescription> p = {
      {8, 1, 1, d(2026, 5, 1), d(2026, 8, 1)},
      {5, 1, 2, d(2026, 5, 1), d(2026, 8, 1)},
      {6, 2, 1, d(2026, 1, 1), d(2026, 8, 1)},
      {7, 1, 1, d(2026, 1, 1), d(2026, 8, 1)},
  };
  const auto siennes = prescriptions_de(p, 1);
  ASSERT_EQ(siennes.size(), 3u);
  EXPECT_EQ(siennes[0]->id, 7u);
  EXPECT_EQ(siennes[1]->id, 5u);
  EXPECT_EQ(siennes[2]->id, 8u);
  EXPECT_TRUE(prescriptions_de(p, 3).empty());
}

// Both parts are trimmed, and the joining space appears only when neither is empty, so a lone
// surname has no leading blank.
TEST(Modele, NomComplet) {
  struct Cas {
    const char* prenom;
    const char* nom;
    const char* attendu;
  };
  const Cas cas[] = {
      {" Anne ", "\tMartin ", "Anne Martin"},
      {"  ", " \n", ""},
      {"", "  Durand  ", "Durand"},
      {"Luc\u00a0", "", "Luc"},
  };
  for (const Cas& c : cas) {
    Prescripteur p;
    p.prenom = c.prenom;
    p.nom = c.nom;
    EXPECT_EQ(nom_complet(p), c.attendu);
  }
}

// The key is the surname, a space and the first name, lower-cased, trimmed, with common accents
// removed and hyphens turned into spaces. The space is kept even when one part is empty, as in "ca
// ". The letters ñ and œ are lower-cased but not folded.
TEST(Modele, CleTriNom) {
  struct Cas {
    const char* nom;
    const char* prenom;
    const char* attendu;
  };
  const Cas cas[] = {
      {" Éric-Lefèvre ", "Hélène\t", "eric-lefevre helene"},
      {"", "Zoé", " zoe"},
      {"ÇA", "", "ca "},
      {"Ñuñez", "Œdipe", "ñuñez œdipe"},
  };
  for (const Cas& c : cas) {
    Prescripteur p;
    p.nom = c.nom;
    p.prenom = c.prenom;
    EXPECT_EQ(cle_tri_nom(p), c.attendu) << c.nom;
  }
  Prescripteur sans_nom, avec_nom;
  sans_nom.prenom = "Zoé";
  avec_nom.nom = "Abel";
  // The key without a surname is " zoe"; its leading space sorts before any letter, so such
  // entries come first.
  EXPECT_LT(cle_tri_nom(sans_nom), cle_tri_nom(avec_nom));
}

// Welcome and renewal letters need a prescription and no exit up to today; the end-of-course
// letter needs an exit dated today or earlier. An exit today therefore already blocks the first
// two and allows the last.
TEST(Modele, MotifCourrierImpossible) {
  // Today is passed in as an argument, so the outcome does not change with the day the test runs.
  const Date auj = d(2026, 6, 15);
  Dossier dossier;
  auto personne = [&](uint32_t id, std::optional<Date> sortie) {
    Personne p;
    p.id = id;
    p.date_sortie = sortie;
    dossier.personnes.push_back(p);
  };
  personne(1, auj);                  // sortie aujourd'hui, prescrite
  personne(2, *auj.plus_jours(1));   // sortie demain, prescrite
  personne(3, std::nullopt);         // ni prescription ni sortie
  personne(4, *auj.plus_jours(-30)); // sortie passée, sans prescription
  // The second number is the person: 1, 2 and 99 have a prescription, 3 and 4 have none.
  dossier.prescriptions = {{1, 1, 1, auj, auj}, {2, 2, 1, auj, auj}, {3, 99, 1, auj, auj}};

  const char* const sortie = "La personne est sortie du parcours.";
  const char* const sans_presc = "Ajoutez d'abord la prescription.";
  const char* const pas_sortie = "La personne n'est pas sortie du parcours.";
  const char* const pas_encore = "La sortie du parcours n'a pas encore eu lieu.";
  struct Cas {
    uint32_t personne;
    const char* accueil;  // nullptr: possible; renewal follows the same rule
    const char* fin;
  };
  // Person 4 has both left and no prescription, and gets the prescription message: that check
  // comes before the one on the exit. Person 99 has no record, hence no exit date, and is treated
  // as still present.
  const Cas cas[] = {
      {1, sortie, nullptr},
      {2, nullptr, pas_encore},
      {3, sans_presc, pas_sortie},
      {4, sans_presc, nullptr},
      {99, nullptr, pas_sortie},  // inconnue mais prescrite
  };
  // Turns "no obstacle" into a readable text, so both outcomes compare as strings and show up
  // clearly in a failure.
  auto texte = [](std::optional<std::string_view> m) { return m ? std::string(*m) : std::string("(possible)"); };
  for (const Cas& c : cas) {
    const std::string accueil = c.accueil ? c.accueil : "(possible)";
    const std::string fin = c.fin ? c.fin : "(possible)";
    EXPECT_EQ(texte(motif_courrier_impossible(dossier, c.personne, TypeCourrier::CourrierAccueil, auj)), accueil)
        << c.personne;
    EXPECT_EQ(texte(motif_courrier_impossible(dossier, c.personne, TypeCourrier::CourrierRenouvellement, auj)),
              accueil)
        << c.personne;
    EXPECT_EQ(texte(motif_courrier_impossible(dossier, c.personne, TypeCourrier::CourrierFinDeParcours, auj)), fin)
        << c.personne;
  }
}

// The summary depends only on how many records there are, so default-constructed ones are enough.
// Zero counts are left out and each noun agrees with its number.
TEST(Modele, ResumeDossier) {
  Dossier dossier;
  dossier.personnes.resize(3);
  dossier.bilans.resize(1);
  dossier.seances.resize(2);
  EXPECT_EQ(resume_dossier(dossier), "3 personnes, 1 bilan, 2 séances émargées");
  Dossier autre;
  autre.personnes.resize(1);
  autre.orientations.resize(1);
  autre.programmes.resize(1);
  autre.inscriptions.resize(12);
  autre.prescripteurs.resize(4);  // not counted
  EXPECT_EQ(resume_dossier(autre), "1 personne, 1 programme, 12 inscriptions, 1 orientation");
  // The sessions were added last but are listed before the orientation: the order of the parts is
  // fixed.
  autre.seances.resize(1);
  EXPECT_EQ(resume_dossier(autre), "1 personne, 1 programme, 12 inscriptions, 1 séance émargée, 1 orientation");
}

}  // namespace test_modele
