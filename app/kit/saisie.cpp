#include "app/kit/saisie.hpp"

#include <algorithm>

#include "app/kit/champs.hpp"
#include "noyau/base/memoire_travail.hpp"

namespace {

struct EtatDesSaisies {
  std::vector<SaisieEnCours> saisies;  // in the order their fields first noted them
  int trame_fin = -1;                  // the frame the last typing ended in
  uint32_t fins = 0;                   // ends of typings asked so far
};

// For the toolkit context in use: tests create and drop contexts, and a new one starts afresh.
// The texts are the dossier's: wiped with the working memory when it closes or locks.
EtatDesSaisies& etat() {
  thread_local Travail<EtatDesSaisies> travail;
  thread_local ImGuiContext* contexte = nullptr;
  if (contexte != ImGui::GetCurrentContext()) {
    *travail = EtatDesSaisies{};
    contexte = ImGui::GetCurrentContext();
  }
  return *travail;
}

// The field drew the typing in this frame or the last.
bool recente(const SaisieEnCours& s) { return s.trame + 1 >= ImGui::GetFrameCount(); }

SaisieEnCours* trouver(ImGuiID id) {
  for (SaisieEnCours& s : etat().saisies) {
    if (s.id == id) return &s;
  }
  return nullptr;
}

void effacer_texte(SaisieEnCours& s) { std::fill(s.texte.begin(), s.texte.end(), '\0'); }

}  // namespace

void noter_saisie(ImGuiID id, std::string_view champ, std::string_view texte, EtatSaisie etat_saisie, bool lisible,
                  bool donnee, std::string_view forme, std::string_view raison) {
  SaisieEnCours* s = trouver(id);
  if (s == nullptr) {
    etat().saisies.emplace_back();
    s = &etat().saisies.back();
    s->id = id;
  }
  s->champ.assign(champ);
  if (s->texte != texte) {
    effacer_texte(*s);
    s->texte.assign(texte);
  }
  s->forme.assign(forme);
  s->raison.assign(raison);
  s->etat = etat_saisie;
  s->lisible = lisible;
  s->donnee = donnee;
  s->trame = ImGui::GetFrameCount();
}

void oublier_saisie(ImGuiID id) {
  auto& saisies = etat().saisies;
  for (auto i = saisies.begin(); i != saisies.end(); ++i) {
    if (i->id != id) continue;
    if (recente(*i)) etat().trame_fin = ImGui::GetFrameCount();
    effacer_texte(*i);
    saisies.erase(i);
    return;
  }
}

bool fin_de_saisie_demandee(ImGuiID id) {
  SaisieEnCours* s = id != 0 ? trouver(id) : nullptr;
  if (s == nullptr || !s->fin_demandee) return false;
  s->fin_demandee = false;
  return true;
}

bool fin_de_saisies_depuis(uint32_t& vue) {
  const uint32_t fins = etat().fins;
  if (vue == fins) return false;
  vue = fins;
  return true;
}

const SaisieEnCours* saisie_du_champ(ImGuiID id) {
  const SaisieEnCours* s = trouver(id);
  return s != nullptr && recente(*s) ? s : nullptr;
}

std::vector<const SaisieEnCours*> saisies_en_cours() {
  std::vector<const SaisieEnCours*> r;
  for (const SaisieEnCours& s : etat().saisies) {
    if (recente(s)) r.push_back(&s);
  }
  return r;
}

bool saisie_a_enregistrer() {
  return std::any_of(etat().saisies.begin(), etat().saisies.end(),
                     [](const SaisieEnCours& s) { return recente(s) && s.donnee; });
}

bool saisie_lisible_a_enregistrer() {
  return std::any_of(etat().saisies.begin(), etat().saisies.end(),
                     [](const SaisieEnCours& s) { return recente(s) && s.donnee && s.lisible; });
}

bool saisie_sous_la_main() {
  return etat().trame_fin == ImGui::GetFrameCount() ||
         std::any_of(etat().saisies.begin(), etat().saisies.end(), [](const SaisieEnCours& s) { return recente(s); });
}

bool terminer_saisies(bool donnees_seules) {
  EtatDesSaisies& e = etat();
  ++e.fins;
  bool demandee = false;
  for (SaisieEnCours& s : e.saisies) {
    if (!recente(s) || s.etat != EtatSaisie::EnCours || (donnees_seules && !s.donnee)) continue;
    s.fin_demandee = true;
    demandee = true;
  }
  return demandee;
}

bool fin_de_saisie_en_attente() {
  return std::any_of(etat().saisies.begin(), etat().saisies.end(),
                     [](const SaisieEnCours& s) { return recente(s) && s.fin_demandee; });
}

const SaisieEnCours* saisie_refusee(bool donnees_seules) {
  for (const SaisieEnCours& s : etat().saisies) {
    if (recente(s) && s.etat == EtatSaisie::Refusee && (s.donnee || !donnees_seules)) return &s;
  }
  return nullptr;
}

void balayer_saisies() {
  auto& saisies = etat().saisies;
  for (auto i = saisies.begin(); i != saisies.end();) {
    if (recente(*i)) {
      ++i;
      continue;
    }
    // Its field was left unseen (its screen gone): the text was not taken, and the user is told.
    if (i->donnee) {
      noter_saisie_rejetee(i->champ, i->texte, i->forme,
                           i->lisible ? std::string_view("la saisie a été interrompue") : std::string_view(i->raison));
    }
    effacer_texte(*i);
    i = saisies.erase(i);
  }
}

void effacer_saisies() {
  EtatDesSaisies& e = etat();
  for (SaisieEnCours& s : e.saisies) effacer_texte(s);
  e.saisies.clear();
}

RefusDeSaisie refus_de_saisie(const SaisieEnCours& saisie, std::string_view debut, std::string_view conseil) {
  RefusDeSaisie r;
  r.message.assign(debut);
  r.message += texte_saisie_refusee(saisie);
  r.message += conseil;
  r.champ = saisie.id;
  return r;
}

bool refus_de_saisie_tient(ImGuiID champ) { return saisie_du_champ(champ) != nullptr; }

std::string texte_saisie_refusee(const SaisieEnCours& saisie) {
  std::string texte = "« " + saisie.texte + " » ne se lit pas";
  if (!saisie.champ.empty()) texte += " dans « " + saisie.champ + " »";
  if (!saisie.raison.empty()) {
    texte += " (" + saisie.raison + ")";
  } else if (!saisie.forme.empty()) {
    texte += " (forme attendue : " + saisie.forme + ")";
  }
  return texte;
}
