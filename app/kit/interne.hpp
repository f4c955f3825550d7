#pragma once
// What the widgets of the kit share in their drawing; never included outside app/kit/.
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

#include "app/kit/accessible.hpp"
#include "app/kit/base.hpp"
#include "app/kit/clavier.hpp"
#include "app/kit/infobulles.hpp"
#include "app/kit/tableaux.hpp"

namespace kit_interne {

// The group of radio buttons (`GroupeRadio`) being drawn, for the keyboard (0: none). A line to
// choose drawn in it is one of its answers, as a radio button is.
ImGuiID groupe_radio_courant();

// Pushes a font for the scope of the object (nothing when none is given).
class AvecPolice {
 public:
  explicit AvecPolice(ImFont* p) : pousse_(p != nullptr) {
    if (pousse_) ImGui::PushFont(p);
  }
  ~AvecPolice() {
    if (pousse_) ImGui::PopFont();
  }
  AvecPolice(const AvecPolice&) = delete;
  AvecPolice& operator=(const AvecPolice&) = delete;

 private:
  bool pousse_;
};

// The text as it stands, unformatted, in the current font and colour.
void texte_brut(std::string_view texte);

// A button whose frame keeps its fill in every state and shows no outline.
Interaction bouton_plein(std::string_view texte, ImFont* police, ImU32 fond, ImU32 encre, float hauteur_min,
                         std::string_view nom = {});

// An ordinary button of the toolkit (its label, its size) with its hover text when given, the
// record of a button and the press of a reader.
// `nom`, when given, is what readers are told in place of the label (a label of signs, "‹").
Interaction bouton_toolkit(const char* etiquette, ImVec2 taille, const char* aide, std::string_view nom = {});
// For a control pressed by the pointer (`id`, at `cadre` this frame; `presse` what the toolkit
// said): true when the pointer is released where the control stood as it was pressed, the press
// having ended a typing under way whose outcome moved the page meanwhile. A click that ends a
// typing does what it does without one.
bool clic_apres_saisie(ImGuiID id, const ImRect& cadre, bool presse);
// The record of the button just drawn.
void noter_bouton(ImGuiID id, const char* etiquette, const char* aide, std::string_view nom = {});

// A frameless link: `montre` drawn at the cursor in the current font, `largeur` wide, as high as
// a framed button, under the identity `id`. The toolkit's own button clips its text to its
// rectangle: where the rectangle starts between two pixels (a cell of a grid whose columns
// share the width), the text is drawn from the pixel on its left and its first column of
// pixels was cut off. Here the text is never clipped by the link's own rectangle. `note` is what
// readers are told of it (its role, its whole text, its hover text); its id is `id`.
Interaction lien_dessine(ImGuiID id, std::string_view montre, float largeur, ImU32 couleur, ElementAccessible note);

// A frame filled behind content drawn first: the content goes on the upper layer, the frame
// is painted underneath once its size is known.
class Cadre {
 public:
  Cadre(float marge_x, float marge_y) : marge_x_(marge_x), marge_y_(marge_y) {
    dl_ = ImGui::GetWindowDrawList();
    separateur_.Split(dl_, 2);
    separateur_.SetCurrentChannel(dl_, 1);
    debut_ = ImGui::GetCursorScreenPos();
    largeur_ = std::max(ImGui::GetContentRegionAvail().x, 2 * marge_x + 1.f);
    ImGui::SetCursorScreenPos(ImVec2(debut_.x + marge_x, debut_.y + marge_y));
    ImGui::BeginGroup();
    limite_.emplace(largeur_ - 2 * marge_x);
  }

  // Paints the frame and leaves the cursor under it; returns the frame's rectangle.
  ImRect finir(ImU32 fond, float arrondi) {
    limite_.reset();
    ImGui::EndGroup();
    const float bas = ImGui::GetItemRectMax().y + marge_y_;
    const ImRect rect(debut_, ImVec2(debut_.x + largeur_, bas));
    separateur_.SetCurrentChannel(dl_, 0);
    dl_->AddRectFilled(rect.Min, rect.Max, fond, arrondi);
    separateur_.Merge(dl_);
    ImGui::SetCursorScreenPos(debut_);
    ImGui::Dummy(rect.GetSize());
    return rect;
  }

 private:
  float marge_x_;
  float marge_y_;
  ImDrawList* dl_ = nullptr;
  ImDrawListSplitter separateur_;
  ImVec2 debut_;
  float largeur_ = 0;
  std::optional<LimiteLargeur> limite_;
};

// The width of a text in a font at a size, on one line.
float largeur_texte(ImFont* f, float taille, std::string_view texte);

// The refusal given for the next field drawn (`refuser_champ_suivant`), taken by the field that
// draws itself now (empty: none).
std::string prendre_refus_suivant();
// The error the field drawn now took (empty: none), noted with it as it is noted refused
// (`noter_champ_refuse`).
void noter_erreur_du_champ(std::string_view erreur);

// A tooltip holding the whole text, then the hover text of the widget when it has one.
void infobulle_texte_entier(std::string_view texte, const char* infobulle);

}  // namespace kit_interne
