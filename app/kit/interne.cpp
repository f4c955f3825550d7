#include "app/kit/interne.hpp"
#include "app/kit/saisie.hpp"

#include <cfloat>
#include <string>

#include "app/kit/clavier.hpp"

namespace kit_interne {

void texte_brut(std::string_view texte) { ImGui::TextUnformatted(texte.data(), texte.data() + texte.size()); }

Interaction bouton_plein(std::string_view texte, ImFont* police, ImU32 fond, ImU32 encre, float hauteur_min,
                         std::string_view nom) {
  AvecPolice p(police);
  const float taille = ImGui::GetFontSize();
  const ImGuiStyle& style = ImGui::GetStyle();
  const float marge_y = std::max(style.FramePadding.y, (hauteur_min - taille) * 0.5f);
  ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(style.FramePadding.x, marge_y));
  ImGui::PushStyleVar(ImGuiStyleVar_FrameRounding, 32.f);
  ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 0.f);
  ImGui::PushStyleColor(ImGuiCol_Button, fond);
  ImGui::PushStyleColor(ImGuiCol_ButtonHovered, fond);
  ImGui::PushStyleColor(ImGuiCol_ButtonActive, fond);
  ImGui::PushStyleColor(ImGuiCol_Text, encre);
  const std::string etiquette(texte);
  Interaction r = bouton_toolkit(etiquette.c_str(), ImVec2(0.f, 0.f), nullptr, nom);
  ImGui::PopStyleColor(4);
  ImGui::PopStyleVar(3);
  return r;
}

namespace {

// The button pressed by the pointer while a typing was under way: the press ends the typing, whose
// outcome (a refusal shown under its field, a section shown or hidden) may move the page before
// the pointer is released.
struct ClicFinDeSaisie {
  ImGuiContext* contexte = nullptr;
  ImGuiID id = 0;
  ImRect cadre;  // where the button was when pressed
};
ClicFinDeSaisie g_clic;

}  // namespace

bool clic_apres_saisie(ImGuiID id, const ImRect& cadre, bool presse) {
  if (id == 0) return false;
  if (ImGui::IsItemActivated() && ImGui::IsMouseClicked(ImGuiMouseButton_Left)) {
    // (The field may be drawn before the button in the frame, and have ended its typing already.)
    const bool saisie = saisie_sous_la_main();
    g_clic = saisie ? ClicFinDeSaisie{ImGui::GetCurrentContext(), id, cadre} : ClicFinDeSaisie{};
    return false;
  }
  if (g_clic.id != id || g_clic.contexte != ImGui::GetCurrentContext() || !ImGui::IsItemDeactivated()) return false;
  const ImRect avant = g_clic.cadre;
  g_clic = {};
  // Released where the button was aimed at, the page moved under the pointer meanwhile: what the
  // click does without a typing, it does.
  const ImVec2 souris = ImGui::GetIO().MousePos;
  const bool deplace = avant.Min.x != cadre.Min.x || avant.Min.y != cadre.Min.y;
  return !presse && deplace && ImGui::IsMouseReleased(ImGuiMouseButton_Left) && avant.Contains(souris);
}

Interaction bouton_toolkit(const char* etiquette, ImVec2 taille, const char* aide, std::string_view nom) {
  const ImGuiID id = accessibilite_concernee() ? ImGui::GetID(etiquette) : 0;
  const auto d = demande_accessible(id);
  const bool presse = ImGui::Button(etiquette, taille) ||
                      clic_apres_saisie(ImGui::GetItemID(), ImRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax()),
                                        false);
  const bool entree = controle_clavier();
  const bool clique = presse || entree || demande(d, GenreAction::Appuyer);
  Interaction r = interaction_element(clique);
  if (aide && r.survole) montrer_infobulle(aide);
  noter_bouton(id, etiquette, aide, nom);
  return r;
}

void noter_bouton(ImGuiID id, const char* etiquette, const char* aide, std::string_view nom) {
  if (!enregistrement_accessible()) return;
  ElementAccessible e;
  e.role = RoleAccessible::Bouton;
  e.id = id;
  e.nom = nom.empty() ? texte_visible(etiquette) : nom;
  if (aide) e.description = aide;
  e.etats = etat_accessible::Focalisable;
  e.actions = bit_action(GenreAction::Appuyer) | bit_action(GenreAction::Focaliser);
  noter_accessible(e);
}

Interaction lien_dessine(ImGuiID id, std::string_view montre, float largeur, ImU32 couleur, ElementAccessible note) {
  ImGuiWindow* fenetre = ImGui::GetCurrentWindow();
  const auto d = demande_accessible(id);
  const bool appuye = demande(d, GenreAction::Appuyer);
  const ImGuiStyle& style = ImGui::GetStyle();
  ImFont* f = ImGui::GetFont();
  const float taille = ImGui::GetFontSize();
  const ImVec2 taille_item(std::max(1.f, largeur), taille + 2.f * style.FramePadding.y);
  const ImVec2 pos = ImGui::GetCursorScreenPos();
  const ImRect cadre(pos, ImVec2(pos.x + taille_item.x, pos.y + taille_item.y));
  // Laid out as a frameless button: its text on the line of the other widgets' texts.
  ImGui::ItemSize(taille_item, style.FramePadding.y);
  note.id = id;
  note.etats |= etat_accessible::Focalisable;
  note.actions |= bit_action(GenreAction::Appuyer) | bit_action(GenreAction::Focaliser);
  if (!ImGui::ItemAdd(cadre, id)) {
    // Out of sight: still there for readers and for Tab, and pressed by them.
    const bool entree = controle_clavier();
    noter_accessible(note);
    Interaction r;
    r.clique = appuye || entree;
    return r;
  }
  bool survole = false;
  bool tenu = false;
  bool presse = ImGui::ButtonBehavior(cadre, id, &survole, &tenu);
  presse = clic_apres_saisie(id, cadre, presse) || presse;
  const bool clique = controle_clavier() || presse || appuye;
  // The frame hugs the text sideways: the ring keeps its distance from the letters.
  const ImVec2 texte(pos.x, pos.y + style.FramePadding.y);
  dessiner_anneau(id, cadre, style.FrameRounding, ImRect(texte, ImVec2(texte.x + largeur, texte.y + taille)));
  fenetre->DrawList->AddText(f, taille, texte, ImGui::GetColorU32(couleur),
                             montre.data(), montre.data() + montre.size());
  Interaction r = interaction_element(clique);
  if (r.survole) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
  noter_accessible(note);
  return r;
}

float largeur_texte(ImFont* f, float taille, std::string_view texte) {
  return f->CalcTextSizeA(taille, FLT_MAX, 0.f, texte.data(), texte.data() + texte.size()).x;
}

void infobulle_texte_entier(std::string_view texte, const char* infobulle) {
  montrer_infobulle(texte, infobulle != nullptr ? std::string_view(infobulle) : std::string_view(),
                    ImGui::GetFontSize() * 60.f);
}

}  // namespace kit_interne
