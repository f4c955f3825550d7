#pragma once
// Hover texts (tooltips) of the kit's controls, and the red lines of fields whose text does not
// read, placed alike. Shown for the pointer, a hover text follows the
// pointer as the toolkit places it. Shown because its control has the keyboard's focus, it is
// drawn once every window of the frame is drawn, where it covers nothing else of the screen (no
// text, no control): under its control (on the right of a field, whose next field is under
// it), else on the right of the control or further along its line, else under it further
// right, else above it, else on its left; a long text is also tried wrapped into the room
// there is. Where every place covers something (a row of a table between others, a button of
// the top bar over a page scrolled up to it), it covers nothing of its control's own panel if
// it can, and never the line of its control when something else may be covered instead.
#include <imgui.h>
#include <imgui_internal.h>

#include <string_view>
#include <vector>

namespace kit_interne {

// The hover text of the item just drawn, while the pointer rests on it or the keyboard's focus
// is on it: `texte`, then `suite` under it when given, wrapped at `largeur` points when above 0.
void montrer_infobulle(std::string_view texte, std::string_view suite = {}, float largeur = 0.f);

// At the end of the frame, every window drawn: the hover text asked for the control with the
// keyboard's focus (once a frame, from the kit's end of frame), in the window named so; none when
// a question holds over its control (the focus goes to the question as it appears).
void dessiner_infobulle_clavier();
// At the end of the frame: the toolkit's hover texts, in front of every window, hidden while the
// pointer rests under a question (the frame it appears in, drawn after the page).
void cacher_infobulles_sous_question();
inline constexpr const char* NOM_INFOBULLE_CLAVIER = "##infobulle-clavier";

// The red line of a field whose text does not read (`ligne_sous_champ`), for the item just drawn
// when it is in view: drawn at the end of the frame, every window drawn, where it covers nothing
// (`place_ligne_sous_champ`), in a window of its own named "##forme-" and the field's id, before
// the keyboard's hover text, which keeps clear of it. In front of every window, but of a question
// holding over its field (`question_devant`: a modal window and its backdrop, a drop-down list),
// which it goes under with the rest of the page, where it was placed without the question.
void montrer_ligne_sous_champ(std::string_view texte, ImFont* police, ImU32 encre, ImU32 fond);
void dessiner_lignes_sous_champs();

// The panel (root window) of the control a window drawn in this frame's end serves: a red line's
// field's, the keyboard's hover text's control's; none for any other window.
const ImGuiWindow* panneau_servi(const ImGuiWindow* fenetre);

}  // namespace kit_interne

// ---- The rule, without a window --------------------------------------------------------------

// Something drawn that a hover text should not cover: a text's ink or a control, in the panel of
// the hover text's control or in another one.
struct Occupe {
  ImRect rect;
  bool controle = false;
  bool meme_panneau = true;
};

struct PlaceInfobulle {
  ImVec2 coin;           // its top-left corner
  bool libre = false;    // it covers nothing
  float couvert = 0.f;   // how much it covers, weighed (above)
};

// Where a hover text of size `taille` goes for the control `controle` (a text field when
// `champ`), inside `ecran`, among `occupe`, `ecart` away from its control (above).
PlaceInfobulle place_infobulle(const ImRect& controle, bool champ, ImVec2 taille, const std::vector<Occupe>& occupe,
                               const ImRect& ecran, ImVec2 ecart);

// Where the red line of a field whose text does not read goes, of size `taille`, for the field
// `champ`, inside `ecran`, among `occupe`: under the field from its left edge, `ecart.y` below it,
// as the field's own line; where that covers something (the next row of a form), on its right
// level with its middle, `ecart.x` away, or further along its line; else under it further right;
// else above it; else on its left; where every place covers something, as a hover text does (and
// a field at the bottom edge of its page has the page scrolled up for it, the line under the field
// from the next frame).
PlaceInfobulle place_ligne_sous_champ(const ImRect& champ, ImVec2 taille, const std::vector<Occupe>& occupe,
                                      const ImRect& ecran, ImVec2 ecart);
