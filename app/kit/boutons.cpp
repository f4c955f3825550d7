/*
 * Draws the kit's buttons, links, check boxes, radio buttons and tabs, and merges a pointer's
 * click, a key press and a screen reader's request into one result. Controls drawn here with the
 * toolkit take the reader's request first, then draw, then ask the keyboard, then make their
 * record; the later steps work on the item just drawn, so nothing else may be drawn in between.
 * Filled buttons and links hand their drawing to shared helpers. A file-level group id, set by a
 * scoped object, ties radio buttons together.
 */
#include "app/kit/boutons.hpp"

#include <cstdio>
#include <optional>

#include <imgui_internal.h>
#include <string>

#include "app/kit/interne.hpp"
#include "app/kit/textes.hpp"
#include "app/kit/theme.hpp"

using namespace kit_interne;

Interaction bouton_principal(std::string_view texte, std::string_view nom) {
  const Palette& p = palette();
  return bouton_plein(texte, police(Famille::Gras, 15.f), p.accent, p.sur_accent, 34.f, nom);
}

Interaction bouton_secondaire(std::string_view texte, std::string_view nom) {
  const Palette& p = palette();
  return bouton_plein(texte, police(StyleTexte::Bouton), p.fond_accent, p.lien, 32.f, nom);
}

namespace {

// The whole label, with what follows "##", makes the id, while only the part before it is
// measured, shown and given to readers as the name. The label is copied first because the toolkit
// needs a terminated string; `montre` points into that copy, which lives until the call returns.
Interaction sans_cadre(std::string_view texte, ImFont* police, ImU32 encre, RoleAccessible role,
                       std::string_view description) {
  AvecPolice p(police);
  const std::string etiquette(texte);
  const char* debut = etiquette.c_str();
  const char* fin = ImGui::FindRenderedTextEnd(debut);
  const float largeur = ImGui::CalcTextSize(debut, fin).x;
  const std::string_view montre(debut, static_cast<std::size_t>(fin - debut));
  ElementAccessible note;
  note.role = role;
  note.nom = montre;
  note.description = description;
  return lien_dessine(ImGui::GetID(debut), montre, largeur, encre, note);
}

}  // namespace

Interaction bouton_sans_cadre(std::string_view texte, ImFont* police, ImU32 encre, std::string_view aide) {
  return sans_cadre(texte, police, encre, RoleAccessible::Bouton, aide);
}

Interaction bouton_lien(std::string_view texte) {
  return sans_cadre(texte, police(Famille::Proportionnelle, 13.f), palette().lien, RoleAccessible::Lien, {});
}

// Each row draws the same label, so the caller must push an id of its own around every row, or the
// buttons would share one id.
bool bouton_retirer_ligne() {
  const Interaction r = bouton_sans_cadre("Retirer", police(Famille::Proportionnelle, 12.5f), palette().erreur,
                                          "Retirer cette ligne");
  if (r.survole) infobulle("Retirer cette ligne");
  return r.clique;
}

bool bouton(const char* etiquette, ImVec2 taille, const char* aide) {
  return bouton_toolkit(etiquette, taille, aide).clique;
}

bool petit_bouton(const char* etiquette) {
  // Computed under the same ID stack as the button below, so it equals the toolkit's own id for
  // it. When nobody listens and no request is queued, the hash is spared and 0 stands for no id.
  const ImGuiID id = accessibilite_concernee() ? ImGui::GetID(etiquette) : 0;
  // Taken before drawing, because a focus request moves the focus to the next item drawn.
  const auto d = demande_accessible(id);
  bool presse = false;
  {
    SansAnneauDuToolkit sans_anneau;
    presse = ImGui::SmallButton(etiquette);
  }
  // Its frame hugs its text above and below: the ring keeps its distance from the letters.
  const ImRect& cadre = GImGui->LastItemData.Rect;
  // The toolkit's small button drops only the vertical padding, so the letters start one
  // horizontal padding inside the frame: a frame from 100 to 160 with a padding of 4 has its text
  // from 104 to 156.
  const float marge = ImGui::GetStyle().FramePadding.x;
  dessiner_anneau(GImGui->LastItemData.ID, cadre, ImGui::GetStyle().FrameRounding,
                  ImRect(cadre.Min.x + marge, cadre.Min.y, cadre.Max.x - marge, cadre.Max.y));
  // The keyboard check comes first so that it runs in every frame; after `presse` it would be
  // skipped whenever the button is clicked.
  const bool clique = controle_clavier() || presse || demande(d, GenreAction::Appuyer);
  noter_bouton(id, etiquette, nullptr);
  return clique;
}

namespace {

// The focus ring of the check box or radio button just drawn (the toolkit's, nearer its label,
// left out): around the box and its label, clear of the label's last letter.
void anneau_case(const char* etiquette) {
  // The label ends at the item's right edge, so its rectangle is measured back from there: a label
  // 60 wide in an item ending at 200 spans 140 to 200. What follows "##" is not counted, and a box
  // without a visible label passes no text rectangle.
  const ImGuiLastItemData& d = GImGui->LastItemData;
  const ImVec2 taille = ImGui::CalcTextSize(etiquette, nullptr, true);
  const float haut = d.Rect.Min.y + ImGui::GetStyle().FramePadding.y;
  std::optional<ImRect> texte;
  if (taille.x > 0.f) texte = ImRect(d.Rect.Max.x - taille.x, haut, d.Rect.Max.x, haut + taille.y);
  dessiner_anneau(d.ID, d.Rect, ImGui::GetStyle().FrameRounding, texte);
}

}  // namespace

bool case_a_cocher(const char* etiquette, bool* coche, std::string_view nom) {
  const ImGuiID id = accessibilite_concernee() ? ImGui::GetID(etiquette) : 0;
  const auto d = demande_accessible(id);
  bool change = false;
  {
    SansAnneauDuToolkit sans_anneau;
    change = ImGui::Checkbox(etiquette, coche);
  }
  anneau_case(etiquette);
  // Enter toggles it as Space does, and as a reader's toggle: what a click does.
  if (controle_clavier() || demande(d, GenreAction::Basculer)) {
    // What a click does: a field being edited is left, the box changes, and the toolkit tells
    // that the item was edited (which it refuses while another item is active).
    if (GImGui->ActiveId != 0 && GImGui->ActiveId != ImGui::GetItemID()) ImGui::ClearActiveID();
    *coche = !*coche;
    // Inverted rather than set to true: if the toolkit has already toggled the box in this frame,
    // the second toggle brings the value back and the result is no change.
    change = !change;
    ImGui::MarkItemEdited(ImGui::GetItemID());
  }
  noter_choix_clavier();
  if (enregistrement_accessible()) {
    ElementAccessible e;
    e.role = RoleAccessible::CaseACocher;
    e.id = id;
    e.nom = nom.empty() ? texte_visible(etiquette) : nom;
    // Read after any toggle, so the record carries the new value in the frame it changes.
    e.etats = etat_accessible::Focalisable | (*coche ? etat_accessible::Coche : 0u);
    e.actions = bit_action(GenreAction::Basculer) | bit_action(GenreAction::Focaliser);
    noter_accessible(e);
  }
  return change;
}

namespace {

// The group of radio buttons being drawn (0: none).
ImGuiID g_groupe_radio = 0;

}  // namespace

// The outer group's id is saved before the body replaces it and the destructor puts it back, so
// groups may nest. The id comes from the question under the current ID stack: two groups asking
// the same question there would count as one.
GroupeRadio::GroupeRadio(std::string_view question)
    : accessible_(RoleAccessible::GroupeRadio, question), avant_(g_groupe_radio) {
  const std::string cle = "##groupe-radio-" + std::string(question);
  g_groupe_radio = ImGui::GetID(cle.c_str());
}

GroupeRadio::~GroupeRadio() { g_groupe_radio = avant_; }

namespace kit_interne {

// Lets the kit's other widgets join the group being drawn; 0 outside any group.
ImGuiID groupe_radio_courant() { return g_groupe_radio; }

}  // namespace kit_interne

bool bouton_radio(const char* etiquette, bool choisi) {
  const ImGuiID id = accessibilite_concernee() ? ImGui::GetID(etiquette) : 0;
  const auto d = demande_accessible(id);
  bool presse = false;
  {
    SansAnneauDuToolkit sans_anneau;
    presse = ImGui::RadioButton(etiquette, choisi);
  }
  anneau_case(etiquette);
  // Inside a group the button shares the group's single Tab stop and `choisi` tells which one is
  // chosen; outside, it is a stop of its own.
  const bool clavier = g_groupe_radio != 0 ? controle_de_groupe(g_groupe_radio, choisi, true) : controle_clavier();
  noter_choix_clavier();
  const bool clique = clavier || presse || demande(d, GenreAction::Appuyer);
  if (enregistrement_accessible()) {
    ElementAccessible e;
    e.role = RoleAccessible::BoutonRadio;
    e.id = id;
    e.nom = texte_visible(etiquette);
    // This is the caller's choice as it was before the click: a new choice is recorded once the
    // caller passes it, unlike the check box, which changes its value itself.
    e.etats = etat_accessible::Focalisable | (choisi ? etat_accessible::Coche : 0u);
    e.actions = bit_action(GenreAction::Appuyer) | bit_action(GenreAction::Focaliser);
    noter_accessible(e);
  }
  return clique;
}

namespace {

// `groupe`: the group of the Tab order it belongs to (0: a stop of its own).
bool bouton_selectionnable(const char* etiquette, bool courant, ImVec2 taille, RoleAccessible role, ImGuiID groupe) {
  // Shared by tabs and navigation entries, which differ in role and in Tab order. The selected
  // state comes from `courant` alone, so a click shows there only after the caller has changed
  // what it passes.
  const ImGuiID id = accessibilite_concernee() ? ImGui::GetID(etiquette) : 0;
  const auto d = demande_accessible(id);
  const bool presse = ImGui::Button(etiquette, taille);
  const bool entree = groupe != 0 ? controle_de_groupe(groupe, courant, false) : controle_clavier();
  const bool clique = entree || presse || demande(d, GenreAction::Appuyer);
  if (enregistrement_accessible()) {
    ElementAccessible e;
    e.role = role;
    e.id = id;
    e.nom = texte_visible(etiquette);
    e.etats = etat_accessible::Focalisable | etat_accessible::Selectionnable | (courant ? etat_accessible::Selectionne : 0u);
    e.actions = bit_action(GenreAction::Appuyer) | bit_action(GenreAction::Focaliser);
    noter_accessible(e);
  }
  return clique;
}

}  // namespace

bool bouton_onglet(const char* etiquette, bool courant, ImVec2 taille) {
  return bouton_selectionnable(etiquette, courant, taille, RoleAccessible::Onglet, 0);
}

bool entree_navigation(const char* etiquette, bool courant, ImVec2 taille) {
  // The group id depends on the ID stack at the call: entries drawn under the same stack share one
  // Tab stop, and an id pushed around a single entry would put it in a group apart.
  return bouton_selectionnable(etiquette, courant, taille, RoleAccessible::ElementListe,
                               ImGui::GetID("##entrees-navigation"));
}

void infobulle(std::string_view texte) {
  if (ImGui::IsItemHovered()) montrer_infobulle(texte);
}

Interaction lien_saisi(uint32_t id, std::string_view texte, ImFont* f, ImU32 couleur, const char* infobulle,
                       float largeur_max) {
  // The font is set before anything is measured, so the cut and the width use the font and size
  // the link is drawn with.
  AvecPolice avec(f);
  ImFont* police_en_cours = ImGui::GetFont();
  const float taille = ImGui::GetFontSize();
  const std::string montre = largeur_max > 0.f ? texte_coupe(texte, police_en_cours, taille, largeur_max)
                                               : std::string(texte);
  char nom[24];
  // The id comes from the number, not the typed text, so the link stays the same item when its
  // text is edited, and a "##" in that text plays no part: 42 gives "saisi-42". The longest name,
  // with ten digits, takes 17 bytes with its terminator.
  std::snprintf(nom, sizeof nom, "saisi-%u", id);
  ElementAccessible note;
  note.role = RoleAccessible::Lien;
  // Readers get the whole text even when the drawn one is cut.
  note.nom = texte;
  if (infobulle) note.description = infobulle;
  Interaction r =
      lien_dessine(ImGui::GetID(nom), montre, largeur_texte(police_en_cours, taille, montre), couleur, note);
  if (r.survole) {
    if (montre.size() != texte.size()) {
      infobulle_texte_entier(texte, infobulle);
    } else if (infobulle) {
      ::infobulle(infobulle);
    }
  }
  return r;
}
