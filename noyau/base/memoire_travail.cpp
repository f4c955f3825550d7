#include "noyau/base/memoire_travail.hpp"

#include "noyau/base/ouvriers.hpp"

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// This thread's buffers. Made at the first registration, which a buffer does while it is being
// made: the list is complete before the buffer, so it ends after every buffer of the thread.
std::vector<std::pair<void*, MemoireTravail::Oubli>>& inscrits() {
  thread_local std::vector<std::pair<void*, MemoireTravail::Oubli>> liste;
  return liste;
}

}  // namespace

void MemoireTravail::inscrire(void* objet, Oubli oubli) { inscrits().emplace_back(objet, oubli); }

void MemoireTravail::retirer(void* objet) {
  auto& liste = inscrits();
  std::erase_if(liste, [&](const auto& e) { return e.first == objet; });
}

void MemoireTravail::oublier() {
  for (const auto& [objet, oubli] : inscrits()) oubli(objet);
}

void oublier_memoire_travail() {
  MemoireTravail::oublier();
  oublier_memoire_des_fils_de_calcul();
}
