#include "tests/app/banc.hpp"

#include <GLFW/glfw3.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <unordered_map>
#include <utility>

#include "app/coquille/boucle.hpp"
#include "app/coquille/clavier.hpp"
#include "app/kit/clavier.hpp"
#include "app/kit/theme.hpp"

void HoteBanc::debut_trame(bool activite) {
  fermeture_ = fermeture_a_la_prochaine;
  fermeture_a_la_prochaine = false;
  activite_ = activite;
  fermeture_annulee = false;
  focalisee = false;
  repeinte.reset();
}

void HoteBanc::fin_trame() {
  if (fermeture_ && !fermeture_annulee) fermee = true;
}

namespace {

uint64_t cle_uv(float u, float v) {
  uint32_t a, b;
  std::memcpy(&a, &u, 4);
  std::memcpy(&b, &v, 4);
  return (uint64_t{a} << 32) | b;
}

void ImTextCharToUtf8Ajout(std::string& s, unsigned int c) {
  char tampon[8] = {};
  s.append(ImTextCharToUtf8(tampon, c));
}

// What a glyph quad of an atlas stands for.
struct Glyphe {
  unsigned int caractere;
  const ImFont* police;
  float avance;  // pen advance, in points
  float x0;      // left of the quad from the pen
  float y0;      // top of the quad from the top of the line
  ImRect uv;     // its texture coordinates
};

// Every glyph of every font of an atlas, by the texture coordinates of its top-left corner: a
// text quad in the draw data is recognised by them. A quad cut on its left or top side as it
// was drawn (a text clipped to a frame) has other coordinates, inside its glyph's: a grid over
// the atlas finds the glyph that holds them.
struct TableGlyphes {
  static constexpr int CASES = 64;
  std::unordered_map<uint64_t, Glyphe> par_coin;
  std::vector<Glyphe> tous;
  std::vector<std::vector<int>> cases{CASES * CASES};

  explicit TableGlyphes(const ImFontAtlas& atlas) {
    for (const ImFont* f : atlas.Fonts)
      for (const ImFontGlyph& g : f->Glyphs)
        if (g.Visible) {
          const Glyphe glyphe{g.Codepoint, f, g.AdvanceX, g.X0, g.Y0, ImRect(g.U0, g.V0, g.U1, g.V1)};
          par_coin.emplace(cle_uv(g.U0, g.V0), glyphe);
          const int i = static_cast<int>(tous.size());
          tous.push_back(glyphe);
          for (int cy = case_de(g.V0); cy <= case_de(g.V1); ++cy)
            for (int cx = case_de(g.U0); cx <= case_de(g.U1); ++cx) cases[static_cast<std::size_t>(cy * CASES + cx)].push_back(i);
        }
  }
  static int case_de(float u) { return std::clamp(static_cast<int>(u * CASES), 0, CASES - 1); }

  const Glyphe* contenant(ImVec2 uv) const {
    for (int i : cases[static_cast<std::size_t>(case_de(uv.y) * CASES + case_de(uv.x))]) {
      if (tous[static_cast<std::size_t>(i)].uv.Contains(uv)) return &tous[static_cast<std::size_t>(i)];
    }
    return nullptr;
  }
};

}  // namespace

// An atlas of the program's fonts at one scale, with the table of its glyphs.
struct Banc::Polices {
  ImFontAtlas* atlas = nullptr;
  std::unique_ptr<TableGlyphes> glyphes;

  void cuire(float echelle) {
    charger_polices(*atlas, echelle);
    unsigned char* pixels = nullptr;
    int l = 0, h = 0;
    atlas->GetTexDataAsRGBA32(&pixels, &l, &h);
    glyphes = std::make_unique<TableGlyphes>(*atlas);
  }
};

namespace {

// Every atlas of the tests' contexts: one per scale shared by every context of the process
// (building it is the slow part), and those of the contexts that changed scale. Kept to the
// process's end, lists included: a list destroyed at exit would leave its atlases unreachable
// before the leak checker looks.
std::vector<Banc::Polices*>& toutes_les_polices() {
  static auto* const toutes = new std::vector<Banc::Polices*>;
  return *toutes;
}

Banc::Polices& polices_partagees(float echelle) {
  static auto* const cuites = new std::vector<std::pair<float, Banc::Polices*>>;
  for (auto& [e, p] : *cuites)
    if (e == echelle) return *p;
  auto* p = new Banc::Polices;
  p->atlas = IM_NEW(ImFontAtlas)();
  p->cuire(echelle);
  cuites->emplace_back(echelle, p);
  toutes_les_polices().push_back(p);
  return *p;
}

// The fonts the current context draws with.
const Banc::Polices& polices_du_contexte() {
  const ImFontAtlas* atlas = ImGui::GetIO().Fonts;
  for (const Banc::Polices* p : toutes_les_polices())
    if (p->atlas == atlas) return *p;
  IM_ASSERT(false && "a context made by a Banc");
  return polices_partagees(1.f);
}

// Reads back the text of the frame from its draw data: each whole text quad (or one cut on its
// right or bottom side only) gives its character; glyphs are put in rows by their baseline and
// in order along each row; a gap of about a space gives a blank, a wider gap (two items side by
// side) a tab. `places` receives, for each byte of the text, the rectangle of the glyph it
// belongs to (an empty one for the blanks, tabs and line ends put in between).
std::string lire_texte_affiche(const ImDrawData* donnees, std::vector<ImRect>& rectangles) {
  std::string resultat;
  rectangles.clear();
  if (donnees == nullptr) return resultat;
  const auto ajouter = [&](char c) {
    resultat += c;
    rectangles.emplace_back();
  };
  struct Place {
    float ligne;
    float plume;
    const GlypheDessine* g;
    float avance;
  };
  for (int l = 0; l < donnees->CmdListsCount; ++l) {
    const std::vector<GlypheDessine> glyphes = glyphes_dessines(*donnees->CmdLists[l]);
    std::vector<Place> places;
    places.reserve(glyphes.size());
    for (const GlypheDessine& g : glyphes) {
      if (g.uv.Min.x != g.uv_entier.Min.x || g.uv.Min.y != g.uv_entier.Min.y) continue;
      places.push_back({g.ligne, g.plume, &g, g.police->FindGlyph(static_cast<ImWchar>(g.caractere))->AdvanceX});
    }
    std::stable_sort(places.begin(), places.end(), [](const Place& a, const Place& b) {
      if (std::fabs(a.ligne - b.ligne) > 2.f) return a.ligne < b.ligne;
      return a.plume < b.plume;
    });
    for (std::size_t i = 0; i < places.size(); ++i) {
      const Place& p = places[i];
      if (i > 0) {
        const Place& q = places[i - 1];
        if (std::fabs(p.ligne - q.ligne) > 2.f) {
          ajouter('\n');
        } else {
          const float espace = q.g->police->FindGlyph(' ')->AdvanceX;
          const float ecart = p.plume - (q.plume + q.avance);
          if (ecart > 2.5f * espace)
            ajouter('\t');
          else if (ecart > 0.3f * espace)
            ajouter(' ');
        }
      }
      ImTextCharToUtf8Ajout(resultat, p.g->caractere);
      const float hauteur = p.g->police->FontSize;
      rectangles.resize(resultat.size(), ImRect(p.plume, p.ligne - p.g->police->Ascent, p.plume + p.avance,
                                                p.ligne - p.g->police->Ascent + hauteur));
    }
    if (!places.empty()) ajouter('\n');
  }
  return resultat;
}

// The extract with its no-break spaces as blanks: invisible glyphs draw nothing and read back
// as the gap between two words.
std::string sans_espaces_insecables(std::string_view extrait) {
  std::string voulu;
  for (std::size_t i = 0; i < extrait.size(); ++i) {
    if (extrait.substr(i, 2) == "\u00A0") {
      voulu += ' ';
      i += 1;
    } else if (extrait.substr(i, 3) == "\u202F") {
      voulu += ' ';
      i += 2;
    } else {
      voulu += extrait[i];
    }
  }
  return voulu;
}

}  // namespace

std::vector<GlypheDessine> glyphes_dessines(const ImDrawList& liste) {
  std::vector<GlypheDessine> resultat;
  const ImVector<ImDrawVert>& v = liste.VtxBuffer;
  // The draw command of each vertex, from the indices each command draws.
  std::vector<int> commande(static_cast<std::size_t>(v.Size), -1);
  for (int c = 0; c < liste.CmdBuffer.Size; ++c) {
    const ImDrawCmd& cmd = liste.CmdBuffer[c];
    if (cmd.UserCallback != nullptr) continue;
    for (unsigned int i = 0; i < cmd.ElemCount; ++i) {
      const unsigned int s = liste.IdxBuffer[static_cast<int>(cmd.IdxOffset + i)] + cmd.VtxOffset;
      if (s < commande.size()) commande[s] = c;
    }
  }
  const Banc::Polices& polices = polices_du_contexte();
  const TableGlyphes& table = *polices.glyphes;
  const ImVec2 blanc = polices.atlas->TexUvWhitePixel;
  for (int i = 0; i + 3 < v.Size; ++i) {
    const ImDrawVert* q = &v[i];
    if (q[0].uv.x == blanc.x && q[0].uv.y == blanc.y) continue;
    // A quad as text is drawn: corners clockwise from the top left, texture along.
    if (q[1].uv.y != q[0].uv.y || q[2].uv.x != q[1].uv.x || q[3].uv.x != q[0].uv.x || q[3].uv.y != q[2].uv.y ||
        q[1].pos.y != q[0].pos.y || q[2].pos.x != q[1].pos.x || q[3].pos.x != q[0].pos.x || q[3].pos.y != q[2].pos.y)
      continue;
    const ImRect uv(q[0].uv, q[2].uv);
    const Glyphe* g = nullptr;
    if (const auto it = table.par_coin.find(cle_uv(q[0].uv.x, q[0].uv.y)); it != table.par_coin.end()) {
      g = &it->second;
    } else if (uv.GetWidth() >= 0.f && uv.GetHeight() >= 0.f) {
      g = table.contenant(uv.GetCenter());
    }
    if (g == nullptr || !g->uv.Contains(uv.GetCenter())) continue;
    GlypheDessine d;
    d.caractere = g->caractere;
    d.police = g->police;
    d.commande = commande[static_cast<std::size_t>(i)];
    d.quad = ImRect(q[0].pos, q[2].pos);
    d.uv = uv;
    d.uv_entier = g->uv;
    // Screen points per texture unit, from the quad (or, for a quad cut to nothing on one axis,
    // from the glyph drawn at its own size).
    const ImFontGlyph* fg = g->police->FindGlyph(static_cast<ImWchar>(g->caractere));
    const float defaut_x = (fg->X1 - fg->X0) / std::max(1e-9f, g->uv.GetWidth());
    const float defaut_y = (fg->Y1 - fg->Y0) / std::max(1e-9f, g->uv.GetHeight());
    const float sx = uv.GetWidth() > 1e-7f ? d.quad.GetWidth() / uv.GetWidth() : defaut_x;
    const float sy = uv.GetHeight() > 1e-7f ? d.quad.GetHeight() / uv.GetHeight() : defaut_y;
    d.entier = ImRect(d.quad.Min.x - (uv.Min.x - g->uv.Min.x) * sx, d.quad.Min.y - (uv.Min.y - g->uv.Min.y) * sy,
                      d.quad.Max.x + (g->uv.Max.x - uv.Max.x) * sx, d.quad.Max.y + (g->uv.Max.y - uv.Max.y) * sy);
    d.quad_entier = uv.Min.x == g->uv.Min.x && uv.Min.y == g->uv.Min.y && uv.Max.x == g->uv.Max.x &&
                    uv.Max.y == g->uv.Max.y;
    d.plume = d.entier.Min.x - g->x0;
    d.ligne = d.entier.Min.y - g->y0 + g->police->Ascent;
    resultat.push_back(d);
    i += 3;
  }
  return resultat;
}

ImFontAtlas& atlas_des_bancs() { return *polices_du_contexte().atlas; }

Banc::Banc(bool sombre, ImVec2 taille, float echelle) : polices_(&polices_partagees(echelle)) {
  contexte_ = ImGui::CreateContext(polices_->atlas);
  ImGui::SetCurrentContext(contexte_);
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;
  io.LogFilename = nullptr;
  io.DisplaySize = taille;
  io.DisplayFramebufferScale = ImVec2(echelle, echelle);
  io.DeltaTime = 1.f / 60.f;
  io.ConfigInputTextCursorBlink = false;
  // The key codes of the real window's backend.
  associer_touches_glfw(io);
  io.FontDefault = police(StyleTexte::Corps);
  appliquer_theme(sombre);
  activer_navigation_clavier();
}

Banc::~Banc() {
  ImGui::DestroyContext(contexte_);
  if (propres_) {
    auto& toutes = toutes_les_polices();
    toutes.erase(std::find(toutes.begin(), toutes.end(), propres_.get()));
    IM_DELETE(propres_->atlas);
  }
}

void Banc::changer_echelle(float echelle) {
  ImGui::SetCurrentContext(contexte_);
  if (!propres_) {
    // An atlas of the context's own from now on, the one the program rebakes in place: the
    // shared ones stay as they are for the other benches.
    propres_ = std::make_unique<Polices>();
    propres_->atlas = IM_NEW(ImFontAtlas)();
    propres_->cuire(ImGui::GetIO().DisplayFramebufferScale.x);
    toutes_les_polices().push_back(propres_.get());
    ImGui::GetIO().Fonts = propres_->atlas;
    polices_ = propres_.get();
  }
  propres_->cuire(echelle);
  ImGui::GetIO().DisplayFramebufferScale = ImVec2(echelle, echelle);
}

float Banc::echelle() const { return contexte_->IO.DisplayFramebufferScale.x; }

void Banc::preparer_entrees() {
  ImGuiIO& io = ImGui::GetIO();
  io.DeltaTime = 1.f / 60.f;
  a_redessiner_ = appliquer_entrees_trame(entrees_, io);
  io.MouseWheel = molette_;
  molette_ = 0.f;
  if (activer_ != 0) {
    ImGui::ActivateItem(activer_);
    // Text fields take a remote activation as keyboard navigation.
    contexte_->NavInputSource = ImGuiInputSource_Keyboard;
    activer_ = 0;
  }
}

void Banc::trame(const std::function<void()>& dessin) {
  ImGui::SetCurrentContext(contexte_);
  preparer_entrees();
  ImGui::NewFrame();
  dessin();
  ImGui::Render();
  texte_ = lire_texte_affiche(ImGui::GetDrawData(), rectangles_);
}

void Banc::trame_appli(Appli& appli, HoteBanc& hote) {
  hote.debut_trame(!entrees_.vide() || molette_ != 0.f);
  trame([&] {
    // As the real window: input left, or a focus on its way, asks for the next frame at once.
    if (a_redessiner_) hote.demander_repeinte_dans(0.0);
    avant_affichage(appli, hote);
    mise_a_jour(appli, hote);
  });
  hote.fin_trame();
}

void Banc::redimensionner(ImVec2 taille) {
  ImGui::SetCurrentContext(contexte_);
  ImGui::GetIO().DisplaySize = taille;
}

void Banc::deplacer_souris(ImVec2 position) { entrees_.position(position.x, position.y); }

void Banc::cliquer_en(ImVec2 position) {
  entrees_.position(position.x, position.y);
  entrees_.bouton(0, true);
  entrees_.bouton(0, false);
}

void Banc::presser_souris(ImVec2 position) {
  entrees_.position(position.x, position.y);
  entrees_.bouton(0, true);
}

void Banc::relacher_souris() { entrees_.bouton(0, false); }

namespace {

// The characters of a UTF-8 text.
std::vector<unsigned int> caracteres_de(std::string_view texte) {
  std::vector<unsigned int> r;
  const char* p = texte.data();
  const char* fin = p + texte.size();
  while (p < fin) {
    unsigned int c = 0;
    const int n = ImTextCharFromUtf8(&c, p, fin);
    if (n <= 0) break;
    p += n;
    r.push_back(c);
  }
  return r;
}

}  // namespace

void Banc::taper(std::string_view texte) {
  for (const unsigned int c : caracteres_de(texte)) entrees_.caractere(c);
}

void Banc::frapper(std::string_view texte) {
  for (const unsigned int c : caracteres_de(texte)) {
    const bool majuscule = c >= 'A' && c <= 'Z';
    int code = GLFW_KEY_WORLD_1;
    if (majuscule || (c >= '0' && c <= '9') || c == ' ') code = static_cast<int>(c);
    if (c >= 'a' && c <= 'z') code = static_cast<int>(c - 'a' + 'A');
    if (majuscule) entrees_.touche(GLFW_KEY_LEFT_SHIFT, NatureTouche::Maj, true);
    entrees_.touche(code, NatureTouche::Caractere, true);
    entrees_.caractere(c);
    entrees_.touche(code, NatureTouche::Caractere, false);
    if (majuscule) entrees_.touche(GLFW_KEY_LEFT_SHIFT, NatureTouche::Maj, false);
  }
}

void Banc::appuyer(int touche, bool ctrl, bool maj) {
  if (ctrl) entrees_.touche(GLFW_KEY_LEFT_CONTROL, NatureTouche::Ctrl, true);
  if (maj) entrees_.touche(GLFW_KEY_LEFT_SHIFT, NatureTouche::Maj, true);
  entrees_.touche(touche, nature_touche(touche), true);
  entrees_.touche(touche, nature_touche(touche), false);
  if (maj) entrees_.touche(GLFW_KEY_LEFT_SHIFT, NatureTouche::Maj, false);
  if (ctrl) entrees_.touche(GLFW_KEY_LEFT_CONTROL, NatureTouche::Ctrl, false);
}

void Banc::touche(int code, bool appuyee, SortTouche sort) { entrees_.touche(code, nature_touche(code), appuyee, sort); }

void Banc::activer(ImGuiID id) { activer_ = id; }

void Banc::molette(float crans) { molette_ = crans; }

ImGuiID Banc::id(std::initializer_list<std::string_view> chemin) {
  ImGuiID graine = 0;
  for (std::string_view s : chemin) graine = ImHashStr(s.data(), s.size(), graine);
  return graine;
}

ImGuiID Banc::id_enfant(std::string_view parent, std::string_view enfant) {
  const std::string nom = nom_enfant(parent, enfant);
  return ImHashStr(nom.c_str(), 0, 0);
}

ImGuiID Banc::id_actif() const { return contexte_->ActiveId; }

std::vector<Banc::Caractere> Banc::caracteres() const {
  std::vector<Caractere> r;
  for (std::size_t i = 0; i < texte_.size(); ++i) {
    if (rectangles_[i].GetWidth() <= 0.f) continue;
    if (!r.empty() && i > 0 && rectangles_[i].Min.x == rectangles_[i - 1].Min.x &&
        rectangles_[i].Min.y == rectangles_[i - 1].Min.y && (static_cast<unsigned char>(texte_[i]) & 0xC0) == 0x80) {
      r.back().texte += texte_[i];  // the next byte of the same character
      continue;
    }
    r.push_back({std::string(1, texte_[i]), rectangles_[i].Min});
  }
  return r;
}

std::optional<ImRect> Banc::rectangle_focalise() const {
  const ImGuiContext& g = *contexte_;
  if (g.NavId == 0 || g.NavWindow == nullptr || !g.NavIdIsAlive) return std::nullopt;
  const ImRect r = g.NavWindow->NavRectRel[g.NavLayer];
  const ImVec2 o = g.NavWindow->DC.CursorStartPos;
  return ImRect(r.Min.x + o.x, r.Min.y + o.y, r.Max.x + o.x, r.Max.y + o.y);
}

void dessiner_dans_fenetre(const char* nom, const std::function<void()>& contenu) {
  const ImGuiViewport* vue = ImGui::GetMainViewport();
  ImGui::SetNextWindowPos(vue->Pos);
  ImGui::SetNextWindowSize(vue->Size);
  ImGui::Begin(nom, nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
  contenu();
  ImGui::End();
}

bool Banc::affiche(std::string_view extrait) const {
  return texte_.find(sans_espaces_insecables(extrait)) != std::string::npos;
}

std::optional<ImRect> Banc::rectangle_du_texte(std::string_view extrait, int rang) const {
  const std::string voulu = sans_espaces_insecables(extrait);
  if (voulu.empty()) return std::nullopt;
  std::size_t debut = texte_.find(voulu);
  for (int i = 0; i < rang && debut != std::string::npos; ++i) debut = texte_.find(voulu, debut + 1);
  if (debut == std::string::npos) return std::nullopt;
  std::optional<ImRect> r;
  for (std::size_t i = debut; i < debut + voulu.size(); ++i) {
    const ImRect& g = rectangles_[i];
    if (g.GetWidth() <= 0.f) continue;
    if (r) {
      r->Add(g);
    } else {
      r = g;
    }
  }
  return r;
}

std::string Banc::nom_enfant(std::string_view parent, std::string_view enfant, std::optional<ImGuiID> id_dans_parent) {
  // A child window is named "<parent>/<child>_<its id in the parent, 8 hexadecimal digits>";
  // without pushes in between, that id is the child's name hashed from the parent's.
  const ImGuiID id = id_dans_parent ? *id_dans_parent
                                    : ImHashStr(enfant.data(), enfant.size(), ImHashStr(parent.data(), parent.size(), 0));
  char nom[512];
  ImFormatString(nom, sizeof nom, "%.*s/%.*s_%08X", static_cast<int>(parent.size()), parent.data(),
                 static_cast<int>(enfant.size()), enfant.data(), id);
  return nom;
}

std::string ligne_avec(const std::string& texte, std::string_view a) {
  const std::size_t i = texte.find(a);
  if (i == std::string::npos) return {};
  const std::size_t debut = texte.rfind('\n', i);
  const std::size_t fin = texte.find('\n', i);
  return texte.substr(debut == std::string::npos ? 0 : debut + 1, fin == std::string::npos ? std::string::npos : fin - debut - 1);
}
