#pragma once
// A few threads kept for the whole life of the program that take parts of one computation side
// by side: the data-quality pass every frame, the opening of a dossier. Spawning threads for
// each frame would cost more than it saves; these wait, asleep, between two computations.
//
// The caller's thread takes part: with `n` tasks and `k` threads it runs tasks too, and it
// returns only when every task has ended, so the tasks may use anything of the caller's that
// lives through the call. A call made while the threads are busy with another computation (from
// another thread, or from inside a task) runs its tasks one after the other on the calling
// thread: same result, no waiting on each other.
//
// There are as many threads, the caller's included, as processors this process may run on, up to
// four: none of the pool's own on one processor. On a busy machine a woken thread may reach a
// processor only once the caller has done everything, or be stopped in the middle of a task
// while the caller waits for it; after a run of computations that the woken threads did not
// shorten, fewer are woken (`nombre_fils_de_calcul` says how many take part, and the
// computations split in that many parts), and one more is tried again now and then.
//
// Each thread keeps its own working memory (`Travail`) from one computation to the next:
// `oublier_memoire_travail` wipes theirs too.
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <span>
#include <type_traits>
#include <utility>

// The processors this process may run on (its CPU set), which the platform layer reads and gives
// here at the start of the program, before its first computation. Until then, every processor
// of the machine is counted. Given again later, it takes effect from the next computation.
void regler_processeurs_disponibles(std::size_t processeurs);

// The threads that run a computation's tasks now, the caller's included (1 on one processor,
// and while the machine is too busy for the others to help).
std::size_t nombre_fils_de_calcul();

// Runs `taches[0…n)` side by side and returns once they have all ended. When tasks throw, the
// exception of the first of them in task order is thrown here, after every task has ended.
void en_parallele(std::span<const std::function<void()>> taches);

template <class... F>
  requires(std::is_invocable_v<F&> && ...)
void en_parallele(F&&... f) {
  const std::function<void()> taches[] = {std::function<void()>(std::forward<F>(f))...};
  en_parallele(std::span<const std::function<void()>>(taches));
}

// `f(k, debut, fin)` on `tranches` consecutive slices of [0, n) of about equal size (slice `k`
// runs from `debut` to `fin`), side by side. Fewer slices when `n` is small.
void par_tranches(std::size_t n, std::size_t tranches,
                  const std::function<void(std::size_t, std::size_t, std::size_t)>& f);

// Every pool thread wipes and empties its working memory; returns when they all have. Called by
// `oublier_memoire_travail`.
void oublier_memoire_des_fils_de_calcul();

// ---- How many threads are woken, the rule on its own ------------------------------------------

// Whether the threads woken for a computation shortened it. The caller's own tasks (`miennes`,
// done in `travail`) tell how long the woken threads' ones (`leurs`) would have taken it: there
// was a gain when it waited for them (`attente`, once its own were done) less than that, or when
// they took every task.
bool calcul_a_gagne(std::size_t miennes, std::size_t leurs, std::chrono::nanoseconds travail,
                    std::chrono::nanoseconds attente);

// The pool's threads woken for a computation, from the outcome of the ones before: after a run of
// computations with no gain, one fewer (the computations then split in fewer parts); with fewer
// than the processors allow, one more is tried again now and then, kept only if it gains at once,
// so that the threads come back when the machine is free again.
struct RegleDesFils {
  // Consecutive computations without gain before one fewer thread is woken.
  static constexpr unsigned SANS_GAIN_AVANT_RETRAIT = 8;
  // Computations run with fewer threads than the processors allow before one more is tried.
  static constexpr unsigned CALCULS_AVANT_ESSAI = 512;

  std::size_t possibles = 0;  // the pool's threads the processors allow
  std::size_t actifs = 0;     // the pool's threads woken for a computation
  unsigned sans_gain = 0;
  unsigned depuis_changement = 0;

  // All the threads the processors allow, woken from now on.
  void regler(std::size_t fils_possibles);
  // A computation shared with the woken threads ended, with a gain or not.
  void apres_calcul_partage(bool gain);
  // A computation that had something to share ran on the caller alone (no thread woken).
  void apres_calcul_seul();
};

// Whether the threads woken for a computation shortened it, judged from what its caller
// measured (the arguments of `calcul_a_gagne`, which is the program's measure).
using MesureDuGain = std::function<bool(std::size_t miennes, std::size_t leurs, std::chrono::nanoseconds travail,
                                        std::chrono::nanoseconds attente)>;

// A pool of threads that follows the rule above from the outcomes `mesure` gives its shared
// computations. The functions at the top run the program's computations on one of them, made at
// the first computation and never destroyed, that judges with `calcul_a_gagne`; the tests make
// their own to drive the rule through real threads with outcomes they choose.
class PoolDeCalcul {
 public:
  // As many threads, the caller's included, as `processeurs`, up to four.
  explicit PoolDeCalcul(std::size_t processeurs, MesureDuGain mesure = calcul_a_gagne);
  // Waits for its threads to end: no computation may be running on it.
  ~PoolDeCalcul();
  PoolDeCalcul(const PoolDeCalcul&) = delete;
  PoolDeCalcul& operator=(const PoolDeCalcul&) = delete;

  // As `regler_processeurs_disponibles`, `nombre_fils_de_calcul`, `en_parallele` and
  // `oublier_memoire_des_fils_de_calcul` do for the program's pool.
  void regler(std::size_t processeurs);
  std::size_t nombre() const;
  void executer(std::span<const std::function<void()>> taches);
  void oublier();
  // How many calls to a computation its threads answered since it was made, each counted by the
  // thread that answers it as it wakes, the computation still running or already ended: a thread
  // called may reach a processor only after the computation ended, when nothing else shows it was
  // called. Returns once every thread called has answered. The tests count the calls.
  std::size_t appels_des_fils() const;

 private:
  class Etat;
  std::unique_ptr<Etat> etat_;
};
