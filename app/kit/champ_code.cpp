#include "app/kit/champ_code.hpp"

#include <imgui_internal.h>
#include <sodium.h>

#include <cstring>

#include "app/kit/accessible.hpp"
#include "app/kit/clavier.hpp"
#include "app/kit/interne.hpp"

namespace {

constexpr std::size_t CAPACITE_MINIMALE = 64;

int rappel_taille(ImGuiInputTextCallbackData* d) {
  if (d->EventFlag == ImGuiInputTextFlags_CallbackResize) {
    auto* texte = static_cast<TexteSecret*>(d->UserData);
    // Growing moves the text to a larger buffer; the secret text's allocator wipes the old one.
    texte->resize(static_cast<std::size_t>(d->BufSize));
    d->Buf = texte->data();
  }
  return 0;
}

// Wipes the elements of a toolkit vector from `debut` to the end of its capacity.
template <class T>
void effacer_vecteur(ImVector<T>& v, int debut = 0) {
  if (v.Data == nullptr || debut >= v.Capacity) return;
  if (debut < 0) debut = 0;
  sodium_memzero(v.Data + debut, static_cast<std::size_t>(v.Capacity - debut) * sizeof(T));
}

// The field just left may have handed the toolkit's state over to another field that took the
// focus in the same click: that field keeps its text, only what lies beyond it is wiped.
void effacer_restes() {
  ImGuiContext* contexte = ImGui::GetCurrentContext();
  ImGuiInputTextState& etat = contexte->InputTextState;
  if (etat.ID != 0 && contexte->ActiveId == etat.ID) {
    effacer_vecteur(etat.TextW, etat.CurLenW + 1);
    effacer_vecteur(etat.TextA, etat.CurLenA + 1);
    const int initial = etat.InitialTextA.Data != nullptr ? static_cast<int>(strnlen(etat.InitialTextA.Data, static_cast<std::size_t>(etat.InitialTextA.Capacity))) : 0;
    effacer_vecteur(etat.InitialTextA, initial + 1);
    return;
  }
  effacer_saisie_boite_a_outils();
}

// The characters of this frame's input, into the code (as the field would take them: no control
// characters, none while Ctrl is held without Alt), the toolkit's queue wiped and emptied.
void prendre_caracteres_en_attente(TexteSecret& code) {
  ImGuiIO& io = ImGui::GetIO();
  const bool ignores = io.KeyCtrl && !io.KeyAlt;
  for (const ImWchar c : io.InputQueueCharacters) {
    if (ignores || c < 0x20 || c == 0x7F || (c >= 0xE000 && c <= 0xF8FF)) continue;
    char utf8[5] = {};
    code.append(ImTextCharToUtf8(utf8, c));
    sodium_memzero(utf8, sizeof utf8);
  }
  effacer_vecteur(io.InputQueueCharacters);
  io.InputQueueCharacters.resize(0);
}

}  // namespace

ReponseChampCode champ_code(const char* id, TexteSecret& code, float largeur, float hauteur, const char* indice,
                            bool garder_saisie) {
  const ImGuiID ident = ImGui::GetID(id);
  const std::string refus = kit_interne::prendre_refus_suivant();
  if (garder_saisie && ImGui::GetActiveID() != ident) prendre_caracteres_en_attente(code);
  // A code set by a screen reader replaces the typed one (what was kept with it), as typing
  // would; the toolkit's copy of a field being edited is wiped first, and the request's own
  // buffer is wiped when it is dropped at the end of this call.
  auto demande_lecteur = demande_accessible(ident);
  const bool remplace = demande(demande_lecteur, GenreAction::SaisirTexte);
  if (remplace) {
    if (GImGui->ActiveId == ident) {
      effacer_saisie_boite_a_outils();
      ImGui::SetKeyboardFocusHere();
    }
    code.effacer();
    code.append(demande_lecteur->texte.view());
    demande_lecteur.reset();
  }
  if (code.capacity() < CAPACITE_MINIMALE) code.reserve(CAPACITE_MINIMALE);
  // The toolkit edits a NUL-terminated buffer: the whole capacity is made part of the text for
  // the call (zeros after the typed characters), then the length is set back.
  code.resize(code.capacity());
  ImGuiStyle& style = ImGui::GetStyle();
  const ImVec2 padding = style.FramePadding;
  if (hauteur > 0.f) {
    const float py = (hauteur - ImGui::GetFontSize()) / 2.f;
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(padding.x, py > 0.f ? py : 0.f));
  }
  if (largeur > 0.f) ImGui::SetNextItemWidth(largeur);
  const ImGuiInputTextFlags drapeaux =
      ImGuiInputTextFlags_Password | ImGuiInputTextFlags_NoUndoRedo | ImGuiInputTextFlags_CallbackResize;
  ReponseChampCode r;
  // Whether the field has the keyboard, or takes it in this frame (the toolkit's activation of the
  // focused field, which a key of this frame may end at once).
  const bool actif_avant = GImGui->ActiveId == ident || GImGui->NavActivateInputId == ident ||
                           GImGui->NavActivateId == ident;
  r.modifie = ImGui::InputTextWithHint(id, indice != nullptr ? indice : "", code.data(), code.size(), drapeaux,
                                       rappel_taille, &code);
  (void)kit_interne::controle_clavier(true);
  if (!refus.empty()) noter_champ_refuse();
  if (hauteur > 0.f) ImGui::PopStyleVar();
  r.modifie = r.modifie || remplace;
  if (enregistrement_accessible()) {
    // Readers learn what the field is for, never what it holds; refused, the error is its
    // description.
    ElementAccessible e;
    e.role = RoleAccessible::ChampCode;
    e.id = ident;
    e.nom = texte_visible(id);
    if (indice != nullptr) e.indice = indice;
    e.description = refus;
    e.etats = etat_accessible::Focalisable | (refus.empty() ? 0u : etat_accessible::Invalide);
    e.actions = bit_action(GenreAction::Focaliser) | bit_action(GenreAction::SaisirTexte);
    noter_accessible(e);
  }
  r.actif = ImGui::IsItemActive();
  if (garder_saisie && ImGui::IsItemActivated()) {
    // Taking the focus selects the whole text: the next character would replace what was kept.
    if (ImGuiInputTextState* etat = ImGui::GetInputTextState(ident)) {
      etat->Stb.select_start = etat->Stb.select_end = etat->Stb.cursor = etat->CurLenW;
    }
  }
  r.quitte = ImGui::IsItemDeactivated();
  // Enter submits in whatever frame it comes: while the field is edited (the field is left by
  // it), in the frame it takes the keyboard, and, for a field that keeps what is typed before it
  // has the keyboard, also before it takes it (the screen has just appeared, or the focus is on
  // its way to the field).
  const bool entree = ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter), false) ||
                      ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_KeyPadEnter), false);
  r.entree = entree && (r.quitte || actif_avant || (garder_saisie && !r.actif));
  // Bytes left behind the new end by a shorter edit are wiped before the length is set back.
  const std::size_t longueur = std::strlen(code.data());
  sodium_memzero(code.data() + longueur, code.size() - longueur);
  code.resize(longueur);
  if (r.quitte) effacer_restes();
  return r;
}

void effacer_saisie_boite_a_outils() {
  ImGuiContext* contexte = ImGui::GetCurrentContext();
  if (contexte == nullptr) return;
  ImGuiInputTextState& etat = contexte->InputTextState;
  if (etat.ID != 0 && contexte->ActiveId == etat.ID) ImGui::ClearActiveID();
  effacer_vecteur(etat.TextW);
  effacer_vecteur(etat.TextA);
  effacer_vecteur(etat.InitialTextA);
  sodium_memzero(&etat.Stb, sizeof etat.Stb);
  etat.CurLenW = 0;
  etat.CurLenA = 0;
  etat.TextAIsValid = false;
  etat.ID = 0;
}
