// Dozar Kavel: the window and its frame loop (app/coquille/boucle.hpp).
#include "app/coquille/boucle.hpp"
#include "app/plateforme/fin_session.hpp"
#include "app/plateforme/processeurs.hpp"

int main() {
#ifndef _WIN32
  // Before any thread exists (the graphics driver starts some): the end-of-session signals
  // must reach only the thread that waits for them.
  bloquer_signaux_fin_session();
#endif
  // The computation threads as many as the processors this process may use.
  regler_fils_de_calcul_sur_le_processus();
  return executer_programme();
}
