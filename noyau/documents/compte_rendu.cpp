/*
 * Assembles the assessment report of one person as a titled list of blocks (headings, paragraphs,
 * tables, lists) drawn from the dossier and the caller's parameters. The entry point finds the
 * person, fills the title, footer and file name, then calls one helper per section; each helper
 * appends to the same block vector, so the order of the calls is the order of the report. The
 * person, assessment and attendance sections always appear, with a sentence in place of an empty
 * table, while referrals, after-programme follow-up and observations vanish when they have nothing
 * to show. The helpers work on pointers into the dossier, which must stay unchanged while the
 * report is built.
 */
#include "noyau/documents/compte_rendu.hpp"

#include <cmath>
#include <span>
#include <utility>

#include "noyau/affichage/format.hpp"
#include "noyau/documents/lettres.hpp"
#include "noyau/documents/noms_fichiers.hpp"
#include "noyau/modele/noms.hpp"
#include "noyau/suivi/beneficiaires.hpp"
#include "noyau/suivi/inscriptions.hpp"
#include "noyau/suivi/presences.hpp"
#include "noyau/texte/unicode.hpp"

namespace {

constexpr std::string_view MENTION =
    "Document confidentiel contenant des données de santé, destiné au médecin prescripteur. À remettre à la "
    "personne ou à transmettre par une messagerie sécurisée de santé (MSSanté), jamais par courriel ordinaire.";

// The first letters after which "de" becomes "d'".
constexpr std::u32string_view VOYELLES = U"AEIOUYÀÂÉÈÊËÎÏÔÖÙÛÜaeiouyàâéèêëîïôöùûü";

// Stands for a value that was not entered, so that a cell is never left blank; a new string each
// time because table cells own their text.
std::string tiret() { return std::string(TIRET_CADRATIN); }

// `d` must not be empty, since its first character is decoded; the caller trims and tests it. The
// title "Docteur " is tested first and takes "du". Otherwise the first letter decides, decoded as
// a whole character because an accented capital such as É takes two bytes in UTF-8: "École" gives
// "d'École", "Mairie" gives "de Mairie".
std::string a_l_attention(std::string_view d) {
  if (d.size() >= 8 && d.starts_with("Docteur ")) return "À l'attention du " + std::string(d);
  std::size_t pos = 0;
  const char32_t premier = decoder_utf8(d, pos);
  if (VOYELLES.find(premier) != std::u32string_view::npos) return "À l'attention d'" + std::string(d);
  return "À l'attention de " + std::string(d);
}

// The age is the one reached on the report's date, not today's, so a report made again for the
// same date reads the same. When only the year of birth is known, the year alone is printed, as no
// day or month may be shown.
std::string texte_naissance(const std::optional<Naissance>& n, Date date) {
  if (!n) return tiret();
  const std::string age = " (" + std::to_string(age_au(*n, date)) + " ans)";
  if (n->genre == GenreNaissance::Annee) return std::to_string(n->annee) + age;
  return format_date(n->date) + age;
}

// Three states: an unanswered question gives the dash and must not be read as "Non".
std::string oui_non(const std::optional<bool>& b) {
  if (!b) return tiret();
  return *b ? "Oui" : "Non";
}

void ajouter_personne(std::vector<Bloc>& blocs, const Personne& p, Date date) {
  blocs.emplace_back(BlocTitre{"La personne"});
  BlocTableau t;
  t.entetes = {"Information", "Détail"};
  t.fiche = true;
  t.lignes.push_back({"Nom", nom_affiche(p)});
  t.lignes.push_back({"Identifiant", p.code});
  t.lignes.push_back({"Naissance", texte_naissance(p.naissance, date)});
  t.lignes.push_back({"Sexe", p.sexe ? std::string(libelle_sexe(*p.sexe)) : tiret()});
  std::string accueil = format_date(p.date_accueil);
  // The label follows the date in the same cell, hence the lower case; without an origin the date
  // stands alone.
  if (p.origine) accueil += " · " + minuscules(libelle_origine(*p.origine));
  t.lignes.push_back({"Accueil", std::move(accueil)});
  std::string pathologies;
  for (const Pathologie patho : p.pathologies) {
    if (!pathologies.empty()) pathologies += ", ";
    pathologies += libelle_pathologie(patho);
  }
  // The emptiness test is evaluated before the move, so the list is still intact when it is
  // tested.
  t.lignes.push_back({"Pathologies", pathologies.empty() ? tiret() : std::move(pathologies)});
  t.lignes.push_back({"ALD", oui_non(p.ald)});
  // Unlike the other rows, which fall back to the dash, this one is absent for a person who has
  // not left.
  if (p.date_sortie) {
    std::string sortie = format_date(*p.date_sortie);
    if (p.motif_sortie) sortie += " · " + minuscules(libelle_motif_sortie(*p.motif_sortie));
    t.lignes.push_back({"Sortie du parcours", std::move(sortie)});
  }
  blocs.emplace_back(std::move(t));
}

// Exact comparison with the integer part: 12.0 is whole, 12.5 is not. It works for negative values
// too, as truncation goes toward zero.
bool fractionnaire(double v) { return v != std::trunc(v); }

std::string texte_valeur(double v) { return fractionnaire(v) ? format_nombre(v, 1, 1) : format_nombre(v, 0, 0); }

// The change of a measure between the initial assessment and the follow-up one.
std::string texte_evolution(Mesure m, const Bilan& initial, const Bilan& suivi) {
  // Height is shown among the measures but its change is not a result, so it gets the dash even
  // when both values exist.
  if (m == Mesure::Taille) return tiret();
  const auto avant = initial.valeurs.find(m);
  const auto apres = suivi.valeurs.find(m);
  // Both assessments must hold the measure; a missing value is not taken as zero, which would
  // invent a change.
  if (avant == initial.valeurs.end() || apres == suivi.valeurs.end()) return tiret();
  const double d = apres->second - avant->second;
  std::string t = format_variation(d, fractionnaire(d) ? 1 : 0);
  const SensProgres sens = description_mesure(m).sens;
  // No verdict when the good direction depends on the person or when nothing changed. Otherwise
  // the sign is read against the expected direction: from 12 to 10, d is -2, a "recul" where a
  // rise is expected and a "progrès" where a fall is.
  if (sens != SensProgres::SelonPersonne && d != 0) {
    const bool progres = sens == SensProgres::Hausse ? d > 0 : d < 0;
    t += progres ? " · progrès" : " · recul";
  }
  return t;
}

// The assessments shown: all of them up to four; beyond, the first initial one (or the first
// of all) then the last three others, in order.
std::vector<const Bilan*> bilans_montres(const std::vector<const Bilan*>& bilans) {
  if (bilans.size() <= 4) return bilans;
  std::size_t premier = 0;
  for (std::size_t i = 0; i < bilans.size(); ++i) {
    if (bilans[i]->type_bilan == TypeBilan::Initial) {
      premier = i;
      break;
    }
  }
  // With more than four assessments, at least four remain here once the chosen one is set aside,
  // so stepping back three from the end is valid. For six with the first initial one at index 1,
  // this holds 0, 2, 3, 4, 5 and the result is 1, 3, 4, 5.
  std::vector<const Bilan*> autres;
  for (std::size_t i = 0; i < bilans.size(); ++i) {
    if (i != premier) autres.push_back(bilans[i]);
  }
  std::vector<const Bilan*> montres{bilans[premier]};
  montres.insert(montres.end(), autres.end() - 3, autres.end());
  return montres;
}

void ajouter_bilans(std::vector<Bloc>& blocs, const std::vector<const Bilan*>& bilans) {
  blocs.emplace_back(BlocTitre{"Bilans de condition physique"});
  if (bilans.empty()) {
    blocs.emplace_back(BlocParagraphe{"Aucun bilan enregistré pour le moment."});
    return;
  }
  const std::vector<const Bilan*> montres = bilans_montres(bilans);
  // The pair compared is picked from the full list, not from the columns shown; either pointer may
  // be null, and the change column then disappears.
  const auto [initial, suivi] = bilan_initial_et_suivi(std::span<const Bilan* const>(bilans));
  const bool evolution = initial != nullptr && suivi != nullptr;

  BlocTableau t;
  for (const Mesure m : TOUTES_MESURES) {
    // A measure that none of the shown assessments holds gets no row. A kept row has one cell per
    // shown assessment, dash included, so that its cells stay aligned with the headers built
    // below.
    bool saisie = false;
    for (const Bilan* b : montres) saisie = saisie || b->valeurs.contains(m);
    if (!saisie) continue;
    std::vector<std::string> ligne{std::string(description_mesure(m).libelle)};
    for (const Bilan* b : montres) {
      const auto v = b->valeurs.find(m);
      ligne.push_back(v == b->valeurs.end() ? tiret() : texte_valeur(v->second));
    }
    if (evolution) ligne.push_back(texte_evolution(m, *initial, *suivi));
    t.lignes.push_back(std::move(ligne));
  }
  if (!t.lignes.empty()) {
    t.entetes.push_back("Mesure");
    for (const Bilan* b : montres) {
      t.entetes.push_back(std::string(libelle_type_bilan(b->type_bilan)) + " " + format_date(b->date));
    }
    if (evolution) t.entetes.push_back("Évolution");
    // Sized from the finished headers, so it must come after the last one is added. Two
    // assessments with a change column give four headers and the flags false, true, true, true:
    // only the measure's name is text.
    t.numeriques.assign(t.entetes.size(), true);
    t.numeriques[0] = false;
    t.note = evolution ? "Évolution entre le bilan initial (" + format_date(initial->date) +
                             ") et le dernier bilan de suivi (" + format_date(suivi->date) +
                             "). Progrès ou recul selon le sens attendu du test ; pour le poids, l'objectif dépend "
                             "de la personne."
                       : "L'évolution sera calculée après le bilan intermédiaire ou final.";
    blocs.emplace_back(std::move(t));
  } else {
    const std::string nombre =
        bilans.size() == 1 ? std::string("Un bilan enregistré") : std::to_string(bilans.size()) + " bilans enregistrés";
    blocs.emplace_back(BlocParagraphe{nombre + ", sans mesure saisie."});
  }

  // Each examiner trimmed, as the card's default signatory is: a blank one names nobody.
  std::vector<std::string_view> intervenants;
  for (const Bilan* b : montres) {
    const std::string_view intervenant = sans_espaces_autour(b->intervenant);
    if (intervenant.empty()) continue;
    // Names are compared exactly once trimmed, and kept in the order they first appear. The views
    // are read again when the sentence is built, so the text they point to must live until then.
    bool deja = false;
    for (const std::string_view i : intervenants) deja = deja || i == intervenant;
    if (!deja) intervenants.push_back(intervenant);
  }
  if (!intervenants.empty()) {
    std::string texte = "Bilans réalisés par : ";
    for (std::size_t i = 0; i < intervenants.size(); ++i) {
      if (i > 0) texte += ", ";
      texte += intervenants[i];
    }
    texte += '.';
    blocs.emplace_back(BlocParagraphe{std::move(texte), true});
  }
}

// Goes through a double to share the number format of the other cells; counts are exact up to
// 2^53.
std::string entier(uint64_t n) { return format_nombre(static_cast<double>(n), 0, 0); }

void ajouter_assiduite(std::vector<Bloc>& blocs, const Dossier& dossier, uint32_t personne, Date date) {
  blocs.emplace_back(BlocTitre{"Assiduité aux séances"});
  std::vector<const Inscription*> inscriptions;
  for (const Inscription& i : dossier.inscriptions) {
    if (i.personne == personne) inscriptions.push_back(&i);
  }
  if (inscriptions.empty()) {
    blocs.emplace_back(BlocParagraphe{"Pas d'inscription à un programme d'activité physique."});
    return;
  }
  trier_inscriptions_par_debut(inscriptions);
  BlocTableau t;
  t.entetes = {"Programme", "Du", "Au", "Séances suivies", "Assiduité"};
  t.numeriques = {false, false, false, true, true};
  uint64_t total_suivies = 0;
  for (const Inscription* i : inscriptions) {
    // Generic name kept when no programme of the dossier has the enrolment's identifier, so the
    // row and its sessions still appear.
    std::string nom = "Programme";
    for (const Programme& p : dossier.programmes) {
      if (p.id == i->programme) {
        nom = p.nom;
        break;
      }
    }
    const PrevuesSuivies c = seances_prevues_suivies(dossier.seances, *i, date);
    // Summed over all the person's enrolments, because the planned number in the note applies to
    // the whole course and not to one programme.
    total_suivies += c.suivies;
    t.lignes.push_back({std::move(nom), format_date(i->debut), i->fin ? format_date(*i->fin) : "en cours",
                        entier(c.suivies) + " sur " + entier(c.prevues), format_pourcentage(c.suivies, c.prevues)});
  }
  if (const auto& n = dossier.reglages.seances_parcours) {
    t.note = "Parcours prévu : " + std::to_string(*n) + " séances sur " +
             std::to_string(dossier.reglages.duree_parcours_semaines) +
             " semaines. Séances suivies au total : " + entier(total_suivies) + ".";
  }
  blocs.emplace_back(std::move(t));
}

void ajouter_orientations(std::vector<Bloc>& blocs, const Dossier& dossier, uint32_t personne) {
  const std::vector<const Orientation*> orientations = orientations_de(dossier.orientations, personne);
  if (orientations.empty()) return;
  blocs.emplace_back(BlocTitre{"Orientations"});
  BlocTableau t;
  t.entetes = {"Date", "Orientation", "Partenaire", "Retour reçu"};
  for (const Orientation* o : orientations) {
    // Trimming serves only to detect a blank partner; a filled one is shown as it was entered.
    t.lignes.push_back({format_date(o->date), std::string(libelle_type_orientation(o->type_orientation)),
                        sans_espaces_autour(o->partenaire).empty() ? tiret() : o->partenaire, oui_non(o->retour)});
  }
  blocs.emplace_back(std::move(t));
}

void ajouter_apres_parcours(std::vector<Bloc>& blocs, const Dossier& dossier, const Personne& p) {
  if (!p.date_sortie) return;
  const Relances& suivies = dossier.reglages.relances;
  // The answers are held by reference into `p`, which outlives this local table.
  const struct {
    int mois;
    bool suivie;
    const std::optional<Reponse>& reponse;
  } points[] = {{3, suivies.m3, p.relance_3}, {6, suivies.m6, p.relance_6}, {12, suivies.m12, p.relance_12}};
  BlocListe liste;
  for (const auto& point : points) {
    // A date is listed if the settings follow it or if an answer exists: an answer already given
    // stays visible after the setting is turned off, and a followed date without one is shown as
    // not yet done.
    if (!point.suivie && !point.reponse) continue;
    liste.elements.push_back("Pratique d'une activité physique " + std::to_string(point.mois) +
                             " mois après la sortie : " +
                             (point.reponse ? std::string(libelle_reponse(*point.reponse))
                                            : std::string("relance pas encore faite")) +
                             ".");
  }
  // Tested before the heading is added, so that no heading is left without content.
  if (liste.elements.empty()) return;
  blocs.emplace_back(BlocTitre{"Après le parcours"});
  blocs.emplace_back(std::move(liste));
}

}  // namespace

// Joins consecutive lines with a space and starts a new paragraph at an empty line: "a\nb\n\nc"
// gives "a b" and "c". Several empty lines in a row, or an empty text, produce no empty paragraph.
std::vector<std::string> decouper_paragraphes(std::string_view texte) {
  std::vector<std::string> paragraphes;
  std::string courant;
  const auto clore = [&] {
    if (!courant.empty()) paragraphes.push_back(std::move(courant));
    // A moved-from string has an unspecified content; clearing it makes it a sure start for the
    // next paragraph.
    courant.clear();
  };
  while (true) {
    const std::size_t fin = texte.find('\n');
    const std::string_view morceau = texte.substr(0, fin);
    if (morceau.empty()) {
      clore();
    } else if (const std::string_view ligne = sans_espaces_autour(morceau); !ligne.empty()) {
      if (!courant.empty()) courant += ' ';
      courant += ligne;
    }
    // Must leave before the prefix is removed: npos + 1 wraps to 0, nothing would be removed and
    // the loop would never end.
    if (fin == std::string_view::npos) break;
    texte.remove_prefix(fin + 1);
  }
  // The last paragraph usually has no empty line after it to close it.
  clore();
  return paragraphes;
}

std::optional<DocumentRapport> construire_compte_rendu_bilan(const Dossier& dossier, uint32_t personne,
                                                             const ParametresCompteRendu& parametres) {
  const Personne* p = nullptr;
  for (const Personne& q : dossier.personnes) {
    if (q.id == personne) {
      p = &q;
      break;
    }
  }
  // An unknown identifier is the one case without a document; missing data only shortens or omits
  // sections.
  if (p == nullptr) return std::nullopt;
  const std::string structure = nom_structure_ou_defaut(parametres.nom_structure);

  DocumentRapport d;
  d.titre = "Compte rendu de bilan";
  d.surtitre = nom_affiche(*p) + " · " + structure;
  d.mention = MENTION;
  d.pied = structure + " · Compte rendu de bilan · " + p->code;
  d.fichier = "compte-rendu-" + nom_fichier(p->code) + "-" + date_iso(parametres.date);
  d.compact = true;

  if (parametres.destinataire) {
    // Trimmed and tested here because the salutation needs a first character; a blank recipient
    // gives no line at all.
    if (const std::string_view dest = sans_espaces_autour(*parametres.destinataire); !dest.empty()) {
      d.blocs.emplace_back(BlocParagraphe{a_l_attention(dest)});
    }
  }
  ajouter_personne(d.blocs, *p, parametres.date);
  ajouter_bilans(d.blocs, bilans_de(dossier, personne));
  ajouter_assiduite(d.blocs, dossier, personne, parametres.date);
  ajouter_orientations(d.blocs, dossier, personne);
  ajouter_apres_parcours(d.blocs, dossier, *p);

  const std::vector<std::string> observations = decouper_paragraphes(parametres.observations);
  if (!observations.empty()) {
    d.blocs.emplace_back(BlocTitre{"Observations"});
    for (const std::string& o : observations) d.blocs.emplace_back(BlocParagraphe{o});
  }

  d.blocs.emplace_back(BlocTitre{"Établi par", 2});
  const std::string_view signataire = sans_espaces_autour(parametres.signataire);
  // A blank signatory is replaced by the text for signing by hand, so the sentence never opens on
  // a comma. The parts then follow as signatory, structure, town in brackets if there is one, and
  // date in words.
  std::string signature(signataire.empty() ? SIGNATURE_A_LA_MAIN : signataire);
  signature += ", ";
  signature += structure;
  if (const std::string_view commune = sans_espaces_autour(parametres.commune); !commune.empty()) {
    signature += " (" + std::string(commune) + ")";
  }
  signature += ", le " + date_en_lettres(parametres.date) + ".";
  d.blocs.emplace_back(BlocParagraphe{std::move(signature)});
  d.blocs.emplace_back(BlocParagraphe{"Signature :", true});
  return d;
}
