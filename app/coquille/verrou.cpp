#include "app/coquille/verrou.hpp"

#include <optional>

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <memory>
#include <utility>

#include "app/kit/champ_code.hpp"
#include "app/kit/champs.hpp"
#include "app/kit/saisie.hpp"
#include "app/kit/clavier.hpp"
#include "app/operations/dossier_fichier.hpp"
#include "app/coquille/fenetre.hpp"
#include "app/kit/outils.hpp"
#include "app/kit/theme.hpp"
#include "app/plateforme/memoire.hpp"
#include "noyau/fichier/coffre.hpp"

uint32_t delai_verrouillage_secondes(uint32_t verrouillage_minutes) {
  switch (verrouillage_minutes) {
    case 5: return 300;
    case 15: return 900;
    case 30: return 1800;
    default: return 600;
  }
}

bool delai_ecoule(uint64_t maintenant, uint64_t derniere_activite, uint32_t verrouillage_minutes) {
  if (maintenant < derniere_activite) return true;  // the clock went back
  return (maintenant - derniere_activite) / UNITES_PAR_SECONDE >= delai_verrouillage_secondes(verrouillage_minutes);
}

double secondes_avant_verrouillage(uint64_t maintenant, uint64_t derniere_activite, uint32_t verrouillage_minutes) {
  const uint64_t delai = uint64_t{delai_verrouillage_secondes(verrouillage_minutes)} * UNITES_PAR_SECONDE;
  if (maintenant < derniere_activite) return 0.0;
  const uint64_t ecoule = maintenant - derniere_activite;
  if (ecoule >= delai) return 0.0;
  return static_cast<double>(delai - ecoule) / static_cast<double>(UNITES_PAR_SECONDE);
}

namespace {

// Readers are told the lock by the first frame of the lock screen: the field the focus goes to is
// all they would hear else, the control that had it gone with the dossier.
bool g_verrou_a_annoncer = false;

// The message shown when the dossier was last locked.
struct AvisAuVerrou {
  const Appli* appli = nullptr;
  std::optional<Avis> avis;
};
AvisAuVerrou g_avis_au_verrou;

}  // namespace

bool avis_deja_entendu(const Appli& appli) {
  if (g_avis_au_verrou.appli != &appli || !appli.avis) return false;
  // The same message, not another one saying the same (a save made again since the unlock).
  if (g_avis_au_verrou.avis == appli.avis && g_avis_au_verrou.avis->numero == appli.avis->numero) return true;
  g_avis_au_verrou = {};  // another message since: it, and those after it, are announced
  return false;
}

void verrouiller(Appli& appli, std::string non_gardes) {
  // What the fields kept of the typings still under way is wiped: what was not kept is the
  // message found at the unlock, told then (and nothing told before the lock).
  effacer_saisies();
  g_avis_au_verrou = {&appli, appli.avis};
  // An export still running is stopped: the dossier's data are hidden from now on. What became
  // of it is the message found at the unlock.
  if (auto issue = arreter_export_excel(appli)) appli.avis = std::move(*issue);
  if (!non_gardes.empty()) {
    std::string texte = std::move(non_gardes);
    if (appli.avis && appli.avis != g_avis_au_verrou.avis) texte = appli.avis->texte + " " + texte;
    afficher_erreur(appli, std::move(texte));
  }
  appli.verrouille = true;
  g_verrou_a_annoncer = true;
  appli.erreur_deverrouillage.reset();
  appli.code_deverrouillage.effacer();
  // The codes typed in the change-of-code window are wiped: none stays in memory while the dossier
  // is locked; the window is there again, empty, at the unlock.
  if (appli.changement_code) {
    appli.changement_code->code_actuel.effacer();
    appli.changement_code->nouveau_code.effacer();
    appli.changement_code->confirmation_code.effacer();
    appli.changement_code->erreur.reset();
  }
  // What the toolkit kept of a field typed in (a code among them) goes too.
  effacer_saisie_boite_a_outils();
  // The dossier stays, hidden; what the screens and the checks kept of it between frames goes.
  oublier_donnees_dossier();
}

std::optional<double> tester_verrouillage(Appli& appli) {
  if (!appli.dossier_ouvert || !appli.cle_dossier || appli.verrouille) return std::nullopt;
  const uint64_t maintenant = temps_systeme_100ns();
  const uint32_t minutes = appli.dossier.parametres.verrouillage_minutes;
  if (delai_ecoule(maintenant, appli.derniere_activite, minutes)) {
    // Served as every lock is, by the frame loop (app/coquille/actions.hpp): the typings under way
    // end first, in a frame drawn at once, taken into the dossier, which the lock keeps.
    demander_action(appli, ActionDossier::Verrouiller);
    return 0.0;
  }
  return secondes_avant_verrouillage(maintenant, appli.derniere_activite, minutes);
}

void traiter_fermeture_verrouille(Appli& appli, Hote& hote) {
  if (!appli.verrouille) return;
  if (!hote.fermeture_demandee() || appli.quitter_confirme || !a_des_modifications(appli)) return;
  // No question can be asked: the lock screen must not show the dossier.
  if (enregistrer_dossier(appli, false)) {
    appli.quitter_confirme = true;
    return;
  }
  hote.annuler_fermeture();
  if (appli.avis)
    appli.erreur_deverrouillage = appli.avis->texte;
  else
    appli.erreur_deverrouillage.reset();
}

// ---- Drawing ----------------------------------------------------------------------------

namespace {

// `n` points of space added to the spacing the toolkit already leaves between two items.
void espace_en_plus(float n) { ImGui::SetCursorPosY(ImGui::GetCursorPosY() + n); }

// Places the next item of width `largeur` in the middle of the column.
void centrer(float largeur, float x0, float disponible) {
  ImGui::SetCursorPosX(x0 + std::max(0.f, (disponible - largeur) / 2.f));
}

void texte_centre(const char* texte, ImFont* police_texte, ImU32 couleur, float x0, float disponible,
                  RoleAccessible role = RoleAccessible::Texte) {
  ImGui::PushFont(police_texte);
  const float largeur = ImGui::CalcTextSize(texte).x;
  if (largeur <= disponible) {
    centrer(largeur, x0, disponible);
    ImGui::PushStyleColor(ImGuiCol_Text, couleur);
    ImGui::TextUnformatted(texte);
    ImGui::PopStyleColor();
  } else {
    ImGui::SetCursorPosX(x0);
    ImGui::PushTextWrapPos(x0 + disponible);
    ImGui::PushStyleColor(ImGuiCol_Text, couleur);
    ImGui::TextUnformatted(texte);
    ImGui::PopStyleColor();
    ImGui::PopTextWrapPos();
  }
  ImGui::PopFont();
  noter_texte_accessible(texte, role, role == RoleAccessible::Titre ? 1 : 0);
}

// The width `bouton_principal` gives its text (bold 15-point text and the frame padding), to
// centre it before it is drawn.
float largeur_bouton_principal(const char* texte) {
  ImGui::PushFont(police(Famille::Gras, 15.f));
  const float l = ImGui::CalcTextSize(texte).x + 2.f * ImGui::GetStyle().FramePadding.x;
  ImGui::PopFont();
  return l;
}

}  // namespace

ReponseVerrouillage ecran_verrouillage(Appli& appli) {
  const Palette& p = palette();
  const float x0 = ImGui::GetCursorPosX();
  const float disponible = ImGui::GetContentRegionAvail().x;
  espace_en_plus(90.f);
  if (std::exchange(g_verrou_a_annoncer, false)) annoncer_accessible("Dossier verrouillé");
  texte_centre("( maison sport-santé )", police(Famille::Proportionnelle, 12.5f), p.lien, x0, disponible);
  texte_centre("Dozar Kavel", police(Famille::Affiche, 26.f, 0.6f), p.encre, x0, disponible);
  espace_en_plus(22.f);
  texte_centre("Dossier verrouillé", police(Famille::Gras, 20.f), p.encre, x0, disponible, RoleAccessible::Titre);
  const std::string& nom = appli.dossier.structure.nom;
  texte_centre(nom.empty() ? " " : nom.c_str(), police(StyleTexte::Corps), p.encre, x0, disponible);
  espace_en_plus(4.f);
  texte_centre("Saisissez le code de la structure pour reprendre là où vous en étiez.",
               police(Famille::Proportionnelle, 13.f), p.encre_douce, x0, disponible);
  espace_en_plus(12.f);

  // The field takes the keyboard focus whenever nothing else is being used, so the user can
  // type at once; a click in progress elsewhere (the button) keeps its pointer, and the button
  // reached with Tab keeps the focus.
  ImGuiStorage* memoire = ImGui::GetStateStorage();
  const ImGuiID cle_focus = ImGui::GetID("##focus-code");
  const ImGuiID id_bouton = ImGui::GetID("Déverrouiller");
  ReponseVerrouillage reponse;
  reponse.focus_en_route = memoire->GetBool(cle_focus, true) && !ImGui::IsAnyItemActive() &&
                           !ImGui::IsAnyMouseDown() && ImGui::GetFocusID() != id_bouton;
  if (reponse.focus_en_route) ImGui::SetKeyboardFocusHere();
  centrer(280.f, x0, disponible);
  // A code refused: the field says so too (the error line under it says it as it shows).
  const bool verification = appli.travail_code.has_value();
  if (!verification && appli.erreur_deverrouillage == MESSAGE_CODE_INCORRECT)
    refuser_champ_suivant(*appli.erreur_deverrouillage);
  // Every character typed from the frame the screen appears reaches the field, even before the
  // focus does.
  const ReponseChampCode champ =
      champ_code("##code-deverrouillage", appli.code_deverrouillage, 280.f, 30.f, "Code de la structure", true);
  // The keyboard is what the screen asks for: its field shows the focus ring, whatever was used
  // last.
  montrer_anneau();
  bool& soumis = reponse.soumis;
  soumis = champ.entree;
  // While a code is checked: the progress in place of the error line, the button disabled, and
  // nothing submitted again.
  if (verification) {
    espace_en_plus(4.f);
    texte_centre(TEXTE_VERIFICATION_CODE, police(Famille::Proportionnelle, 13.f), p.encre_douce, x0, disponible);
  } else if (appli.erreur_deverrouillage) {
    espace_en_plus(4.f);
    // Told to readers as it shows (again after each check, which hides it meanwhile), unless its
    // field says it as the focus reaches it.
    std::optional<GroupeAccessible> annonce;
    if (!refus_dit_par_son_champ(*appli.erreur_deverrouillage))
      annonce.emplace(RoleAccessible::BarreMessage, *appli.erreur_deverrouillage);
    texte_centre(appli.erreur_deverrouillage->c_str(), police(StyleTexte::Corps), p.erreur, x0, disponible);
  }
  espace_en_plus(10.f);
  centrer(largeur_bouton_principal("Déverrouiller"), x0, disponible);
  ImGui::BeginDisabled(verification);
  if (bouton_principal("Déverrouiller").clique) soumis = true;
  ImGui::EndDisabled();
  if (verification) soumis = false;
  memoire->SetBool(cle_focus, !champ.actif && !soumis);
  return reponse;
}

ReponseVerrouillage panneau_verrouille(Appli& appli) {
  ReponseVerrouillage reponse = ecran_verrouillage(appli);
  reponse.soumis = reponse.soumis && !appli.code_deverrouillage.empty();
  return reponse;
}

namespace {

void deverrouiller_avec(Appli& appli, TexteSecret code) {
  if (appli.cle_dossier && verifier_code(*appli.cle_dossier, code.view())) {
    appli.verrouille = false;
    appli.erreur_deverrouillage.reset();
    // What was typed while the code was checked goes too.
    appli.code_deverrouillage.effacer();
    appli.derniere_activite = temps_systeme_100ns();
  } else {
    appli.erreur_deverrouillage = std::string(MESSAGE_CODE_INCORRECT);
    // Its field says so: the focus there, whatever had it (the button pressed).
    focaliser_champ_refuse();
  }
  code.effacer();
}

}  // namespace

void tenter_deverrouillage(Appli& appli) {
  TexteSecret code = std::move(appli.code_deverrouillage);  // the field is left empty
  appli.code_deverrouillage.effacer();
  deverrouiller_avec(appli, std::move(code));
}

void demander_deverrouillage(Appli& appli) {
  auto code = std::make_shared<TexteSecret>(std::move(appli.code_deverrouillage));  // the field is left empty
  appli.code_deverrouillage.effacer();
  differer_travail_code(appli, [code](Appli& a) { deverrouiller_avec(a, std::move(*code)); });
}
