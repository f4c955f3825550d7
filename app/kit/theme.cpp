#include "app/kit/theme.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "app/ressources.hpp"

#ifdef _WIN32
#include "app/plateforme/windows.hpp"
#else
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
extern char** environ;
#endif

namespace {

std::atomic<bool> g_sombre{false};

ImVec4 c4(ImU32 c) { return ImGui::ColorConvertU32ToFloat4(c); }

}  // namespace

bool visuels_sombres() { return g_sombre.load(std::memory_order_relaxed); }

const Palette& palette() { return visuels_sombres() ? PALETTE_SOMBRE : PALETTE_CLAIRE; }

void style_application(ImGuiStyle& style) {
  style.ItemSpacing = ImVec2(10.f, 8.f);
  // The toolkit sizes a widget from its font and padding: 7.5 above and below the 15-point
  // body text gives the 30-point interactive height.
  style.FramePadding = ImVec2(14.f, (HAUTEUR_WIDGET - 15.f) / 2.f);
  style.WindowPadding = ImVec2(20.f, 20.f);
  // Three points above and below a table cell's text: the focus ring of a cell runs along the
  // row's edges, between its text and the rows' around it, with room on either side.
  style.CellPadding = ImVec2(4.f, 3.f);
}

ImGuiStyle visuels(bool sombre) {
  ImGuiStyle s;
  if (sombre)
    ImGui::StyleColorsDark(&s);
  else
    ImGui::StyleColorsLight(&s);
  const Palette& p = sombre ? PALETTE_SOMBRE : PALETTE_CLAIRE;
  const ImU32 texte = sombre ? rgb(0xEBF0F5) : rgb(0x142230);
  const ImU32 texte_faible = sombre ? rgb(0xA3AFBC) : rgb(0x566373);
  const ImU32 fond_saisie = sombre ? rgb(0x0E151C) : rgb(0xFFFFFF);
  const ImU32 contour = sombre ? rgb(0x2A3644) : rgb(0xDEE4EA);
  const ImU32 contour_survol = sombre ? rgb(0xA3AFBC) : rgb(0x566373);
  const ImU32 fond_inactif = sombre ? rgb(0x0E151C) : rgb(0xFFFFFF);
  const ImU32 fond_survol = sombre ? rgb(0x18283A) : rgb(0xEAF1FB);
  const ImU32 fond_fenetre = sombre ? rgb(0x17202A) : rgb(0xF5F7FA);
  const ImU32 selection = sombre ? rgb(0x18283A) : rgb(0xEAF1FB);
  const ImU32 trait_selection = sombre ? rgb(0x9CC8F7) : rgb(0x0A55A3);
  const ImU32 accent = sombre ? rgb(0x4C9EF0) : rgb(0x0B65C2);
  (void)contour_survol;

  ImVec4* c = s.Colors;
  c[ImGuiCol_Text] = c4(texte);
  c[ImGuiCol_TextDisabled] = c4(texte_faible);
  c[ImGuiCol_WindowBg] = c4(fond_fenetre);
  c[ImGuiCol_ChildBg] = ImVec4(0, 0, 0, 0);
  c[ImGuiCol_PopupBg] = c4(fond_fenetre);
  c[ImGuiCol_Border] = c4(contour);
  c[ImGuiCol_BorderShadow] = ImVec4(0, 0, 0, 0);
  c[ImGuiCol_FrameBg] = c4(fond_saisie);
  c[ImGuiCol_FrameBgHovered] = c4(fond_survol);
  c[ImGuiCol_FrameBgActive] = c4(fond_survol);
  c[ImGuiCol_Button] = c4(fond_inactif);
  c[ImGuiCol_ButtonHovered] = c4(fond_survol);
  c[ImGuiCol_ButtonActive] = c4(fond_survol);
  c[ImGuiCol_Header] = c4(selection);
  c[ImGuiCol_HeaderHovered] = c4(fond_survol);
  c[ImGuiCol_HeaderActive] = c4(fond_survol);
  c[ImGuiCol_TextSelectedBg] = c4(selection);
  c[ImGuiCol_CheckMark] = c4(trait_selection);
  c[ImGuiCol_SliderGrab] = c4(accent);
  c[ImGuiCol_SliderGrabActive] = c4(accent);
  c[ImGuiCol_Separator] = c4(contour);
  c[ImGuiCol_SeparatorHovered] = c4(texte_faible);
  c[ImGuiCol_SeparatorActive] = c4(accent);
  c[ImGuiCol_ScrollbarBg] = ImVec4(0, 0, 0, 0);
  c[ImGuiCol_ScrollbarGrab] = c4(contour);
  c[ImGuiCol_ScrollbarGrabHovered] = c4(texte_faible);
  c[ImGuiCol_ScrollbarGrabActive] = c4(accent);
  c[ImGuiCol_MenuBarBg] = c4(fond_fenetre);
  c[ImGuiCol_TitleBg] = c4(fond_fenetre);
  c[ImGuiCol_TitleBgActive] = c4(fond_fenetre);
  c[ImGuiCol_TitleBgCollapsed] = c4(fond_fenetre);
  c[ImGuiCol_Tab] = c4(fond_inactif);
  c[ImGuiCol_TabHovered] = c4(fond_survol);
  c[ImGuiCol_TabActive] = c4(selection);
  c[ImGuiCol_TableHeaderBg] = c4(p.fond_doux);
  c[ImGuiCol_TableBorderStrong] = c4(contour);
  c[ImGuiCol_TableBorderLight] = c4(contour);
  c[ImGuiCol_NavHighlight] = c4(accent);
  c[ImGuiCol_ModalWindowDimBg] = c4(IM_COL32(0, 0, 0, sombre ? 140 : 90));

  s.FrameBorderSize = 1.f;
  s.WindowBorderSize = 1.f;
  s.PopupBorderSize = 1.f;
  s.ChildBorderSize = 1.f;
  s.FrameRounding = 10.f;
  s.GrabRounding = 10.f;
  s.PopupRounding = 10.f;
  s.WindowRounding = 16.f;
  s.ChildRounding = 16.f;
  s.TabRounding = 10.f;
  style_application(s);
  return s;
}

void appliquer_theme(bool sombre) {
  if (ImGui::GetCurrentContext() != nullptr) ImGui::GetStyle() = visuels(sombre);
  g_sombre.store(sombre, std::memory_order_relaxed);
}

DefinitionStyle definition_style(StyleTexte s) {
  switch (s) {
    case StyleTexte::Titre: return {Famille::Affiche, 26.f};
    case StyleTexte::Corps: return {Famille::Proportionnelle, 15.f};
    case StyleTexte::Bouton: return {Famille::Proportionnelle, 15.f};
    case StyleTexte::Petit: return {Famille::Proportionnelle, 12.5f};
    case StyleTexte::Mono: return {Famille::Mono, 14.f};
  }
  return {Famille::Proportionnelle, 15.f};
}

// U+0020–U+00FF, Latin Extended-A and the Romanian comma-below letters (names typed by users),
// French typography (’ « » – — • … U+202F ‹ › €), the minus sign, and the arrows and signs a
// few texts use.
const ImWchar PLAGES_GLYPHES[] = {
    0x0020, 0x00FF, 0x0100, 0x017F, 0x0218, 0x021B, 0x2013, 0x2014, 0x2018, 0x201E, 0x2022, 0x2022,
    0x2026, 0x2026, 0x202F, 0x202F, 0x2039, 0x203A, 0x20AC, 0x20AC, 0x2190, 0x2193, 0x2212, 0x2212,
    0x2260, 0x2260, 0x2264, 0x2265, 0x2318, 0x2318, 0x2713, 0x2713, 0x2717, 0x2717, 0xFFFD, 0xFFFD,
    0};

namespace {

struct Cuisson {
  Famille famille;
  float taille;
  float resserrement;
};

// Every size a style or a widget names is baked, so text is never scaled (scaled glyphs blur).
constexpr Cuisson CUISSONS[] = {
    {Famille::Proportionnelle, 11.f, 0.f}, {Famille::Proportionnelle, 12.f, 0.f},
    {Famille::Proportionnelle, 12.5f, 0.f}, {Famille::Proportionnelle, 13.f, 0.f},
    {Famille::Proportionnelle, 14.f, 0.f}, {Famille::Proportionnelle, 15.f, 0.f},
    {Famille::Proportionnelle, 16.f, 0.f}, {Famille::Proportionnelle, 17.f, 0.f},
    {Famille::Proportionnelle, 18.f, 0.f},
    {Famille::Gras, 12.5f, 0.f}, {Famille::Gras, 13.f, 0.f}, {Famille::Gras, 14.f, 0.f},
    {Famille::Gras, 15.f, 0.f}, {Famille::Gras, 16.f, 0.f}, {Famille::Gras, 17.f, 0.f},
    {Famille::Gras, 18.f, 0.f}, {Famille::Gras, 18.f, 0.2f}, {Famille::Gras, 20.f, 0.f},
    {Famille::Affiche, 26.f, 0.f}, {Famille::Affiche, 26.f, 0.6f}, {Famille::Affiche, 30.f, 0.f},
    {Famille::Affiche, 34.f, 0.8f},
    {Famille::Mono, 11.f, 0.f}, {Famille::Mono, 14.f, 0.f},
};
constexpr std::size_t NB_CUISSONS = std::size(CUISSONS);

// Marks the atlases this file filled, so that `police` never hands out a font of another one.
constexpr char NOM_POLICES[] = "dozar-kavel";

void ajouter(ImFontAtlas& atlas, std::span<const unsigned char> donnees, float taille, float espacement,
             bool fusion, const ImWchar* plages, float echelle) {
  ImFontConfig cfg;
  cfg.FontDataOwnedByAtlas = false;  // the data are compiled into the program
  cfg.MergeMode = fusion;
  cfg.OversampleH = 2;
  cfg.OversampleV = 1;
  // Rasterised at the screen's pixels; the metrics are brought back to points once built.
  cfg.GlyphExtraSpacing = ImVec2(-espacement * echelle, 0.f);
  std::snprintf(cfg.Name, sizeof cfg.Name, "%s", NOM_POLICES);
  // The toolkit takes a non-const pointer but never writes through it when it does not own it.
  atlas.AddFontFromMemoryTTF(const_cast<unsigned char*>(donnees.data()), static_cast<int>(donnees.size()),
                             taille * echelle, &cfg, plages);
}

// A font built at `echelle` pixels per point, its sizes, offsets and advances given in points:
// the toolkit lays text out in points and draws each glyph's texels onto as many pixels.
void ramener_en_points(ImFont& f, float echelle) {
  const float k = 1.f / echelle;
  f.FontSize *= k;
  f.Ascent *= k;
  f.Descent *= k;
  for (ImFontGlyph& g : f.Glyphs) {
    g.X0 *= k;
    g.Y0 *= k;
    g.X1 *= k;
    g.Y1 *= k;
    g.AdvanceX *= k;
  }
  f.BuildLookupTable();
}

bool atlas_des_polices(const ImFontAtlas& atlas) {
  return atlas.Fonts.Size == static_cast<int>(NB_CUISSONS) && atlas.Fonts[0]->ConfigData != nullptr &&
         std::strcmp(atlas.Fonts[0]->ConfigData->Name, NOM_POLICES) == 0;
}

}  // namespace

void charger_polices(ImFontAtlas& atlas, float echelle) {
  atlas.Clear();
  // Any height will do for the renderer: the next power of two would waste up to half of it.
  atlas.Flags |= ImFontAtlasFlags_NoPowerOfTwoHeight;
  const auto regulier = ressource_rubik_400();
  const auto gras = ressource_rubik_600();
  const auto ext_regulier = ressource_rubik_ext_400();
  const auto ext_gras = ressource_rubik_ext_600();
  const auto repli = ressource_dejavu_repli();
  const auto mono = ressource_dejavu_mono();
  for (const Cuisson& c : CUISSONS) {
    const auto fonte = [&](std::span<const unsigned char> donnees, bool fusion) {
      ajouter(atlas, donnees, c.taille, c.resserrement, fusion, PLAGES_GLYPHES, echelle);
    };
    switch (c.famille) {
      case Famille::Proportionnelle:
        fonte(regulier, false);
        fonte(ext_regulier, true);
        break;
      case Famille::Gras:
      case Famille::Affiche:
        fonte(gras, false);
        fonte(ext_gras, true);
        // The 400-weight instance stands behind the 600 one, as in the families' order.
        fonte(regulier, true);
        break;
      case Famille::Mono:
        fonte(mono, false);
        fonte(regulier, true);
        fonte(ext_regulier, true);
        break;
    }
    fonte(repli, true);
  }
  // The fonts are compiled into the program: failing to build them is a programming error.
  const bool construit = atlas.Build();
  IM_ASSERT(construit);
  (void)construit;
  for (ImFont* f : atlas.Fonts) ramener_en_points(*f, echelle);
  if (ImGui::GetCurrentContext() != nullptr && ImGui::GetIO().Fonts == &atlas)
    ImGui::GetIO().FontDefault = police(StyleTexte::Corps);
}

float echelle_polices(const ImFontAtlas& atlas) {
  if (!atlas_des_polices(atlas)) return 1.f;
  return atlas.Fonts[0]->ConfigData->SizePixels / CUISSONS[0].taille;
}

std::size_t octets_atlas(const ImFontAtlas& atlas) {
  return static_cast<std::size_t>(atlas.TexWidth) * static_cast<std::size_t>(atlas.TexHeight);
}

namespace {

std::vector<PoliceDemandee>& demandes_non_cuites() {
  static std::vector<PoliceDemandee> liste;
  return liste;
}

// A request for a size that was not baked: the text would silently be drawn at another size.
void signaler_non_cuite(Famille famille, float taille, float resserrement) {
  auto& liste = demandes_non_cuites();
  const PoliceDemandee d{famille, taille, resserrement};
  if (std::find(liste.begin(), liste.end(), d) == liste.end()) liste.push_back(d);
#ifndef NDEBUG
  std::fprintf(stderr, "Taille de police non cuite : famille %d, %.2f points, resserrement %.2f\n",
               static_cast<int>(famille), static_cast<double>(taille), static_cast<double>(resserrement));
  std::abort();
#endif
}

}  // namespace

std::vector<PoliceDemandee> polices_non_cuites() { return demandes_non_cuites(); }
void oublier_polices_non_cuites() { demandes_non_cuites().clear(); }

ImFont* police(Famille famille, float taille, float resserrement) {
  if (ImGui::GetCurrentContext() == nullptr) return nullptr;
  const ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
  if (!atlas_des_polices(atlas)) return ImGui::GetFont();
  // The display family and the bold family draw with the same faces: either serves the other.
  const auto meme_famille = [famille](Famille f) {
    const auto gras = [](Famille x) { return x == Famille::Gras || x == Famille::Affiche; };
    return f == famille || (gras(f) && gras(famille));
  };
  ImFont* proche = nullptr;
  float ecart = 1e9f;
  for (std::size_t i = 0; i < NB_CUISSONS; ++i) {
    if (!meme_famille(CUISSONS[i].famille)) continue;
    const float d = std::fabs(CUISSONS[i].taille - taille) * 10.f +
                    std::fabs(CUISSONS[i].resserrement - resserrement) * 100.f;
    if (d < 1e-3f) return atlas.Fonts[static_cast<int>(i)];
    if (d < ecart) {
      ecart = d;
      proche = atlas.Fonts[static_cast<int>(i)];
    }
  }
  signaler_non_cuite(famille, taille, resserrement);
  return proche != nullptr ? proche : ImGui::GetFont();
}

ImFont* police(StyleTexte style) {
  const DefinitionStyle d = definition_style(style);
  return police(d.famille, d.taille);
}

// ---------------------------------------------------------------------------------------------
// The desktop's light or dark preference.

std::optional<bool> theme_impose() {
  const char* v = std::getenv("DOZAR_KAVEL_THEME");
  if (v == nullptr) return std::nullopt;
  const std::string_view t(v);
  if (t == "sombre") return true;
  if (t == "clair") return false;
  return std::nullopt;
}

#ifndef _WIN32
namespace {

int64_t ms_monotone() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return int64_t{t.tv_sec} * 1000 + t.tv_nsec / 1000000;
}

// Starts a program with an argument vector (never a shell), its output on a pipe, its error
// output and input on /dev/null, and the default signal mask (the program blocks the
// end-of-session signals in its own threads). Returns the child's pid, or -1.
pid_t lancer(const std::vector<std::string>& args, int& sortie) {
  int tube[2];
  if (pipe2(tube, O_CLOEXEC) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, tube[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawnattr_t attributs;
  posix_spawnattr_init(&attributs);
  sigset_t vide;
  sigemptyset(&vide);
  posix_spawnattr_setsigmask(&attributs, &vide);
  sigset_t defaut;
  sigemptyset(&defaut);
  sigaddset(&defaut, SIGTERM);
  sigaddset(&defaut, SIGHUP);
  sigaddset(&defaut, SIGPIPE);
  posix_spawnattr_setsigdefault(&attributs, &defaut);
  posix_spawnattr_setflags(&attributs, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  const int r = posix_spawnp(&pid, argv[0], &actions, &attributs, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributs);
  close(tube[1]);
  if (r != 0) {
    close(tube[0]);
    return -1;
  }
  sortie = tube[0];
  return pid;
}

// Runs a program and gives its standard output, or nothing when it cannot start, fails or
// takes longer than the delay (it is then killed).
std::optional<std::string> executer(const std::vector<std::string>& args, int delai_ms) {
  int sortie = -1;
  const pid_t pid = lancer(args, sortie);
  if (pid < 0) return std::nullopt;
  std::string texte;
  const int64_t fin = ms_monotone() + delai_ms;
  bool a_temps = true;
  for (;;) {
    const int64_t reste = fin - ms_monotone();
    if (reste <= 0) {
      a_temps = false;
      break;
    }
    pollfd p{sortie, POLLIN, 0};
    const int n = poll(&p, 1, static_cast<int>(reste));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      a_temps = false;
      break;
    }
    char tampon[512];
    const ssize_t lu = read(sortie, tampon, sizeof tampon);
    if (lu < 0 && errno == EINTR) continue;
    if (lu <= 0) break;
    if (texte.size() < 65536) texte.append(tampon, static_cast<std::size_t>(lu));
  }
  close(sortie);
  if (!a_temps) kill(pid, SIGKILL);
  int statut = 0;
  while (waitpid(pid, &statut, 0) < 0 && errno == EINTR) {
  }
  if (!a_temps || !WIFEXITED(statut) || WEXITSTATUS(statut) != 0) return std::nullopt;
  return texte;
}

// "(<<uint32 1>>,)" from the portal: 1 prefers dark, 2 prefers light, 0 says nothing.
std::optional<bool> lire_reponse_portail(std::string_view t) {
  const auto p = t.find("uint32 ");
  if (p == std::string_view::npos || p + 7 >= t.size()) return std::nullopt;
  const char c = t[p + 7];
  if (c == '1') return true;
  if (c == '2') return false;
  return std::nullopt;
}

}  // namespace

bool lire_theme_bureau() {
  if (const auto impose = theme_impose()) return *impose;
  if (const auto r = executer({"gdbus", "call", "--session", "--timeout", "1", "--dest",
                               "org.freedesktop.portal.Desktop", "--object-path", "/org/freedesktop/portal/desktop",
                               "--method", "org.freedesktop.portal.Settings.Read", "org.freedesktop.appearance",
                               "color-scheme"},
                              1500)) {
    if (const auto s = lire_reponse_portail(*r)) return *s;
  }
  if (const auto r = executer({"gsettings", "get", "org.gnome.desktop.interface", "color-scheme"}, 1000)) {
    if (r->find("prefer-dark") != std::string::npos) return true;
    if (r->find("prefer-light") != std::string::npos) return false;
  }
  if (const auto r = executer({"gsettings", "get", "org.gnome.desktop.interface", "gtk-theme"}, 1000)) {
    std::string t = *r;
    for (char& c : t) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (t.find("-dark") != std::string::npos || t.find(":dark") != std::string::npos) return true;
  }
  return false;
}

struct SuiviThemeBureau::Etat {
  std::atomic<bool> sombre{false};
  std::atomic<pid_t> pid{-1};
  int sortie = -1;
  std::thread fil;
};

SuiviThemeBureau::SuiviThemeBureau(bool sombre_initial, void (*reveil)()) : etat_(new Etat) {
  etat_->sombre = sombre_initial;
  if (theme_impose()) return;  // an imposed theme does not follow the desktop
  int sortie = -1;
  const pid_t pid = lancer({"gdbus", "monitor", "--session", "--dest", "org.freedesktop.portal.Desktop",
                            "--object-path", "/org/freedesktop/portal/desktop"},
                           sortie);
  if (pid < 0) return;
  etat_->pid = pid;
  etat_->sortie = sortie;
  Etat* e = etat_;
  e->fil = std::thread([e, reveil] {
    std::string ligne;
    char tampon[1024];
    for (;;) {
      const ssize_t lu = read(e->sortie, tampon, sizeof tampon);
      if (lu < 0 && errno == EINTR) continue;
      if (lu <= 0) break;
      for (ssize_t i = 0; i < lu; ++i) {
        if (tampon[i] != '\n') {
          if (ligne.size() < 4096) ligne.push_back(tampon[i]);
          continue;
        }
        if (ligne.find("SettingChanged") != std::string::npos && ligne.find("color-scheme") != std::string::npos) {
          if (const auto s = lire_reponse_portail(ligne)) {
            e->sombre = *s;
            if (reveil != nullptr) reveil();
          }
        }
        ligne.clear();
      }
    }
  });
}

SuiviThemeBureau::~SuiviThemeBureau() {
  const pid_t pid = etat_->pid.load();
  if (pid > 0) {
    kill(pid, SIGKILL);  // our own child: the watcher started it
    if (etat_->fil.joinable()) etat_->fil.join();
    close(etat_->sortie);
    int statut = 0;
    while (waitpid(pid, &statut, 0) < 0 && errno == EINTR) {
    }
  }
  delete etat_;
}

bool SuiviThemeBureau::sombre_demande() const { return etat_->sombre.load(); }

#else  // _WIN32

bool lire_theme_bureau() {
  if (const auto impose = theme_impose()) return *impose;
  return theme_sombre_windows().value_or(false);
}

struct SuiviThemeBureau::Etat {
  std::atomic<bool> sombre{false};
};

// Windows announces a change of colour settings to the window procedure, which asks for a new
// reading; the registry is not read on every frame.
SuiviThemeBureau::SuiviThemeBureau(bool sombre_initial, void (*)()) : etat_(new Etat) {
  etat_->sombre = sombre_initial;
}
SuiviThemeBureau::~SuiviThemeBureau() { delete etat_; }
bool SuiviThemeBureau::sombre_demande() const {
  if (theme_windows_a_relire() && !theme_impose()) etat_->sombre = theme_sombre_windows().value_or(false);
  return etat_->sombre.load();
}

#endif
