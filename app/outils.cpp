/*
 * Provides the shared controls of the application's screens, drawn with Dear ImGui, and the plain
 * text rules behind them. The first half works on strings and dates without touching the toolkit;
 * the second half draws, asking those rules for the wording of badges, warnings and capped lists.
 * Buttons and text fields push a font and style, submit one item, then read its state through
 * interaction_element, which has to run before another item is submitted. Date fields share one
 * table of typed texts that lasts between frames, while cards, panels and callouts share one frame
 * class.
 */
#include "app/outils.hpp"

#include "noyau/affichage/format.hpp"
#include "noyau/modele/noms.hpp"
#include "noyau/texte/unicode.hpp"

// ---- Date field -------------------------------------------------------------------------

namespace {

std::string texte_de_date(const std::optional<Date>& date) { return date ? format_date(*date) : std::string(); }

}  // namespace

// Two empty optionals compare equal, so a half-typed text such as "12/" stays on screen while
// there is still no date.
std::string texte_champ_date(const SaisieDate* memoire, const std::optional<Date>& date) {
  if (memoire && memoire->date == date) return memoire->texte;
  return texte_de_date(date);
}

bool texte_date_invalide(std::string_view texte) {
  const std::string_view t = sans_espaces_autour(texte);
  return !t.empty() && !lire_date(t);
}

// `date` is both input and output: its old value decides whether the call reports a change. Spaces
// around the text are ignored, so a text of spaces alone clears the date.
bool lire_texte_date(std::string_view texte, std::optional<Date>& date) {
  const std::string_view t = sans_espaces_autour(texte);
  if (t.empty()) {
    if (!date) return false;
    date.reset();
    return true;
  }
  const std::optional<Date> lue = lire_date(t);
  // Rewriting the same day in another form, say "5/3/2024" as "2024-03-05", is not a change, so
  // callers are not told of an edit that altered nothing.
  if (!lue || lue == date) return false;
  date = lue;
  return true;
}

void restaurer_texte_date(std::string& texte, const std::optional<Date>& date) { texte = texte_de_date(date); }

// Works on the text alone, with the toolkit's findings passed in as flags. A readable text is left
// as typed, even when the field is left.
bool apres_edition_champ_date(std::string& texte, bool invalide_avant, bool texte_modifie, bool focus_perdu,
                              std::optional<Date>& date) {
  const bool change = texte_modifie && lire_texte_date(texte, date);
  // Comes after the reading: if this frame's edit made the text readable, the text restored is
  // that of the new date, not of the old one.
  if (invalide_avant && focus_perdu) restaurer_texte_date(texte, date);
  return change;
}

// ---- Capped list ------------------------------------------------------------------------

std::vector<std::string> lignes_liste_limitee(const std::vector<std::string>& textes) {
  // With 53 texts, 50 are listed and the last line reads "… et 3 autre(s)."; with exactly 50 there
  // is no last line.
  const std::size_t montrees = std::min(textes.size(), LIGNES_LISTE_LIMITEE);
  std::vector<std::string> lignes;
  lignes.reserve(montrees + 1);
  for (std::size_t i = 0; i < montrees; ++i) lignes.push_back("•  " + textes[i]);
  if (textes.size() > montrees) {
    lignes.push_back("… et " + std::to_string(textes.size() - montrees) + " autre(s).");
  }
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
  if (contient_numero_secu(texte)) lignes.push_back(AVERTISSEMENT_NUMERO_SECU);
  // The entries of MOTS are in lower case, so the search needs a lowered copy; the caller's text
  // stays as it is.
  const std::string bas = minuscules(texte);
  for (std::string_view mot : MOTS) {
    if (bas.find(mot) != std::string::npos) {
      lignes.push_back(AVERTISSEMENT_DIAGNOSTIC);
      // One line is enough however many of the words occur, so the result holds at most two lines.
      // They are views of constants and outlive `texte`.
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
      // Counts the days from `aujourdhui` to the due date. An occurrence without a date counts as
      // 0 and so reads "Aujourd'hui".
      const int64_t jours = echeance.date ? echeance.date->jours_depuis(aujourdhui) : 0;
      if (jours == 0) return "Aujourd'hui";
      // The plural starts at two: "Dans 1 jour", "Dans 2 jours".
      return "Dans " + std::to_string(jours) + " jour" + (jours >= 2 ? "s" : "");
    }
    case G::AVenir:
      return "À venir";
    case G::AFixer:
      return "Date à fixer";
  }
  // Reached only by a value that none of the cases names; the badge text is then empty.
  return {};
}

// ---- mailto links -----------------------------------------------------------------------

std::string encoder_url(std::string_view texte) {
  static constexpr char HEX[] = "0123456789ABCDEF";
  std::string sortie;
  // A lower bound only: an encoded byte takes three characters, so the string may still grow.
  sortie.reserve(texte.size());
  for (const char c : texte) {
    // `char` may be signed; without this conversion a byte above 0x7F could be negative and index
    // outside HEX.
    const auto o = static_cast<unsigned char>(c);
    const bool garde = (o >= 'A' && o <= 'Z') || (o >= 'a' && o <= 'z') || (o >= '0' && o <= '9') || o == '-' ||
                       o == '.' || o == '_' || o == '~';
    if (garde) {
      sortie.push_back(c);
    } else {
      sortie.push_back('%');
      // The high four bits give the first digit, the low four the second. "é" is the bytes C3 A9
      // in UTF-8 and becomes "%C3%A9"; a space becomes "%20", not "+".
      sortie.push_back(HEX[o >> 4]);
      sortie.push_back(HEX[o & 0x0F]);
    }
  }
  return sortie;
}

// =========================================================================================
// Widgets
// =========================================================================================

#include <imgui_internal.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <unordered_map>

#include "app/theme.hpp"

namespace {

// Pushes a font for the scope of the object (nothing when none is given).
class AvecPolice {
 public:
  explicit AvecPolice(ImFont* p) : pousse_(p != nullptr) {
    if (pousse_) ImGui::PushFont(p);
  }
  ~AvecPolice() {
    if (pousse_) ImGui::PopFont();
  }
  // A copy would pop the same font a second time and unbalance the toolkit's font stack.
  AvecPolice(const AvecPolice&) = delete;
  AvecPolice& operator=(const AvecPolice&) = delete;

 private:
  bool pousse_;
};

// Passing both ends spares the view a terminating zero, and a "%" in the text is not taken as a
// format.
void texte_brut(std::string_view texte) { ImGui::TextUnformatted(texte.data(), texte.data() + texte.size()); }

// A button whose frame keeps its fill in every state and shows no outline.
Interaction bouton_plein(std::string_view texte, ImFont* police, ImU32 fond, ImU32 encre, float hauteur_min) {
  // Pushed before the size is read, since the vertical margin depends on this font's size.
  AvecPolice p(police);
  const float taille = ImGui::GetFontSize();
  const ImGuiStyle& style = ImGui::GetStyle();
  // Splits the missing height between top and bottom: a minimum of 34 with a font size of 15 gives
  // 9.5 on each side. The theme's own padding wins when larger, so the button can exceed the
  // minimum.
  const float marge_y = std::max(style.FramePadding.y, (hauteur_min - taille) * 0.5f);
  ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(style.FramePadding.x, marge_y));
  // More than half the button's usual height; the toolkit caps the radius, which gives fully round
  // ends.
  ImGui::PushStyleVar(ImGuiStyleVar_FrameRounding, 32.f);
  ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 0.f);
  ImGui::PushStyleColor(ImGuiCol_Button, fond);
  ImGui::PushStyleColor(ImGuiCol_ButtonHovered, fond);
  ImGui::PushStyleColor(ImGuiCol_ButtonActive, fond);
  ImGui::PushStyleColor(ImGuiCol_Text, encre);
  // The toolkit wants a zero-terminated label, which a view does not promise. The label is also
  // the identifier, so two buttons with the same text need different ids pushed around them.
  const std::string etiquette(texte);
  const bool clique = ImGui::Button(etiquette.c_str());
  ImGui::PopStyleColor(4);
  ImGui::PopStyleVar(3);
  return interaction_element(clique);
}

// A button without frame: its text only.
Interaction bouton_nu(std::string_view texte, ImFont* police, ImU32 encre) {
  AvecPolice p(police);
  // Without side padding the text starts exactly at the cursor, in line with the labels above and
  // below it.
  ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(0.f, ImGui::GetStyle().FramePadding.y));
  ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 0.f);
  ImGui::PushStyleColor(ImGuiCol_Button, IM_COL32(0, 0, 0, 0));
  ImGui::PushStyleColor(ImGuiCol_ButtonHovered, IM_COL32(0, 0, 0, 0));
  ImGui::PushStyleColor(ImGuiCol_ButtonActive, IM_COL32(0, 0, 0, 0));
  ImGui::PushStyleColor(ImGuiCol_Text, encre);
  const std::string etiquette(texte);
  const bool clique = ImGui::Button(etiquette.c_str());
  ImGui::PopStyleColor(4);
  ImGui::PopStyleVar(2);
  Interaction r = interaction_element(clique);
  if (r.survole) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
  return r;
}

// A frame filled behind content drawn first: the content goes on the upper layer, the frame
// is painted underneath once its size is known.
class Cadre {
 public:
  // Opens a layer split, a group and a width limit, which finir closes; the destructor does not
  // close the first two, so finir must be called exactly once, in the same window.
  Cadre(float marge_x, float marge_y) : marge_x_(marge_x), marge_y_(marge_y) {
    dl_ = ImGui::GetWindowDrawList();
    separateur_.Split(dl_, 2);
    separateur_.SetCurrentChannel(dl_, 1);
    debut_ = ImGui::GetCursorScreenPos();
    // Keeps at least one point of inner width in a very narrow space: with margins of 20 the frame
    // is never under 41 wide.
    largeur_ = std::max(ImGui::GetContentRegionAvail().x, 2 * marge_x + 1.f);
    ImGui::SetCursorScreenPos(ImVec2(debut_.x + marge_x, debut_.y + marge_y));
    ImGui::BeginGroup();
    // Set after the cursor has moved in, because the limit is measured from the cursor. A frame
    // 400 wide with margins of 20 leaves 360 for the content.
    limite_.emplace(largeur_ - 2 * marge_x);
  }

  // Paints the frame and leaves the cursor under it; returns the frame's rectangle.
  ImRect finir(ImU32 fond, float arrondi) {
    // Gives the window its full width back before the group closes and the frame is submitted.
    limite_.reset();
    ImGui::EndGroup();
    // Right after EndGroup the last item is the whole group, so this is the bottom of the content
    // however many widgets it holds.
    const float bas = ImGui::GetItemRectMax().y + marge_y_;
    const ImRect rect(debut_, ImVec2(debut_.x + largeur_, bas));
    separateur_.SetCurrentChannel(dl_, 0);
    dl_->AddRectFilled(rect.Min, rect.Max, fond, arrondi);
    separateur_.Merge(dl_);
    // Goes back to the corner and submits the full rectangle as one item, so that the layout
    // continues below the bottom margin and a hover test made next covers the whole frame.
    ImGui::SetCursorScreenPos(debut_);
    ImGui::Dummy(rect.GetSize());
    return rect;
  }

 private:
  float marge_x_;
  float marge_y_;
  ImDrawList* dl_ = nullptr;
  // One splitter per frame lets frames nest, for instance a callout inside a card; the draw list's
  // built-in channels cannot be split twice.
  ImDrawListSplitter separateur_;
  ImVec2 debut_;
  float largeur_ = 0;
  // Optional so that finir can end the limit before the object itself goes away.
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

// Entries are dropped only when the current context changes, so a field hidden for a while finds
// its text again if its date is still the same.
std::unordered_map<ImGuiID, MemoireDate>& memoire_dates() {
  static std::unordered_map<ImGuiID, MemoireDate> memoire;
  static ImGuiContext* contexte = nullptr;
  if (contexte != ImGui::GetCurrentContext()) {
    memoire.clear();
    contexte = ImGui::GetCurrentContext();
  }
  return memoire;
}

// One frame of a date field: pick the text to show, judge it, let the toolkit edit a copy, apply
// the result to `date`, then remember text and date together for the next frame.
ResultatChampDate champ_date_id(ImGuiID id, std::optional<Date>& date) {
  auto& memoire = memoire_dates();
  const auto trouve = memoire.find(id);
  const bool etait_actif = trouve != memoire.end() && trouve->second.actif;
  std::string texte = texte_champ_date(trouve == memoire.end() ? nullptr : &trouve->second.saisie, date);
  // Judged before the edit: this one answer sets the colour and tells whether leaving the field
  // must restore the text.
  const bool invalide = texte_date_invalide(texte);

  const Palette& p = palette();
  AvecPolice police_corps(police(StyleTexte::Corps));
  // Brings the field to 28 high: a font size of 14 gets 7 above and below. A font larger than 28
  // gets no negative padding.
  const float marge_y = std::max(0.f, (28.f - ImGui::GetFontSize()) * 0.5f);
  ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(ImGui::GetStyle().FramePadding.x, marge_y));
  ImGui::PushStyleColor(ImGuiCol_Text, invalide ? p.erreur : p.encre);
  ImGui::SetNextItemWidth(124.f);
  // `id` is already a finished hash that includes the caller's id stack, so it is set as it stands
  // instead of being hashed again.
  ImGui::PushOverrideID(id);
  const bool modifie = ImGui::InputTextWithHint("##date", "jj/mm/aaaa", &texte);
  ImGui::PopID();
  ImGui::PopStyleColor();
  ImGui::PopStyleVar();

  ResultatChampDate r;
  r.reponse = interaction_element(false);
  // The second test catches the focus moving to a field drawn later: this field was active at its
  // last drawing and is no longer, even if the toolkit reports no deactivation.
  const bool quitte = r.reponse.desactive || (etait_actif && !r.reponse.actif);
  r.change = apres_edition_champ_date(texte, invalide, modifie, quitte, date);
  // Stores the date as it stands after the edit. Typing "5/3/2024" thus keeps that text next
  // frame; with the old date stored, it would be rewritten as "05/03/2024" under the user's
  // cursor.
  memoire[id] = MemoireDate{SaisieDate{std::move(texte), date}, r.reponse.actif};
  return r;
}

}  // namespace

Interaction interaction_element(bool clique) {
  Interaction r;
  r.clique = clique;
  r.survole = ImGui::IsItemHovered();
  r.modifie = ImGui::IsItemEdited();
  r.actif = ImGui::IsItemActive();
  r.desactive = ImGui::IsItemDeactivated();
  // Enter counts only on the frame the item is left, so a press meant for another widget is not
  // reported here. Key repeat is ignored, and the keypad key counts too.
  r.entree = r.desactive && (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter), false) ||
                             ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_KeyPadEnter), false));
  return r;
}

// Saves the window's two right edges, then moves both, since the toolkit measures available width
// from one or the other. With the edge at 800 and the cursor at 100, a width of 300 puts it at
// 400, while 900 leaves it at 800: a nested limit can only narrow.
LimiteLargeur::LimiteLargeur(float largeur) {
  ImGuiWindow* w = ImGui::GetCurrentWindow();
  travail_ = w->WorkRect.Max.x;
  contenu_ = w->ContentRegionRect.Max.x;
  const float bord = ImGui::GetCursorScreenPos().x + std::max(0.f, largeur);
  w->WorkRect.Max.x = std::min(travail_, bord);
  w->ContentRegionRect.Max.x = std::min(contenu_, bord);
}

// Writes to whichever window is current, so the object must end in the window where it was made,
// and nested limits must end innermost first.
LimiteLargeur::~LimiteLargeur() {
  ImGuiWindow* w = ImGui::GetCurrentWindow();
  w->WorkRect.Max.x = travail_;
  w->ContentRegionRect.Max.x = contenu_;
}

void espace(float points) {
  const float ecart = ImGui::GetStyle().ItemSpacing.y;
  // The toolkit adds its own spacing after the filler, so that part is taken off: 12 points with a
  // spacing of 4 is a filler of 8. A smaller request would need a negative filler, so the cursor
  // is moved directly.
  if (points >= ecart) {
    ImGui::Dummy(ImVec2(0.f, points - ecart));
  } else {
    ImGui::SetCursorPosY(ImGui::GetCursorPosY() + points);
  }
}

Interaction texte_colore(std::string_view texte, ImU32 couleur, ImFont* p) {
  AvecPolice avec(p ? p : police(StyleTexte::Corps));
  ImGui::PushStyleColor(ImGuiCol_Text, couleur);
  // Zero means wrapping at the right edge of the work area, the edge that LimiteLargeur moves;
  // this is how text stays inside a frame.
  ImGui::PushTextWrapPos(0.f);
  texte_brut(texte);
  ImGui::PopTextWrapPos();
  ImGui::PopStyleColor();
  // Plain text reports no click of its own, so one is made from hovering and the left button going
  // down; it fires on the press, not on the release.
  return interaction_element(ImGui::IsItemHovered() && ImGui::IsMouseClicked(ImGuiMouseButton_Left));
}

void libelle(std::string_view texte) {
  AvecPolice avec(police(StyleTexte::Corps));
  ImGui::PushStyleColor(ImGuiCol_Text, palette().encre);
  texte_brut(texte);
  ImGui::PopStyleColor();
}

bool debut_grille(const char* id) {
  // On false the table was not opened: the caller must then draw no rows and must not call
  // EndTable.
  if (!ImGui::BeginTable(id, 2, ImGuiTableFlags_SizingFixedFit)) return false;
  ImGui::TableSetupColumn("libelles", ImGuiTableColumnFlags_WidthFixed);
  ImGui::TableSetupColumn("champs", ImGuiTableColumnFlags_WidthStretch);
  return true;
}

void ligne_grille(std::string_view texte) {
  ImGui::TableNextRow();
  ImGui::TableNextColumn();
  // Lowers the label by the frame padding so that it lines up with the text of the field beside
  // it.
  ImGui::AlignTextToFramePadding();
  libelle(texte);
  ImGui::TableNextColumn();
}

// ---- Inputs and choice lists ------------------------------------------------------------

ResultatChampDate champ_date(std::string_view id, std::optional<Date>& date) {
  ImGui::PushID(id.data(), id.data() + id.size());
  // Only computes the key; the pushed ids are popped before drawing, and champ_date_id sets the
  // key itself.
  const ImGuiID cle = ImGui::GetID("champ-date");
  ImGui::PopID();
  return champ_date_id(cle, date);
}

ResultatChampDate champ_date(std::string_view id, uint32_t enregistrement, std::optional<Date>& date) {
  ImGui::PushID(id.data(), id.data() + id.size());
  // The record number gives each record its own remembered text, so an unfinished entry does not
  // show up in the same field of another record.
  ImGui::PushID(static_cast<int>(enregistrement));
  const ImGuiID cle = ImGui::GetID("champ-date");
  ImGui::PopID();
  ImGui::PopID();
  return champ_date_id(cle, date);
}

ResultatChampDate champ_date(std::string_view id, uint32_t enregistrement, std::optional<uint32_t> second,
                             std::optional<Date>& date) {
  ImGui::PushID(id.data(), id.data() + id.size());
  ImGui::PushID(static_cast<int>(enregistrement));
  ImGui::PushID(second ? static_cast<int>(*second) : -1);
  // Tells a missing second number from a real one that converts to -1: none gives the pair (-1,
  // 0), 4294967295 gives (-1, 1).
  ImGui::PushID(second ? 1 : 0);
  const ImGuiID cle = ImGui::GetID("champ-date");
  ImGui::PopID();
  ImGui::PopID();
  ImGui::PopID();
  ImGui::PopID();
  return champ_date_id(cle, date);
}

Interaction texte_discret(std::string_view texte) {
  return texte_colore(texte, palette().encre_douce, police(Famille::Proportionnelle, 13.f));
}

void liste_limitee(const std::vector<std::string>& textes) {
  for (const std::string& ligne : lignes_liste_limitee(textes)) texte_discret(ligne);
}

// ---- Headings, buttons and frames -------------------------------------------------------

void titre_section(std::string_view texte) {
  // Takes the text colour in force rather than the palette's, so a colour pushed by the caller
  // applies to the heading.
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
  return bouton_nu(texte, police(Famille::Proportionnelle, 13.f), palette().lien);
}

Interaction champ_texte_indice(std::string_view id, std::string& texte, float largeur, std::string_view indice) {
  AvecPolice p(police(StyleTexte::Corps));
  const float marge_y = std::max(0.f, (28.f - ImGui::GetFontSize()) * 0.5f);
  ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(ImGui::GetStyle().FramePadding.x, marge_y));
  ImGui::SetNextItemWidth(largeur);
  // What follows "##" counts for the identifier but is not displayed.
  const std::string etiquette = "##" + std::string(id);
  const std::string indice_texte(indice);
  ImGui::InputTextWithHint(etiquette.c_str(), indice_texte.c_str(), &texte);
  ImGui::PopStyleVar();
  return interaction_element(false);
}

bool bouton_retirer_ligne() {
  // The label is the same on every row, so the caller must push an id per row to keep the buttons
  // apart.
  const Interaction r = bouton_nu("Retirer", police(Famille::Proportionnelle, 12.5f), palette().erreur);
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
    // Calling an empty std::function throws; a card without content simply shows its title.
    if (contenu) contenu();
    cadre.finir(palette().fond_doux, 16.f);
  }
  espace(12);
}

void panneau(ImU32 fond, const std::function<void()>& contenu) {
  Cadre cadre(20.f, 20.f);
  if (contenu) contenu();
  cadre.finir(fond, 16.f);
}

Interaction encadre(ImU32 fond, ImU32 encre, std::string_view texte) {
  Cadre cadre(14.f, 10.f);
  texte_colore(texte, encre);
  cadre.finir(fond, 10.f);
  // The last item is now the full frame submitted by finir, so a click on the margins counts as
  // well as one on the text.
  return interaction_element(ImGui::IsItemHovered() && ImGui::IsMouseClicked(ImGuiMouseButton_Left));
}

Interaction pastille(std::string_view texte, ImU32 fond, ImU32 encre) {
  ImFont* p = police(Famille::Proportionnelle, 12.5f);
  const float taille_police = 12.5f;
  const ImVec2 taille_texte = p->CalcTextSizeA(taille_police, FLT_MAX, 0.f, texte.data(), texte.data() + texte.size());
  // Adds 10 on the left and right and 4 above and below, matching the text offset used further
  // down: a text of 50 by 12 gives a badge of 70 by 20.
  const ImVec2 taille(taille_texte.x + 20.f, taille_texte.y + 8.f);
  const ImVec2 pos = ImGui::GetCursorScreenPos();
  ImGui::Dummy(taille);
  Interaction r;
  r.survole = ImGui::IsItemHovered();
  // The space is reserved in any case, which keeps the layout stable; painting is skipped when the
  // badge is scrolled out of view.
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
    // These two states keep the neutral colours set before the switch.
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
