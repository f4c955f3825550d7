#include "app/plateforme/fin_session.hpp"

#ifdef _WIN32
#include "app/plateforme/windows.hpp"
#else
#include <pthread.h>
#include <signal.h>

#include <thread>
#endif

namespace {
std::atomic<void (*)()> g_reveil{nullptr};
}

void definir_reveil(void (*reveil)()) { g_reveil.store(reveil); }

void reveiller_boucle() {
  if (auto r = g_reveil.load()) r();
}

bool refuser_fin_de_session(PartageFenetre& partage) {
  if (!partage.bloquer_fin_de_session.load()) return false;
  partage.raison_enregistree.store(true);
  partage.fin_de_session_demandee.store(true);
  reveiller_boucle();
  return true;
}

void publier_blocage(PartageFenetre& partage, bool bloquer) {
  partage.bloquer_fin_de_session.store(bloquer);
  if (!bloquer && partage.raison_enregistree.exchange(false)) {
#ifdef _WIN32
    retirer_raison_fin_session();
#endif
  }
}

#ifndef _WIN32

namespace {
sigset_t signaux_fin_session() {
  sigset_t s;
  sigemptyset(&s);
  sigaddset(&s, SIGTERM);
  sigaddset(&s, SIGHUP);
  return s;
}
}  // namespace

void bloquer_signaux_fin_session() {
  const sigset_t s = signaux_fin_session();
  pthread_sigmask(SIG_BLOCK, &s, nullptr);
}

struct GardeSignaux::Etat {
  PartageFenetre* partage;
  std::atomic<bool> arret{false};
  std::thread fil;
};

GardeSignaux::GardeSignaux(PartageFenetre& partage) : etat_(new Etat) {
  etat_->partage = &partage;
  // The waiting thread inherits the mask: the signals must be blocked in it for sigwait.
  bloquer_signaux_fin_session();
  Etat* e = etat_;
  e->fil = std::thread([e] {
    const sigset_t s = signaux_fin_session();
    for (;;) {
      int signal = 0;
      if (sigwait(&s, &signal) != 0) continue;
      if (e->arret.load()) return;
      // Unlike Windows, the system does not ask first: the session is ending. Whatever is
      // unsaved is saved by the next frame, then the window closes.
      e->partage->fin_de_session_demandee.store(true);
      reveiller_boucle();
    }
  });
}

GardeSignaux::~GardeSignaux() {
  etat_->arret.store(true);
  pthread_kill(etat_->fil.native_handle(), SIGTERM);  // wakes our own waiting thread only
  etat_->fil.join();
  delete etat_;
}

#endif
