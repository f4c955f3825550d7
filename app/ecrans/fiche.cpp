/*
 * Draws a person's card from top to bottom and gathers what the user asks for.
 * `ecran_beneficiaires` first settles the card's state for the person shown, then draws the blocks
 * that edit the working copy `personne` in place. An existing person also gets the blocks that are
 * handed the whole dossier, then the delete link. Links and buttons write into one shared
 * `requete`, which the caller receives on return, so nobody is added or deleted while the card is
 * being drawn.
 */
#include "app/ecrans/fiche.hpp"

#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <span>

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
#include "noyau/modele/noms.hpp"
#include "noyau/texte/unicode.hpp"

void preparer_etat_fiche(EtatFiche& etat, const Personne& personne, bool nouvelle, Date aujourdhui) {
  // Passing from person 12 to person 15 drops whatever was open for 12. The test for an empty
  // `etat.personne` stands first, so the dereference at the end is reached only with a value.
  if (!etat.personne || nouvelle || *etat.personne != personne.id) {
    etat = EtatFiche::initial(nouvelle ? 0 : personne.id, aujourdhui);
  }
}

std::string texte_entete_fiche(const Personne& p, Date aujourdhui) {
  std::string texte;
  if (p.naissance) texte = std::to_string(age_au(*p.naissance, aujourdhui)) + " ans · ";
  texte += "accueil le " + format_date(p.date_accueil) + " · ";
  // The exit date alone decides between the two endings: a reason recorded without a date is not
  // shown, and the person still reads "en parcours".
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

// ---- Drawing ----------------------------------------------------------------------------

namespace {

template <class E>
void liste_enumeration(std::optional<E>& valeur, const char* vide, std::string_view (*libelle)(E)) {
  // This first entry shows as chosen while there is no value, and choosing it is how a value
  // already given is taken back.
  if (ligne_choix(vide, !valeur)) valeur.reset();
  static constexpr auto valeurs = toutes_variantes<E>();
  liste_choix(std::span<const E>(valeurs), valeur, libelle);
}

// A drop-down list for an optional enumeration. `choix` draws the entries and `libelle` names the
// closed field, so both must speak of the same enumeration `E`.
template <class E>
void combo_enumeration(const char* id, uint32_t personne, float largeur, std::optional<E>& valeur,
                       void (*choix)(std::optional<E>&, const char*), std::string_view (*libelle)(E)) {
  ImGui::PushID(id);
  // With the person in the ID path, ImGui treats the same field on another card as a different
  // widget, so a list left open does not carry over. Two IDs are pushed, hence the two `PopID`
  // below.
  pousser_id("personne-", personne);
  ImGui::SetNextItemWidth(largeur);
  // Taken before the entries are drawn: a value chosen in this frame shows in the closed field
  // from the next one.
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
    // Only the id goes into the request, and `personne` stays valid for the rest of the frame.
    requete = ActionFiche{ActionFiche::SupprimerPersonne{personne.id}};
  }
}

}  // namespace

// This function and the next fix the enumeration and its labels, which gives them the plain
// signature that `combo_enumeration` expects for `choix`.
void choix_sexe(std::optional<Sexe>& valeur, const char* vide) { liste_enumeration(valeur, vide, libelle_sexe); }

void choix_origine(std::optional<Origine>& valeur, const char* vide) {
  liste_enumeration(valeur, vide, libelle_origine);
}

// Leaves the entry itself to the overload with four arguments, giving it the current year from
// `droits`, and returns that overload's answer once the format hint is drawn beside the field.
bool champ_naissance(uint32_t personne, std::optional<Naissance>& naissance, const Droits& droits) {
  // A person being created is not in the dossier until added: its birth is the form's.
  const bool change = ::champ_naissance(personne, naissance, droits.aujourdhui.annee(),
                                        personne == 0 ? Portee::Ecran : Portee::Dossier);
  ImGui::SameLine();
  ImGui::AlignTextToFramePadding();
  // What to type there, for readers the field's description.
  rattacher_texte_suivant(SuiteDuControle::Description);
  texte_sur_une_ligne("jj/mm/aaaa ou année", police(Famille::Proportionnelle, 13.f), palette().encre_douce);
  return change;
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
  // With a spacing of 8 and a hint 100 wide, `naissance` is 232 and sets the column; with a hint
  // of 80 it would be 212, and the 220 of the name field would win. The grid object lives only as
  // long as this `if`, so it is destroyed before the two `PopID` that follow.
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
    champ_date("accueil", id, personne.date_accueil, "Date d'accueil", PriseDate::FinDeSaisie,
               id == 0 ? Portee::Ecran : Portee::Dossier);

    grille.paire("Origine");
    combo_enumeration("origine", id, 260.f, personne.origine, choix_origine, libelle_origine);
  }
  ImGui::PopID();
  ImGui::PopID();
  espace(4);
  texte_discret(
      "Ces informations restent sur ce poste, dans le fichier chiffré. N'indiquez ni numéro de sécurité sociale ni "
      "diagnostic en texte libre.");
  // These three fields take free text. They are checked after the grid, so each warning judges
  // what was typed in this very frame.
  avertir_texte_libre(personne.prenom);
  avertir_texte_libre(personne.nom);
  avertir_texte_libre(personne.code);
}

void entete_fiche(const Personne& personne, const Droits& droits, std::optional<ActionFiche>& requete) {
  ImGui::AlignTextToFramePadding();
  const std::string texte = texte_entete_fiche(personne, droits.aujourdhui);
  texte_simple(texte);
  // The button's width is measured before it is drawn, to decide whether it still fits beside the
  // header text.
  meme_ligne_si_place(largeur_bouton(police(StyleTexte::Bouton), "Bilans"), 12.f);
  if (bouton_secondaire("Bilans").clique) requete = ActionFiche{Aller{Aller::BilansPersonne{personne.id}}};
}

void boutons_nouvelle_personne(std::optional<ActionFiche>& requete) {
  // `AjouterPersonne` carries no data: the person being created belongs to the caller, which
  // passed it in by reference and already sees every edit.
  if (bouton_principal("Ajouter au suivi").clique) requete = ActionFiche{ActionFiche::AjouterPersonne{}};
  ImGui::SameLine();
  if (bouton_secondaire("Annuler").clique) requete = ActionFiche{Aller{Aller::Beneficiaires{}}};
}

std::optional<ActionFiche> ecran_beneficiaires(Dossier& dossier, Personne& personne, const Droits& droits,
                                               EtatFiche& etat, bool nouvelle) {
  // Has to come before any block: those given `etat` would otherwise draw the forms left open for
  // another person.
  preparer_etat_fiche(etat, personne, nouvelle, droits.aujourdhui);
  std::optional<ActionFiche> requete;

  if (bouton_lien("\u2039 Tous les bénéficiaires").clique) requete = ActionFiche{Aller{Aller::Beneficiaires{}}};
  if (nouvelle) {
    entete_page("bénéficiaires", "Nouvelle personne");
    texte_discret("Les informations essentielles suffisent : la fiche se complète ensuite.");
  } else {
    // Drawn before the identity grid edits `personne`, so a new identifier or name reaches this
    // title in the next frame.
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

  // A person being created has no entries in the dossier's lists yet, so the card ends here with
  // its own buttons, without the delete link.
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
