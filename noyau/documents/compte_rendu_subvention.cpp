/*
 * Builds the printable report on one subsidy, found by id, from data already in the dossier. The
 * blocks are appended in reading order: the fact sheet, the activity of the funded year, the
 * execution texts, the financial table, the gaps and the signature. Activity figures go through
 * controler and then calculer_indicateurs, and a year that has not begun or lies outside the
 * calendar gets a sentence instead. Missing facts are printed as a dash, while missing signature
 * details become dotted lines to complete by hand. The dossier is only read.
 */
#include "noyau/documents/compte_rendu_subvention.hpp"

#include <algorithm>
#include <string_view>
#include <utility>

#include "noyau/affichage/format.hpp"
#include "noyau/documents/noms_fichiers.hpp"
#include "noyau/modele/financeurs.hpp"
#include "noyau/rapport/controles.hpp"
#include "noyau/rapport/indicateurs.hpp"
#include "noyau/rapport/rapport_activite.hpp"
#include "noyau/suivi/financeurs.hpp"
#include "noyau/texte/unicode.hpp"

namespace {


// Stands for an absent value in the fact sheet and for a structure without a name in the titles.
constexpr std::string_view TIRET = "\u2014";

// A trimmed text, or `sinon` when nothing is left.
std::string ou_sinon(std::string_view texte, std::string_view sinon) {
  // The view points into the caller's text or fallback, so the result is copied into a string of
  // its own before returning.
  const std::string_view t = sans_espaces_autour(texte);
  return std::string(t.empty() ? sinon : t);
}

// Repeats the one-character ellipsis n times, so 8 prints 24 dots; zero or a negative count gives
// an empty string.
std::string points_de_suspension(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += "\u2026";
  return s;
}

// Looks up the subsidy's key, then the zone within it; a miss at either level gives an empty text.
// Using find leaves the stored texts unchanged, where operator[] would add entries.
std::string texte_prepare(const Financeurs& f, const std::string& cle, std::string_view zone) {
  const auto textes = f.preparation.find(cle);
  if (textes == f.preparation.end()) return {};
  const auto texte = textes->second.find(std::string(zone));
  return texte == textes->second.end() ? std::string() : texte->second;
}

BlocTableau fiche_subvention(const Dossier& dossier, const Subvention& s, const std::string& structure,
                             const std::string& financeur) {
  const std::string_view commune = sans_espaces_autour(dossier.structure.commune);
  const std::optional<Date> du = echeance_compte_rendu(s);
  // Negative when more was paid than granted: 5000 granted and 6000 paid give -1000, which the
  // table shows as a remainder of 0.
  const double reste = s.montant_accorde - s.montant_verse;
  BlocTableau t;
  t.fiche = true;
  t.entetes = {"Information", "Détail"};
  t.lignes = {
      {"Porteur", ou_sinon(dossier.financeurs.porteur, TIRET)},
      {"Maison Sport-Santé", commune.empty() ? structure : structure + " (" + std::string(commune) + ")"},
      {"Financeur", financeur},
      {"Objet", ou_sinon(s.objet, TIRET)},
      {"Exercice", std::to_string(s.exercice)},
      {"Convention du", s.date_convention ? format_date(*s.date_convention) : std::string(TIRET)},
      {"Montant accordé", texte_montant(s.montant_accorde)},
      {"Montant versé", texte_montant(s.montant_verse)},
      {"Reste à percevoir", texte_montant(reste > 0 ? reste : 0.0)},
      // A due date beyond the calendar (any year may be stored) is shown as unknown.
      {"Compte rendu dû le", du ? format_date(*du) : std::string(TIRET)},
  };
  return t;
}

void ajouter_activite(std::vector<Bloc>& blocs, const Dossier& dossier, const Subvention& s, Date aujourdhui) {
  blocs.emplace_back(BlocTitre{"Activité " + std::to_string(s.exercice), 1});
  // Tested before the calendar check, so a far future year reads as not yet begun rather than as
  // outside the calendar.
  if (s.exercice > aujourdhui.annee()) {
    blocs.emplace_back(BlocParagraphe{"L'exercice " + std::to_string(s.exercice) + " n'a pas encore commencé.", false});
    return;
  }
  // Any year may be stored; one the calendar does not hold has no day of the dossier in it and
  // is never handed to the figures.
  if (!Date::depuis_amj(s.exercice, 1, 1) || !Date::depuis_amj(s.exercice, 12, 31)) {
    blocs.emplace_back(BlocParagraphe{
        "Aucun chiffre d'activité : l'exercice " + std::to_string(s.exercice) + " est hors du calendrier.", false});
    return;
  }
  // The indicators are computed from the checked data, not straight from the dossier, and the same
  // result feeds both the key figures and the sentences.
  const DonneesControlees donnees = controler(dossier, aujourdhui);
  const Indicateurs indicateurs = calculer_indicateurs(donnees, s.exercice);
  blocs.emplace_back(BlocChiffres{construire_chiffres_cles(indicateurs)});
  // The structure as the sentences name it.
  const std::string structure = ou_sinon(dossier.structure.nom, "la Maison Sport-Santé");
  blocs.emplace_back(BlocParagraphe{construire_phrases_synthese(indicateurs, structure), false});
  // Only the current year is still partial, so only its figures carry the day they were computed;
  // a past year gets no date.
  const std::string au = s.exercice == aujourdhui.annee() ? ", au " + format_date(aujourdhui) : std::string();
  blocs.emplace_back(BlocParagraphe{
      "Chiffres agrégés calculés par Dozar Kavel à partir du suivi de la structure" + au +
          ", sans information nominative.",
      true});
}

}  // namespace

std::optional<DocumentRapport> construire_compte_rendu_subvention(const Dossier& dossier, uint32_t id,
                                                                  Date aujourdhui) {
  const Financeurs& f = dossier.financeurs;
  const auto trouvee =
      std::find_if(f.subventions.begin(), f.subventions.end(), [id](const Subvention& s) { return s.id == id; });
  if (trouvee == f.subventions.end()) return std::nullopt;
  const Subvention& s = *trouvee;

  const std::string structure = ou_sinon(dossier.structure.nom, TIRET);
  const std::string financeur = libelle_financeur(s);
  const std::string exercice = std::to_string(s.exercice);

  DocumentRapport d;
  d.titre = "Compte rendu de subvention";
  d.surtitre = financeur + " \u00B7 exercice " + exercice + " \u00B7 " + structure;
  d.mention =
      "Compte rendu financier et d'exécution. Chiffres d'activité agrégés, sans information nominative. Si le "
      "financeur impose un modèle (Cerfa n° 15059 ou formulaire en ligne), reportez-y ces éléments.";
  d.pied = structure + " \u00B7 Compte rendu de subvention \u00B7 " + financeur + " " + exercice;
  d.fichier = "compte-rendu-subvention-" + nom_fichier(financeur) + "-" + exercice;
  d.compact = true;

  std::vector<Bloc>& b = d.blocs;
  b.emplace_back(BlocTitre{"La subvention", 1});
  b.emplace_back(fiche_subvention(dossier, s, structure, financeur));
  ajouter_activite(b, dossier, s, aujourdhui);

  // The prepared texts are filed under this key, one per zone; the loop below and the gaps section
  // both read through it.
  const std::string cle = cle_subvention(s.id);
  b.emplace_back(BlocTitre{"Compte rendu d'exécution", 1});
  for (const ZoneCompteRendu& z : ZONES_COMPTE_RENDU) {
    if (z.cle == "ecarts") continue;  // after the financial table
    b.emplace_back(BlocTitre{std::string(z.titre), 2});
    b.emplace_back(BlocSaisie{texte_prepare(f, cle, z.cle)});
  }

  BlocTableau finances;
  finances.entetes = {"Poste de dépense ou de recette", "Prévu", "Réalisé"};
  finances.numeriques = {false, true, true};
  // Five blank rows of three cells for the user to fill in, followed by the total row, whose
  // amounts are left blank too.
  finances.lignes.assign(5, std::vector<std::string>(3));
  finances.lignes.push_back({"Total", "", ""});
  finances.note = "À reporter dans le tableau des charges et des produits du Cerfa n° 15059 si le financeur l'exige.";
  b.emplace_back(BlocTitre{"Compte rendu financier", 1});
  b.emplace_back(std::move(finances));
  b.emplace_back(BlocTitre{"Écarts et explications", 2});
  // Must stay the same key as the one skipped in the loop above, otherwise this text would be
  // printed twice or not at all.
  b.emplace_back(BlocSaisie{texte_prepare(f, cle, "ecarts")});

  b.emplace_back(BlocTitre{"Signature", 2});
  // Takes the signing place from the settings, then the commune, then dots. The outer call views
  // the temporary string made by the inner one, which lives until the end of this statement, so
  // the two calls cannot be split by keeping only a view.
  const std::string lieu =
      ou_sinon(dossier.parametres.lieu_signature, ou_sinon(dossier.structure.commune, points_de_suspension(8)));
  b.emplace_back(BlocParagraphe{"Fait à " + lieu + ", le " + date_en_lettres(aujourdhui) + ".", false});
  b.emplace_back(BlocParagraphe{ou_sinon(f.representant, points_de_suspension(12)) + ", représentant légal de " +
                                    ou_sinon(f.porteur, points_de_suspension(12)) + ".",
                                false});
  b.emplace_back(BlocParagraphe{"Signature :", true});
  return d;
}
