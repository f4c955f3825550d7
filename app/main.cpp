// Dozar Kavel: the window and its frame loop (app/boucle.hpp).
#include "app/boucle.hpp"
#include "app/fin_session.hpp"

int main() {
#ifndef _WIN32
  // Before any thread exists (the graphics driver starts some): the end-of-session signals
  // must reach only the thread that waits for them.
  bloquer_signaux_fin_session();
#endif
  return executer_programme();
}
