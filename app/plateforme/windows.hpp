#pragma once
// Windows pieces of the shell: the subclassed window procedure that guards the end of the
// session and lets the window follow a change of scale, and the desktop's light or dark
// preference. Compiled only for Windows.
#ifdef _WIN32
#include <optional>

struct GLFWwindow;
struct PartageFenetre;

// Publishes, once per process, the shared flags where the window procedure finds them, and
// only on that first publication replaces the window's procedure (keeping the previous one
// for chaining). Returns whether the window is now guarded.
bool installer_garde_fenetre(GLFWwindow* fenetre, PartageFenetre& partage);

// Withdraws the end-of-session reason registered on the guarded window, if any.
void retirer_raison_fin_session();

// The "apps use light theme" preference of the current user: true for dark, nothing when it
// cannot be read.
std::optional<bool> theme_sombre_windows();
// True once after the system announced a change of colour settings.
bool theme_windows_a_relire();
#endif
