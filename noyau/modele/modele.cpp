/*
 * Holds the rules shared by the record types: French labels for enum values, the list of
 * switched-off modules, the choice and order of one person's records, the reasons a letter cannot
 * be written, and a one-line summary. The selecting functions filter a vector, then sort the
 * pointers they kept, leaving the records where they are. Those pointers are valid only while the
 * source vector lives and is not reallocated. Module state is kept as text, and both its readers
 * and its writer go through `lire_module`, so the accepted spellings are defined once.
 */
#include "noyau/modele/modele.hpp"

#include <algorithm>

#include "noyau/modele/noms.hpp"
#include "noyau/texte/unicode.hpp"

Date date_par_defaut() {
  // Built on the first call and then reused. The conversion is unwrapped without a test because
  // its arguments are constants naming a real day.
  static const Date d = *Date::depuis_amj(2027, 1, 1);
  return d;
}

// ---------------------------------------------------------------------------------------------
// Labels

namespace {

// Uses the enumerator's value as the index into its label table, with no run-time check, so `e`
// must be a declared value. The assertion compares sizes only: labels in the wrong order would
// still compile.
template <class E, std::size_t N>
std::string_view libelle_de(const std::array<std::string_view, N>& libelles, E e) {
  static_assert(N == nombre_variantes<E>(), "one label per value");
  return libelles[static_cast<std::size_t>(e)];
}

constexpr std::array<std::string_view, 3> LIBELLES_MODELE = {
    "Standard", "Parcours APA ARS Auvergne-Rhône-Alpes", "Personnalisé"};
constexpr std::array<std::string_view, 3> LIBELLES_SEXE = {"Femme", "Homme", "Non précisé"};
constexpr std::array<std::string_view, 4> LIBELLES_ORIGINE = {
    "Prescription médicale", "Orientation par un professionnel", "Démarche personnelle", "Autre"};
// The size is written out, so raising it without adding a text would satisfy the assertion in
// `libelle_de` and leave an empty label at the end. New labels go at the position of their
// enumerator.
constexpr std::array<std::string_view, 12> LIBELLES_PATHOLOGIE = {
    "Aucune",
    "Surpoids / obésité",
    "Diabète",
    "Hypertension artérielle",
    "Maladie cardio-vasculaire",
    "Cancer",
    "Maladie respiratoire chronique",
    "Maladie ostéo-articulaire / douleurs chroniques",
    "Santé mentale",
    "Maladie neurologique",
    "Perte d'autonomie / chutes",
    "Autre maladie chronique",
};
constexpr std::array<std::string_view, 6> LIBELLES_MOTIF_SORTIE = {
    "Parcours terminé", "Abandon", "Réorientation", "Raison médicale", "Déménagement", "Autre"};
constexpr std::array<std::string_view, 3> LIBELLES_REPONSE = {"Oui", "Non", "Non joignable"};
constexpr std::array<std::string_view, 3> LIBELLES_TYPE_BILAN = {"Initial", "Intermédiaire", "Final"};
constexpr std::array<std::string_view, 4> LIBELLES_TYPE_ORIENTATION = {
    "Programme de la Kavel", "Club ou association partenaire", "Professionnel de santé",
    "Autre structure"};
constexpr std::array<std::string_view, 2> LIBELLES_CIVILITE = {"Madame", "Monsieur"};
constexpr std::array<std::string_view, 4> LIBELLES_PROFESSION = {
    "Médecin généraliste", "Médecin spécialiste", "Masseur-kinésithérapeute",
    "Autre professionnel de santé"};
constexpr std::array<std::string_view, 3> LIBELLES_TYPE_COURRIER = {
    "Courrier d'accueil", "Demande de renouvellement", "Courrier de fin de parcours"};

}  // namespace

std::string_view libelle_modele_parcours(ModeleParcours m) { return libelle_de(LIBELLES_MODELE, m); }
std::string_view libelle_sexe(Sexe s) { return libelle_de(LIBELLES_SEXE, s); }
std::string_view libelle_origine(Origine o) { return libelle_de(LIBELLES_ORIGINE, o); }
std::string_view libelle_pathologie(Pathologie p) { return libelle_de(LIBELLES_PATHOLOGIE, p); }
std::string_view libelle_motif_sortie(MotifSortie m) { return libelle_de(LIBELLES_MOTIF_SORTIE, m); }
std::string_view libelle_reponse(Reponse r) { return libelle_de(LIBELLES_REPONSE, r); }
std::string_view libelle_type_bilan(TypeBilan t) { return libelle_de(LIBELLES_TYPE_BILAN, t); }
std::string_view libelle_type_orientation(TypeOrientation t) {
  return libelle_de(LIBELLES_TYPE_ORIENTATION, t);
}
std::string_view libelle_civilite(Civilite c) { return libelle_de(LIBELLES_CIVILITE, c); }
std::string_view libelle_profession(Profession p) { return libelle_de(LIBELLES_PROFESSION, p); }
std::string_view libelle_type_courrier(TypeCourrier t) { return libelle_de(LIBELLES_TYPE_COURRIER, t); }

// ---------------------------------------------------------------------------------------------
// Optional modules

std::optional<Module> lire_module(std::string_view entree) {
  const std::string_view t = sans_espaces_autour(entree);
  // Every recognised form is plain ASCII, and no character outside ASCII lower-cases to an
  // ASCII letter they use (the Kelvin sign gives "k", which none of them holds; U+0130 gives a
  // letter followed by a combining mark). So any byte outside ASCII means no module, and ASCII
  // lower-casing is then the Unicode one.
  if (t.size() > 13) return std::nullopt;
  // Thirteen is the length of "prescripteurs", the longest accepted form. The length test just
  // before keeps the loop within this array.
  char minuscules[13];
  for (std::size_t i = 0; i < t.size(); ++i) {
    // Where `char` is signed, a byte outside ASCII would be negative and slip past the comparison
    // with 0x80 without this cast.
    const unsigned char c = static_cast<unsigned char>(t[i]);
    if (c >= 0x80) return std::nullopt;
    minuscules[i] = static_cast<char>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
  }
  // The array has no terminating zero, so the view needs its explicit length. An empty entry gives
  // an empty view, which matches no form.
  const std::string_view m(minuscules, t.size());
  if (m == "medecin" || m == "prescripteur" || m == "prescripteurs") return Module::Prescripteurs;
  if (m == "financeur" || m == "financeurs") return Module::Financeurs;
  return std::nullopt;
}

void activer_module(Parametres& parametres, Module module, bool actif) {
  auto& liste = parametres.modules_desactives;
  // Removes each spelling of the module, whichever way it is being switched, so that enabling
  // leaves none and disabling ends with exactly one. With "medecin" and "Prescripteurs" both
  // listed, both go. Entries that `lire_module` does not recognise compare unequal and are kept.
  std::erase_if(liste, [module](const std::string& e) { return lire_module(e) == module; });
  if (actif) return;
  // The name added must be one that `lire_module` recognises; otherwise a later call could not
  // remove it and `modules_actifs` would ignore it.
  liste.emplace_back(nom_variante(module));
  // std::string compares as unsigned bytes, a shorter text first on a common prefix.
  if (liste.size() >= 2) std::sort(liste.begin(), liste.end());
}

void activer_module(Dossier& dossier, Module module, bool actif) {
  activer_module(dossier.parametres, module, actif);
}

// Starts from the type's default flags and only ever clears them, so repeated entries do no harm
// and unknown ones have no effect.
ModulesActifs modules_actifs(const std::vector<std::string>& modules_desactives) {
  ModulesActifs actifs;
  for (const std::string& e : modules_desactives) {
    const auto m = lire_module(e);
    if (m == Module::Prescripteurs) actifs.prescripteurs = false;
    if (m == Module::Financeurs) actifs.financeurs = false;
  }
  return actifs;
}

// ---------------------------------------------------------------------------------------------
// Assessments

namespace {

// Orders by date, then by id for the same day. Sorting and the scans of `bilan_initial_et_suivi`
// share it, so they agree on which assessment comes first.
bool bilan_avant(const Bilan* a, const Bilan* b) {
  if (a->date != b->date) return a->date < b->date;
  return a->id < b->id;
}

}  // namespace

void trier_bilans_de_personne(std::vector<const Bilan*>& bilans) {
  std::stable_sort(bilans.begin(), bilans.end(), bilan_avant);
}

std::vector<const Bilan*> bilans_de(const std::vector<Bilan>& bilans, uint32_t personne) {
  std::vector<const Bilan*> siens;
  for (const Bilan& b : bilans) {
    // Takes the address of the element itself, since the loop variable is a reference; a copy here
    // would leave dangling pointers.
    if (b.personne == personne) siens.push_back(&b);
  }
  if (siens.size() >= 2) trier_bilans_de_personne(siens);
  return siens;
}

std::vector<const Bilan*> bilans_de(const Dossier& dossier, uint32_t personne) {
  return bilans_de(dossier.bilans, personne);
}

// Gives the earliest initial assessment and the follow-up to compare it with. The list is not
// filtered by person, so it must hold one person's assessments, in any order, without null
// pointers.
std::pair<const Bilan*, const Bilan*> bilan_initial_et_suivi(std::span<const Bilan* const> bilans) {
  // One pass each, without copying: the first of a stable sort is the smallest key met first,
  // the last is the largest key met last.
  const Bilan* initial = nullptr;
  for (const Bilan* b : bilans) {
    if (b->type_bilan == TypeBilan::Initial && (initial == nullptr || bilan_avant(b, initial))) {
      initial = b;
    }
  }
  // Without an initial assessment there is no starting point, so no follow-up is returned even
  // when later assessments exist.
  if (initial == nullptr) return {nullptr, nullptr};
  const Bilan* final_ = nullptr;
  const Bilan* intermediaire = nullptr;
  for (const Bilan* b : bilans) {
    // The follow-up must fall on a strictly later day: an assessment dated the same day as the
    // initial one is passed over whatever its id.
    if (b->type_bilan == TypeBilan::Initial || b->date <= initial->date) continue;
    // A reference to the pointer itself, so the update below writes to whichever of the two slots
    // fits the type.
    const Bilan*& dernier = b->type_bilan == TypeBilan::Final ? final_ : intermediaire;
    if (dernier == nullptr || !bilan_avant(b, dernier)) dernier = b;
  }
  // A final assessment wins even over a later intermediate one: with an initial in January, a
  // final in March and an intermediate in June, the pair is January and March.
  return {initial, final_ != nullptr ? final_ : intermediaire};
}

// ---------------------------------------------------------------------------------------------
// Orientations

void trier_orientations_par_date(std::vector<const Orientation*>& orientations) {
  // Compares dates only, with no id to separate equal ones, so orientations of the same day keep
  // the order they arrived in. This depends on the sort being stable.
  std::stable_sort(orientations.begin(), orientations.end(),
                   [](const Orientation* a, const Orientation* b) { return a->date < b->date; });
}

std::vector<const Orientation*> orientations_de(const std::vector<Orientation>& orientations,
                                                uint32_t personne) {
  std::vector<const Orientation*> siennes;
  for (const Orientation& o : orientations) {
    if (o.personne == personne) siennes.push_back(&o);
  }
  if (siennes.size() >= 2) trier_orientations_par_date(siennes);
  return siennes;
}

// ---------------------------------------------------------------------------------------------
// Prescribers and prescriptions

std::string nom_complet(const Prescripteur& p) {
  // Each part is trimmed before joining, then the whole once more: if one part is empty, the
  // joining blank is left at an end and the last trim removes it. Both empty gives an empty text.
  std::string nom(sans_espaces_autour(p.prenom));
  nom += ' ';
  nom += sans_espaces_autour(p.nom);
  return std::string(sans_espaces_autour(nom));
}

std::string libelle_prescripteur(const Prescripteur& p) {
  return est_medecin(p.profession) ? "Dr " + nom_complet(p) : nom_complet(p);
}

// Appends to `sortie` without clearing it, so a caller can build a longer key or reuse a buffer.
// The surname comes first, the reverse of `nom_complet`, so that sorting goes by surname.
void ajouter_cle_tri_nom(std::string& sortie, const Prescripteur& p) {
  // Not trimmed once joined: an empty surname leaves the key starting with the blank, so that
  // prescriber sorts before every name. Each part folded on its own gives what the joined text
  // would: the blank ends a word either way.
  ajouter_minuscules_sans_accents(sortie, sans_espaces_autour(p.nom));
  sortie += ' ';
  ajouter_minuscules_sans_accents(sortie, sans_espaces_autour(p.prenom));
}

std::string cle_tri_nom(const Prescripteur& p) {
  std::string cle;
  ajouter_cle_tri_nom(cle, p);
  return cle;
}

void trier_prescriptions_par_date(std::vector<const Prescription*>& prescriptions) {
  std::stable_sort(prescriptions.begin(), prescriptions.end(),
                   [](const Prescription* a, const Prescription* b) {
                     // The id settles prescriptions of the same day, so their order does not
                     // depend on their place in the source vector unless ids repeat.
                     if (a->date != b->date) return a->date < b->date;
                     return a->id < b->id;
                   });
}

std::vector<const Prescription*> prescriptions_de(const std::vector<Prescription>& prescriptions,
                                                  uint32_t personne) {
  std::vector<const Prescription*> siennes;
  for (const Prescription& p : prescriptions) {
    if (p.personne == personne) siennes.push_back(&p);
  }
  if (siennes.size() >= 2) trier_prescriptions_par_date(siennes);
  return siennes;
}

// Returns the message to show, or nothing when the letter can be written. The messages are
// literals, so the view outlives the call.
std::optional<std::string_view> motif_courrier_impossible(const Dossier& dossier, uint32_t personne,
                                                          TypeCourrier type, Date aujourdhui) {
  // Stays empty both for a person who has no exit date and for an id that is not found, so an
  // unknown person is treated as not having left.
  std::optional<Date> sortie;
  for (const Personne& p : dossier.personnes) {
    if (p.id == personne) {
      sortie = p.date_sortie;
      break;
    }
  }
  if (type == TypeCourrier::CourrierFinDeParcours) {
    if (!sortie) return "La personne n'est pas sortie du parcours.";
    // The exit day itself counts as past here and in the last test below. With the exit dated
    // today, the end letter is allowed and the two others are refused; with the exit dated
    // tomorrow, it is the reverse, given a prescription.
    if (*sortie > aujourdhui) return "La sortie du parcours n'a pas encore eu lieu.";
    return std::nullopt;
  }
  // One prescription of any date is enough. This is tested before the exit, so a person who has
  // left and has no prescription gets the message about the prescription.
  const bool prescrite = std::any_of(dossier.prescriptions.begin(), dossier.prescriptions.end(),
                                     [personne](const Prescription& p) { return p.personne == personne; });
  if (!prescrite) return "Ajoutez d'abord la prescription.";
  if (sortie && *sortie <= aujourdhui) return "La personne est sortie du parcours.";
  return std::nullopt;
}

// ---------------------------------------------------------------------------------------------
// Summary

std::string resume_dossier(const Dossier& dossier) {
  struct Partie {
    std::size_t nombre;
    const char* singulier;
    const char* pluriel;
  };
  // The order of these rows is the order of the text, and each row carries both of its forms
  // because the plural of "séance émargée" changes two words.
  const Partie parties[] = {
      {dossier.personnes.size(), "personne", "personnes"},
      {dossier.bilans.size(), "bilan", "bilans"},
      {dossier.programmes.size(), "programme", "programmes"},
      {dossier.inscriptions.size(), "inscription", "inscriptions"},
      {dossier.seances.size(), "séance émargée", "séances émargées"},
      {dossier.orientations.size(), "orientation", "orientations"},
  };
  std::string resume;
  for (const Partie& p : parties) {
    // Empty collections are left out, so the singular test below never meets a zero. Two people,
    // no assessment and one programme give "2 personnes, 1 programme".
    if (p.nombre == 0) continue;
    // The separator goes before a part, and only once something is written, so skipped rows leave
    // no stray comma.
    if (!resume.empty()) resume += ", ";
    resume += std::to_string(p.nombre);
    resume += ' ';
    resume += p.nombre == 1 ? p.singulier : p.pluriel;
  }
  if (resume.empty()) resume = "aucune donnée";
  return resume;
}
