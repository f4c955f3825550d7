#pragma once
// Headless frames for the benchmarks of the screens: a toolkit context without a window, with
// the program's fonts and light theme, the size of the program's window; each frame draws one
// screen at the width of the central area.
#include <imgui.h>

#include "app/kit/outils.hpp"
#include "app/kit/theme.hpp"

class ContexteSansFenetre {
 public:
  ContexteSansFenetre() {
    charger_polices(atlas_);
    unsigned char* pixels = nullptr;
    int l = 0, h = 0;
    atlas_.GetTexDataAsRGBA32(&pixels, &l, &h);
    contexte_ = ImGui::CreateContext(&atlas_);
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.DisplaySize = ImVec2(1320.f, 860.f);
    io.DeltaTime = 1.f / 60.f;
    io.FontDefault = police(StyleTexte::Corps);
    appliquer_theme(false);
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
