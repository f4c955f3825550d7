#pragma once
// Working memory kept from one frame to the next: the thread-local buffers in which the pass,
// the figures and the daily screens hold rows, keys, names, dates and values of the open
// dossier, so that a frame allocates none of it again. Each such buffer is declared as a
// `Travail<T>`, reached through `*` and `->`, and `oublier_memoire_travail` overwrites
// with zeros every byte it holds (the object itself, its spare capacity, the blocks it
// allocated) and gives the memory back, when the dossier is closed or locked.
//
// The blocks a buffer allocated are wiped as the allocator takes them back, by the program's
// own release of memory (app/plateforme/memoire.hpp); the bytes inside the object itself (a
// short text kept in a string, the sizes of the lists) are wiped here.
//
// Per thread: a thread forgets its own buffers; the threads that share the computations
// (noyau/base/ouvriers.hpp) are asked to forget theirs at the same time.
#include <sodium.h>

#include <new>
#include <type_traits>

class MemoireTravail {
 public:
  using Oubli = void (*)(void*);
  // Called by `Travail` only.
  static void inscrire(void* objet, Oubli oubli);
  static void retirer(void* objet);
  // Every buffer of this thread, wiped and emptied; they are used again at the next frame.
  static void oublier();
};

// This thread's buffers and those of the computation threads.
void oublier_memoire_travail();

template <class T>
class Travail {
 public:
  Travail() {
    ::new (static_cast<void*>(&stockage_)) T();
    MemoireTravail::inscrire(this, &Travail::oublier);
  }
  ~Travail() {
    MemoireTravail::retirer(this);
    valeur().~T();
  }
  Travail(const Travail&) = delete;
  Travail& operator=(const Travail&) = delete;

  T& operator*() { return valeur(); }
  T* operator->() { return &valeur(); }

 private:
  T& valeur() { return *std::launder(reinterpret_cast<T*>(&stockage_)); }
  // The T destroyed (its blocks released, hence wiped), its own bytes wiped, a new empty T in
  // their place.
  static void oublier(void* objet) {
    Travail& t = *static_cast<Travail*>(objet);
    t.valeur().~T();
    sodium_memzero(&t.stockage_, sizeof(T));
    ::new (static_cast<void*>(&t.stockage_)) T();
  }

  alignas(T) unsigned char stockage_[sizeof(T)];
};
