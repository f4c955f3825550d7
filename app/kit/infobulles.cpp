#include "app/kit/infobulles.hpp"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "app/kit/clavier.hpp"

// ---- The rule ------------------------------------------------------------------------------

namespace {

// How much `r` covers: the area it hides, a control's counting twice, what lies in another
// panel a quarter, what lies on the control's own line (`ligne`) eight times.
float couverture(const ImRect& r, const std::vector<Occupe>& occupe, const ImRect& ligne, bool& panneau) {
  float s = 0.f;
  panneau = false;
  for (const Occupe& o : occupe) {
    if (!r.Overlaps(o.rect)) continue;
    ImRect i = r;
    i.ClipWithFull(o.rect);
    float poids = o.controle ? 2.f : 1.f;
    if (!o.meme_panneau) poids *= 0.25f;
    if (o.rect.Max.y > ligne.Min.y && o.rect.Min.y < ligne.Max.y) poids *= 8.f;
    s += i.GetWidth() * i.GetHeight() * poids;
    panneau = panneau || o.meme_panneau;
  }
  return s;
}

// Past each thing drawn right of `depuis` in the rows [haut, haut + hauteur), the nearest first:
// where a hover text may stand further along a line, `ecart` after it.
std::vector<float> bords_apres(const std::vector<Occupe>& occupe, float haut, float hauteur, float depuis,
                               float ecart) {
  std::vector<float> bords;
  for (const Occupe& o : occupe) {
    if (o.rect.Max.x > depuis && o.rect.Max.y > haut && o.rect.Min.y < haut + hauteur) {
      bords.push_back(o.rect.Max.x + ecart);
    }
  }
  std::sort(bords.begin(), bords.end());
  bords.erase(std::unique(bords.begin(), bords.end()), bords.end());
  return bords;
}

// The first of `places` that covers nothing; else the first that covers nothing of the control's
// panel; else the one that covers least; where none lies inside the screen, `repli` moved inside
// as far as it goes.
PlaceInfobulle choisir_place(const std::vector<ImVec2>& places, const ImRect& controle, ImVec2 taille,
                             const std::vector<Occupe>& occupe, const ImRect& ecran, ImVec2 repli) {
  std::optional<PlaceInfobulle> hors_panneau, moindre;
  for (const ImVec2& p : places) {
    const ImRect r(p, ImVec2(p.x + taille.x, p.y + taille.y));
    if (!ecran.Contains(r) || r.Overlaps(controle)) continue;
    bool panneau = false;
    const float s = couverture(r, occupe, controle, panneau);
    if (s <= 0.f) return {p, true, 0.f};
    if (!panneau && !hors_panneau) hors_panneau = PlaceInfobulle{p, false, s};
    if (!moindre || s < moindre->couvert) moindre = PlaceInfobulle{p, false, s};
  }
  if (hors_panneau) return *hors_panneau;
  if (moindre) return *moindre;
  const ImVec2 dedans(std::clamp(repli.x, ecran.Min.x, std::max(ecran.Min.x, ecran.Max.x - taille.x)),
                      std::clamp(repli.y, ecran.Min.y, std::max(ecran.Min.y, ecran.Max.y - taille.y)));
  return {dedans, false, FLT_MAX};
}

}  // namespace

PlaceInfobulle place_infobulle(const ImRect& controle, bool champ, ImVec2 taille, const std::vector<Occupe>& occupe,
                               const ImRect& ecran, ImVec2 ecart) {
  std::vector<ImVec2> places;
  const auto apres = [&](float haut, float depuis) { return bords_apres(occupe, haut, taille.y, depuis, ecart.x); };
  // Under the control from its left edge, or from its right edge in the right half of the
  // screen, so that it stays inside; then further right on the line under it.
  const bool a_droite = controle.GetCenter().x > ecran.GetCenter().x;
  const float x = a_droite ? controle.Max.x - taille.x : controle.Min.x;
  const float y_sous = controle.Max.y + ecart.y;
  const float y_dessus = controle.Min.y - ecart.y - taille.y;
  const float milieu = controle.GetCenter().y - taille.y * 0.5f;
  const auto sous = [&] {
    places.emplace_back(x, y_sous);
    for (const float b : apres(y_sous, x)) places.emplace_back(b, y_sous);
  };
  // Beside the control, level with its middle, else with its top; then further along its line.
  const auto a_cote = [&] {
    for (const float y : {milieu, controle.Min.y}) {
      places.emplace_back(controle.Max.x + ecart.x, y);
      for (const float b : apres(y, controle.Max.x)) places.emplace_back(b, y);
    }
  };
  if (champ) {
    a_cote();
    sous();
  } else {
    places.emplace_back(x, y_sous);
    a_cote();
    sous();
  }
  // Above it, then further right on the line above; on its left.
  places.emplace_back(x, y_dessus);
  for (const float b : apres(y_dessus, x)) places.emplace_back(b, y_dessus);
  places.emplace_back(controle.Min.x - ecart.x - taille.x, milieu);
  places.emplace_back(controle.Min.x - ecart.x - taille.x, controle.Min.y);
  // Nowhere inside the screen: under the control, moved inside as far as it goes.
  return choisir_place(places, controle, taille, occupe, ecran, ImVec2(x, y_sous));
}

PlaceInfobulle place_ligne_sous_champ(const ImRect& champ, ImVec2 taille, const std::vector<Occupe>& occupe,
                                      const ImRect& ecran, ImVec2 ecart) {
  std::vector<ImVec2> places;
  const auto apres = [&](float haut, float depuis) { return bords_apres(occupe, haut, taille.y, depuis, ecart.x); };
  const float y_sous = champ.Max.y + ecart.y;
  const float y_dessus = champ.Min.y - ecart.y - taille.y;
  const float milieu = champ.GetCenter().y - taille.y * 0.5f;
  // Under the field from its left edge, where it reads as the field's, or ending where the field
  // ends (clear of a taller button beside it); on its right, level with its middle, then further
  // along its line (past the unit or the hint drawn after it); under it further right; above it,
  // then further right there; on its left.
  places.emplace_back(champ.Min.x, y_sous);
  places.emplace_back(champ.Max.x - taille.x, y_sous);
  places.emplace_back(champ.Max.x + ecart.x, milieu);
  for (const float b : apres(milieu, champ.Max.x)) places.emplace_back(b, milieu);
  for (const float b : apres(y_sous, champ.Min.x)) places.emplace_back(b, y_sous);
  places.emplace_back(champ.Min.x, y_dessus);
  for (const float b : apres(y_dessus, champ.Min.x)) places.emplace_back(b, y_dessus);
  places.emplace_back(champ.Min.x - ecart.x - taille.x, milieu);
  return choisir_place(places, champ, taille, occupe, ecran, ImVec2(champ.Min.x, y_sous));
}

// ---- In the frame ----------------------------------------------------------------------------

namespace {

// A hover text's margins around its text, for the pointer and the keyboard alike.
const ImVec2 MARGE(10.f, 6.f);

// The hover text asked in this frame for the control with the keyboard's focus, drawn at the
// frame's end.
struct InfobulleClavier {
  int trame = -1;
  ImRect controle;
  bool champ = false;
  const ImGuiWindow* panneau = nullptr;
  std::string texte, suite;
  float largeur = 0.f;
  ImFont* police = nullptr;
  float taille = 0.f;
  ImVec4 couleur;
};

InfobulleClavier& en_attente() {
  thread_local InfobulleClavier i;
  static thread_local ImGuiContext* contexte = nullptr;
  if (contexte != ImGui::GetCurrentContext()) {
    i = {};
    contexte = ImGui::GetCurrentContext();
  }
  return i;
}

// A window of the panel `racine` shows in front of `plafond` or is it (never without one).
bool au_plafond(const ImGuiWindow* racine, const ImGuiWindow* plafond) {
  if (plafond == nullptr) return false;
  ImGuiWindow* const r = const_cast<ImGuiWindow*>(racine->RootWindow);
  return ImGui::FindWindowDisplayIndex(r) >= ImGui::FindWindowDisplayIndex(const_cast<ImGuiWindow*>(plafond));
}

// What the frame drew in the band `bande` of the screen that a hover text should not cover:
// every control, and the ink of every text (the glyphs of the font's texture, clipped as
// drawn). Fills and outlines (backgrounds, cards, rules) are not in the way, nor what shows in
// front of `plafond`, the question it goes under (which hides it whole).
std::vector<Occupe> occupe_dans(const ImRect& bande, const ImGuiWindow* panneau, const ImGuiWindow* plafond) {
  const ImGuiContext& g = *GImGui;
  std::vector<Occupe> occupe;
  for (const auto& [r, racine] : kit_interne::rectangles_des_controles()) {
    if (r.Overlaps(bande) && !au_plafond(racine, plafond)) occupe.push_back({r, true, racine == panneau});
  }
  ImFontAtlas* atlas = g.IO.Fonts;
  const ImVec2 blanc = g.DrawListSharedData.TexUvWhitePixel;
  ImRect lignes(1.f, 1.f, 0.f, 0.f);  // where the font's texture keeps its lines (none: empty)
  if (atlas->PackIdLines >= 0) {
    ImVec2 a, b;
    atlas->CalcCustomRectUV(atlas->GetCustomRectByIndex(atlas->PackIdLines), &a, &b);
    lignes = ImRect(a, b);
  }
  for (const ImGuiWindow* w : g.Windows) {
    if (!w->Active || w->Hidden || (w->Flags & ImGuiWindowFlags_Tooltip) || au_plafond(w, plafond)) continue;
    const bool meme_panneau = w->RootWindow == panneau;
    const ImDrawList& dl = *w->DrawList;
    for (const ImDrawCmd& cmd : dl.CmdBuffer) {
      if (cmd.UserCallback != nullptr) continue;
      const ImRect coupe(cmd.ClipRect.x, cmd.ClipRect.y, cmd.ClipRect.z, cmd.ClipRect.w);
      if (!coupe.Overlaps(bande)) continue;
      const bool de_la_police = cmd.TextureId == atlas->TexID;
      const auto sommet = [&](unsigned int k) -> const ImDrawVert& {
        return dl.VtxBuffer[static_cast<int>(cmd.VtxOffset + dl.IdxBuffer[static_cast<int>(k)])];
      };
      for (unsigned int k = cmd.IdxOffset; k + 2 < cmd.IdxOffset + cmd.ElemCount; k += 3) {
        const ImDrawVert& a = sommet(k);
        if (de_la_police && ((a.uv.x == blanc.x && a.uv.y == blanc.y) || lignes.Contains(a.uv))) continue;
        ImRect r(a.pos, a.pos);
        r.Add(sommet(k + 1).pos);
        r.Add(sommet(k + 2).pos);
        r.ClipWithFull(coupe);
        if (r.GetWidth() > 0.f && r.GetHeight() > 0.f && r.Overlaps(bande)) occupe.push_back({r, false, meme_panneau});
      }
    }
  }
  return occupe;
}

// The text of a hover text wrapped at `largeur` (its window's local position; none at 0).
void contenu_infobulle(std::string_view texte, std::string_view suite, float largeur) {
  if (largeur > 0.f) ImGui::PushTextWrapPos(largeur);
  ImGui::TextUnformatted(texte.data(), texte.data() + texte.size());
  if (!suite.empty()) ImGui::TextUnformatted(suite.data(), suite.data() + suite.size());
  if (largeur > 0.f) ImGui::PopTextWrapPos();
}

// The red lines of the fields whose text does not read asked in this frame (`ligne_sous_champ`),
// drawn at its end.
struct LigneSousChamp {
  ImGuiID champ_id = 0;
  ImRect champ;
  ImGuiWindow* fenetre = nullptr;  // the field's
  const ImGuiWindow* panneau = nullptr;
  std::string texte;
  ImFont* police = nullptr;
  ImU32 encre = 0;
  ImU32 fond = 0;
};

struct LignesSousChamps {
  int trame = -1;
  std::vector<LigneSousChamp> lignes;
};

LignesSousChamps& lignes_en_attente() {
  thread_local LignesSousChamps l;
  static thread_local ImGuiContext* contexte = nullptr;
  if (contexte != ImGui::GetCurrentContext()) {
    l = {};
    contexte = ImGui::GetCurrentContext();
  }
  return l;
}

// The windows drawn at this frame's end for a control, with the panel of that control.
struct FenetresServies {
  int trame = -1;
  std::vector<std::pair<const ImGuiWindow*, const ImGuiWindow*>> fenetres;
};

FenetresServies& fenetres_servies() {
  thread_local FenetresServies f;
  static thread_local ImGuiContext* contexte = nullptr;
  if (contexte != ImGui::GetCurrentContext()) {
    f = {};
    contexte = ImGui::GetCurrentContext();
  }
  if (f.trame != GImGui->FrameCount) {
    f.fenetres.clear();
    f.trame = GImGui->FrameCount;
  }
  return f;
}

// The current window serves a control of `panneau`.
void noter_servie(const ImGuiWindow* panneau) {
  fenetres_servies().fenetres.emplace_back(ImGui::GetCurrentWindow(), panneau);
}

// A red line's margins around its text, and its distance from its field.
const ImVec2 MARGE_LIGNE(8.f, 4.f);
constexpr float ECART_LIGNE = 2.f;

}  // namespace

namespace kit_interne {

const ImGuiWindow* panneau_servi(const ImGuiWindow* fenetre) {
  for (const auto& [w, panneau] : fenetres_servies().fenetres) {
    if (w == fenetre) return panneau;
  }
  return nullptr;
}

void montrer_ligne_sous_champ(std::string_view texte, ImFont* police, ImU32 encre, ImU32 fond) {
  const ImGuiContext& g = *GImGui;
  // A field scrolled out of view shows none (it would float over the bars around the page).
  if (!ImGui::IsItemVisible()) return;
  LignesSousChamps& l = lignes_en_attente();
  if (l.trame != g.FrameCount) {
    l.lignes.clear();
    l.trame = g.FrameCount;
  }
  l.lignes.push_back({g.LastItemData.ID, g.LastItemData.Rect, g.CurrentWindow, g.CurrentWindow->RootWindow,
                      std::string(texte), police, encre, fond});
}

void dessiner_lignes_sous_champs() {
  const ImGuiContext& g = *GImGui;
  LignesSousChamps& l = lignes_en_attente();
  if (l.trame != g.FrameCount) return;
  l.trame = -1;
  const ImGuiViewport* vue = ImGui::GetMainViewport();
  const ImRect ecran(vue->Pos, ImVec2(vue->Pos.x + vue->Size.x, vue->Pos.y + vue->Size.y));
  const ImVec2 ecart(g.Style.ItemSpacing.x, ECART_LIGNE);
  for (const LigneSousChamp& ligne : l.lignes) {
    const char* texte = ligne.texte.data();
    const ImVec2 mesure =
        ligne.police->CalcTextSizeA(ligne.police->FontSize, FLT_MAX, 0.f, texte, texte + ligne.texte.size());
    // Its size is given, so that it shows from its first frame.
    const ImVec2 taille(std::ceil(mesure.x) + 2.f * MARGE_LIGNE.x, std::ceil(mesure.y) + 2.f * MARGE_LIGNE.y);
    const ImRect bande(ecran.Min.x, ligne.champ.Min.y - ecart.y - taille.y - 1.f, ecran.Max.x,
                       ligne.champ.Max.y + ecart.y + taille.y + 1.f);
    // Under a question that holds over its field (a modal window, a drop-down list), with the rest
    // of the page: placed as if the question were not there, so that it stays where it was.
    ImGuiWindow* const plafond = question_devant(ligne.panneau);
    // (The lines drawn before it are windows of the frame: it stands clear of them too.)
    const PlaceInfobulle place =
        place_ligne_sous_champ(ligne.champ, taille, occupe_dans(bande, ligne.panneau, plafond), ecran, ecart);
    if (!place.libre) {
      // No room for it: a field at the bottom edge of its page has the page scrolled up the height
      // of the line, which then shows under it from the next frame.
      for (ImGuiWindow* w = ligne.fenetre; w != nullptr; w = w->ParentWindow) {
        if (w->ScrollMax.y <= 0.f) continue;
        const float manque = ligne.champ.Max.y + ecart.y + taille.y - w->InnerClipRect.Max.y;
        if (manque > 0.f) ImGui::SetScrollY(w, std::min(w->ScrollMax.y, w->Scroll.y + std::ceil(manque)));
        break;
      }
    }
    char nom[32];
    std::snprintf(nom, sizeof nom, "##forme-%08X", ligne.champ_id);
    ImGui::SetNextWindowPos(place.coin);
    ImGui::SetNextWindowSize(taille);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, MARGE_LIGNE);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 6.f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowMinSize, ImVec2(1.f, 1.f));
    ImGui::PushStyleColor(ImGuiCol_WindowBg, ligne.fond);
    constexpr ImGuiWindowFlags options = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoInputs |
                                         ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoFocusOnAppearing |
                                         ImGuiWindowFlags_NoNav | ImGuiWindowFlags_NoMove;
    if (ImGui::Begin(nom, nullptr, options)) {
      noter_servie(ligne.panneau);
      if (plafond != nullptr) {
        ImGui::BringWindowToDisplayBehind(ImGui::GetCurrentWindow(), plafond);
      } else {
        ImGui::BringWindowToDisplayFront(ImGui::GetCurrentWindow());
      }
      ImGui::PushFont(ligne.police);
      ImGui::PushStyleColor(ImGuiCol_Text, ligne.encre);
      ImGui::TextUnformatted(ligne.texte.data(), ligne.texte.data() + ligne.texte.size());
      ImGui::PopStyleColor();
      ImGui::PopFont();
    }
    ImGui::End();
    ImGui::PopStyleColor();
    ImGui::PopStyleVar(3);
  }
  l.lignes.clear();
}

void montrer_infobulle(std::string_view texte, std::string_view suite, float largeur) {
  const ImGuiContext& g = *GImGui;
  const bool clavier = !g.NavDisableHighlight && g.NavDisableMouseHover && g.LastItemData.ID != 0 &&
                       g.NavId == g.LastItemData.ID;
  if (!clavier) {
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, MARGE);
    ImGui::BeginTooltipEx(ImGuiWindowFlags_None, ImGuiTooltipFlags_OverridePreviousTooltip);
    ImGui::PopStyleVar();
    contenu_infobulle(texte, suite, largeur);
    ImGui::EndTooltip();
    return;
  }
  // A control scrolled out of view shows none.
  if (!ImGui::IsItemVisible()) return;
  InfobulleClavier& i = en_attente();
  i.trame = g.FrameCount;
  i.controle = g.LastItemData.Rect;
  i.champ = (g.LastItemData.InFlags & ImGuiItemFlags_Inputable) != 0;
  i.panneau = g.CurrentWindow->RootWindow;
  i.texte.assign(texte);
  i.suite.assign(suite);
  i.largeur = largeur;
  i.police = ImGui::GetFont();
  i.taille = ImGui::GetFontSize();
  i.couleur = ImGui::GetStyleColorVec4(ImGuiCol_Text);
}

void cacher_infobulles_sous_question() {
  const ImGuiContext& g = *GImGui;
  // The toolkit's hover texts show in front of every window: one for the pointer resting on a
  // control under a question (the frame the question appears in, drawn after the page, or a hover
  // text a screen shows itself) is not shown.
  const ImGuiWindow* survol = g.HoveredWindow != nullptr ? g.HoveredWindow->RootWindow : nullptr;
  if (question_devant(survol) == nullptr) return;
  for (ImGuiWindow* w : g.Windows) {
    if (w->Active && (w->Flags & ImGuiWindowFlags_Tooltip) != 0) w->Hidden = true;
  }
}

void dessiner_infobulle_clavier() {
  const ImGuiContext& g = *GImGui;
  InfobulleClavier& i = en_attente();
  if (i.trame != g.FrameCount || i.police == nullptr) return;
  i.trame = -1;
  // The keyboard went to a question over its control (it takes the focus as it appears, once the
  // page has drawn): the hover text goes with the focus.
  if (question_devant(i.panneau) != nullptr) return;
  const ImGuiStyle& style = g.Style;
  // Its size when its text is wrapped at `largeur` (0: as it comes), given to its window so that
  // it shows from its first frame: the text as the toolkit lays it out, and the margins.
  const auto taille_a = [&](float largeur) {
    const float enveloppe = largeur > 0.f ? std::max(1.f, largeur - MARGE.x) : 0.f;
    const auto mesure = [&](const std::string& t) {
      const ImVec2 m = i.police->CalcTextSizeA(i.taille, FLT_MAX, enveloppe, t.data(), t.data() + t.size());
      return ImVec2(std::floor(m.x + 0.95f), m.y);
    };
    ImVec2 t = mesure(i.texte);
    if (!i.suite.empty()) {
      const ImVec2 s = mesure(i.suite);
      t = ImVec2(std::max(t.x, s.x), t.y + style.ItemSpacing.y + s.y);
    }
    return ImVec2(std::ceil(t.x) + 2.f * MARGE.x, std::ceil(t.y) + 2.f * MARGE.y);
  };
  const ImGuiViewport* vue = ImGui::GetMainViewport();
  const ImRect ecran(vue->Pos, ImVec2(vue->Pos.x + vue->Size.x, vue->Pos.y + vue->Size.y));
  const ImVec2 ecart = style.ItemSpacing;
  const auto placer = [&](ImVec2 taille) {
    const ImRect bande(ecran.Min.x, i.controle.Min.y - ecart.y - taille.y - 1.f, ecran.Max.x,
                       i.controle.Max.y + ecart.y + taille.y + 1.f);
    return place_infobulle(i.controle, i.champ, taille, occupe_dans(bande, i.panneau, nullptr), ecran, ecart);
  };
  ImVec2 taille = taille_a(i.largeur);
  PlaceInfobulle place = placer(taille);
  if (!place.libre) {
    // A long text where it finds no room as it comes: wrapped into the room on the control's
    // right, or under it, when that gives it a place that covers nothing.
    const float plus_etroite = 8.f * i.taille;
    for (const float room : {ecran.Max.x - i.controle.Max.x - ecart.x, ecran.Max.x - i.controle.Min.x}) {
      const float largeur = std::min(room - MARGE.x, i.largeur > 0.f ? i.largeur : FLT_MAX);
      if (largeur + MARGE.x >= taille.x || largeur < plus_etroite) continue;
      const ImVec2 t = taille_a(largeur);
      const PlaceInfobulle p = placer(t);
      if (!p.libre) continue;
      taille = t;
      place = p;
      i.largeur = largeur;
      break;
    }
  }
  // A window of its own looking like the toolkit's tooltips (whose window is hidden the frame it
  // appears, while it measures itself), in front of everything.
  ImGui::SetNextWindowPos(place.coin);
  ImGui::SetNextWindowSize(taille);
  ImGui::PushStyleColor(ImGuiCol_WindowBg, style.Colors[ImGuiCol_PopupBg]);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, style.PopupBorderSize);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, style.PopupRounding);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowMinSize, ImVec2(1.f, 1.f));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, MARGE);
  constexpr ImGuiWindowFlags options = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoInputs |
                                       ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoFocusOnAppearing |
                                       ImGuiWindowFlags_NoNav | ImGuiWindowFlags_NoMove;
  if (ImGui::Begin(NOM_INFOBULLE_CLAVIER, nullptr, options)) {
    noter_servie(i.panneau);
    ImGui::BringWindowToDisplayFront(ImGui::GetCurrentWindow());
    ImGui::PushFont(i.police);
    ImGui::PushStyleColor(ImGuiCol_Text, i.couleur);
    contenu_infobulle(i.texte, i.suite, i.largeur);
    ImGui::PopStyleColor();
    ImGui::PopFont();
  }
  ImGui::End();
  ImGui::PopStyleVar(4);
  ImGui::PopStyleColor();
}

}  // namespace kit_interne
