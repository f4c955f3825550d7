#include "app/kit/saisie.hpp"

#include <algorithm>

namespace {

struct EtatDesSaisies {
  ImGuiContext* contexte = nullptr;
  SaisieEnCours saisie;
  ImGuiID fin_demandee = 0;  // the field that must end its typing at its next drawing
  int trame_fin = -1;        // the frame the last typing ended in
};

// For the toolkit context in use: tests create and drop contexts, and a new one starts afresh.
EtatDesSaisies& etat() {
  thread_local EtatDesSaisies e;
  if (e.contexte != ImGui::GetCurrentContext()) e = EtatDesSaisies{ImGui::GetCurrentContext(), {}, 0, -1};
  return e;
}

// The note still speaks of a field drawn in this frame or the last.
bool recente(const SaisieEnCours& s) {
  return s.etat != EtatSaisie::Aucune && s.trame + 1 >= ImGui::GetFrameCount();
}

}  // namespace

void noter_saisie(ImGuiID id, std::string_view champ, std::string_view texte, EtatSaisie etat_saisie, bool donnee,
                  std::string_view forme, std::string_view raison) {
  if (etat_saisie == EtatSaisie::Aucune) {
    oublier_saisie(id);
    return;
  }
  SaisieEnCours& s = etat().saisie;
  s.id = id;
  s.champ.assign(champ);
  s.texte.assign(texte);
  s.forme.assign(forme);
  s.raison.assign(raison);
  s.etat = etat_saisie;
  s.donnee = donnee;
  s.trame = ImGui::GetFrameCount();
}

void oublier_saisie(ImGuiID id) {
  EtatDesSaisies& e = etat();
  if (e.saisie.id == id) {
    if (recente(e.saisie)) e.trame_fin = ImGui::GetFrameCount();
    e.saisie = SaisieEnCours{};
  }
  if (e.fin_demandee == id) e.fin_demandee = 0;
}

bool fin_de_saisie_demandee(ImGuiID id) {
  EtatDesSaisies& e = etat();
  if (id == 0 || e.fin_demandee != id) return false;
  e.fin_demandee = 0;
  return true;
}

const SaisieEnCours* saisie_en_cours() {
  const SaisieEnCours& s = etat().saisie;
  return recente(s) ? &s : nullptr;
}

bool saisie_finie_dans_la_trame() { return etat().trame_fin == ImGui::GetFrameCount(); }

bool saisie_a_enregistrer() {
  const SaisieEnCours* s = saisie_en_cours();
  return s != nullptr && s->donnee;
}

void terminer_saisie_en_cours() {
  EtatDesSaisies& e = etat();
  e.fin_demandee = recente(e.saisie) ? e.saisie.id : 0;
}

bool fin_de_saisie_en_attente() {
  const EtatDesSaisies& e = etat();
  return e.fin_demandee != 0 && recente(e.saisie);
}

void effacer_saisie_en_cours() {
  EtatDesSaisies& e = etat();
  std::fill(e.saisie.texte.begin(), e.saisie.texte.end(), '\0');
  e.saisie = SaisieEnCours{};
  e.fin_demandee = 0;
}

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
