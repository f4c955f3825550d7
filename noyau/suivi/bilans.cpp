/*
 * Turns typed measure texts into stored assessments, and stored assessments back into the texts of
 * the tables. A form comes from nouveau_formulaire_bilan or formulaire_modification, is filled in
 * by the caller, and goes to enregistrer_bilan, the one function here that changes the dossier.
 * The table and evolution cells share texte_mesure, so a value is written the same way in both.
 * Nothing is remembered between calls, but several functions return pointers into the dossier's
 * lists, which stay usable only while those lists are not modified.
 */
#include "noyau/suivi/bilans.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "noyau/affichage/format.hpp"
#include "noyau/affichage/nombres_tapes.hpp"
#include "noyau/modele/noms.hpp"
#include "noyau/texte/unicode.hpp"

namespace {


// The largest id among the assessments.
uint32_t plus_grand_id(const std::vector<Bilan>& bilans) {
  // Starting from 0 gives 0 for an empty list, so the first assessment recorded gets id 1.
  uint32_t m = 0;
  for (const Bilan& b : bilans) m = std::max(m, b.id);
  return m;
}

// An empty unit adds no trailing blank; ligne_imc_evolution relies on this when it passes "" to
// texte_ecart.
std::string avec_unite(std::string valeur, std::string_view unite) {
  if (!unite.empty()) {
    valeur.push_back(' ');
    valeur.append(unite);
  }
  return valeur;
}

}  // namespace

// ---- Reading one typed measure ----------------------------------------------------------

std::string message_bornes(Mesure m) {
  const DescriptionMesure& d = description_mesure(m);
  return "Entre " + format_mesure(d.min) + " et " + format_mesure(d.max);
}

// The bounds come from the same description as those of message_bornes, so the range enforced and
// the range announced cannot drift apart.
ChampNombre champ_mesure(Mesure m) {
  const DescriptionMesure& d = description_mesure(m);
  return ChampNombre{d.min, d.max, d.entier, true};
}

std::string message_lecture_ambigue(const LectureNombre& lecture, Mesure m) {
  return lecture.acceptees == 0 ? message_bornes(m) : message_ecriture_ambigue(lecture);
}

Resultat<std::optional<double>> lire_valeur_mesure(std::string_view texte, Mesure m) {
  const ChampNombre champ = champ_mesure(m);
  const LectureNombre l = lire_nombre_champ(texte, champ);
  switch (l.genre) {
    case LectureNombre::Vide:
      // Empty is a success that holds no value, not a failure: enregistrer_bilan then leaves the
      // measure out without flagging the field.
      return std::optional<double>();
    case LectureNombre::PasUnNombre:
      return echec(std::string(MESSAGE_NOMBRE_ATTENDU));
    case LectureNombre::Ambigu:
      return echec(message_lecture_ambigue(l, m));
    case LectureNombre::Nombre:
      break;
  }
  // Only a text read as one number gets here. The bounds test further down is written as a
  // negation so that a NaN would be refused too.
  const double v = l.nombre.valeur;
  // The decimals are judged from the reading, not from the double: "11,99999999999999999" rounds
  // to exactly 12 and would pass as whole if v were tested. Coming before the bounds, this message
  // also wins for a number that is both fractional and out of range.
  if (champ.entier && l.nombre.decimales > 0) return echec(std::string(MESSAGE_ENTIER_ATTENDU));
  // Beyond every double reads as an infinity, beyond the bounds too.
  if (!(v >= champ.min && v <= champ.max)) return echec(message_bornes(m));
  return std::optional<double>(v);
}

// ---- The entry form ---------------------------------------------------------------------

FormulaireBilan nouveau_formulaire_bilan(const Dossier& dossier, uint32_t personne, Date aujourdhui) {
  // These two flags cover the person's assessments at any date, and they alone decide the kind
  // proposed.
  bool initial = false;
  bool final = false;
  const Bilan* dernier = nullptr;
  // One pass: the latest assessment is the last in date, then id, order.
  for (const Bilan& b : dossier.bilans) {
    if (b.personne != personne) continue;
    initial = initial || b.type_bilan == TypeBilan::Initial;
    final = final || b.type_bilan == TypeBilan::Final;
    // With <= rather than <, the later one in the list wins when date and id are both equal.
    if (!dernier || std::pair(dernier->date, dernier->id) <= std::pair(b.date, b.id)) dernier = &b;
  }
  FormulaireBilan f;
  f.personne = personne;
  // The initial is tested first: a person who has a final but no initial is still offered Initial.
  // With an initial only it is Final, with both it is Intermediaire.
  f.type_bilan = !initial ? TypeBilan::Initial : final ? TypeBilan::Intermediaire : TypeBilan::Final;
  f.date = aujourdhui;
  if (dernier) f.intervenant = dernier->intervenant;
  return f;
}

FormulaireBilan formulaire_modification(const Bilan& bilan) {
  FormulaireBilan f;
  f.personne = bilan.personne;
  f.type_bilan = bilan.type_bilan;
  f.date = bilan.date;
  f.intervenant = bilan.intervenant;
  // This id is what makes enregistrer_bilan replace the stored assessment instead of appending a
  // new one.
  f.bilan_modifie = bilan.id;
  for (const auto& [mesure, valeur] : bilan.valeurs) {
    // The enum value serves as the index, while enregistrer_bilan reads slot i as
    // TOUTES_MESURES[i]. The two orders must therefore stay identical, or a text would be saved
    // under another measure.
    f.textes[static_cast<std::size_t>(mesure)] = texte_mesure(valeur);
  }
  return f;
}

bool enregistrer_bilan(FormulaireBilan& formulaire, Date aujourdhui, Dossier& dossier) {
  // Values gather in a local map and the dossier is touched only after the last refusal, so a
  // failed attempt leaves it as it was. All fields are read before any form-level check, which
  // refreshes every field error in one attempt.
  Valeurs valeurs;
  bool erreur = false;
  for (std::size_t i = 0; i < NOMBRE_MESURES; ++i) {
    const Mesure m = TOUTES_MESURES[i];
    auto lu = lire_valeur_mesure(formulaire.textes[i], m);
    if (!lu) {
      formulaire.erreurs[i] = std::move(lu).erreur();
      erreur = true;
    } else {
      formulaire.erreurs[i].reset();
      // An empty text adds no entry. On an edit the new map replaces the old one, so clearing a
      // field removes that measure from the stored assessment.
      if (*lu) valeurs.emplace(m, **lu);
    }
  }

  if (formulaire.date > aujourdhui) {
    formulaire.message = std::string(MESSAGE_DATE_FUTURE);
    return false;
  }
  // Must come before the empty test: when the only text typed is wrong, valeurs is empty too, and
  // the message would claim that nothing was entered.
  if (erreur) {
    formulaire.message = std::string(MESSAGE_MESURES_A_CORRIGER);
    return false;
  }
  if (valeurs.empty()) {
    formulaire.message = std::string(MESSAGE_AUCUNE_MESURE);
    return false;
  }

  Bilan bilan;
  bilan.personne = formulaire.personne;
  bilan.type_bilan = formulaire.type_bilan;
  bilan.date = formulaire.date;
  bilan.intervenant = std::string(sans_espaces_autour(formulaire.intervenant));
  bilan.valeurs = std::move(valeurs);

  if (formulaire.bilan_modifie) {
    const auto it = std::find_if(dossier.bilans.begin(), dossier.bilans.end(),
                                 [&](const Bilan& b) { return b.id == *formulaire.bilan_modifie; });
    if (it != dossier.bilans.end()) {
      // Copied before the assignment, which would otherwise overwrite the stored id with that of
      // the fresh object.
      bilan.id = it->id;
      *it = std::move(bilan);
    }
    // Also reached when the id was not found: nothing is written, and the form closes all the
    // same.
    formulaire.message.reset();
    return true;
  }

  const uint32_t plus_grand = plus_grand_id(dossier.bilans);
  if (plus_grand == std::numeric_limits<uint32_t>::max()) {
    // The next id would wrap to 0 and collide: refuse rather than record a duplicate.
    formulaire.message = std::string(MESSAGE_BILANS_EPUISES);
    return false;
  }
  // One above the greatest id, so gaps are not refilled: with ids 1, 2 and 7 the next is 8.
  bilan.id = plus_grand + 1;
  // The append may move the whole list in memory, so pointers into dossier.bilans taken before a
  // save must be looked up again.
  dossier.bilans.push_back(std::move(bilan));
  formulaire.message.reset();
  return true;
}

// ---- The person chooser -----------------------------------------------------------------

bool comparer_nom_prenom(const Personne& a, const Personne& b) {
  // personnes_par_nom_prenom applies the same rule with its own comparison, so a change of order
  // has to be made in both.
  const std::string na = minuscules(a.nom);
  const std::string nb = minuscules(b.nom);
  if (na != nb) return na < nb;
  return minuscules(a.prenom) < minuscules(b.prenom);
}

std::vector<const Personne*> personnes_par_nom_prenom(const std::vector<Personne>& personnes) {
  // Every key goes into one buffer; the sort moves small records that point into it.
  struct Cle {
    uint32_t nom;  // offset in `texte`; the first name follows the surname
    uint32_t longueur_nom;
    uint32_t longueur_prenom;
    uint32_t indice;
  };
  std::size_t taille = 0;
  for (const Personne& p : personnes) taille += p.nom.size() + p.prenom.size();
  std::string texte;
  texte.reserve(taille + taille / 8);  // lower-casing may lengthen a few letters
  std::vector<Cle> cles;
  cles.reserve(personnes.size());
  for (std::size_t i = 0; i < personnes.size(); ++i) {
    const Personne& p = personnes[i];
    // Positions are stored rather than views because the buffer may still be reallocated while it
    // grows; the view is taken once all the text is in.
    const std::size_t debut = texte.size();
    ajouter_minuscules(texte, p.nom);
    const std::size_t milieu = texte.size();
    ajouter_minuscules(texte, p.prenom);
    // For a first person "Diaz" "Léa" the record is {0, 4, 4, 0}, since "é" takes two bytes. The
    // fields are 32 bits wide, so the joined text must stay under 4 GiB.
    cles.push_back({static_cast<uint32_t>(debut), static_cast<uint32_t>(milieu - debut),
                    static_cast<uint32_t>(texte.size() - milieu), static_cast<uint32_t>(i)});
  }
  const std::string_view t(texte);
  std::stable_sort(cles.begin(), cles.end(), [t](const Cle& a, const Cle& b) {
    const std::string_view na = t.substr(a.nom, a.longueur_nom);
    const std::string_view nb = t.substr(b.nom, b.longueur_nom);
    // Surnames are compared on their own, not as one run with the first name: "le" + "roy" and
    // "ler" + "oy" give the same joined bytes, yet "le" must come first.
    if (na != nb) return na < nb;
    return t.substr(a.nom + a.longueur_nom, a.longueur_prenom) < t.substr(b.nom + b.longueur_nom, b.longueur_prenom);
  });
  std::vector<const Personne*> tries;
  tries.reserve(cles.size());
  for (const Cle& c : cles) tries.push_back(&personnes[c.indice]);
  return tries;
}

std::string libelle_choix_personne(const Personne& personne) {
  return nom_affiche(personne) + " \u00B7 " + personne.code;
}

const Personne* trouver_personne(const Dossier& dossier, uint32_t id) {
  // A plain scan; if two persons shared an id, the first in the list would be returned.
  for (const Personne& p : dossier.personnes) {
    if (p.id == id) return &p;
  }
  return nullptr;
}

// ---- Without a chosen person ------------------------------------------------------------

std::vector<DernierBilan> derniers_bilans_saisis(const Dossier& dossier, std::size_t n) {
  // The n first in (date, id) descending order, kept sorted while the list is walked once;
  // an assessment equal on both keys goes after the ones already kept (stable).
  std::vector<const Bilan*> premiers;
  // One slot more than n, because a new entry is inserted before the last one is dropped.
  premiers.reserve(n + 1);
  const auto avant = [](const Bilan* a, const Bilan* b) {
    return std::pair(a->date, a->id) > std::pair(b->date, b->id);
  };
  for (const Bilan& b : dossier.bilans) {
    // Without this exit, n = 0 would make the next test call back() on an empty vector.
    if (n == 0) break;
    // Once full, the list skips whatever is not strictly ahead of its last entry. With n = 2 and
    // 10 and 5 March kept, 7 March goes between them and pushes 5 March out, while 1 March is
    // skipped.
    if (premiers.size() == n && !avant(&b, premiers.back())) continue;
    premiers.insert(std::upper_bound(premiers.begin(), premiers.end(), &b, avant), &b);
    if (premiers.size() > n) premiers.pop_back();
  }
  std::vector<DernierBilan> lignes;
  lignes.reserve(premiers.size());
  for (const Bilan* b : premiers) {
    // Persons are looked up only for the entries kept, so there are at most n scans.
    if (const Personne* p = trouver_personne(dossier, b->personne)) lignes.push_back({b, p});
  }
  return lignes;
}

std::vector<BilanInitialAttendu> bilans_initiaux_attendus(const Dossier& dossier, Date aujourdhui) {
  // The persons with an initial assessment, marked by id: a table of flags when the ids are
  // the usual small ones, otherwise a sorted list. One small allocation per frame.
  uint32_t max_id = 0;
  for (const Personne& p : dossier.personnes) max_id = std::max(max_id, p.id);
  // With 100 persons the limit is 1424: a greatest id of 1400 uses the flags, 1500 the sorted
  // list. The 64-bit arithmetic keeps the product from wrapping.
  const bool dense = uint64_t{max_id} <= 4 * uint64_t{dossier.personnes.size()} + 1024;
  std::vector<uint8_t> marques;
  std::vector<uint32_t> ids;
  if (dense) {
    marques.assign(std::size_t{max_id} + 1, 0);
  }
  for (const Bilan& b : dossier.bilans) {
    if (b.type_bilan != TypeBilan::Initial) continue;
    if (!dense) {
      // In the flag table, a person id above max_id belongs to nobody listed and would be written
      // past the end, hence the test in the other branch.
      ids.push_back(b.personne);
    } else if (b.personne <= max_id) {
      marques[b.personne] = 1;
    }
  }
  // binary_search needs sorted ids; repeated ones do no harm.
  if (!dense) std::sort(ids.begin(), ids.end());
  const auto a_un_initial = [&](uint32_t id) {
    // The table is read without a bounds check, so this may be called only with ids from
    // dossier.personnes, which max_id covers.
    return dense ? marques[id] != 0 : std::binary_search(ids.begin(), ids.end(), id);
  };

  const uint32_t delai = dossier.reglages.delai_bilan_initial_jours;
  std::vector<BilanInitialAttendu> attendus;
  for (const Personne& p : dossier.personnes) {
    if (p.date_sortie && *p.date_sortie <= aujourdhui) continue;
    if (a_un_initial(p.id)) continue;
    // An intake on 1 March with 14 days allowed gives 15 March, and du is true from that day on.
    // Without a deadline du stays false.
    const std::optional<Date> echeance = p.date_accueil.plus_jours(delai);
    attendus.push_back({&p, echeance, echeance && *echeance <= aujourdhui});
  }
  return attendus;
}

std::string texte_echeance_bilan(const BilanInitialAttendu& attendu) {
  if (!attendu.echeance) return {};
  return (attendu.du ? "dû depuis le " : "pour le ") + format_date(*attendu.echeance);
}

// ---- The person's assessments table -----------------------------------------------------

std::optional<double> taille_recente(std::span<const Bilan* const> bilans) {
  for (auto it = bilans.rbegin(); it != bilans.rend(); ++it) {
    const auto t = (*it)->valeurs.find(Mesure::Taille);
    // A height of 0 (or less) taken over from elsewhere would divide by zero: the next
    // older usable height serves instead.
    if (t != (*it)->valeurs.end() && t->second > 0 && std::isfinite(t->second)) return t->second;
  }
  return std::nullopt;
}

std::optional<double> imc_bilan(const Bilan& bilan, std::optional<double> taille_recente) {
  return indice_masse_corporelle(bilan.valeurs, taille_recente);
}

// Adding 0.0 turns a negative zero into a plain one and leaves the other values unchanged.
std::string texte_mesure(double valeur) { return format_mesure(valeur + 0.0); }

LigneTableauBilans ligne_bilan(const Bilan& bilan, std::optional<double> taille_recente) {
  // Matched by position with MESURES_TABLEAU_BILANS, so both arrays must be reordered together.
  // Each suffix carries its own blank; a missing measure gets the dash alone.
  static constexpr std::array<std::string_view, 4> SUFFIXES = {" m", "", " s", " kg"};
  LigneTableauBilans l;
  l.type = libelle_type_bilan(bilan.type_bilan);
  l.date = format_date(bilan.date);
  l.intervenant = bilan.intervenant.empty() ? std::string(TIRET_CADRATIN) : bilan.intervenant;
  for (std::size_t i = 0; i < MESURES_TABLEAU_BILANS.size(); ++i) {
    const auto v = bilan.valeurs.find(MESURES_TABLEAU_BILANS[i]);
    l.mesures[i] = v == bilan.valeurs.end() ? std::string(TIRET_CADRATIN) : texte_mesure(v->second) + std::string(SUFFIXES[i]);
  }
  const std::optional<double> imc = imc_bilan(bilan, taille_recente);
  l.imc = imc ? texte_mesure(*imc) : std::string(TIRET_CADRATIN);
  return l;
}

// ---- The evolution ----------------------------------------------------------------------

std::string texte_ecart(double ecart, std::string_view unite) {
  // Zero is recognised on the written text, so the test follows the display rounding: a change of
  // 0.04 is written "0" and loses its sign.
  std::string valeur = texte_mesure(ecart);
  // A change that rounds to nothing reads "0", never "+0" nor "−0".
  if (valeur == "0" || valeur == std::string(SIGNE_MOINS) + "0") return avec_unite("0", unite);
  // Only the plus has to be added, as format_mesure already writes the minus: 2.5 with "kg"
  // becomes "+2,5 kg".
  if (ecart > 0) valeur.insert(0, "+");
  return avec_unite(std::move(valeur), unite);
}

LigneEvolution ligne_evolution(const EvolutionMesure& e) {
  const DescriptionMesure& d = description_mesure(e.mesure);
  LigneEvolution l;
  l.mesure = e.mesure;
  l.libelle = d.court;
  l.precedente = avec_unite(texte_mesure(e.precedente), d.unite);
  l.actuelle = avec_unite(texte_mesure(e.actuelle), d.unite);
  l.ecart = texte_ecart(e.ecart, d.unite);
  // The badge reuses the finished change text with its unit, so l.ecart must be filled first.
  if (e.sens == SensEvolution::Progres) l.pastille = l.ecart + " \u00B7 progrès";
  if (e.sens == SensEvolution::Recul) l.pastille = l.ecart + " \u00B7 recul";
  l.sens = e.sens;
  l.inhabituelle = e.inhabituelle;
  return l;
}

std::optional<LigneImcEvolution> ligne_imc_evolution(const Bilan& initial, const Bilan& suivi,
                                                     std::optional<double> taille_recente) {
  // The same fallback height serves both sides, so when neither assessment has its own, the change
  // in index comes from the weight alone.
  const std::optional<double> avant = imc_bilan(initial, taille_recente);
  const std::optional<double> apres = imc_bilan(suivi, taille_recente);
  if (!avant || !apres) return std::nullopt;
  // The change is taken from the unrounded indexes and can differ from the cells beside it: 24.14
  // and 24.26 show "24,1" and "24,3", but the change reads "+0,1".
  return LigneImcEvolution{texte_mesure(*avant), texte_mesure(*apres), texte_ecart(*apres - *avant, "")};
}

std::string entete_initial(const Bilan& initial) { return "Initial (" + format_date(initial.date) + ")"; }

std::string entete_suivi(const Bilan& suivi) {
  return std::string(libelle_type_bilan(suivi.type_bilan)) + " (" + format_date(suivi.date) + ")";
}
