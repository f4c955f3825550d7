/*
 * Draws the kit's texts and tells accessibility readers about them as it goes. The coloured texts,
 * captions and titles go through one wrapped drawing routine that sets font and colour, draws,
 * then records the text with its role; the labels and the one-line text draw directly. The record
 * comes after the drawing, since it describes the item just drawn. What is drawn and what is told
 * can differ: a key figure is drawn as two texts but told as one, and a shortened line is told
 * whole.
 */
#include "app/kit/textes.hpp"

#include <algorithm>

#include "app/kit/interne.hpp"
#include "app/kit/theme.hpp"

using namespace kit_interne;

// ---- Texts ------------------------------------------------------------------------------

namespace {

// A wrapped label, told to readers as a text of that role (not told when `noter` is false).
Interaction texte_role(std::string_view texte, ImU32 couleur, ImFont* p, RoleAccessible role, uint8_t niveau,
                       bool noter = true) {
  AvecPolice avec(p ? p : police(StyleTexte::Corps));
  ImGui::PushStyleColor(ImGuiCol_Text, couleur);
  // 0 wraps at the right edge of the window or column, so a long text grows downwards.
  ImGui::PushTextWrapPos(0.f);
  texte_brut(texte);
  ImGui::PopTextWrapPos();
  ImGui::PopStyleColor();
  if (noter) noter_texte_accessible(texte, role, niveau);
  // The hover test concerns the last item submitted, so nothing may be drawn between the text and
  // this line.
  return interaction_element(ImGui::IsItemHovered() && ImGui::IsMouseClicked(ImGuiMouseButton_Left));
}

}  // namespace

Interaction texte_colore(std::string_view texte, ImU32 couleur, ImFont* p) {
  return texte_role(texte, couleur, p, RoleAccessible::Texte, 0);
}

Interaction titre_colore(std::string_view texte, ImU32 couleur, ImFont* p, uint8_t niveau) {
  return texte_role(texte, couleur, p, RoleAccessible::Titre, niveau);
}

void libelle(std::string_view texte) {
  AvecPolice avec(police(StyleTexte::Corps));
  ImGui::PushStyleColor(ImGuiCol_Text, palette().encre);
  texte_brut(texte);
  ImGui::PopStyleColor();
  noter_libelle(texte);
}

void texte_simple(std::string_view texte) {
  texte_brut(texte);
  noter_texte_accessible(texte);
}

// Keeps the font and colour the caller has pushed, unlike `libelle`, which sets both.
void libelle_simple(std::string_view texte) {
  texte_brut(texte);
  noter_libelle(texte);
}

Interaction texte_discret(std::string_view texte) {
  return texte_colore(texte, palette().encre_douce, police(Famille::Proportionnelle, 13.f));
}

Interaction legende(std::string_view texte) {
  return texte_colore(texte, palette().encre_douce, police(Famille::Proportionnelle, 12.5f));
}

// "##Total" draws nothing, tells readers "Total" and returns true; "Total" does nothing and
// returns false, leaving the caption to the caller.
bool legende_pour_lecteurs(std::string_view titre) {
  if (!titre.starts_with("##")) return false;
  // An item of no size where the caption would be, for the record's place in the cell.
  ImGui::Dummy(ImVec2(0.f, 0.f));
  noter_texte_accessible(titre.substr(2));
  return true;
}

void titre_section(std::string_view texte) {
  texte_role(texte, ImGui::GetColorU32(ImGuiCol_Text), police(Famille::Gras, 18.f, 0.2f), RoleAccessible::Titre, 2);
}

void entete_page(std::string_view surtitre, std::string_view titre) {
  const Palette& p = palette();
  espace(8);
  texte_colore("( " + std::string(surtitre) + " )", p.lien, police(Famille::Proportionnelle, 14.f));
  texte_role(titre, p.encre, police(Famille::Affiche, 34.f, 0.8f), RoleAccessible::Titre, 1);
  espace(8);
}

void chiffre_cle(std::string_view valeur, std::string_view legende_chiffre) {
  const Palette& p = palette();
  // One text for readers: the figure and what it counts.
  const ImVec2 debut = ImGui::GetCursorScreenPos();
  // Neither half is noted here, or readers would hear the figure twice.
  texte_role(valeur, p.encre, police(Famille::Gras, 17.f), RoleAccessible::Texte, 0, false);
  texte_role(legende_chiffre, p.encre_douce, police(Famille::Proportionnelle, 13.f), RoleAccessible::Texte, 0, false);
  if (enregistrement_accessible()) {
    std::string tout(valeur);
    tout += ' ';
    tout += legende_chiffre;
    ElementAccessible e;
    e.nom = tout;
    // The rectangle runs from the cursor before the figure to the lower right corner of the last
    // item, the caption, so it covers both lines.
    noter_accessible(e, ImRect(debut, ImGui::GetItemRectMax()));
  }
  espace(10);
}

// ---- Typed texts in widgets -------------------------------------------------------------

std::string texte_coupe(std::string_view texte, ImFont* f, float taille, float largeur) {
  if (f == nullptr || largeur_texte(f, taille, texte) <= largeur) return std::string(texte);
  constexpr std::string_view POINTS = "\u2026";
  // Glyph advances are stored at the font's own size: drawn at 13 from a font of 26, an advance of
  // 10 counts for 5.
  const float echelle = taille / f->FontSize;
  // Room left once the ellipsis is set aside: 50 wide with an ellipsis of 10 leaves 40, so three
  // glyphs of 12 stay and the fourth stops the loop. When even the ellipsis does not fit this is
  // negative, no glyph is kept and the ellipsis alone is returned.
  float reste = largeur - largeur_texte(f, taille, POINTS);
  const char* debut = texte.data();
  const char* fin = debut + texte.size();
  const char* s = debut;
  while (s < fin) {
    unsigned int c = 0;
    const int n = ImTextCharFromUtf8(&c, s, fin);
    if (n <= 0) break;
    const float avance = f->GetCharAdvance(static_cast<ImWchar>(c)) * echelle;
    if (avance > reste) break;
    reste -= avance;
    // Advancing by the whole decoded sequence keeps a multibyte character from being cut in half.
    s += n;
  }
  std::string_view garde(debut, static_cast<std::size_t>(s - debut));
  while (!garde.empty() && (garde.back() == ' ' || garde.back() == '\t')) garde.remove_suffix(1);
  std::string coupe(garde);
  coupe += POINTS;
  return coupe;
}

Interaction texte_une_ligne(std::string_view texte, ImU32 couleur, ImFont* f, float largeur) {
  AvecPolice avec(f ? f : police(StyleTexte::Corps));
  // A width of 0 or less means all the room left on the line.
  const float place = largeur > 0.f ? largeur : ImGui::GetContentRegionAvail().x;
  // Measured after the font is pushed, so the cut is computed with the font and size that draw it.
  const std::string montre = texte_coupe(texte, ImGui::GetFont(), ImGui::GetFontSize(), std::max(0.f, place));
  ImGui::PushStyleColor(ImGuiCol_Text, couleur);
  texte_brut(montre);
  ImGui::PopStyleColor();
  noter_texte_accessible(texte);  // readers get the whole text
  Interaction r = interaction_element(false);
  if (r.survole && montre.size() != texte.size()) infobulle_texte_entier(texte, nullptr);
  return r;
}
