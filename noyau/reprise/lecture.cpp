/*
 * Reads the cells of one imported sheet into typed values: dates, births, texts, list choices,
 * yes/no answers and numbers. A reader finds its cell through the column mapping, parses it,
 * checks its plausibility and returns a value, nothing, or a refusal that has already been noted.
 * The shared state is `LectureTable`: its mapping, columns and current date must be set before a
 * field is read, while its notes and interpretations grow as rows are read. Separate helpers pick
 * the rows worth reading and bring identifiers to a comparable form.
 */
#include "noyau/reprise/lecture.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "noyau/affichage/format.hpp"
#include "noyau/affichage/nombres_tapes.hpp"
#include "noyau/base/programmation.hpp"
#include "noyau/modele/mesures.hpp"
#include "noyau/modele/noms.hpp"
#include "noyau/reprise/dates_cellules.hpp"
#include "noyau/reprise/libelles.hpp"
#include "noyau/reprise/listes.hpp"
#include "noyau/reprise/normalisation.hpp"
#include "noyau/suivi/bilans.hpp"
#include "noyau/texte/unicode.hpp"

namespace {

// Has static storage because `cellule_du_champ` returns its address; a local cell would leave
// callers with a dangling pointer.
const ValeurCellule CELLULE_VIDE{CelluleVide{}};

// Relies on a default-built `ChampLu` having the `Absent` issue, which `exiger_date` needs to tell
// an empty cell from a refused one.
template <class T>
ChampLu<T> absent() {
  return ChampLu<T>{};
}
template <class T>
ChampLu<T> lu(T valeur) {
  return ChampLu<T>{ChampLu<T>::Lu, std::move(valeur)};
}
// The `T{}` is a filler, so callers must test `issue` before using `valeur`.
template <class T>
ChampLu<T> refuse() {
  return ChampLu<T>{ChampLu<T>::Refuse, T{}};
}

// Takes views, so temporaries may be passed freely: they live until the call ends, and the result
// owns its own copy.
std::string concatener(std::initializer_list<std::string_view> morceaux) {
  std::string s;
  for (const std::string_view m : morceaux) s.append(m);
  return s;
}

// ---------------------------------------------------------------------------------------------
// Lists

// The comparison forms of the lists' labels, computed once.
const std::vector<std::string>& formes_libelles(ListeValeurs liste) {
  // Built on the first call and kept for the whole run, so the returned references stay valid.
  // Each vector follows the order of `valeurs_liste`, and `lire_champ_liste` counts on this to
  // pair a form with its value by index.
  static const auto FORMES = [] {
    std::array<std::vector<std::string>, nombre_variantes<ListeValeurs>()> f;
    for (const ListeValeurs l : toutes_variantes<ListeValeurs>()) {
      for (const ValeurListe& v : valeurs_liste(l)) f[static_cast<std::size_t>(l)].push_back(normaliser(v.libelle));
    }
    return f;
  }();
  return FORMES[static_cast<std::size_t>(liste)];
}

// A root is written in one of three ways: with a leading "=" it must equal a whole word, with a
// space inside it is a phrase, and otherwise it is the beginning of a word. The "=" and the space
// are therefore syntax in the lists, not text to find.
bool racine_trouvee(std::string_view racine, std::string_view forme, const std::vector<std::string_view>& mots) {
  if (racine.starts_with('=')) {
    const std::string entier = singulier(racine.substr(1));
    return std::find(mots.begin(), mots.end(), entier) != mots.end();
  }
  if (racine.find(' ') != std::string_view::npos) {
    // A phrase beginning at a word.
    const std::string cadre = concatener({" ", forme, " "});
    // The added blanks force the match to start at a word, but its end stays free: the root "mal
    // de do" is found in " mal de dos ", while "al de dos" is not.
    return cadre.find(concatener({" ", racine})) != std::string::npos;
  }
  const std::string debut = singulier(racine);
  return std::any_of(mots.begin(), mots.end(), [&](std::string_view mot) { return mot.starts_with(debut); });
}

// Counts a repeated reading instead of listing it again: the same field, cell text and retained
// label raise `nombre` on the first entry. The pointer is used before any `push_back`, which could
// move the entries.
void noter_interpretation(LectureTable& lecture, Interpretation nouvelle) {
  if (Interpretation* deja = lecture.index_interpretations.trouver(lecture.interpretations, nouvelle)) {
    ++deja->nombre;
    return;
  }
  lecture.interpretations.push_back(std::move(nouvelle));
}

// ---------------------------------------------------------------------------------------------
// Numbers

// Why a cell is not a number.
constexpr std::string_view PAS_UN_NOMBRE = "ce n'est pas un nombre";

// Entries must be in lower case and without blanks, since they are compared with the compacted,
// lower-cased text. Their order is free because the longest match wins.
constexpr std::array<std::string_view, 19> SUFFIXES_UNITES = {
    "kg", "cm", "m", "s", "sec", "min", "mn", "h", "km", "pt", "pts", "point", "points", "lever", "levers",
    "rep", "reps", "%", "°"};

// A text cell without the unit that ends it, when lower-casing keeps the byte positions ("82,5
// kg", "12 levers"); its white space stays, since blanks may group thousands there. A text that
// is only a unit becomes empty.
std::string_view sans_unite(std::string_view brut) {
  std::string compact;  // the text without white space
  compact.reserve(brut.size());
  for (std::size_t pos = 0; pos < brut.size();) {
    const std::size_t debut = pos;
    if (!est_espace_blanc(decoder_utf8(brut, pos))) compact.append(brut.substr(debut, pos - debut));
  }
  const std::string bas = minuscules(compact);
  // A change of length would mean that byte counts taken in `bas` no longer apply to `compact`, so
  // the text is given back whole.
  if (bas.size() != compact.size()) return brut;
  std::size_t retire = 0;
  // Keeps the longest unit that fits: "12 reps" ends with "s" and with "reps", and removing the
  // shorter one would leave "12 rep", which is no number.
  for (const std::string_view suffixe : SUFFIXES_UNITES) {
    if (suffixe.size() > retire && std::string_view(bas).ends_with(suffixe)) retire = suffixe.size();
  }
  if (retire == 0) return brut;
  // The text up to the unit's first byte: past the bytes kept before it.
  std::size_t gardes = compact.size() - retire;
  std::size_t pos = 0;
  // Walks the original text until the kept bytes are used up, skipping blanks, which were not
  // counted. For "82,5 kg" the compact text has 6 bytes and the unit 2, so 4 are kept; they are
  // used up after "82,5", and "k" at byte 5 ends the result as "82,5 " with its trailing blank.
  while (pos < brut.size()) {
    const std::size_t debut = pos;
    if (est_espace_blanc(decoder_utf8(brut, pos))) continue;
    const std::size_t octets = pos - debut;
    if (gardes < octets) return brut.substr(0, debut);
    gardes -= octets;
  }
  return brut;  // not expected: the unit lies within the text
}

// A bound or a reading in a note, as the screens write numbers, with its unit agreeing with it:
// "1 000 m", "1 lever".
std::string nombre_et_unite(double valeur, std::string_view unite) {
  std::string s = texte_lecture(valeur);
  if (!unite.empty()) s.append(concatener({" ", unite_accordee(valeur, unite)}));
  return s;
}

}  // namespace

// ---------------------------------------------------------------------------------------------

Interpretation* IndexInterpretations::trouver(std::vector<Interpretation>& liste, const Interpretation& cle) {
  // Positions recorded for a longer list could point past the end of a shorter one, so the index
  // is rebuilt from the start.
  if (liste.size() < indexees_) {  // not expected: the list only grows
    positions_.clear();
    indexees_ = 0;
  }
  // Catches up with the entries added since the last call, so code that appends to the list need
  // not touch the index. `emplace` keeps the first position if a key occurs twice. Positions are
  // stored rather than pointers because the vector may move its entries when it grows.
  for (; indexees_ < liste.size(); ++indexees_) {
    const Interpretation& i = liste[indexees_];
    positions_.emplace(std::make_tuple(i.champ, i.valeur, i.retenue), indexees_);
  }
  const auto it = positions_.find(std::make_tuple(cle.champ, cle.valeur, cle.retenue));
  // The pointer leads into `liste` and holds only until that list is next extended.
  return it == positions_.end() ? nullptr : &liste[it->second];
}

// Keeps the rows under the header that have a filled cell in at least one mapped column other than
// the two identifier fields. A row holding just an identifier is dropped, and a mapping with no
// other column gives no rows at all.
std::vector<LigneDonnees> lignes_de_donnees(std::span<const std::vector<ValeurCellule>> lignes,
                                            uint32_t premiere_ligne, const Correspondance& correspondance) {
  std::vector<std::size_t> colonnes;
  for (const auto& [champ, colonne] : correspondance.colonnes) {
    if (champ != ChampImport::Identifiant && champ != ChampImport::IdBeneficiaire) colonnes.push_back(colonne);
  }
  std::vector<LigneDonnees> donnees;
  if (colonnes.empty()) return donnees;
  for (std::size_t i = correspondance.ligne_entete + 1; i < lignes.size(); ++i) {
    const std::vector<ValeurCellule>& ligne = lignes[i];
    // A row may be shorter than the mapping expects, hence the size test before the cell is looked
    // at.
    const bool remplie = std::any_of(colonnes.begin(), colonnes.end(),
                                     [&](std::size_t c) { return c < ligne.size() && !cellule_vide(ligne[c]); });
    if (!remplie) continue;
    // The number shown to the user is the first row's number plus the index: with `premiere_ligne`
    // 3 and index 4 it is 7. The sum is made in 64 bits and then capped, so it cannot wrap round
    // to a small number.
    const uint64_t numero = uint64_t{premiere_ligne} + i;
    donnees.push_back({i, static_cast<uint32_t>(std::min<uint64_t>(numero, UINT32_MAX))});
  }
  return donnees;
}

// Gives identifiers typed differently one common key: "0012" and the number-like "12" both become
// "12", while "a012" becomes "A012" and keeps its zero because it is not all digits. An empty cell
// gives an empty key.
std::string identifiant_canonique(const ValeurCellule& cellule) {
  const std::string brut = texte_brut_cellule(cellule);
  std::string cle = espaces_simples(majuscules(sans_espaces_autour(brut)));
  if (!cle.empty() && que_des_chiffres(cle)) {
    const std::size_t premier = cle.find_first_not_of('0');
    // A text made of zeros alone has no other digit to start from; it becomes "0" rather than an
    // empty key, which would look like a missing identifier.
    cle = premier == std::string::npos ? "0" : cle.substr(premier);
  }
  return cle;
}

// The quotation brings its own leading blank and is empty when there is nothing to quote, so
// callers can insert it straight after a word. A text holding a social-security number is left out
// entirely, which keeps it out of the notes.
std::string citer_valeur(const ValeurCellule& cellule) {
  const std::optional<std::string> texte = texte_cellule(cellule);
  if (!texte || contient_numero_secu(*texte)) return std::string();
  std::size_t pos = 0;
  // Advances by decoded characters, not bytes, so the cut at 40 cannot split an accented letter.
  // The ellipsis appears when text remains after the cut.
  for (int n = 0; n < 40 && pos < texte->size(); ++n) decoder_utf8(*texte, pos);
  std::string s = " « ";
  s.append(*texte, 0, pos);
  if (pos < texte->size()) s += "…";
  s += " »";
  return s;
}

void noter_ecart(std::vector<Ecart>& ecarts, const LigneLue& ligne, std::string texte) {
  ecarts.push_back(Ecart{std::string(ligne.feuille), ligne.identifiant, std::move(texte), ligne.ligne});
}

// `message` and `consequence` come without a final full stop, which is added here.
void noter_refus(LectureTable& lecture, const LigneLue& ligne, std::string_view message,
                 std::string_view consequence) {
  // A message that already contains " : " is joined with a semicolon, so that the sentence does
  // not have two colons: "X : un nombre entier est attendu ; …", but "X dans le futur : …".
  const std::string_view separateur = message.find(" : ") != std::string_view::npos ? " ;" : " :";
  noter_ecart(lecture.ecarts, ligne, concatener({message, separateur, " ", consequence, "."}));
}

// The reference leads into `lecture.colonnes`, so that vector must not change while it is in use.
// Asking for a field outside the table's format is a programming error, not a fault of the
// workbook.
const FormatColonne& colonne_du_champ(const LectureTable& lecture, ChampImport champ) {
  for (const FormatColonne& c : lecture.colonnes) {
    if (c.champ == champ) return c;
  }
  erreur_programmation("un champ lu sans colonne dans le format de sa table");
}

// A null pointer means that the field has no mapped column; a row too short to reach its column
// gives the shared empty cell instead. Callers must test for null before dereferencing.
const ValeurCellule* cellule_du_champ(const LectureTable& lecture, const LigneLue& ligne, ChampImport champ) {
  const auto it = lecture.correspondance.colonnes.find(champ);
  if (it == lecture.correspondance.colonnes.end()) return nullptr;
  return it->second < ligne.cellules.size() ? &ligne.cellules[it->second] : &CELLULE_VIDE;
}

// An unmapped or empty cell is absent without a note; a refusal writes exactly one note, ended by
// `consequence`. Since refusals are noted here, callers must not note them again.
ChampLu<Date> lire_champ_date(LectureTable& lecture, const LigneLue& ligne, ChampImport champ,
                              std::string_view consequence) {
  const ValeurCellule* cellule = cellule_du_champ(lecture, ligne, champ);
  if (cellule == nullptr) return absent<Date>();
  const std::string_view l = colonne_du_champ(lecture, champ).libelle;
  const LectureDate lecture_date = lire_date_cellule(*cellule, false, lecture.aujourdhui.annee());
  if (std::holds_alternative<DateVide>(lecture_date)) return absent<Date>();
  const auto refuser = [&](std::string_view message) {
    noter_refus(lecture, ligne, message, consequence);
    return refuse<Date>();
  };
  if (const ErreurDate* e = std::get_if<ErreurDate>(&lecture_date)) {
    return refuser(concatener({l, " illisible", citer_valeur(*cellule), " : ", raison_date(e->raison)}));
  }
  if (std::holds_alternative<AnneeSeule>(lecture_date)) {  // never given when a year alone is not admitted
    return refuser(concatener({l, " illisible", citer_valeur(*cellule), " : ", raison_date(RaisonDate::AnneeSeule)}));
  }
  // Errors, empty cells and lone years have been dealt with above, which the `std::get<Date>`
  // needs: it throws on any other alternative.
  const MoisAnnee* mois = std::get_if<MoisAnnee>(&lecture_date);
  const Date d = mois != nullptr ? mois->premier_jour : std::get<Date>(lecture_date);
  // An enrolment may end in the future.
  if (champ != ChampImport::Fin && d > lecture.aujourdhui) return refuser(concatener({l, " dans le futur"}));
  // This limit also applies to `Fin`, which is exempt just from the test on the future.
  if (d.annee() < 2000) return refuser(concatener({l, " antérieure à 2000, faute de frappe probable"}));
  // Noted after the checks, so a refused date does not also get a note saying that it was
  // retained.
  if (mois != nullptr) noter_ecart(lecture.ecarts, ligne, concatener({l, " incomplète : le 1er du mois a été retenu."}));
  return lu(d);
}

// Makes a date compulsory: an absent one becomes a noted refusal. `lu_` must come from reading the
// same `champ`, whose label the note uses.
std::optional<Date> exiger_date(LectureTable& lecture, const LigneLue& ligne, ChampImport champ,
                                const ChampLu<Date>& lu_, std::string_view consequence) {
  switch (lu_.issue) {
    case ChampLu<Date>::Lu:
      return lu_.valeur;
    case ChampLu<Date>::Absent:
      noter_refus(lecture, ligne, concatener({colonne_du_champ(lecture, champ).libelle, " vide"}), consequence);
      return std::nullopt;
    // `lire_champ_date` has already noted the reason, so nothing is added here.
    case ChampLu<Date>::Refuse:
      break;
  }
  return std::nullopt;
}

// Unlike `lire_champ_date`, accepts a year alone, kept as such by `Naissance::annee_seule`.
// Refusals use the fixed consequence `LAISSE_VIDE`.
ChampLu<Naissance> lire_champ_naissance(LectureTable& lecture, const LigneLue& ligne, ChampImport champ) {
  const ValeurCellule* cellule = cellule_du_champ(lecture, ligne, champ);
  if (cellule == nullptr) return absent<Naissance>();
  const std::string_view l = colonne_du_champ(lecture, champ).libelle;
  const int32_t annee_courante = lecture.aujourdhui.annee();
  const LectureDate lecture_date = lire_date_cellule(*cellule, true, annee_courante);
  const auto refuser = [&](std::string_view message) {
    noter_refus(lecture, ligne, message, LAISSE_VIDE);
    return refuse<Naissance>();
  };
  if (std::holds_alternative<DateVide>(lecture_date)) return absent<Naissance>();
  if (const ErreurDate* e = std::get_if<ErreurDate>(&lecture_date)) {
    return refuser(concatener({l, " illisible", citer_valeur(*cellule), " : ", raison_date(e->raison)}));
  }
  if (const AnneeSeule* a = std::get_if<AnneeSeule>(&lecture_date)) {
    // Both ends are included: if the current year is 2025, the years 1915 to 2025 pass and 1914 is
    // refused.
    if (a->annee >= annee_courante - 110 && a->annee <= annee_courante) return lu(Naissance::annee_seule(a->annee));
    return refuser(concatener({l, " : année ", std::to_string(a->annee), " impossible"}));
  }
  const MoisAnnee* mois = std::get_if<MoisAnnee>(&lecture_date);
  const Date d = mois != nullptr ? mois->premier_jour : std::get<Date>(lecture_date);
  if (d > lecture.aujourdhui) return refuser(concatener({l, " dans le futur"}));
  // Compares years, not exact ages, to match the limit for a lone year: in 2025 any day of 1915
  // still passes.
  if (d.annee() < annee_courante - 110) return refuser(concatener({l, " : plus de 110 ans, faute de frappe probable"}));
  return lu(Naissance::complete(d));
}

std::optional<std::string> lire_champ_texte(LectureTable& lecture, const LigneLue& ligne, ChampImport champ) {
  const ValeurCellule* cellule = cellule_du_champ(lecture, ligne, champ);
  if (cellule == nullptr) return std::nullopt;
  std::optional<std::string> texte = texte_cellule(*cellule);
  // The note names the column but does not quote the cell, since the quotation would copy the
  // number into the notes.
  if (texte && contient_numero_secu(*texte)) {
    noter_refus(lecture, ligne,
                concatener({colonne_du_champ(lecture, champ).libelle, " ressemble à un numéro de sécurité sociale"}),
                LAISSE_VIDE);
    return std::nullopt;
  }
  return texte;
}

// Tries the surest match first: labels, then synonyms, then roots. Whichever pass succeeds, the
// value returned is the list's own label, not the text of the cell. Only a match by root is
// recorded as an interpretation.
ChampLu<std::string_view> lire_champ_liste(LectureTable& lecture, const LigneLue& ligne, ChampImport champ,
                                           ListeValeurs liste, const ValeurCellule& cellule,
                                           std::string_view consequence) {
  using Lu = ChampLu<std::string_view>;
  std::string texte;
  // Turns a Boolean cell into a word, so that it passes through the same matching as typed text.
  if (const bool* b = std::get_if<bool>(&cellule)) {
    texte = *b ? "oui" : "non";
  } else if (auto t = texte_cellule(cellule)) {
    texte = std::move(*t);
  } else {
    return Lu{};
  }
  const std::string forme = normaliser(texte);
  const std::span<const ValeurListe> valeurs = valeurs_liste(liste);
  const std::vector<std::string>& libelles = formes_libelles(liste);
  for (std::size_t i = 0; i < valeurs.size(); ++i) {
    if (libelles[i] == forme) return Lu{Lu::Lu, valeurs[i].libelle};
  }
  // Synonyms are compared as they stand with the normalised text, so they must be stored already
  // normalised. Labels of every value are tried before the first synonym.
  for (const ValeurListe& v : valeurs) {
    for (const std::string_view synonyme : v.synonymes) {
      if (synonyme == forme) return Lu{Lu::Lu, v.libelle};
    }
  }
  // Comes after the exact matches, so a text listed as a label or synonym is accepted even if
  // `texte_vide` would count it as empty.
  if (texte_vide(texte)) return Lu{};

  // These are views, so `forme` must stay unchanged while the roots are searched.
  std::vector<std::string_view> mots;
  std::size_t position = 0;
  while (const auto mot = mot_suivant(forme, position)) mots.push_back(*mot);
  if (!mots.empty()) {
    // The first hit decides: a text containing roots of two values goes to the one listed earlier,
    // so reordering a list can change what is retained.
    for (const ValeurListe& v : valeurs) {
      for (const std::string_view racine : v.racines) {
        if (!racine_trouvee(racine, forme, mots)) continue;
        const std::optional<std::string> vue = texte_cellule(cellule);
        Interpretation nouvelle;
        // The three pathology columns share one name here, so the same text found in any of them
        // is counted in a single interpretation.
        nouvelle.champ = liste == ListeValeurs::Pathologie ? "Pathologie" : colonne_du_champ(lecture, champ).libelle;
        // The card lists interpretations on screen: never a social-security number there.
        if (vue && !contient_numero_secu(*vue)) nouvelle.valeur = *vue;
        nouvelle.retenue = v.libelle;
        noter_interpretation(lecture, std::move(nouvelle));
        return Lu{Lu::Lu, v.libelle};
      }
    }
  }

  // Lists the accepted labels in the note, so the user can correct the cell without opening the
  // template.
  std::string attendu;
  for (const ValeurListe& v : valeurs) {
    if (!attendu.empty()) attendu += ", ";
    attendu.append(v.libelle);
  }
  noter_refus(lecture, ligne,
              concatener({colonne_du_champ(lecture, champ).libelle, " : valeur", citer_valeur(cellule),
                          " non reconnue (attendu : ", attendu, ")"}),
              consequence);
  return Lu{Lu::Refuse, {}};
}

// Nothing is returned for an unmapped, empty or refused cell alike; `false` therefore means that a
// "no" was really read.
std::optional<bool> lire_champ_oui_non(LectureTable& lecture, const LigneLue& ligne, ChampImport champ) {
  const ValeurCellule* cellule = cellule_du_champ(lecture, ligne, champ);
  if (cellule == nullptr) return std::nullopt;
  const auto lu_ = lire_champ_liste(lecture, ligne, champ, ListeValeurs::OuiNon, *cellule, LAISSE_VIDE);
  if (lu_.issue != ChampLu<std::string_view>::Lu) return std::nullopt;
  return lu_.valeur == libelle_reponse(Reponse::Oui);
}

std::optional<Reponse> lire_champ_reponse(LectureTable& lecture, const LigneLue& ligne, ChampImport champ) {
  const FormatColonne& colonne = colonne_du_champ(lecture, champ);
  // A column that is not a list has no values to match, so it gives nothing, without a note.
  if (colonne.nature.genre != NatureColonne::Liste) return std::nullopt;
  const ValeurCellule* cellule = cellule_du_champ(lecture, ligne, champ);
  if (cellule == nullptr) return std::nullopt;
  const auto lu_ = lire_champ_liste(lecture, ligne, champ, colonne.nature.liste, *cellule, LAISSE_VIDE);
  if (lu_.issue != ChampLu<std::string_view>::Lu) return std::nullopt;
  return lire_reponse(lu_.valeur);
}

// Sets the limits from the field, gets a number according to the kind of cell, then applies the
// limits once for both numeric and text cells. An unmapped or empty cell gives nothing without a
// note; other failures are noted with `LAISSE_VIDE`.
std::optional<double> lire_champ_nombre(LectureTable& lecture, const LigneLue& ligne, ChampImport champ) {
  // A measure as the assessment form takes it (three decimals possible); a count of sessions
  // from 0 to 400.
  ChampNombre bornes{0, 400, true, false};
  std::string_view unite;
  if (const auto m = champ.mesure()) {
    bornes = champ_mesure(*m);
    unite = description_mesure(*m).unite;
  } else if (champ != ChampImport::Prevues && champ != ChampImport::Suivies) {
    erreur_programmation("un nombre lu dans un champ qui n'en est pas un");
  }
  const ValeurCellule* cellule = cellule_du_champ(lecture, ligne, champ);
  // Empty cells must leave here: the `default` branch below takes whatever is left to be text, and
  // `std::get<std::string>` would throw on them.
  if (cellule == nullptr || cellule_vide(*cellule)) return std::nullopt;
  const FormatColonne& colonne = colonne_du_champ(lecture, champ);
  const auto refuser = [&](std::string_view raison) {
    noter_refus(lecture, ligne, concatener({colonne.libelle, " : ", raison, citer_valeur(*cellule)}), LAISSE_VIDE);
    return std::nullopt;
  };
  const auto hors_limites = [&] {
    noter_refus(lecture, ligne,
                concatener({colonne.libelle, " hors des limites plausibles (", texte_lecture(bornes.min), " à ",
                            nombre_et_unite(bornes.max, unite), ")"}),
                LAISSE_VIDE);
    return std::nullopt;
  };
  const auto non_entier = [&] {
    noter_refus(lecture, ligne, concatener({colonne.libelle, " : un nombre entier est attendu"}), LAISSE_VIDE);
    return std::nullopt;
  };
  // The column's format has the last word on whole numbers, for measures as for session counts. It
  // must be set before the text is parsed, since `lire_nombre_champ` receives these limits.
  bornes.entier = colonne.nature.entier;

  double x = 0;
  switch (cellule->index()) {
    case cellule::Nombre:
      x = std::get<double>(*cellule);
      if (!std::isfinite(x)) return refuser("nombre illisible");
      // Tests the value, not its display: 12.0 passes as a whole number and 12.5 is refused.
      if (bornes.entier && x != std::trunc(x)) return non_entier();
      break;
    case cellule::DateCellule:
      return refuser("date au lieu d'un nombre");
    case cellule::Booleen:
      return refuser("valeur Vrai/Faux au lieu d'un nombre");
    default: {
      // Read as the forms read a typed number, by the same rule of thousands points and blanks.
      const LectureNombre lu_ =
          lire_nombre_champ(sans_unite(std::get<std::string>(*cellule)), bornes, Graphie::Cellule);
      switch (lu_.genre) {
        case LectureNombre::Vide:
        case LectureNombre::PasUnNombre:
          return refuser(PAS_UN_NOMBRE);
        case LectureNombre::Ambigu: {
          // Refused as the form refuses it, with the readings the field takes; none: its limits.
          if (lu_.acceptees == 0) return hors_limites();
          // With one accepted reading, the first slot is the one shown, so `lectures` must hold
          // accepted readings first. With two, the unit is written once, after the second.
          const double premiere = lu_.lectures[0].valeur;
          const std::string lectures =
              lu_.acceptees == 1 ? concatener({"seule lecture plausible : ", nombre_et_unite(premiere, unite)})
                                 : concatener({texte_lecture(premiere), " ou ",
                                               nombre_et_unite(lu_.lectures[1].valeur, unite)});
          noter_refus(lecture, ligne,
                      concatener({colonne.libelle, " : écriture ambiguë", citer_valeur(*cellule), " (", lectures, ")"}),
                      LAISSE_VIDE);
          return std::nullopt;
        }
        case LectureNombre::Nombre:
          break;
      }
      // A whole number has no decimal but zeros as written: "11,99999999999999999" is no 12.
      if (bornes.entier && lu_.nombre.decimales > 0) return non_entier();
      x = lu_.nombre.valeur;  // an infinity beyond every double, beyond the limits too
    }
  }
  // Both limits are included: 400 sessions pass, 401 do not. Written as a negated range so that a
  // value that compares false with everything, such as NaN, is refused as well.
  if (!(x >= bornes.min && x <= bornes.max)) return hors_limites();
  return x;
}
