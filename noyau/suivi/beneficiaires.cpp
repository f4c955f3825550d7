/*
 * Chooses, orders and describes the people of a dossier for a list that can be filtered and
 * searched. The row list works in two steps: `choisir` keeps the matching people and lays their
 * sort keys in one shared buffer, then `ordonner` puts a range of rows in its final place. The
 * index is built once from a dossier, then answers per person what would otherwise mean scanning
 * all assessments, enrolments and sessions. Rows and index hold pointers or positions into the
 * dossier's lists, so both must be rebuilt after those lists change.
 */
#include "noyau/suivi/beneficiaires.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "noyau/affichage/format.hpp"
#include "noyau/base/memoire_travail.hpp"
#include "noyau/modele/noms.hpp"
#include "noyau/texte/unicode.hpp"

namespace {

// The exit day itself already counts as out; an exit dated tomorrow does not yet.
bool est_sorti(const Personne& p, Date aujourdhui) { return p.date_sortie && *p.date_sortie <= aujourdhui; }

bool filtre_accepte(const Personne& p, FiltreBeneficiaires filtre, Date aujourdhui) {
  switch (filtre) {
    case FiltreBeneficiaires::EnParcours:
      return !est_sorti(p, aujourdhui);
    case FiltreBeneficiaires::ParcoursTermine:
      return est_sorti(p, aujourdhui);
    case FiltreBeneficiaires::Tous:
      break;
  }
  return true;
}

// "prénom nom code" in the searches' comparison form (lower case, accents folded), into a buffer
// reused from one person to the next: "menard" finds Ménard, as "gueguen" finds a prescriber
// named Guéguen.
void texte_cherche(std::string& tampon, const Personne& p) {
  // The separating spaces let a search run across fields, in this order only: "anne mar" finds
  // Anne Martin, while "martin anne" does not match on the names.
  tampon.clear();
  ajouter_minuscules_sans_accents(tampon, p.prenom);
  tampon += ' ';
  ajouter_minuscules_sans_accents(tampon, p.nom);
  tampon += ' ';
  ajouter_minuscules_sans_accents(tampon, p.code);
}

// Bytewise, a prefix first: std::string_view's own order.
int comparer_octets(std::string_view a, std::string_view b) { return a.compare(b); }

// The test subtracts instead of adding, because the unsigned sum would already have wrapped round.
// The result stays at the maximum.
uint64_t somme_saturee(uint64_t a, uint64_t b) {
  return a > std::numeric_limits<uint64_t>::max() - b ? std::numeric_limits<uint64_t>::max() : a + b;
}

}  // namespace

std::string_view libelle_filtre_beneficiaires(FiltreBeneficiaires filtre) {
  switch (filtre) {
    case FiltreBeneficiaires::EnParcours:
      return "En parcours";
    case FiltreBeneficiaires::ParcoursTermine:
      return "Parcours terminé";
    case FiltreBeneficiaires::Tous:
      break;
  }
  return "Tous";
}

// Must fold text the same way as `texte_cherche`, or nothing would match. A search made of blanks
// becomes empty, which accepts everyone.
std::string preparer_recherche(std::string_view recherche) {
  return minuscules_sans_accents(sans_espaces_autour(recherche));
}

// Expects the output of `preparer_recherche`: a raw "Ménard" would not be found, since the text
// searched is lower case without accents.
bool filtrer_beneficiaires(const Personne& p, FiltreBeneficiaires filtre, Date aujourdhui,
                           std::string_view recherche_preparee) {
  if (!filtre_accepte(p, filtre, aujourdhui)) return false;
  if (recherche_preparee.empty()) return true;
  std::string texte;
  texte_cherche(texte, p);
  return texte.find(recherche_preparee) != std::string::npos;
}

// Accents are kept here, unlike in the search, so in UTF-8 Mézard sorts after Mozart. Codes are
// compared as written, case included.
bool comparer_nom_prenom_code(const Personne& a, const Personne& b) {
  if (const int c = comparer_octets(minuscules(a.nom), minuscules(b.nom))) return c < 0;
  if (const int c = comparer_octets(minuscules(a.prenom), minuscules(b.prenom))) return c < 0;
  return comparer_octets(a.code, b.code) < 0;
}

// The sort keys are lower-cased once per person, not once per comparison: the same order as
// `comparer_nom_prenom_code`. The first eight bytes of each key, read as a number (a missing
// byte counting as zero, which never inverts the order of two different prefixes), decide
// most comparisons at once; two keys of the same length up to eight bytes with the same
// prefix are equal. Ties end on the dossier order, which makes the order strict.
void LignesBeneficiaires::choisir(const Dossier& dossier, FiltreBeneficiaires filtre, Date aujourdhui,
                                  std::string_view recherche) {
  const std::string cherche = preparer_recherche(recherche);
  // Rows hold offsets into `cles_`, so the two are emptied together.
  lignes_.clear();
  cles_.clear();
  // The first byte lands in the highest bits, so comparing numbers compares bytes from the left:
  // "ab" gives 0x6162000000000000. Without the cast to unsigned char, an accented letter's byte
  // could be negative and overwrite the bytes before it.
  const auto prefixe = [&](std::size_t debut, std::size_t taille) {
    uint64_t p = 0;
    for (std::size_t k = 0; k < 8; ++k) p = p << 8 | (k < taille ? static_cast<unsigned char>(cles_[debut + k]) : 0u);
    return p;
  };
  uint32_t rang = 0;
  for (const Personne& p : dossier.personnes) {
    // Counted before the filters, so the rank is the position in the dossier, not among the rows
    // kept.
    const uint32_t r = rang++;
    if (!filtre_accepte(p, filtre, aujourdhui)) continue;
    if (!cherche.empty()) {
      texte_cherche(tampon_, p);
      if (tampon_.find(cherche) == std::string::npos) continue;
    }
    Ligne l;
    l.personne = &p;
    l.rang = r;
    // Offsets rather than views, because `cles_` may move as it grows. The first name follows the
    // name directly: for Roy, Léa in an empty buffer, the name is at 0 with 3 bytes and the first
    // name at 3 with 4.
    l.nom_debut = static_cast<uint32_t>(cles_.size());
    ajouter_minuscules(cles_, p.nom);
    l.nom_taille = static_cast<uint32_t>(cles_.size()) - l.nom_debut;
    ajouter_minuscules(cles_, p.prenom);
    l.prenom_taille = static_cast<uint32_t>(cles_.size()) - l.nom_debut - l.nom_taille;
    l.prefixe_nom = prefixe(l.nom_debut, l.nom_taille);
    l.prefixe_prenom = prefixe(l.nom_debut + l.nom_taille, l.prenom_taille);
    lignes_.push_back(l);
  }
}

bool LignesBeneficiaires::avant(const Ligne& a, const Ligne& b) const {
  const std::string_view c(cles_);
  if (a.prefixe_nom != b.prefixe_nom) return a.prefixe_nom < b.prefixe_nom;
  // Equal prefixes leave longer keys undecided: "lefebvre" and "lefebvres" share their first eight
  // bytes, and only the full comparison separates them.
  if (a.nom_taille != b.nom_taille || a.nom_taille > 8) {
    if (const int r = c.substr(a.nom_debut, a.nom_taille).compare(c.substr(b.nom_debut, b.nom_taille))) return r < 0;
  }
  if (a.prefixe_prenom != b.prefixe_prenom) return a.prefixe_prenom < b.prefixe_prenom;
  if (a.prenom_taille != b.prenom_taille || a.prenom_taille > 8) {
    if (const int r = c.substr(a.nom_debut + a.nom_taille, a.prenom_taille)
                          .compare(c.substr(b.nom_debut + b.nom_taille, b.prenom_taille)))
      return r < 0;
  }
  if (const int r = comparer_octets(a.personne->code, b.personne->code)) return r < 0;
  return a.rang < b.rang;
}

// Gives the rows from `debut` up to `fin`, excluded, the content a full sort would, leaving the
// others in no particular order. For rows 40 to 60 of 5000, the first partition puts the 40
// smallest in front, the second gathers the next 20, and only those 20 are sorted. The second
// starts at `debut`, so it relies on the first. The strict order of `avant` makes the result
// independent of the range asked for.
void LignesBeneficiaires::ordonner(std::size_t debut, std::size_t fin) {
  fin = std::min(fin, lignes_.size());
  if (debut >= fin) return;
  const auto cmp = [this](const Ligne& a, const Ligne& b) { return avant(a, b); };
  const auto b = lignes_.begin() + static_cast<std::ptrdiff_t>(debut);
  const auto e = lignes_.begin() + static_cast<std::ptrdiff_t>(fin);
  if (debut > 0) std::nth_element(lignes_.begin(), b, lignes_.end(), cmp);
  if (fin < lignes_.size()) std::nth_element(b, e, lignes_.end(), cmp);
  std::sort(b, e, cmp);
}

std::vector<const Personne*> choisir_beneficiaires(const Dossier& dossier, FiltreBeneficiaires filtre,
                                                   Date aujourdhui, std::string_view recherche) {
  thread_local Travail<LignesBeneficiaires> memoire_lignes;  // only its memory is kept between calls
  LignesBeneficiaires& lignes = *memoire_lignes;
  lignes.choisir(dossier, filtre, aujourdhui, recherche);
  lignes.ordonner(0, lignes.taille());
  std::vector<const Personne*> sortie;
  sortie.reserve(lignes.taille());
  for (std::size_t i = 0; i < lignes.taille(); ++i) sortie.push_back(&lignes[i]);
  return sortie;
}

// With only a birth year, the age is the one reached during that year. With a full date, someone
// born on 15 June 1990 is 33 on 14 June 2024 and 34 the next day.
int64_t age_au(const Naissance& n, Date date) {
  const Amj jour = date.amj();
  if (n.genre == GenreNaissance::Annee) return int64_t{jour.annee} - n.annee;
  const Amj ne = n.date.amj();
  int64_t age = int64_t{jour.annee} - ne.annee;
  if (jour.mois < ne.mois || (jour.mois == ne.mois && jour.jour < ne.jour)) --age;
  return age;
}

// Halves round up: 1 of 8 gives 13. The rate is not capped, so more sessions attended than planned
// shows above 100.
std::string texte_assiduite(uint64_t prevues, uint64_t suivies) {
  if (prevues == 0) return std::string(TIRET_CADRATIN);
  const long long taux = std::llround(100.0 * static_cast<double>(suivies) / static_cast<double>(prevues));
  return std::to_string(taux) + "\u00A0%";
}

IndexBeneficiaires::IndexBeneficiaires(const Dossier& d) : dossier_(d) {
  personnes_.construire(d.personnes.size(), [&](std::size_t i) { return d.personnes[i].id; });
  const std::size_t n = personnes_.taille();

  dernier_bilan_.assign(n, IndexIds::AUCUN);
  for (std::size_t i = 0; i < d.bilans.size(); ++i) {
    const Bilan& b = d.bilans[i];
    const uint32_t s = personnes_.slot(b.personne);
    // An assessment whose person is not in the dossier is ignored.
    if (s == IndexIds::AUCUN) continue;
    uint32_t& k = dernier_bilan_[s];
    // The last in (date, id) order; a later record wins a full tie, as in a stable sort.
    if (k == IndexIds::AUCUN || b.date > d.bilans[k].date ||
        (b.date == d.bilans[k].date && b.id >= d.bilans[k].id))
      k = static_cast<uint32_t>(i);
  }

  inscriptions_.construire(n, d.inscriptions.size(),
                           [&](std::size_t i) { return personnes_.slot(d.inscriptions[i].personne); });

  const auto& ss = d.seances;
  // Slots come from the programme ids found on the sessions, not from the dossier's list of
  // programmes.
  programmes_.construire(ss.size(), [&](std::size_t i) { return ss[i].programme; });
  seances_.construire(programmes_.taille(), ss.size(), [&](std::size_t i) { return programmes_.slot(ss[i].programme); });
  for (std::size_t p = 0; p < programmes_.taille(); ++p) {
    auto g = seances_.de_modifiable(static_cast<uint32_t>(p));
    // The binary searches of `seances_prevues_suivies` need each programme's sessions in date
    // order.
    std::stable_sort(g.begin(), g.end(), [&](uint32_t a, uint32_t b) { return ss[a].date < ss[b].date; });
  }
}

// Null both for an unknown person and for one without any assessment.
const Bilan* IndexBeneficiaires::dernier_bilan(uint32_t personne) const {
  const uint32_t s = personnes_.slot(personne);
  if (s == IndexIds::AUCUN || dernier_bilan_[s] == IndexIds::AUCUN) return nullptr;
  return &dossier_.bilans[dernier_bilan_[s]];
}

std::pair<uint64_t, uint64_t> IndexBeneficiaires::seances_prevues_suivies(uint32_t personne, Date aujourdhui) const {
  // The count of each enrolment is the one of `seances_prevues_suivies`: the sessions of its
  // programme from its start to its end or today, the earlier, and those the person attended
  // (once per session), plus its carried-over counts.
  uint64_t prevues = 0, suivies = 0;
  const auto& ss = dossier_.seances;
  for (uint32_t k : inscriptions_.de(personnes_.slot(personne))) {
    const Inscription& e = dossier_.inscriptions[k];
    // With today on 10 May, an end on 3 May stops the count there, while an end on 20 May or none
    // stops it today.
    const Date borne = e.fin && *e.fin < aujourdhui ? *e.fin : aujourdhui;
    const auto g = seances_.de(programmes_.slot(e.programme));
    // Both end days are included: with sessions on the 1st, 8th, 15th and 22nd, a start on the 8th
    // and a limit on the 15th give positions 1 to 3, so two sessions.
    const auto debut =
        std::lower_bound(g.begin(), g.end(), e.debut, [&](uint32_t i, Date v) { return ss[i].date < v; });
    const auto fin =
        std::upper_bound(g.begin(), g.end(), borne, [&](Date v, uint32_t i) { return v < ss[i].date; });
    // An enrolment that starts after its limit can put `debut` past `fin`; the negative difference
    // would become a huge unsigned count.
    if (debut < fin) {
      prevues = somme_saturee(prevues, static_cast<uint64_t>(fin - debut));
      for (auto it = debut; it < fin; ++it) {
        const auto& pr = ss[*it].presents;
        if (std::find(pr.begin(), pr.end(), e.personne) != pr.end()) suivies = somme_saturee(suivies, 1);
      }
    }
    if (e.historique) {
      // Carried-over counts are added whatever the enrolment's dates, even if it has not started.
      prevues = somme_saturee(prevues, e.historique->prevues);
      suivies = somme_saturee(suivies, e.historique->suivies);
    }
  }
  return {prevues, suivies};
}

ColonnesBeneficiaire IndexBeneficiaires::colonnes(const Personne& p, Date aujourdhui) const {
  ColonnesBeneficiaire c;
  c.age = p.naissance ? std::to_string(age_au(*p.naissance, aujourdhui)) : std::string(TIRET_CADRATIN);
  c.accueil = format_date(p.date_accueil);
  if (const Bilan* b = dernier_bilan(p.id)) {
    c.dernier_bilan = std::string(libelle_type_bilan(b->type_bilan)) + " · " + format_date(b->date);
  }
  const auto [prevues, suivies] = seances_prevues_suivies(p.id, aujourdhui);
  c.assiduite = texte_assiduite(prevues, suivies);
  c.sorti = est_sorti(p, aujourdhui);
  // `sorti` is true only when an exit date exists, which the dereference depends on.
  c.statut = c.sorti ? "Sortie le " + format_date(*p.date_sortie) : std::string("En parcours");
  return c;
}
