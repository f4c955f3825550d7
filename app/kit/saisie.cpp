#include "app/kit/saisie.hpp"

#include <algorithm>
#include <unordered_map>
#include <utility>

#include "noyau/base/memoire_travail.hpp"
#include "noyau/texte/unicode.hpp"

namespace {

struct EtatDesSaisies {
  // Every field drawn in this frame or the last, by its item.
  std::unordered_map<ImGuiID, SaisieEnCours> saisies;
  uint32_t prochain_ordre = 0;  // the order of the next typing under way
  int trame_fin = -1;           // the frame the last typing ended in
  uint32_t fins = 0;            // ends of typings asked so far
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

// The field drew it in this frame or the last.
bool recente(const SaisieEnCours& s) { return s.trame + 1 >= ImGui::GetFrameCount(); }
bool sous_la_main(const SaisieEnCours& s) { return recente(s) && s.en_cours; }

void effacer(std::string& texte) { std::fill(texte.begin(), texte.end(), '\0'); }

void effacer_textes(SaisieEnCours& s) {
  effacer(s.texte);
  effacer(s.pour);
  effacer(s.depart);
}

std::vector<const SaisieEnCours*> en_cours_dans_l_ordre() {
  std::vector<const SaisieEnCours*> r;
  for (const auto& [id, s] : etat().saisies) {
    if (sous_la_main(s)) r.push_back(&s);
  }
  std::sort(r.begin(), r.end(), [](const SaisieEnCours* a, const SaisieEnCours* b) { return a->ordre < b->ordre; });
  return r;
}

}  // namespace

SaisieEnCours& saisie_a_dessiner(ImGuiID id, bool& suivie) {
  EtatDesSaisies& e = etat();
  auto [i, nouvelle] = e.saisies.try_emplace(id);
  SaisieEnCours& s = i->second;
  suivie = !nouvelle && recente(s) && s.trame != ImGui::GetFrameCount();
  if (!nouvelle && !suivie && s.trame != ImGui::GetFrameCount()) {
    // Not drawn in the last frame: what it kept is over (the sweep told it).
    effacer_textes(s);
    s = SaisieEnCours{};
  }
  s.id = id;
  return s;
}

FinDemandee fin_de_saisie_demandee(ImGuiID id) {
  auto& saisies = etat().saisies;
  const auto i = id != 0 ? saisies.find(id) : saisies.end();
  if (i == saisies.end()) return FinDemandee::Aucune;
  return std::exchange(i->second.fin_demandee, FinDemandee::Aucune);
}

uint32_t fins_de_saisies() { return etat().fins; }

const SaisieEnCours* saisie_du_champ(ImGuiID id) {
  const auto& saisies = etat().saisies;
  const auto i = saisies.find(id);
  return i != saisies.end() && sous_la_main(i->second) ? &i->second : nullptr;
}

std::optional<std::string> texte_du_champ(ImGuiID id) {
  const auto& saisies = etat().saisies;
  const auto i = saisies.find(id);
  if (i == saisies.end() || !recente(i->second)) return std::nullopt;
  return i->second.texte;
}

std::vector<const SaisieEnCours*> saisies_en_cours() { return en_cours_dans_l_ordre(); }

bool saisie_a_enregistrer() {
  const auto& saisies = etat().saisies;
  return std::any_of(saisies.begin(), saisies.end(), [](const auto& p) { return sous_la_main(p.second) && p.second.donnee; });
}

bool saisie_lisible_a_enregistrer() {
  const auto& saisies = etat().saisies;
  return std::any_of(saisies.begin(), saisies.end(), [](const auto& p) {
    return sous_la_main(p.second) && p.second.donnee && p.second.lisible;
  });
}

bool saisie_sous_la_main() {
  const EtatDesSaisies& e = etat();
  return e.trame_fin == ImGui::GetFrameCount() ||
         std::any_of(e.saisies.begin(), e.saisies.end(), [](const auto& p) { return sous_la_main(p.second); });
}

bool terminer_saisies(SaisiesAFinir quelles) {
  EtatDesSaisies& e = etat();
  ++e.fins;
  bool demandee = false;
  for (auto& [id, s] : e.saisies) {
    if (!sous_la_main(s) || s.etat != EtatSaisie::EnCours) continue;
    if (s.donnee) {
      s.fin_demandee = FinDemandee::Garder;
    } else if (quelles == SaisiesAFinir::Toutes) {
      s.fin_demandee = FinDemandee::Quitter;
    } else {
      continue;
    }
    demandee = true;
  }
  return demandee;
}

bool fin_de_saisie_en_attente() {
  const auto& saisies = etat().saisies;
  return std::any_of(saisies.begin(), saisies.end(), [](const auto& p) {
    return sous_la_main(p.second) && p.second.fin_demandee != FinDemandee::Aucune;
  });
}

std::vector<const SaisieEnCours*> saisies_refusees() {
  std::vector<const SaisieEnCours*> r = en_cours_dans_l_ordre();
  std::erase_if(r, [](const SaisieEnCours* s) { return s->etat != EtatSaisie::Refusee || !s->donnee; });
  return r;
}

void balayer_saisies() {
  EtatDesSaisies& e = etat();
  for (auto i = e.saisies.begin(); i != e.saisies.end();) {
    SaisieEnCours& s = i->second;
    if (recente(s)) {
      ++i;
      continue;
    }
    // Its field was left unseen (its screen gone): the text was not taken, and the user is told.
    if (s.en_cours && s.donnee) {
      noter_saisie_rejetee(s.champ, s.texte, s.forme,
                           s.lisible ? std::string_view("la saisie a été interrompue") : std::string_view(s.raison));
    }
    if (s.en_cours) e.trame_fin = ImGui::GetFrameCount();
    effacer_textes(s);
    i = e.saisies.erase(i);
  }
}

void effacer_saisies() {
  EtatDesSaisies& e = etat();
  for (auto& [id, s] : e.saisies) effacer_textes(s);
  e.saisies.clear();
}

// The order a typing is first under way in, and the frame a typing ended in (a button pressed by
// the pointer in that frame ended it), kept as the fields write their records.
void noter_saisie(SaisieEnCours& s, bool en_cours) {
  EtatDesSaisies& e = etat();
  s.trame = ImGui::GetFrameCount();
  if (en_cours && !s.en_cours) s.ordre = e.prochain_ordre++;
  if (!en_cours && s.en_cours) e.trame_fin = ImGui::GetFrameCount();
  s.en_cours = en_cours;
  if (!en_cours) {
    s.etat = EtatSaisie::EnCours;
    s.fin_demandee = FinDemandee::Aucune;
  }
}

void garder_saisie_refusee(ImGuiID id, std::string pour, std::string_view erreur) {
  auto& saisies = etat().saisies;
  const auto i = saisies.find(id);
  if (i == saisies.end()) return;
  SaisieEnCours& s = i->second;
  effacer(s.pour);
  s.pour = std::move(pour);
  s.erreur.assign(erreur);
  s.etat = EtatSaisie::Refusee;
  s.lisible = false;
  noter_saisie(s, true);
}

RefusDeSaisie refus_de_saisie(const SaisieEnCours& saisie, std::string_view debut, std::string_view conseil) {
  RefusDeSaisie r;
  r.message.assign(debut);
  r.message += texte_saisie_refusee(saisie);
  r.message += conseil;
  r.champ = saisie.id;
  r.texte = saisie.texte;
  return r;
}

bool refus_de_saisie_tient(ImGuiID champ, std::string_view texte) {
  const SaisieEnCours* s = saisie_du_champ(champ);
  return s != nullptr && s->texte == texte;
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

// ---- Typed texts not taken ------------------------------------------------------------------

namespace {

// The notes of the texts not taken, and the message of the last ones taken with each of their
// fields followed until it is answered, for the toolkit context in use.
struct ChampSuivi {
  ImGuiID id = 0;
  std::string valeur;        // the value it showed when the note was taken
  std::string valeur_vue;    // the value it showed at its last drawing
  int trame = 0;             // the frame of that drawing (0: not drawn since)
};

struct SaisiesSignalees {
  std::vector<SaisieRejetee> notes;  // not taken yet by the frame loop
  std::string message;
  int trame = 0;
  // Ended by a click (which may act in a frame or two, and leave the form): the form left is no
  // answer then.
  bool clic = false;
  std::vector<ChampSuivi> champs;
};

SaisiesSignalees& signalees() {
  thread_local Travail<SaisiesSignalees> travail;  // what was typed and refused
  thread_local ImGuiContext* contexte = nullptr;
  if (contexte != ImGui::GetCurrentContext()) {
    *travail = {};
    contexte = ImGui::GetCurrentContext();
  }
  return *travail;
}

}  // namespace

void noter_saisie_rejetee(std::string_view champ, std::string_view texte, std::string_view forme,
                          std::string_view raison, ImGuiID id, std::string_view valeur) {
  signalees().notes.push_back(SaisieRejetee{std::string(champ), std::string(sans_espaces_autour(texte)),
                                            std::string(forme), std::string(raison), id, std::string(valeur)});
}

std::vector<SaisieRejetee> prendre_saisies_rejetees() {
  SaisiesSignalees& s = signalees();
  std::vector<SaisieRejetee> notes = std::exchange(s.notes, {});
  if (notes.empty()) return notes;
  s.message.clear();
  s.champs.clear();
  const bool suivies = std::all_of(notes.begin(), notes.end(), [](const SaisieRejetee& n) { return n.id != 0; });
  if (!suivies) return notes;
  s.message = message_saisies_rejetees(notes);
  s.trame = ImGui::GetFrameCount();
  s.clic = ImGui::IsAnyMouseDown() || ImGui::GetIO().MouseReleased[ImGuiMouseButton_Left];
  for (const SaisieRejetee& n : notes) {
    // (The field drew the value it went back to in this frame.)
    s.champs.push_back(ChampSuivi{n.id, n.valeur, n.valeur, ImGui::GetFrameCount()});
  }
  return notes;
}

void champ_montre(ImGuiID id, std::string_view valeur) {
  SaisiesSignalees& s = signalees();
  for (ChampSuivi& c : s.champs) {
    if (c.id != id) continue;
    c.valeur_vue.assign(valeur);
    c.trame = ImGui::GetFrameCount();
  }
}

bool retirer_saisies_repondues(std::string& avis) {
  SaisiesSignalees& s = signalees();
  if (s.message.empty()) return false;
  const std::size_t debut = avis.find(s.message);
  if (debut == std::string::npos) return false;
  // Answered: another value taken, or the form left after the refusal (the field drawn since, then
  // no longer). A refusal made by the click that leaves the form (on a link, a button that adds the
  // person being typed) is what the user is told of then: it stays until replaced.
  const int trame = ImGui::GetFrameCount();
  for (const ChampSuivi& c : s.champs) {
    const bool dessine = c.trame != 0;
    const bool quitte = !s.clic && dessine && c.trame > s.trame && c.trame + 1 < trame;
    const bool repondue = dessine && (c.valeur_vue != c.valeur || quitte);
    if (!repondue) return false;
  }
  std::size_t fin = debut + s.message.size();
  if (debut > 0 && avis[debut - 1] == ' ') {
    avis.erase(debut - 1, fin - debut + 1);
  } else {
    if (fin < avis.size() && avis[fin] == ' ') ++fin;
    avis.erase(debut, fin - debut);
  }
  s.message.clear();
  s.champs.clear();
  return true;
}

std::string message_saisies_rejetees(const std::vector<SaisieRejetee>& saisies) {
  std::string message;
  for (const SaisieRejetee& s : saisies) {
    if (!message.empty()) message += ' ';
    if (!s.champ.empty()) message += s.champ + " : ";
    message += "« " + s.texte + " » n'a pas été pris en compte (" +
               (s.raison.empty() ? "forme attendue : " + s.forme : s.raison) + ").";
  }
  return message;
}
