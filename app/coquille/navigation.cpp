#include "app/coquille/navigation.hpp"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cfloat>
#include <string>

#include "app/operations/dossier_fichier.hpp"
#include "app/kit/clavier.hpp"
#include "app/kit/disposition.hpp"
#include "app/coquille/ecrans.hpp"
#include "app/operations/export_excel.hpp"
#include "app/kit/outils.hpp"
#include "app/kit/theme.hpp"
#include "app/coquille/verrou.hpp"

namespace {

// The entries with a dossier open, in order. A screen's entry appears once the screen exists
// (`ecran_disponible`).
constexpr Ecran ENTREES_DOSSIER[] = {
    Ecran::AFaire,  Ecran::Beneficiaires, Ecran::Seances,    Ecran::Bilans,
    Ecran::Rapport, Ecran::Prescripteurs, Ecran::Financeurs, Ecran::Parametres,
};

constexpr float LARGEUR_NAVIGATION = 248.f;

}  // namespace

std::vector<EntreeNavigation> entrees_navigation(const Appli& appli) {
  std::vector<EntreeNavigation> entrees;
  if (!appli.dossier_ouvert) {
    entrees.push_back({Ecran::Ouverture, texte_ecran(Ecran::Ouverture)});
    entrees.push_back({Ecran::Parametres, texte_ecran(Ecran::Parametres)});
    return entrees;
  }
  const ModulesActifs modules = modules_actifs(appli.dossier.parametres.modules_desactives);
  for (const Ecran e : ENTREES_DOSSIER) {
    if (!ecran_disponible(e)) continue;
    if (e == Ecran::Prescripteurs && !modules.prescripteurs) continue;
    if (e == Ecran::Financeurs && !modules.financeurs) continue;
    entrees.push_back({e, texte_ecran(e)});
  }
  return entrees;
}

bool entree_courante(const Appli& appli, Ecran entree) {
  return appli.ecran == entree || (entree == Ecran::Beneficiaires && appli.ecran == Ecran::Fiche);
}

void choisir_entree(Appli& appli, Ecran entree) {
  if (!ecran_disponible(entree)) return;
  if (entree == Ecran::Seances) {
    appliquer_navigation(appli, Aller{Aller::Seances{}});
    return;
  }
  if (entree == Ecran::Beneficiaires) appli.personne_nouvelle.reset();
  appli.ecran = entree;
}

std::size_t personnes_en_parcours(const Dossier& dossier, Date jour) {
  return static_cast<std::size_t>(std::count_if(dossier.personnes.begin(), dossier.personnes.end(),
                                                [jour](const Personne& p) { return !p.date_sortie || *p.date_sortie > jour; }));
}

// ---- Navigation panel -------------------------------------------------------------------

namespace {

// A framed entry as wide as the panel: bold on the accent tint when current, else transparent.
bool bouton_entree(std::string_view texte, bool courant) {
  const Palette& p = palette();
  ImGui::PushFont(police(courant ? Famille::Gras : Famille::Proportionnelle, 15.f));
  const float marge_y = std::max(ImGui::GetStyle().FramePadding.y, (36.f - ImGui::GetFontSize()) * 0.5f);
  ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(ImGui::GetStyle().FramePadding.x, marge_y));
  ImGui::PushStyleVar(ImGuiStyleVar_FrameRounding, 32.f);
  ImGui::PushStyleVar(ImGuiStyleVar_ButtonTextAlign, ImVec2(0.f, 0.5f));
  ImGui::PushStyleColor(ImGuiCol_Text, p.encre);
  if (courant) {
    ImGui::PushStyleColor(ImGuiCol_Button, p.fond_accent);
  } else {
    ImGui::PushStyleColor(ImGuiCol_Button, IM_COL32(0, 0, 0, 0));
  }
  const std::string etiquette(texte);
  const bool clique = entree_navigation(etiquette.c_str(), courant, ImVec2(-FLT_MIN, 0.f));
  ImGui::PopStyleColor(2);
  ImGui::PopStyleVar(3);
  ImGui::PopFont();
  return clique;
}

}  // namespace

void panneau_navigation(Appli& appli) {
  const Palette& p = palette();
  espace(14);
  texte_colore("( maison sport-santé )", p.lien, police(Famille::Proportionnelle, 12.5f));
  texte_colore("Dozar Kavel", p.encre, police(Famille::Affiche, 26.f, 0.6f));
  espace(10);
  if (appli.dossier_ouvert) {
    texte_colore(appli.dossier.structure.nom, p.encre, police(Famille::Gras, 14.f));
    texte_discret(std::to_string(personnes_en_parcours(appli.dossier, appli.aujourdhui)) + " personne(s) en parcours");
  } else {
    texte_discret("Aucun dossier ouvert");
  }
  espace(14);
  // The entries form one list for readers, the current screen its selected line.
  GroupeAccessible liste(RoleAccessible::Liste, {});
  for (const EntreeNavigation& e : entrees_navigation(appli)) {
    if (bouton_entree(e.texte, entree_courante(appli, e.ecran))) choisir_entree(appli, e.ecran);
  }
}

// ---- Top bar ----------------------------------------------------------------------------

namespace {

// An ordinary button of the menu, with its hover text.
bool bouton_menu(const char* texte, const char* aide = nullptr) { return bouton(texte, ImVec2(0.f, 0.f), aide); }

float largeur_bouton(const char* texte) {
  return ImGui::CalcTextSize(texte, nullptr, true).x + 2 * ImGui::GetStyle().FramePadding.x;
}

constexpr const char* RACCOURCI_ENREGISTRER = "Ctrl+S";

// The narrowest side margin of the menu's buttons, in the smallest windows.
constexpr float MARGE_MENU_MINIMALE = 6.f;

// "Enregistrer" with the save shortcut shown after its text, muted.
bool bouton_enregistrer() {
  const ImGuiStyle& style = ImGui::GetStyle();
  const float texte = ImGui::CalcTextSize("Enregistrer").x;
  const float raccourci = ImGui::CalcTextSize(RACCOURCI_ENREGISTRER).x;
  const ImVec2 pos = ImGui::GetCursorScreenPos();
  ImGui::PushStyleVar(ImGuiStyleVar_ButtonTextAlign, ImVec2(0.f, 0.5f));
  const bool clique = bouton("Enregistrer##menu", ImVec2(texte + raccourci + style.ItemInnerSpacing.x * 2 +
                                                              2 * style.FramePadding.x,
                                                          0.f));
  ImGui::PopStyleVar();
  ImGui::GetWindowDrawList()->AddText(
      ImVec2(pos.x + style.FramePadding.x + texte + style.ItemInnerSpacing.x * 2, pos.y + style.FramePadding.y),
      ImGui::GetColorU32(ImGuiCol_TextDisabled), RACCOURCI_ENREGISTRER);
  return clique;
}


}  // namespace

float largeur_menu_dossier(float marge_x) {
  ImGui::PushFont(police(StyleTexte::Bouton));
  const ImGuiStyle& style = ImGui::GetStyle();
  const auto bouton = [marge_x](const char* texte) { return ImGui::CalcTextSize(texte, nullptr, true).x + 2 * marge_x; };
  const float largeur_enregistrer = ImGui::CalcTextSize("Enregistrer").x + ImGui::CalcTextSize(RACCOURCI_ENREGISTRER).x +
                                    style.ItemInnerSpacing.x * 2 + 2 * marge_x;
  const float largeur = largeur_enregistrer + bouton("Enregistrer une copie…") + bouton(LIBELLE_EXPORT_EXCEL) +
                        bouton("Verrouiller") + bouton("Fermer le dossier") + 4 * style.ItemSpacing.x;
  ImGui::PopFont();
  return largeur;
}

void menu_dossier(Appli& appli) {
  if (!appli.dossier_ouvert) return;
  // Laid out from the right edge towards the left, so the row reads "Enregistrer",
  // "Enregistrer une copie…", "Exporter vers Excel…", "Verrouiller", "Fermer le dossier", and
  // ends at the right edge whatever stands before it on its row. On a row narrower than the
  // menu (the smallest windows) the buttons' side margins shrink so that every button stays
  // whole.
  const float droite = ImGui::GetWindowContentRegionMax().x;
  const float place = droite - ImGui::GetCursorPosX();
  const float marge_normale = ImGui::GetStyle().FramePadding.x;
  const float exces = largeur_menu_dossier(marge_normale) - place;
  const float marge = exces > 0.f ? std::max(MARGE_MENU_MINIMALE, marge_normale - exces / 10.f) : marge_normale;
  ImGui::SetCursorPosX(std::max(ImGui::GetCursorPosX(), droite - largeur_menu_dossier(marge)));
  ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(marge, ImGui::GetStyle().FramePadding.y));
  ImGui::PushFont(police(StyleTexte::Bouton));
  // Each asks its action, served by the frame loop by the action's own rule once the typings under
  // way have ended (app/coquille/actions.hpp), however it is pressed: the pointer's press leaves a
  // field typed in waiting for that action, a reader's press is not held for the typings.
  if (bouton_enregistrer()) demander_action(appli, ActionDossier::Enregistrer);
  controle_d_action(ActionDossier::Enregistrer);
  ImGui::SameLine();
  if (bouton_menu("Enregistrer une copie…")) demander_action(appli, ActionDossier::EnregistrerCopie);
  controle_d_action(ActionDossier::EnregistrerCopie);
  ImGui::SameLine();
  if (bouton_menu(LIBELLE_EXPORT_EXCEL, AIDE_EXPORT_EXCEL)) demander_action(appli, ActionDossier::Exporter);
  controle_d_action(ActionDossier::Exporter);
  ImGui::SameLine();
  if (bouton_menu("Verrouiller", "Masque le dossier ; le code sera redemandé") && appli.cle_dossier)
    demander_action(appli, ActionDossier::Verrouiller);
  controle_d_action(ActionDossier::Verrouiller);
  ImGui::SameLine();
  if (bouton_menu("Fermer le dossier", "Efface la clé de la mémoire ; le code sera redemandé"))
    demander_action(appli, ActionDossier::FermerDossier);
  controle_d_action(ActionDossier::FermerDossier);
  ImGui::PopFont();
  ImGui::PopStyleVar();
}

namespace {

// The least of the file name that the top bar keeps beside the menu before it gives the menu a
// row of its own.
constexpr float TITRE_MINIMAL = 160.f;

float largeur_marque_modifie() {
  return police(Famille::Proportionnelle, 12.5f)->CalcTextSizeA(12.5f, FLT_MAX, 0.f, "• modifié").x;
}

}  // namespace

bool barre_haute_sur_deux_rangees(const Appli& appli, float largeur, bool modifie) {
  if (!appli.dossier_ouvert) return false;
  const float espacement = ImGui::GetStyle().ItemSpacing.x;
  const float marque = modifie ? largeur_marque_modifie() + espacement : 0.f;
  return largeur < largeur_menu_dossier(ImGui::GetStyle().FramePadding.x) + espacement + marque + TITRE_MINIMAL;
}

void barre_haute(Appli& appli, bool modifie) {
  const Palette& p = palette();
  // The menu keeps its place at the right edge; the file name takes what is left before it
  // (and before the modified marker), shortened with "…" and whole on hover. A window too
  // narrow for the menu and a useful part of the name puts the menu on a second row.
  const float espacement = ImGui::GetStyle().ItemSpacing.x;
  const float largeur = ImGui::GetWindowContentRegionMax().x - ImGui::GetCursorPosX();
  const bool deux_rangees = barre_haute_sur_deux_rangees(appli, largeur, modifie);
  float place = largeur;
  if (appli.dossier_ouvert && !deux_rangees) place -= largeur_menu_dossier(ImGui::GetStyle().FramePadding.x) + espacement;
  if (modifie) place -= largeur_marque_modifie() + espacement;
  ImGui::AlignTextToFramePadding();
  texte_une_ligne(titre_dossier(appli), p.encre, police(Famille::Gras, 15.f), std::max(1.f, place));
  if (modifie) {
    ImGui::SameLine();
    ImGui::AlignTextToFramePadding();
    texte_sur_une_ligne("• modifié", police(Famille::Proportionnelle, 12.5f), p.erreur);
  }
  if (!appli.dossier_ouvert) return;
  if (!deux_rangees) ImGui::SameLine();
  menu_dossier(appli);
}

// ---- Message bar ------------------------------------------------------------------------

void barre_message(Appli& appli) {
  if (!appli.avis) return;
  ImGui::PushFont(police(StyleTexte::Bouton));
  const bool fermer = bouton("Fermer##message");
  ImGui::PopFont();
  ImGui::SameLine();
  const Palette& p = palette();
  texte_colore(appli.avis->texte, appli.avis->genre == Avis::Erreur ? p.erreur : p.encre);
  if (fermer) appli.avis.reset();
}

// ---- The panels -------------------------------------------------------------------------

namespace {

// A panel that appears (the message bar with a new message) never takes the keyboard's focus:
// the focus stays where the user works (app/kit/clavier.hpp).
constexpr ImGuiWindowFlags PANNEAU = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                     ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBringToFrontOnFocus |
                                     ImGuiWindowFlags_NoFocusOnAppearing;

// Opens a panel window over a rectangle, with its fill and inner margins.
bool debut_panneau(const char* id, ImVec2 pos, ImVec2 taille, ImU32 fond, ImVec2 marge, ImGuiWindowFlags plus = 0) {
  ImGui::SetNextWindowPos(pos);
  ImGui::SetNextWindowSize(taille);
  ImGui::PushStyleColor(ImGuiCol_WindowBg, fond);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, marge);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0.f);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.f);
  const bool visible = ImGui::Begin(id, nullptr, PANNEAU | plus);
  ImGui::PopStyleVar(3);
  ImGui::PopStyleColor();
  return visible;
}

// A panel's record covers its window.
void fermer_panneau(GroupeAccessible& groupe) {
  const ImRect rect = ImGui::GetCurrentWindow()->Rect();
  groupe.fermer(&rect);
}

// The height of the message bar: its text wraps beside the "Fermer" button, starting on the
// line of the button's text (the button's inner margin below its top), with the bar's margin of
// 8 above and below.
float hauteur_message(const Appli& appli, float largeur) {
  ImGui::PushFont(police(StyleTexte::Bouton));
  const float bouton = largeur_bouton("Fermer") + ImGui::GetStyle().ItemSpacing.x;
  const float cadre = ImGui::GetFrameHeight();
  ImGui::PopFont();
  ImGui::PushFont(police(StyleTexte::Corps));
  const float texte = ImGui::CalcTextSize(appli.avis->texte.c_str(), nullptr, false, std::max(1.f, largeur - 48.f - bouton)).y;
  ImGui::PopFont();
  return 16.f + std::max(cadre, ImGui::GetStyle().FramePadding.y + texte);
}

// The message bar's record for readers: it goes on while its message does, and while a new message
// replaces it with another text (readers are told the new text); a new message that says what the
// one before it said is a new record, told as it appears (a second save's "Enregistré : …").
struct RecordBarre {
  const Appli* appli = nullptr;
  uint32_t numero = 0;
  std::string texte;
  uint32_t identite = 0;
};
RecordBarre g_record_barre;

ImGuiID identite_barre(const Appli& appli, ImGuiID fenetre) {
  RecordBarre& r = g_record_barre;
  const Avis& avis = *appli.avis;
  if (r.appli != &appli) r = {&appli, avis.numero, avis.texte, avis.numero};
  if (avis.numero != r.numero && avis.texte == r.texte) r.identite = avis.numero;
  r.numero = avis.numero;
  if (r.texte != avis.texte) r.texte = avis.texte;
  return ImHashData(&r.identite, sizeof r.identite, fenetre);
}

}  // namespace

void dessiner_panneaux(Appli& appli, bool modifie) {
  // A refusal on the bar lasts until it is answered or its form is left: the new person's once its
  // form is gone or its fault put right, a typing not taken once its field took another date or
  // went.
  if (appli.avis && !refus_tient(appli)) appli.avis.reset();
  if (appli.avis && retirer_saisies_repondues(appli.avis->texte) && appli.avis->texte.empty()) appli.avis.reset();
  const ImGuiViewport* vue = ImGui::GetMainViewport();
  const Palette& p = palette();
  const ImVec2 origine = vue->Pos;
  const float largeur = vue->Size.x;
  const float hauteur = vue->Size.y;
  const float droite = std::max(0.f, largeur - LARGEUR_NAVIGATION);

  if (debut_panneau("##navigation", origine, ImVec2(LARGEUR_NAVIGATION, hauteur), p.fond_doux, ImVec2(16.f, 8.f))) {
    GroupeAccessible groupe(RoleAccessible::Panneau, "Navigation", ImGui::GetCurrentWindow()->ID);
    panneau_navigation(appli);
    fermer_panneau(groupe);
  }
  ImGui::End();

  ImGui::PushFont(police(StyleTexte::Bouton));
  const float rangee = ImGui::GetFrameHeight();
  ImGui::PopFont();
  const bool deux_rangees = barre_haute_sur_deux_rangees(appli, droite - 48.f, modifie);
  const float haut = 20.f + (deux_rangees ? 2.f * rangee + ImGui::GetStyle().ItemSpacing.y : rangee);
  if (debut_panneau("##haut", ImVec2(origine.x + LARGEUR_NAVIGATION, origine.y), ImVec2(droite, haut), p.fond,
                    ImVec2(24.f, 10.f))) {
    GroupeAccessible groupe(RoleAccessible::Panneau, "Dossier", ImGui::GetCurrentWindow()->ID);
    barre_haute(appli, modifie);
    fermer_panneau(groupe);
  }
  ImGui::End();

  // The message bar is drawn after the screen (its height is known before): readers and Tab meet
  // it last, as the eye does at the bottom of the window.
  // (A message given by the screen of this frame shows from the next, as before.)
  const bool avec_message = appli.avis.has_value();
  const float bas = avec_message ? hauteur_message(appli, droite) : 0.f;
  if (debut_panneau("##centre", ImVec2(origine.x + LARGEUR_NAVIGATION, origine.y + haut),
                    ImVec2(droite, std::max(0.f, hauteur - haut - bas)), p.fond, ImVec2(24.f, 0.f),
                    ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse)) {
    // Readers get the screen as a region named as its page title (else as its entry in the
    // navigation), a region of its own for each screen, person, programme or view: moving into a
    // new one, a reader announces it.
    const std::string identite = identite_ecran(appli);
    GroupeAccessible groupe(RoleAccessible::Panneau, texte_ecran(appli.ecran), ImHashStr(identite.c_str()));
    groupe.nommer_par_titre();
    ImGui::SetCursorPosY(ImGui::GetCursorPosY() + 4.f);
    if (appli.export_excel.copie_en_cours()) {
      // An export is copying the dossier from this very one: no screen may edit it until the
      // copy is made (a moment, even for a large centre).
      texte_discret("Export Excel : copie du dossier en cours…");
    } else {
      zone_defilement_ecran(appli);
    }
    fermer_panneau(groupe);
  }
  ImGui::End();

  // A refusal of a typed text whose field, drawn just above, no longer shows that text (the first
  // key of its correction) goes now: told once, it is not shown again to be told anew.
  if (appli.avis && appli.avis->champ_refuse != 0 &&
      !refus_de_saisie_tient(appli.avis->champ_refuse, appli.avis->texte_refuse))
    appli.avis.reset();
  if (avec_message && appli.avis) {
    if (debut_panneau("##message", ImVec2(origine.x + LARGEUR_NAVIGATION, origine.y + hauteur - bas), ImVec2(droite, bas),
                      p.fond, ImVec2(24.f, 8.f))) {
      // A message heard before the dossier was locked is not announced again at the unlock, nor a
      // refusal its field says as the focus reaches it: the bar is then a plain region (under
      // another id, so that the next message's bar is a new one, announced).
      const bool entendu = avis_deja_entendu(appli) || refus_dit_par_son_champ(appli.avis->texte) ||
                           refus_dit_par_le_champ_focalise(appli.avis->champ_refuse, appli.avis->texte);
      GroupeAccessible groupe(entendu ? RoleAccessible::Panneau : RoleAccessible::BarreMessage, "Message",
                              identite_barre(appli, ImGui::GetCurrentWindow()->ID) ^ (entendu ? 1u : 0u));
      barre_message(appli);
      fermer_panneau(groupe);
    }
    ImGui::End();
  }
}
