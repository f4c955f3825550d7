/*
 * Measures text and places or draws small items at the toolkit's cursor. Nothing is kept between
 * calls: positions and widths come from the current window and style, so a result holds only at
 * that point of the frame.
 */
#include "app/kit/disposition.hpp"

#include <algorithm>
#include <cfloat>
#include <cstdio>
#include <string>

#include "app/kit/clavier.hpp"
#include "app/kit/outils.hpp"

ImVec2 taille_texte(ImFont* f, float taille, std::string_view texte) {
  return f->CalcTextSizeA(taille, FLT_MAX, 0.f, texte.data(), texte.data() + texte.size());
}

float largeur_bouton(ImFont* f, std::string_view texte) {
  // Without "##", `find` gives npos and the whole text is measured; "Ok##3" is measured as "Ok".
  const std::size_t fin = texte.find("##");
  return taille_texte(f, f->FontSize, texte.substr(0, fin)).x + 2.f * ImGui::GetStyle().FramePadding.x;
}

void aligner_a_droite(float largeur) {
  const float droite = ImGui::GetCursorPosX() + ImGui::GetContentRegionAvail().x;
  ImGui::SameLine();
  // With the edge at 400 and a width of 120 the item starts at 280, or at 300 if the previous one
  // ends there: it overflows rather than overlaps.
  ImGui::SetCursorPosX(std::max(ImGui::GetCursorPosX(), droite - largeur));
}

void meme_ligne_si_place(float largeur, float ecart) {
  ImGui::SameLine(0.f, ecart);
  // The room left is known only once back on the line; `NewLine` then just ends that line, adding
  // no blank one.
  if (ImGui::GetContentRegionAvail().x < largeur) ImGui::NewLine();
}

bool lien_texte(std::string_view texte, ImFont* f, ImU32 couleur, const char* infobulle) {
  const Interaction r = bouton_sans_cadre(texte, f, couleur, infobulle ? std::string_view(infobulle) : std::string_view());
  if (r.survole && infobulle) ::infobulle(infobulle);
  return r.clique;
}

void texte_sur_une_ligne(std::string_view texte, ImFont* f, ImU32 couleur) {
  ImGui::PushFont(f);
  ImGui::PushStyleColor(ImGuiCol_Text, couleur);
  ImGui::TextUnformatted(texte.data(), texte.data() + texte.size());
  ImGui::PopStyleColor();
  ImGui::PopFont();
  noter_texte_accessible(texte);
}

void filet(ImU32 couleur) {
  const ImVec2 debut = ImGui::GetCursorScreenPos();
  const float largeur = ImGui::GetContentRegionAvail().x;
  // Centred half a point down, the stroke covers exactly the one point of height reserved below.
  ImGui::GetWindowDrawList()->AddLine(ImVec2(debut.x, debut.y + 0.5f), ImVec2(debut.x + largeur, debut.y + 0.5f),
                                      couleur, 1.f);
  ImGui::Dummy(ImVec2(largeur, 1.f));
}

void pousser_id(const char* prefixe, uint64_t numero) {
  // Up to 20 digits and the final zero leave 27 characters for the prefix. The caller pops the
  // identifier.
  char id[48];
  std::snprintf(id, sizeof id, "%s%llu", prefixe, static_cast<unsigned long long>(numero));
  ImGui::PushID(id);
}

void lignes_en_vue(std::size_t n, const std::function<void(std::size_t)>& dessiner) {
  float hauteur = 0.f;  // of one row with its spacing, once the first is drawn
  float saut = 0.f;     // blank space owed for the rows skipped since the last drawn
  const auto combler = [&] {
    if (saut <= 0.f) return;
    const ImVec2 haut = ImGui::GetCursorScreenPos();
    kit_interne::noter_non_dessine(ImRect(haut.x, haut.y, haut.x + ImGui::GetContentRegionAvail().x, haut.y + saut));
    // The toolkit adds its spacing after the item: 5 rows of 24 owe 120, so with a spacing of 4
    // the blank is 116.
    ImGui::Dummy(ImVec2(0.f, std::max(0.f, saut - ImGui::GetStyle().ItemSpacing.y)));
    saut = 0.f;
  };
  for (std::size_t i = 0; i < n; ++i) {
    if (hauteur > 0.f) {
      ImVec2 haut = ImGui::GetCursorScreenPos();
      // Skipped rows have not moved the cursor yet, so their height is added before testing this
      // one.
      haut.y += saut;
      if (!ImGui::IsRectVisible(haut, ImVec2(haut.x + 1.f, haut.y + hauteur))) {
        saut += hauteur;
        continue;
      }
    }
    combler();
    const float y = ImGui::GetCursorPosY();
    dessiner(i);
    if (hauteur <= 0.f) hauteur = ImGui::GetCursorPosY() - y;
  }
  // Rows skipped at the end still count in the height that scrolls.
  combler();
}
