// Draws one scene of the program in a real window (OpenGL, under a virtual X server in the
// smoke test) and writes its image, so that a person can look at screens and the smoke test
// can check colours.
//
//   fumee-scenes <scene> <clair|sombre> <image.png> [<largeur>]
//       the scene's window, or one of that width (980: the smallest window) and its height
//   fumee-scenes lot <clair|sombre> <folder> <scene>[@<largeur>]...
//       the same for each scene named, in one process, written as <folder>/<scene>-<theme>.png
//       (<scene>-<largeur>-<theme>.png with a width)
//   fumee-scenes verifier <image.png> <x> <y> <RRGGBB>     exit status 0 when the pixel matches
//   fumee-scenes fin-session <dossier.kvld> <code>
//       opens the dossier, changes it, prints "prêt" once a frame has run, then runs the real
//       window's frames until the application closes it (at most a minute): the end of the
//       session, sent by another process, must have it saved first. Exit status 0 when it
//       closed.
//
// The scenes are those of tests/app/scenes.cpp, which the headless check of what is visible
// draws too.
#include <GLFW/glfw3.h>
#include <backends/imgui_impl_glfw.h>
#include <backends/imgui_impl_opengl3.h>
#include <imgui.h>
#include <imgui_internal.h>
#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "app/coquille/boucle.hpp"
#include "app/operations/dossier_fichier.hpp"
#include "app/coquille/fenetre.hpp"
#include "app/plateforme/fin_session.hpp"
#include "app/plateforme/fichiers.hpp"
#include "app/kit/theme.hpp"
#include "tests/app/banc.hpp"
#include "tests/app/scenes.hpp"

namespace {

int verifier(const char* image, int x, int y, const char* hex) {
  int l = 0, h = 0, n = 0;
  unsigned char* p = stbi_load(image, &l, &h, &n, 3);
  if (p == nullptr) {
    std::fprintf(stderr, "image illisible : %s\n", image);
    return 1;
  }
  const unsigned long voulu = std::strtoul(hex, nullptr, 16);
  int code = 0;
  if (x < 0 || y < 0 || x >= l || y >= h) {
    std::fprintf(stderr, "%s : point (%d, %d) hors de l'image %dx%d\n", image, x, y, l, h);
    code = 1;
  } else {
    const unsigned char* px = p + (static_cast<std::size_t>(y) * l + x) * 3;
    const unsigned long lu = (unsigned long)px[0] << 16 | (unsigned long)px[1] << 8 | px[2];
    if (lu != voulu) {
      std::fprintf(stderr, "%s : (%d, %d) vaut %06lX au lieu de %06lX\n", image, x, y, lu, voulu);
      code = 1;
    }
  }
  stbi_image_free(p);
  return code;
}

// The window of the program with a dossier open and changed, its frames drawn by the
// application's hooks until they close it. Created as the program creates it, so that on
// Windows its procedure is replaced by the end-of-session guard.
int fin_de_session(const char* fichier, const char* code) {
  if (!glfwInit()) return 1;
  GLFWwindow* fenetre = creer_fenetre(options_fenetre(), icone_embarquee());
  if (fenetre == nullptr) return 1;
  glfwMakeContextCurrent(fenetre);
  ImGui::CreateContext();
  ImGui::GetIO().IniFilename = nullptr;
  ImGui_ImplGlfw_InitForOpenGL(fenetre, true);
  ImGui_ImplOpenGL3_Init("#version 330 core");
  ContexteCreation contexte;
  contexte.fenetre = fenetre;
  contexte.echelle = echelle_fenetre(fenetre);
  std::unique_ptr<Appli> appli = creer_appli(contexte);
  definir_reveil([] { glfwPostEmptyEvent(); });
  ouvrir_dossier(*appli, chemin_depuis_texte(fichier), TexteSecret(code));
  if (!appli->dossier_ouvert) {
    std::fprintf(stderr, "%s\n", appli->ouverture.erreur_ouverture.value_or("").c_str());
    return 1;
  }
  appli->dossier.structure.nom += " (modifié)";

  HoteBanc hote;
  for (int trame = 0; trame < 600 && !hote.fermee; ++trame) {
    glfwWaitEventsTimeout(0.1);
    hote.debut_trame(false);
    dessiner_trame(fenetre, *appli, hote);
    glfwSwapBuffers(fenetre);
    hote.fin_trame();
    if (trame == 0) {
      std::puts("prêt");
      std::fflush(stdout);
    }
  }
  en_sortie(*appli);
  definir_reveil(nullptr);
  liberer_texture_polices();
  ImGui_ImplOpenGL3_Shutdown();
  ImGui_ImplGlfw_Shutdown();
  ImGui::DestroyContext();
  glfwDestroyWindow(fenetre);
  glfwTerminate();
  return hote.fermee ? 0 : 1;
}

// Draws a scene in a window of its own, as the program draws its frames, and writes its image.
int image_de_scene(const Scene& scene, bool sombre, const char* image, int largeur) {
  OptionsFenetre options = options_fenetre();
  if (scene.hauteur > 0) options.hauteur = scene.hauteur;
  if (scene.largeur > 0) options.largeur = scene.largeur;
  if (largeur > 0) options.largeur = largeur;
  GLFWwindow* fenetre = creer_fenetre(options, icone_embarquee());
  if (fenetre == nullptr) return 1;
  glfwMakeContextCurrent(fenetre);
  ImGui::CreateContext();
  ImGui::GetIO().IniFilename = nullptr;
  ImGui_ImplGlfw_InitForOpenGL(fenetre, true);
  ImGui_ImplOpenGL3_Init("#version 330 core");
  ContexteCreation contexte;
  contexte.echelle = echelle_fenetre(fenetre);
  std::unique_ptr<Appli> appli = creer_appli(contexte);
  appliquer_theme(sombre);
  scene.preparer(*appli);

  HoteBanc hote;
  // The pixels of the last frame captured, written once at the end (encoding is slow).
  std::vector<unsigned char> pixels;
  int l = 0, h = 0;
  const auto trame = [&](bool capturer) {
    glfwPollEvents();
    hote.debut_trame(false);
    dessiner_trame(fenetre, *appli, hote);
    if (capturer) {
      glfwGetFramebufferSize(fenetre, &l, &h);
      pixels.assign(static_cast<std::size_t>(std::max(0, l)) * static_cast<std::size_t>(std::max(0, h)) * 4, 0);
      glPixelStorei(GL_PACK_ALIGNMENT, 1);
      glReadBuffer(GL_BACK);
      glReadPixels(0, 0, l, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    }
    glfwSwapBuffers(fenetre);
    hote.fin_trame();
  };
  if (scene.apres_premiere_trame) {
    // The frames the program's loop draws for an input: this one and the next, then one more
    // each time a frame asks to be drawn again at once.
    // The picture is taken of each of them: the last one stays, the frame the user sees.
    trame(false);
    scene.apres_premiere_trame(*appli);
    trame(true);
    for (int n = 2; n < 10 && hote.repeinte && *hote.repeinte <= 0.0; ++n) trame(true);
  } else {
    for (int t = 0; t < 4; ++t) trame(t == 3);
  }
  int code = 0;
  stbi_flip_vertically_on_write(1);
  if (l <= 0 || h <= 0 || stbi_write_png(image, l, h, 4, pixels.data(), l * 4) == 0) code = 1;
  appli.reset();
  liberer_texture_polices();
  ImGui_ImplOpenGL3_Shutdown();
  ImGui_ImplGlfw_Shutdown();
  ImGui::DestroyContext();
  glfwDestroyWindow(fenetre);
  return code;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 6 && std::strcmp(argv[1], "verifier") == 0)
    return verifier(argv[2], std::atoi(argv[3]), std::atoi(argv[4]), argv[5]);
  if (argc == 4 && std::strcmp(argv[1], "fin-session") == 0) return fin_de_session(argv[2], argv[3]);
  const bool lot = argc >= 4 && std::strcmp(argv[1], "lot") == 0;
  if (!lot && argc != 4 && argc != 5) {
    std::fputs("usage : fumee-scenes <scène> <clair|sombre> <image.png> [<largeur>]\n"
               "        fumee-scenes lot <clair|sombre> <dossier> <scène>[@<largeur>]...\n"
               "        fumee-scenes verifier <image.png> <x> <y> <RRGGBB>\n"
               "        fumee-scenes fin-session <dossier.kvld> <code>\n",
               stderr);
    return 2;
  }
  // What to draw: (scene, width, image).
  struct Image {
    const Scene* scene;
    int largeur;
    std::string chemin;
  };
  std::vector<Image> images;
  const bool sombre = std::strcmp(argv[2], "sombre") == 0;
  if (lot) {
    const std::string theme = argv[2];
    for (int i = 4; i < argc; ++i) {
      std::string nom = argv[i];
      int largeur = 0;
      std::string chemin = std::string(argv[3]) + "/" + nom;
      if (const std::size_t a = nom.find('@'); a != std::string::npos) {
        largeur = std::atoi(nom.c_str() + a + 1);
        chemin = std::string(argv[3]) + "/" + nom.substr(0, a) + "-" + nom.substr(a + 1);
        nom.erase(a);
      }
      images.push_back({scene_nommee(nom), largeur, chemin + "-" + theme + ".png"});
      if (images.back().scene == nullptr) {
        std::fprintf(stderr, "scène inconnue : %s\n", nom.c_str());
        return 2;
      }
    }
  } else {
    images.push_back({scene_nommee(argv[1]), argc == 5 ? std::atoi(argv[4]) : 0, argv[3]});
    if (images.back().scene == nullptr) {
      std::fprintf(stderr, "scène inconnue : %s\n", argv[1]);
      return 2;
    }
  }

  // One process for all of them: starting the OpenGL driver is most of the time an image takes.
  if (!glfwInit()) return 1;
  int code = 0;
  for (const Image& i : images) {
    if (image_de_scene(*i.scene, sombre, i.chemin.c_str(), i.largeur) != 0) {
      std::fprintf(stderr, "image non écrite : %s\n", i.chemin.c_str());
      code = 1;
    }
  }
  glfwTerminate();
  return code;
}
