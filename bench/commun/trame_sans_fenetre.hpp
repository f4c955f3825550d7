#pragma once
// Headless frames for the benchmarks of the screens: a toolkit context without a window, with
// the program's fonts and light theme, the size of the program's window; each frame draws one
// screen at the width of the central area.
#include <imgui.h>

#include "app/kit/outils.hpp"
#include "app/kit/theme.hpp"

// The program's fonts baked into `atlas`, its texture made as a renderer would ask for it.
inline void cuire_atlas(ImFontAtlas& atlas) {
  charger_polices(atlas);
  unsigned char* pixels = nullptr;
  int l = 0, h = 0;
  atlas.GetTexDataAsRGBA32(&pixels, &l, &h);
}

// A new current toolkit context on `atlas` (baked), no settings file, a display of `taille`
// points, 60 frames a second, the program's body font and light theme.
inline ImGuiContext* creer_contexte_sans_fenetre(ImFontAtlas& atlas, ImVec2 taille = ImVec2(1320.f, 860.f)) {
  ImGuiContext* contexte = ImGui::CreateContext(&atlas);
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;
  io.DisplaySize = taille;
  io.DeltaTime = 1.f / 60.f;
  io.FontDefault = police(StyleTexte::Corps);
  appliquer_theme(false);
  return contexte;
}

class ContexteSansFenetre {
 public:
  ContexteSansFenetre() {
    cuire_atlas(atlas_);
    contexte_ = creer_contexte_sans_fenetre(atlas_);
  }
  ~ContexteSansFenetre() { ImGui::DestroyContext(contexte_); }

  template <class F>
  void trame(F&& ecran) {
    ImGui::NewFrame();
    ImGui::SetNextWindowPos(ImVec2(0.f, 0.f));
    ImGui::SetNextWindowSize(ImGui::GetIO().DisplaySize);
    ImGui::Begin("##banc", nullptr, ImGuiWindowFlags_NoDecoration);
    {
      LimiteLargeur limite(1040.f);
      ecran();
    }
    ImGui::End();
    ImGui::Render();
  }

 private:
  ImFontAtlas atlas_;
  ImGuiContext* contexte_ = nullptr;
};
