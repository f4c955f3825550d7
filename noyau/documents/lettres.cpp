/*
 * Turns dossier data into a plain-text `Lettre`, then prints letters as HTML in a separate step.
 * Building trims the dossier fields, drops blank lines and chooses the fallbacks for missing name,
 * address, place or signatory. Rendering takes the result as it is and escapes it, so text must
 * not be escaped while building or it would show entities. A page wraps the letters, and a report
 * if present, in the frame shared with the report pages.
 */
#include "noyau/documents/lettres.hpp"

#include <utility>

#include "noyau/affichage/format.hpp"
#include "noyau/documents/html.hpp"
#include "noyau/texte/unicode.hpp"

namespace {

// The lines of a stored text: cut at each line feed, each piece trimmed, the empty ones dropped.
void ajouter_lignes(std::vector<std::string>& lignes, std::string_view texte) {
  // The exit test comes after the piece is handled, so the last line is kept even without a line
  // feed; an empty text adds nothing.
  while (true) {
    const std::size_t fin = texte.find('\n');
    const std::string_view ligne = sans_espaces_autour(texte.substr(0, fin));
    if (!ligne.empty()) lignes.emplace_back(ligne);
    if (fin == std::string_view::npos) return;
    texte.remove_prefix(fin + 1);
  }
}

// The profession is tested before the civility, so a missing civility matters only for recipients
// who are not physicians.
std::string salutation(const Prescripteur& p) {
  if (est_medecin(p.profession)) return "Docteur,";
  if (!p.civilite) return "Madame, Monsieur,";
  return *p.civilite == Civilite::Madame ? "Madame," : "Monsieur,";
}

}  // namespace

std::string nom_structure_ou_defaut(std::string_view nom) {
  const std::string_view n = sans_espaces_autour(nom);
  return std::string(n.empty() ? NOM_STRUCTURE_PAR_DEFAUT : n);
}

std::string designation_prescripteur(const Prescripteur& p) {
  std::string_view titre;
  if (est_medecin(p.profession)) {
    titre = "Docteur";
  } else if (p.civilite) {
    titre = libelle_civilite(*p.civilite);
  }
  std::string d(titre);
  // The space is added unconditionally; the final trim removes it when there is no title before
  // it.
  d += ' ';
  d += nom_complet(p);
  return std::string(sans_espaces_autour(d));
}

Lettre construire_lettre(const Dossier& dossier, const Prescripteur& destinataire, std::string objet,
                         std::vector<std::string> paragraphes, std::string_view signataire, Date date, bool pied) {
  const Structure& s = dossier.structure;
  Lettre l;
  l.salutation = salutation(destinataire);

  l.expediteur.push_back(nom_structure_ou_defaut(s.nom));
  const std::size_t avant_adresse = l.expediteur.size();
  ajouter_lignes(l.expediteur, s.adresse);
  // An unchanged count means that the address held only blanks, which a plain `empty()` test on
  // the field would miss.
  if (l.expediteur.size() == avant_adresse) ajouter_lignes(l.expediteur, s.commune);
  if (const std::string_view tel = sans_espaces_autour(s.telephone); !tel.empty()) {
    l.expediteur.push_back("Tél. " + std::string(tel));
  }
  ajouter_lignes(l.expediteur, s.courriel);

  l.destinataire.push_back(designation_prescripteur(destinataire));
  const std::string_view specialite = sans_espaces_autour(destinataire.specialite);
  l.destinataire.emplace_back(specialite.empty() ? libelle_profession(destinataire.profession) : specialite);
  ajouter_lignes(l.destinataire, destinataire.lieu_exercice);
  ajouter_lignes(l.destinataire, destinataire.adresse);
  // Code and town are joined first and trimmed after, so either one alone prints without a stray
  // space, and with both blank no line is added.
  std::string ville(sans_espaces_autour(destinataire.code_postal));
  ville += ' ';
  ville += sans_espaces_autour(destinataire.commune);
  if (const std::string_view v = sans_espaces_autour(ville); !v.empty()) l.destinataire.emplace_back(v);

  // The place falls back from the signing place to the structure's town, then to a date without a
  // place.
  std::string_view lieu = sans_espaces_autour(dossier.parametres.lieu_signature);
  if (lieu.empty()) lieu = sans_espaces_autour(s.commune);
  l.lieu_date = lieu.empty() ? "Le " + date_en_lettres(date)
                             : "À " + std::string(lieu) + ", le " + date_en_lettres(date);

  l.objet = std::move(objet);
  l.paragraphes = std::move(paragraphes);

  // The formula adds its own comma after the greeting. "Madame, Monsieur," loses only the last one
  // and keeps the one inside.
  std::string_view appel = l.salutation;
  while (appel.ends_with(',')) appel.remove_suffix(1);
  l.formule = "Nous vous prions d'agréer, " + std::string(appel) + ", l'expression de nos salutations distinguées.";

  const std::string_view signe = sans_espaces_autour(signataire);
  // A blank signatory gives the dotted line, so the first signature line is never empty.
  l.signature = {std::string(signe.empty() ? SIGNATURE_A_LA_MAIN : signe), nom_structure_ou_defaut(s.nom)};
  if (pied) l.pied = std::string(PIED_COURRIER_CONFIDENTIEL);
  return l;
}

std::string rendre_paragraphe_lignes(std::string_view classe, std::span<const std::string> lignes) {
  std::string s = "<p class=\"";
  ajouter_echappe(s, classe);
  s += "\">";
  for (std::size_t i = 0; i < lignes.size(); ++i) {
    if (i > 0) s += "<br>";
    ajouter_echappe(s, lignes[i]);
  }
  s += "</p>";
  return s;
}

namespace {

// `debut` is raw markup and must open a paragraph, since the closing tag is written here; only
// `texte` is escaped.
void ajouter_paragraphe(std::string& s, std::string_view debut, std::string_view texte) {
  s += debut;
  ajouter_echappe(s, texte);
  s += "</p>\n";
}

void ajouter_lettre(std::string& s, const Lettre& l) {
  s += "<article class=\"lettre\">\n<header class=\"entete\">";
  s += rendre_paragraphe_lignes("expediteur", l.expediteur);
  s += rendre_paragraphe_lignes("destinataire", l.destinataire);
  s += "</header>\n";
  ajouter_paragraphe(s, "<p class=\"lieu-date\">", l.lieu_date);
  ajouter_paragraphe(s, "<p class=\"objet\"><b>Objet :</b> ", l.objet);
  ajouter_paragraphe(s, "<p>", l.salutation);
  for (const std::string& p : l.paragraphes) ajouter_paragraphe(s, "<p>", p);
  ajouter_paragraphe(s, "<p>", l.formule);
  s += rendre_paragraphe_lignes("signature", l.signature);
  // `rendre_paragraphe_lignes` ends without a line feed, so it is added here.
  s += '\n';
  if (l.pied) {
    s += "<footer class=\"pied\">";
    ajouter_echappe(s, *l.pied);
    s += "</footer>\n";
  }
  s += "</article>\n";
}

}  // namespace

std::string rendre_lettre(const Lettre& lettre) {
  std::string s;
  ajouter_lettre(s, lettre);
  return s;
}

std::string rendre_page_courriers(const PageCourriers& page) {
  std::string s;
  s.reserve(feuille_de_style_documents().size() + 4096 * (page.lettres.size() + 1));
  // The title is escaped here but the file stem is not: `ajouter_debut_page` escapes the stem
  // itself, and doing it twice would corrupt it.
  ajouter_debut_page(s, echapper_html(page.titre), page.fichier, PHRASE_IMPRESSION_COURRIER);
  for (const Lettre& l : page.lettres) ajouter_lettre(s, l);
  if (page.rapport) {
    ajouter_article_rapport(s, *page.rapport);
    s += '\n';
  }
  s += FIN_PAGE;
  return s;
}
