/*
 * Gives, for each list of values, its labels together with the synonyms and stems by which free
 * text may be recognised. The words sit in constant arrays, grouped per value and then per list,
 * and `valeurs_liste` joins them to the model's labels on its first call, then serves the same
 * table. The link between a label and its words is position alone, in the list and in the value,
 * so the order of the tables here must follow the model's. Matching text against the words is left
 * to the callers.
 */
#include "noyau/reprise/listes.hpp"

#include <array>
#include <vector>

#include "noyau/base/programmation.hpp"
#include "noyau/reprise/formats.hpp"

namespace {

// A value recognised by its synonyms only.
constexpr std::span<const std::string_view> AUCUNE_RACINE;

// Synonyms (SYN) and stems (RAC) of each value, by list and value position.
// Sexe
constexpr std::string_view SYN_SEXE_0[] = {
    "f", "femme", "feminin", "fem", "fille", "mme", "madame", "female", "w"};
// Synonyms are written in small letters without accents, and with a blank in place of an
// apostrophe or hyphen ("garcon", "perte d autonomie", "soi meme"). A new entry should keep that
// form, to stay comparable in the same way as its neighbours.
constexpr std::string_view SYN_SEXE_1[] = {
    "h", "m", "homme", "masculin", "masc", "garcon", "mr", "monsieur", "male"};
// The same word may mean different things from list to list: "x" is "Non précisé" here but "Oui"
// in the two yes/no style lists below. Words therefore make sense only together with their list.
constexpr std::string_view SYN_SEXE_2[] = {"non precise", "np", "autre", "inconnu", "nsp", "x"};
// OuiNon
constexpr std::string_view SYN_OUINON_0[] = {"oui", "o", "yes", "y", "1", "x", "vrai", "true", "ok"};
// Digits are words like any other here: "0" stands for "Non" and "1", above, for "Oui".
constexpr std::string_view SYN_OUINON_1[] = {"non", "n", "no", "0", "faux", "false"};
// Origine
constexpr std::string_view SYN_ORIGINE_0[] = {
    "prescription", "prescription medicale", "ordonnance", "sur ordonnance", "sport sur ordonnance",
    "prescrit", "medecin", "pap", "aps"};
// The '=' that opens some stems, as in "=dr", belongs to the string and is handed on as it is;
// nothing in these tables strips or interprets it.
constexpr std::string_view RAC_ORIGINE_0[] = {
    "prescri", "ordonnance", "medecin", "medical", "generaliste", "docteur", "=dr"};
constexpr std::string_view SYN_ORIGINE_1[] = {
    "orientation", "oriente", "professionnel", "orientation professionnel", "orientation par un professionnel"};
// "emploi" is a stem here, and also under "Autre" for the exit reasons and under "Autre structure"
// for the orientation types, so changing it in one list leaves the others as they were.
constexpr std::string_view RAC_ORIGINE_1[] = {
    "orient", "professionnel", "kine", "infirm", "social", "assistant", "ccas", "travail", "emploi", "dietet",
    "pharmac", "hopital", "clinique", "partenaire", "psy"};
constexpr std::string_view SYN_ORIGINE_2[] = {
    "demarche personnelle", "spontane", "spontanee", "libre", "acces libre", "soi meme", "personnelle",
    "perso", "bouche a oreille", "internet"};
constexpr std::string_view RAC_ORIGINE_2[] = {
    "spontan", "personnel", "perso", "libre", "bouche", "internet", "famille", "ami", "presse", "affiche",
    "forum", "site"};
constexpr std::string_view SYN_ORIGINE_3[] = {"autre", "autres"};
constexpr std::string_view RAC_ORIGINE_3[] = {"autre"};
// Pathologie
constexpr std::string_view SYN_PATHOLOGIE_0[] = {
    "aucune", "aucun", "rien", "neant", "ras", "sans", "pas de pathologie", "aucune pathologie",
    "sans pathologie", "non"};
// The list's first value, "Aucune", has synonyms but no stems; its row in the table below uses the
// empty span.
constexpr std::string_view SYN_PATHOLOGIE_1[] = {"surpoids", "obesite", "obese", "surcharge ponderale"};
constexpr std::string_view RAC_PATHOLOGIE_1[] = {"obes", "surpoids", "ponder", "=imc"};
constexpr std::string_view SYN_PATHOLOGIE_2[] = {"diabete", "diabete type 2", "dt2", "dt1", "diabete type 1"};
constexpr std::string_view RAC_PATHOLOGIE_2[] = {"diab", "=dt1", "=dt2"};
constexpr std::string_view SYN_PATHOLOGIE_3[] = {"hta", "hypertension", "hypertension arterielle", "tension"};
// "hypertension arterielle" contains "hypertens" and "tension" from this value, but also "arter"
// from the next one. It is listed whole as a synonym here, which ties it to this value without
// relying on stems.
constexpr std::string_view RAC_PATHOLOGIE_3[] = {"=hta", "hypertens", "tension"};
constexpr std::string_view SYN_PATHOLOGIE_4[] = {
    "cardio vasculaire", "maladie cardio vasculaire", "cardiopathie", "avc", "infarctus"};
constexpr std::string_view RAC_PATHOLOGIE_4[] = {
    "cardi", "coronar", "infarct", "=avc", "arter", "vascul", "aomi"};
constexpr std::string_view SYN_PATHOLOGIE_5[] = {"cancer", "cancers", "oncologie"};
constexpr std::string_view RAC_PATHOLOGIE_5[] = {"cancer", "tumeur", "onco", "leucem", "lymphom", "carcinom"};
constexpr std::string_view SYN_PATHOLOGIE_6[] = {
    "bpco", "asthme", "respiratoire", "insuffisance respiratoire"};
// "insuffisance respiratoire" contains "respir" and also "insuffis", a stem of the last value; the
// full synonym above settles it for this one.
constexpr std::string_view RAC_PATHOLOGIE_6[] = {"=bpco", "asthm", "respir", "pulmon", "emphysem"};
constexpr std::string_view SYN_PATHOLOGIE_7[] = {
    "lombalgie", "arthrose", "tms", "mal de dos", "fibromyalgie", "douleurs chroniques", "osteo articulaire"};
constexpr std::string_view RAC_PATHOLOGIE_7[] = {
    "lomb", "arthr", "rhumat", "=dos", "articul", "osteo", "fibromyal", "douleur", "=tms", "rachi",
    "polyarth", "spondyl"};
constexpr std::string_view SYN_PATHOLOGIE_8[] = {
    "sante mentale", "depression", "anxiete", "trouble psychique"};
constexpr std::string_view RAC_PATHOLOGIE_8[] = {
    "depress", "anxi", "psych", "mental", "schizo", "bipol", "burn"};
constexpr std::string_view SYN_PATHOLOGIE_9[] = {"parkinson", "sclerose en plaques", "sep", "neurologique"};
constexpr std::string_view RAC_PATHOLOGIE_9[] = {
    "parkinson", "scleros", "=sep", "epilep", "neuro", "alzheimer"};
constexpr std::string_view SYN_PATHOLOGIE_10[] = {
    "perte d autonomie", "chutes", "fragilite", "prevention des chutes"};
constexpr std::string_view RAC_PATHOLOGIE_10[] = {"chute", "autonom", "fragil", "sarcop", "vieilliss"};
constexpr std::string_view SYN_PATHOLOGIE_11[] = {"autre", "autre maladie chronique", "autres"};
// Broad stems such as "chroniq" and "insuffis" also occur inside phrases that belong to more
// precise values: "douleurs chroniques" is a synonym of value 7.
constexpr std::string_view RAC_PATHOLOGIE_11[] = {
    "autre", "chroniq", "insuffis", "renal", "vih", "hepat", "thyro", "cholesterol"};
// TypeBilan
constexpr std::string_view SYN_TYPEBILAN_0[] = {
    "initial", "initiale", "init", "i", "t0", "j0", "entree", "debut", "bilan initial", "bilan d entree", "1",
    "b1", "bi"};
constexpr std::string_view RAC_TYPEBILAN_0[] = {"initi", "entree", "debut"};
// Two numberings meet in this list: "t0", "t1", "t2" count from zero while "1", "2", "3" and "b1",
// "b2", "b3" count from one. So "t1" is the intermediate assessment, but "1" and "b1" are the
// initial one.
constexpr std::string_view SYN_TYPEBILAN_1[] = {
    "intermediaire", "inter", "mi parcours", "t1", "suivi", "2", "b2", "bilan intermediaire"};
constexpr std::string_view RAC_TYPEBILAN_1[] = {"interm", "milieu", "=mi", "suivi"};
constexpr std::string_view SYN_TYPEBILAN_2[] = {
    "final", "finale", "fin", "sortie", "t2", "3", "b3", "bilan final", "bilan de sortie", "bf"};
constexpr std::string_view RAC_TYPEBILAN_2[] = {"final", "=fin", "sortie", "dernier"};
// MotifSortie
constexpr std::string_view SYN_MOTIFSORTIE_0[] = {
    "parcours termine", "termine", "fin de parcours", "fin", "objectif atteint", "complet", "parcours complet"};
// "=fin" carries the mark while "financ", a stem of the last value, starts with the same three
// letters; "fin" is also a full synonym of this value.
constexpr std::string_view RAC_MOTIFSORTIE_0[] = {
    "termin", "=fin", "achev", "objectif", "complet", "autonome"};
constexpr std::string_view SYN_MOTIFSORTIE_1[] = {"abandon", "arret", "perdu de vue", "pdv", "desistement"};
// "arret" means giving up here, but "Non" in the list of practice answers; "perdu de vue" likewise
// sits here and under "Non joignable".
constexpr std::string_view RAC_MOTIFSORTIE_1[] = {
    "abandon", "arret", "perdu", "desist", "plus venu", "motivation"};
constexpr std::string_view SYN_MOTIFSORTIE_2[] = {"reorientation", "reoriente", "relais"};
constexpr std::string_view RAC_MOTIFSORTIE_2[] = {"reorient", "relais", "club", "association"};
constexpr std::string_view SYN_MOTIFSORTIE_3[] = {
    "raison medicale", "medical", "sante", "hospitalisation", "blessure"};
constexpr std::string_view RAC_MOTIFSORTIE_3[] = {
    "medic", "sante", "hospital", "bless", "malad", "operat", "deces"};
constexpr std::string_view SYN_MOTIFSORTIE_4[] = {"demenagement", "demenage"};
constexpr std::string_view RAC_MOTIFSORTIE_4[] = {"demenag"};
constexpr std::string_view SYN_MOTIFSORTIE_5[] = {"autre", "autres"};
constexpr std::string_view RAC_MOTIFSORTIE_5[] = {"autre", "emploi", "travail", "horaire", "financ"};
// Pratique
constexpr std::string_view SYN_PRATIQUE_0[] = {
    "oui", "o", "actif", "active", "pratique", "en activite", "yes", "1", "x", "pratique reguliere"};
// "inactif" contains "actif" and "inactive" contains "active". All four are marked with '=' in
// this list, unlike "regulier" and "continue".
constexpr std::string_view RAC_PRATIQUE_0[] = {"=actif", "=active", "regulier", "continue"};
constexpr std::string_view SYN_PRATIQUE_1[] = {
    "non", "n", "inactif", "inactive", "arret", "no", "0", "ne pratique plus"};
constexpr std::string_view RAC_PRATIQUE_1[] = {"=inactif", "=inactive", "arret"};
// "non joignable" begins with "non", a synonym of the previous value, so the two are kept as
// separate whole entries.
constexpr std::string_view SYN_PRATIQUE_2[] = {
    "non joignable", "injoignable", "sans reponse", "pas de reponse", "perdu de vue", "nsp", "repondeur"};
constexpr std::string_view RAC_PRATIQUE_2[] = {"joign", "reponse", "perdu", "repondeur"};
// TypeOrientation
constexpr std::string_view SYN_TYPEORIENTATION_0[] = {
    "programme de la kavel", "programme", "kavel", "interne", "programme interne", "creneau kavel", "atelier"};
constexpr std::string_view RAC_TYPEORIENTATION_0[] = {
    "programme", "=kavel", "interne", "atelier", "creneau", "maison"};
constexpr std::string_view SYN_TYPEORIENTATION_1[] = {
    "club", "association", "asso", "club partenaire", "association partenaire", "club sportif"};
// "club" is also a stem of "Réorientation" among the exit reasons, where it tells why someone left
// rather than where they were sent.
constexpr std::string_view RAC_TYPEORIENTATION_1[] = {
    "club", "asso", "federat", "section", "sportif", "salle"};
constexpr std::string_view SYN_TYPEORIENTATION_2[] = {
    "professionnel de sante", "kine", "kinesitherapeute", "medecin", "dieteticien", "psychologue", "infirmier"};
constexpr std::string_view RAC_TYPEORIENTATION_2[] = {
    "kine", "medecin", "dietet", "psycho", "infirm", "sante", "podolog", "ergo"};
constexpr std::string_view SYN_TYPEORIENTATION_3[] = {
    "autre", "autre structure", "autres", "centre social", "ccas"};
constexpr std::string_view RAC_TYPEORIENTATION_3[] = {
    "autre", "centre", "social", "ccas", "mairie", "emploi"};

// The words of one value, as views on the constant arrays above, which last for the whole program.
// No label is held, so nothing in a row says which value it describes except its position.
struct Reconnaissance {
  std::span<const std::string_view> synonymes;
  std::span<const std::string_view> racines;
};

// Rows follow the order of the model's labels, and the labels in the trailing comments help to
// compare them by eye. No synonym stands under two values of the same list, a property to keep
// when adding words, since a repeated one would no longer designate a single value.
constexpr Reconnaissance RECONNAISSANCE_SEXE[] = {
    {SYN_SEXE_0, AUCUNE_RACINE},  // Femme
    {SYN_SEXE_1, AUCUNE_RACINE},  // Homme
    {SYN_SEXE_2, AUCUNE_RACINE},  // Non précisé
};
constexpr Reconnaissance RECONNAISSANCE_OUINON[] = {
    {SYN_OUINON_0, AUCUNE_RACINE},  // Oui
    {SYN_OUINON_1, AUCUNE_RACINE},  // Non
};
constexpr Reconnaissance RECONNAISSANCE_ORIGINE[] = {
    {SYN_ORIGINE_0, RAC_ORIGINE_0},  // Prescription médicale
    {SYN_ORIGINE_1, RAC_ORIGINE_1},  // Orientation par un professionnel
    {SYN_ORIGINE_2, RAC_ORIGINE_2},  // Démarche personnelle
    {SYN_ORIGINE_3, RAC_ORIGINE_3},  // Autre
};
// The number in each array name is the row's position, from 0 to 11. Inserting a value in the
// middle therefore means shifting the rows that follow, in step with the model.
constexpr Reconnaissance RECONNAISSANCE_PATHOLOGIE[] = {
    {SYN_PATHOLOGIE_0, AUCUNE_RACINE},  // Aucune
    {SYN_PATHOLOGIE_1, RAC_PATHOLOGIE_1},  // Surpoids / obésité
    {SYN_PATHOLOGIE_2, RAC_PATHOLOGIE_2},  // Diabète
    {SYN_PATHOLOGIE_3, RAC_PATHOLOGIE_3},  // Hypertension artérielle
    {SYN_PATHOLOGIE_4, RAC_PATHOLOGIE_4},  // Maladie cardio-vasculaire
    {SYN_PATHOLOGIE_5, RAC_PATHOLOGIE_5},  // Cancer
    {SYN_PATHOLOGIE_6, RAC_PATHOLOGIE_6},  // Maladie respiratoire chronique
    {SYN_PATHOLOGIE_7, RAC_PATHOLOGIE_7},  // Maladie ostéo-articulaire / douleurs chroniques
    {SYN_PATHOLOGIE_8, RAC_PATHOLOGIE_8},  // Santé mentale
    {SYN_PATHOLOGIE_9, RAC_PATHOLOGIE_9},  // Maladie neurologique
    {SYN_PATHOLOGIE_10, RAC_PATHOLOGIE_10},  // Perte d'autonomie / chutes
    {SYN_PATHOLOGIE_11, RAC_PATHOLOGIE_11},  // Autre maladie chronique
};
constexpr Reconnaissance RECONNAISSANCE_TYPEBILAN[] = {
    {SYN_TYPEBILAN_0, RAC_TYPEBILAN_0},  // Initial
    {SYN_TYPEBILAN_1, RAC_TYPEBILAN_1},  // Intermédiaire
    {SYN_TYPEBILAN_2, RAC_TYPEBILAN_2},  // Final
};
constexpr Reconnaissance RECONNAISSANCE_MOTIFSORTIE[] = {
    {SYN_MOTIFSORTIE_0, RAC_MOTIFSORTIE_0},  // Parcours terminé
    {SYN_MOTIFSORTIE_1, RAC_MOTIFSORTIE_1},  // Abandon
    {SYN_MOTIFSORTIE_2, RAC_MOTIFSORTIE_2},  // Réorientation
    {SYN_MOTIFSORTIE_3, RAC_MOTIFSORTIE_3},  // Raison médicale
    {SYN_MOTIFSORTIE_4, RAC_MOTIFSORTIE_4},  // Déménagement
    {SYN_MOTIFSORTIE_5, RAC_MOTIFSORTIE_5},  // Autre
};
constexpr Reconnaissance RECONNAISSANCE_PRATIQUE[] = {
    {SYN_PRATIQUE_0, RAC_PRATIQUE_0},  // Oui
    {SYN_PRATIQUE_1, RAC_PRATIQUE_1},  // Non
    {SYN_PRATIQUE_2, RAC_PRATIQUE_2},  // Non joignable
};
constexpr Reconnaissance RECONNAISSANCE_TYPEORIENTATION[] = {
    {SYN_TYPEORIENTATION_0, RAC_TYPEORIENTATION_0},  // Programme de la Kavel
    {SYN_TYPEORIENTATION_1, RAC_TYPEORIENTATION_1},  // Club ou association partenaire
    {SYN_TYPEORIENTATION_2, RAC_TYPEORIENTATION_2},  // Professionnel de santé
    {SYN_TYPEORIENTATION_3, RAC_TYPEORIENTATION_3},  // Autre structure
};

// Indexed by the numeric value of `ListeValeurs`, so there must be one entry per variant, in the
// order of the enumeration. Two entries swapped here would give each list the other's words.
constexpr std::span<const Reconnaissance> RECONNAISSANCES[] = {
    RECONNAISSANCE_SEXE,      RECONNAISSANCE_OUINON,      RECONNAISSANCE_ORIGINE,  RECONNAISSANCE_PATHOLOGIE,
    RECONNAISSANCE_TYPEBILAN, RECONNAISSANCE_MOTIFSORTIE, RECONNAISSANCE_PRATIQUE, RECONNAISSANCE_TYPEORIENTATION,
};

}  // namespace

// The returned span views a table that is built once and kept until the program ends, so callers
// may hold on to it.
std::span<const ValeurListe> valeurs_liste(ListeValeurs liste) {
  // The labels are the model's, joined once to their synonyms and stems.
  static const auto VALEURS = [] {
    // The array takes its size from the enumeration, giving each list its own vector at the index
    // used for `RECONNAISSANCES`.
    std::array<std::vector<ValeurListe>, nombre_variantes<ListeValeurs>()> v;
    for (const ListeValeurs l : toutes_variantes<ListeValeurs>()) {
      const auto libelles = libelles_liste(l);
      const auto reconnaissances = RECONNAISSANCES[static_cast<std::size_t>(l)];
      // Checked before the loop, which uses one index for both sequences: the three rows for
      // "Sexe" require exactly three labels, and a fourth label in the model would be read against
      // a row that does not exist. The test compares counts, not meanings, so two swapped rows
      // pass it.
      if (libelles.size() != reconnaissances.size()) erreur_programmation("une liste sans ses synonymes");
      for (std::size_t i = 0; i < libelles.size(); ++i) {
        // Position `i` is what joins the two sides: label 1 of the "Sexe" list receives the words
        // of `SYN_SEXE_1`, "h", "m", "homme" and so on, with an empty span of stems.
        v[static_cast<std::size_t>(l)].push_back(
            ValeurListe{libelles[i], reconnaissances[i].synonymes, reconnaissances[i].racines});
      }
    }
    return v;
  }();
  // The first call pays for building all the lists; later ones come down to this indexing. The
  // argument must be a real variant, as it is used directly as an index.
  return VALEURS[static_cast<std::size_t>(liste)];
}
