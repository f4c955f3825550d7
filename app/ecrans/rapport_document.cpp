// The activity report drawn on screen, block by block, from the same document the printable
// page renders. Tables and charts take the block's index into their identifiers, so two tables
// of one document keep their own scroll positions and layouts.
#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <type_traits>
#include <vector>

#include "app/kit/disposition.hpp"
#include "app/ecrans/rapport_onglets.hpp"
#include "app/kit/outils.hpp"
#include "app/kit/theme.hpp"
#include "noyau/texte/unicode.hpp"

namespace {

// The index is the block's position among all the blocks, not its rank among tables: a title, then
// two tables, give "rapport-tableau-1" and "rapport-tableau-2". The state ImGui keeps under such a
// name therefore belongs to a position in the document.
std::string sel(const char* nom, std::size_t indice) { return std::string(nom) + "-" + std::to_string(indice); }

// Readers get the document's titles as headings below the document's own title (a card's,
// level 2): a title of level 1 is a heading of level 3, any other of level 4.
void titre_bloc(const BlocTitre& b) {
  const Palette& p = palette();
  if (b.niveau == 1) {
    espace(14);
    titre_colore(b.texte, p.lien, police(Famille::Gras, 20.f), 3);
    espace(2);
  } else {
    espace(8);
    titre_colore(b.texte, p.encre, police(Famille::Gras, 16.f), 4);
  }
}

void paragraphe(const BlocParagraphe& b) {
  if (b.discret) {
    texte_discret(b.texte);
  } else {
    texte_colore(b.texte, palette().encre);
  }
  espace(4);
}

void liste(const BlocListe& b) {
  const Palette& p = palette();
  for (const std::string& element : b.elements) {
    texte_sur_une_ligne("\u2022", police(StyleTexte::Corps), p.encre);
    ImGui::SameLine();
    texte_colore(element, p.encre);
  }
}

// One tile: a frame with a thin border and no fill around the caption, the value and the
// detail line (a blank when there is none, so every tile of a row is as tall).
float tuile(const Chiffre& c, float largeur) {
  // Draws the contents and returns the height of the whole tile, margins included. The border is
  // left to `chiffres`, which knows the common height only once the row's tiles are drawn.
  const Palette& p = palette();
  const ImVec2 debut = ImGui::GetCursorScreenPos();
  ImGui::SetCursorScreenPos(ImVec2(debut.x + 12.f, debut.y + 12.f));
  // The group turns the three texts into one ImGui item, so that `GetItemRectMax` after `EndGroup`
  // gives the bottom of them all.
  ImGui::BeginGroup();
  {
    // Readers get the tile as one text: its caption and its value, the detail as its description.
    SansEnregistrement un_seul;
    // 24 is the margin of 12 on both sides; the floor of 1 keeps the limit positive when the
    // window is very narrow.
    LimiteLargeur limite(std::max(1.f, largeur - 24.f));
    texte_colore(c.libelle, p.encre_douce, police(Famille::Proportionnelle, 12.5f));
    texte_colore(c.valeur, p.encre, police(Famille::Affiche, 26.f));
    texte_colore(c.detail ? std::string_view(*c.detail) : std::string_view(" "), p.encre_douce,
                 police(Famille::Proportionnelle, 12.f));
  }
  ImGui::EndGroup();
  // The scope of `un_seul` has ended by this point, so the tile itself can be recorded in place of
  // its separate texts.
  if (enregistrement_accessible()) {
    const std::string nom = c.libelle + " : " + c.valeur;
    ElementAccessible e;
    e.nom = nom;
    if (c.detail) e.description = *c.detail;
    noter_accessible(e, ImRect(debut, ImVec2(debut.x + largeur, ImGui::GetItemRectMax().y + 12.f)));
  }
  return ImGui::GetItemRectMax().y + 12.f - debut.y;
}

void chiffres(const BlocChiffres& b) {
  const float disponible = ImGui::GetContentRegionAvail().x;
  const int colonnes = colonnes_tuiles(disponible);
  const float ecart = ImGui::GetStyle().ItemSpacing.x;
  // The gaps between tiles are taken off before dividing: 760 available with a spacing of 8 gives
  // three tiles of (760 - 16) / 3 = 248.
  const float largeur = (disponible - ecart * static_cast<float>(colonnes - 1)) / static_cast<float>(colonnes);
  ImDrawList* dl = ImGui::GetWindowDrawList();
  // One turn per row. Five tiles in three columns make the rows 0 to 2 and 3 to 4; `fin` stops the
  // last row at the end of the list, and its free place gets no frame.
  for (std::size_t debut = 0; debut < b.chiffres.size(); debut += static_cast<std::size_t>(colonnes)) {
    const ImVec2 origine = ImGui::GetCursorScreenPos();
    const std::size_t fin = std::min(b.chiffres.size(), debut + static_cast<std::size_t>(colonnes));
    float hauteur = 0.f;
    // Two passes over the row: this one draws the contents and keeps the greatest height, the next
    // draws the borders at that height, so that a tile whose text wraps does not leave its
    // neighbours with shorter frames.
    for (std::size_t i = debut; i < fin; ++i) {
      const float x = origine.x + static_cast<float>(i - debut) * (largeur + ecart);
      ImGui::SetCursorScreenPos(ImVec2(x, origine.y));
      hauteur = std::max(hauteur, tuile(b.chiffres[i], largeur));
    }
    for (std::size_t i = debut; i < fin; ++i) {
      const float x = origine.x + static_cast<float>(i - debut) * (largeur + ecart);
      dl->AddRect(ImVec2(x, origine.y), ImVec2(x + largeur, origine.y + hauteur), palette().bordure, 10.f, 0, 1.f);
    }
    // The tiles were placed by moving the cursor by hand. Going back to the row's origin and
    // reserving its full size with one item makes the next row start below the tallest tile, at
    // the left edge.
    ImGui::SetCursorScreenPos(origine);
    ImGui::Dummy(ImVec2(disponible, hauteur));
    espace(8);
  }
}

// `numeriques` may be shorter than the table is wide; a column beyond its end is treated as text
// and stays left-aligned.
bool numerique(const BlocTableau& b, std::size_t colonne) {
  return colonne < b.numeriques.size() && b.numeriques[colonne];
}

// A text right-aligned in the current cell.
void a_droite(std::string_view texte, ImFont* f, float taille, ImU32 couleur) {
  const float l = taille_texte(f, taille, texte).x;
  // The shift is never negative: a text wider than the cell starts at the cell's left edge instead
  // of running over the previous column.
  ImGui::SetCursorPosX(ImGui::GetCursorPosX() + std::max(0.f, ImGui::GetContentRegionAvail().x - l));
  texte_sur_une_ligne(texte, f, couleur);
}

void tableau(const BlocTableau& b, std::size_t indice) {
  const Palette& p = palette();
  ImFont* corps = police(StyleTexte::Corps);
  ImFont* petit = police(Famille::Proportionnelle, 12.5f);
  // Rows may be longer than the header, so the column count is the largest of them all. A table
  // with neither headings nor cells still gets one column, since ImGui does not accept a table
  // with zero.
  std::size_t n = b.entetes.size();
  for (const auto& ligne : b.lignes) n = std::max(n, ligne.size());
  if (n == 0) n = 1;
  // Each column at least as wide as its widest text, and sharing the rest in that proportion.
  std::vector<float> largeurs(n, 1.f);
  // Headings are measured in the small font and cells in the body font, the same fonts they are
  // drawn with below; changing one without the other would make the column widths wrong.
  for (std::size_t c = 0; c < b.entetes.size(); ++c) {
    largeurs[c] = std::max(largeurs[c], taille_texte(petit, 12.5f, b.entetes[c]).x);
  }
  for (const auto& ligne : b.lignes) {
    for (std::size_t c = 0; c < ligne.size(); ++c) {
      largeurs[c] = std::max(largeurs[c], taille_texte(corps, corps->FontSize, ligne[c]).x);
    }
  }
  std::vector<ColonneGrille> colonnes;
  colonnes.reserve(n);
  // The measured width is passed twice, as the least width and as the share of the remaining
  // space. The name stays empty because the headings are drawn by hand below.
  for (const float l : largeurs) colonnes.push_back({"", l, l});
  const std::string zone = sel("rapport-tableau-defilement", indice);
  const std::string grille_id = sel("rapport-tableau", indice);
  {
    // The header row is the block's own (numeric headings to the right): the area leaves room
    // for it above the rows.
    GrilleDefilante grille(zone.c_str(), grille_id.c_str(), colonnes, b.lignes.size(), ImGui::GetTextLineHeight(),
                           ImGuiTableFlags_RowBg, true);
    if (grille) {
      ImGui::TableNextRow(0, GrilleDefilante::hauteur_entete());
      ligne_entete_accessible();
      for (std::size_t c = 0; c < b.entetes.size(); ++c) {
        ImGui::TableSetColumnIndex(static_cast<int>(c));
        if (numerique(b, c)) {
          a_droite(b.entetes[c], petit, 12.5f, p.encre_douce);
        } else {
          legende(b.entetes[c]);
        }
      }
      for (const auto& ligne : b.lignes) {
        grille.ligne();
        // A row shorter than the table leaves its last cells empty. The column index stays valid
        // because `n` covers the longest row.
        for (std::size_t c = 0; c < ligne.size(); ++c) {
          ImGui::TableSetColumnIndex(static_cast<int>(c));
          // The figures are read cell by cell, with their column's header.
          cellule_focalisable();
          if (numerique(b, c)) {
            a_droite(ligne[c], corps, corps->FontSize, p.encre);
          } else {
            texte_sur_une_ligne(ligne[c], corps, p.encre);
          }
        }
      }
    }
  }
  if (b.note) {
    espace(2);
    texte_discret(*b.note);
  }
  espace(6);
}

// Writes straight into the draw list, so it takes no room in the layout: the caller must have
// reserved the space. The end pointer is passed because a `string_view` need not end with a null
// character.
void centre(ImDrawList* dl, ImFont* f, float taille, ImU32 couleur, float milieu, float y, std::string_view texte) {
  const float l = taille_texte(f, taille, texte).x;
  dl->AddText(f, taille, ImVec2(milieu - l * 0.5f, y), couleur, texte.data(), texte.data() + texte.size());
}

// Needs at least one bar, since the width is divided by their number, and a non-zero `m`;
// `graphique` ensures both.
void colonnes_verticales(const Graphique& g, double m, float w) {
  const Palette& p = palette();
  ImFont* f = police(Famille::Proportionnelle, 12.f);
  const ImVec2 haut = ImGui::GetCursorScreenPos();
  // The space is reserved before the visibility test, so a chart scrolled out of view keeps its
  // height and the scroll range does not change when its drawing is skipped.
  ImGui::Dummy(ImVec2(w, 170.f));
  if (!ImGui::IsItemVisible()) return;
  ImDrawList* dl = ImGui::GetWindowDrawList();
  // Of the 170 points of height, 20 are kept under the base line for the captions and 18 above the
  // tallest bar for its value. That leaves 132 for the bars: with a maximum of 10, a value of 5
  // rises 66.
  const float base = haut.y + 170.f - 20.f;
  dl->AddLine(ImVec2(haut.x, base), ImVec2(haut.x + w, base), p.bordure, 1.f);
  // Every bar has a slot of equal width and fills it from 18 % to 82 %. Twelve bars over 720 give
  // slots of 60 and bars 38.4 wide, with both texts centred on the slot.
  const float s = w / static_cast<float>(g.barres.size());
  const float h = base - haut.y - 18.f;
  for (std::size_t i = 0; i < g.barres.size(); ++i) {
    const Barre& b = g.barres[i];
    const float gauche = haut.x + static_cast<float>(i) * s;
    // NaN is placed at the base line so that the coordinates stay finite; the text below still
    // receives the original value.
    const double v = std::isnan(b.valeur) ? 0.0 : b.valeur;
    const float sommet = base - static_cast<float>(v * static_cast<double>(h) / m);
    // A bar of height 0 draws nothing: a rectangle that flat would still show as a thin line.
    if (base - sommet >= 0.5f) {
      dl->AddRectFilled(ImVec2(gauche + 0.18f * s, sommet), ImVec2(gauche + 0.82f * s, base), p.accent, 3.f);
    }
    const std::string valeur = texte_valeur_barre(b.valeur, std::nullopt);
    centre(dl, f, 12.f, p.encre, gauche + s * 0.5f, sommet - 3.f - f->FontSize, valeur);
    centre(dl, f, 12.f, p.encre_douce, gauche + s * 0.5f, base + 4.f, b.libelle);
  }
}

void barres_horizontales(const Graphique& g, double m, float w, std::size_t indice) {
  const Palette& p = palette();
  ImFont* f = police(Famille::Proportionnelle, 12.5f);
  // The track takes 40 % of the width but at least 120: 288 for a width of 720, and 120 for a
  // width of 250.
  const float longueur = std::max(0.4f * w, 120.f);
  const std::string id = sel("rapport-barres", indice);
  // `EndTable` may be called only when `BeginTable` returned true, hence the early return.
  if (!ImGui::BeginTable(id.c_str(), 3, ImGuiTableFlags_SizingFixedFit)) return;
  for (std::size_t i = 0; i < g.barres.size(); ++i) {
    const Barre& b = g.barres[i];
    ImGui::TableNextRow();
    ImGui::TableNextColumn();
    texte_sur_une_ligne(b.libelle, f, p.encre_douce);
    ImGui::TableNextColumn();
    const ImVec2 debut = ImGui::GetCursorScreenPos();
    // The whole track is reserved whatever the value, so the third column stays aligned even
    // beside a short bar or none.
    ImGui::Dummy(ImVec2(longueur, 14.f));
    const float l = largeur_barre(b.valeur, m, longueur);
    if (l > 0.f) {
      ImGui::GetWindowDrawList()->AddRectFilled(debut, ImVec2(debut.x + l, debut.y + 14.f), p.accent, 3.f);
    }
    ImGui::TableNextColumn();
    texte_sur_une_ligne(texte_valeur_barre(b.valeur, g.base_parts), f, p.encre);
  }
  ImGui::EndTable();
}

void graphique(const Graphique& g, std::size_t indice) {
  espace(4);
  texte_colore(g.legende, palette().encre, police(Famille::Gras, 14.f));
  // Leaving here on an empty list also protects `colonnes_verticales` from dividing by zero bars.
  if (g.barres.empty()) {
    texte_discret("Aucune donnée.");
    return;
  }
  const double m = maximum_barres(g.barres);
  // Charts stop growing at 720, however wide the panel is.
  const float w = std::min(ImGui::GetContentRegionAvail().x, 720.f);
  // Vertical bars are painted without any named widget and need no index; the horizontal ones sit
  // in an ImGui table, whose identifier must differ from one chart to the next.
  if (g.verticales) {
    colonnes_verticales(g, m, w);
  } else {
    barres_horizontales(g, m, w, indice);
  }
  if (g.note) texte_discret(*g.note);
  espace(6);
}

void saisie(const BlocSaisie& b) {
  // The trimmed text serves the test alone: blanks by themselves count as nothing entered, but a
  // real text is shown with its own spacing.
  if (sans_espaces_autour(b.texte).empty()) {
    texte_discret("À compléter.");
  } else {
    texte_colore(b.texte, palette().encre);
  }
}

}  // namespace

void document_a_l_ecran(const DocumentRapport& document) {
  const Palette& p = palette();
  panneau(p.fond_doux, [&] {
    texte_colore(document.surtitre, p.encre_douce, police(Famille::Proportionnelle, 13.f));
    titre_colore(document.titre, p.encre, police(Famille::Affiche, 26.f), 2);
    texte_discret(document.mention);
    espace(6);
    for (std::size_t i = 0; i < document.blocs.size(); ++i) {
      // The block's type selects the branch at compile time. The last `else` takes whatever the
      // tests above leave, so a new kind of block needs its own branch: otherwise it would be
      // handed to `saisie`, which expects a `BlocSaisie`.
      std::visit(
          [&](const auto& b) {
            using B = std::decay_t<decltype(b)>;
            if constexpr (std::is_same_v<B, BlocTitre>) {
              titre_bloc(b);
            } else if constexpr (std::is_same_v<B, BlocParagraphe>) {
              paragraphe(b);
            } else if constexpr (std::is_same_v<B, BlocListe>) {
              liste(b);
            } else if constexpr (std::is_same_v<B, BlocChiffres>) {
              chiffres(b);
            } else if constexpr (std::is_same_v<B, BlocTableau>) {
              tableau(b, i);
            } else if constexpr (std::is_same_v<B, BlocGraphique>) {
              graphique(b.graphique, i);
            } else {
              saisie(b);
            }
          },
          document.blocs[i]);
    }
  });
}
