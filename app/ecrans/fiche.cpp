#include "app/ecrans/fiche.hpp"

#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <span>
#include <unordered_map>

#include "app/kit/clavier.hpp"
#include "app/kit/disposition.hpp"
#include "app/ecrans/fiche_orientations.hpp"
#include "app/ecrans/fiche_prescriptions.hpp"
#include "app/ecrans/fiche_programmes.hpp"
#include "app/ecrans/fiche_sante.hpp"
#include "app/kit/outils.hpp"
#include "app/kit/theme.hpp"
#include "noyau/suivi/beneficiaires.hpp"
#include "noyau/suivi/fiche.hpp"
#include "noyau/affichage/format.hpp"
#include "noyau/base/memoire_travail.hpp"
#include "noyau/modele/noms.hpp"
#include "noyau/texte/unicode.hpp"

void preparer_etat_fiche(EtatFiche& etat, const Personne& personne, bool nouvelle, Date aujourdhui) {
  if (!etat.personne || nouvelle || *etat.personne != personne.id) {
    etat = EtatFiche::initial(nouvelle ? 0 : personne.id, aujourdhui);
  }
}

std::string texte_entete_fiche(const Personne& p, Date aujourdhui) {
  std::string texte;
  if (p.naissance) texte = std::to_string(age_au(*p.naissance, aujourdhui)) + " ans · ";
  texte += "accueil le " + format_date(p.date_accueil) + " · ";
  if (p.date_sortie) {
    texte += "sortie le " + format_date(*p.date_sortie);
    if (p.motif_sortie) {
      texte += " (";
      texte += libelle_motif_sortie(*p.motif_sortie);
      texte += ")";
    }
  } else {
    texte += "en parcours";
  }
  return texte;
}

std::string texte_naissance(const std::optional<Naissance>& n) {
  if (!n) return {};
  if (n->genre == GenreNaissance::Annee) return std::to_string(n->annee);
  return format_date(n->date);
}

std::string texte_champ_naissance(const SaisieNaissance* memoire, const std::optional<Naissance>& naissance) {
  if (memoire && memoire->naissance == naissance) return memoire->texte;
  return texte_naissance(naissance);
}

bool texte_naissance_invalide(std::string_view texte, int32_t annee_max) {
  return !sans_espaces_autour(texte).empty() && !lire_naissance(texte, annee_max);
}

void apres_edition_naissance(std::string& texte, bool invalide_avant, bool texte_modifie, bool focus_perdu,
                             std::optional<Naissance>& naissance, int32_t annee_max) {
  if (texte_modifie) {
    if (sans_espaces_autour(texte).empty()) {
      naissance.reset();
    } else if (std::optional<Naissance> lue = lire_naissance(texte, annee_max)) {
      naissance = lue;
    }
  }
  if (focus_perdu && invalide_avant) texte = texte_naissance(naissance);
}

// ---- Drawing ----------------------------------------------------------------------------

namespace {

// The remembered texts of the birth fields, per field identity, for the toolkit context in
// use (a new context starts afresh).
std::unordered_map<ImGuiID, SaisieNaissance>& memoire_naissances() {
  thread_local Travail<std::unordered_map<ImGuiID, SaisieNaissance>> travail;
  std::unordered_map<ImGuiID, SaisieNaissance>& memoire = *travail;
  static ImGuiContext* contexte = nullptr;
  if (contexte != ImGui::GetCurrentContext()) {
    memoire.clear();
    contexte = ImGui::GetCurrentContext();
  }
  return memoire;
}

template <class E>
void liste_enumeration(std::optional<E>& valeur, const char* vide, std::string_view (*libelle)(E)) {
  if (ligne_choix(vide, !valeur)) valeur.reset();
  static constexpr auto valeurs = toutes_variantes<E>();
  liste_choix(std::span<const E>(valeurs), valeur, libelle);
}

template <class E>
void combo_enumeration(const char* id, uint32_t personne, float largeur, std::optional<E>& valeur,
                       void (*choix)(std::optional<E>&, const char*), std::string_view (*libelle)(E)) {
  ImGui::PushID(id);
  pousser_id("personne-", personne);
  ImGui::SetNextItemWidth(largeur);
  const std::string ferme = valeur ? std::string(libelle(*valeur)) : std::string(TIRET_CADRATIN);
  if (debut_liste("##choix", ferme.c_str())) {
    choix(valeur, "\u2014");
    fin_liste();
  }
  ImGui::PopID();
  ImGui::PopID();
}

void demande_suppression(const Personne& personne, std::optional<ActionFiche>& requete) {
  espace(4);
  if (lien_texte("Supprimer cette personne et toutes ses données", police(Famille::Proportionnelle, 13.f),
                 palette().erreur,
                 "Droit à l'effacement : fiche, bilans, inscriptions, présences, orientations et prescriptions")) {
    requete = ActionFiche{ActionFiche::SupprimerPersonne{personne.id}};
  }
}

}  // namespace

void choix_sexe(std::optional<Sexe>& valeur, const char* vide) { liste_enumeration(valeur, vide, libelle_sexe); }

void choix_origine(std::optional<Origine>& valeur, const char* vide) {
  liste_enumeration(valeur, vide, libelle_origine);
}

bool champ_naissance(uint32_t personne, std::optional<Naissance>& naissance, const Droits& droits) {
  ImGui::PushID("naissance");
  pousser_id("personne-", personne);
  const ImGuiID id = ImGui::GetID("##naissance");
  auto& memoire = memoire_naissances();
  const auto trouve = memoire.find(id);
  const int32_t annee_max = droits.aujourdhui.annee();
  // A typing kept while the card was not drawn (another screen shown meanwhile) is over.
  const bool suivi = trouve != memoire.end() && trouve->second.trame + 1 == ImGui::GetFrameCount();
  std::string texte = texte_champ_naissance(suivi ? &trouve->second : nullptr, naissance);
  const bool invalide = texte_naissance_invalide(texte, annee_max);

  const Palette& p = palette();
  const float marge_y = std::max(0.f, (28.f - ImGui::GetFontSize()) * 0.5f);
  ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(ImGui::GetStyle().FramePadding.x, marge_y));
  ImGui::PushStyleColor(ImGuiCol_Text, invalide ? p.erreur : p.encre);
  ImGui::SetNextItemWidth(124.f);
  const bool modifie = champ_saisie_indice("##naissance", "jj/mm/aaaa", texte);
  // Left by the user: a question that takes the keyboard leaves the typing as it was.
  const bool quitte = ImGui::IsItemDeactivated() && !modale_tient_le_clavier();
  ImGui::PopStyleColor();
  ImGui::PopStyleVar();
  if (invalide && !quitte) ligne_sous_champ(ligne_date_refusee(texte, FORME_NAISSANCE));
  ImGui::PopID();
  ImGui::PopID();
  ImGui::SameLine();
  ImGui::AlignTextToFramePadding();
  // What to type there, for readers the field's description.
  rattacher_texte_suivant(SuiteDuControle::Description);
  texte_sur_une_ligne("jj/mm/aaaa ou année", police(Famille::Proportionnelle, 13.f), p.encre_douce);

  const std::optional<Naissance> avant = naissance;
  const std::string tape = texte;
  apres_edition_naissance(texte, invalide, modifie, quitte, naissance, annee_max);
  if (invalide && quitte) noter_saisie_rejetee("Naissance", tape, FORME_NAISSANCE, raison_date_refusee(tape));
  // A text that does not read is a typing under way, which a save, a close or a lock asks to end:
  // it stays as typed, refused, the birth as it was.
  const bool forcee = fin_de_saisie_demandee(id);
  const SaisieEnCours* s = saisie_du_champ(id);
  const bool refusee = forcee || (s != nullptr && s->etat == EtatSaisie::Refusee && s->texte == texte);
  if (texte_naissance_invalide(texte, annee_max)) {
    noter_saisie(id, "Naissance", texte, refusee ? EtatSaisie::Refusee : EtatSaisie::EnCours, false, true,
                 FORME_NAISSANCE, raison_date_refusee(texte));
  } else {
    oublier_saisie(id);
  }
  SaisieNaissance garde{std::move(texte), naissance};
  garde.trame = ImGui::GetFrameCount();
  memoire[id] = std::move(garde);
  return !(avant == naissance);
}

void grille_identite_personne(Personne& personne, const Droits& droits) {
  const uint32_t id = personne.id;
  ImGui::PushID("identite");
  pousser_id("personne-", id);
  static constexpr std::string_view GAUCHE[] = {"Prénom", "Identifiant", "Sexe", "Origine"};
  static constexpr std::string_view DROITE[] = {"Nom", "Naissance", "Date d'accueil"};
  // The birth field with its line "jj/mm/aaaa ou année" is the widest of the right column.
  const float naissance = 124.f + ImGui::GetStyle().ItemSpacing.x +
                          taille_texte(police(Famille::Proportionnelle, 13.f), 13.f, "jj/mm/aaaa ou année").x;
  if (GrillePaires grille("grille", GAUCHE, 260.f, DROITE, std::max(220.f, naissance)); grille) {
    grille.paire("Prénom");
    champ_texte_indice("prenom", personne.prenom, 220.f, "");
    grille.paire("Nom");
    champ_texte_indice("nom", personne.nom, 220.f, "");

    grille.paire("Identifiant");
    // A blank identifier is refused (the person is neither added nor kept so).
    if (sans_espaces_autour(personne.code).empty()) refuser_champ_suivant(MESSAGE_IDENTIFIANT_VIDE);
    champ_texte_exemple("code", personne.code, 120.f, "B-0001");
    grille.paire("Naissance");
    champ_naissance(id, personne.naissance, droits);

    grille.paire("Sexe");
    combo_enumeration("sexe", id, 160.f, personne.sexe, choix_sexe, libelle_sexe);
    grille.paire("Date d'accueil");
    // A copy, so that erasing the text leaves the intake date as it was.
    // Taken once typed whole: the card's header says the intake date ("10/09/2" is the year 2 on
    // its way to "10/09/2026").
    std::optional<Date> accueil = personne.date_accueil;
    if (champ_date("accueil", id, accueil, "Date d'accueil", PriseDate::FinDeSaisie).change && accueil)
      personne.date_accueil = *accueil;

    grille.paire("Origine");
    combo_enumeration("origine", id, 260.f, personne.origine, choix_origine, libelle_origine);
  }
  ImGui::PopID();
  ImGui::PopID();
  espace(4);
  texte_discret(
      "Ces informations restent sur ce poste, dans le fichier chiffré. N'indiquez ni numéro de sécurité sociale ni "
      "diagnostic en texte libre.");
  avertir_texte_libre(personne.prenom);
  avertir_texte_libre(personne.nom);
  avertir_texte_libre(personne.code);
}

void entete_fiche(const Personne& personne, const Droits& droits, std::optional<ActionFiche>& requete) {
  ImGui::AlignTextToFramePadding();
  const std::string texte = texte_entete_fiche(personne, droits.aujourdhui);
  texte_simple(texte);
  meme_ligne_si_place(largeur_bouton(police(StyleTexte::Bouton), "Bilans"), 12.f);
  if (bouton_secondaire("Bilans").clique) requete = ActionFiche{Aller{Aller::BilansPersonne{personne.id}}};
}

void boutons_nouvelle_personne(std::optional<ActionFiche>& requete) {
  if (bouton_principal("Ajouter au suivi").clique) requete = ActionFiche{ActionFiche::AjouterPersonne{}};
  ImGui::SameLine();
  if (bouton_secondaire("Annuler").clique) requete = ActionFiche{Aller{Aller::Beneficiaires{}}};
}

std::optional<ActionFiche> ecran_beneficiaires(Dossier& dossier, Personne& personne, const Droits& droits,
                                               EtatFiche& etat, bool nouvelle) {
  preparer_etat_fiche(etat, personne, nouvelle, droits.aujourdhui);
  std::optional<ActionFiche> requete;

  if (bouton_lien("\u2039 Tous les bénéficiaires").clique) requete = ActionFiche{Aller{Aller::Beneficiaires{}}};
  if (nouvelle) {
    entete_page("bénéficiaires", "Nouvelle personne");
    texte_discret("Les informations essentielles suffisent : la fiche se complète ensuite.");
  } else {
    entete_page("bénéficiaire · " + personne.code, nom_affiche(personne));
    entete_fiche(personne, droits, requete);
  }
  espace(10);

  // The exit block's message as the fields at fault stand when they are drawn (each decides its
  // refusal before it is edited in the frame).
  const std::optional<std::string_view> message_de_sortie = message_sortie(personne);
  carte("Identité", std::nullopt, [&] { grille_identite_personne(personne, droits); });

  bloc_sante(personne);
  bloc_sortie(personne, droits, message_de_sortie);
  bloc_relances(personne, dossier.reglages, droits);

  if (nouvelle) {
    boutons_nouvelle_personne(requete);
    return requete;
  }

  bloc_bilans(dossier, personne, droits, requete);
  bloc_programmes(dossier, personne, droits, etat, requete);
  bloc_orientations(dossier, personne, droits, etat, requete);
  bloc_prescriptions_courriers(dossier, personne, droits, etat, requete);

  demande_suppression(personne, requete);
  return requete;
}
