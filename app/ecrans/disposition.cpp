/*
 * Measures text and moves ImGui's cursor to right-align, wrap or rule off widgets in the current
 * window, keeping no state of its own.
 */
#include "app/ecrans/disposition.hpp"

#include <algorithm>
#include <cfloat>
#include <cstdio>
#include <string>

#include "app/outils.hpp"

ImVec2 taille_texte(ImFont* f, float taille, std::string_view texte) {
  return f->CalcTextSizeA(taille, FLT_MAX, 0.f, texte.data(), texte.data() + texte.size());
}

float largeur_bouton(ImFont* f, std::string_view texte) {
  // ImGui hides what follows "##", so only the part before it is measured; without one, npos keeps
  // the whole text.
  const std::size_t fin = texte.find("##");
  return taille_texte(f, f->FontSize, texte.substr(0, fin)).x + 2.f * ImGui::GetStyle().FramePadding.x;
}

void aligner_a_droite(float largeur) {
  const float droite = ImGui::GetCursorPosX() + ImGui::GetContentRegionAvail().x;
  ImGui::SameLine();
  // With the edge at 300 and a width of 80, the item starts at 220, or at 250 if the line already
  // reaches there.
  ImGui::SetCursorPosX(std::max(ImGui::GetCursorPosX(), droite - largeur));
}

void meme_ligne_si_place(float largeur) {
  ImGui::SameLine();
  if (ImGui::GetContentRegionAvail().x < largeur) ImGui::NewLine();
}

bool lien_texte(std::string_view texte, ImFont* f, ImU32 couleur, const char* infobulle) {
  const Interaction r = bouton_sans_cadre(texte, f, couleur);
  if (r.survole && infobulle) ImGui::SetTooltip("%s", infobulle);
  return r.clique;
}

void texte_sur_une_ligne(std::string_view texte, ImFont* f, ImU32 couleur) {
  ImGui::PushFont(f);
  ImGui::PushStyleColor(ImGuiCol_Text, couleur);
  ImGui::TextUnformatted(texte.data(), texte.data() + texte.size());
  ImGui::PopStyleColor();
  ImGui::PopFont();
}

void filet(ImU32 couleur) {
  const ImVec2 debut = ImGui::GetCursorScreenPos();
  const float largeur = ImGui::GetContentRegionAvail().x;
  ImGui::GetWindowDrawList()->AddLine(ImVec2(debut.x, debut.y + 0.5f), ImVec2(debut.x + largeur, debut.y + 0.5f),
                                      couleur, 1.f);
  // Drawing on the list leaves the cursor still; this reserves the rule's height.
  ImGui::Dummy(ImVec2(largeur, 1.f));
}

// The caller must pop this ID; prefixes up to 27 characters leave room for any number's digits.
void pousser_id(const char* prefixe, uint64_t numero) {
  char id[48];
  std::snprintf(id, sizeof id, "%s%llu", prefixe, static_cast<unsigned long long>(numero));
  ImGui::PushID(id);
}
