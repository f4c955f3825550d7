/*
 * Turns the enrolments of a programme into a printable HTML attendance table, along with its
 * proposed file name. The page builder first fixes the session columns from the request, then uses
 * those same columns both to look up who is enrolled and to draw the headers, so names and dates
 * agree. The name rows are deduplicated by person and sorted before any markup is written. The
 * markup is appended piece by piece to one string, with names, description and structure passing
 * through the escaping helper on the way. The dossier is only read.
 */
#include "noyau/documents/feuille_emargement.hpp"

#include <algorithm>
#include <unordered_set>

#include "noyau/documents/html.hpp"
#include "noyau/documents/noms_fichiers.hpp"
#include "noyau/modele/noms.hpp"
#include "noyau/suivi/presences.hpp"
#include "noyau/texte/unicode.hpp"

void trier_lignes_emargement(std::vector<LigneFeuille>& lignes) {
  // Rows equal in both key and name keep their incoming order, so the result stays the same from
  // one print to the next.
  std::stable_sort(lignes.begin(), lignes.end(), [](const LigneFeuille& a, const LigneFeuille& b) {
    if (a.cle != b.cle) return a.cle < b.cle;
    return a.nom < b.nom;
  });
}

std::vector<std::optional<Date>> colonnes_feuille_emargement(const DemandeEmargement& demande) {
  const uint32_t n = std::clamp<uint32_t>(demande.seances, 1, SEANCES_FEUILLE_MAX);
  // Every column starts undated, so a request without a series can return here as is.
  std::vector<std::optional<Date>> colonnes(n);
  if (!demande.premiere) return colonnes;
  // Each date is counted from the first one, not from its neighbour: column 2 falls 14 days after
  // the start. A column left undated therefore does not shift those after it.
  for (uint32_t i = 0; i < n; ++i) colonnes[i] = demande.premiere->plus_jours(int64_t{7} * i);
  return colonnes;
}

std::vector<LigneFeuille> lignes_feuille_emargement(const Dossier& dossier, uint32_t programme,
                                                    std::span<const std::optional<Date>> colonnes, Date date) {
  std::vector<Date> dates;
  for (const std::optional<Date>& c : colonnes) {
    if (c) dates.push_back(*c);
  }
  if (dates.empty()) dates.push_back(date);
  // One row per person: a person enrolled at several of the dates (or twice at one) is met
  // again, while another person of the same name is not the same row.
  std::unordered_set<uint32_t> vues;
  std::vector<LigneFeuille> lignes;
  for (const Date d : dates) {
    for (const Inscrit& inscrit : inscrits_le(dossier, programme, d)) {
      // `insert` reports false for an id already seen, which skips the person before a name or key
      // is built.
      if (!vues.insert(inscrit.second->id).second) continue;
      LigneFeuille l;
      l.nom = nom_affiche(*inscrit.second);
      l.cle = minuscules_sans_accents(l.nom);
      lignes.push_back(std::move(l));
    }
  }
  trier_lignes_emargement(lignes);
  return lignes;
}

std::string fichier_feuille_emargement(const Programme& programme, const DemandeEmargement& demande) {
  std::string fichier = "emargement-" + slug_fichier(programme.nom);
  if (demande.premiere) {
    fichier += '-';
    ecrire_date_iso(fichier, *demande.premiere);
  }
  return fichier;
}

namespace {

// "Nom, Commune", either alone when the other is empty.
std::string ligne_structure(const Structure& s) {
  // Both views point into `s`, and trimming first means a name made only of spaces brings no stray
  // comma.
  const std::string_view nom = sans_espaces_autour(s.nom);
  const std::string_view commune = sans_espaces_autour(s.commune);
  std::string ligne(nom);
  if (!nom.empty() && !commune.empty()) ligne += ", ";
  ligne += commune;
  return ligne;
}

// Appends exactly two digits: 7 gives "07". Only the last two digits of a larger number would
// remain.
void ajouter_deux_chiffres(std::string& s, uint32_t n) {
  s += static_cast<char>('0' + n / 10 % 10);
  s += static_cast<char>('0' + n % 10);
}

void ajouter_cellules_vides(std::string& s, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) s += "<td></td>";
}

// Each row must carry two leading cells plus one per column to line up with the header.
void ajouter_tableau(std::string& s, std::span<const std::optional<Date>> colonnes,
                     std::span<const LigneFeuille> lignes, uint32_t lignes_vides) {
  s += "<colgroup><col class=\"numero\"><col class=\"nom\">";
  for (std::size_t i = 0; i < colonnes.size(); ++i) s += "<col>";
  s += "</colgroup><thead><tr><th>N°</th><th class=\"nom\">Nom et prénom</th>";
  for (const std::optional<Date>& c : colonnes) {
    // Day and month only, as in "04/03"; the `<wbr>` lets a narrow header break after the slash.
    if (c) {
      const Amj amj = c->amj();
      s += "<th>";
      ajouter_deux_chiffres(s, amj.jour);
      s += "/<wbr>";
      ajouter_deux_chiffres(s, amj.mois);
      s += "</th>";
    } else {
      s += "<th class=\"libre\">Date : ___/___</th>";
    }
  }
  s += "</tr></thead><tbody>";
  std::size_t numero = 0;
  for (const LigneFeuille& l : lignes) {
    s += "<tr><td class=\"numero\">";
    s += std::to_string(++numero);
    s += "</td><td>";
    ajouter_echappe(s, l.nom);
    s += "</td>";
    ajouter_cellules_vides(s, colonnes.size());
    s += "</tr>";
  }
  // Numbering carries on from the names: 12 persons and 3 blank rows give 13 to 15.
  for (uint32_t i = 0; i < std::min(lignes_vides, LIGNES_VIDES_FEUILLE_MAX); ++i) {
    s += "<tr><td class=\"numero\">";
    s += std::to_string(++numero);
    s += "</td><td></td>";
    ajouter_cellules_vides(s, colonnes.size());
    s += "</tr>";
  }
  s += "<tr class=\"intervenant\"><td></td><td class=\"nom\">Signature de l'intervenant</td>";
  ajouter_cellules_vides(s, colonnes.size());
  s += "</tr></tbody>";
}

}  // namespace

std::string page_feuille_emargement(const Dossier& dossier, const Programme& programme,
                                    const DemandeEmargement& demande) {
  const std::vector<std::optional<Date>> colonnes = colonnes_feuille_emargement(demande);
  const std::vector<LigneFeuille> lignes = lignes_feuille_emargement(dossier, programme.id, colonnes, demande.date);
  std::string s;
  // A size estimate, not a limit: 9 is the length of one `<td></td>`, so 30 persons over 10
  // sessions add 30 × 154 = 4620 bytes.
  s.reserve(16384 + lignes.size() * (64 + 9 * colonnes.size()));
  ajouter_debut_page(s, "Feuille d'émargement · " + echapper_html(programme.nom),
                     fichier_feuille_emargement(programme, demande), PHRASE_IMPRESSION_FEUILLE);
  s += "<section class=\"feuille\">\n\n<div class=\"bandeau\"><div><h1>Feuille d'émargement <span>· ";
  ajouter_echappe(s, programme.nom);
  s += "</span></h1>";
  const std::string description = description_programme(programme);
  if (!description.empty()) {
    s += "<p class=\"details\">";
    ajouter_echappe(s, description);
    s += "</p>";
  }
  s += "</div><div class=\"structure\">";
  ajouter_echappe(s, ligne_structure(dossier.structure));
  s += "</div></div>\n";
  // From 13 columns on, the table takes the additional class `serree`; 12 still get the plain one.
  s += colonnes.size() >= 13 ? "<table class=\"emargement serree\">" : "<table class=\"emargement\">";
  ajouter_tableau(s, colonnes, lignes, demande.lignes_vides);
  s += "</table>\n"
       "<p class=\"pied\">Signature ou croix à chaque séance, à reporter ensuite dans Dozar Kavel. Données "
       "personnelles : à ranger dans un lieu fermé et à détruire après la saisie.</p>\n"
       "</section>\n";
  s += FIN_PAGE;
  return s;
}
