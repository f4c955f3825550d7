#ifdef _WIN32
#include "app/plateforme/windows.hpp"

// The shutdown block reason needs Windows Vista or later.
#ifndef _WIN32_WINNT
#define _WIN32_WINNT 0x0601
#endif
#include <windows.h>

#include <atomic>

#define GLFW_EXPOSE_NATIVE_WIN32
#include <GLFW/glfw3.h>
#include <GLFW/glfw3native.h>

#include "app/plateforme/fin_session.hpp"

namespace {

// The published pair: the flags, and the window with its previous procedure. Written once on
// the GUI thread before the procedure is replaced; the procedure runs on that same thread.
struct Publication {
  PartageFenetre* partage = nullptr;
  HWND fenetre = nullptr;
  GLFWwindow* glfw = nullptr;
  WNDPROC precedente = nullptr;
};
Publication g_publication;
std::atomic<bool> g_publiee{false};
std::atomic<bool> g_theme_a_relire{false};

constexpr wchar_t RAISON[] = L"Enregistrement du dossier de suivi";

LRESULT CALLBACK procedure_fenetre(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_QUERYENDSESSION && g_publiee.load() && g_publication.partage != nullptr &&
      refuser_fin_de_session(*g_publication.partage)) {
    ShutdownBlockReasonCreate(hwnd, RAISON);
    return 0;  // the session may not end now: the next frame saves, then closes the window
  }
  if (message == WM_SETTINGCHANGE && lparam != 0 &&
      lstrcmpW(reinterpret_cast<LPCWSTR>(lparam), L"ImmersiveColorSet") == 0) {
    g_theme_a_relire.store(true);
    reveiller_boucle();
  }
  if (message == WM_DPICHANGED && g_publication.glfw != nullptr) {
    // GLFW moves the window to the rectangle Windows suggests for the new scale, then tells
    // the shell, which sets the minimum size for that scale. Until then the minimum is in
    // pixels of the old scale: moving to a screen of a lower scale, it would stop the window
    // short of the suggested size. It is lifted first.
    glfwSetWindowSizeLimits(g_publication.glfw, GLFW_DONT_CARE, GLFW_DONT_CARE, GLFW_DONT_CARE, GLFW_DONT_CARE);
  }
  if (g_publication.precedente != nullptr)
    return CallWindowProcW(g_publication.precedente, hwnd, message, wparam, lparam);
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

}  // namespace

bool installer_garde_fenetre(GLFWwindow* fenetre, PartageFenetre& partage) {
  HWND hwnd = glfwGetWin32Window(fenetre);
  if (hwnd == nullptr) return false;
  bool attendu = false;
  if (!g_publiee.compare_exchange_strong(attendu, true)) return false;  // published before
  g_publication.partage = &partage;
  g_publication.fenetre = hwnd;
  g_publication.glfw = fenetre;
  g_publication.precedente = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&procedure_fenetre)));
  return true;
}

void retirer_raison_fin_session() {
  if (g_publiee.load() && g_publication.fenetre != nullptr) ShutdownBlockReasonDestroy(g_publication.fenetre);
}

std::optional<bool> theme_sombre_windows() {
  DWORD valeur = 1;
  DWORD taille = sizeof valeur;
  const LSTATUS r = RegGetValueW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
                                 L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &valeur, &taille);
  if (r != ERROR_SUCCESS) return std::nullopt;
  return valeur == 0;
}

bool theme_windows_a_relire() { return g_theme_a_relire.exchange(false); }

#endif
