/*
 * Turns a request about a person, or a list of prescriber ids, into letters ready to be printed.
 * For a request, the checks run first; then one function per kind of letter fills a Contenu with
 * paragraphs, a subject and whether the report follows, and the typed text is appended before
 * construire_lettre lays it out. Those functions rely on motif_courrier_impossible having accepted
 * the request, since they read a prescription or an exit date without testing for it. A request
 * without a kind skips all this and gives the report alone. The presentation letter is written
 * once and issued to each prescriber found.
 */
#include "noyau/documents/courriers.hpp"

#include <utility>

#include "noyau/affichage/format.hpp"
#include "noyau/documents/compte_rendu.hpp"
#include "noyau/documents/noms_fichiers.hpp"
#include "noyau/modele/noms.hpp"
#include "noyau/suivi/inscriptions.hpp"
#include "noyau/suivi/presences.hpp"
#include "noyau/texte/unicode.hpp"

namespace {

// Used by the renewal letter when the report is attached and by the end-of-pathway letter, next to
// the flag that makes the report follow.
constexpr std::string_view PARAGRAPHE_COMPTE_RENDU_JOINT = "Vous trouverez ci-joint le compte rendu de ses bilans.";

// Linear search for the first element with that id. The pointer leads into the given list, so it
// holds only while that list is not modified; an unknown id gives null.
template <class T>
const T* trouver(const std::vector<T>& liste, uint32_t id) {
  for (const T& x : liste) {
    if (x.id == id) return &x;
  }
  return nullptr;
}

// The person's surname alone after "Mme"/"M." ("Mme Durand"), or the display name.
std::string nom_court(const Personne& p) {
  const std::string_view nom = sans_espaces_autour(p.nom);
  // The short form needs both a stated sex and a non-blank surname; when either is lacking, the
  // display name is used so that no title is guessed.
  if (p.sexe && *p.sexe != Sexe::NonPrecise && !nom.empty()) {
    return std::string(*p.sexe == Sexe::Femme ? "Mme " : "M. ") + std::string(nom);
  }
  return nom_affiche(p);
}

// " (Docteur …)" naming the prescription's author, unless the letter is addressed to them or
// they are no longer in the dossier.
std::string partie_auteur(const Dossier& dossier, const Prescription& prescription, const Prescripteur& destinataire) {
  // Compares ids, so the parenthesis is dropped for the author's own letter, where the welcome
  // letter says "votre prescription" instead.
  if (prescription.prescripteur == destinataire.id) return {};
  const Prescripteur* auteur = trouver(dossier.prescripteurs, prescription.prescripteur);
  if (auteur == nullptr) return {};
  return " (" + designation_prescripteur(*auteur) + ")";
}

// What a kind of letter hands back to preparer_courrier_prescripteur: its own paragraphs in order,
// the subject line, and whether the report must be built after it.
struct Contenu {
  std::vector<std::string> paragraphes;
  std::string objet;
  bool compte_rendu = false;
};

// Tells of the welcome, the initial assessment (done, planned or to come) and the programmes under
// way. Precondition: the person has at least one prescription, because front() is taken without a
// test.
Contenu accueil(const Dossier& dossier, const Personne& p, const Prescripteur& destinataire, Date aujourdhui) {
  const std::string n = civilite_nom(p);
  Contenu c;
  const std::vector<const Prescription*> prescriptions = prescriptions_de(dossier.prescriptions, p.id);
  // The kind's rule already asked for a prescription of the person.
  const Prescription& premiere = *prescriptions.front();
  c.paragraphes.push_back("Nous avons accueilli " + n + " à la Maison Sport-Santé le " +
                          date_en_lettres(p.date_accueil) + ", sur " +
                          (premiere.prescripteur == destinataire.id ? "votre" : "la") +
                          " prescription d'activité physique adaptée du " + date_en_lettres(premiere.date) +
                          partie_auteur(dossier, premiere, destinataire) + ".");

  // Stops at the first initial assessment in the order given by bilans_de; any further one is
  // ignored.
  const Bilan* initial = nullptr;
  for (const Bilan* b : bilans_de(dossier, p.id)) {
    if (b->type_bilan == TypeBilan::Initial) {
      initial = b;
      break;
    }
  }
  if (initial != nullptr) {
    c.paragraphes.push_back("Le bilan initial a eu lieu le " + date_en_lettres(initial->date) + ".");
  } else {
    // A deadline beyond the calendar is as good as passed: no date can be promised.
    const std::optional<Date> echeance = ajouter_jours(p.date_accueil, dossier.reglages.delai_bilan_initial_jours);
    // The deadline day itself still counts as ahead: a welcome on 1 March with a 30-day limit
    // gives 31 March, announced as planned up to that day and replaced by "prochainement" from 1
    // April.
    if (!echeance || *echeance < aujourdhui) {
      c.paragraphes.emplace_back("Le bilan initial sera réalisé prochainement.");
    } else {
      c.paragraphes.push_back("Le bilan initial est prévu d'ici le " + date_en_lettres(*echeance) + ".");
    }
  }

  std::vector<const Inscription*> en_cours;
  for (const Inscription& i : dossier.inscriptions) {
    if (i.personne == p.id && inscription_en_cours(i, aujourdhui)) en_cours.push_back(&i);
  }
  // Sorted before the labels are made, because the sentence lists the programmes in this order.
  trier_inscriptions_en_cours(en_cours);
  std::vector<std::string> libelles;
  for (const Inscription* i : en_cours) {
    const Programme* programme = trouver(dossier.programmes, i->programme);
    // An enrolment whose programme is no longer in the dossier is left out, which is why the
    // singular or plural below depends on the number of labels and not on the number of
    // enrolments.
    if (programme == nullptr) continue;
    std::string libelle = "« " + std::string(sans_espaces_autour(programme->nom)) + " »";
    if (const std::string_view creneau = sans_espaces_autour(programme->creneau); !creneau.empty()) {
      libelle += " (" + std::string(creneau) + ")";
    }
    libelles.push_back(std::move(libelle));
  }
  if (!libelles.empty()) {
    std::string texte = libelles.size() == 1 ? "Programme suivi : " : "Programmes suivis : ";
    for (std::size_t i = 0; i < libelles.size(); ++i) {
      if (i > 0) texte += ", ";
      texte += libelles[i];
    }
    c.paragraphes.push_back(texte + ".");
  }
  c.paragraphes.emplace_back("Nous vous adresserons un compte rendu à la fin du parcours.");
  c.objet = "Prise en charge de " + n;
  return c;
}

// Gives the end of the latest prescription, the attendance so far and the request itself.
// Precondition: the person has at least one prescription, because back() is taken without a test.
// The attachment sentence and the flag both follow `joindre`, so the letter announces a report
// exactly when one is requested.
Contenu renouvellement(const Dossier& dossier, const Personne& p, const Prescripteur& destinataire, bool joindre,
                       Date aujourdhui) {
  const std::string n = civilite_nom(p);
  const std::string court = nom_court(p);
  Contenu c;
  // The latest by (date, id); the stable order puts the later of two equal ones last.
  const Prescription& derniere = *prescriptions_de(dossier.prescriptions, p.id).back();
  c.paragraphes.push_back("La prescription d'activité physique adaptée du " + date_en_lettres(derniere.date) +
                          partie_auteur(dossier, derniere, destinataire) + " pour " + n + " " +
                          (derniere.fin < aujourdhui ? "est arrivée à son terme le" : "arrive à son terme le") + " " +
                          date_en_lettres(derniere.fin) + ".");

  // Summed in 64 bits: many enrolments with large carried-over counts cannot wrap.
  uint64_t prevues = 0;
  uint64_t suivies = 0;
  std::optional<Date> depuis;
  for (const Inscription& i : dossier.inscriptions) {
    if (i.personne != p.id) continue;
    // Ended enrolments count as well as current ones, so the totals cover the person's whole
    // attendance, and the date kept below is the earliest start among them.
    const PrevuesSuivies compte = seances_prevues_suivies(dossier.seances, i, aujourdhui);
    prevues += compte.prevues;
    suivies += compte.suivies;
    if (!depuis || i.debut < *depuis) depuis = i.debut;
  }
  // A positive total means the loop met at least one enrolment, so `depuis` is set when it is
  // dereferenced below. With nothing planned, a sentence like "0 sur 0" is avoided.
  if (prevues > 0) {
    // French keeps the singular below two: 1 out of 12 gives "1 séance suivie sur 12", and 0 is
    // singular as well.
    c.paragraphes.push_back(court + " poursuit son parcours à la Maison Sport-Santé : " + std::to_string(suivies) +
                            " " + (suivies >= 2 ? "séances suivies" : "séance suivie") + " sur " +
                            std::to_string(prevues) + " depuis le " + date_en_lettres(*depuis) + ".");
  } else {
    c.paragraphes.push_back(court + " poursuit son parcours à la Maison Sport-Santé.");
  }
  c.paragraphes.push_back("Pour que " + court +
                          " puisse continuer, nous vous remercions de bien vouloir renouveler sa prescription.");
  if (joindre) c.paragraphes.emplace_back(PARAGRAPHE_COMPTE_RENDU_JOINT);
  c.objet = "Renouvellement de la prescription de " + n;
  c.compte_rendu = joindre;
  return c;
}

// States the end of the pathway with its reason, then the latest orientation if there is one, and
// always announces and requests the report. Precondition: the exit date is set, because it is
// dereferenced without a test.
Contenu fin_de_parcours(const Dossier& dossier, const Personne& p) {
  const std::string n = civilite_nom(p);
  Contenu c;
  std::string motif;
  // The reason is added in parentheses only when it says something: an absent reason and "Autre"
  // both leave the sentence without one.
  if (p.motif_sortie && *p.motif_sortie != MotifSortie::Autre) {
    motif = " (" + minuscule_initiale(libelle_motif_sortie(*p.motif_sortie)) + ")";
  }
  // The kind's rule already asked for an exit date.
  c.paragraphes.push_back("Le parcours de " + n + " à la Maison Sport-Santé a pris fin le " +
                          date_en_lettres(*p.date_sortie) + motif + ".");

  const Orientation* derniere = nullptr;
  for (const Orientation& o : dossier.orientations) {
    if (o.personne != p.id) continue;
    // Keeps the latest by date, then by id; the >= lets the later one in the list win when both
    // are equal.
    if (derniere == nullptr || o.date > derniere->date || (o.date == derniere->date && o.id >= derniere->id)) {
      derniere = &o;
    }
  }
  if (derniere != nullptr) {
    std::string partenaire;
    if (const std::string_view nom = sans_espaces_autour(derniere->partenaire); !nom.empty()) {
      partenaire = " « " + std::string(nom) + " »";
    }
    c.paragraphes.push_back("Orientation proposée le " + date_en_lettres(derniere->date) + " : " +
                            minuscule_initiale(libelle_type_orientation(derniere->type_orientation)) + partenaire +
                            ".");
  }
  c.paragraphes.emplace_back(PARAGRAPHE_COMPTE_RENDU_JOINT);
  c.objet = "Fin du parcours de " + n;
  c.compte_rendu = true;
  return c;
}

// The page title of a kind of letter, and the word that begins its default file name.
struct Genre {
  std::string_view titre;
  std::string_view cle;
};

Genre genre(TypeCourrier type) {
  switch (type) {
    case TypeCourrier::CourrierAccueil:
      return {"Courrier d'accueil", "accueil"};
    case TypeCourrier::CourrierRenouvellement:
      return {"Demande de renouvellement", "renouvellement"};
    case TypeCourrier::CourrierFinDeParcours:
      return {"Courrier de fin de parcours", "fin-de-parcours"};
  }
  // Reached only for a value outside the three kinds; there is no default case, so a compiler that
  // checks enum switches can point out a kind added later.
  return {};
}

// Gathers the report's settings for both uses, alone or after a letter. The values are listed in
// the order of the structure's fields, so a field added in the middle must be added here at the
// same place.
ParametresCompteRendu parametres_compte_rendu(const Dossier& dossier, const DemandeCourrier& demande,
                                              std::string observations, std::optional<std::string> destinataire,
                                              Date aujourdhui) {
  return ParametresCompteRendu{dossier.structure.nom, dossier.structure.commune, demande.signataire,
                               std::move(observations), std::move(destinataire), aujourdhui};
}

}  // namespace

CourrierPrepare preparer_courrier_prescripteur(const Dossier& dossier, const DemandeCourrier& demande,
                                               Date aujourdhui) {
  if (!demande.type_courrier) {
    std::optional<std::string> destinataire;
    if (demande.prescripteur) {
      // An id that matches no prescriber does not refuse the report; it is simply built without a
      // recipient, unlike a letter.
      if (const Prescripteur* p = trouver(dossier.prescripteurs, *demande.prescripteur)) {
        destinataire = designation_prescripteur(*p);
      }
    }
    std::optional<DocumentRapport> rapport = construire_compte_rendu_bilan(
        dossier, demande.personne,
        parametres_compte_rendu(dossier, demande, demande.texte, std::move(destinataire), aujourdhui));
    // No report means that the person is not in the dossier; the empty alternative tells the
    // caller so without an error message.
    if (!rapport) return std::monostate{};
    return std::move(*rapport);
  }
  const TypeCourrier type = *demande.type_courrier;
  if (!demande.prescripteur) return RefusCourrier{std::string(MESSAGE_CHOISIR_DESTINATAIRE)};
  // Must stay ahead of the switch below: the letter functions take the first or last prescription,
  // or the exit date, on the strength of this check.
  if (const auto motif = motif_courrier_impossible(dossier, demande.personne, type, aujourdhui)) {
    return RefusCourrier{std::string(*motif)};
  }
  const Personne* personne = trouver(dossier.personnes, demande.personne);
  if (personne == nullptr) return RefusCourrier{std::string(MESSAGE_PERSONNE_INTROUVABLE)};
  const Prescripteur* destinataire = trouver(dossier.prescripteurs, *demande.prescripteur);
  if (destinataire == nullptr) return RefusCourrier{std::string(MESSAGE_CHOISIR_DESTINATAIRE)};

  Contenu contenu;
  switch (type) {
    case TypeCourrier::CourrierAccueil:
      contenu = accueil(dossier, *personne, *destinataire, aujourdhui);
      break;
    case TypeCourrier::CourrierRenouvellement:
      contenu = renouvellement(dossier, *personne, *destinataire, demande.joindre_compte_rendu, aujourdhui);
      break;
    case TypeCourrier::CourrierFinDeParcours:
      contenu = fin_de_parcours(dossier, *personne);
      break;
  }
  // The typed text comes after the sentences of the kind, so a personal word closes the body of
  // the letter.
  for (std::string& p : decouper_paragraphes(demande.texte)) contenu.paragraphes.push_back(std::move(p));

  const Genre g = genre(type);
  PageCourriers page;
  page.titre = g.titre;
  page.fichier = std::string(g.cle) + "-" + nom_fichier(personne->code) + "-" + date_iso(aujourdhui);
  // The observations are passed empty because the typed text is already in the letter; passing it
  // again would print it twice.
  if (contenu.compte_rendu) {
    page.rapport = construire_compte_rendu_bilan(
        dossier, personne->id,
        parametres_compte_rendu(dossier, demande, {}, designation_prescripteur(*destinataire), aujourdhui));
  }
  // The subject and paragraphs are moved out, so `contenu` must not be read after this. The last
  // argument is false for the presentation letter, which carries no confidentiality note.
  page.lettres.push_back(construire_lettre(dossier, *destinataire, std::move(contenu.objet),
                                           std::move(contenu.paragraphes), demande.signataire, aujourdhui, true));
  return page;
}

std::vector<std::string> libelles_programmes_actifs(const Dossier& dossier) {
  std::vector<std::string> libelles;
  for (const Programme& p : dossier.programmes) {
    if (!p.actif) continue;
    std::string details;
    // One pass over both fields keeps the comma rule in one place: a blank slot with the place
    // "parc" gives "(parc)", without a leading comma.
    for (const std::string* champ : {&p.creneau, &p.lieu}) {
      const std::string_view t = sans_espaces_autour(*champ);
      if (t.empty()) continue;
      if (!details.empty()) details += ", ";
      details += t;
    }
    std::string libelle = "« " + std::string(sans_espaces_autour(p.nom)) + " »";
    if (!details.empty()) libelle += " (" + details + ")";
    libelles.push_back(std::move(libelle));
  }
  return libelles;
}

// Writes the paragraphs once, then one letter per prescriber found. An id given twice produces two
// letters, as duplicates are not removed.
std::optional<PageCourriers> preparer_lettre_presentation(const Dossier& dossier, std::span<const uint32_t> ids,
                                                          std::string_view signataire, Date aujourdhui) {
  std::vector<const Prescripteur*> destinataires;
  for (const uint32_t id : ids) {
    if (const Prescripteur* p = trouver(dossier.prescripteurs, id)) destinataires.push_back(p);
  }
  if (destinataires.empty()) return std::nullopt;

  const std::string s = nom_structure_ou_defaut(dossier.structure.nom);
  const Reglages& r = dossier.reglages;
  const std::string semaines = std::to_string(r.duree_parcours_semaines);
  // With 24 sessions over 12 weeks this reads "programme encadré de 24 séances sur 12 semaines";
  // without a session count, "programme encadré de 12 semaines".
  const std::string parcours = r.seances_parcours ? "programme encadré de " + std::to_string(*r.seances_parcours) +
                                                        " séances sur " + semaines + " semaines"
                                                  : "programme encadré de " + semaines + " semaines";
  std::vector<std::string> paragraphes;
  paragraphes.push_back(s + " accueille les personnes à qui vous prescrivez une activité physique adaptée : bilan de "
                            "condition physique, " +
                        parcours + ", compte rendu de bilan pour le prescripteur à la fin du parcours.");
  if (const std::vector<std::string> programmes = libelles_programmes_actifs(dossier); !programmes.empty()) {
    std::string texte = "Nos programmes : ";
    for (std::size_t i = 0; i < programmes.size(); ++i) {
      if (i > 0) texte += ", ";
      texte += programmes[i];
    }
    paragraphes.push_back(texte + ".");
  }
  paragraphes.emplace_back(
      "Pour nous adresser un patient, il suffit de lui remettre une prescription d'activité physique adaptée.");
  const std::string_view tel = sans_espaces_autour(dossier.structure.telephone);
  const std::string_view courriel = sans_espaces_autour(dossier.structure.courriel);
  // Telephone and e-mail are each optional; when both are blank, the contact sentence is left out
  // altogether.
  if (!tel.empty() && !courriel.empty()) {
    paragraphes.push_back("Vous pouvez nous joindre au " + std::string(tel) + " ou par courriel à " +
                          std::string(courriel) + ".");
  } else if (!tel.empty()) {
    paragraphes.push_back("Vous pouvez nous joindre au " + std::string(tel) + ".");
  } else if (!courriel.empty()) {
    paragraphes.push_back("Vous pouvez nous joindre par courriel à " + std::string(courriel) + ".");
  }

  PageCourriers page;
  page.titre = "Lettre de présentation";
  // A single letter is named after its prescriber, while several share a general name. The count
  // is of the prescribers found, so two ids of which one is unknown still give the single form.
  page.fichier = destinataires.size() == 1
                     ? "presentation-" + nom_fichier(nom_complet(*destinataires.front())) + "-" + date_iso(aujourdhui)
                     : "presentation-kavel-" + date_iso(aujourdhui);
  for (const Prescripteur* p : destinataires) {
    // The paragraphs are passed without being moved, since the same list serves every letter of
    // the loop.
    page.lettres.push_back(
        construire_lettre(dossier, *p, s + ", pour vos patients", paragraphes, signataire, aujourdhui, false));
  }
  return page;
}
