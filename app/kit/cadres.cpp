/*
 * Draws framed blocks, collapsible headers and small badges in immediate mode, and describes them
 * to screen readers in the same pass. A framed block opens its Cadre first, lets the caller draw,
 * then gets its rectangle from `finir`, which is why the reader group around it is closed last.
 * Both headers follow one path: read the reader's request, queue the open state, let the toolkit
 * draw, then add the focus ring and the record. The open state lives in the toolkit's storage,
 * keyed by the header's ID, not in this code.
 */
#include "app/kit/cadres.hpp"

#include <cfloat>
#include <optional>

#include "app/kit/interne.hpp"
#include "app/kit/textes.hpp"
#include "app/kit/theme.hpp"
#include "noyau/affichage/format.hpp"

using namespace kit_interne;

namespace {

// Called once the toolkit has drawn the header, so `ouverte` already includes a press served in
// this frame.
void noter_en_tete_repliable(ImGuiID id, std::string_view titre, bool ouverte) {
  if (!enregistrement_accessible()) return;
  ElementAccessible e;
  e.role = RoleAccessible::EnTeteRepliable;
  e.id = id;
  e.nom = titre;
  // A closed header keeps Depliable without Deplie, which tells readers it can be opened.
  e.etats = etat_accessible::Focalisable | etat_accessible::Depliable | (ouverte ? etat_accessible::Deplie : 0u);
  e.actions = bit_action(GenreAction::Appuyer) | bit_action(GenreAction::Focaliser);
  noter_accessible(e);
}

}  // namespace

// The visible title stops at the first "###": "Bilan 2024###bilan" shows "Bilan 2024". With no
// "###", `find` returns npos and the whole label is the title.
void carte(std::string_view etiquette, std::optional<std::string_view> sous_titre, const std::function<void()>& contenu) {
  // (Only "###": a typed title may hold "##".)
  const std::string_view titre = etiquette.substr(0, etiquette.find("###"));
  {
    // Readers get a group named by the title, holding the title, the caption and the content.
    // Its record's id is the title's apart from a control's of the same text: a card that takes
    // the place of its button ("Nouveau programme") is another widget to readers, in the frame
    // that draws both and in the next.
    GroupeAccessible groupe(RoleAccessible::Groupe, titre,
                            accessibilite_concernee()
                                ? ImHashStr("##carte", 0, ImGui::GetID(etiquette.data(), etiquette.data() + etiquette.size()))
                                : 0);
    Cadre cadre(20.f, 20.f);
    titre_section(titre);
    if (sous_titre) texte_discret(*sous_titre);
    espace(6);
    if (contenu) contenu();
    const ImRect rect = cadre.finir(palette().fond_doux, 16.f);
    groupe.fermer(&rect);
  }
  // Outside the block, so this gap belongs to neither the frame nor the reader group.
  espace(12);
}

void panneau(ImU32 fond, const std::function<void()>& contenu, std::string_view nom) {
  // Optional because the group exists only for a named panel while records are taken, yet must
  // stay open across the content until the frame's rectangle is known.
  std::optional<GroupeAccessible> groupe;
  if (!nom.empty() && enregistrement_accessible()) {
    // Its record's id apart from a control's of the same text, as a card's.
    groupe.emplace(RoleAccessible::Groupe, nom, ImHashStr("##panneau", 0, ImGui::GetID(nom.data(), nom.data() + nom.size())));
  }
  Cadre cadre(20.f, 20.f);
  if (contenu) contenu();
  const ImRect rect = cadre.finir(fond, 16.f);
  if (groupe) groupe->fermer(&rect);
}

Interaction encadre(ImU32 fond, ImU32 encre, std::string_view texte) {
  Cadre cadre(14.f, 10.f);
  texte_colore(texte, encre);
  cadre.finir(fond, 10.f);
  // The hover test reads the toolkit's last item, so no other item may be submitted between
  // `finir` and this line. The click counts as the button goes down, not on release.
  return interaction_element(ImGui::IsItemHovered() && ImGui::IsMouseClicked(ImGuiMouseButton_Left));
}

bool section_repliable(const char* id, std::string_view titre, bool ouverte_au_depart) {
  ImGuiWindow* fenetre = ImGui::GetCurrentWindow();
  // In a window that skips its items the section reports closed, even if its stored state is open,
  // so callers draw no content.
  if (fenetre->SkipItems) return false;
  const ImGuiID ident = fenetre->GetID(id);
  const auto d = demande_accessible(ident);
  // Once takes effect only while the storage holds no state for this ID; later frames keep the
  // stored one.
  ImGui::SetNextItemOpen(ouverte_au_depart, ImGuiCond_Once);
  // A reader's press, or Enter on the focused header, opens or closes it, as a click does.
  if (demande(d, GenreAction::Appuyer) || entree_sur(ident)) {
    // On the first display nothing is stored yet, so the starting state stands in: a section due
    // to start open is closed by a press in that very frame.
    const bool etait_ouverte = ImGui::GetStateStorage()->GetInt(ident, ouverte_au_depart ? 1 : 0) != 0;
    // Replaces the request queued above, since the toolkit holds one for the next item; Always
    // overrides the stored state.
    ImGui::SetNextItemOpen(!etait_ouverte, ImGuiCond_Always);
  }
  // An empty label: the toolkit would hide whatever follows "##" in the title.
  const char* vide = "";
  bool ouverte = false;
  {
    SansAnneauDuToolkit sans_anneau;
    // The CollapsingHeader flags push nothing on the ID stack, so callers owe no TreePop.
    ouverte = ImGui::TreeNodeBehavior(ident, ImGuiTreeNodeFlags_CollapsingHeader, vide, vide);
  }
  dessiner_anneau(ident, GImGui->LastItemData.Rect, ImGui::GetStyle().FrameRounding);
  (void)controle_clavier();
  noter_en_tete_repliable(ident, titre, ouverte);
  if (ImGui::IsItemVisible()) {
    // Where the toolkit puts a header's label: after the arrow.
    const ImGuiStyle& style = ImGui::GetStyle();
    const ImVec2 min = ImGui::GetItemRectMin();
    const ImVec2 max = ImGui::GetItemRectMax();
    // With a font size of 16 and a horizontal padding of 4, the title starts 16 + 3 × 4 = 28 to
    // the right of the header's edge.
    const ImVec2 pos(min.x + ImGui::GetFontSize() + style.FramePadding.x * 3.f, min.y + style.FramePadding.y);
    fenetre->DrawList->PushClipRect(min, max, true);
    fenetre->DrawList->AddText(ImGui::GetFont(), ImGui::GetFontSize(), pos, ImGui::GetColorU32(ImGuiCol_Text),
                               titre.data(), titre.data() + titre.size());
    fenetre->DrawList->PopClipRect();
  }
  return ouverte;
}

bool en_tete_repliable(const char* etiquette) {
  // Must be computed under the same ID stack as the CollapsingHeader call below, or the request
  // and the stored state would belong to another item.
  const ImGuiID ident = ImGui::GetID(etiquette);
  const auto d = demande_accessible(ident);
  if (demande(d, GenreAction::Appuyer) || entree_sur(ident)) {
    // The comparison yields the opposite state: a stored 0, or nothing stored, opens the header,
    // and 1 closes it.
    ImGui::SetNextItemOpen(ImGui::GetStateStorage()->GetInt(ident, 0) == 0, ImGuiCond_Always);
  }
  bool ouverte = false;
  {
    SansAnneauDuToolkit sans_anneau;
    ouverte = ImGui::CollapsingHeader(etiquette);
  }
  dessiner_anneau(ident, GImGui->LastItemData.Rect, ImGui::GetStyle().FrameRounding);
  (void)controle_clavier();
  noter_en_tete_repliable(ident, texte_visible(etiquette), ouverte);
  return ouverte;
}

Interaction pastille(std::string_view texte, ImU32 fond, ImU32 encre) {
  ImFont* p = police(Famille::Proportionnelle, 12.5f);
  const float taille_police = 12.5f;
  const ImVec2 taille_texte = p->CalcTextSizeA(taille_police, FLT_MAX, 0.f, texte.data(), texte.data() + texte.size());
  // Twice the text offsets used below, 10 across and 4 down; change them together or the text is
  // no longer centred.
  const ImVec2 taille(taille_texte.x + 20.f, taille_texte.y + 8.f);
  // Read before Dummy, which moves the cursor past the badge.
  const ImVec2 pos = ImGui::GetCursorScreenPos();
  ImGui::Dummy(taille);
  noter_texte_accessible(texte);
  Interaction r;
  r.survole = ImGui::IsItemHovered();
  if (ImGui::IsItemVisible()) {
    ImDrawList* dl = ImGui::GetWindowDrawList();
    // The toolkit reduces a radius too large for the rectangle, so 32 gives fully rounded ends on
    // a badge this low.
    dl->AddRectFilled(pos, ImVec2(pos.x + taille.x, pos.y + taille.y), fond, 32.f);
    dl->AddText(p, taille_police, ImVec2(pos.x + 10.f, pos.y + 4.f), encre, texte.data(), texte.data() + texte.size());
  }
  return r;
}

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
      // An occurrence without a date counts as 0 days and so reads "Aujourd'hui".
      const int64_t jours = echeance.date ? echeance.date->jours_depuis(aujourdhui) : 0;
      if (jours == 0) return "Aujourd'hui";
      // 1 gives "Dans 1 jour", 2 gives "Dans 2 jours".
      return "Dans " + std::to_string(jours) + " jour" + (jours >= 2 ? "s" : "");
    }
    case G::AVenir:
      return "À venir";
    case G::AFixer:
      return "Date à fixer";
  }
  return {};
}

Interaction pastille_relance(const EcheanceAnnee& echeance, Date aujourdhui) {
  using G = EtatEcheance::Genre;
  const Palette& p = palette();
  // These starting colours are the ones AVenir and AFixer keep, as their cases change nothing.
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
    case G::AVenir:
    case G::AFixer:
      break;
  }
  // The temporary string lives until the call returns, long enough for the view `pastille` takes
  // of it.
  return pastille(texte_pastille_relance(echeance, aujourdhui), fond, encre);
}
