#pragma once
// Files compiled into the program (app/polices/): the two static instances of the interface
// font, the fallback and monospace faces, and the window icon.
#include <span>

std::span<const unsigned char> ressource_rubik_400();
std::span<const unsigned char> ressource_rubik_600();
std::span<const unsigned char> ressource_rubik_ext_400();
std::span<const unsigned char> ressource_rubik_ext_600();
std::span<const unsigned char> ressource_dejavu_repli();
std::span<const unsigned char> ressource_dejavu_mono();
std::span<const unsigned char> ressource_icone();
