/*
 * Turns the dossier into a list of sheets made of typed cells. Each sheet owns a TextesExport,
 * where texts composed during the export are kept, while texts already in the dossier are handed
 * to the cells as views. Person and programme indexes are built once and shared by the sheets that
 * refer to them. Sheets with an order of their own sort positions, not records, by packed numeric
 * keys or by name, and the others follow the dossier. construire_feuilles_export fixes the order
 * of the sheets and leaves out some that would have no content.
 */
#include "noyau/documents/export_excel.hpp"

#include <sodium.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <numeric>
#include <set>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "noyau/modele/financeurs.hpp"
#include "noyau/modele/index_ids.hpp"
#include "noyau/modele/modele.hpp"
#include "noyau/suivi/echeances.hpp"
#include "noyau/texte/unicode.hpp"

// Wipes the texts held so far, then takes over the other's blocks; the characters stay where they
// are in memory, so views returned by garder on the other object remain usable. The self-test
// matters because vider would otherwise erase the very texts being kept.
TextesExport& TextesExport::operator=(TextesExport&& o) noexcept {
  if (this != &o) {
    vider();
    blocs_ = std::move(o.blocs_);
    libre_ = o.libre_;
    o.blocs_.clear();
    // The free count must fall to zero with the blocks gone, or the next garder on that object
    // would write into a last block that does not exist.
    o.libre_ = 0;
  }
  return *this;
}

// The destructor goes through vider so that the texts are wiped and not merely released.
TextesExport::~TextesExport() { vider(); }

// Overwrites every block over its full size before freeing it, so that personal data does not
// linger in released memory; sodium_memzero is made not to be optimised away. Every view returned
// by garder becomes invalid here.
void TextesExport::vider() {
  for (Bloc& b : blocs_) sodium_memzero(b.octets.get(), b.taille);
  blocs_.clear();
  libre_ = 0;
}

// Copies a text into the current block and returns a view of the copy, valid until vider. Blocks
// are never enlarged: when the list of blocks grows, only their pointers move, so earlier views
// keep their address.
std::string_view TextesExport::garder(std::string_view texte) {
  constexpr std::size_t TAILLE_BLOC = 64 * 1024;
  if (texte.empty()) return {};
  // libre_ counts the room in the last block only, so what was left in the previous one is given
  // up. A text of 100,000 bytes exceeds 65,536 and gets a block of exactly its size, full at once;
  // the next text then opens a new one.
  if (texte.size() > libre_) {
    const std::size_t taille = std::max(TAILLE_BLOC, texte.size());
    blocs_.push_back(Bloc{std::make_unique_for_overwrite<char[]>(taille), taille});
    libre_ = taille;
  }
  Bloc& b = blocs_.back();
  // Writing starts after the part already used: with 65,000 bytes free out of 65,536, the text
  // goes at offset 536.
  char* p = b.octets.get() + (b.taille - libre_);
  std::memcpy(p, texte.data(), texte.size());
  libre_ -= texte.size();
  return {p, texte.size()};
}

// An empty text becomes an empty cell rather than a text cell with nothing in it. The text arrives
// as a view, which is why composed texts go through garder before reaching this function.
CelluleExport cellule_texte(std::string_view texte) {
  if (texte.empty()) return CelluleExportVide{};
  return CelluleTexte{texte};
}

FeuilleExport creer_feuille_export(std::string_view nom, std::vector<std::string> colonnes) {
  // The width is read before the column names are moved away on the next line; read afterwards, it
  // could be zero.
  const std::size_t largeur = colonnes.size();
  return FeuilleExport{nom, std::move(colonnes), LignesExport(largeur), {}};
}

namespace {

CelluleExport nombre(double v) { return CelluleNombre{v}; }
CelluleExport date(Date d) { return CelluleDate{d}; }
CelluleExport oui_non(bool b) { return CelluleTexte{b ? "Oui" : "Non"}; }

// An absent date leaves an empty cell, so that no placeholder date enters the column.
template <class T>
CelluleExport date_ou_vide(const std::optional<T>& d) {
  if (!d) return CelluleExportVide{};
  return CelluleDate{*d};
}

// The label function is called only when a value is present, so it needs no case for an unknown
// one.
template <class E, class F>
CelluleExport libelle_ou_vide(const std::optional<E>& e, F libelle) {
  if (!e) return CelluleExportVide{};
  return cellule_texte(libelle(*e));
}

// The "Identifiant", "Nom" and "Prénom" cells of a record that refers to a person: those of
// the first person with that id, all three empty when none has it. The persons are indexed
// once, so that each reference costs one look-up in a table.
class Personnes {
 public:
  // Keeps a reference to the dossier's list and indexes positions in it, so the persons must
  // neither move nor change while this object is in use.
  explicit Personnes(const Dossier& d) : personnes_(d.personnes) {
    index_.construire(d.personnes.size(), [&](std::size_t i) { return d.personnes[i].id; });
  }

  // The position of the first person with that id, or IndexIds::AUCUN.
  uint32_t position(uint32_t id) const { return index_.premier(id); }

  // Fills the first three cells of the span and leaves them untouched for an unknown id. The
  // caller must pass a span that starts at the "Identifiant" column.
  void remplir(std::span<CelluleExport> cellules, uint32_t id) const {
    const uint32_t i = index_.premier(id);
    if (i == IndexIds::AUCUN) return;
    const Personne& p = personnes_[i];
    cellules[0] = cellule_texte(p.code);
    cellules[1] = cellule_texte(p.nom);
    cellules[2] = cellule_texte(p.prenom);
  }

 private:
  const std::vector<Personne>& personnes_;
  IndexIds index_;
};

// The programme's name by id; an unknown id reads as an empty name.
class NomsProgrammes {
 public:
  explicit NomsProgrammes(const Dossier& d) : programmes_(d.programmes) {
    index_.construire(d.programmes.size(), [&](std::size_t i) { return d.programmes[i].id; });
  }
  // The view points to the name inside the dossier, so nothing is copied, and an unknown programme
  // ends up as an empty cell.
  std::string_view nom(uint32_t id) const {
    const uint32_t i = index_.premier(id);
    return i == IndexIds::AUCUN ? std::string_view{} : std::string_view{programmes_[i].nom};
  }

 private:
  const std::vector<Programme>& programmes_;
  IndexIds index_;
};

// A date as a number that orders like it, in 32 bits.
uint64_t cle_date(Date d) { return static_cast<uint64_t>(d.jours_depuis_epoque() + (int64_t{1} << 31)) & 0xFFFFFFFFu; }

// The positions 0…n-1 ordered by their keys, equal keys in their order: a stable radix sort on
// the 64-bit keys, 16 bits a pass, passes whose digit is the same for every key skipped. Linear
// in the number of keys, whatever their order.
std::vector<uint32_t> ordre_par_cles(const std::vector<uint64_t>& cles) {
  const std::size_t n = cles.size();
  std::vector<uint32_t> ordre(n);
  for (std::size_t i = 0; i < n; ++i) ordre[i] = static_cast<uint32_t>(i);
  if (n < 2) return ordre;
  // Receives each pass and is then swapped with `ordre`, so that no pass overwrites positions it
  // still has to read.
  std::vector<uint32_t> suite(n);
  std::vector<uint32_t> comptes(1 << 16);
  // The passes go from the lowest 16 bits to the highest. Each keeps the order of equal digits, so
  // the last pass settles the main criterion and the earlier ones break its ties.
  for (unsigned decalage = 0; decalage < 64; decalage += 16) {
    const auto chiffre = [&](uint32_t i) { return static_cast<uint32_t>((cles[i] >> decalage) & 0xFFFF); };
    // When every key has the same digit, the pass would leave the order as it is, so its counting
    // is spared; keys that differ only in their low bits need a single pass.
    const uint32_t premier = chiffre(0);
    bool pareil = true;
    for (std::size_t i = 1; i < n && pareil; ++i) pareil = chiffre(static_cast<uint32_t>(i)) == premier;
    if (pareil) continue;
    std::fill(comptes.begin(), comptes.end(), 0u);
    for (uint32_t i : ordre) ++comptes[chiffre(i)];
    uint32_t total = 0;
    // Turns the counts into the starting place of each digit: counts 2, 0, 3 become 0, 2, 2, so
    // the keys with the third digit begin at place 2.
    for (uint32_t& c : comptes) {
      const uint32_t x = c;
      c = total;
      total += x;
    }
    // Reading in the current order and advancing the place after each write keeps equal digits in
    // their order; the passes depend on this stability.
    for (uint32_t i : ordre) suite[comptes[chiffre(i)]++] = i;
    ordre.swap(suite);
  }
  return ordre;
}

// The rank of each text among the distinct texts of the list, in byte order (equal texts share
// a rank): a text's place in a sort, computed once instead of at every comparison.
std::vector<uint32_t> rangs_textes(const std::vector<std::string_view>& textes) {
  std::vector<uint32_t> ordre(textes.size());
  for (std::size_t i = 0; i < ordre.size(); ++i) ordre[i] = static_cast<uint32_t>(i);
  // An unstable sort is enough here, because equal texts get the same rank whatever their relative
  // place.
  std::sort(ordre.begin(), ordre.end(), [&](uint32_t a, uint32_t b) { return textes[a] < textes[b]; });
  std::vector<uint32_t> rangs(textes.size());
  uint32_t rang = 0;
  for (std::size_t k = 0; k < ordre.size(); ++k) {
    // The rank grows only where the text changes: "b", "a", "b" sort as a, b, b and give the ranks
    // 1, 0, 1.
    if (k > 0 && textes[ordre[k]] != textes[ordre[k - 1]]) ++rang;
    rangs[ordre[k]] = rang;
  }
  return rangs;
}

// The order of `cles` that sorts them stably.
template <class Cle, class Moins = std::less<>>
std::vector<std::size_t> ordre_stable(const std::vector<Cle>& cles, Moins moins = {}) {
  // Sorts positions and leaves the keys in place, so the result can be used to read the records
  // that the keys were made from.
  std::vector<std::size_t> ordre(cles.size());
  std::iota(ordre.begin(), ordre.end(), std::size_t{0});
  std::stable_sort(ordre.begin(), ordre.end(),
                   [&](std::size_t a, std::size_t b) { return moins(cles[a], cles[b]); });
  return ordre;
}

// ---------------------------------------------------------------------------------------------

FeuilleExport feuille_structure(const Dossier& d, Date aujourdhui) {
  FeuilleExport f = creer_feuille_export("Structure", {"Rubrique", "Valeur"});
  f.lignes.reserve(15);
  // Adds one row of heading and value; the rows appear in the order of the calls below.
  const auto ajouter = [&](std::string_view rubrique, CelluleExport valeur) {
    const auto l = f.lignes.ajouter();
    l[0] = CelluleTexte{rubrique};
    l[1] = valeur;
  };
  const Reglages& r = d.reglages;
  std::string relances;
  // The reminders in force are joined in this order: 3 and 12 months give "3 mois, 12 mois", and
  // none gives an empty cell.
  const std::array<std::pair<bool, std::string_view>, 3> rappels = {
      {{r.relances.m3, "3 mois"}, {r.relances.m6, "6 mois"}, {r.relances.m12, "12 mois"}}};
  for (const auto& [actif, texte] : rappels) {
    if (!actif) continue;
    if (!relances.empty()) relances += ", ";
    relances += texte;
  }

  ajouter("Structure", cellule_texte(d.structure.nom));
  ajouter("Commune", cellule_texte(d.structure.commune));
  ajouter("Adresse", cellule_texte(d.structure.adresse));
  ajouter("Téléphone", cellule_texte(d.structure.telephone));
  ajouter("Courriel", cellule_texte(d.structure.courriel));
  ajouter("Lieu de signature", cellule_texte(d.parametres.lieu_signature));
  ajouter("Modèle de parcours", cellule_texte(libelle_modele_parcours(r.modele)));
  ajouter("Bilan initial dans les (jours)", nombre(r.delai_bilan_initial_jours));
  ajouter("Durée du parcours (semaines)", nombre(r.duree_parcours_semaines));
  ajouter("Séances du parcours", r.seances_parcours ? nombre(*r.seances_parcours) : CelluleExportVide{});
  // The joined text is local to this function, so it is copied into the sheet's own store before a
  // cell refers to it.
  ajouter("Relances après la sortie", cellule_texte(f.textes.garder(relances)));
  ajouter("Porteur", cellule_texte(d.financeurs.porteur));
  ajouter("Représentant légal", cellule_texte(d.financeurs.representant));
  ajouter("Fin de l'habilitation", date_ou_vide(d.financeurs.fin_habilitation));
  ajouter("Exporté le", date(aujourdhui));
  return f;
}

// Whole years on `aujourdhui`; negative for a birth after it.
int64_t age(const Naissance& n, Date aujourdhui) {
  const Amj a = aujourdhui.amj();
  // With only a birth year, the age is the difference of the years, as if the birthday had already
  // passed.
  if (n.genre == GenreNaissance::Annee) return int64_t{a.annee} - n.annee;
  const Amj b = n.date.amj();
  int64_t ans = int64_t{a.annee} - b.annee;
  // One year less until the birthday is reached: born on 15 June 1960, a person is 63 on 1 June
  // 2024 and 64 from 15 June. Someone born on 29 February gains a year on 1 March in an ordinary
  // year.
  if (std::pair(a.mois, a.jour) < std::pair(b.mois, b.jour)) --ans;
  return ans;
}

// One row per person, in the dossier's order. Cells of unknown facts are not written, which keeps
// them distinct from a "Non" or a zero.
FeuilleExport feuille_personnes(const Dossier& d, Date aujourdhui) {
  FeuilleExport f = creer_feuille_export(
      "Personnes", {"Identifiant", "Nom", "Prénom", "Naissance", "Année de naissance", "Âge", "Sexe", "Accueil",
                    "Origine", "Pathologies déclarées", "ALD", "Sortie", "Motif de sortie", "Relance à 3 mois",
                    "Relance à 6 mois", "Relance à 12 mois"});
  f.lignes.reserve(d.personnes.size());
  // One buffer serves all the rows to spare allocations; it is cleared for each person who has
  // several pathologies.
  std::string pathologies;
  for (const Personne& p : d.personnes) {
    const auto l = f.lignes.ajouter();
    l[0] = cellule_texte(p.code);
    l[1] = cellule_texte(p.nom);
    l[2] = cellule_texte(p.prenom);
    if (p.naissance) {
      const Naissance& n = *p.naissance;
      const bool complete = n.genre == GenreNaissance::Date;
      // The full date is given only when it is known; the year column is filled in both cases, so
      // it can be used for everyone with a recorded birth.
      if (complete) l[3] = date(n.date);
      l[4] = nombre(complete ? n.date.annee() : n.annee);
      l[5] = nombre(static_cast<double>(age(n, aujourdhui)));
    }
    l[6] = libelle_ou_vide(p.sexe, libelle_sexe);
    l[7] = date(p.date_accueil);
    l[8] = libelle_ou_vide(p.origine, libelle_origine);
    // A single pathology uses its label directly; only a list of several has to be composed and
    // stored.
    if (p.pathologies.size() == 1) {
      l[9] = cellule_texte(libelle_pathologie(p.pathologies[0]));
    } else if (!p.pathologies.empty()) {
      pathologies.clear();
      for (Pathologie x : p.pathologies) {
        if (!pathologies.empty()) pathologies += " ; ";
        pathologies += libelle_pathologie(x);
      }
      // Stored before the next person reuses the buffer; a cell viewing the buffer itself would
      // change with it.
      l[9] = cellule_texte(f.textes.garder(pathologies));
    }
    // Three states: yes, no, and not recorded, for which nothing is written.
    if (p.ald) l[10] = oui_non(*p.ald);
    l[11] = date_ou_vide(p.date_sortie);
    l[12] = libelle_ou_vide(p.motif_sortie, libelle_motif_sortie);
    l[13] = libelle_ou_vide(p.relance_3, libelle_reponse);
    l[14] = libelle_ou_vide(p.relance_6, libelle_reponse);
    l[15] = libelle_ou_vide(p.relance_12, libelle_reponse);
  }
  if (!pathologies.empty()) sodium_memzero(pathologies.data(), pathologies.size());
  return f;
}

// One row per assessment, sorted by person and then by date. Six fixed columns come first, then
// one per measure in the order of TOUTES_MESURES; a measure's value is placed by its numeric rank,
// so both orders must agree.
FeuilleExport feuille_bilans(const Dossier& d, const Personnes& personnes) {
  std::vector<std::string> colonnes = {"Identifiant", "Nom", "Prénom", "Type de bilan", "Date", "Intervenant"};
  for (Mesure m : TOUTES_MESURES) colonnes.emplace_back(description_mesure(m).libelle);
  FeuilleExport f = creer_feuille_export("Bilans", std::move(colonnes));

  // The person's code (a missing person first), then the date: each person's code is ranked
  // once among the codes, so that the sort compares two numbers.
  std::vector<std::string_view> codes(d.personnes.size());
  for (std::size_t i = 0; i < codes.size(); ++i) codes[i] = d.personnes[i].code;
  const std::vector<uint32_t> rangs = rangs_textes(codes);
  std::vector<uint64_t> cles(d.bilans.size());
  for (std::size_t i = 0; i < cles.size(); ++i) {
    const Bilan& b = d.bilans[i];
    const uint32_t p = personnes.position(b.personne);
    // Ranks are shifted by one to reserve 0 for a missing person, who would otherwise mix with the
    // holder of the lowest code.
    const uint64_t rang = p == IndexIds::AUCUN ? 0 : uint64_t{rangs[p]} + 1;
    // The rank fills the high 32 bits and the date the low 32, so comparing two numbers compares
    // the person first: rank 2 with an early date still comes after rank 1 with a late one. Equal
    // keys stay in the dossier's order.
    cles[i] = (rang << 32) | cle_date(b.date);
  }
  f.lignes.reserve(d.bilans.size());
  for (uint32_t i : ordre_par_cles(cles)) {
    const Bilan& b = d.bilans[i];
    const auto l = f.lignes.ajouter();
    personnes.remplir(l, b.personne);
    l[3] = cellule_texte(libelle_type_bilan(b.type_bilan));
    l[4] = date(b.date);
    l[5] = cellule_texte(b.intervenant);
    // The measure columns follow the measures' order, which is their rank.
    for (const auto& [m, v] : b.valeurs) l[6 + static_cast<std::size_t>(m)] = nombre(v);
  }
  return f;
}

FeuilleExport feuille_programmes(const Dossier& d) {
  FeuilleExport f = creer_feuille_export(
      "Programmes", {"Programme", "Créneau", "Lieu", "Intervenant", "Actif", "Séances émargées"});
  // Sessions are counted once by programme id, instead of going through all of them for each
  // programme. Sessions of an unknown programme are counted but reach no row.
  std::unordered_map<uint32_t, uint64_t> seances;
  for (const Seance& s : d.seances) ++seances[s.programme];
  f.lignes.reserve(d.programmes.size());
  for (const Programme& p : d.programmes) {
    const auto it = seances.find(p.id);
    const auto l = f.lignes.ajouter();
    l[0] = cellule_texte(p.nom);
    l[1] = cellule_texte(p.creneau);
    l[2] = cellule_texte(p.lieu);
    l[3] = cellule_texte(p.intervenant);
    l[4] = oui_non(p.actif);
    // A programme without any session has no entry in the count and shows 0, not an empty cell.
    l[5] = nombre(static_cast<double>(it == seances.end() ? 0 : it->second));
  }
  return f;
}

FeuilleExport feuille_inscriptions(const Dossier& d, const Personnes& personnes, const NomsProgrammes& programmes) {
  FeuilleExport f = creer_feuille_export("Inscriptions", {"Identifiant", "Nom", "Prénom", "Programme", "Début", "Fin",
                                                          "Séances prévues (reprise)", "Séances suivies (reprise)"});
  f.lignes.reserve(d.inscriptions.size());
  for (const Inscription& ins : d.inscriptions) {
    const auto l = f.lignes.ajouter();
    personnes.remplir(l, ins.personne);
    l[3] = cellule_texte(programmes.nom(ins.programme));
    l[4] = date(ins.debut);
    l[5] = date_ou_vide(ins.fin);
    // The carried-over counts are written only when they exist, so an enrolment without them
    // differs from one that carries over zero sessions.
    if (ins.historique) {
      l[6] = nombre(ins.historique->prevues);
      l[7] = nombre(ins.historique->suivies);
    }
  }
  return f;
}

// "Séances" and "Présences" share one order of the sessions: date, then programme name.
std::pair<FeuilleExport, FeuilleExport> feuilles_seances(const Dossier& d, const Personnes& personnes,
                                                         const NomsProgrammes& programmes) {
  FeuilleExport seances = creer_feuille_export("Séances", {"Programme", "Date", "Présents"});
  FeuilleExport presences =
      creer_feuille_export("Présences", {"Programme", "Date", "Identifiant", "Nom", "Prénom"});

  // Each session's programme name, ranked once among the names (an unknown programme has the
  // empty name, ranked with the others).
  std::vector<std::string_view> noms(d.seances.size());
  // The names are views into the dossier and are used twice, for the ranking and for the cells
  // below.
  for (std::size_t i = 0; i < noms.size(); ++i) noms[i] = programmes.nom(d.seances[i].programme);
  const std::vector<uint32_t> rangs = rangs_textes(noms);
  std::vector<uint64_t> cles(d.seances.size());
  // The date is in the high half and the name's rank in the low half: all the sessions of a day
  // stay together, ordered by programme name within it.
  for (std::size_t i = 0; i < cles.size(); ++i) cles[i] = (cle_date(d.seances[i].date) << 32) | rangs[i];

  // Attendance gives one row per person present, so the total is added up beforehand to reserve
  // the rows in one go.
  std::size_t nb_presences = 0;
  for (const Seance& s : d.seances) nb_presences += s.presents.size();
  seances.lignes.reserve(d.seances.size());
  presences.lignes.reserve(nb_presences);
  for (uint32_t i : ordre_par_cles(cles)) {
    const Seance& s = d.seances[i];
    const CelluleExport programme = cellule_texte(noms[i]);
    const auto l = seances.lignes.ajouter();
    l[0] = programme;
    l[1] = date(s.date);
    l[2] = nombre(static_cast<double>(s.presents.size()));
    // A present id without a matching person still gives a row, with its identity cells empty, so
    // the rows for a session match its "Présents" number.
    for (uint32_t id : s.presents) {
      const auto p = presences.lignes.ajouter();
      p[0] = programme;
      p[1] = date(s.date);
      // This sheet begins with the programme and the date, so the span is shifted by two for the
      // identity to fall in the third to fifth columns.
      personnes.remplir(p.subspan(2), id);
    }
  }
  return {std::move(seances), std::move(presences)};
}

FeuilleExport feuille_orientations(const Dossier& d, const Personnes& personnes) {
  FeuilleExport f = creer_feuille_export("Orientations", {"Identifiant", "Nom", "Prénom", "Date", "Orientation",
                                                          "Partenaire", "Prise en charge confirmée"});
  f.lignes.reserve(d.orientations.size());
  for (const Orientation& o : d.orientations) {
    const auto l = f.lignes.ajouter();
    personnes.remplir(l, o.personne);
    l[3] = date(o.date);
    l[4] = cellule_texte(libelle_type_orientation(o.type_orientation));
    l[5] = cellule_texte(o.partenaire);
    // No answer yet leaves the cell unwritten; "Non" is reserved for a recorded refusal or
    // failure.
    if (o.retour) l[6] = oui_non(*o.retour);
  }
  return f;
}

FeuilleExport feuille_prescripteurs(const Dossier& d) {
  FeuilleExport f = creer_feuille_export(
      "Prescripteurs", {"Nom", "Prénom", "Civilité", "Profession", "Spécialité", "Lieu d'exercice", "Adresse",
                        "Code postal", "Commune", "Téléphone", "MSSanté", "N'exerce plus"});
  // Surname and first name, trimmed, lower-cased; equal keys by id.
  std::vector<std::pair<std::string, uint32_t>> cles;
  cles.reserve(d.prescripteurs.size());
  std::string nom;
  for (const Prescripteur& p : d.prescripteurs) {
    nom.assign(sans_espaces_autour(p.nom));
    // The space sorts before letters, so "martin paul" comes before "martine anne"; without it,
    // the two names would run together and could sort the other way.
    nom += ' ';
    nom += sans_espaces_autour(p.prenom);
    // Pairs compare the name first and then the id, which gives namesakes a fixed order whatever
    // their place in the dossier.
    cles.emplace_back(minuscules(nom), p.id);
  }
  f.lignes.reserve(d.prescripteurs.size());
  for (std::size_t i : ordre_stable(cles)) {
    const Prescripteur& p = d.prescripteurs[i];
    const auto l = f.lignes.ajouter();
    l[0] = cellule_texte(p.nom);
    l[1] = cellule_texte(p.prenom);
    l[2] = libelle_ou_vide(p.civilite, libelle_civilite);
    l[3] = cellule_texte(libelle_profession(p.profession));
    l[4] = cellule_texte(p.specialite);
    l[5] = cellule_texte(p.lieu_exercice);
    l[6] = cellule_texte(p.adresse);
    l[7] = cellule_texte(p.code_postal);
    l[8] = cellule_texte(p.commune);
    l[9] = cellule_texte(p.telephone);
    l[10] = cellule_texte(p.mssante);
    // Only those who have stopped are marked, so the column reads at a glance and the other cells
    // are left unwritten.
    if (p.inactif) l[11] = CelluleTexte{"Oui"};
  }
  return f;
}

FeuilleExport feuille_prescriptions(const Dossier& d, const Personnes& personnes) {
  FeuilleExport f = creer_feuille_export(
      "Prescriptions", {"Identifiant", "Nom", "Prénom", "Date", "Fin de validité", "Prescripteur", "Renouvellement"});
  // Each prescriber's full name made once, for all the prescriptions that name it.
  IndexIds prescripteurs;
  prescripteurs.construire(d.prescripteurs.size(), [&](std::size_t i) { return d.prescripteurs[i].id; });
  // Names are held by slot, one per distinct prescriber id, so many prescriptions by one author
  // share a single stored text.
  std::vector<std::string_view> noms(prescripteurs.taille());
  // A separate flag is needed because an empty view may also be the real result for a prescriber
  // without a name.
  std::vector<bool> nommes(prescripteurs.taille(), false);
  // By date, then by id.
  std::vector<uint64_t> cles(d.prescriptions.size());
  for (std::size_t i = 0; i < cles.size(); ++i)
    cles[i] = (cle_date(d.prescriptions[i].date) << 32) | d.prescriptions[i].id;

  // In this order the first prescription met for a person is the first of that person's
  // prescriptions by date and id: every later one is a renewal.
  std::unordered_set<uint32_t> deja_vues;
  deja_vues.reserve(d.prescriptions.size());
  f.lignes.reserve(d.prescriptions.size());
  for (uint32_t i : ordre_par_cles(cles)) {
    const Prescription& p = d.prescriptions[i];
    const auto l = f.lignes.ajouter();
    personnes.remplir(l, p.personne);
    l[3] = date(p.date);
    l[4] = date(p.fin);
    const uint32_t slot = prescripteurs.slot(p.prescripteur);
    if (slot != IndexIds::AUCUN) {
      if (!nommes[slot]) {
        // nom_complet is called at the first prescription that needs it, and the result is copied
        // into the sheet's store so that it outlasts this statement.
        noms[slot] = f.textes.garder(nom_complet(d.prescripteurs[prescripteurs.premier(p.prescripteur)]));
        nommes[slot] = true;
      }
      l[5] = cellule_texte(noms[slot]);
    }
    // insert reports whether the person is new to the set: the first prescription gives "Non" and
    // the later ones "Oui". This is right only because the rows are visited by date and id.
    l[6] = oui_non(!deja_vues.insert(p.personne).second);
  }
  return f;
}

// One row per subsidy, in the dossier's order. The due date is worked out from the subsidy rather
// than stored, and is left empty when there is none.
FeuilleExport feuille_subventions(const Dossier& d) {
  FeuilleExport f = creer_feuille_export("Subventions", {"Financeur", "Objet", "Exercice", "Montant accordé (€)",
                                                         "Montant versé (€)", "Convention du", "Compte rendu dû le"});
  f.lignes.reserve(d.financeurs.subventions.size());
  for (const Subvention& s : d.financeurs.subventions) {
    const auto l = f.lignes.ajouter();
    l[0] = cellule_texte(f.textes.garder(libelle_financeur(s)));
    l[1] = cellule_texte(s.objet);
    l[2] = nombre(s.exercice);
    l[3] = nombre(s.montant_accorde);
    l[4] = nombre(s.montant_verse);
    l[5] = date_ou_vide(s.date_convention);
    l[6] = date_ou_vide(echeance_compte_rendu(s));
  }
  return f;
}

// Collects the years worth showing, computes the deadlines of each, and joins to them the
// follow-up recorded under the same identifier.
FeuilleExport feuille_echeances(const Dossier& d, Date aujourdhui) {
  FeuilleExport f = creer_feuille_export("Échéances", {"Échéance", "Pour", "Date", "Fait le", "Sans objet", "Note"});
  const Financeurs& fin = d.financeurs;
  // Starts with the current year, so that its deadlines are listed even when nothing is recorded
  // for it. The set is ordered, which makes the years run upwards and decides which one keeps a
  // repeated occurrence.
  std::set<int32_t> annees{aujourdhui.annee()};
  for (const auto& [cle, suivi] : fin.suivi) {
    // The recorded date takes precedence over the day it was done: a deadline of 2023 completed in
    // 2024 adds 2023 only.
    if (suivi.date) {
      annees.insert(suivi.date->annee());
    } else if (suivi.faite_le) {
      annees.insert(suivi.faite_le->annee());
    }
  }
  for (const Echeance& e : fin.echeances) annees.insert(e.date.annee());

  // An occurrence listed in several years gives one row, in the first of them.
  std::unordered_set<std::string> vues;
  for (int32_t annee : annees) {
    for (const EcheanceAnnee& occ : calculer_echeances(d, annee, aujourdhui)) {
      // The identifier is recorded at its first sight; when a later year brings it again, the
      // insertion fails and the row is skipped.
      if (!vues.insert(occ.identifiant).second) continue;
      // Many deadlines have no recorded follow-up; find leaves the map unchanged, and a null
      // pointer then leaves the last three cells unwritten.
      const auto it = fin.suivi.find(occ.identifiant);
      const SuiviEcheance* suivi = it == fin.suivi.end() ? nullptr : &it->second;
      const auto l = f.lignes.ajouter();
      l[0] = cellule_texte(f.textes.garder(occ.libelle));
      l[1] = cellule_texte(f.textes.garder(occ.pour));
      l[2] = date_ou_vide(occ.date);
      if (suivi) {
        l[3] = date_ou_vide(suivi->faite_le);
        if (suivi->sans_objet) l[4] = CelluleTexte{"Oui"};
        l[5] = cellule_texte(suivi->note);
      }
    }
  }
  return f;
}

}  // namespace

// The order of the calls is the order of the sheets. The first eight are present even without
// rows, whereas the last four depend on their data.
std::vector<FeuilleExport> construire_feuilles_export(const Dossier& d, Date aujourdhui) {
  // Both indexes are built once here and lent to the sheets that refer to persons or programmes,
  // so they must be ready before the first of those.
  const Personnes personnes(d);
  const NomsProgrammes programmes(d);
  std::vector<FeuilleExport> feuilles;
  feuilles.reserve(12);
  feuilles.push_back(feuille_structure(d, aujourdhui));
  feuilles.push_back(feuille_personnes(d, aujourdhui));
  feuilles.push_back(feuille_bilans(d, personnes));
  feuilles.push_back(feuille_programmes(d));
  feuilles.push_back(feuille_inscriptions(d, personnes, programmes));
  // The two sheets come from one call because they share the sorted order of the sessions, so they
  // list them in the same sequence.
  auto [seances, presences] = feuilles_seances(d, personnes, programmes);
  feuilles.push_back(std::move(seances));
  feuilles.push_back(std::move(presences));
  feuilles.push_back(feuille_orientations(d, personnes));
  if (!d.prescripteurs.empty()) feuilles.push_back(feuille_prescripteurs(d));
  if (!d.prescriptions.empty()) feuilles.push_back(feuille_prescriptions(d, personnes));
  if (!d.financeurs.subventions.empty()) feuilles.push_back(feuille_subventions(d));
  if (!d.financeurs.suivi.empty() || !d.financeurs.echeances.empty()) feuilles.push_back(feuille_echeances(d, aujourdhui));
  return feuilles;
}
