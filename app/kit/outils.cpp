/*
 * Turns dates, lists and deadlines into the texts shown on screen, then draws the Dear ImGui
 * widgets that display and edit them. The functions before the widgets part touch no toolkit
 * state; the widgets call them for their wording and rules. Most widgets end by reading the state
 * of the last item submitted into an Interaction, so nothing else may be submitted in between.
 * Date fields keep their typed text from frame to frame in a store keyed by identity, and a text
 * refused when its field is left waits in a second store until it is taken. Both stores are
 * emptied when the current toolkit context changes.
 */
#include "app/kit/outils.hpp"

#include "noyau/affichage/format.hpp"
#include "noyau/modele/noms.hpp"
#include "noyau/texte/unicode.hpp"

// ---- Date field -------------------------------------------------------------------------

namespace {

std::string texte_de_date(const std::optional<Date>& date) { return date ? format_date(*date) : std::string(); }

}  // namespace

// The remembered text is used only while the date stored with it still equals the current one. A
// half-typed text thus survives from frame to frame, and a date changed elsewhere shows at once in
// its formatted form. Two empty dates also compare equal, which keeps a partial text in a field
// that has no date yet. A null memoire gives the formatted date.
std::string texte_champ_date(const SaisieDate* memoire, const std::optional<Date>& date) {
  if (memoire && memoire->date == date) return memoire->texte;
  return texte_de_date(date);
}

// A blank text means "no date" and is accepted; only a text that still holds something after
// trimming and that lire_date cannot read counts as invalid.
bool texte_date_invalide(std::string_view texte) {
  const std::string_view t = sans_espaces_autour(texte);
  return !t.empty() && !lire_date(t);
}

// Returns true only when date really changes. A blank text clears it, and a text that cannot be
// read leaves it alone, so the old date is not lost while a new one is being typed.
bool lire_texte_date(std::string_view texte, std::optional<Date>& date) {
  const std::string_view t = sans_espaces_autour(texte);
  if (t.empty()) {
    if (!date) return false;
    date.reset();
    return true;
  }
  const std::optional<Date> lue = lire_date(t);
  // The comparison is between two optionals: with an empty date, a date that was read is different
  // and gets stored. Retyping the date already held reports no change.
  if (!lue || lue == date) return false;
  date = lue;
  return true;
}

void restaurer_texte_date(std::string& texte, const std::optional<Date>& date) { texte = texte_de_date(date); }

// The text is read before it is restored, so the restored text shows the date as it stands after
// this last edit. invalide_avant describes the text before the field was drawn in this frame. When
// that text was bad and the field is left, the text goes back to the formatted date, or to nothing
// when there is none.
bool apres_edition_champ_date(std::string& texte, bool invalide_avant, bool texte_modifie, bool focus_perdu,
                              std::optional<Date>& date) {
  const bool change = texte_modifie && lire_texte_date(texte, date);
  if (invalide_avant && focus_perdu) restaurer_texte_date(texte, date);
  return change;
}

// ---- Capped list ------------------------------------------------------------------------

std::vector<std::string> lignes_liste_limitee(const std::vector<std::string>& textes) {
  // The lambda refers to textes without copying the list. That holds because the other overload
  // builds its lines before it returns and does not keep the function.
  return lignes_liste_limitee(textes.size(), [&](std::size_t i) { return textes[i]; });
}

// texte is called only for the lines shown, in order from index 0, so a very long list costs no
// more than the cap. With three elements beyond the cap, the closing line reads "… et 3
// autre(s).".
std::vector<std::string> lignes_liste_limitee(std::size_t nombre, const std::function<std::string(std::size_t)>& texte) {
  const std::size_t montrees = std::min(nombre, LIGNES_LISTE_LIMITEE);
  std::vector<std::string> lignes;
  // One more than the lines shown, for the closing line that counts the rest.
  lignes.reserve(montrees + 1);
  for (std::size_t i = 0; i < montrees; ++i) lignes.push_back("•  " + texte(i));
  if (nombre > montrees) lignes.push_back("… et " + std::to_string(nombre - montrees) + " autre(s).");
  return lignes;
}

// ---- Free-text warning ------------------------------------------------------------------

std::vector<std::string_view> avertissements_texte_libre(std::string_view texte) {
  // Wording that gives away a diagnosis, a birth date or a social-security mention; compared
  // as plain substrings of the lower-cased text, so they match inside longer words too.
  static constexpr std::string_view MOTS[] = {
      "né le",      "née le",       "diagnostic",  "patient m.", "patiente mme",
      "patient mme", "atteint de", "atteinte de", "n° ss",      "sécurité sociale",
  };
  std::vector<std::string_view> lignes;
  if (texte.empty()) return lignes;
  // The number is looked for in the text as typed, apart from the wording below, so the result
  // holds at most two warnings, this one first.
  if (contient_numero_secu(texte)) lignes.push_back(AVERTISSEMENT_NUMERO_SECU);
  // The entries of MOTS are in lower case, so the text must be lowered before the search:
  // "Diagnostic" is found as "diagnostic".
  const std::string bas = minuscules(texte);
  for (std::string_view mot : MOTS) {
    if (bas.find(mot) != std::string::npos) {
      lignes.push_back(AVERTISSEMENT_DIAGNOSTIC);
      // The warning is the same whichever wording matched, so one match is enough and the line is
      // not repeated.
      break;
    }
  }
  return lignes;
}

// ---- Deadline badge ---------------------------------------------------------------------

std::string texte_pastille_relance(const EcheanceAnnee& echeance, Date aujourdhui) {
  using G = EtatEcheance::Genre;
  switch (echeance.etat.genre) {
    case G::Faite:
      return "Fait le " + format_date(echeance.etat.faite_le);
    case G::SansObjet:
      return "Sans objet";
    case G::EnRetard:
      return "En retard";
    case G::Proche: {
      // Counts the days from today to the deadline. Without a date the count is 0, which gives the
      // wording for today.
      const int64_t jours = echeance.date ? echeance.date->jours_depuis(aujourdhui) : 0;
      if (jours == 0) return "Aujourd'hui";
      // The plural starts at two: 1 gives "Dans 1 jour", 2 gives "Dans 2 jours".
      return "Dans " + std::to_string(jours) + " jour" + (jours >= 2 ? "s" : "");
    }
    case G::AVenir:
      return "À venir";
    case G::AFixer:
      return "Date à fixer";
  }
  // Reached when none of the cases matched; the text is then empty.
  return {};
}

// =========================================================================================
// Widgets
// =========================================================================================

#include <imgui_internal.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <unordered_map>
#include <utility>

#include "app/kit/theme.hpp"

namespace {

// Pushes a font for the scope of the object (nothing when none is given).
class AvecPolice {
 public:
  explicit AvecPolice(ImFont* p) : pousse_(p != nullptr) {
    if (pousse_) ImGui::PushFont(p);
  }
  // Runs at the end of the scope, so the pop also happens on an early return. Objects nested in
  // one function pop in reverse order, as the font stack requires.
  ~AvecPolice() {
    if (pousse_) ImGui::PopFont();
  }
  // A copy would pop the same font a second time.
  AvecPolice(const AvecPolice&) = delete;
  AvecPolice& operator=(const AvecPolice&) = delete;

 private:
  // Remembers what the constructor did, so that the stack is popped only if something was pushed.
  bool pousse_;
};

// Both ends are passed because a string_view need not be zero-terminated. This call also shows "%"
// and "##" as they are, which suits texts typed by the user.
void texte_brut(std::string_view texte) { ImGui::TextUnformatted(texte.data(), texte.data() + texte.size()); }

// A button whose frame keeps its fill in every state and shows no outline.
Interaction bouton_plein(std::string_view texte, ImFont* police, ImU32 fond, ImU32 encre, float hauteur_min) {
  // Must come before the size is read below: the margin is worked out from the font pushed here.
  AvecPolice p(police);
  const float taille = ImGui::GetFontSize();
  const ImGuiStyle& style = ImGui::GetStyle();
  // Pads the button up to hauteur_min. With a font of 15 and a minimum of 34, the margin is (34 -
  // 15) * 0.5 = 9.5 above and below; a larger margin from the style wins.
  const float marge_y = std::max(style.FramePadding.y, (hauteur_min - taille) * 0.5f);
  ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(style.FramePadding.x, marge_y));
  // More than half the height of these buttons; the toolkit reduces it to what fits, which gives
  // round ends.
  ImGui::PushStyleVar(ImGuiStyleVar_FrameRounding, 32.f);
  ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 0.f);
  ImGui::PushStyleColor(ImGuiCol_Button, fond);
  ImGui::PushStyleColor(ImGuiCol_ButtonHovered, fond);
  ImGui::PushStyleColor(ImGuiCol_ButtonActive, fond);
  ImGui::PushStyleColor(ImGuiCol_Text, encre);
  // The toolkit needs a zero-terminated label. The label is also the identity, so two buttons with
  // the same text in one ID scope would clash.
  const std::string etiquette(texte);
  const bool clique = ImGui::Button(etiquette.c_str());
  ImGui::PopStyleColor(4);
  ImGui::PopStyleVar(3);
  return interaction_element(clique);
}

// A frameless link: `montre` drawn at the cursor in the current font, `largeur` wide, as high as
// a framed button, under the identity `id`. The toolkit's own button clips its text to its
// rectangle: where the rectangle starts between two pixels (a cell of a grid whose columns
// share the width), the text is drawn from the pixel on its left and its first column of
// pixels was cut off. Here the text is never clipped by the link's own rectangle.
Interaction lien_dessine(ImGuiID id, std::string_view montre, float largeur, ImU32 couleur) {
  ImGuiWindow* fenetre = ImGui::GetCurrentWindow();
  const ImGuiStyle& style = ImGui::GetStyle();
  ImFont* f = ImGui::GetFont();
  const float taille = ImGui::GetFontSize();
  // At least one pixel wide, so that an empty text still gives a rectangle with an area.
  const ImVec2 taille_item(std::max(1.f, largeur), taille + 2.f * style.FramePadding.y);
  const ImVec2 pos = ImGui::GetCursorScreenPos();
  const ImRect cadre(pos, ImVec2(pos.x + taille_item.x, pos.y + taille_item.y));
  // Laid out as a frameless button: its text on the line of the other widgets' texts.
  ImGui::ItemSize(taille_item, style.FramePadding.y);
  // Out of sight, nothing is drawn and the default Interaction is returned. ItemSize has already
  // moved the cursor, so the layout stays the same.
  if (!ImGui::ItemAdd(cadre, id)) return {};
  bool survole = false;
  bool tenu = false;
  const bool clique = ImGui::ButtonBehavior(cadre, id, &survole, &tenu);
  ImGui::RenderNavHighlight(cadre, id);
  // GetColorU32 applies the style's overall opacity, which a colour handed straight to the draw
  // list would miss.
  fenetre->DrawList->AddText(f, taille, ImVec2(pos.x, pos.y + style.FramePadding.y), ImGui::GetColorU32(couleur),
                             montre.data(), montre.data() + montre.size());
  Interaction r = interaction_element(clique);
  if (r.survole) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
  return r;
}

// A frame filled behind content drawn first: the content goes on the upper layer, the frame
// is painted underneath once its size is known.
class Cadre {
 public:
  // Opens two drawing channels, a group and a width limit, all closed by finir, which must
  // therefore be called once for each Cadre and in the same window. Each object has its own
  // splitter, so one frame can be drawn inside another.
  Cadre(float marge_x, float marge_y) : marge_x_(marge_x), marge_y_(marge_y) {
    dl_ = ImGui::GetWindowDrawList();
    separateur_.Split(dl_, 2);
    separateur_.SetCurrentChannel(dl_, 1);
    debut_ = ImGui::GetCursorScreenPos();
    // Takes all the width left, but never less than both margins plus one pixel: with margins of
    // 20, at least 41.
    largeur_ = std::max(ImGui::GetContentRegionAvail().x, 2 * marge_x + 1.f);
    ImGui::SetCursorScreenPos(ImVec2(debut_.x + marge_x, debut_.y + marge_y));
    ImGui::BeginGroup();
    // Set after the cursor has moved in by the margin, because the limit is measured from the
    // cursor. With 400 available and margins of 20, the content gets 360 and ends 20 before the
    // frame's right edge.
    limite_.emplace(largeur_ - 2 * marge_x);
  }

  // Paints the frame and leaves the cursor under it; returns the frame's rectangle.
  ImRect finir(ImU32 fond, float arrondi) {
    // Held in an optional so that the limit can be lifted here, before the frame itself is
    // submitted, rather than when the object is destroyed.
    limite_.reset();
    ImGui::EndGroup();
    // EndGroup has just made the whole group the last item, so this is the bottom of all the
    // content, however many widgets it had.
    const float bas = ImGui::GetItemRectMax().y + marge_y_;
    const ImRect rect(debut_, ImVec2(debut_.x + largeur_, bas));
    // Channel 0 is merged before channel 1, so the fill painted now ends up under the content
    // already drawn.
    separateur_.SetCurrentChannel(dl_, 0);
    dl_->AddRectFilled(rect.Min, rect.Max, fond, arrondi);
    separateur_.Merge(dl_);
    // The cursor returns to the top and a dummy covers the whole frame. This reserves the margins
    // in the layout and makes the frame the last item, whose hover state a caller can then read.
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

// The remembered texts of the date fields, per field identity, for the toolkit context in
// use (tests create and drop contexts; a new one starts afresh). Whether the field had the
// focus at its last drawing is kept too: the focus may leave it for a field drawn after it in
// the same frame (Tab, or a click handled later in the frame), which the toolkit does not
// report as the field being left.
struct MemoireDate {
  SaisieDate saisie;
  bool actif = false;
};

// Entries are added as fields are drawn and stay until the context changes. The check on every
// call is what keeps identities from one context from finding texts typed in another.
std::unordered_map<ImGuiID, MemoireDate>& memoire_dates() {
  static std::unordered_map<ImGuiID, MemoireDate> memoire;
  static ImGuiContext* contexte = nullptr;
  if (contexte != ImGui::GetCurrentContext()) {
    memoire.clear();
    contexte = ImGui::GetCurrentContext();
  }
  return memoire;
}

// Draws one date field under an identity already computed. The text comes from the store or from
// the date, the input edits it, the result is applied to date, and the text goes back to the store
// with the resulting date for the next frame.
ResultatChampDate champ_date_id(ImGuiID id, std::optional<Date>& date, std::string_view nom) {
  auto& memoire = memoire_dates();
  const auto trouve = memoire.find(id);
  // Must be read before the entry is overwritten at the end of this function, since it tells
  // whether the field was active at its previous drawing.
  const bool etait_actif = trouve != memoire.end() && trouve->second.actif;
  std::string texte = texte_champ_date(trouve == memoire.end() ? nullptr : &trouve->second.saisie, date);
  // Judged before the input is drawn: it chooses the text colour for this frame and tells the
  // later steps that the field already held a bad text.
  const bool invalide = texte_date_invalide(texte);

  const Palette& p = palette();
  AvecPolice police_corps(police(StyleTexte::Corps));
  // Brings the field to a height of 28: with a font of 16, the margin is (28 - 16) * 0.5 = 6 on
  // each side. A font taller than 28 gets no margin.
  const float marge_y = std::max(0.f, (28.f - ImGui::GetFontSize()) * 0.5f);
  ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(ImGui::GetStyle().FramePadding.x, marge_y));
  ImGui::PushStyleColor(ImGuiCol_Text, invalide ? p.erreur : p.encre);
  ImGui::SetNextItemWidth(124.f);
  // Puts the ready-made key on the identity stack as it is, so that the one label "##date" gives a
  // different input for each key.
  ImGui::PushOverrideID(id);
  const bool modifie = ImGui::InputTextWithHint("##date", "jj/mm/aaaa", &texte);
  ImGui::PopID();
  ImGui::PopStyleColor();
  ImGui::PopStyleVar();

  ResultatChampDate r;
  r.reponse = interaction_element(false);
  // Left either because the toolkit says so, or because the field was active at its last drawing
  // and no longer is.
  const bool quitte = r.reponse.desactive || (etait_actif && !r.reponse.actif);
  // Copied before the next call, which may replace the text with the formatted date; the note must
  // hold what the user typed.
  const std::string tape = invalide && quitte ? texte : std::string();
  r.change = apres_edition_champ_date(texte, invalide, modifie, quitte, date);
  // A bad text is noted only once the field is left. While it is still being typed, the user just
  // sees the expected form under the field.
  if (invalide && quitte) {
    noter_saisie_rejetee(nom, tape, FORME_DATE);
  } else if (invalide) {
    // Placed by the rectangle of the last item, so the input must still be the last one submitted
    // here.
    forme_attendue(FORME_DATE);
  }
  // The text is stored with the date as it is after the edit. At the next drawing the two dates
  // match, so the typed text is shown again unless the date was changed in between.
  memoire[id] = MemoireDate{SaisieDate{std::move(texte), date}, r.reponse.actif};
  return r;
}

// The notes of the texts not taken, for the toolkit context in use.
std::vector<SaisieRejetee>& saisies_rejetees() {
  static std::vector<SaisieRejetee> notes;
  static ImGuiContext* contexte = nullptr;
  // As for the date fields, notes made under a former context are dropped at the first use under a
  // new one.
  if (contexte != ImGui::GetCurrentContext()) {
    notes.clear();
    contexte = ImGui::GetCurrentContext();
  }
  return notes;
}

// The width of a text in a font at a size, on one line.
float largeur_texte(ImFont* f, float taille, std::string_view texte) {
  // FLT_MAX and 0 turn off both the maximum width and the wrapping, so the measure is that of a
  // single line.
  return f->CalcTextSizeA(taille, FLT_MAX, 0.f, texte.data(), texte.data() + texte.size()).x;
}

// A tooltip holding the whole text, then the hover text of the widget when it has one.
void infobulle_texte_entier(std::string_view texte, const char* infobulle) {
  ImGui::BeginTooltip();
  // Wraps at 60 times the font size, 960 pixels for a font of 16, so that a long text stays
  // readable.
  ImGui::PushTextWrapPos(ImGui::GetFontSize() * 60.f);
  texte_brut(texte);
  if (infobulle) ImGui::TextUnformatted(infobulle);
  ImGui::PopTextWrapPos();
  ImGui::EndTooltip();
}

}  // namespace

// ---- Typed texts in widgets -------------------------------------------------------------

std::string texte_coupe(std::string_view texte, ImFont* f, float taille, float largeur) {
  // A text that fits is returned whole, and so is any text when there is no font to measure with.
  if (f == nullptr || largeur_texte(f, taille, texte) <= largeur) return std::string(texte);
  constexpr std::string_view POINTS = "\u2026";
  // Character widths are given for the font's own size: a font of 13 drawn at 26 has them doubled.
  const float echelle = taille / f->FontSize;
  // The room for the ellipsis is set aside first. If that leaves less than nothing, no character
  // fits and the result is the ellipsis alone.
  float reste = largeur - largeur_texte(f, taille, POINTS);
  const char* debut = texte.data();
  const char* fin = debut + texte.size();
  const char* s = debut;
  while (s < fin) {
    unsigned int c = 0;
    // Moves one whole UTF-8 character at a time, so the cut cannot fall inside an accented letter.
    const int n = ImTextCharFromUtf8(&c, s, fin);
    if (n <= 0) break;
    const float avance = f->GetCharAdvance(static_cast<ImWchar>(c)) * echelle;
    if (avance > reste) break;
    reste -= avance;
    s += n;
  }
  std::string_view garde(debut, static_cast<std::size_t>(s - debut));
  while (!garde.empty() && (garde.back() == ' ' || garde.back() == '\t')) garde.remove_suffix(1);
  std::string coupe(garde);
  coupe += POINTS;
  return coupe;
}

// The text is only drawn; the identity comes from the number. A typed "##" is therefore shown like
// any other characters, and two records with the same text do not clash. largeur_max at 0 or below
// means no limit.
Interaction lien_saisi(uint32_t id, std::string_view texte, ImFont* f, ImU32 couleur, const char* infobulle,
                       float largeur_max) {
  AvecPolice avec(f);
  // Read after the push, so it is f, or the font already in use when f is null.
  ImFont* police_en_cours = ImGui::GetFont();
  const float taille = ImGui::GetFontSize();
  const std::string montre = largeur_max > 0.f ? texte_coupe(texte, police_en_cours, taille, largeur_max)
                                               : std::string(texte);
  // Large enough for the prefix, the ten digits of the largest uint32_t and the final zero: 6 + 10
  // + 1 = 17.
  char nom[24];
  std::snprintf(nom, sizeof nom, "saisi-%u", id);
  Interaction r = lien_dessine(ImGui::GetID(nom), montre, largeur_texte(police_en_cours, taille, montre), couleur);
  if (r.survole) {
    if (montre.size() != texte.size()) {
      infobulle_texte_entier(texte, infobulle);
    } else if (infobulle) {
      // Passed through "%s" so that a percent sign in the text is not taken as a format.
      ImGui::SetTooltip("%s", infobulle);
    }
  }
  return r;
}

bool ligne_choix_saisie(uint32_t id, std::string_view texte, bool choisi) {
  ImGuiWindow* fenetre = ImGui::GetCurrentWindow();
  // Taken before the selectable is submitted, because that moves the cursor to the next line.
  ImVec2 pos = ImGui::GetCursorScreenPos();
  // On a line shared with framed widgets, lowers the text to their baseline, as the toolkit does
  // for its own labels.
  pos.y += fenetre->DC.CurrLineTextBaseOffset;
  const float taille = ImGui::GetFontSize();
  const ImVec2 mesure(largeur_texte(ImGui::GetFont(), taille, texte), taille);
  char nom[24];
  // The "##" hides the label and leaves it as an identity only; the typed text is drawn by hand
  // further down.
  std::snprintf(nom, sizeof nom, "##saisi-%u", id);
  // Laid out as wide as the text (a drop-down list fits its widest entry), and, like a line
  // with a label, selected across the whole width.
  const bool clique = ImGui::Selectable(nom, choisi, ImGuiSelectableFlags_SpanAvailWidth, mesure);
  if (ImGui::IsItemVisible()) {
    fenetre->DrawList->AddText(ImGui::GetFont(), taille, pos, ImGui::GetColorU32(ImGuiCol_Text), texte.data(),
                               texte.data() + texte.size());
  }
  return clique;
}

// When this returns true the list is open and the caller must close it with EndCombo, as after the
// toolkit's own call.
bool debut_liste_saisie(const char* id, std::string_view apercu) {
  ImGuiContext& g = *ImGui::GetCurrentContext();
  // Kept from before BeginCombo: once the list is open, the current window is the popup, while the
  // closed text belongs in this one.
  ImGuiWindow* fenetre = ImGui::GetCurrentWindow();
  ImFont* f = ImGui::GetFont();
  const float taille = ImGui::GetFontSize();
  const ImVec2 marge = ImGui::GetStyle().FramePadding;
  const ImU32 encre = ImGui::GetColorU32(ImGuiCol_Text);
  // The toolkit would draw the closed text as a label (cut at "##"): it leaves the box empty
  // and tells where the text goes.
  g.ComboPreviewData.PreviewRect = ImRect();
  const bool ouverte = ImGui::BeginCombo(id, "", ImGuiComboFlags_CustomPreview);
  // The rectangle was cleared before the call, so a width still at zero means that no box was
  // drawn in this frame.
  const ImRect zone = g.ComboPreviewData.PreviewRect;
  g.ComboPreviewData.PreviewRect = ImRect();
  if (zone.GetWidth() <= 0.f) return ouverte;  // not drawn (out of sight)
  const std::string montre = texte_coupe(apercu, f, taille, zone.GetWidth() - 2.f * marge.x);
  // Intersected with the clipping already in force, so the text stays inside both the box and the
  // visible part of the window.
  fenetre->DrawList->PushClipRect(zone.Min, zone.Max, true);
  fenetre->DrawList->AddText(f, taille, ImVec2(zone.Min.x + marge.x, zone.Min.y + marge.y), encre, montre.data(),
                             montre.data() + montre.size());
  fenetre->DrawList->PopClipRect();
  if (!ouverte && montre.size() != apercu.size() && ImGui::IsItemHovered()) infobulle_texte_entier(apercu, nullptr);
  return ouverte;
}

// Without a font the body font is used; a largeur of 0 or less means all the width left at the
// cursor. Cutting the text to that width is what keeps it on one line.
Interaction texte_une_ligne(std::string_view texte, ImU32 couleur, ImFont* f, float largeur) {
  AvecPolice avec(f ? f : police(StyleTexte::Corps));
  const float place = largeur > 0.f ? largeur : ImGui::GetContentRegionAvail().x;
  const std::string montre = texte_coupe(texte, ImGui::GetFont(), ImGui::GetFontSize(), std::max(0.f, place));
  ImGui::PushStyleColor(ImGuiCol_Text, couleur);
  texte_brut(montre);
  ImGui::PopStyleColor();
  Interaction r = interaction_element(false);
  if (r.survole && montre.size() != texte.size()) infobulle_texte_entier(texte, nullptr);
  return r;
}

// ---- Grid in an area that scrolls sideways ----------------------------------------------

float GrilleDefilante::largeur_minimale(std::span<const ColonneGrille> colonnes) {
  float poids = 0.f;
  for (const ColonneGrille& c : colonnes) poids += c.poids;
  // Shared by weight, the width must give each column at least its minimum.
  float contenu = 0.f;
  for (const ColonneGrille& c : colonnes) {
    // Example: weights 1 and 3 with minimums 50 and 90 need max(50 * 4 / 1, 90 * 4 / 3) = 200,
    // shared as 50 and 150. A column without weight is skipped, which also avoids dividing by
    // zero.
    if (c.poids > 0.f) contenu = std::max(contenu, c.minimum * poids / c.poids);
  }
  const float n = static_cast<float>(colonnes.size());
  // Adds the padding on both sides of each column and one spare pixel, then rounds up. With 200 of
  // content, two columns and a padding of 4: 200 + 16 + 1 = 217.
  return std::ceil(contenu + 2.f * ImGui::GetStyle().CellPadding.x * n + 1.f);
}

// Opens the scrolling area and the table inside it, and declares the columns; the destructor
// closes both. entete and ligne are for use in between, with the table open. Only a view of
// colonnes is kept, so the caller's columns must outlive this object.
GrilleDefilante::GrilleDefilante(const char* zone, const char* grille, std::span<const ColonneGrille> colonnes,
                                 std::size_t lignes, float hauteur_contenu, ImGuiTableFlags options)
    : colonnes_(colonnes) {
  const ImGuiStyle& style = ImGui::GetStyle();
  hauteur_ligne_ = std::ceil(hauteur_contenu + 2.f * style.CellPadding.y);
  // A grid whose columns have no caption has no header row (an attendance grid, a list).
  const bool avec_entete =
      std::any_of(colonnes.begin(), colonnes.end(), [](const ColonneGrille& c) { return c.titre[0] != '\0'; });
  // The same formula as in entete; if one changes without the other, the area's height no longer
  // matches its rows.
  const float entete = avec_entete ? std::ceil(police(StyleTexte::Petit)->FontSize + 2.f * style.CellPadding.y) : 0.f;
  // Measured before the child area begins, while the parent window is still the current one.
  const float disponible = ImGui::GetContentRegionAvail().x;
  const float necessaire = largeur_minimale(colonnes);
  const bool defile = necessaire > disponible;
  // The scrollbar takes height only when the columns do not fit. Five rows of 30, a header of 20
  // and a scrollbar of 14 give 150 + 20 + 14 = 184.
  const float hauteur = entete + hauteur_ligne_ * static_cast<float>(lignes) + (defile ? style.ScrollbarSize : 0.f);
  // The content is as wide as the columns need and as high as nothing: the area scrolls only
  // sideways, the wheel scrolls the page.
  ImGui::SetNextWindowContentSize(ImVec2(std::max(disponible, necessaire), FLT_MIN));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0.f, 0.f));
  zone_ = ImGui::BeginChild(zone, ImVec2(0.f, hauteur), false, ImGuiWindowFlags_HorizontalScrollbar |
                                                                   ImGuiWindowFlags_NoBackground);
  // The child has read its padding by now; popping here keeps the zero padding from reaching
  // windows opened by the cells.
  ImGui::PopStyleVar();
  // The area is out of sight: no table is begun, and the destructor then closes the area alone.
  if (!zone_) return;
  ouverte_ = ImGui::BeginTable(grille, static_cast<int>(colonnes.size()), options | ImGuiTableFlags_SizingStretchProp,
                               ImVec2(std::max(disponible, necessaire), 0.f));
  if (!ouverte_) return;
  // The columns have to be declared before the first row. Their weights share out the width
  // computed above, which gives each one at least its minimum.
  for (const ColonneGrille& c : colonnes) {
    ImGui::TableSetupColumn(c.titre, ImGuiTableColumnFlags_WidthStretch, c.poids);
  }
}

// Closes in reverse order of opening. The toolkit wants EndTable only after a BeginTable that
// returned true.
GrilleDefilante::~GrilleDefilante() {
  if (ouverte_) ImGui::EndTable();
  ImGui::EndChild();  // ended whether or not it was visible, as the toolkit asks
}

void GrilleDefilante::entete() {
  // Must agree with the constructor, which reserves no header height when no column has a caption.
  if (std::none_of(colonnes_.begin(), colonnes_.end(), [](const ColonneGrille& c) { return c.titre[0] != '\0'; })) {
    return;
  }
  ImGui::TableNextRow(0, std::ceil(police(StyleTexte::Petit)->FontSize + 2.f * ImGui::GetStyle().CellPadding.y));
  for (const ColonneGrille& c : colonnes_) {
    // Moves on even for an empty caption, so that the following ones stay above their own columns.
    ImGui::TableNextColumn();
    if (c.titre[0] != '\0') texte_une_ligne(c.titre, palette().encre_douce, police(StyleTexte::Petit));
  }
}

// The constructor counted this height for each row. The toolkit treats it as a minimum: a cell
// taller than planned makes the rows exceed the area's height.
void GrilleDefilante::ligne() { ImGui::TableNextRow(0, hauteur_ligne_); }

// Tells whether a table drawn in the current frame still has a column measuring its content, in
// which case its widths may change in the next frames.
bool grilles_en_ajustement() {
  ImGuiContext& g = *ImGui::GetCurrentContext();
  for (int n = 0; n < g.Tables.GetMapSize(); ++n) {
    ImGuiTable* grille = g.Tables.TryGetMapData(n);
    // The pool can have free slots, and it keeps tables that are no longer drawn; both are passed
    // over.
    if (grille == nullptr || grille->LastFrameActive != g.FrameCount) continue;
    for (int c = 0; c < grille->ColumnsCount; ++c) {
      if (grille->Columns[c].AutoFitQueue != 0) return true;
    }
  }
  return false;
}

// ---- Typed texts not taken --------------------------------------------------------------

void noter_saisie_rejetee(std::string_view champ, std::string_view texte, std::string_view forme) {
  saisies_rejetees().push_back(
      SaisieRejetee{std::string(champ), std::string(sans_espaces_autour(texte)), std::string(forme)});
}

// Hands over the notes and leaves an empty list in their place, so each one is given out only
// once.
std::vector<SaisieRejetee> prendre_saisies_rejetees() { return std::exchange(saisies_rejetees(), {}); }

// One sentence per note, separated by spaces, and an empty text when there are none. A note for
// "Début" with the text "demain" begins "Début : « demain » n'a pas été pris en compte"; without a
// field name, it begins at the quotation mark.
std::string message_saisies_rejetees(const std::vector<SaisieRejetee>& saisies) {
  std::string message;
  for (const SaisieRejetee& s : saisies) {
    if (!message.empty()) message += ' ';
    if (!s.champ.empty()) message += s.champ + " : ";
    message += "« " + s.texte + " » n'a pas été pris en compte (forme attendue : " + s.forme + ").";
  }
  return message;
}

void forme_attendue(std::string_view forme) {
  // A line floating over what lies under the field rather than a line of the layout: the page
  // does not move when it comes and goes, so a click on a button below, which leaves the
  // field, lands where it was aimed. Its size is given, so that it shows from its first frame.
  const ImVec2 champ_bas(ImGui::GetItemRectMin().x, ImGui::GetItemRectMax().y);
  char nom[32];
  // Named after the field's identity, so that hints for two fields are separate windows. Must be
  // called right after the field, whose identity and rectangle are read here.
  std::snprintf(nom, sizeof nom, "##forme-%08X", ImGui::GetItemID());
  const std::string texte = "Forme attendue : " + std::string(forme);
  ImFont* f = police(StyleTexte::Petit);
  const ImVec2 taille = f->CalcTextSizeA(f->FontSize, FLT_MAX, 0.f, texte.data(), texte.data() + texte.size());
  const ImVec2 marge(8.f, 4.f);
  ImGui::SetNextWindowPos(ImVec2(champ_bas.x, champ_bas.y + 2.f));
  ImGui::SetNextWindowSize(ImVec2(std::ceil(taille.x) + 2.f * marge.x, std::ceil(taille.y) + 2.f * marge.y));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, marge);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 6.f);
  // The hint is often lower than the style's minimum window size: a text 13 high gives 13 + 2 * 4
  // = 21. Without this, the window could come out larger than the size asked for.
  ImGui::PushStyleVar(ImGuiStyleVar_WindowMinSize, ImVec2(1.f, 1.f));
  ImGui::PushStyleColor(ImGuiCol_WindowBg, palette().fond);
  // NoInputs lets clicks through to the widgets underneath, and NoFocusOnAppearing leaves the
  // keyboard in the field being typed in.
  constexpr ImGuiWindowFlags options = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoInputs |
                                       ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoFocusOnAppearing |
                                       ImGuiWindowFlags_NoNav;
  if (ImGui::Begin(nom, nullptr, options)) {
    // Done in each frame, since a click in the page can bring the page's window above this one.
    ImGui::BringWindowToDisplayFront(ImGui::GetCurrentWindow());
    AvecPolice avec(f);
    ImGui::PushStyleColor(ImGuiCol_Text, palette().erreur);
    texte_brut(texte);
    ImGui::PopStyleColor();
  }
  // Needed whatever Begin returned, unlike the closing calls of tables and lists.
  ImGui::End();
  ImGui::PopStyleColor();
  ImGui::PopStyleVar(3);
}

// Describes the last item submitted, so it has to follow that item before any other. The click
// comes from the caller, because each kind of widget detects it in its own way.
Interaction interaction_element(bool clique) {
  Interaction r;
  r.clique = clique;
  r.survole = ImGui::IsItemHovered();
  r.modifie = ImGui::IsItemEdited();
  r.actif = ImGui::IsItemActive();
  r.desactive = ImGui::IsItemDeactivated();
  // True when the item was left in the very frame Enter was pressed, on either key, key repeat
  // excluded. Leaving by Tab or by a click sets desactive alone.
  r.entree = r.desactive && (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter), false) ||
                             ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_KeyPadEnter), false));
  return r;
}

// Brings the current window's right edge closer until the object is destroyed. With the cursor at
// 100 and the edge at 500, a width of 300 moves it to 400, while 600 leaves it at 500: nested
// limits can only narrow. A negative width counts as 0.
LimiteLargeur::LimiteLargeur(float largeur) {
  ImGuiWindow* w = ImGui::GetCurrentWindow();
  travail_ = w->WorkRect.Max.x;
  contenu_ = w->ContentRegionRect.Max.x;
  const float bord = ImGui::GetCursorScreenPos().x + std::max(0.f, largeur);
  // Both edges move together, because the toolkit reads the width left from one or the other,
  // depending on whether a table is open.
  w->WorkRect.Max.x = std::min(travail_, bord);
  w->ContentRegionRect.Max.x = std::min(contenu_, bord);
}

// Has to run with the same window current as in the constructor, otherwise the saved edges would
// be written to another one.
LimiteLargeur::~LimiteLargeur() {
  ImGuiWindow* w = ImGui::GetCurrentWindow();
  w->WorkRect.Max.x = travail_;
  w->ContentRegionRect.Max.x = contenu_;
}

// The toolkit adds its own spacing after an item, so the dummy is made shorter by that much: with
// a spacing of 4, 12 points give a dummy of 8. A gap smaller than the spacing cannot be made that
// way, so the cursor is moved directly.
void espace(float points) {
  const float ecart = ImGui::GetStyle().ItemSpacing.y;
  if (points >= ecart) {
    ImGui::Dummy(ImVec2(0.f, points - ecart));
  } else {
    ImGui::SetCursorPosY(ImGui::GetCursorPosY() + points);
  }
}

Interaction texte_colore(std::string_view texte, ImU32 couleur, ImFont* p) {
  AvecPolice avec(p ? p : police(StyleTexte::Corps));
  ImGui::PushStyleColor(ImGuiCol_Text, couleur);
  // Zero wraps at the right edge of the content, so the text also respects a LimiteLargeur in
  // force.
  ImGui::PushTextWrapPos(0.f);
  texte_brut(texte);
  ImGui::PopTextWrapPos();
  ImGui::PopStyleColor();
  // Plain text is no button for the toolkit, so the click is worked out from the mouse and counts
  // on the press rather than on the release.
  return interaction_element(ImGui::IsItemHovered() && ImGui::IsMouseClicked(ImGuiMouseButton_Left));
}

void libelle(std::string_view texte) {
  AvecPolice avec(police(StyleTexte::Corps));
  ImGui::PushStyleColor(ImGuiCol_Text, palette().encre);
  texte_brut(texte);
  ImGui::PopStyleColor();
}

// When this returns true, the caller fills the rows with ligne_grille and ends with EndTable; when
// it returns false, neither may be called.
bool debut_grille(const char* id) {
  if (!ImGui::BeginTable(id, 2, ImGuiTableFlags_SizingFixedFit)) return false;
  ImGui::TableSetupColumn("libelles", ImGuiTableColumnFlags_WidthFixed);
  ImGui::TableSetupColumn("champs", ImGuiTableColumnFlags_WidthStretch);
  return true;
}

// Leaves the cursor in the second column, so the next widget submitted is the field that goes with
// this label.
void ligne_grille(std::string_view texte) {
  ImGui::TableNextRow();
  ImGui::TableNextColumn();
  // Lowers the label by the frame padding, to put it level with the text of the field beside it.
  ImGui::AlignTextToFramePadding();
  libelle(texte);
  ImGui::TableNextColumn();
}

// ---- Inputs and choice lists ------------------------------------------------------------

ResultatChampDate champ_date(std::string_view id, std::optional<Date>& date, std::string_view nom) {
  // The key depends on the identities already on the stack as well as on id, so the same id used
  // in two scopes gives two separate fields.
  ImGui::PushID(id.data(), id.data() + id.size());
  const ImGuiID cle = ImGui::GetID("champ-date");
  ImGui::PopID();
  return champ_date_id(cle, date, nom);
}

ResultatChampDate champ_date(std::string_view id, uint32_t enregistrement, std::optional<Date>& date,
                             std::string_view nom) {
  ImGui::PushID(id.data(), id.data() + id.size());
  // Tells apart fields with the same id drawn for several records, so that each keeps its own
  // typed text.
  ImGui::PushID(static_cast<int>(enregistrement));
  const ImGuiID cle = ImGui::GetID("champ-date");
  ImGui::PopID();
  ImGui::PopID();
  return champ_date_id(cle, date, nom);
}

ResultatChampDate champ_date(std::string_view id, uint32_t enregistrement, std::optional<uint32_t> second,
                             std::optional<Date>& date, std::string_view nom) {
  ImGui::PushID(id.data(), id.data() + id.size());
  ImGui::PushID(static_cast<int>(enregistrement));
  ImGui::PushID(second ? static_cast<int>(*second) : -1);
  // Tells an absent second from a present one whose value also converts to -1: 4294967295 pushes
  // -1 then 1, an absent one -1 then 0.
  ImGui::PushID(second ? 1 : 0);
  const ImGuiID cle = ImGui::GetID("champ-date");
  ImGui::PopID();
  ImGui::PopID();
  ImGui::PopID();
  ImGui::PopID();
  return champ_date_id(cle, date, nom);
}

Interaction texte_discret(std::string_view texte) {
  return texte_colore(texte, palette().encre_douce, police(Famille::Proportionnelle, 13.f));
}

void liste_limitee(const std::vector<std::string>& textes) {
  for (const std::string& ligne : lignes_liste_limitee(textes)) texte_discret(ligne);
}

void liste_limitee(std::size_t nombre, const std::function<std::string(std::size_t)>& texte) {
  for (const std::string& ligne : lignes_liste_limitee(nombre, texte)) texte_discret(ligne);
}

bool section_repliable(const char* id, std::string_view titre, bool ouverte_au_depart) {
  ImGuiWindow* fenetre = ImGui::GetCurrentWindow();
  // The window is collapsed or hidden, so the section is reported closed and its content is not
  // built.
  if (fenetre->SkipItems) return false;
  const ImGuiID ident = fenetre->GetID(id);
  // Applied only the first time; afterwards the user's own opening or closing holds.
  ImGui::SetNextItemOpen(ouverte_au_depart, ImGuiCond_Once);
  // An empty label: the toolkit would hide whatever follows "##" in the title.
  const char* vide = "";
  // The collapsing-header flags push nothing on the identity stack, so the caller has no TreePop
  // to make when this returns true.
  const bool ouverte = ImGui::TreeNodeBehavior(ident, ImGuiTreeNodeFlags_CollapsingHeader, vide, vide);
  if (ImGui::IsItemVisible()) {
    // Where the toolkit puts a header's label: after the arrow.
    const ImGuiStyle& style = ImGui::GetStyle();
    const ImVec2 min = ImGui::GetItemRectMin();
    const ImVec2 max = ImGui::GetItemRectMax();
    // With a font of 16 and a padding of 4, the title starts 16 + 3 * 4 = 28 from the left edge.
    const ImVec2 pos(min.x + ImGui::GetFontSize() + style.FramePadding.x * 3.f, min.y + style.FramePadding.y);
    // A title longer than the header is cut at its edge instead of running over what is beside it.
    fenetre->DrawList->PushClipRect(min, max, true);
    fenetre->DrawList->AddText(ImGui::GetFont(), ImGui::GetFontSize(), pos, ImGui::GetColorU32(ImGuiCol_Text),
                               titre.data(), titre.data() + titre.size());
    fenetre->DrawList->PopClipRect();
  }
  return ouverte;
}

// ---- Headings, buttons and frames -------------------------------------------------------

Interaction bouton_sans_cadre(std::string_view texte, ImFont* police, ImU32 encre) {
  AvecPolice p(police);
  const std::string etiquette(texte);
  const char* debut = etiquette.c_str();
  // What follows "##" is not shown but still counts in the identity: "Ouvrir##2" shows "Ouvrir"
  // and differs from "Ouvrir##3".
  const char* fin = ImGui::FindRenderedTextEnd(debut);
  const float largeur = ImGui::CalcTextSize(debut, fin).x;
  return lien_dessine(ImGui::GetID(debut), std::string_view(debut, static_cast<std::size_t>(fin - debut)), largeur,
                      encre);
}

void titre_section(std::string_view texte) {
  texte_colore(texte, ImGui::GetColorU32(ImGuiCol_Text), police(Famille::Gras, 18.f, 0.2f));
}

void entete_page(std::string_view surtitre, std::string_view titre) {
  const Palette& p = palette();
  espace(8);
  texte_colore("( " + std::string(surtitre) + " )", p.lien, police(Famille::Proportionnelle, 14.f));
  texte_colore(titre, p.encre, police(Famille::Affiche, 34.f, 0.8f));
  espace(8);
}

Interaction bouton_lien(std::string_view texte) {
  return bouton_sans_cadre(texte, police(Famille::Proportionnelle, 13.f), palette().lien);
}

Interaction champ_texte_indice(std::string_view id, std::string& texte, float largeur, std::string_view indice,
                               float hauteur) {
  AvecPolice p(police(StyleTexte::Corps));
  const float marge_y = std::max(0.f, (hauteur - ImGui::GetFontSize()) * 0.5f);
  ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(ImGui::GetStyle().FramePadding.x, marge_y));
  ImGui::SetNextItemWidth(largeur);
  // The id is hidden behind "##" and serves as identity only, so it must be unique within the
  // current scope.
  const std::string etiquette = "##" + std::string(id);
  const std::string indice_texte(indice);
  ImGui::InputTextWithHint(etiquette.c_str(), indice_texte.c_str(), &texte);
  ImGui::PopStyleVar();
  return interaction_element(false);
}

bool bouton_retirer_ligne() {
  // The identity comes from this fixed label, so a caller drawing the button on several rows has
  // to push a different identity for each.
  const Interaction r = bouton_sans_cadre("Retirer", police(Famille::Proportionnelle, 12.5f), palette().erreur);
  if (r.survole) ImGui::SetTooltip("Retirer cette ligne");
  return r.clique;
}

Interaction bouton_principal(std::string_view texte) {
  const Palette& p = palette();
  return bouton_plein(texte, police(Famille::Gras, 15.f), p.accent, p.sur_accent, 34.f);
}

Interaction bouton_secondaire(std::string_view texte) {
  const Palette& p = palette();
  return bouton_plein(texte, police(StyleTexte::Bouton), p.fond_accent, p.lien, 32.f);
}

void avertir_texte_libre(std::string_view texte) {
  // The warnings are worked out anew at each drawing; with none, nothing is submitted and no room
  // is taken.
  for (std::string_view ligne : avertissements_texte_libre(texte)) {
    texte_colore(ligne, palette().erreur, police(Famille::Proportionnelle, 12.5f));
  }
}

Interaction legende(std::string_view texte) {
  return texte_colore(texte, palette().encre_douce, police(Famille::Proportionnelle, 12.5f));
}

void carte(std::string_view titre, std::optional<std::string_view> sous_titre, const std::function<void()>& contenu) {
  {
    Cadre cadre(20.f, 20.f);
    titre_section(titre);
    if (sous_titre) texte_discret(*sous_titre);
    espace(6);
    // The function may be empty, and calling an empty std::function would throw.
    if (contenu) contenu();
    cadre.finir(palette().fond_doux, 16.f);
  }
  espace(12);
}

// Adds no space below the frame, unlike carte, so the caller sets the distance to what follows.
void panneau(ImU32 fond, const std::function<void()>& contenu) {
  Cadre cadre(20.f, 20.f);
  if (contenu) contenu();
  cadre.finir(fond, 16.f);
}

Interaction encadre(ImU32 fond, ImU32 encre, std::string_view texte) {
  Cadre cadre(14.f, 10.f);
  texte_colore(texte, encre);
  cadre.finir(fond, 10.f);
  // The last item is the dummy laid by finir, so hovering and clicking cover the whole frame,
  // margins included.
  return interaction_element(ImGui::IsItemHovered() && ImGui::IsMouseClicked(ImGuiMouseButton_Left));
}

Interaction pastille(std::string_view texte, ImU32 fond, ImU32 encre) {
  ImFont* p = police(Famille::Proportionnelle, 12.5f);
  const float taille_police = 12.5f;
  const ImVec2 taille_texte = p->CalcTextSizeA(taille_police, FLT_MAX, 0.f, texte.data(), texte.data() + texte.size());
  // Margins of 10 at the sides and 4 above and below: a text of 60 by 13 gives a badge of 80 by
  // 21. The drawing below starts the text at these same margins.
  const ImVec2 taille(taille_texte.x + 20.f, taille_texte.y + 8.f);
  const ImVec2 pos = ImGui::GetCursorScreenPos();
  ImGui::Dummy(taille);
  Interaction r;
  // Only the hover is reported; the other fields keep their default values.
  r.survole = ImGui::IsItemHovered();
  if (ImGui::IsItemVisible()) {
    ImDrawList* dl = ImGui::GetWindowDrawList();
    dl->AddRectFilled(pos, ImVec2(pos.x + taille.x, pos.y + taille.y), fond, 32.f);
    dl->AddText(p, taille_police, ImVec2(pos.x + 10.f, pos.y + 4.f), encre, texte.data(), texte.data() + texte.size());
  }
  return r;
}

Interaction pastille_relance(const EcheanceAnnee& echeance, Date aujourdhui) {
  using G = EtatEcheance::Genre;
  const Palette& p = palette();
  ImU32 fond = p.fond;
  ImU32 encre = p.encre_douce;
  switch (echeance.etat.genre) {
    case G::Faite:
      fond = p.fond_accent, encre = p.encre;
      break;
    case G::SansObjet:
      fond = p.bordure, encre = p.encre_douce;
      break;
    case G::EnRetard:
      fond = p.fond_alerte, encre = p.texte_alerte;
      break;
    case G::Proche:
      fond = p.fond_succes, encre = p.texte_succes;
      break;
    // These two keep the plain background and soft ink chosen before the switch.
    case G::AVenir:
    case G::AFixer:
      break;
  }
  return pastille(texte_pastille_relance(echeance, aujourdhui), fond, encre);
}

void chiffre_cle(std::string_view valeur, std::string_view legende_chiffre) {
  const Palette& p = palette();
  texte_colore(valeur, p.encre, police(Famille::Gras, 17.f));
  texte_colore(legende_chiffre, p.encre_douce, police(Famille::Proportionnelle, 13.f));
  espace(10);
}
