#include "app/coquille/fenetre.hpp"

#include <GLFW/glfw3.h>
#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/coquille/prefs.hpp"
#include "app/ressources.hpp"

OptionsFenetre options_fenetre() {
  OptionsFenetre o;
  o.identifiant = IDENTIFIANT_APPLICATION;
  return o;
}

std::optional<Icone> decoder_icone(std::span<const unsigned char> png) {
  if (png.empty() || png.size() > 64 * 1024 * 1024) return std::nullopt;
  int l = 0, h = 0, canaux = 0;
  unsigned char* pixels = stbi_load_from_memory(png.data(), static_cast<int>(png.size()), &l, &h, &canaux, 4);
  if (pixels == nullptr) return std::nullopt;
  Icone icone;
  icone.largeur = l;
  icone.hauteur = h;
  icone.rgba.assign(pixels, pixels + static_cast<std::size_t>(l) * static_cast<std::size_t>(h) * 4);
  stbi_image_free(pixels);
  return icone;
}

Icone icone_embarquee() {
  auto icone = decoder_icone(ressource_icone());
  if (!icone) {
    std::fputs("icône PNG valide\n", stderr);
    std::abort();
  }
  return std::move(*icone);
}

GLFWwindow* creer_fenetre(const OptionsFenetre& options, const Icone& icone) {
  glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
  glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
  glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
  glfwWindowHint(GLFW_OPENGL_FORWARD_COMPAT, GLFW_TRUE);
  // The window manager groups and names the window by the application identifier.
  glfwWindowHintString(GLFW_X11_CLASS_NAME, options.identifiant.c_str());
  glfwWindowHintString(GLFW_X11_INSTANCE_NAME, options.identifiant.c_str());
  // The size is given in points: GLFW multiplies it by the scale of the monitor the window opens
  // on, and on Windows follows the size the system suggests when the window changes monitor.
  glfwWindowHint(GLFW_SCALE_TO_MONITOR, GLFW_TRUE);
  GLFWwindow* fenetre = glfwCreateWindow(options.largeur, options.hauteur, options.titre.c_str(), nullptr, nullptr);
  if (fenetre == nullptr) return nullptr;
  limiter_taille_fenetre(fenetre, options, echelle_fenetre(fenetre));
  GLFWimage image{icone.largeur, icone.hauteur, const_cast<unsigned char*>(icone.rgba.data())};
  glfwSetWindowIcon(fenetre, 1, &image);
  return fenetre;
}

namespace {

// Below 100 % text would no longer be readable at the sizes chosen for it; beyond 300 % the
// fonts' texture would outgrow what the renderer is sure to take.
float borner_echelle(float x) { return x >= 1.f ? std::min(x, 3.f) : 1.f; }

}  // namespace

float echelle_fenetre(GLFWwindow* fenetre) {
  float x = 1.f, y = 1.f;
  glfwGetWindowContentScale(fenetre, &x, &y);
  return borner_echelle(x);
}

void limiter_taille_fenetre(GLFWwindow* fenetre, const OptionsFenetre& options, float echelle) {
  // The window's coordinates are the screen's pixels on Windows and X11; elsewhere they may
  // already be points, the framebuffer alone having the pixels.
  int l = 0, h = 0, pl = 0, ph = 0;
  glfwGetWindowSize(fenetre, &l, &h);
  glfwGetFramebufferSize(fenetre, &pl, &ph);
  const float par_point = (l > 0 && pl > 0) ? echelle * static_cast<float>(l) / static_cast<float>(pl) : echelle;
  glfwSetWindowSizeLimits(fenetre, static_cast<int>(std::ceil(options.largeur_min * par_point - 0.01f)),
                          static_cast<int>(std::ceil(options.hauteur_min * par_point - 0.01f)), GLFW_DONT_CARE,
                          GLFW_DONT_CARE);
}

namespace {

struct SuiviEchelle {
  OptionsFenetre options;
  void (*changement)(GLFWwindow*) = nullptr;
};
SuiviEchelle g_suivi_echelle;  // one window per process

}  // namespace

void suivre_echelle_fenetre(GLFWwindow* fenetre, const OptionsFenetre& options, void (*changement)(GLFWwindow*)) {
  g_suivi_echelle = {options, changement};
  glfwSetWindowContentScaleCallback(fenetre, [](GLFWwindow* f, float x, float) {
    limiter_taille_fenetre(f, g_suivi_echelle.options, borner_echelle(x));
    if (g_suivi_echelle.changement != nullptr) g_suivi_echelle.changement(f);
  });
}

bool capturer_fenetre(GLFWwindow* fenetre, const char* chemin) {
  int l = 0, h = 0;
  glfwGetFramebufferSize(fenetre, &l, &h);
  if (l <= 0 || h <= 0) return false;
  std::vector<unsigned char> pixels(static_cast<std::size_t>(l) * static_cast<std::size_t>(h) * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadBuffer(GL_BACK);
  glReadPixels(0, 0, l, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  stbi_flip_vertically_on_write(1);
  return stbi_write_png(chemin, l, h, 4, pixels.data(), l * 4) != 0;
}
