/*
 * Describes, as constant data, the four tables an import workbook may hold: their sheet names,
 * their columns and, for each column, the accepted headers, help text, kind of value and
 * destination field. Four private builders assemble these descriptions, and the public functions
 * hand out all of them or the one asked for. The descriptions refer to the constant arrays at the
 * top instead of copying them. The remaining functions turn tables, fields and value lists into
 * text. Nothing here reads a workbook.
 */
#include "noyau/reprise/formats.hpp"

#include <array>

#include "noyau/base/programmation.hpp"
#include "noyau/modele/mesures.hpp"

namespace {

constexpr NatureColonne TEXTE{NatureColonne::Texte};
constexpr NatureColonne IDENTIFIANT{NatureColonne::Identifiant};
constexpr NatureColonne DATE{NatureColonne::Date};
constexpr NatureColonne DATE_OU_ANNEE{NatureColonne::DateOuAnnee};
// The second member asks for a whole number; it is used for the counts of sessions, while measures
// take theirs from the measure table.
constexpr NatureColonne ENTIER{NatureColonne::Nombre, true};
// The false is the whole-number flag, which has no bearing on a list; the third member says which
// list the values come from.
constexpr NatureColonne liste(ListeValeurs l) { return NatureColonne{NatureColonne::Liste, false, l}; }

// These names keep the last two flags of a column readable. Both are plain booleans side by side,
// so swapping them would compile without a word.
constexpr bool OBLIGATOIRE = true;
constexpr bool FACULTATIF = false;
constexpr bool MODELE = true;
constexpr bool HORS_MODELE = false;

constexpr std::string_view AIDE_NOM =
    "Facultatif. Sert uniquement à repérer les doublons ; jamais repris dans le rapport.";

// Sheet names.
constexpr std::string_view FEUILLES_BENEFICIAIRES[] = {
    "beneficiaires", "beneficiaire", "participants", "personnes", "usagers", "patients", "adherents",
    "inscrits", "suivi", "accueil", "file active", "liste"};
// Sheet names and headers are written in lower case, without accents or punctuation; a new entry
// must keep that form.
constexpr std::string_view FEUILLES_BILANS[] = {
    "bilans", "bilan", "tests", "evaluations", "evaluation", "mesures", "bilans physiques",
    "condition physique"};
// Covers attendance as well as enrolment names, because one row of this table carries both the
// enrolment and its session counts.
constexpr std::string_view FEUILLES_SEANCES[] = {
    "seances", "seance", "assiduite", "presences", "programmes", "programme", "inscriptions", "emargement",
    "creneaux"};
constexpr std::string_view FEUILLES_ORIENTATIONS[] = {
    "orientations", "orientation", "partenaires", "relais", "passerelles"};

// Header names of the columns, by table and column number.
constexpr std::string_view ALIAS_BENEFICIAIRES_1[] = {
    "identifiant", "id", "identifiant beneficiaire", "id beneficiaire", "n dossier", "numero dossier",
    "numero de dossier", "dossier", "code beneficiaire", "code", "n", "no", "numero", "num", "ref",
    "reference", "matricule"};
// The number at the end of each array is the column's rank in its table, counted from 1. Inserting
// a column in the middle means renumbering the arrays that follow, or the names no longer match
// the ranks.
constexpr std::string_view ALIAS_BENEFICIAIRES_2[] = {
    "nom", "nom de famille", "nom beneficiaire", "nom d usage", "nom usage"};
constexpr std::string_view ALIAS_BENEFICIAIRES_3[] = {"prenom", "prenoms"};
// Headers are listed as they read once accents and signs are gone: "Né(e) le" becomes "ne e le".
constexpr std::string_view ALIAS_BENEFICIAIRES_4[] = {
    "date de naissance", "naissance", "ddn", "date naissance", "ne le", "nee le", "ne e le", "date de naiss",
    "dob"};
// Kept apart from the date of birth, since a workbook may have both columns; each feeds its own
// field.
constexpr std::string_view ALIAS_BENEFICIAIRES_5[] = {"annee de naissance", "annee naissance"};
// "h f" and "f h" stand for headers such as "H/F", with the slash turned into a space.
constexpr std::string_view ALIAS_BENEFICIAIRES_6[] = {
    "sexe", "genre", "h f", "f h", "sexe h f", "sexe f h", "civilite"};
// "date d inscription" is also a header of the sessions table, where it means the start of an
// enrolment. The same words lead to different fields depending on the table.
constexpr std::string_view ALIAS_BENEFICIAIRES_7[] = {
    "date d accueil", "date accueil", "accueil", "date d entree", "date entree", "entree",
    "date d inscription", "date inscription", "inscription", "date premier rdv", "date 1er rdv",
    "premier accueil", "date de premier contact", "date d arrivee", "date premier accueil"};
constexpr std::string_view ALIAS_BENEFICIAIRES_8[] = {
    "origine", "origine de l accueil", "origine de l orientation", "orienteur", "adresse par",
    "orientation par", "oriente par", "provenance", "mode d entree", "mode d arrivee", "venu par", "canal",
    "type d entree"};
// The unnumbered headers, such as "pathologie" or "maladie", belong to the first of the three
// columns; the second and third need a rank or a word such as "autre" or "associee".
constexpr std::string_view ALIAS_BENEFICIAIRES_9[] = {
    "pathologie 1", "pathologie", "pathologies", "pathologie principale", "maladie", "maladie chronique",
    "maladies chroniques", "affection", "motif medical", "pathologie declaree"};
constexpr std::string_view ALIAS_BENEFICIAIRES_10[] = {
    "pathologie 2", "pathologie secondaire", "autre pathologie", "2e pathologie", "pathologie associee"};
constexpr std::string_view ALIAS_BENEFICIAIRES_11[] = {"pathologie 3", "3e pathologie"};
constexpr std::string_view ALIAS_BENEFICIAIRES_12[] = {
    "ald", "affection longue duree", "affection de longue duree", "en ald", "statut ald"};
// "date de fin" and "date fin" mean the end of the whole follow-up here, but the end of one
// programme in the sessions table.
constexpr std::string_view ALIAS_BENEFICIAIRES_13[] = {
    "date de sortie", "date sortie", "sortie", "date fin de parcours", "date de fin de parcours",
    "fin de parcours", "date de fin", "date fin"};
constexpr std::string_view ALIAS_BENEFICIAIRES_14[] = {
    "motif de sortie", "motif sortie", "raison de sortie", "raison sortie", "motif fin", "motif de fin",
    "motif de fin de parcours", "cause de sortie"};
// This list and the next two are the same nine wordings with 3, 6 and 12 months. A wording added
// to one belongs in all three, otherwise one follow-up would be recognised and its neighbours not.
constexpr std::string_view ALIAS_BENEFICIAIRES_15[] = {
    "pratique a 3 mois", "suivi 3 mois", "suivi a 3 mois", "activite a 3 mois", "relance 3 mois",
    "maintien 3 mois", "3 mois", "m3", "pratique 3 mois"};
constexpr std::string_view ALIAS_BENEFICIAIRES_16[] = {
    "pratique a 6 mois", "suivi 6 mois", "suivi a 6 mois", "activite a 6 mois", "relance 6 mois",
    "maintien 6 mois", "6 mois", "m6", "pratique 6 mois"};
constexpr std::string_view ALIAS_BENEFICIAIRES_17[] = {
    "pratique a 12 mois", "suivi 12 mois", "suivi a 12 mois", "activite a 12 mois", "relance 12 mois",
    "maintien 12 mois", "12 mois", "m12", "pratique 12 mois"};
// Numbering starts at 2 in this table and the two after it, because their first column is the
// shared `ID_BENEFICIAIRE`.
constexpr std::string_view ALIAS_BILANS_2[] = {
    "type de bilan", "type bilan", "type", "bilan", "nature du bilan", "etape", "temps"};
// The bare "date" is accepted in the assessments, sessions and orientations tables, where it means
// the assessment, the start and the orientation respectively. The persons table, with several
// dates of its own, does not accept it.
constexpr std::string_view ALIAS_BILANS_3[] = {
    "date du bilan", "date bilan", "date", "date de realisation", "date evaluation", "date de l evaluation"};
constexpr std::string_view ALIAS_BILANS_4[] = {
    "intervenant", "evaluateur", "enseignant apa", "eapa", "professionnel", "realise par", "educateur"};
constexpr std::string_view ALIAS_BILANS_5[] = {"poids", "poids kg", "masse", "masse corporelle"};
// "taille" alone is the person's height. Waist size, in the next list, needs "tour", "perimetre"
// or the abbreviation "tt".
constexpr std::string_view ALIAS_BILANS_6[] = {"taille", "taille cm", "stature", "hauteur"};
constexpr std::string_view ALIAS_BILANS_7[] = {
    "tour de taille", "tour taille", "tt", "perimetre abdominal", "perimetre ombilical"};
constexpr std::string_view ALIAS_BILANS_8[] = {
    "test de marche 6 min", "test de marche de 6 minutes", "marche 6 min", "marche 6 minutes", "tm6", "tm6m",
    "tdm6", "6mwt", "distance 6 min", "test 6 minutes", "test marche"};
constexpr std::string_view ALIAS_BILANS_9[] = {
    "assis debout 30 s", "assis debout 30s", "assis debout", "test assis debout", "lever de chaise",
    "lever de chaise 30 s", "30 s chair stand", "chair stand", "sit to stand", "sts", "30 sec chair"};
constexpr std::string_view ALIAS_BILANS_10[] = {
    "equilibre unipodal", "appui unipodal", "station unipodale", "unipodal", "equilibre", "test d equilibre"};
constexpr std::string_view ALIAS_BILANS_11[] = {
    "force de prehension", "prehension", "handgrip", "hand grip", "grip", "dynamometre", "force de la main"};
constexpr std::string_view ALIAS_BILANS_12[] = {
    "score ricci gagnon", "ricci gagnon", "ricci et gagnon", "score ricci", "ricci",
    "questionnaire ricci gagnon"};
// The column expects minutes per week, whatever the header says: "niveau d activite" is accepted
// too, but its cells are still read as a number.
constexpr std::string_view ALIAS_BILANS_13[] = {
    "activite physique min semaine", "activite physique", "minutes d activite", "minutes activite physique",
    "ap hebdomadaire", "ap min semaine", "temps d activite physique", "min semaine", "niveau d activite"};
constexpr std::string_view ALIAS_BILANS_14[] = {
    "temps assis", "temps assis h j", "sedentarite", "temps sedentaire", "heures assis", "temps passe assis"};
// "activite" names a programme here, whereas "activite physique" in the assessments is a duration.
constexpr std::string_view ALIAS_SEANCES_2[] = {
    "programme", "creneau", "activite", "atelier", "groupe", "cycle", "nom du programme"};
constexpr std::string_view ALIAS_SEANCES_3[] = {
    "date de debut", "date debut", "debut", "date d inscription", "date inscription", "date", "du"};
// "au" pairs with "du" in the list of start dates, for sheets that give a period as two short
// columns.
constexpr std::string_view ALIAS_SEANCES_4[] = {"date de fin", "date fin", "fin", "au"};
// An unqualified "nb seances" counts as sessions offered, not attended; "presences" and "nb
// presences", in the next list, are attended ones.
constexpr std::string_view ALIAS_SEANCES_5[] = {
    "seances proposees", "seances prevues", "nb seances prevues", "nombre de seances prevues", "prevues",
    "proposees", "seances programmees", "nb seances"};
constexpr std::string_view ALIAS_SEANCES_6[] = {
    "seances suivies", "seances realisees", "nb seances suivies", "nombre de seances suivies", "suivies",
    "realisees", "presences", "nb presences", "seances effectuees"};
constexpr std::string_view ALIAS_ORIENTATIONS_2[] = {
    "date d orientation", "date orientation", "date", "oriente le"};
// "orientation" is accepted both as a sheet name and as the header of this column, which holds the
// kind of orientation and not its date.
constexpr std::string_view ALIAS_ORIENTATIONS_3[] = {
    "type d orientation", "type orientation", "orientation", "orientation vers", "oriente vers", "type",
    "vers"};
// "structure" means the receiving partner here, not the organisation keeping the workbook.
constexpr std::string_view ALIAS_ORIENTATIONS_4[] = {
    "partenaire", "nom du partenaire", "structure", "structure d accueil", "club", "organisme"};
constexpr std::string_view ALIAS_ORIENTATIONS_5[] = {
    "retour recu", "retour", "retour du partenaire", "retour partenaire", "confirmation",
    "prise en charge confirmee"};
// The identifier column shared by the three tables that refer to a person: the persons'
// identifier aliases, with the person-specific ones first.
constexpr std::string_view ALIAS_ID_BENEFICIAIRE[] = {
    "identifiant beneficiaire", "identifiant", "id beneficiaire", "id", "n dossier", "numero dossier",
    "numero de dossier", "dossier", "code beneficiaire", "code", "n", "no", "numero", "num", "ref",
    "reference", "matricule"};

// Placed first in the assessments, sessions and orientations tables, and required there because it
// is the link between a row and its person. Its headers are the same set as those of the persons'
// own identifier, in another order; a header added to one list should be added to the other, or
// the two sides of the link would not be recognised alike.
constexpr FormatColonne ID_BENEFICIAIRE = {
    "Identifiant bénéficiaire",
    ALIAS_ID_BENEFICIAIRE,
    "Identifiant du bénéficiaire, identique à celui de la feuille Bénéficiaires.",
    IDENTIFIANT,
    ChampImport::IdBeneficiaire,
    OBLIGATOIRE,
    MODELE};

// A measure column: a number, whole exactly when the measure table says so.
FormatColonne colonne_mesure(std::string_view libelle, std::span<const std::string_view> alias,
                             std::string_view aide, Mesure m) {
  // The label, help and header list are passed as views, so they must be constants that outlive
  // the description. The destination field carries the measure itself, which lets the ten measure
  // columns share this one function. They are all optional, since an assessment rarely includes
  // every test.
  return {libelle,
          alias,
          aide,
          NatureColonne{NatureColonne::Nombre, description_mesure(m).entier},
          ChampImport::de_mesure(m),
          FACULTATIF,
          MODELE};
}

// Seventeen columns, of which only the identifier and the date of first welcome are required. The
// members follow the order of the structure: columns, sheet title, accepted sheet names, table.
// Sixteen columns belong to the model; the year of birth does not, because the date of birth
// column already accepts a year alone, and it is kept for workbooks that have a separate column.
FormatTable format_beneficiaires() {
  return {
      {
          {"Identifiant", ALIAS_BENEFICIAIRES_1,
           "Code unique de la personne (ex. B-0001). Évitez le numéro de sécurité sociale.", IDENTIFIANT,
           ChampImport::Identifiant, OBLIGATOIRE, MODELE},
          {"Nom (facultatif)", ALIAS_BENEFICIAIRES_2, AIDE_NOM, TEXTE, ChampImport::Nom, FACULTATIF, MODELE},
          {"Prénom (facultatif)", ALIAS_BENEFICIAIRES_3, AIDE_NOM, TEXTE, ChampImport::Prenom, FACULTATIF,
           MODELE},
          {"Date de naissance", ALIAS_BENEFICIAIRES_4,
           "Date de naissance (jj/mm/aaaa) ou seulement l'année (aaaa).", DATE_OU_ANNEE,
           ChampImport::Naissance, FACULTATIF, MODELE},
          {"Année de naissance", ALIAS_BENEFICIAIRES_5,
           "Année de naissance seule, lue quand la date de naissance est vide.", DATE_OU_ANNEE,
           ChampImport::AnneeNaissance, FACULTATIF, HORS_MODELE},
          {"Sexe", ALIAS_BENEFICIAIRES_6, "Femme, Homme ou Non précisé.", liste(ListeValeurs::Sexe),
           ChampImport::Sexe, FACULTATIF, MODELE},
          {"Date d'accueil", ALIAS_BENEFICIAIRES_7, "Date du premier accueil à la Kavel (jj/mm/aaaa).", DATE,
           ChampImport::Accueil, OBLIGATOIRE, MODELE},
          {"Origine", ALIAS_BENEFICIAIRES_8,
           "Comment la personne est arrivée : prescription, orientation par un professionnel, démarche "
           "personnelle, autre.",
           liste(ListeValeurs::Origine), ChampImport::Origine, FACULTATIF, MODELE},
          {"Pathologie 1", ALIAS_BENEFICIAIRES_9,
           "Pathologie principale déclarée, dans la liste (ou « Aucune »). Pas de diagnostic en texte libre.",
           liste(ListeValeurs::Pathologie), ChampImport::Pathologie1, FACULTATIF, MODELE},
          {"Pathologie 2", ALIAS_BENEFICIAIRES_10, "Deuxième pathologie déclarée, si besoin.",
           liste(ListeValeurs::Pathologie), ChampImport::Pathologie2, FACULTATIF, MODELE},
          {"Pathologie 3", ALIAS_BENEFICIAIRES_11, "Troisième pathologie déclarée, si besoin.",
           liste(ListeValeurs::Pathologie), ChampImport::Pathologie3, FACULTATIF, MODELE},
          {"ALD", ALIAS_BENEFICIAIRES_12, "Affection de longue durée : Oui ou Non.",
           liste(ListeValeurs::OuiNon), ChampImport::Ald, FACULTATIF, MODELE},
          {"Date de sortie", ALIAS_BENEFICIAIRES_13,
           "Date de fin du parcours. Laisser vide si la personne est toujours accompagnée.", DATE,
           ChampImport::Sortie, FACULTATIF, MODELE},
          {"Motif de sortie", ALIAS_BENEFICIAIRES_14,
           "Parcours terminé, abandon, réorientation, raison médicale, déménagement, autre.",
           liste(ListeValeurs::MotifSortie), ChampImport::MotifSortie, FACULTATIF, MODELE},
          {"Pratique à 3 mois", ALIAS_BENEFICIAIRES_15,
           "Trois mois après la sortie, la personne pratique-t-elle une activité physique régulière ? Oui, "
           "Non ou Non joignable.",
           liste(ListeValeurs::Pratique), ChampImport::Relance3, FACULTATIF, MODELE},
          {"Pratique à 6 mois", ALIAS_BENEFICIAIRES_16,
           "Six mois après la sortie, la personne pratique-t-elle une activité physique régulière ? Oui, Non "
           "ou Non joignable.",
           liste(ListeValeurs::Pratique), ChampImport::Relance6, FACULTATIF, MODELE},
          {"Pratique à 12 mois", ALIAS_BENEFICIAIRES_17, "Même question, douze mois après la sortie.",
           liste(ListeValeurs::Pratique), ChampImport::Relance12, FACULTATIF, MODELE},
      },
      "Bénéficiaires",
      FEUILLES_BENEFICIAIRES,
      TableImport::Beneficiaires};
}

// Four descriptive columns, then ten measures. The identifier, the type and the date are required.
// A new measure needs its own header list and one more `colonne_mesure` line, with the unit stated
// in the label so that people filling in the sheet know what is expected.
FormatTable format_bilans() {
  return {{
              ID_BENEFICIAIRE,
              {"Type de bilan", ALIAS_BILANS_2, "Initial, Intermédiaire ou Final.",
               liste(ListeValeurs::TypeBilan), ChampImport::TypeBilan, OBLIGATOIRE, MODELE},
              {"Date du bilan", ALIAS_BILANS_3, "Date à laquelle le bilan a été réalisé (jj/mm/aaaa).", DATE,
               ChampImport::DateBilan, OBLIGATOIRE, MODELE},
              {"Intervenant", ALIAS_BILANS_4, "Initiales ou nom de l'intervenant (facultatif).", TEXTE,
               ChampImport::Intervenant, FACULTATIF, MODELE},
              colonne_mesure("Poids (kg)", ALIAS_BILANS_5, "Poids en kilogrammes.", Mesure::Poids),
              colonne_mesure("Taille (cm)", ALIAS_BILANS_6,
                             "Taille en centimètres (sert au calcul de l'IMC).", Mesure::Taille),
              colonne_mesure("Tour de taille (cm)", ALIAS_BILANS_7, "Périmètre abdominal en centimètres.",
                             Mesure::TourTaille),
              colonne_mesure("Test de marche 6 min (m)", ALIAS_BILANS_8,
                             "Distance parcourue en 6 minutes, en mètres.", Mesure::Marche6),
              colonne_mesure("Assis-debout 30 s (nombre)", ALIAS_BILANS_9,
                             "Nombre de levers de chaise en 30 secondes.", Mesure::AssisDebout),
              colonne_mesure("Équilibre unipodal (s)", ALIAS_BILANS_10,
                             "Temps tenu sur une jambe, en secondes.", Mesure::Equilibre),
              colonne_mesure("Force de préhension (kg)", ALIAS_BILANS_11,
                             "Meilleure mesure au dynamomètre, en kilogrammes.", Mesure::Prehension),
              colonne_mesure("Score Ricci-Gagnon", ALIAS_BILANS_12,
                             "Score au questionnaire d'activité physique de Ricci et Gagnon.",
                             Mesure::RicciGagnon),
              colonne_mesure("Activité physique (min/semaine)", ALIAS_BILANS_13,
                             "Minutes d'activité physique modérée à intense par semaine (déclaratif).",
                             Mesure::Activite),
              colonne_mesure("Temps assis (h/jour)", ALIAS_BILANS_14,
                             "Temps passé assis par jour, en heures (sédentarité).", Mesure::TempsAssis),
          },
          "Bilans",
          FEUILLES_BILANS,
          TableImport::Bilans};
}

// The programme's name is optional although it is what an enrolment refers to: rows without one
// are gathered under `PROGRAMME_SANS_NOM`. The start date is required, while an empty end date
// means the programme is still running. Both counts must be whole numbers.
FormatTable format_seances() {
  return {
      {
          ID_BENEFICIAIRE,
          {"Programme", ALIAS_SEANCES_2, "Nom du programme ou du créneau (ex. Marche nordique mardi).", TEXTE,
           ChampImport::Programme, FACULTATIF, MODELE},
          {"Date de début", ALIAS_SEANCES_3, "Date de la première séance prévue.", DATE, ChampImport::Debut,
           OBLIGATOIRE, MODELE},
          {"Date de fin", ALIAS_SEANCES_4, "Date de la dernière séance (vide si le programme continue).",
           DATE, ChampImport::Fin, FACULTATIF, MODELE},
          {"Séances proposées", ALIAS_SEANCES_5, "Nombre de séances proposées à la personne sur la période.",
           ENTIER, ChampImport::Prevues, FACULTATIF, MODELE},
          {"Séances suivies", ALIAS_SEANCES_6, "Nombre de séances auxquelles la personne a participé.",
           ENTIER, ChampImport::Suivies, FACULTATIF, MODELE},
      },
      "Séances",
      FEUILLES_SEANCES,
      TableImport::Seances};
}

// The date and the type are required with the identifier; the partner's name stays free text. The
// reply is limited to yes or no, unlike the follow-up questions of the persons table, which also
// allow a third answer.
FormatTable format_orientations() {
  return {
      {
          ID_BENEFICIAIRE,
          {"Date d'orientation", ALIAS_ORIENTATIONS_2, "Date à laquelle l'orientation a été proposée.", DATE,
           ChampImport::DateOrientation, OBLIGATOIRE, MODELE},
          {"Type d'orientation", ALIAS_ORIENTATIONS_3,
           "Programme de la Kavel, club ou association partenaire, professionnel de santé, autre structure.",
           liste(ListeValeurs::TypeOrientation), ChampImport::TypeOrientation, OBLIGATOIRE, MODELE},
          {"Partenaire", ALIAS_ORIENTATIONS_4, "Nom du club, de l'association ou du professionnel.", TEXTE,
           ChampImport::Partenaire, FACULTATIF, MODELE},
          {"Retour reçu", ALIAS_ORIENTATIONS_5,
           "Le partenaire a-t-il confirmé la prise en charge ? Oui ou Non.", liste(ListeValeurs::OuiNon),
           ChampImport::Retour, FACULTATIF, MODELE},
      },
      "Orientations",
      FEUILLES_ORIENTATIONS,
      TableImport::Orientations};
}

}  // namespace

std::string_view forme_textuelle(TableImport table) { return nom_variante(table); }

// Fields other than measures give their variant name as it is. A measure gives its name in
// brackets, which keeps it distinct from the others: a stored name "abc" becomes "Mesure(Abc)".
std::string forme_textuelle(ChampImport champ) {
  const auto m = champ.mesure();
  if (!m) return std::string(nom_variante(champ.genre()));
  // The value name of a measure is its stored name with a capital first letter.
  std::string s = "Mesure(";
  s += nom_variante(*m);
  // "Mesure(" has seven characters, so index 7 is the first letter of the measure's name. The
  // arithmetic holds only if that letter is an unaccented lower-case one: 'a' - 'a' + 'A' gives
  // 'A'.
  s[7] = static_cast<char>(s[7] - 'a' + 'A');
  s += ')';
  return s;
}

std::span<const std::string_view> libelles_liste(ListeValeurs liste) {
  // Built once, at the first call, and kept until the program ends, so the returned span stays
  // valid for callers that hold on to it.
  static const auto LIBELLES = [] {
    // One slot per value of `ListeValeurs`, filled by the calls below. A new value gets its slot
    // automatically but stays an empty list until a `remplir` line is added for it.
    std::array<std::vector<std::string_view>, nombre_variantes<ListeValeurs>()> l;
    // Labels are stored as views: each label function must return text that lasts as long as this
    // table. Their order is that of the values passed in.
    auto remplir = [&](ListeValeurs v, auto libelle, auto valeurs) {
      for (const auto e : valeurs) l[static_cast<std::size_t>(v)].push_back(libelle(e));
    };
    remplir(ListeValeurs::Sexe, libelle_sexe, toutes_variantes<Sexe>());
    // Yes and no are picked by hand from `Reponse`, while `Pratique` below takes every one of its
    // values. A value added to that enumeration would therefore appear in the follow-up list but
    // not in this one.
    remplir(ListeValeurs::OuiNon, libelle_reponse, std::array{Reponse::Oui, Reponse::Non});
    remplir(ListeValeurs::Origine, libelle_origine, toutes_variantes<Origine>());
    remplir(ListeValeurs::Pathologie, libelle_pathologie, toutes_variantes<Pathologie>());
    remplir(ListeValeurs::TypeBilan, libelle_type_bilan, toutes_variantes<TypeBilan>());
    remplir(ListeValeurs::MotifSortie, libelle_motif_sortie, toutes_variantes<MotifSortie>());
    remplir(ListeValeurs::Pratique, libelle_reponse, toutes_variantes<Reponse>());
    remplir(ListeValeurs::TypeOrientation, libelle_type_orientation, toutes_variantes<TypeOrientation>());
    return l;
  }();
  return LIBELLES[static_cast<std::size_t>(liste)];
}

// Returns fresh descriptions at each call, which the caller may change or move from without
// affecting the next call. The persons come first, followed by the three tables that refer to
// them.
std::vector<FormatTable> formats_import() {
  std::vector<FormatTable> formats;
  formats.reserve(4);
  formats.push_back(format_beneficiaires());
  formats.push_back(format_bilans());
  formats.push_back(format_seances());
  formats.push_back(format_orientations());
  return formats;
}

FormatTable format_de_table(TableImport table) {
  // The temporary vector lives until the loop ends, so taking its elements by reference is valid
  // and the match can be moved out.
  for (FormatTable& f : formats_import()) {
    // The element is a reference, so without the move the return would copy the whole description,
    // columns included.
    if (f.table == table) return std::move(f);
  }
  // Reached only when no format carries the requested table, for instance a table value added
  // without its builder in `formats_import`. No value is returned after this call, so it must not
  // come back.
  erreur_programmation("chaque format définit les quatre tables");
}
