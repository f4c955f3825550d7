#pragma once
// The end-of-session guard. When the user logs off or the machine shuts down while the open
// dossier has unsaved changes, the program must neither lose them nor ask a question nobody
// will answer: the end of the session is refused once, the next frame saves the dossier, and
// the window closes.
//
// The system side (a window procedure on Windows, a signal thread elsewhere) and the frame
// loop share only these atomic flags and a repaint request; neither touches `Appli`.
#include <atomic>

struct PartageFenetre {
  // Written every frame by the frame loop: unsaved changes, and quitting not confirmed.
  std::atomic<bool> bloquer_fin_de_session{false};
  // Raised by the system side, taken (read and reset at once) by the frame loop.
  std::atomic<bool> fin_de_session_demandee{false};
  // A reason for refusing the end of the session is registered with the system.
  std::atomic<bool> raison_enregistree{false};
};

// The reason the system shows while the end of the session waits for the save.
inline constexpr const char* RAISON_BLOCAGE_FIN_SESSION = "Enregistrement du dossier de suivi";

// The system asks whether the session may end. Returns true when it must be refused now: then
// the reason is registered (by the caller, on the window) and the save is requested. When
// nothing is unsaved the answer is false and the session ends as without the guard.
bool refuser_fin_de_session(PartageFenetre& partage);

// Publishes, every frame, whether the end of the session must be blocked. When the block goes
// back to false after a reason was registered, the reason is withdrawn at once (the save
// succeeded, or the changes were dropped), so the system no longer shows it.
void publier_blocage(PartageFenetre& partage, bool bloquer);

// How the system side wakes the frame loop (a repaint request). Set once by the program;
// nothing happens while it is not set.
void definir_reveil(void (*reveil)());
void reveiller_boucle();

#ifndef _WIN32
// Elsewhere than on Windows, the end of the session arrives as SIGTERM or SIGHUP. Those signals
// are blocked in every thread (call `bloquer_signaux_fin_session` first thing in `main`, before
// any thread exists) and taken by one thread that raises the save request and wakes the loop:
// the next frame saves the dossier when it has unsaved changes, then asks the window to close.
void bloquer_signaux_fin_session();

class GardeSignaux {
 public:
  explicit GardeSignaux(PartageFenetre& partage);
  ~GardeSignaux();
  GardeSignaux(const GardeSignaux&) = delete;
  GardeSignaux& operator=(const GardeSignaux&) = delete;

 private:
  struct Etat;
  Etat* etat_;
};
#endif
