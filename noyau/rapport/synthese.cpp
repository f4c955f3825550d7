/*
 * Turns the aggregated figures of a year into a flat vector of coded rows, appended in one pass
 * whose order is the order of the table. synthese_codee drives the pass: single figures go
 * straight through ligne, while repeated shapes (categories, measures, reminder horizons) go
 * through helpers that append to the same vector. Values are rounded as their row is built, and a
 * missing value stays missing down to the row. champ_csv stands apart from this path and only
 * prepares a text for a semicolon-separated file.
 */
#include "noyau/rapport/synthese.hpp"

#include "noyau/affichage/format.hpp"
#include "noyau/rapport/controles.hpp"

namespace {

// Rows keep the section name as a view and not as a copy, so these names must have static storage.
// A section name built at run time would dangle once its string was gone.
constexpr std::string_view ACTIVITE = "Activité";
constexpr std::string_view ORIENTATIONS = "Orientations";
constexpr std::string_view ASSIDUITE = "Assiduité";
constexpr std::string_view PROFIL = "Profil";
constexpr std::string_view SORTIES = "Sorties";
constexpr std::string_view RESULTATS = "Résultats";
constexpr std::string_view MAINTIEN = "Maintien";

constexpr const char* MOIS[12] = {"janvier", "février", "mars",      "avril",   "mai",      "juin",
                                  "juillet", "août",    "septembre", "octobre", "novembre", "décembre"};

// A count always has a value: zero gives a row showing 0, not an absent figure. The conversion to
// double is exact up to 2^53.
std::optional<double> nombre(uint64_t n) { return static_cast<double>(n); }

// Keeps "no value" distinct from zero: the rounding runs only on a present figure, and an absent
// one passes through unchanged.
std::optional<double> appliquer(const std::optional<double>& v, double (*arrondi)(double)) {
  if (!v) return std::nullopt;
  return arrondi(*v);
}

// The pieces are views, so temporaries passed in, such as the result of code_depuis_libelle, are
// valid only until the end of the calling expression. The result is a copy that owns its
// characters.
std::string concat(std::initializer_list<std::string_view> morceaux) {
  std::string s;
  for (auto m : morceaux) s.append(m);
  return s;
}

void ligne(std::vector<LigneSynthese>& l, std::string_view rubrique, std::string code, std::string indicateur,
           std::optional<double> valeur, std::string unite = {}) {
  l.push_back(LigneSynthese{valeur, std::move(code), std::move(indicateur), std::move(unite), rubrique});
}

// The base comes first and the filled count second, the order lignes_categories subtracts in;
// swapped, the unfilled row would turn negative.
std::pair<uint64_t, uint64_t> base_et_renseignes(const Repartition& r) { return {r.base, r.renseignes}; }

// The code comes from r.code and the visible text from r.nom, so rewording the name of a measure
// leaves its codes unchanged.
void lignes_mesure(std::vector<LigneSynthese>& l, const ResultatMesure& r) {
  const std::string p = "RES_" + code_depuis_libelle(r.code);
  ligne(l, RESULTATS, p + "_N", r.nom + " : personnes mesurées aux deux bilans", nombre(r.effectif));
  ligne(l, RESULTATS, p + "_MOY_INITIALE", r.nom + " : moyenne au bilan initial",
        appliquer(r.moyenne_initiale, arrondi_dixieme), r.unite);
  ligne(l, RESULTATS, p + "_MOY_SUIVI", r.nom + " : moyenne au bilan de suivi", appliquer(r.moyenne_suivi, arrondi_dixieme),
        r.unite);
  ligne(l, RESULTATS, p + "_EVOLUTION", r.nom + " : évolution moyenne", appliquer(r.evolution, arrondi_dixieme), r.unite);
  // When the direction of progress depends on the person, the share row is left out entirely, so
  // such a measure gives four rows instead of five. This differs from a share without value, which
  // still gives its row.
  if (r.sens != SensProgres::SelonPersonne)
    ligne(l, RESULTATS, p + "_AMELIORATION", r.nom + " : part des personnes qui progressent",
          appliquer(r.part_amelioration, pourcentage_dixieme), "%");
}

}  // namespace

double arrondi_jours(double jours) { return arrondi_demi_haut(jours); }

// Scales, rounds to a whole number, then scales back. A negative half also goes up: −0.25 becomes
// −2.5, then −2, then −0.2.
double arrondi_dixieme(double x) { return arrondi_demi_haut(x * 10) / 10; }

// Multiplying by 1000 reaches the percentage and its decimal together, so the value is rounded
// only once: 2/3 gives 666.67, then 667, then 66.7.
double pourcentage_dixieme(double fraction) { return arrondi_demi_haut(fraction * 1000) / 10; }

// Only blanks and a to z are changed here; removing accents and punctuation is left to
// normaliser_texte. Two labels that differ only in case, accents or punctuation therefore get the
// same code, and must not appear under the same prefix.
std::string code_depuis_libelle(std::string_view libelle) {
  std::string s = normaliser_texte(libelle);
  for (char& c : s) {
    if (c == ' ') {
      c = '_';
    } else if (c >= 'a' && c <= 'z') {
      c = static_cast<char>(c - 'a' + 'A');
    }
  }
  return s;
}

void lignes_categories(std::vector<LigneSynthese>& lignes, std::string_view prefixe, std::string_view rubrique,
                       std::string_view titre, std::span<const Categorie> categories,
                       std::optional<std::pair<uint64_t, uint64_t>> base_renseignes) {
  for (const Categorie& c : categories)
    ligne(lignes, rubrique, concat({prefixe, "_", code_depuis_libelle(c.libelle)}), concat({titre, " : ", c.libelle}),
          nombre(c.effectif));
  // Both counts are converted before the subtraction, since an unsigned difference would wrap if
  // the filled count exceeded the base. A base of 40 with 37 filled gives 3.
  if (base_renseignes)
    ligne(lignes, rubrique, concat({prefixe, "_NON_RENSEIGNE"}), concat({titre, " : non renseigné"}),
          static_cast<double>(base_renseignes->first) - static_cast<double>(base_renseignes->second));
}

// `h` goes into the codes and `mois` into the texts, with nothing tying them together here, so the
// caller must pass a matching pair.
void lignes_maintien(std::vector<LigneSynthese>& l, std::string_view h, int mois, const MaintienRelance& m) {
  const std::string n = std::to_string(mois);
  ligne(l, MAINTIEN, concat({"MAI_", h, "_ATTENDUS"}), "Relances à " + n + " mois dues dans l'année", nombre(m.attendus));
  ligne(l, MAINTIEN, concat({"MAI_", h, "_RENSEIGNES"}), "Relances à " + n + " mois renseignées", nombre(m.renseignes));
  ligne(l, MAINTIEN, concat({"MAI_", h, "_OUI"}), "Personnes pratiquant à " + n + " mois", nombre(m.oui));
  ligne(l, MAINTIEN, concat({"MAI_", h, "_NON"}), "Personnes ne pratiquant plus à " + n + " mois", nombre(m.non));
  ligne(l, MAINTIEN, concat({"MAI_", h, "_INJOIGNABLES"}), "Personnes non joignables à " + n + " mois",
        nombre(m.injoignables));
  ligne(l, MAINTIEN, concat({"MAI_", h, "_TAUX"}),
        "Taux de maintien de l'activité à " + n + " mois (parmi les personnes jointes)",
        appliquer(m.taux, pourcentage_dixieme), "%");
}

std::vector<LigneSynthese> synthese_codee(const Indicateurs& ind) {
  std::vector<LigneSynthese> l;
  // Only a capacity hint: more rows simply make the vector grow.
  l.reserve(160);

  ligne(l, ACTIVITE, "ACT_NOUVEAUX", "Personnes accueillies pour la première fois dans l'année", nombre(ind.nouveaux));
  ligne(l, ACTIVITE, "ACT_FILE_ACTIVE", "File active (personnes accompagnées au moins un jour dans l'année)",
        nombre(ind.file_active));
  for (std::size_t m = 0; m < 12; ++m) {
    // The month number is padded to two digits so that the codes sort in calendar order: m = 0
    // gives "01", m = 9 gives "10". The closing zero is needed because concat reads the array as a
    // C string.
    const char code[] = {static_cast<char>('0' + (m + 1) / 10), static_cast<char>('0' + (m + 1) % 10), '\0'};
    ligne(l, ACTIVITE, concat({"ACT_ACCUEILS_M", code}), concat({"Nouvelles personnes accueillies en ", MOIS[m]}),
          nombre(ind.accueils_par_mois[m]));
  }
  ligne(l, ACTIVITE, "ACT_BILANS_INITIAUX", "Bilans initiaux réalisés dans l'année", nombre(ind.bilans_initiaux));
  ligne(l, ACTIVITE, "ACT_BILANS_INTERMEDIAIRES", "Bilans intermédiaires réalisés dans l'année",
        nombre(ind.bilans_intermediaires));
  ligne(l, ACTIVITE, "ACT_BILANS_FINAUX", "Bilans finaux réalisés dans l'année", nombre(ind.bilans_finaux));
  ligne(l, ACTIVITE, "ACT_NOUVEAUX_AVEC_BILAN_INITIAL", "Nouvelles personnes ayant un bilan initial",
        nombre(ind.nouveaux_avec_bilan_initial));
  ligne(l, ACTIVITE, "ACT_DELAI_BILAN_INITIAL", "Délai médian entre accueil et bilan initial",
        appliquer(ind.delai_bilan_initial, arrondi_jours), "jours");

  ligne(l, ORIENTATIONS, "ORI_TOTAL", "Orientations proposées dans l'année", nombre(ind.orientations));
  ligne(l, ORIENTATIONS, "ORI_PERSONNES", "Personnes orientées", nombre(ind.personnes_orientees));
  // These category codes share the "ORI" prefix with the fixed codes around them, so no label may
  // reduce to TOTAL, PERSONNES or RETOUR_RECU. No base is passed, hence no unfilled row.
  lignes_categories(l, "ORI", ORIENTATIONS, "Orientations vers", ind.types_orientation.categories, std::nullopt);
  ligne(l, ORIENTATIONS, "ORI_RETOUR_RECU", "Orientations avec retour du partenaire", nombre(ind.retours_recus));

  ligne(l, ASSIDUITE, "ASS_INSCRIPTIONS", "Inscriptions à un programme actives dans l'année",
        nombre(ind.inscriptions_actives));
  ligne(l, ASSIDUITE, "ASS_PERSONNES", "Personnes inscrites à un programme", nombre(ind.personnes_inscrites));
  ligne(l, ASSIDUITE, "ASS_SEANCES_PROPOSEES", "Séances proposées", nombre(ind.seances_proposees));
  ligne(l, ASSIDUITE, "ASS_SEANCES_SUIVIES", "Séances suivies", nombre(ind.seances_suivies));
  ligne(l, ASSIDUITE, "ASS_TAUX", "Taux d'assiduité (séances suivies / proposées)",
        appliquer(ind.taux_assiduite, pourcentage_dixieme), "%");
  lignes_categories(l, "ASS_CLASSE", ASSIDUITE, "Personnes dont l\u2019assiduité est", ind.classes_assiduite,
                    std::nullopt);

  ligne(l, PROFIL, "PRO_BASE", "Personnes accueillies dans l'année (base du profil)", nombre(ind.base_profil));
  ligne(l, PROFIL, "PRO_AGE_MOYEN", "Âge moyen", appliquer(ind.age_moyen, arrondi_dixieme), "ans");
  ligne(l, PROFIL, "PRO_AGE_MEDIAN", "Âge médian", appliquer(ind.age_median, arrondi_dixieme), "ans");
  // The base for ages is the profile base held by the indicators, so the pair is built by hand
  // instead of through base_et_renseignes.
  lignes_categories(l, "PRO_AGE", PROFIL, "Âge", ind.ages.categories,
                    std::pair<uint64_t, uint64_t>{ind.base_profil, ind.ages.renseignes});
  lignes_categories(l, "PRO_SEXE", PROFIL, "Sexe", ind.sexes.categories, base_et_renseignes(ind.sexes));
  lignes_categories(l, "PRO_ORIGINE", PROFIL, "Origine", ind.origines.categories, base_et_renseignes(ind.origines));
  ligne(l, PROFIL, "PRO_PATHO_AU_MOINS_UNE", "Personnes déclarant au moins une pathologie",
        nombre(ind.au_moins_une_pathologie));
  // Counted from the filled answers and not from the base, so people who gave no answer are not
  // taken for people without a pathology. With a base of 50, 45 filled and 30 with at least one,
  // this row gives 15 and the unfilled row below gives 5.
  ligne(l, PROFIL, "PRO_PATHO_AUCUNE", "Personnes ne déclarant aucune pathologie",
        static_cast<double>(ind.pathologies.renseignes) - static_cast<double>(ind.au_moins_une_pathologie));
  lignes_categories(l, "PRO_PATHO", PROFIL, "Pathologie", ind.pathologies.categories,
                    base_et_renseignes(ind.pathologies));
  lignes_categories(l, "PRO_ALD", PROFIL, "ALD", ind.ald.categories, base_et_renseignes(ind.ald));

  ligne(l, SORTIES, "SOR_TOTAL", "Sorties de parcours dans l'année", nombre(ind.sorties));
  lignes_categories(l, "SOR_MOTIF", SORTIES, "Motif de sortie", ind.motifs_sortie.categories,
                    base_et_renseignes(ind.motifs_sortie));
  ligne(l, SORTIES, "SOR_DUREE_MEDIANE", "Durée médiane du parcours", appliquer(ind.duree_parcours, arrondi_jours),
        "jours");
  ligne(l, SORTIES, "SOR_TAUX_ABANDON", "Taux d'abandon (parmi les motifs renseignés)",
        appliquer(ind.taux_abandon, pourcentage_dixieme), "%");

  ligne(l, RESULTATS, "RES_PAIRES", "Personnes avec un bilan initial et un bilan de suivi dans l'année",
        nombre(ind.paires));
  ligne(l, RESULTATS, "RES_PAIRES_FINAL", "\u2026 dont suivi = bilan final", nombre(ind.paires_final));
  for (const ResultatMesure& r : ind.resultats) lignes_mesure(l, r);

  // The three-month horizon is optional: without it its six rows are missing altogether, whereas
  // the 6 and 12 month rows are always written.
  if (ind.maintien_3) lignes_maintien(l, "3M", 3, *ind.maintien_3);
  lignes_maintien(l, "6M", 6, ind.maintien_6);
  lignes_maintien(l, "12M", 12, ind.maintien_12);
  return l;
}

std::string champ_csv(std::string_view texte) {
  // The semicolon is the separator, so a comma alone does not call for quotes. An empty text comes
  // back empty, without quotes.
  if (texte.find_first_of("\";\n\r") == std::string_view::npos) return std::string(texte);
  std::string s;
  s.reserve(texte.size() + 2);
  s.push_back('"');
  for (const char c : texte) {
    // The extra quote goes in just before the one being copied: a;"b" becomes "a;""b""".
    if (c == '"') s.push_back('"');
    s.push_back(c);
  }
  s.push_back('"');
  return s;
}
