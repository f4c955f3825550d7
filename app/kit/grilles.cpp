#include "app/kit/grilles.hpp"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>

#include "app/kit/interne.hpp"
#include "app/kit/textes.hpp"
#include "app/kit/theme.hpp"

using namespace kit_interne;

// ---- Tables of records ------------------------------------------------------------------

namespace {

// The area a table that scrolls on its own is drawn in (its name in the table's id).
constexpr const char* ZONE_TABLEAU = "##zone-tableau";

// The area of the window being drawn, out of view (the toolkit skips every item of a child window
// there, and shows nothing of one hidden), holding the table `tableau`: while a reader may hold one
// of its rows (`tableau_tenu`), the area goes on laying out what it holds as the page around it
// does, so that the row with the focus, or the one the focus has just left, stays drawn; else the
// table is one stop of Tab where it lies (`tableau_hors_vue`), its first row of data `ligne` at
// `rect`. True when the area lays out its table.
bool hors_vue(ImGuiID tableau, int ligne, const ImRect& rect, bool page_dessinee) {
  ImGuiWindow* w = ImGui::GetCurrentWindow();
  if (!w->SkipItems) return true;
  if (!page_dessinee) return false;
  if (!tableau_tenu(tableau)) {
    tableau_hors_vue(tableau, ligne, rect);
    return false;
  }
  w->SkipItems = false;
  // (Its own windows, a table's that scrolls, are then laid out too, shown no more than it.)
  w->HiddenFramesCanSkipItems = 0;
  w->ClipRect = w->InnerClipRect = w->Rect();
  return true;
}

}  // namespace

bool debut_tableau(const char* id, int colonnes, ImGuiTableFlags options, ImVec2 taille, float largeur_interieure) {
  // A table that scrolls on its own (sideways) is drawn in an area of the kit, whose layout goes
  // on out of view: the toolkit would not begin such a table at all there.
  if ((options & (ImGuiTableFlags_ScrollX | ImGuiTableFlags_ScrollY)) != 0) {
    // (The table keeps the id it has in the window around the area, and so does what it holds.)
    const ImGuiID tableau = ImGui::GetID(id);
    ImGui::PushID(id);
    const bool page_dessinee = !ImGui::GetCurrentWindow()->SkipItems;
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0.f, 0.f));
    ImGui::BeginChild(ZONE_TABLEAU, taille, false,
                      ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse | ImGuiWindowFlags_NoBackground);
    ImGui::PopStyleVar();
    const kit_interne::GeometrieTableau* geo = geometrie_tableau(tableau);
    const ImGuiWindow* zone = ImGui::GetCurrentWindow();
    const float haut = zone->Pos.y + (geo != nullptr ? geo->y0 : 0.f);
    const ImRect premiere(zone->Pos.x, haut, zone->Pos.x + zone->Size.x, haut + ImGui::GetFrameHeight());
    if (!hors_vue(tableau, geo != nullptr ? geo->lignes_entete : 1, premiere, page_dessinee) ||
        !ImGui::BeginTableEx(id, tableau, colonnes, options, ImVec2(0.f, 0.f), largeur_interieure)) {
      ImGui::EndChild();
      ImGui::PopID();
      return false;
    }
  } else if (!ImGui::BeginTable(id, colonnes, options, taille, largeur_interieure)) {
    return false;
  }
  ouvrir_tableau_accessible({});
  return true;
}

void fin_tableau() {
  fermer_tableau_accessible();
  ImGui::EndTable();
  // (The area `debut_tableau` began around a table that scrolls on its own, named after it.)
  if (std::string_view(ImGui::GetCurrentWindow()->Name).find(ZONE_TABLEAU) != std::string_view::npos) {
    ImGui::EndChild();
    ImGui::PopID();
  }
}

void ligne_entete_tableau() {
  ImGui::TableNextRow();
  ligne_entete_accessible();
}

bool cellule_focalisable() {
  ImGuiTable* t = ImGui::GetCurrentTable();
  ImGuiWindow* w = ImGui::GetCurrentWindow();
  if (t == nullptr || w->SkipItems || t->CurrentColumn < 0) return false;
  const ImGuiID id = id_cellule_focalisable(t->ID, ligne_du_tableau(t), t->CurrentColumn);
  // The row's height is known once its cells are drawn: the first cell's is at least a line's.
  ImRect rect = ImGui::TableGetCellBgRect(t, t->CurrentColumn);
  rect.Max.y = std::max({rect.Max.y, t->RowPosY1 + t->RowMinHeight,
                         t->RowPosY1 + ImGui::GetTextLineHeight() + 2.f * t->CellPaddingY});
  // An item of the toolkit over the cell: its navigation moves to it with the arrows; the focus
  // ring goes along the row's edges, clear of the text of the cell and of the cells beside it.
  const ImVec2 curseur = ImGui::GetCursorScreenPos();
  if (ImGui::ItemAdd(rect, id)) dessiner_anneau_cellule(id, *t, rect);
  ImGui::SetCursorScreenPos(curseur);
  noter_controle_clavier(id, w, rect, false, t->ID);
  cellule_focalisable_accessible(id);
  return entree_sur(id);
}

void controle_du_tableau() {
  if (ImGuiTable* t = ImGui::GetCurrentTable()) rejoindre_groupe(t->ID);
}

void decouper_lignes(ImGuiListClipper& clipper, std::size_t lignes) {
  clipper.Begin(static_cast<int>(std::min<std::size_t>(lignes, INT_MAX - 1)));
  const ImGuiTable* t = ImGui::GetCurrentTable();
  if (t == nullptr) return;
  for (const int i : lignes_retenues(t->ID)) {
    if (i >= 0 && i < clipper.ItemsCount) clipper.ForceDisplayRangeByIndices(i, i + 1);
  }
}

// ---- Two-column grid --------------------------------------------------------------------

bool debut_grille(const char* id) {
  if (!ImGui::BeginTable(id, 2, ImGuiTableFlags_SizingFixedFit)) return false;
  ImGui::TableSetupColumn("libelles", ImGuiTableColumnFlags_WidthFixed);
  ImGui::TableSetupColumn("champs", ImGuiTableColumnFlags_WidthStretch);
  return true;
}

void ligne_grille(std::string_view texte) {
  ImGui::TableNextRow();
  ImGui::TableNextColumn();
  ImGui::AlignTextToFramePadding();
  libelle(texte);
  ImGui::TableNextColumn();
}

// ---- Grid of label and field pairs ------------------------------------------------------

GrillePaires::GrillePaires(const char* id, std::span<const std::string_view> libelles_gauche, float champ_gauche,
                           std::span<const std::string_view> libelles_droite, float champ_droite) {
  ImFont* f = police(StyleTexte::Corps);
  const auto plus_large = [&](std::span<const std::string_view> libelles) {
    float l = 0.f;
    for (std::string_view t : libelles) l = std::max(l, largeur_texte(f, f->FontSize, t));
    return l;
  };
  // Each column with its cell's margins on both sides.
  const float marges = 2.f * ImGui::GetStyle().CellPadding.x;
  const float necessaire = plus_large(libelles_gauche) + champ_gauche + plus_large(libelles_droite) + champ_droite +
                           4.f * marges;
  deux_par_rangee_ = necessaire <= ImGui::GetContentRegionAvail().x;
  ouverte_ = ImGui::BeginTable(id, deux_par_rangee_ ? 4 : 2, ImGuiTableFlags_SizingFixedFit);
}

GrillePaires::~GrillePaires() {
  if (ouverte_) ImGui::EndTable();
}

void GrillePaires::paire(std::string_view texte) {
  if (!deux_par_rangee_ || paires_ % 2 == 0) ImGui::TableNextRow();
  ++paires_;
  ImGui::TableNextColumn();
  ImGui::AlignTextToFramePadding();
  libelle(texte);
  ImGui::TableNextColumn();
}

// ---- Grid in an area that scrolls sideways ----------------------------------------------

namespace {

// The widths of the columns in `contenu` points: each its share by weight, except those whose
// share would be under their minimum, which keep their minimum and leave the rest to the others,
// again by weight. So the columns fit as soon as their minimums do.
std::vector<float> largeurs_colonnes(std::span<const ColonneGrille> colonnes, float contenu) {
  std::vector<float> largeurs(colonnes.size(), 0.f);
  std::vector<bool> au_minimum(colonnes.size(), false);
  for (bool change = true; change;) {
    change = false;
    float reste = contenu;
    float poids = 0.f;
    for (std::size_t i = 0; i < colonnes.size(); ++i) {
      if (au_minimum[i]) {
        reste -= colonnes[i].minimum;
      } else {
        poids += colonnes[i].poids;
      }
    }
    for (std::size_t i = 0; i < colonnes.size(); ++i) {
      if (au_minimum[i]) {
        largeurs[i] = colonnes[i].minimum;
        continue;
      }
      largeurs[i] = poids > 0.f ? std::max(0.f, reste) * colonnes[i].poids / poids : 0.f;
      if (largeurs[i] < colonnes[i].minimum) {
        au_minimum[i] = true;
        change = true;
      }
    }
  }
  return largeurs;
}

float marges_colonnes(std::size_t n) { return 2.f * ImGui::GetStyle().CellPadding.x * static_cast<float>(n) + 1.f; }

}  // namespace

float GrilleDefilante::largeur_minimale(std::span<const ColonneGrille> colonnes) {
  float contenu = 0.f;
  for (const ColonneGrille& c : colonnes) contenu += c.minimum;
  return std::ceil(contenu + marges_colonnes(colonnes.size()));
}

float GrilleDefilante::hauteur_entete() {
  return std::ceil(police(StyleTexte::Petit)->FontSize + 2.f * ImGui::GetStyle().CellPadding.y);
}

GrilleDefilante::GrilleDefilante(const char* zone, const char* grille, std::span<const ColonneGrille> colonnes,
                                 std::size_t lignes, float hauteur_contenu, ImGuiTableFlags options, bool entete_propre)
    : colonnes_(colonnes), grille_(grille) {
  const ImGuiStyle& style = ImGui::GetStyle();
  hauteur_ligne_ = std::ceil(hauteur_contenu + 2.f * style.CellPadding.y);
  // A grid whose columns have no caption has no header row (an attendance grid, a list),
  // unless its caller draws one.
  const bool avec_entete = entete_propre || std::any_of(colonnes.begin(), colonnes.end(),
                                                        [](const ColonneGrille& c) { return c.titre[0] != '\0'; });
  const float entete = avec_entete ? hauteur_entete() : 0.f;
  const float disponible = ImGui::GetContentRegionAvail().x;
  const float necessaire = largeur_minimale(colonnes);
  const bool defile = necessaire > disponible;
  const float hauteur = entete + hauteur_ligne_ * static_cast<float>(lignes) + (defile ? style.ScrollbarSize : 0.f);
  // The content is as wide as the columns need; its height is that of the header and the rows,
  // which the area is given exactly: nothing scrolls up or down in it, and the wheel scrolls the
  // page (the toolkit hands the wheel to the page when the area has nothing to scroll).
  ImGui::SetNextWindowContentSize(ImVec2(std::max(disponible, necessaire), 0.f));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0.f, 0.f));
  const bool page_dessinee = !ImGui::GetCurrentWindow()->SkipItems;
  ImGui::BeginChild(zone, ImVec2(0.f, hauteur), false, ImGuiWindowFlags_HorizontalScrollbar | ImGuiWindowFlags_NoBackground);
  ImGui::PopStyleVar();
  {
    // (The table takes its id in the area.)
    const ImGuiWindow* w = ImGui::GetCurrentWindow();
    const ImRect premiere(w->Pos.x, w->Pos.y + entete, w->Pos.x + w->Size.x, w->Pos.y + entete + hauteur_ligne_);
    zone_ = lignes > 0 ? hors_vue(ImGui::GetID(grille), avec_entete ? 1 : 0, premiere, page_dessinee) : !w->SkipItems;
  }
  if (!zone_) return;
  // Nothing scrolls up or down in the area, also while its layout catches up with a change of
  // width (a scrollbar of the page that comes or goes): what brings a row into view scrolls the
  // page, never the area.
  {
    ImGuiWindow* w = ImGui::GetCurrentWindow();
    w->Scroll.y = 0.f;
    w->ScrollMax.y = 0.f;
    w->ScrollTarget.y = FLT_MAX;
  }
  const float largeur = std::max(disponible, necessaire);
  ouverte_ = ImGui::BeginTable(grille, static_cast<int>(colonnes.size()), options | ImGuiTableFlags_SizingStretchProp,
                               ImVec2(largeur, 0.f));
  if (!ouverte_) return;
  // Its rows are all as high, and drawn only in view when there are many (a list clipper). Every
  // row counts (the toolkit's list clipper counts its items in an int, the header row besides).
  ouvrir_tableau_accessible({}, static_cast<int>(std::min<std::size_t>(lignes, INT_MAX - 1)), hauteur_ligne_, entete);
  // The toolkit shares the width in proportion to the weights it is given: given the widths
  // themselves, it lays the columns out at those widths.
  const std::vector<float> largeurs = largeurs_colonnes(colonnes, largeur - marges_colonnes(colonnes.size()));
  for (std::size_t i = 0; i < colonnes.size(); ++i) {
    ImGui::TableSetupColumn(colonnes[i].titre, ImGuiTableColumnFlags_WidthStretch, std::max(1.f, largeurs[i]));
  }
}

GrilleDefilante::~GrilleDefilante() {
  if (ouverte_) {
    fermer_tableau_accessible();
    ImGui::EndTable();
  }
  ImGui::EndChild();  // ended whether or not it was visible, as the toolkit asks
}

void GrilleDefilante::entete() {
  if (std::none_of(colonnes_.begin(), colonnes_.end(), [](const ColonneGrille& c) { return c.titre[0] != '\0'; })) {
    return;
  }
  ImGui::TableNextRow(0, hauteur_entete());
  ligne_entete_accessible();
  for (const ColonneGrille& c : colonnes_) {
    ImGui::TableNextColumn();
    if (c.titre[0] != '\0' && !legende_pour_lecteurs(c.titre)) texte_une_ligne(c.titre, palette().encre_douce, police(StyleTexte::Petit));
  }
}

void GrilleDefilante::ligne() { ImGui::TableNextRow(0, hauteur_ligne_); }

bool grilles_en_ajustement() {
  ImGuiContext& g = *ImGui::GetCurrentContext();
  for (int n = 0; n < g.Tables.GetMapSize(); ++n) {
    ImGuiTable* grille = g.Tables.TryGetMapData(n);
    if (grille == nullptr || grille->LastFrameActive != g.FrameCount) continue;
    for (int c = 0; c < grille->ColumnsCount; ++c) {
      ImGuiTableColumn& colonne = grille->Columns[c];
      if (colonne.AutoFitQueue != 0) return true;
      // A column as wide as its contents was laid out from what the frame before measured: when
      // this frame's contents (a longer label, a new screen reusing the grid's name) want another
      // width, the next frame gives it.
      const bool ajustee = (colonne.Flags & ImGuiTableColumnFlags_WidthFixed) &&
                           (colonne.Flags & ImGuiTableColumnFlags_NoResize) && colonne.IsEnabled &&
                           colonne.IsVisibleX && colonne.InitStretchWeightOrWidth <= 0.f;
      if (ajustee && std::fabs(ImGui::TableGetColumnWidthAuto(grille, &colonne) - colonne.WidthRequest) > 0.5f)
        return true;
    }
  }
  return false;
}

bool disposition_en_ajustement() {
  if (grilles_en_ajustement()) return true;
  // A window lays its scrolling and its automatic size out from the size of what it held the frame
  // before: contents of another size this frame (a scrollbar to show or to drop, a modal window
  // to grow) settle at the next.
  const ImGuiContext& g = *ImGui::GetCurrentContext();
  for (const ImGuiWindow* w : g.Windows) {
    if (!w->Active || w->Hidden || w->SkipItems) continue;
    const ImVec2 mesure(IM_FLOOR(w->DC.CursorMaxPos.x - w->DC.CursorStartPos.x),
                        IM_FLOOR(w->DC.CursorMaxPos.y - w->DC.CursorStartPos.y));
    const bool x = w->ContentSizeExplicit.x == 0.f && std::fabs(mesure.x - w->ContentSize.x) > 0.5f;
    const bool y = w->ContentSizeExplicit.y == 0.f && std::fabs(mesure.y - w->ContentSize.y) > 0.5f;
    if (x || y) return true;
  }
  return false;
}

// ---- Capped list ------------------------------------------------------------------------

std::vector<std::string> lignes_liste_limitee(const std::vector<std::string>& textes) {
  return lignes_liste_limitee(textes.size(), [&](std::size_t i) { return textes[i]; });
}

std::vector<std::string> lignes_liste_limitee(std::size_t nombre, const std::function<std::string(std::size_t)>& texte) {
  const std::size_t montrees = std::min(nombre, LIGNES_LISTE_LIMITEE);
  std::vector<std::string> lignes;
  lignes.reserve(montrees + 1);
  for (std::size_t i = 0; i < montrees; ++i) lignes.push_back("•  " + texte(i));
  if (nombre > montrees) lignes.push_back("… et " + std::to_string(nombre - montrees) + " autre(s).");
  return lignes;
}

void liste_limitee(const std::vector<std::string>& textes) {
  for (const std::string& ligne : lignes_liste_limitee(textes)) texte_discret(ligne);
}

void liste_limitee(std::size_t nombre, const std::function<std::string(std::size_t)>& texte) {
  for (const std::string& ligne : lignes_liste_limitee(nombre, texte)) texte_discret(ligne);
}

// ---- Drop-down lists --------------------------------------------------------------------

namespace {

// A selectable line and its record; `nom` is what readers are told.
bool ligne_selectionnable(const char* etiquette, std::string_view nom, bool choisi, ImGuiSelectableFlags options,
                          ImVec2 taille) {
  const ImGuiID id = accessibilite_concernee() ? ImGui::GetID(etiquette) : 0;
  const auto d = demande_accessible(id);
  // In an open drop-down list the current line takes the focus first, so that the arrows move
  // from it and Enter keeps it.
  const bool dans_liste = (ImGui::GetCurrentWindow()->Flags & ImGuiWindowFlags_Popup) != 0;
  // The line chosen is filled as a chosen tab is, and stays so whatever points at it (the focus,
  // the pointer): the focus shows by its ring, never by taking the look of the choice. The
  // toolkit's ring of a line is thinner than the others': the kit draws it.
  const Palette& p = palette();
  if (choisi) {
    for (const ImGuiCol c : {ImGuiCol_Header, ImGuiCol_HeaderHovered, ImGuiCol_HeaderActive}) ImGui::PushStyleColor(c, p.accent);
    ImGui::PushStyleColor(ImGuiCol_Text, p.sur_accent);
  }
  bool clique = false;
  {
    SansAnneauDuToolkit sans_anneau;
    clique = ImGui::Selectable(etiquette, choisi, options, taille);
  }
  if (choisi) ImGui::PopStyleColor(4);
  dessiner_anneau(GImGui->LastItemData.ID, GImGui->LastItemData.Rect, 0.f);
  if (choisi && dans_liste) ImGui::SetItemDefaultFocus();
  const bool desactive = (options & ImGuiSelectableFlags_Disabled) != 0;
  // Drawn in a group of radio buttons (filters shown as a row of choices), it is one of its
  // answers for the keyboard too: the group one stop of Tab, the arrows choosing.
  const ImGuiID groupe = dans_liste ? 0 : groupe_radio_courant();
  const bool entree = groupe != 0 ? controle_de_groupe(groupe, choisi, true) : controle_clavier();
  if ((entree || demande(d, GenreAction::Appuyer)) && !desactive) {
    clique = true;
    // As a click on a line of a drop-down list does.
    if (dans_liste && !(options & ImGuiSelectableFlags_DontClosePopups)) ImGui::CloseCurrentPopup();
  }
  if (enregistrement_accessible()) {
    ElementAccessible e;
    e.role = RoleAccessible::ElementListe;
    e.id = id;
    e.nom = nom;
    e.etats = etat_accessible::Focalisable | etat_accessible::Selectionnable | (choisi ? etat_accessible::Selectionne : 0u) |
              (desactive ? etat_accessible::Desactive : 0u);
    e.actions = bit_action(GenreAction::Appuyer) | bit_action(GenreAction::Focaliser);
    noter_accessible(e);
  }
  return clique;
}

// The drop-down list under `etiquette`: a reader's press opens it (or closes it) as a click
// does; its record holds the lines while it is open (until `fin_liste`).
bool liste_deroulante(const char* etiquette, std::string_view nom, std::string_view apercu, const char* apercu_toolkit,
                      ImGuiComboFlags options) {
  ImGuiWindow* fenetre = ImGui::GetCurrentWindow();
  const bool concernee = accessibilite_concernee() && !fenetre->SkipItems;
  const ImGuiID ident = ImGui::GetID(etiquette);
  const ImGuiID id = concernee ? ident : 0;
  const auto d = demande_accessible(id);
  const ImGuiID popup = ImHashStr("##ComboPopup", 0, ident);
  // Enter on the focused list opens it (or closes it) as Space does; known from the frame's start.
  const bool entree = !fenetre->SkipItems && entree_sur(ident);
  if (entree || demande(d, GenreAction::Appuyer)) {
    if (ImGui::IsPopupOpen(popup, ImGuiPopupFlags_None)) {
      ImGui::ClosePopupToLevel(GImGui->BeginPopupStack.Size, true);
    } else {
      ImGui::OpenPopupEx(popup, ImGuiPopupFlags_None);
    }
  }
  // Where the box is, before the list's window may open over it.
  const ImVec2 pos = ImGui::GetCursorScreenPos();
  const ImRect boite(pos, ImVec2(pos.x + ImGui::CalcItemWidth(), pos.y + ImGui::GetFrameHeight()));
  const bool ouverte = ImGui::BeginCombo(etiquette, apercu_toolkit, options);
  // In the Tab order where the box is (the open list's window follows it in the frame).
  if (!fenetre->SkipItems) noter_controle_clavier(ident, fenetre, boite);
  if (concernee && enregistrement_accessible()) {
    ElementAccessible e;
    e.role = RoleAccessible::ListeDeroulante;
    e.id = id;
    e.nom = nom;
    e.valeur = apercu;
    e.etats = etat_accessible::Focalisable | etat_accessible::Depliable | (ouverte ? etat_accessible::Deplie : 0u);
    e.actions = bit_action(GenreAction::Appuyer) | bit_action(GenreAction::Focaliser);
    if (ouverte) {
      ouvrir_liste_accessible(e, boite);
    } else {
      noter_accessible(e, boite);
    }
  }
  return ouverte;
}

}  // namespace

bool ligne_choix(const char* etiquette, bool choisi, ImGuiSelectableFlags options, ImVec2 taille) {
  return ligne_selectionnable(etiquette, texte_visible(etiquette), choisi, options, taille);
}

bool debut_liste(const char* etiquette, const char* apercu, ImGuiComboFlags options) {
  return liste_deroulante(etiquette, texte_visible(etiquette), apercu ? std::string_view(apercu) : std::string_view(),
                          apercu, options);
}

void fin_liste() {
  fermer_liste_accessible();
  ImGui::EndCombo();
}

bool ligne_choix_saisie(uint32_t id, std::string_view texte, bool choisi) {
  ImGuiWindow* fenetre = ImGui::GetCurrentWindow();
  ImVec2 pos = ImGui::GetCursorScreenPos();
  pos.y += fenetre->DC.CurrLineTextBaseOffset;
  const float taille = ImGui::GetFontSize();
  const ImVec2 mesure(largeur_texte(ImGui::GetFont(), taille, texte), taille);
  char nom[24];
  std::snprintf(nom, sizeof nom, "##saisi-%u", id);
  // Laid out as wide as the text (a drop-down list fits its widest entry), and, like a line
  // with a label, selected across the whole width.
  const bool clique = ligne_selectionnable(nom, texte, choisi, ImGuiSelectableFlags_SpanAvailWidth, mesure);
  if (ImGui::IsItemVisible()) {
    const ImU32 encre = choisi ? palette().sur_accent : ImGui::GetColorU32(ImGuiCol_Text);
    fenetre->DrawList->AddText(ImGui::GetFont(), taille, pos, encre, texte.data(), texte.data() + texte.size());
  }
  return clique;
}

bool debut_liste_saisie(const char* id, std::string_view apercu) {
  ImGuiContext& g = *ImGui::GetCurrentContext();
  ImGuiWindow* fenetre = ImGui::GetCurrentWindow();
  ImFont* f = ImGui::GetFont();
  const float taille = ImGui::GetFontSize();
  const ImVec2 marge = ImGui::GetStyle().FramePadding;
  const ImU32 encre = ImGui::GetColorU32(ImGuiCol_Text);
  // The toolkit would draw the closed text as a label (cut at "##"): it leaves the box empty
  // and tells where the text goes.
  g.ComboPreviewData.PreviewRect = ImRect();
  const bool ouverte = liste_deroulante(id, texte_visible(id), apercu, "", ImGuiComboFlags_CustomPreview);
  const ImRect zone = g.ComboPreviewData.PreviewRect;
  g.ComboPreviewData.PreviewRect = ImRect();
  if (zone.GetWidth() <= 0.f) return ouverte;  // not drawn (out of sight)
  const std::string montre = texte_coupe(apercu, f, taille, zone.GetWidth() - 2.f * marge.x);
  fenetre->DrawList->PushClipRect(zone.Min, zone.Max, true);
  fenetre->DrawList->AddText(f, taille, ImVec2(zone.Min.x + marge.x, zone.Min.y + marge.y), encre, montre.data(),
                             montre.data() + montre.size());
  fenetre->DrawList->PopClipRect();
  if (!ouverte && montre.size() != apercu.size() && ImGui::IsItemHovered()) infobulle_texte_entier(apercu, nullptr);
  return ouverte;
}
