// Sends the program's window the query Windows sends when the user logs off or shuts down,
// the way the system does (from another process, waiting for the answer), and prints each
// answer: "refusée" when the window answered 0 (the session may not end now), "acceptée"
// otherwise. The query is sent again every 200 ms until the window accepts it or is gone
// ("fermée"); at most 30 seconds. With "fermer", asks the window to close instead, as its
// close box does.
//   fin-session [fermer]
// Exit status 0 when a window was found and the exchange ended, 1 otherwise.
#include <windows.h>

#include <cstdio>
#include <cstring>

namespace {

// The window of a program made with the toolkit's window library (its window class).
HWND fenetre_du_programme() { return FindWindowW(L"GLFW30", nullptr); }

}  // namespace

int main(int argc, char** argv) {
  HWND fenetre = nullptr;
  for (int i = 0; i < 150 && fenetre == nullptr; ++i) {
    fenetre = fenetre_du_programme();
    if (fenetre == nullptr) Sleep(100);
  }
  if (fenetre == nullptr) {
    std::puts("aucune fenêtre");
    return 1;
  }
  if (argc == 2 && std::strcmp(argv[1], "fermer") == 0) return PostMessageW(fenetre, WM_CLOSE, 0, 0) ? 0 : 1;
  for (int i = 0; i < 150; ++i) {
    if (!IsWindow(fenetre)) {
      std::puts("fermée");
      return 0;
    }
    DWORD_PTR reponse = 0;
    if (SendMessageTimeoutW(fenetre, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF, SMTO_ABORTIFHUNG, 5000, &reponse) ==
        0) {
      // Gone meanwhile, or not answering.
      if (!IsWindow(fenetre)) continue;
      std::puts("sans réponse");
      return 1;
    }
    std::puts(reponse == 0 ? "refusée" : "acceptée");
    std::fflush(stdout);
    if (reponse != 0) return 0;
    Sleep(200);
  }
  return 1;
}
