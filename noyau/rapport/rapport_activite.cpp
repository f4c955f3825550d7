/*
 * Turns the yearly figures, already computed and unrounded, into the printable activity report, a
 * list of titles, paragraphs, charts and tables with a header and a footer. The entry point at the
 * end trims the header texts, then calls one function per numbered section, each of which appends
 * its blocks to the same vector, so the call order is the page order. The builders outside the
 * anonymous namespace make the smaller pieces: key figures, summary sentences, share tables,
 * follow-up rows and completeness rows. No state is kept between calls, and rounding happens only
 * here, when numbers become text.
 */
#include "noyau/rapport/rapport_activite.hpp"

#include <utility>

#include "noyau/affichage/format.hpp"
#include "noyau/texte/unicode.hpp"

namespace {

// Stands in for the structure's name when that name is blank, both in the line above the title and
// in the summary sentence.
constexpr std::string_view MAISON_SPORT_SANTE = "Maison Sport-Santé";
// Indexed from 0 for January, like `accueils_par_mois`; these label the bars, while the long names
// below go into the sentence under the chart.
constexpr const char* MOIS_COURTS[12] = {"janv.", "févr.", "mars", "avr.",  "mai",  "juin",
                                         "juil.", "août",  "sept.", "oct.", "nov.", "déc."};
// Must stay in step with the short names: one index picks from both arrays.
constexpr const char* MOIS_LONGS[12] = {"janvier", "février", "mars",      "avril",   "mai",      "juin",
                                        "juillet", "août",    "septembre", "octobre", "novembre", "décembre"};
// Days in an average month, to give the median pathway length in months.
constexpr double JOURS_PAR_MOIS = 30.44;

// The count passes through a double, which holds every integer exactly up to 2^53, far beyond any
// count of persons or sessions.
std::string compte(uint64_t n) { return format_nombre(static_cast<double>(n), 0, 0); }

// A missing value prints as a dash, so that "no data" is never read as a zero. The same number is
// given for both decimal arguments, which keeps the figures of a column aligned in precision.
std::string optionnel(const std::optional<double>& v, uint32_t decimales) {
  return v ? format_nombre(*v, decimales, decimales) : std::string(TIRET_CADRATIN);
}

std::string annee_texte(int32_t a) { return std::to_string(a); }

// Zero is left out on purpose: a measure nobody has is not a small sample, and its means already
// print as dashes. So 1 and 9 are marked, 0 and 10 are not.
bool effectif_fragile(uint64_t n) { return n >= 1 && n <= 9; }

// Level 1 is for the numbered sections, level 2 for the headings inside them.
BlocTitre titre(std::string texte, uint8_t niveau = 1) { return BlocTitre{std::move(texte), niveau}; }
BlocParagraphe paragraphe(std::string texte) { return BlocParagraphe{std::move(texte), false}; }

// The non-blank lines of a text, trimmed, in order.
std::vector<std::string> lignes_non_vides(std::string_view texte) {
  std::vector<std::string> lignes;
  // Each turn takes one line off the front of the view. For "A\r\n\n B" the turns see "A\r", then
  // an empty line, then " B", and the result is "A", "B".
  while (!texte.empty()) {
    const std::size_t fin = texte.find('\n');
    std::string_view ligne = texte.substr(0, fin);
    // Without a line feed the rest was the last line, so the view is emptied to end the loop. A
    // line feed in last position gives `substr(size)`, which is valid and empty.
    texte = fin == std::string_view::npos ? std::string_view() : texte.substr(fin + 1);
    // Only a carriage return that stood before a line feed is part of the line ending.
    if (fin != std::string_view::npos && ligne.ends_with('\r')) ligne.remove_suffix(1);
    ligne = sans_espaces_autour(ligne);
    if (!ligne.empty()) lignes.emplace_back(ligne);
  }
  return lignes;
}

// `nom` arrives already trimmed, so an empty view means the structure has no name. The fallback
// carries its own article because the text lands in the middle of a sentence.
void section_synthese(std::vector<Bloc>& blocs, const Indicateurs& ind, std::string_view nom,
                      std::string_view faits_marquants) {
  blocs.push_back(titre("1. Synthèse"));
  blocs.push_back(BlocChiffres{construire_chiffres_cles(ind)});
  blocs.push_back(paragraphe(
      construire_phrases_synthese(ind, nom.empty() ? std::string("la ") + std::string(MAISON_SPORT_SANTE) : std::string(nom))));
  const std::vector<std::string> faits = lignes_non_vides(faits_marquants);
  // A text made only of blank lines counts as no highlights, and the heading is then left out with
  // them.
  if (faits.empty()) return;
  blocs.push_back(titre("Faits marquants de l'année", 2));
  for (const std::string& f : faits) blocs.push_back(paragraphe(f));
}

void section_activite(std::vector<Bloc>& blocs, const Indicateurs& ind) {
  const std::string a = annee_texte(ind.annee);
  blocs.push_back(titre("2. Activité"));
  Graphique mois{"Nouvelles personnes accueillies par mois en " + a, {}, true, std::nullopt, std::nullopt};
  // Summed from the same twelve values as the bars, so the note under the chart agrees with what
  // is drawn.
  uint64_t total = 0;
  std::size_t plus_charge = 0;
  for (std::size_t m = 0; m < 12; ++m) {
    const uint64_t n = ind.accueils_par_mois[m];
    mois.barres.push_back({MOIS_COURTS[m], static_cast<double>(n)});
    total += n;
    // The strict comparison keeps the earliest month on a tie: with 12 arrivals in both March and
    // June, the note names March.
    if (n > ind.accueils_par_mois[plus_charge]) plus_charge = m;
  }
  mois.note = "Total : " + compte(total) + " personnes. Mois le plus chargé : " + MOIS_LONGS[plus_charge] + ".";
  blocs.push_back(BlocGraphique{std::move(mois)});

  blocs.push_back(titre("Bilans réalisés", 2));
  BlocTableau bilans{{"Type de bilan", "Nombre"}, {}, {false, true}, std::nullopt, false};
  bilans.lignes = {{"Initial", compte(ind.bilans_initiaux)},
                   {"Intermédiaire", compte(ind.bilans_intermediaires)},
                   {"Final", compte(ind.bilans_finaux)},
                   {"Total", compte(ind.bilans_initiaux + ind.bilans_intermediaires + ind.bilans_finaux)}};
  blocs.push_back(std::move(bilans));

  blocs.push_back(titre("Orientations", 2));
  // The base here is every orientation, not only those whose type is filled, unlike the share
  // tables of the profile section.
  BlocTableau orientations =
      construire_tableau_parts("Type d'orientation", ind.types_orientation.categories, ind.orientations, "Orientations");
  std::string note = compte(ind.orientations) + " orientations pour " + compte(ind.personnes_orientees) + " personnes.";
  // The rate is taken over the returns that are known, not over all orientations: with 10
  // orientations, 6 known returns and 3 of them confirmed, the text gives 50 %, not 30 %. With no
  // known return the sentence is dropped, since there is nothing to divide by.
  if (ind.retours_renseignes != 0)
    note += " Le partenaire a confirmé la prise en charge pour " +
            format_pourcentage(ind.retours_recus, ind.retours_renseignes) +
            " des orientations dont le retour est connu (" + compte(ind.retours_renseignes) + ").";
  orientations.note = std::move(note);
  blocs.push_back(std::move(orientations));
}

// Every share in this section is over the persons whose value is filled, so its base can be
// smaller than `base_profil`, and can differ from one table to the next.
void section_profil(std::vector<Bloc>& blocs, const Indicateurs& ind) {
  const std::string a = annee_texte(ind.annee);
  blocs.push_back(titre("3. Profil des personnes accueillies en " + a));
  blocs.push_back(paragraphe(compte(ind.base_profil) + " personnes accueillies pour la première fois en " + a +
                             ". Âge moyen : " + optionnel(ind.age_moyen, 0) + " ans (médian : " +
                             optionnel(ind.age_median, 0) +
                             " ans). Les parts sont calculées sur les informations renseignées."));
  Graphique ages{"Âge à l'accueil", {}, false, ind.ages.renseignes, std::nullopt};
  for (const Categorie& c : ind.ages.categories) ages.barres.push_back({c.libelle, static_cast<double>(c.effectif)});
  blocs.push_back(BlocGraphique{std::move(ages)});
  blocs.push_back(titre("Sexe", 2));
  blocs.push_back(construire_tableau_parts("Sexe", ind.sexes.categories, ind.sexes.renseignes, "Personnes"));
  blocs.push_back(titre("Origine de l'accueil", 2));
  blocs.push_back(construire_tableau_parts("Origine", ind.origines.categories, ind.origines.renseignes, "Personnes"));

  // A person may declare several pathologies, so the bars can add up to more than the base. Empty
  // categories get no bar, and the rest keep their order, largest first.
  Graphique pathologies{"Pathologies déclarées", {}, false, ind.pathologies.renseignes, std::nullopt};
  for (const Categorie& c : ind.pathologies.categories)
    if (c.effectif != 0) pathologies.barres.push_back({c.libelle, static_cast<double>(c.effectif)});
  std::string ald;
  if (ind.ald.renseignes != 0) {
    // The first category is read as the "yes" answer, so this sentence depends on the order in
    // which the breakdown lists its categories.
    const uint64_t oui = ind.ald.categories.empty() ? 0 : ind.ald.categories.front().effectif;
    ald = format_pourcentage(oui, ind.ald.renseignes) + " sont en affection de longue durée.";
  }
  const std::string note = format_pourcentage(ind.au_moins_une_pathologie, ind.pathologies.renseignes) +
                           " des personnes déclarent au moins une pathologie ; une personne peut en déclarer "
                           "plusieurs. " +
                           ald;
  // The fixed part ends with a space meant for the sentence on long-term illness; trimming removes
  // it when that sentence is empty.
  pathologies.note = std::string(sans_espaces_autour(note));
  blocs.push_back(BlocGraphique{std::move(pathologies)});
}

void section_parcours(std::vector<Bloc>& blocs, const Indicateurs& ind) {
  blocs.push_back(titre("4. Parcours et assiduité"));
  blocs.push_back(paragraphe(compte(ind.personnes_inscrites) + " personnes étaient inscrites à un programme pendant "
                             "l'année : " + compte(ind.seances_suivies) + " séances suivies sur " +
                             compte(ind.seances_proposees) + " proposées, soit un taux d'assiduité de " +
                             format_taux(ind.taux_assiduite) + "."));
  // The base is the sum of the classes themselves rather than `personnes_inscrites`, so the shares
  // of the table cover exactly the persons it counts.
  uint64_t inscrits = 0;
  for (const Categorie& c : ind.classes_assiduite) inscrits += c.effectif;
  blocs.push_back(construire_tableau_parts("Assiduité individuelle", ind.classes_assiduite, inscrits, "Personnes"));

  blocs.push_back(titre("Sorties de parcours", 2));
  std::string sorties = compte(ind.sorties) + " personnes sont sorties du parcours en " + annee_texte(ind.annee);
  // The median is held in days and printed in months to one decimal: 274 days / 30.44 gives 9.0.
  // Without a median the sentence simply closes after the year.
  if (ind.duree_parcours)
    sorties += ", après une durée médiane de " + format_nombre(*ind.duree_parcours / JOURS_PAR_MOIS, 1, 1) + " mois";
  sorties += '.';
  if (ind.taux_abandon)
    sorties += " Taux d'abandon : " + format_taux(ind.taux_abandon) + " des sorties dont le motif est connu.";
  blocs.push_back(paragraphe(std::move(sorties)));
  // With no exit in the year the paragraph still says so, but a table of reasons would hold
  // nothing but zeros.
  if (ind.sorties != 0)
    blocs.push_back(
        construire_tableau_parts("Motif de sortie", ind.motifs_sortie.categories, ind.motifs_sortie.renseignes, "Personnes"));
}

// Shows the mean change, then the relative change in brackets when there is one. An initial mean
// of 400 with a mean change of 20 shows 20 to one decimal and 5 %. Without a mean change the cell
// is a dash, whatever the percentage holds.
std::string cellule_evolution(const ResultatMesure& r) {
  if (!r.evolution) return std::string(TIRET_CADRATIN);
  std::string s = format_variation(*r.evolution, 1);
  if (r.evolution_pourcent) s += " (" + format_variation(*r.evolution_pourcent, 0) + " %)";
  return s;
}

void section_resultats(std::vector<Bloc>& blocs, const Indicateurs& ind) {
  blocs.push_back(titre("5. Résultats des bilans"));
  blocs.push_back(paragraphe(compte(ind.paires) + " personnes disposent d'un bilan initial et d'un bilan de suivi "
                             "réalisé en " + annee_texte(ind.annee) + " (" + compte(ind.paires_final) +
                             " bilans finaux, " + compte(ind.paires_intermediaire) +
                             " intermédiaires). Pour chaque mesure, seules les personnes mesurées aux deux bilans "
                             "sont comptées."));
  BlocTableau t{{"Mesure", "Personnes", "Moyenne initiale", "Moyenne au suivi", "Évolution moyenne",
                 "Personnes qui progressent"},
                {},
                {false, true, true, true, true, true},
                std::nullopt,
                false};
  // Set as soon as one row gets an asterisk, so the note explains the mark only when the table
  // uses it.
  bool prudence = false;
  for (const ResultatMesure& r : ind.resultats) {
    const bool fragile = effectif_fragile(r.effectif);
    prudence = prudence || fragile;
    // The cells follow the header order. For a measure with no common direction of progress, the
    // last cell says so in words even if a share were present, because a rise may be good for one
    // person and bad for another.
    t.lignes.push_back({r.nom + " (" + r.unite + ")" + (fragile ? " *" : ""), compte(r.effectif),
                        optionnel(r.moyenne_initiale, 1), optionnel(r.moyenne_suivi, 1), cellule_evolution(r),
                        r.sens == SensProgres::SelonPersonne ? "selon la personne" : format_taux(r.part_amelioration)});
  }
  std::string note = "Poids et IMC : l'objectif dépend de chaque personne, la part de progression n'est pas calculée.";
  if (prudence) note += " * Moins de 10 personnes : à interpréter avec prudence.";
  t.note = std::move(note);
  blocs.push_back(std::move(t));
}

void section_maintien(std::vector<Bloc>& blocs, const Indicateurs& ind) {
  blocs.push_back(titre("6. Maintien de l'activité après le parcours"));
  BlocTableau t{{"Relance", "Dues", "Faites", "Pratiquent", "Ne pratiquent plus", "Non joignables", "Taux de maintien"},
                {},
                {false, true, true, true, true, true, true},
                "Relances dont l'échéance tombe dans l'année. Taux de maintien = personnes qui pratiquent / personnes "
                "jointes.",
                false};
  // The 3-month row appears only when the record holds that horizon; the 6- and 12-month rows are
  // printed even when all their counts are 0.
  if (ind.maintien_3) t.lignes.push_back(construire_ligne_maintien("À 3 mois", *ind.maintien_3));
  t.lignes.push_back(construire_ligne_maintien("À 6 mois", ind.maintien_6));
  t.lignes.push_back(construire_ligne_maintien("À 12 mois", ind.maintien_12));
  blocs.push_back(std::move(t));
}

void section_qualite(std::vector<Bloc>& blocs, const Indicateurs& ind, const RapportCalcule& rapport) {
  blocs.push_back(titre("7. Qualité des données"));
  uint64_t erreurs = 0;
  for (const Anomalie& a : rapport.anomalies)
    if (a.gravite == Gravite::Erreur) ++erreurs;
  // Whatever is not an error is counted as an alert. The subtraction cannot wrap, since the errors
  // were counted within the same list.
  const uint64_t alertes = rapport.anomalies.size() - erreurs;
  std::string s = "Le suivi comptait " + compte(rapport.nombre_lignes) +
                  " enregistrements (personnes, bilans, inscriptions, orientations). ";
  // Zero errors has its own wording, so the plural test in the other branch only has to tell 1
  // from more: "1 erreur a écarté", "3 erreurs ont écarté".
  if (erreurs == 0) {
    s += "Aucune erreur ne subsiste";
  } else {
    s += compte(erreurs) + " erreur" + (erreurs == 1 ? " a" : "s ont") + " écarté des valeurs ou des lignes des calculs";
  }
  // French keeps the singular for 0 as well as 1, hence the threshold at 2: "0 alerte signalée",
  // "2 alertes signalées".
  const char* pluriel = alertes >= 2 ? "s" : "";
  s += " ; " + compte(alertes) + " alerte" + pluriel + " signalée" + pluriel + " pour vérification.";
  blocs.push_back(paragraphe(std::move(s)));
  BlocTableau t{{"Information", "Complétude"}, {}, {false, true}, std::nullopt, false};
  // Cursor owned by this loop and moved forward by `extraire_ligne_completude`; it must start at 0
  // and not be changed between calls.
  std::size_t position = 0;
  while (auto ligne = extraire_ligne_completude(ind.completude, position)) t.lignes.push_back(std::move(*ligne));
  blocs.push_back(std::move(t));
}

void section_methode(std::vector<Bloc>& blocs, const Indicateurs& ind) {
  blocs.push_back(titre("8. Méthode et définitions"));
  // Only the year varies in this list. The definitions restate in words the rules behind the
  // figures, so a change to how a figure is computed needs the matching sentence changed too.
  blocs.push_back(BlocListe{{
      "Nouvelles personnes accueillies : date d'accueil comprise entre le 1er janvier et le 31 décembre " +
          annee_texte(ind.annee) + ".",
      "File active : personnes accueillies avant la fin de l'année et non sorties avant son début.",
      "Bilans : bilans datés dans l'année. Un bilan en double (même personne, même type, même date) n'est compté "
      "qu'une fois.",
      "Assiduité : séances suivies divisées par séances proposées, sur les inscriptions actives pendant l'année.",
      "Profil : calculé sur les nouvelles personnes de l'année ; les parts portent sur les informations renseignées.",
      "Évolution des tests : bilan initial de chaque personne comparé à son dernier bilan final de l'année, ou à "
      "défaut à son dernier bilan intermédiaire.",
      "Maintien : relances à 6 et 12 mois après la sortie dont l'échéance tombe dans l'année.",
      "Contrôle qualité : les valeurs illisibles, hors des limites plausibles ou incohérentes sont écartées des "
      "calculs.",
      "Traitement : les données de suivi sont enregistrées et calculées localement, sur le poste de la structure. "
      "Aucune donnée n'a été transmise.",
  }});
}

}  // namespace

// The order of the entries is the order of the list. The third member is the small text under the
// figure; for exits it is absent when no dropout rate exists, rather than showing a dash.
std::vector<Chiffre> construire_chiffres_cles(const Indicateurs& ind) {
  // The persons reached are yes plus no, the same denominator as the rate. With 6 yes, 2 no and 4
  // unreachable, the rate is 75 % and the detail says 8 persons.
  const MaintienRelance& m6 = ind.maintien_6;
  return {
      {"Nouvelles personnes accueillies", compte(ind.nouveaux), "File active : " + compte(ind.file_active) + " personnes"},
      {"Bilans réalisés", compte(ind.bilans_initiaux + ind.bilans_intermediaires + ind.bilans_finaux),
       compte(ind.bilans_initiaux) + " initiaux, " + compte(ind.bilans_intermediaires) + " intermédiaires, " +
           compte(ind.bilans_finaux) + " finaux"},
      {"Taux d'assiduité", format_taux(ind.taux_assiduite),
       compte(ind.seances_suivies) + " séances suivies sur " + compte(ind.seances_proposees)},
      {"Orientations", compte(ind.orientations), "vers " + compte(ind.personnes_orientees) + " personnes"},
      {"Sorties de parcours", compte(ind.sorties),
       ind.taux_abandon ? std::optional<std::string>("Abandons : " + format_taux(ind.taux_abandon)) : std::nullopt},
      {"Pratique à 6 mois", format_taux(m6.taux), compte(m6.oui + m6.non) + " personnes jointes"},
  };
}

// Builds one paragraph whose later sentences each depend on their data: a figure that does not
// exist removes its sentence instead of leaving a dash in the prose. `designation` must read as
// the subject of a sentence, article included when it needs one.
std::string construire_phrases_synthese(const Indicateurs& ind, std::string_view designation) {
  std::string s = "En " + annee_texte(ind.annee) + ", " + std::string(designation) + " a accueilli " +
                  compte(ind.nouveaux) + " nouvelles personnes et accompagné " + compte(ind.file_active) +
                  " personnes au total (file active).";
  // Guards the division: with no new person there is no share to give, and the delay, which
  // belongs to the same sentence, goes with it.
  if (ind.nouveaux != 0) {
    s += " " + format_pourcentage(ind.nouveaux_avec_bilan_initial, ind.nouveaux) +
         " des nouvelles personnes ont réalisé un bilan initial";
    // The median of an even number of delays can end in .5, so it is brought to a whole day before
    // formatting: 12.5 is printed as 13.
    if (ind.delai_bilan_initial)
      s += ", en médiane " + format_nombre(arrondi_demi_haut(*ind.delai_bilan_initial), 0, 0) + " jours après leur accueil";
    s += '.';
  }
  if (ind.taux_assiduite)
    s += " Les " + compte(ind.personnes_inscrites) + " personnes inscrites à un programme ont suivi " +
         format_taux(ind.taux_assiduite) + " des séances proposées.";
  // The walking test is found by its key, not by its position or its label, and the search ends at
  // the first match even when that measure has too few pairs to be quoted.
  for (const ResultatMesure& r : ind.resultats) {
    if (r.code != "marche6") continue;
    // From 5 pairs the mean is quoted in the text. This threshold is separate from the one for the
    // asterisk, so 5 to 9 pairs give both a sentence here and a mark in the results table.
    if (r.effectif >= 5 && r.evolution)
      s += " Entre le bilan initial et le dernier bilan de suivi, la distance parcourue au test de marche de 6 minutes "
           "a évolué de " + format_variation(*r.evolution, 0) + " m en moyenne ; " + format_taux(r.part_amelioration) +
           " des " + compte(r.effectif) + " personnes mesurées progressent.";
    break;
  }
  if (ind.maintien_6.taux)
    s += " Six mois après leur sortie, " + format_taux(ind.maintien_6.taux) +
         " des personnes jointes pratiquent une activité physique régulière.";
  return s;
}

// The caller chooses the base, since the right denominator differs by table: all orientations,
// filled values or the sum of the classes. Rows keep the order of the categories, empty ones
// included, and the note is left unset for the caller to fill.
BlocTableau construire_tableau_parts(std::string_view titre_colonne, std::span<const Categorie> categories, uint64_t base,
                                     std::string_view titre_effectif) {
  BlocTableau t{{std::string(titre_colonne), std::string(titre_effectif), "Part"}, {}, {false, true, true}, std::nullopt, false};
  t.lignes.reserve(categories.size());
  for (const Categorie& c : categories)
    t.lignes.push_back({c.libelle, compte(c.effectif), format_pourcentage(c.effectif, base)});
  return t;
}

// The seven cells must follow the header written in `section_maintien`: due, made, yes, no,
// unreachable, rate. A cell added here needs a column there, with its alignment flag.
std::vector<std::string> construire_ligne_maintien(std::string_view libelle, const MaintienRelance& m) {
  return {std::string(libelle), compte(m.attendus), compte(m.renseignes),  compte(m.oui),
          compte(m.non),        compte(m.injoignables), format_taux(m.taux)};
}

// Gives the next printable row at or after `position` and leaves `position` just past it, so
// repeated calls walk the list once. With the codes "test.a" then "b", the first call skips row 0,
// returns row 1 and leaves 2; the second returns none.
std::optional<std::vector<std::string>> extraire_ligne_completude(std::span<const LigneCompletude> completude,
                                                                  std::size_t& position) {
  while (position < completude.size()) {
    const LigneCompletude& l = completude[position++];
    // The individual tests are kept out of the printed table; their rows are stepped over because
    // `position` has already moved on.
    if (l.code.starts_with("test.")) continue;
    // An empty base means the information concerned nobody, which is said in words, to be told
    // apart from a rate of 0 %.
    return std::vector<std::string>{l.libelle, l.base != 0 ? format_taux(l.taux) : std::string("sans objet")};
  }
  return std::nullopt;
}

// The figures come from `ind`, not from the copy inside `rapport`, which is read only for the
// anomalies and the row count of section 7. The two should therefore describe the same pass.
DocumentRapport construire_rapport_activite(const Indicateurs& ind, const RapportCalcule& rapport,
                                            const EnteteRapport& entete) {
  const std::string a = annee_texte(ind.annee);
  // These are views into `entete`, valid while it lives; what the document keeps is copied into
  // its own strings.
  const std::string_view nom = sans_espaces_autour(entete.nom);
  const std::string_view commune = sans_espaces_autour(entete.commune);
  const std::string_view redacteur = sans_espaces_autour(entete.redacteur);

  DocumentRapport d;
  d.titre = "Rapport d'activité " + a;
  // Both texts are joined by a dash, a single one stands alone, and the generic name serves only
  // when both are blank, so no separator is left dangling.
  if (!nom.empty() && !commune.empty()) {
    d.surtitre = std::string(nom) + " — " + std::string(commune);
  } else if (!nom.empty() || !commune.empty()) {
    d.surtitre = std::string(nom.empty() ? commune : nom);
  } else {
    d.surtitre = std::string(MAISON_SPORT_SANTE);
  }
  d.mention = "Document généré le " + date_en_lettres(entete.date_generation);
  if (!redacteur.empty()) d.mention += " par " + std::string(redacteur);
  d.mention += ", à partir des données de suivi de la structure. Chiffres agrégés, sans information nominative.";
  d.pied = "Rapport d'activité " + a;
  if (!nom.empty()) d.pied += " — " + std::string(nom);
  // A base name without extension, built from the year alone: two reports of the same year get the
  // same name.
  d.fichier = "rapport-activite-" + a;
  d.compact = false;

  // Room for the usual number of blocks, to avoid moving them as the vector grows. It is not a
  // limit: many highlight lines can go past it.
  d.blocs.reserve(64);
  // The section titles carry their numbers in their text, so moving, adding or removing a call
  // here means renumbering the titles.
  section_synthese(d.blocs, ind, nom, entete.faits_marquants);
  section_activite(d.blocs, ind);
  section_profil(d.blocs, ind);
  section_parcours(d.blocs, ind);
  section_resultats(d.blocs, ind);
  section_maintien(d.blocs, ind);
  section_qualite(d.blocs, ind, rapport);
  section_methode(d.blocs, ind);
  return d;
}
