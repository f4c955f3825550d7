/*
 * Checks that a cloned dossier equals its original yet shares no storage with it, and that the
 * dossier equality notices each of a long list of single changes. One builder makes a richly
 * filled dossier; the first test clones it and edits the clone, while the second takes a fresh
 * clone for each named change and expects inequality in both directions. The last test uses small
 * records of its own to pin down how doubles, measure maps and year-only births compare. The tests
 * share no mutable state, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "noyau/modele/copie.hpp"

namespace test_copie {

// The result of depuis_amj is dereferenced without a test, so the arguments must name a day that
// exists; the change table below also calls this for its replacement dates.
Date d(int32_t a, uint32_t m, uint32_t j) { return *Date::depuis_amj(a, m, j); }

// A dossier where every member of every record holds something, so that changing any one
// of them shows.
Dossier dossier_rempli() {
  // The format keeps its default here, which the empty dossier's JSON shows to be 1; the row that
  // sets it to 0 is therefore a real change.
  Dossier x;
  // The six texts are matched by position: nom, commune, redacteur, adresse, telephone, courriel.
  // A text member inserted among them would shift the values and still compile.
  x.structure = {"Kavel du Lac", "Annecy", "C. Martin", "1 rue du Port\n74000 Annecy", "04 50 00 00 00", "a@b.fr"};
  Personne p;
  p.id = 1;
  p.code = "B-0001";
  p.nom = "Dupont";
  p.prenom = "Élodie";
  // A year without a day lets the table change the birth in three ways: another year, the same
  // year as a complete date, and no birth at all.
  p.naissance = Naissance::annee_seule(1957);
  p.sexe = Sexe::Femme;
  p.date_accueil = d(2026, 1, 5);
  p.origine = Origine::Prescription;
  // The two values must differ, because one row only swaps them; with equal values the swap would
  // change nothing and that row would fail.
  p.pathologies = {Pathologie::Diabete, Pathologie::Surpoids};
  p.ald = true;
  p.date_sortie = d(2026, 6, 30);
  p.motif_sortie = MotifSortie::Termine;
  p.relance_3 = Reponse::Oui;
  // Must not be Oui, since the row for this member sets Oui; the same holds for relance_12 below.
  p.relance_6 = Reponse::Non;
  p.relance_12 = Reponse::NonJoignable;
  // Two persons are needed for the row that swaps them and so checks that the order of the list
  // counts.
  x.personnes = {p, p};
  // The new id and code are what tell the second person from the first; without them the swapped
  // list would equal the original.
  x.personnes[1].id = 2;
  x.personnes[1].code = "B-0002";
  // One row removes the height and stores the same 168 under TourTaille, so the number of entries
  // and their values stay equal and only a comparison of keys can see it.
  x.bilans = {Bilan{3, 1, TypeBilan::Final, d(2026, 6, 1), "J. L.", {{Mesure::Poids, 82.5}, {Mesure::Taille, 168}}}};
  // The last value is false because a programme is active by default, and the row for it turns the
  // flag back to true.
  x.programmes = {Programme{4, "Marche", "lundi 10h", "Parc", "A. B.", false}};
  // The end date and the history are both filled so that rows can empty them; the counts 12 and 10
  // are each moved to 11 in turn.
  x.inscriptions = {Inscription{5, 1, 4, d(2026, 1, 12), d(2026, 5, 31), Historique{12, 10}}};
  // Two different ids, as the row for presents puts them in the order 2, 1 and expects that to
  // count as a change.
  x.seances = {Seance{6, 4, d(2026, 1, 12), {1, 2}}};
  x.orientations = {Orientation{7, 1, d(2026, 7, 1), TypeOrientation::Professionnel, "Club", true}};
  // Positional again: model, the three follow-up flags, then 21 days, 16 weeks and 24 sessions.
  // The rows put back 14 and 12, the defaults, so these numbers must stay different from them.
  x.reglages = Reglages{ModeleParcours::ZorAvad, Relances{true, false, true}, 21, 16, 24u};
  // Two modules are listed so that swapping them is a visible change.
  x.parametres = Parametres{"Annecy", {"financeurs", "prescripteurs"}, 15};
  // A row moves the first text from 2025 to 2024 unchanged: same size and same texts, only the key
  // differs.
  x.faits_marquants = {{2025, "Ouverture"}, {2026, "Déménagement"}};
  x.financeurs.porteur = "Association";
  x.financeurs.representant = "La présidente";
  x.financeurs.fin_habilitation = d(2027, 7, 2);
  // The amounts are compared exactly: the rows change 5000 to 5000.01 and 2500.5 to 2500.
  x.financeurs.subventions = {Subvention{8, Financeur::Region, "AURA", "Atelier", 2025, 5000, 2500.5, d(2025, 3, 1), d(2026, 3, 31)}};
  x.financeurs.echeances = {Echeance{9, "Bilan CA", d(2026, 9, 1), "CA", true}};
  // The row for the key extracts this node, renames it to ag-2025 and inserts it again, so the
  // record itself stays the same and only its key can give the change away.
  x.financeurs.suivi = {{"ag-2026", SuiviEcheance{d(2026, 6, 1), d(2026, 6, 2), true, "fait"}}};
  // A map inside a map: one row adds an outer key with an empty inner map, another alters a single
  // inner text.
  x.financeurs.preparation = {{"subvention-8", {{"actions", "Ateliers"}, {"ecarts", "Aucun"}}}};
  // Most of these thirteen positional values are texts in a row, so the compiler would not notice
  // two of them exchanged; keep them in the order in which the record declares them.
  x.prescripteurs = {Prescripteur{10, Civilite::Madame, "Durand", "Anne", Profession::MedecinSpecialiste, "Cardio",
                                  "CHU", "2 rue", "74000", "Annecy", "04", "anne@mssante.fr", true}};
  x.prescriptions = {Prescription{11, 1, 10, d(2026, 1, 2), d(2027, 1, 2)}};
  return x;
}

// Covers equality after cloning, separate storage, and the same two properties for a person cloned
// alone.
TEST(Copie, ClonerDonneUnDossierEgalEtIndependant) {
  const Dossier original = dossier_rempli();
  Dossier copie = cloner_dossier(original);
  EXPECT_TRUE(egalite_dossier(original, copie));
  // A default dossier must survive cloning too, with its empty lists and unset optional members.
  EXPECT_TRUE(egalite_dossier(Dossier{}, cloner_dossier(Dossier{})));
  // Equal content is not enough: the characters must sit at another address. A text type that
  // shared its buffer until the first write would pass the equality above and fail here.
  EXPECT_NE(copie.personnes[0].nom.data(), original.personnes[0].nom.data());
  // The text grows in the clone and a map is emptied there; the two checks on the original then
  // show that neither edit went through.
  copie.personnes[0].nom += "x";
  copie.financeurs.suivi.clear();
  EXPECT_EQ(original.personnes[0].nom, "Dupont");
  EXPECT_EQ(original.financeurs.suivi.size(), 1u);

  Personne p = cloner_personne(original.personnes[0]);
  EXPECT_TRUE(egalite_personne(p, original.personnes[0]));
  // Leaves one pathology against two, so the comparison must take the length of the list into
  // account.
  p.pathologies.pop_back();
  EXPECT_FALSE(egalite_personne(p, original.personnes[0]));
}

// Each change touches one member of one record: the comparison must notice every one.
TEST(Copie, ChaqueMembreCompte) {
  using Changement = std::function<void(Dossier&)>;
  // Each row pairs a label, printed on failure, with an edit that must really alter the filled
  // dossier; a row assigning the value already held would fail as equal. The edits are kept as
  // small as possible: the weight moves from 82.5 to the next double above it, so no tolerance is
  // allowed, and the accented first letter of a name becomes a letter plus a combining accent,
  // which looks the same but has other bytes. Give a new member of any record its own row, and a
  // non-default value in the builder.
  const std::pair<const char*, Changement> changements[] = {
      {"format", [](Dossier& x) { x.format = 0; }},
      {"structure.nom", [](Dossier& x) { x.structure.nom += " "; }},
      {"structure.commune", [](Dossier& x) { x.structure.commune = "annecy"; }},
      {"structure.redacteur", [](Dossier& x) { x.structure.redacteur.clear(); }},
      {"structure.adresse", [](Dossier& x) { x.structure.adresse.pop_back(); }},
      {"structure.telephone", [](Dossier& x) { x.structure.telephone[0] = '1'; }},
      {"structure.courriel", [](Dossier& x) { x.structure.courriel = "A@b.fr"; }},
      {"personne.id", [](Dossier& x) { x.personnes[0].id = 9; }},
      {"personne.code", [](Dossier& x) { x.personnes[0].code = "B-0003"; }},
      {"personne.nom", [](Dossier& x) { x.personnes[0].nom = "DUPONT"; }},
      {"personne.prenom", [](Dossier& x) { x.personnes[0].prenom = "E\u0301lodie"; }},  // NFD
      {"personne.naissance", [](Dossier& x) { x.personnes[0].naissance = Naissance::annee_seule(1958); }},
      {"personne.naissance genre", [](Dossier& x) { x.personnes[0].naissance = Naissance::complete(d(1957, 1, 1)); }},
      {"personne.naissance absente", [](Dossier& x) { x.personnes[0].naissance.reset(); }},
      {"personne.sexe", [](Dossier& x) { x.personnes[0].sexe = Sexe::NonPrecise; }},
      {"personne.date_accueil", [](Dossier& x) { x.personnes[0].date_accueil = d(2026, 1, 6); }},
      {"personne.origine", [](Dossier& x) { x.personnes[0].origine.reset(); }},
      {"personne.pathologies", [](Dossier& x) { std::swap(x.personnes[0].pathologies[0], x.personnes[0].pathologies[1]); }},
      {"personne.ald", [](Dossier& x) { x.personnes[0].ald = false; }},
      {"personne.date_sortie", [](Dossier& x) { x.personnes[0].date_sortie.reset(); }},
      {"personne.motif_sortie", [](Dossier& x) { x.personnes[0].motif_sortie = MotifSortie::Autre; }},
      {"personne.relance_3", [](Dossier& x) { x.personnes[0].relance_3.reset(); }},
      {"personne.relance_6", [](Dossier& x) { x.personnes[0].relance_6 = Reponse::Oui; }},
      {"personne.relance_12", [](Dossier& x) { x.personnes[0].relance_12 = Reponse::Oui; }},
      {"ordre des personnes", [](Dossier& x) { std::swap(x.personnes[0], x.personnes[1]); }},
      {"personne en plus", [](Dossier& x) { x.personnes.emplace_back(); }},
      {"bilan.id", [](Dossier& x) { x.bilans[0].id = 0; }},
      {"bilan.personne", [](Dossier& x) { x.bilans[0].personne = 2; }},
      {"bilan.type_bilan", [](Dossier& x) { x.bilans[0].type_bilan = TypeBilan::Initial; }},
      {"bilan.date", [](Dossier& x) { x.bilans[0].date = d(2026, 6, 2); }},
      {"bilan.intervenant", [](Dossier& x) { x.bilans[0].intervenant = "J.L."; }},
      {"bilan.valeurs valeur", [](Dossier& x) { x.bilans[0].valeurs[Mesure::Poids] = 82.50000000000001; }},
      {"bilan.valeurs cle", [](Dossier& x) { x.bilans[0].valeurs.erase(Mesure::Taille); x.bilans[0].valeurs[Mesure::TourTaille] = 168; }},
      {"programme.id", [](Dossier& x) { x.programmes[0].id = 1; }},
      {"programme.nom", [](Dossier& x) { x.programmes[0].nom = "Marche "; }},
      {"programme.creneau", [](Dossier& x) { x.programmes[0].creneau.clear(); }},
      {"programme.lieu", [](Dossier& x) { x.programmes[0].lieu = "parc"; }},
      {"programme.intervenant", [](Dossier& x) { x.programmes[0].intervenant = "A."; }},
      {"programme.actif", [](Dossier& x) { x.programmes[0].actif = true; }},
      {"inscription.id", [](Dossier& x) { x.inscriptions[0].id = 6; }},
      {"inscription.personne", [](Dossier& x) { x.inscriptions[0].personne = 2; }},
      {"inscription.programme", [](Dossier& x) { x.inscriptions[0].programme = 5; }},
      {"inscription.debut", [](Dossier& x) { x.inscriptions[0].debut = d(2026, 1, 11); }},
      {"inscription.fin", [](Dossier& x) { x.inscriptions[0].fin.reset(); }},
      {"inscription.historique.prevues", [](Dossier& x) { x.inscriptions[0].historique->prevues = 11; }},
      {"inscription.historique.suivies", [](Dossier& x) { x.inscriptions[0].historique->suivies = 11; }},
      {"inscription.historique", [](Dossier& x) { x.inscriptions[0].historique.reset(); }},
      {"seance.id", [](Dossier& x) { x.seances[0].id = 1; }},
      {"seance.programme", [](Dossier& x) { x.seances[0].programme = 1; }},
      {"seance.date", [](Dossier& x) { x.seances[0].date = d(2026, 1, 13); }},
      {"seance.presents", [](Dossier& x) { x.seances[0].presents = {2, 1}; }},
      {"orientation.id", [](Dossier& x) { x.orientations[0].id = 1; }},
      {"orientation.personne", [](Dossier& x) { x.orientations[0].personne = 2; }},
      {"orientation.date", [](Dossier& x) { x.orientations[0].date = d(2026, 7, 2); }},
      {"orientation.type", [](Dossier& x) { x.orientations[0].type_orientation = TypeOrientation::Club; }},
      {"orientation.partenaire", [](Dossier& x) { x.orientations[0].partenaire = "club"; }},
      {"orientation.retour", [](Dossier& x) { x.orientations[0].retour = false; }},
      {"reglages.modele", [](Dossier& x) { x.reglages.modele = ModeleParcours::Standard; }},
      {"reglages.relances.m3", [](Dossier& x) { x.reglages.relances.m3 = false; }},
      {"reglages.relances.m6", [](Dossier& x) { x.reglages.relances.m6 = true; }},
      {"reglages.relances.m12", [](Dossier& x) { x.reglages.relances.m12 = false; }},
      {"reglages.delai", [](Dossier& x) { x.reglages.delai_bilan_initial_jours = 14; }},
      {"reglages.duree", [](Dossier& x) { x.reglages.duree_parcours_semaines = 12; }},
      {"reglages.seances", [](Dossier& x) { x.reglages.seances_parcours.reset(); }},
      {"parametres.lieu", [](Dossier& x) { x.parametres.lieu_signature = "Annecy "; }},
      {"parametres.modules ordre", [](Dossier& x) { std::swap(x.parametres.modules_desactives[0], x.parametres.modules_desactives[1]); }},
      {"parametres.verrouillage", [](Dossier& x) { x.parametres.verrouillage_minutes = 10; }},
      {"faits_marquants texte", [](Dossier& x) { x.faits_marquants[2025] = "ouverture"; }},
      {"faits_marquants cle", [](Dossier& x) { x.faits_marquants.erase(2025); x.faits_marquants[2024] = "Ouverture"; }},
      {"financeurs.porteur", [](Dossier& x) { x.financeurs.porteur.clear(); }},
      {"financeurs.representant", [](Dossier& x) { x.financeurs.representant = "Le président"; }},
      {"financeurs.fin_habilitation", [](Dossier& x) { x.financeurs.fin_habilitation = d(2027, 7, 3); }},
      {"subvention.id", [](Dossier& x) { x.financeurs.subventions[0].id = 1; }},
      {"subvention.financeur", [](Dossier& x) { x.financeurs.subventions[0].financeur = Financeur::Ars; }},
      {"subvention.precision", [](Dossier& x) { x.financeurs.subventions[0].precision = "Aura"; }},
      {"subvention.objet", [](Dossier& x) { x.financeurs.subventions[0].objet.clear(); }},
      {"subvention.exercice", [](Dossier& x) { x.financeurs.subventions[0].exercice = 2026; }},
      {"subvention.montant_accorde", [](Dossier& x) { x.financeurs.subventions[0].montant_accorde = 5000.01; }},
      {"subvention.montant_verse", [](Dossier& x) { x.financeurs.subventions[0].montant_verse = 2500; }},
      {"subvention.date_convention", [](Dossier& x) { x.financeurs.subventions[0].date_convention.reset(); }},
      {"subvention.compte_rendu_du", [](Dossier& x) { x.financeurs.subventions[0].compte_rendu_du = d(2026, 4, 1); }},
      {"echeance.id", [](Dossier& x) { x.financeurs.echeances[0].id = 1; }},
      {"echeance.libelle", [](Dossier& x) { x.financeurs.echeances[0].libelle = "Bilan"; }},
      {"echeance.date", [](Dossier& x) { x.financeurs.echeances[0].date = d(2026, 9, 2); }},
      {"echeance.pour", [](Dossier& x) { x.financeurs.echeances[0].pour.clear(); }},
      {"echeance.annuelle", [](Dossier& x) { x.financeurs.echeances[0].annuelle = false; }},
      {"suivi cle", [](Dossier& x) { auto n = x.financeurs.suivi.extract("ag-2026"); n.key() = "ag-2025"; x.financeurs.suivi.insert(std::move(n)); }},
      {"suivi.date", [](Dossier& x) { x.financeurs.suivi["ag-2026"].date.reset(); }},
      {"suivi.faite_le", [](Dossier& x) { x.financeurs.suivi["ag-2026"].faite_le = d(2026, 6, 3); }},
      {"suivi.sans_objet", [](Dossier& x) { x.financeurs.suivi["ag-2026"].sans_objet = false; }},
      {"suivi.note", [](Dossier& x) { x.financeurs.suivi["ag-2026"].note = "fait."; }},
      {"preparation cle", [](Dossier& x) { x.financeurs.preparation["subvention-9"] = {}; }},
      {"preparation zone", [](Dossier& x) { x.financeurs.preparation["subvention-8"]["ecarts"] = "Aucun."; }},
      {"prescripteur.id", [](Dossier& x) { x.prescripteurs[0].id = 1; }},
      {"prescripteur.civilite", [](Dossier& x) { x.prescripteurs[0].civilite.reset(); }},
      {"prescripteur.nom", [](Dossier& x) { x.prescripteurs[0].nom = "Durant"; }},
      {"prescripteur.prenom", [](Dossier& x) { x.prescripteurs[0].prenom = "Anne "; }},
      {"prescripteur.profession", [](Dossier& x) { x.prescripteurs[0].profession = Profession::Autre; }},
      {"prescripteur.specialite", [](Dossier& x) { x.prescripteurs[0].specialite.clear(); }},
      {"prescripteur.lieu_exercice", [](Dossier& x) { x.prescripteurs[0].lieu_exercice = "CH"; }},
      {"prescripteur.adresse", [](Dossier& x) { x.prescripteurs[0].adresse = "3 rue"; }},
      {"prescripteur.code_postal", [](Dossier& x) { x.prescripteurs[0].code_postal = "74001"; }},
      {"prescripteur.commune", [](Dossier& x) { x.prescripteurs[0].commune = "ANNECY"; }},
      {"prescripteur.telephone", [](Dossier& x) { x.prescripteurs[0].telephone = "05"; }},
      {"prescripteur.mssante", [](Dossier& x) { x.prescripteurs[0].mssante.clear(); }},
      {"prescripteur.inactif", [](Dossier& x) { x.prescripteurs[0].inactif = false; }},
      {"prescription.id", [](Dossier& x) { x.prescriptions[0].id = 1; }},
      {"prescription.personne", [](Dossier& x) { x.prescriptions[0].personne = 2; }},
      {"prescription.prescripteur", [](Dossier& x) { x.prescriptions[0].prescripteur = 1; }},
      {"prescription.date", [](Dossier& x) { x.prescriptions[0].date = d(2026, 1, 3); }},
      {"prescription.fin", [](Dossier& x) { x.prescriptions[0].fin = d(2027, 1, 3); }},
  };
  const Dossier original = dossier_rempli();
  for (const auto& [nom, changer] : changements) {
    // A fresh clone for each row keeps the changes from piling up; otherwise the first one would
    // already make the dossiers differ and hide a member that the comparison forgets.
    Dossier copie = cloner_dossier(original);
    changer(copie);
    // Both orders are tried because a comparison that walks one side only could miss an entry
    // present on the other, such as the added person or the added preparation key.
    EXPECT_FALSE(egalite_dossier(original, copie)) << nom;
    EXPECT_FALSE(egalite_dossier(copie, original)) << nom;
  }
}

// Doubles compare by numeric value and not by their bytes, which shows at the two zeros and at
// NaN.
TEST(Copie, NombresCommeNombres) {
  Subvention a;
  a.montant_verse = 0.0;
  Subvention b = a;
  // The two zeros differ in their sign bit, so a byte comparison would report a change here.
  b.montant_verse = -0.0;
  EXPECT_TRUE(egalite_subventions({a}, {b}));
  // NaN is unequal to itself, so a list holding it differs even from a copy of itself.
  a.montant_verse = NAN;
  EXPECT_FALSE(egalite_subventions({a}, {a}));

  // Values entered in another order make the same map.
  Bilan x, y;
  x.valeurs[Mesure::TempsAssis] = 7;
  x.valeurs[Mesure::Poids] = 80;
  y.valeurs[Mesure::Poids] = 80;
  y.valeurs[Mesure::TempsAssis] = 7;
  EXPECT_TRUE(egalite_bilans({x}, {y}));

  // A full map, walked to its last entry; each entry counts.
  Bilan complet;
  // Each measure gets its own value, 10 plus its number in the enumeration (number 3 gives 13.0),
  // so that entries mixed up with each other would show.
  for (const Mesure m : TOUTES_MESURES) complet.valeurs[m] = 10.0 + static_cast<double>(m);
  EXPECT_TRUE(egalite_bilans({complet}, {complet}));
  for (const Mesure m : TOUTES_MESURES) {
    // One value at a time moves by 0.5 while the keys stay the same, so a walk that stops early
    // fails for the measures it never reaches, and the message names them.
    Bilan autre = complet;
    autre.valeurs[m] += 0.5;
    EXPECT_FALSE(egalite_bilans({complet}, {autre})) << nom_variante(m);
  }

  // Measures compare as numbers too, and a measure removed leaves no trace of its old value.
  Bilan zero, moins_zero;
  zero.valeurs[Mesure::Equilibre] = 0.0;
  moins_zero.valeurs[Mesure::Equilibre] = -0.0;
  EXPECT_TRUE(egalite_bilans({zero}, {moins_zero}));
  Bilan nan = zero;
  nan.valeurs[Mesure::Equilibre] = NAN;
  EXPECT_FALSE(egalite_bilans({nan}, {nan}));
  // Both copies end without the weight, but one held -1 for it just before the last removal; only
  // the presence of a key may count, not what was stored there earlier.
  Bilan efface = complet, jamais = complet;
  efface.valeurs.erase(Mesure::Poids);
  jamais.valeurs.erase(Mesure::Poids);
  jamais.valeurs[Mesure::Poids] = -1;
  jamais.valeurs.erase(Mesure::Poids);
  EXPECT_TRUE(egalite_bilans({efface}, {jamais}));
  // One entry fewer than the full map must be seen as a difference.
  EXPECT_FALSE(egalite_bilans({efface}, {complet}));

  // A year alone compares the year only, whatever the unused date holds.
  Personne p, q;
  // Built member by member because annee_seule takes a year alone; this puts 2000-01-01 in the
  // date that the year-only kind does not use.
  p.naissance = Naissance{GenreNaissance::Annee, d(2000, 1, 1), 1957};
  q.naissance = Naissance::annee_seule(1957);
  EXPECT_TRUE(egalite_personne(p, q));
}

}  // namespace test_copie
