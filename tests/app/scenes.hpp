#pragma once
// The scenes of the program that the smoke test draws in a real window (tests/fumee/) and that
// the check of what is visible draws headless (test_rien_coupe.cpp): every screen and the
// states worth looking at. A screen added to the program adds its scene to the table in
// scenes.cpp (set up `Appli` as the screen needs it; the frames are drawn by the application's
// own hooks).
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/appli.hpp"

struct Scene {
  const char* nom;
  std::function<void(Appli&)> preparer;
  int hauteur = 0;  // a taller window than the program's, to see a whole long screen at once
  int largeur = 0;  // another width than the program's (980: the smallest window)
  // Done after the first frame, as a click would: the picture is then the frame the window
  // shows after that input (its two frames, and those asked at once after them).
  std::function<void(Appli&)> apres_premiere_trame = {};
};

std::span<const Scene> scenes();
// The scene of that name; none when there is no such scene.
const Scene* scene_nommee(std::string_view nom);
// The names of every scene, in the table's order: the parameters of a suite run once per scene.
std::vector<const char*> noms_des_scenes();
// A scene's name as a test's name ("fiche-ouverte" gives "fiche_ouverte").
std::string nom_de_test(std::string_view scene);
