/*
 * Matches the sheets of a workbook to the import tables by comparing the words of their headers
 * with known names. NomsConnus indexes labels and aliases by word, and its scores feed a greedy
 * pairing of format columns with sheet columns. plan_automatique drives the whole: it finds a
 * header row for each visible sheet, then tries the tables in turn on the sheets still free and
 * keeps the best one that qualifies. The order of the tables therefore matters, since a sheet
 * given to one is closed to the next. No state outlives a call.
 */
#include "noyau/reprise/reconnaissance.hpp"

#include <algorithm>
#include <optional>

#include "noyau/reprise/normalisation.hpp"
#include "noyau/reprise/valeurs.hpp"
#include "noyau/texte/unicode.hpp"

namespace {

// Rows examined for the header row.
constexpr std::size_t LIGNES_ENTETE = 20;
// Best score from which a header cell is recognised.
constexpr uint32_t SEUIL_ENTETE = 80;
// Score from which a sheet column is a candidate for a format column.
constexpr uint32_t SEUIL_COLONNE = 60;

// A cell that counts in a header row: a text that is not made only of white space, digits and
// ". , / : -" (a date or a number typed as text).
bool cellule_d_entete(const ValeurCellule& cellule) {
  const std::string* texte = std::get_if<std::string>(&cellule);
  if (texte == nullptr) return false;
  const std::string_view t = sans_espaces_autour(*texte);
  for (std::size_t pos = 0; pos < t.size();) {
    const char32_t c = decoder_utf8(t, pos);
    const bool neutre = est_espace_blanc(c) || (c >= U'0' && c <= U'9') || c == U'.' || c == U',' || c == U'/' ||
                        c == U':' || c == U'-';
    if (!neutre) return true;
  }
  // An empty or blank text ends here too, the loop never having run, so it adds nothing to a row's
  // score.
  return false;
}

// The names of a format's columns: for column p, its label then its aliases, in group p.
NomsConnus noms_des_colonnes(std::span<const FormatColonne> colonnes) {
  NomsConnus noms;
  for (std::size_t p = 0; p < colonnes.size(); ++p) {
    // The group is the column's index, which correspondance_des_mots uses again as an index: the
    // names and the columns passed to it must come from one format.
    const auto groupe = static_cast<uint32_t>(p);
    noms.ajouter(mots_significatifs(colonnes[p].libelle), groupe);
    for (const std::string_view alias : colonnes[p].alias) noms.ajouter(mots_significatifs(alias), groupe);
  }
  return noms;
}

// Rows may differ in length, so the widest decides: a column with data but no cell in the header
// row still gets an entry. 0 for a sheet without rows.
std::size_t largeur(const FeuilleClasseur& feuille) {
  std::size_t w = 0;
  for (const auto& ligne : feuille.lignes) w = std::max(w, ligne.size());
  return w;
}

// The words of every column of the sheet, read in its header row.
std::vector<std::vector<std::string>> mots_des_colonnes(const FeuilleClasseur& feuille, std::size_t ligne_entete) {
  std::vector<std::vector<std::string>> mots(largeur(feuille));
  for (std::size_t j = 0; j < mots.size(); ++j) mots[j] = mots_significatifs(libelle_reconnaissance(feuille, ligne_entete, j));
  return mots;
}

// Pairs greedily and never revises a pair. With scores (p0, j0) 90, (p1, j0) 85 and (p1, j1) 70,
// p0 takes j0, the second pair is dropped because j0 is taken, and p1 falls back on j1.
Correspondance correspondance_des_mots(std::span<const FormatColonne> colonnes, const NomsConnus& noms,
                                       const std::vector<std::vector<std::string>>& mots_colonnes,
                                       std::size_t indice_feuille, std::size_t ligne_entete) {
  Correspondance c;
  c.feuille = indice_feuille;
  c.ligne_entete = ligne_entete;
  struct Candidat {
    uint32_t score;
    uint32_t p;
    std::size_t j;
  };
  std::vector<Candidat> candidats;
  for (std::size_t j = 0; j < mots_colonnes.size(); ++j) {
    for (const auto& [p, score] : noms.meilleurs_par_groupe(mots_colonnes[j])) {
      if (score >= SEUIL_COLONNE) candidats.push_back({score, p, j});
    }
  }
  // A pair (p, j) is pushed at most once, so no two candidates compare equal and the unstable sort
  // still gives a single possible order.
  std::sort(candidats.begin(), candidats.end(), [](const Candidat& a, const Candidat& b) {
    if (a.score != b.score) return a.score > b.score;
    if (a.p != b.p) return a.p < b.p;
    return a.j < b.j;
  });
  std::vector<bool> colonne_prise(mots_colonnes.size(), false);
  for (const Candidat& k : candidats) {
    const ChampImport champ = colonnes[k.p].champ;
    // The test is on the field, not on p: two format columns feeding the same field could not both
    // be mapped.
    if (colonne_prise[k.j] || c.colonnes.contains(champ)) continue;
    c.colonnes.emplace(champ, k.j);
    colonne_prise[k.j] = true;
  }
  return c;
}

bool a(const Correspondance& c, ChampImport champ) { return c.colonnes.contains(champ); }

// The least a mapping must hold before its sheet competes for a table. It runs before the score,
// so a well-named sheet cannot win on its name alone.
bool qualifie(TableImport table, const Correspondance& c) {
  if (c.colonnes.empty()) return false;
  switch (table) {
    case TableImport::Beneficiaires:
      // Three mapped fields are enough without the identifier or the reception date;
      // verifier_correspondance then reports what is missing.
      return a(c, ChampImport::Identifiant) || a(c, ChampImport::Accueil) || c.colonnes.size() >= 3;
    case TableImport::Bilans: {
      // Measures are told by the genre of the key, not by one fixed key, hence a scan of the map
      // instead of a lookup.
      const bool mesure = std::any_of(c.colonnes.begin(), c.colonnes.end(),
                                      [](const auto& e) { return e.first.genre() == ChampImport::Mesure; });
      return a(c, ChampImport::IdBeneficiaire) && a(c, ChampImport::DateBilan) && (a(c, ChampImport::TypeBilan) || mesure);
    }
    case TableImport::Seances:
      return a(c, ChampImport::IdBeneficiaire) && (a(c, ChampImport::Prevues) || a(c, ChampImport::Suivies));
    case TableImport::Orientations:
      return a(c, ChampImport::IdBeneficiaire) && a(c, ChampImport::TypeOrientation);
  }
  return false;
}

ChampImport champ_identifiant(TableImport table) {
  return table == TableImport::Beneficiaires ? ChampImport::Identifiant : ChampImport::IdBeneficiaire;
}

}  // namespace

// ---------------------------------------------------------------------------------------------

void NomsConnus::ajouter(std::vector<std::string> mots, uint32_t groupe) {
  // The position the name will take in noms_, read before the push_back at the end.
  const auto indice = static_cast<uint32_t>(noms_.size());
  for (const std::string& mot : mots) {
    std::vector<uint32_t>& liste = par_mot_[mot];
    // Indices are added in increasing order, so looking at the last one is enough to list a name
    // once when it repeats a word.
    if (liste.empty() || liste.back() != indice) liste.push_back(indice);
  }
  noms_.push_back({std::move(mots), groupe});
}

std::vector<std::pair<uint32_t, uint32_t>> NomsConnus::meilleurs_par_groupe(std::span<const std::string> trouves) const {
  std::vector<uint32_t> candidats;
  for (const std::string& mot : trouves) {
    const auto it = par_mot_.find(mot);
    if (it != par_mot_.end()) candidats.insert(candidats.end(), it->second.begin(), it->second.end());
  }
  // In the order of the names, each once.
  std::sort(candidats.begin(), candidats.end());
  // A name sharing two words with the text was collected twice; it is compared once.
  candidats.erase(std::unique(candidats.begin(), candidats.end()), candidats.end());
  std::vector<std::pair<uint32_t, uint32_t>> meilleurs;
  for (const uint32_t i : candidats) {
    const Nom& nom = noms_[i];
    auto it = std::find_if(meilleurs.begin(), meilleurs.end(), [&](const auto& m) { return m.first == nom.groupe; });
    if (it != meilleurs.end() && it->second == 100) continue;  // nothing scores more
    const uint32_t score = ressemblance(trouves, nom.mots);
    if (score == 0) continue;
    if (it == meilleurs.end()) {
      meilleurs.emplace_back(nom.groupe, score);
    } else {
      it->second = std::max(it->second, score);
    }
  }
  // Groups come out in the order their first scoring name was added, so they are sorted here; each
  // appears once, so the score never decides the order.
  std::sort(meilleurs.begin(), meilleurs.end());
  return meilleurs;
}

uint32_t NomsConnus::meilleur(std::span<const std::string> trouves) const {
  uint32_t m = 0;
  for (const auto& [groupe, score] : meilleurs_par_groupe(trouves)) m = std::max(m, score);
  return m;
}

VocabulaireEntetes vocabulaire_entetes() {
  std::vector<std::string_view> textes;
  for (const FormatTable& format : formats_import()) {
    for (const FormatColonne& colonne : format.colonnes) {
      textes.push_back(colonne.libelle);
      textes.insert(textes.end(), colonne.alias.begin(), colonne.alias.end());
    }
  }
  // The views point into constant data, which outlives the dropped formats.
  std::sort(textes.begin(), textes.end());
  textes.erase(std::unique(textes.begin(), textes.end()), textes.end());
  VocabulaireEntetes vocabulaire;
  // A single group, since only the best score matters here: once a name reaches 100, the remaining
  // ones are skipped.
  for (const std::string_view t : textes) vocabulaire.ajouter(mots_significatifs(t), 0);
  return vocabulaire;
}

std::size_t trouver_ligne_entete(std::span<const std::vector<ValeurCellule>> lignes,
                                 const VocabulaireEntetes& vocabulaire) {
  std::size_t meilleure = 0;
  uint64_t meilleur_score = 0;
  for (std::size_t i = 0; i < std::min(lignes.size(), LIGNES_ENTETE); ++i) {
    uint64_t textes = 0;
    uint64_t reconnues = 0;
    for (const ValeurCellule& cellule : lignes[i]) {
      if (!cellule_d_entete(cellule)) continue;
      ++textes;
      if (vocabulaire.meilleur(mots_significatifs(std::get<std::string>(cellule))) >= SEUIL_ENTETE) ++reconnues;
    }
    // A row of 8 texts with none recognised scores 8, while 5 texts with 4 recognised score 5 + 3
    // × 4 = 17, so known headers outweigh a wordy data row.
    const uint64_t score = textes + 3 * reconnues;
    if (score > meilleur_score) {
      meilleur_score = score;
      meilleure = i;
    }
  }
  // For a sheet without rows this 0 is not a valid index; texte_entete checks the bounds before
  // using it.
  return meilleure;
}

std::optional<std::string> texte_entete(const FeuilleClasseur& feuille, std::size_t ligne_entete, std::size_t colonne) {
  if (ligne_entete >= feuille.lignes.size() || colonne >= feuille.lignes[ligne_entete].size()) return std::nullopt;
  const std::optional<std::string> texte = texte_cellule(feuille.lignes[ligne_entete][colonne]);
  if (!texte) return std::nullopt;
  return espaces_simples(*texte);
}

std::string lettres_colonne(const FeuilleClasseur& feuille, std::size_t colonne) {
  // Added in 64 bits so that the sum cannot wrap at 32, then capped to what lettre_colonne takes.
  // A first column of 2 and a column of 24 give 26, written "AA".
  const uint64_t indice = uint64_t{feuille.premiere_colonne} + colonne;
  return lettre_colonne(static_cast<uint32_t>(std::min<uint64_t>(indice, UINT32_MAX)));
}

std::string libelle_reconnaissance(const FeuilleClasseur& feuille, std::size_t ligne_entete, std::size_t colonne) {
  if (std::optional<std::string> texte = texte_entete(feuille, ligne_entete, colonne)) return std::move(*texte);
  return "Colonne " + lettres_colonne(feuille, colonne);
}

// The pairing of plan_automatique for a sheet and a header row chosen by the caller, with no
// qualifying test: the result may hold few fields or none.
Correspondance correspondance_automatique(std::span<const FormatColonne> colonnes, const FeuilleClasseur& feuille,
                                          std::size_t indice_feuille, std::size_t ligne_entete) {
  return correspondance_des_mots(colonnes, noms_des_colonnes(colonnes), mots_des_colonnes(feuille, ligne_entete),
                                 indice_feuille, ligne_entete);
}

PlanReprise plan_automatique(std::span<const FeuilleClasseur> feuilles) {
  const VocabulaireEntetes vocabulaire = vocabulaire_entetes();
  // What is worked out once per visible sheet and reused for each table. Only `prise` changes
  // afterwards, when a table takes the sheet.
  struct Examen {
    std::size_t ligne_entete = 0;
    std::vector<std::vector<std::string>> mots_colonnes;
    std::vector<std::string> mots_nom;
    bool prise = false;
  };
  std::vector<Examen> examens(feuilles.size());
  for (std::size_t i = 0; i < feuilles.size(); ++i) {
    const FeuilleClasseur& f = feuilles[i];
    if (!f.visible) continue;  // never chosen: nothing to compute
    Examen& e = examens[i];
    e.ligne_entete = trouver_ligne_entete(f.lignes, vocabulaire);
    e.mots_colonnes = mots_des_colonnes(f, e.ligne_entete);
    e.mots_nom = mots_significatifs(f.nom);
  }

  PlanReprise plan;
  for (const FormatTable& format : formats_import()) {
    const NomsConnus noms_colonnes = noms_des_colonnes(format.colonnes);
    NomsConnus noms_feuille;
    noms_feuille.ajouter(mots_significatifs(format.nom), 0);
    for (const std::string_view alias : format.alias) noms_feuille.ajouter(mots_significatifs(alias), 0);

    std::optional<std::pair<double, std::size_t>> retenue;  // score, sheet
    Correspondance choisie;
    for (std::size_t i = 0; i < feuilles.size(); ++i) {
      if (!feuilles[i].visible || examens[i].prise) continue;
      const Examen& e = examens[i];
      Correspondance c = correspondance_des_mots(format.colonnes, noms_colonnes, e.mots_colonnes, i, e.ligne_entete);
      if (!qualifie(format.table, c)) continue;
      // Four fields with the identifier and a sheet name at 100 give 12 + 10 + 5 = 27, ahead of
      // six fields without either, at 18.
      double score = 3.0 * static_cast<double>(c.colonnes.size()) + noms_feuille.meilleur(e.mots_nom) / 10.0;
      if (c.colonnes.contains(champ_identifiant(format.table))) score += 5.0;
      if (!retenue || score > retenue->first) {
        retenue = std::make_pair(score, i);
        // `choisie` and `retenue` change together, so the mapping kept is the one of the sheet
        // marked as taken below.
        choisie = std::move(c);
      }
    }
    if (retenue) {
      examens[retenue->second].prise = true;
      plan.emplace(format.table, std::move(choisie));
    } else {
      plan.emplace(format.table, Correspondance{});
    }
  }
  return plan;
}

std::vector<std::string> verifier_correspondance(const PlanReprise& plan) {
  const auto it = plan.find(TableImport::Beneficiaires);
  // Returns at once, as messages about columns mean nothing without a sheet. A missing entry and
  // an entry without a sheet count alike.
  if (it == plan.end() || !it->second.feuille) return {std::string(MESSAGE_SANS_BENEFICIAIRES)};
  std::vector<std::string> problemes;
  if (!it->second.colonnes.contains(ChampImport::Identifiant)) problemes.emplace_back(MESSAGE_SANS_IDENTIFIANT);
  if (!it->second.colonnes.contains(ChampImport::Accueil)) problemes.emplace_back(MESSAGE_SANS_ACCUEIL);
  return problemes;
}
