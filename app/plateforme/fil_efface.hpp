#pragma once
// A thread whose stack is wiped once it has ended. What runs on it (reading a workbook or a
// backup to take over, writing the export's workbook) leaves the texts it handled in its frames
// and in the buffers it kept on its stack; the window's thread, which runs everything else,
// wipes only the area below the frame that closes the dossier, and a work run from a shallower
// frame left its texts above it.
//
// On Linux the thread runs on a stack the program maps for it: once the thread is joined, every
// page of it the work reached is overwritten with zeros, then the mapping goes back to the
// system. Elsewhere (Windows) the thread overwrites the area below its first frame as it ends.
#include <exception>
#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

class FilPileEffacee {
 public:
  FilPileEffacee() = default;
  // Starts `travail` on a new thread. Throws `std::system_error` when none can be started,
  // as `std::thread` does; an exception leaving `travail` ends the program, as there.
  explicit FilPileEffacee(std::function<void()> travail);
  FilPileEffacee(const FilPileEffacee&) = delete;
  FilPileEffacee& operator=(const FilPileEffacee&) = delete;
  FilPileEffacee(FilPileEffacee&& o) noexcept : etat_(std::exchange(o.etat_, nullptr)) {}
  // Waits for its own thread first.
  FilPileEffacee& operator=(FilPileEffacee&& o) noexcept;
  ~FilPileEffacee() { join(); }

  bool joinable() const { return etat_ != nullptr; }
  // Waits for the end of the work; its stack is wiped and given back. Nothing when none runs.
  void join() noexcept;

 private:
  struct Etat;
  Etat* etat_ = nullptr;
};

// For the tests that look for what a work left in the process's memory: from
// `garder_piles_effacees(true)` on, the stack of each thread joined is wiped as always but stays
// mapped, so that a reading of the whole memory finds there whatever the wipe missed (once
// unmapped, nothing can be found there, wiped or not); `garder_piles_effacees(false)` gives
// them back. Nothing elsewhere than on Linux: the stack is the system's.
void garder_piles_effacees(bool garder);

// Runs `travail` on a `FilPileEffacee` and waits for it; false when no thread could be started
// (the work did not run).
bool executer_sur_pile_effacee(const std::function<void()>& travail);

// Runs `f` on a `FilPileEffacee`, waits for it and gives its result; an exception it throws is
// thrown again here. When no thread can be started, `f` runs on the calling thread: the work
// is done all the same.
template <class F>
std::invoke_result_t<F&> sur_pile_effacee(F&& f) {
  using R = std::invoke_result_t<F&>;
  std::exception_ptr erreur;
  if constexpr (std::is_void_v<R>) {
    const bool lance = executer_sur_pile_effacee([&] {
      try {
        f();
      } catch (...) {
        erreur = std::current_exception();
      }
    });
    if (!lance) return f();
    if (erreur) std::rethrow_exception(erreur);
  } else {
    std::optional<R> r;
    const bool lance = executer_sur_pile_effacee([&] {
      try {
        r.emplace(f());
      } catch (...) {
        erreur = std::current_exception();
      }
    });
    if (!lance) return f();
    if (erreur) std::rethrow_exception(erreur);
    return std::move(*r);
  }
}
