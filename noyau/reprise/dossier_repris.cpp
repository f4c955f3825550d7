/*
 * Builds the records of a new file from the workbook and the takeover plan, with notes on what was
 * refused or altered. The Bénéficiaires sheet is read first: it drops empty and repeated
 * identifiers, chooses each person's code and records the persons kept under a canonical
 * identifier. Assessments, enrolments and orientations then find their person through that table,
 * so their rows cannot be read before it is filled. The result gathers records, notes and
 * interpretations as the rows are walked, and warnings about the workbook come last. An identifier
 * recognised as a social-security number is kept out of the codes and of the identifiers shown
 * with the notes.
 */
#include "noyau/reprise/dossier_repris.hpp"

#include <algorithm>
#include <array>
#include <unordered_map>
#include <utility>

#include "noyau/affichage/format.hpp"
#include "noyau/modele/noms.hpp"
#include "noyau/reprise/formats.hpp"
#include "noyau/reprise/libelles.hpp"
#include "noyau/reprise/normalisation.hpp"
#include "noyau/reprise/reconnaissance.hpp"
#include "noyau/reprise/valeurs.hpp"
#include "noyau/texte/unicode.hpp"

namespace {

// One lasting empty cell, so that cellule_identifiant can return a reference even when the row has
// no such cell.
const ValeurCellule CELLULE_VIDE{CelluleVide{}};

// One non-empty identifier of the Bénéficiaires sheet.
struct EnregistrementIdentifiant {
  std::string texte;  // as typed, trimmed
  std::size_t index;  // of its row in the sheet's rows
  uint32_t ligne;     // its row number
  // The form used to compare identifiers: rows sharing it are duplicates, and attached rows are
  // matched to their person by it, not by the typed text.
  std::string canonique;
};

// The identifier cell of a row (an empty cell without column or past the row's end).
const ValeurCellule& cellule_identifiant(const std::vector<ValeurCellule>& ligne, const Correspondance& c,
                                         ChampImport champ) {
  const auto it = c.colonnes.find(champ);
  return it != c.colonnes.end() && it->second < ligne.size() ? ligne[it->second] : CELLULE_VIDE;
}

// The identifier as typed: the raw text, trimmed.
std::string texte_identifiant(const ValeurCellule& cellule) {
  return std::string(sans_espaces_autour(texte_brut_cellule(cellule)));
}

// "deux" to "cinq", then digits as the screens write them ("1 200").
std::string nombre_de_fois(std::size_t n) {
  static constexpr std::array<std::string_view, 4> MOTS = {"deux", "trois", "quatre", "cinq"};
  // MOTS starts at two, hence the shift: 2 reads MOTS[0] and 5 reads MOTS[3]. From 6 on, digits
  // are used.
  if (n >= 2 && n <= 5) return std::string(MOTS[n - 2]);
  return format_nombre(static_cast<double>(n), 0, 0);
}

// "4, 9 et 12".
std::string liste_lignes(const std::vector<uint32_t>& lignes) {
  std::string s;
  for (std::size_t k = 0; k < lignes.size(); ++k) {
    // The separator is written before each number but the first, and is " et " before the last:
    // for 4, 9, 12 it is ", " at k = 1 and " et " at k = 2.
    if (k > 0) s += k + 1 == lignes.size() ? " et " : ", ";
    s += std::to_string(lignes[k]);
  }
  return s;
}

// The pieces of a pathology cell holding text: cut at line breaks, "+", ",", ";" and the word
// "et" between blanks (any case); trimmed, empty pieces dropped, or the whole text when all are.
std::vector<std::string> morceaux_pathologies(const std::string& texte) {
  std::vector<std::string> morceaux;
  std::size_t debut = 0;
  // Closes the piece that runs from debut to fin, keeps it if something remains after trimming,
  // and starts the next one at apres, which skips the separator.
  const auto couper = [&](std::size_t fin, std::size_t apres) {
    const std::string_view m = sans_espaces_autour(std::string_view(texte).substr(debut, fin - debut));
    if (!m.empty()) morceaux.emplace_back(m);
    debut = apres;
  };
  for (std::size_t i = 0; i < texte.size(); ++i) {
    const char c = texte[i];
    if (c == '\n' || c == '\r' || c == '+' || c == ',' || c == ';') {
      couper(i, i + 1);
    } else if (c == ' ' && i + 3 < texte.size() && (texte[i + 1] == 'e' || texte[i + 1] == 'E') &&
               (texte[i + 2] == 't' || texte[i + 2] == 'T') && texte[i + 3] == ' ') {
      couper(i, i + 3);  // the blank after "et" starts the next piece
      // With the loop's own step this resumes at the blank after "et", which may itself open
      // another " et ". In "HTA et asthme" the cut is at 3, the next piece starts at 6, and the
      // scan goes on from 6.
      i += 2;
    }
  }
  couper(texte.size(), texte.size());
  // A cell holding separators alone, such as "+", still yields one piece, so its content reaches
  // the list reader instead of vanishing.
  if (morceaux.empty()) morceaux.push_back(texte);
  return morceaux;
}

// Finds the enumerator whose label matches, trying them in the order of toutes_variantes; nothing
// when none matches.
std::optional<Pathologie> pathologie_de_libelle(std::string_view libelle) {
  for (const Pathologie p : toutes_variantes<Pathologie>()) {
    if (est_libelle(libelle, libelle_pathologie(p))) return p;
  }
  return std::nullopt;
}

// One takeover, run once. It refers to the caller's workbook and plan without copying them, so
// both must outlive it, and it accumulates the result and the two lookup tables while faire runs.
class Reprise {
 public:
  Reprise(const Classeur& classeur, const PlanReprise& plan, Date aujourdhui)
      : classeur_(classeur), plan_(plan), aujourdhui_(aujourdhui) {}

  ResultatReprise faire() {
    // With a faulty plan no row is read and the dossier stays empty, but the warnings about the
    // workbook are still given.
    if (verifier_correspondance(plan_).empty()) {
      // Must stay ahead of the three calls below: they look persons up in personnes_, which is
      // filled here, and would refuse each of their rows if it were empty.
      lire_beneficiaires();
      lire_rattachees(TableImport::Bilans, BILAN_NON_REPRIS);
      lire_rattachees(TableImport::Seances, INSCRIPTION_NON_REPRISE);
      lire_rattachees(TableImport::Orientations, ORIENTATION_NON_REPRISE);
    }
    avertir();
    // Moves the result out of the object, so faire must not be called a second time.
    return std::move(r_);
  }

 private:
  // What an attached row needs from its person: the id to store in the record, and the code to
  // show in notes in place of the typed identifier.
  struct PersonneConnue {
    uint32_t id;
    std::string code;
  };

  // The sheet and mapping of a table, when the plan gives it a sheet of the workbook.
  std::optional<std::pair<const FeuilleClasseur*, const Correspondance*>> table(TableImport t) const {
    const auto it = plan_.find(t);
    // Three cases count as no table: no entry in the plan, an entry without a sheet, and a sheet
    // index beyond the workbook. The last test must precede the indexing below.
    if (it == plan_.end() || !it->second.feuille || *it->second.feuille >= classeur_.feuilles.size()) {
      return std::nullopt;
    }
    return std::make_pair(&classeur_.feuilles[*it->second.feuille], &it->second);
  }

  // The identifier passed here is the one the row's notes carry. Callers give the person's code,
  // the typed text when no person was found, or an empty string when nothing can be shown.
  static LigneLue ligne_lue(std::string identifiant, const FeuilleClasseur& f, std::size_t index, uint32_t numero) {
    return LigneLue{std::move(identifiant), f.nom, f.lignes[index], numero};
  }

  // ---- Persons --------------------------------------------------------------------------

  void lire_beneficiaires() {
    const auto t = table(TableImport::Beneficiaires);
    if (!t) return;
    // Names the two pointers held in t, so t must stay in scope for the whole function.
    const auto& [feuille, correspondance] = *t;
    const FormatTable format = format_de_table(TableImport::Beneficiaires);
    LectureTable lecture{format.colonnes, *correspondance, r_.ecarts, r_.interpretations, aujourdhui_};

    // Identifiers, with the notes of empty ones kept aside: the duplicates' notes come first.
    std::vector<Ecart> vides;
    // Shares the columns, mapping and interpretations of lecture, but sends its notes to vides,
    // which is appended to the result once the duplicates have been reported.
    LectureTable lecture_vides{format.colonnes, *correspondance, vides, r_.interpretations, aujourdhui_};
    std::vector<EnregistrementIdentifiant> enregistrements;
    for (const LigneDonnees& d : lignes_de_donnees(feuille->lignes, feuille->premiere_ligne, *correspondance)) {
      const ValeurCellule& cellule = cellule_identifiant(feuille->lignes[d.index], *correspondance, ChampImport::Identifiant);
      std::string texte = texte_identifiant(cellule);
      if (texte.empty()) {
        const LigneLue ligne = ligne_lue({}, *feuille, d.index, d.numero);
        // The row is noted and then left out of enregistrements: rows with an empty identifier are
        // not counted as duplicates of one another.
        noter_refus(lecture_vides, ligne, vide(lecture, ChampImport::Identifiant), PERSONNE_NON_REPRISE);
        continue;
      }
      enregistrements.push_back({std::move(texte), d.index, d.numero, identifiant_canonique(cellule)});
    }

    // Duplicates: one note per identifier, made at its first row, then none of its rows is read.
    std::unordered_map<std::string, std::vector<uint32_t>> lignes_par_cle;
    // Grouping by the canonical form puts together identifiers typed differently that share it.
    // Row numbers are added in the order of enregistrements, so the first of each list is the
    // first row met.
    for (const EnregistrementIdentifiant& e : enregistrements) lignes_par_cle[e.canonique].push_back(e.ligne);
    std::vector<EnregistrementIdentifiant> uniques;
    uniques.reserve(enregistrements.size());
    for (EnregistrementIdentifiant& e : enregistrements) {
      // Looked up before e may be moved away. The map holds its own copies of the keys, so moving
      // e does not disturb it.
      const std::vector<uint32_t>& lignes = lignes_par_cle.find(e.canonique)->second;
      if (lignes.size() < 2) {
        uniques.push_back(std::move(e));
        continue;
      }
      // For one identifier on rows 4, 9 and 12, row 4 writes the note naming all three, and rows 9
      // and 12 are passed over without another. None of them reaches uniques.
      if (lignes.front() != e.ligne) continue;
      // The typed text goes into a message the user sees, so a social-security number is replaced
      // by a general wording.
      const std::string id = contient_numero_secu(e.texte) ? "(numéro de sécurité sociale)" : e.texte;
      r_.ecarts.push_back(Ecart{feuille->nom, {},
                                "Identifiant " + id + " présent " + nombre_de_fois(lignes.size()) + " fois (lignes " +
                                    liste_lignes(lignes) +
                                    ") : ni ces personnes ni leurs bilans, inscriptions et orientations ne sont "
                                    "repris. Corrigez le fichier, puis choisissez-le à nouveau.",
                                0});
    }
    enregistrements = std::move(uniques);
    r_.ecarts.insert(r_.ecarts.end(), std::make_move_iterator(vides.begin()), std::make_move_iterator(vides.end()));

    // Codes: the identifiers typed, or for a social-security number the next free code.
    CodesPris codes;
    codes.reserver(enregistrements.size());
    std::vector<bool> remplace(enregistrements.size());
    // Two passes are needed: the typed codes are all registered here before the first replacement
    // is drawn below. In a single pass, a replacement could take a code typed further down the
    // sheet.
    for (std::size_t k = 0; k < enregistrements.size(); ++k) {
      remplace[k] = contient_numero_secu(enregistrements[k].texte);
      if (!remplace[k]) codes.ajouter(enregistrements[k].texte);
    }
    personnes_.reserve(enregistrements.size());
    r_.dossier.personnes.reserve(enregistrements.size());
    for (std::size_t k = 0; k < enregistrements.size(); ++k) {
      const EnregistrementIdentifiant& e = enregistrements[k];
      std::string code = remplace[k] ? codes.prendre_suivant() : e.texte;
      lire_personne(lecture, *feuille, e, std::move(code), remplace[k]);
    }
  }

  void lire_personne(LectureTable& lecture, const FeuilleClasseur& feuille, const EnregistrementIdentifiant& e,
                     std::string code, bool remplace) {
    // Built with the chosen code, not with e.texte, so that the notes of this row never show a
    // number that was replaced.
    const LigneLue ligne = ligne_lue(code, feuille, e.index, e.ligne);
    if (remplace) {
      noter_ecart(r_.ecarts, ligne, "identifiant remplacé par " + code + " : le fichier donnait un numéro de sécurité sociale.");
    }
    const ChampLu<Date> accueil_lu = lire_champ_date(lecture, ligne, ChampImport::Accueil, PERSONNE_NON_REPRISE);
    const std::optional<Date> accueil = exiger_date(lecture, ligne, ChampImport::Accueil, accueil_lu, PERSONNE_NON_REPRISE);
    // Without a welcome date the person is not recorded in personnes_, so the rows attached to
    // this identifier are refused later as well. A note about a replaced identifier, made above,
    // remains.
    if (!accueil) return;

    Personne p;
    p.code = code;
    p.date_accueil = *accueil;
    ChampLu<Naissance> naissance = lire_champ_naissance(lecture, ligne, ChampImport::Naissance);
    // The separate year column is a fallback for an absent birth date alone. A birth date that is
    // present but refused does not lead to it.
    if (naissance.issue == ChampLu<Naissance>::Absent) naissance = lire_champ_naissance(lecture, ligne, ChampImport::AnneeNaissance);
    if (naissance.issue == ChampLu<Naissance>::Lu) p.naissance = naissance.valeur;
    p.nom = lire_champ_texte(lecture, ligne, ChampImport::Nom).value_or(std::string());
    p.prenom = lire_champ_texte(lecture, ligne, ChampImport::Prenom).value_or(std::string());
    p.sexe = lire_libelle(lecture, ligne, ChampImport::Sexe, lire_sexe);
    p.origine = lire_libelle(lecture, ligne, ChampImport::Origine, lire_origine);
    p.pathologies = lire_pathologies(lecture, ligne);
    p.ald = lire_champ_oui_non(lecture, ligne, ChampImport::Ald);
    // A leaving date is optional: a value that cannot be read leaves the field unset, and the
    // person is still taken over.
    const ChampLu<Date> sortie = lire_champ_date(lecture, ligne, ChampImport::Sortie, LAISSE_VIDE);
    if (sortie.issue == ChampLu<Date>::Lu) p.date_sortie = sortie.valeur;
    p.motif_sortie = lire_libelle(lecture, ligne, ChampImport::MotifSortie, lire_motif_sortie);
    p.relance_3 = lire_champ_reponse(lecture, ligne, ChampImport::Relance3);
    p.relance_6 = lire_champ_reponse(lecture, ligne, ChampImport::Relance6);
    p.relance_12 = lire_champ_reponse(lecture, ligne, ChampImport::Relance12);

    // Ids follow the order of the records kept, from 1, and equal the position in the vector plus
    // one. Counting just before the insertion means that a refused row leaves no gap.
    p.id = static_cast<uint32_t>(r_.dossier.personnes.size() + 1);
    // The code is moved here as its last use; p.code and the row's notes already have their own
    // copies. The canonical key is free, because repeated identifiers were removed before this
    // method is called.
    personnes_.emplace(e.canonique, PersonneConnue{p.id, std::move(code)});
    r_.dossier.personnes.push_back(std::move(p));
  }

  // A list field read into a model value: the list value's label, then its reader.
  template <class E>
  static std::optional<E> lire_libelle(LectureTable& lecture, const LigneLue& ligne, ChampImport champ,
                                       std::optional<E> (*lire)(std::string_view)) {
    const FormatColonne& colonne = colonne_du_champ(lecture, champ);
    // Guards the read of nature.liste below: a column that is not a list has no list of values to
    // search.
    if (colonne.nature.genre != NatureColonne::Liste) return std::nullopt;
    const ValeurCellule* cellule = cellule_du_champ(lecture, ligne, champ);
    if (cellule == nullptr) return std::nullopt;
    const auto lu = lire_champ_liste(lecture, ligne, champ, colonne.nature.liste, *cellule, LAISSE_VIDE);
    if (lu.issue != ChampLu<std::string_view>::Lu) return std::nullopt;
    // Two steps: the list reader brings the cell to one of the list's labels, then lire turns that
    // label into the model's enumerator.
    return lire(lu.valeur);
  }

  static std::vector<Pathologie> lire_pathologies(LectureTable& lecture, const LigneLue& ligne) {
    std::vector<Pathologie> pathologies;
    // Reads one piece as a list value. A piece that is not read adds nothing and leaves the others
    // in place, and a pathology already present is not added again, so the order is that of first
    // appearance.
    const auto ajouter = [&](const ValeurCellule& morceau, ChampImport champ) {
      const auto lu = lire_champ_liste(lecture, ligne, champ, ListeValeurs::Pathologie, morceau, LAISSE_VIDE);
      if (lu.issue != ChampLu<std::string_view>::Lu) return;
      const std::optional<Pathologie> p = pathologie_de_libelle(lu.valeur);
      if (p && std::find(pathologies.begin(), pathologies.end(), *p) == pathologies.end()) pathologies.push_back(*p);
    };
    for (const ChampImport champ : {ChampImport::Pathologie1, ChampImport::Pathologie2, ChampImport::Pathologie3}) {
      const ValeurCellule* cellule = cellule_du_champ(lecture, ligne, champ);
      if (cellule == nullptr) continue;
      // Text alone can hold several pathologies and is cut into pieces; a cell of another type
      // goes whole to the list reader.
      if (const std::string* texte = std::get_if<std::string>(cellule)) {
        for (std::string& m : morceaux_pathologies(*texte)) ajouter(ValeurCellule(std::move(m)), champ);
      } else {
        ajouter(*cellule, champ);
      }
    }
    // "Aucune" contradicts any other answer. As the vector has no duplicates, two entries or more
    // mean that a real pathology is there; "Aucune" alone is kept.
    if (pathologies.size() >= 2) std::erase(pathologies, Pathologie::Aucune);
    return pathologies;
  }

  // ---- Rows attached to persons ---------------------------------------------------------

  void lire_rattachees(TableImport t, std::string_view consequence) {
    const auto trouvee = table(t);
    if (!trouvee) return;
    const auto& [feuille, correspondance] = *trouvee;
    const FormatTable format = format_de_table(t);
    LectureTable lecture{format.colonnes, *correspondance, r_.ecarts, r_.interpretations, aujourdhui_};
    const std::vector<LigneDonnees> lignes = lignes_de_donnees(feuille->lignes, feuille->premiere_ligne, *correspondance);
    // At most one record per row.
    switch (t) {
      case TableImport::Bilans: r_.dossier.bilans.reserve(lignes.size()); break;
      case TableImport::Seances: r_.dossier.inscriptions.reserve(lignes.size()); break;
      case TableImport::Orientations: r_.dossier.orientations.reserve(lignes.size()); break;
      case TableImport::Beneficiaires: break;
    }
    for (const LigneDonnees& d : lignes) {
      const ValeurCellule& cellule =
          cellule_identifiant(feuille->lignes[d.index], *correspondance, ChampImport::IdBeneficiaire);
      std::string texte = texte_identifiant(cellule);
      // The key is computed by the same function as for the Bénéficiaires sheet, so an identifier
      // typed in another way still finds its person if its canonical form is the same.
      const auto it = personnes_.find(identifiant_canonique(cellule));
      if (it == personnes_.end()) {
        // An identifier was typed, even one not shown: the cell is not empty.
        const std::string message =
            texte.empty() ? vide(lecture, ChampImport::IdBeneficiaire) : "Identifiant inconnu ou personne non reprise";
        // The identifier typed is shown with the note, unless it holds a social-security number.
        if (contient_numero_secu(texte)) texte.clear();
        const LigneLue ligne = ligne_lue(texte, *feuille, d.index, d.numero);
        noter_refus(lecture, ligne, message, consequence);
        continue;
      }
      // Notes on this row carry the person's code, which may differ from the typed text, for
      // example when a social-security number was replaced.
      const LigneLue ligne = ligne_lue(it->second.code, *feuille, d.index, d.numero);
      switch (t) {
        case TableImport::Bilans: lire_bilan(lecture, ligne, it->second.id); break;
        case TableImport::Seances: lire_inscription(lecture, ligne, it->second.id); break;
        case TableImport::Orientations: lire_orientation(lecture, ligne, it->second.id); break;
        case TableImport::Beneficiaires: break;
      }
    }
  }

  // "{label} vide", the message of a required field without value.
  static std::string vide(const LectureTable& lecture, ChampImport champ) {
    return std::string(colonne_du_champ(lecture, champ).libelle) + " vide";
  }

  // A required list field: its label, or none after a note ("{label} vide" when absent).
  template <class E>
  static std::optional<E> exiger_libelle(LectureTable& lecture, const LigneLue& ligne, ChampImport champ,
                                         std::optional<E> (*lire)(std::string_view), std::string_view consequence) {
    const FormatColonne& colonne = colonne_du_champ(lecture, champ);
    const ValeurCellule* cellule = cellule_du_champ(lecture, ligne, champ);
    ChampLu<std::string_view> lu;
    if (cellule != nullptr) lu = lire_champ_liste(lecture, ligne, champ, colonne.nature.liste, *cellule, consequence);
    // An absent value gets its note here. Any other unsuccessful reading was given the consequence
    // in the call above, and is not noted a second time.
    if (lu.issue == ChampLu<std::string_view>::Absent) noter_refus(lecture, ligne, vide(lecture, champ), consequence);
    if (lu.issue != ChampLu<std::string_view>::Lu) return std::nullopt;
    return lire(lu.valeur);
  }

  static std::optional<Date> exiger(LectureTable& lecture, const LigneLue& ligne, ChampImport champ,
                                    std::string_view consequence) {
    // The reading is an argument and so runs first; exiger_date then decides whether its outcome
    // satisfies a required field.
    return exiger_date(lecture, ligne, champ, lire_champ_date(lecture, ligne, champ, consequence), consequence);
  }

  void lire_bilan(LectureTable& lecture, const LigneLue& ligne, uint32_t personne) {
    const std::optional<TypeBilan> type = exiger_libelle(lecture, ligne, ChampImport::TypeBilan, lire_type_bilan, BILAN_NON_REPRIS);
    const std::optional<Date> date = exiger(lecture, ligne, ChampImport::DateBilan, BILAN_NON_REPRIS);
    // Tested after both fields have been read, so that a problem with the type does not hide one
    // with the date: the user learns of both in a single attempt.
    if (!type || !date) return;
    Bilan b;
    b.personne = personne;
    b.type_bilan = *type;
    b.date = *date;
    b.intervenant = lire_champ_texte(lecture, ligne, ChampImport::Intervenant).value_or(std::string());
    // Entered in measure order: the values are kept in that order.
    for (const Mesure m : TOUTES_MESURES) {
      // A measure without a readable number gets no entry, instead of a zero. An assessment with
      // no measure at all is still kept.
      if (const auto v = lire_champ_nombre(lecture, ligne, ChampImport::de_mesure(m))) b.valeurs.emplace(m, *v);
    }
    b.id = static_cast<uint32_t>(r_.dossier.bilans.size() + 1);
    r_.dossier.bilans.push_back(std::move(b));
  }

  void lire_inscription(LectureTable& lecture, const LigneLue& ligne, uint32_t personne) {
    const std::optional<Date> debut = exiger(lecture, ligne, ChampImport::Debut, INSCRIPTION_NON_REPRISE);
    if (!debut) return;
    // Enrolments without a programme name all take the same default name, and so end up in one
    // shared programme.
    std::string nom = lire_champ_texte(lecture, ligne, ChampImport::Programme).value_or(std::string(PROGRAMME_SANS_NOM));
    Inscription ins;
    ins.personne = personne;
    ins.debut = *debut;
    const ChampLu<Date> fin = lire_champ_date(lecture, ligne, ChampImport::Fin, LAISSE_VIDE);
    if (fin.issue == ChampLu<Date>::Lu) ins.fin = fin.valeur;
    const std::optional<double> prevues = lire_champ_nombre(lecture, ligne, ChampImport::Prevues);
    const std::optional<double> suivies = lire_champ_nombre(lecture, ligne, ChampImport::Suivies);
    if (prevues && suivies) {
      // With 20 sessions proposed and 15 attended the history is {20, 15}. With 15 and 20 the pair
      // is inconsistent: the enrolment is kept without a history, and a note says so.
      if (*suivies > *prevues) {
        noter_ecart(r_.ecarts, ligne,
                    "Séances suivies plus nombreuses que les séances proposées : inscription reprise sans historique.");
      } else {
        // Whole numbers from 0 to 400: the reader keeps no other.
        ins.historique = Historique{static_cast<uint32_t>(*prevues), static_cast<uint32_t>(*suivies)};
      }
    } else if (prevues || suivies) {
      noter_ecart(r_.ecarts, ligne, "Séances proposées ou suivies manquantes : inscription reprise sans historique.");
    }
    // Computed before nom is moved into the programme. Names with the same normalised form share
    // one programme, which keeps the spelling of the first row that used it.
    std::string cle = normaliser(nom);
    auto it = programmes_.find(cle);
    if (it == programmes_.end()) {
      Programme p;
      p.id = static_cast<uint32_t>(r_.dossier.programmes.size() + 1);
      p.nom = std::move(nom);
      // emplace returns the new entry, so that it points to the id whether the programme was found
      // or has just been created.
      it = programmes_.emplace(std::move(cle), p.id).first;
      r_.dossier.programmes.push_back(std::move(p));
    }
    ins.programme = it->second;
    ins.id = static_cast<uint32_t>(r_.dossier.inscriptions.size() + 1);
    r_.dossier.inscriptions.push_back(std::move(ins));
  }

  void lire_orientation(LectureTable& lecture, const LigneLue& ligne, uint32_t personne) {
    const std::optional<Date> date = exiger(lecture, ligne, ChampImport::DateOrientation, ORIENTATION_NON_REPRISE);
    const std::optional<TypeOrientation> type =
        exiger_libelle(lecture, ligne, ChampImport::TypeOrientation, lire_type_orientation, ORIENTATION_NON_REPRISE);
    // As for assessments, both required fields are read before the row is given up.
    if (!type || !date) return;
    Orientation o;
    o.personne = personne;
    o.date = *date;
    o.type_orientation = *type;
    o.partenaire = lire_champ_texte(lecture, ligne, ChampImport::Partenaire).value_or(std::string());
    o.retour = lire_champ_oui_non(lecture, ligne, ChampImport::Retour);
    o.id = static_cast<uint32_t>(r_.dossier.orientations.size() + 1);
    r_.dossier.orientations.push_back(std::move(o));
  }

  // ---- Warnings -------------------------------------------------------------------------

  void avertir() {
    // Compares sheet names exactly, accents and case included, among the readable sheets.
    const auto presente = [&](std::string_view nom) {
      return std::any_of(classeur_.feuilles.begin(), classeur_.feuilles.end(),
                         [&](const FeuilleClasseur& f) { return f.nom == nom; });
    };
    // The three names must be present together; one or two of them can occur in an ordinary
    // workbook. This adds a warning and changes nothing in the records already read.
    if (presente("Structure") && presente("Présences") && presente("Inscriptions")) {
      r_.avertissements.emplace_back(AVERTISSEMENT_EXPORT);
    }
    for (const std::string& nom : classeur_.feuilles_illisibles) {
      r_.avertissements.push_back("Feuille « " + nom + " » illisible : elle n'est pas reprise.");
    }
  }

  const Classeur& classeur_;
  const PlanReprise& plan_;
  Date aujourdhui_;
  ResultatReprise r_;
  // Holds the persons actually taken over: an identifier that was repeated, or whose row lacked a
  // usable welcome date, is absent, and its attached rows are refused.
  std::unordered_map<std::string, PersonneConnue> personnes_;  // canonical identifier → person
  std::unordered_map<std::string, uint32_t> programmes_;       // normalised name → programme id
};

}  // namespace

ResultatReprise reprendre_classeur(const Classeur& classeur, const PlanReprise& plan, Date aujourdhui) {
  // The object lives for this expression alone, so the references it keeps to classeur and plan
  // remain valid throughout.
  return Reprise(classeur, plan, aujourdhui).faire();
}
