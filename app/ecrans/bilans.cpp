#include "app/ecrans/bilans.hpp"

#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <array>
#include <cfloat>
#include <string>
#include <string_view>
#include <vector>

#include "app/kit/clavier.hpp"
#include "app/kit/outils.hpp"
#include "app/kit/theme.hpp"
#include "noyau/affichage/format.hpp"
#include "noyau/modele/noms.hpp"
#include "noyau/texte/unicode.hpp"

// ---- State changes made from elsewhere --------------------------------------------------

void montrer_bilans_personne(EtatBilans& etat, std::optional<uint32_t> personne) {
  if (!personne || personne == etat.personne) return;
  etat.formulaire.reset();
  etat.personne = personne;
}

void preparer_nouveau_bilan(EtatBilans& etat, const Dossier& dossier, uint32_t personne, Date aujourdhui) {
  etat.formulaire = nouveau_formulaire_bilan(dossier, personne, aujourdhui);
  etat.personne = personne;
}

void oublier_personne_bilans(EtatBilans& etat, uint32_t personne) {
  if (etat.formulaire && etat.formulaire->personne == personne) etat.formulaire.reset();
  if (etat.personne == personne) {
    etat.personne.reset();
    etat.formulaire.reset();
  }
}

void oublier_bilan(EtatBilans& etat, uint32_t bilan) {
  if (etat.formulaire && etat.formulaire->bilan_modifie == bilan) etat.formulaire.reset();
}

void verifier_personne_bilans(EtatBilans& etat, const Dossier& dossier) {
  if (etat.personne && !trouver_personne(dossier, *etat.personne)) {
    etat.personne.reset();
    etat.formulaire.reset();
  }
}

// ---- Drawing ----------------------------------------------------------------------------

namespace {

constexpr std::array<TypeBilan, 3> TYPES_BILAN = {TypeBilan::Initial, TypeBilan::Intermediaire, TypeBilan::Final};

void texte(std::string_view t) { texte_simple(t); }

// One line of text in a colour and a font, without wrapping (table cells size to it).
void texte_en(std::string_view t, ImU32 couleur, ImFont* p = nullptr) {
  if (p) ImGui::PushFont(p);
  ImGui::PushStyleColor(ImGuiCol_Text, couleur);
  texte(t);
  ImGui::PopStyleColor();
  if (p) ImGui::PopFont();
}

// Room left between a number set against the right edge of its cell and the next column,
// whose text starts at its left edge.
constexpr float ECART_A_DROITE = 16.f;

// A text against the right edge of the current table cell, short of the gap above.
void texte_a_droite(std::string_view t) {
  const float largeur = ImGui::CalcTextSize(t.data(), t.data() + t.size()).x;
  const float libre = ImGui::GetContentRegionAvail().x - ECART_A_DROITE - largeur;
  if (libre > 0) ImGui::SetCursorPosX(ImGui::GetCursorPosX() + libre);
  texte(t);
}

// A caption on one line: a table sizes its column to it rather than wrapping it.
void legende_cellule(std::string_view t, bool a_droite = false) {
  ImGui::PushFont(police(Famille::Proportionnelle, 12.5f));
  ImGui::PushStyleColor(ImGuiCol_Text, palette().encre_douce);
  if (a_droite) {
    texte_a_droite(t);
  } else {
    texte(t);
  }
  ImGui::PopStyleColor();
  ImGui::PopFont();
}

// The header row of a table, every cell a caption; numbers' captions against the right edge
// like the numbers under them.
template <std::size_t N>
void entetes(const std::array<std::string_view, N>& titres, std::size_t premiere_a_droite = N,
             std::size_t derniere_a_droite = N) {
  ligne_entete_tableau();
  for (std::size_t i = 0; i < N; ++i) {
    ImGui::TableNextColumn();
    if (!titres[i].empty() && !legende_pour_lecteurs(titres[i])) legende_cellule(titres[i], i >= premiere_a_droite && i <= derniere_a_droite);
  }
}

// A row of a table of records whose content is `hauteur` high: as high from its first cell on,
// so that a cell that takes the focus spans the row (its ring, what the arrows go from).
void ligne_de_tableau(float hauteur) { ImGui::TableNextRow(0, hauteur + 2.f * ImGui::GetStyle().CellPadding.y); }

// ---- The person chooser -----------------------------------------------------------------

void choix_personne_bilan(const Dossier& dossier, EtatBilans& etat) {
  // Sorted only while the list is open, and only the visible entries are labelled.
  const std::vector<const Personne*> personnes = personnes_par_nom_prenom(dossier.personnes);
  ImGuiListClipper clipper;
  clipper.Begin(static_cast<int>(personnes.size()));
  while (clipper.Step()) {
    for (int i = clipper.DisplayStart; i < clipper.DisplayEnd; ++i) {
      const Personne& p = *personnes[static_cast<std::size_t>(i)];
      // Choosing, even the person already chosen, drops what the form held.
      if (ligne_choix_saisie(p.id, libelle_choix_personne(p), etat.personne == p.id)) {
        etat.personne = p.id;
        etat.formulaire.reset();
      }
    }
  }
}

void selecteur_personne_bilans(const Dossier& dossier, EtatBilans& etat, ActionBilans& action) {
  ImGui::AlignTextToFramePadding();
  libelle_simple("Personne");
  ImGui::SameLine();
  const Personne* choisie = etat.personne ? trouver_personne(dossier, *etat.personne) : nullptr;
  const std::string apercu = choisie ? libelle_choix_personne(*choisie) : std::string("Choisir une personne");
  ImGui::SetNextItemWidth(320.f);
  ImGui::SetNextWindowSizeConstraints(ImVec2(0, 0), ImVec2(FLT_MAX, 420.f));
  if (debut_liste_saisie("##personne-bilans", apercu)) {
    choix_personne_bilan(dossier, etat);
    fin_liste();
  }
  if (choisie) {
    ImGui::SameLine();
    if (bouton_lien("Ouvrir la fiche").clique) action.demande = Aller{Aller::Fiche{choisie->id}};
  }
  espace(10);
}

// ---- Without a chosen person ------------------------------------------------------------

void lignes_derniers_bilans(const std::vector<DernierBilan>& lignes, EtatBilans& etat) {
  entetes(std::array<std::string_view, 4>{"Date", "Personne", "Bilan", "Intervenant"});
  for (const DernierBilan& l : lignes) {
    ImGui::PushID(static_cast<int>(l.bilan->id));
    ligne_de_tableau(ImGui::GetFrameHeight());
    // One stop of Tab: the arrows along the row and from row to row; Enter on a cell chooses the
    // row's person, as its name does.
    const auto choisir = [&] {
      etat.personne = l.personne->id;
      etat.formulaire.reset();
    };
    const auto cellule = [&] {
      ImGui::TableNextColumn();
      if (cellule_focalisable()) choisir();
    };
    // A person may have several of the latest assessments: her link is heard with the row's.
    ActionsPortantSur bilan_de_la_ligne(
        [&] { return format_date(l.bilan->date) + ", " + std::string(libelle_type_bilan(l.bilan->type_bilan)); });
    cellule();
    ImGui::AlignTextToFramePadding();
    texte(format_date(l.bilan->date));
    ImGui::TableNextColumn();
    if (lien_saisi(l.personne->id, nom_affiche(*l.personne), police(Famille::Proportionnelle, 13.f), palette().lien,
                   nullptr, ImGui::GetContentRegionAvail().x)
            .clique) {
      choisir();
    }
    cellule();
    ImGui::AlignTextToFramePadding();
    texte(libelle_type_bilan(l.bilan->type_bilan));
    cellule();
    ImGui::AlignTextToFramePadding();
    texte(l.bilan->intervenant.empty() ? TIRET_CADRATIN : std::string_view(l.bilan->intervenant));
    ImGui::PopID();
  }
}

void lignes_bilan_initial_attendu(const Dossier& dossier, const Droits& droits,
                                  const std::vector<BilanInitialAttendu>& attendus, EtatBilans& etat) {
  const Palette& p = palette();
  // No captions for the eye (a name, a date, a deadline); readers get a header row all the same,
  // to say each row with its number.
  constexpr std::string_view LEGENDES[] = {"Personne", "Accueil", "Échéance"};
  entete_pour_lecteurs(LEGENDES);
  // A centre may have many persons waiting: only the visible rows are drawn.
  ImGuiListClipper clipper;
  decouper_lignes(clipper, attendus.size());
  while (clipper.Step()) {
    for (int i = clipper.DisplayStart; i < clipper.DisplayEnd; ++i) {
      const BilanInitialAttendu& a = attendus[static_cast<std::size_t>(i)];
      ImGui::PushID(i);
      ligne_de_tableau(ImGui::GetFrameHeight());
      // One stop of Tab; Enter on a cell opens the row's initial assessment, as its name does.
      const auto saisir = [&] {
        etat.personne = a.personne->id;
        etat.formulaire = nouveau_formulaire_bilan(dossier, a.personne->id, droits.aujourdhui);
        focaliser_zone(ZONE_FORMULAIRE_BILAN);
      };
      const auto cellule = [&] {
        ImGui::TableNextColumn();
        if (cellule_focalisable()) saisir();
      };
      ImGui::TableNextColumn();
      if (lien_saisi(a.personne->id, nom_affiche(*a.personne), police(Famille::Proportionnelle, 13.f), p.lien, nullptr,
                     ImGui::GetContentRegionAvail().x)
              .clique) {
        saisir();
      }
      cellule();
      ImGui::AlignTextToFramePadding();
      texte("accueil le " + format_date(a.personne->date_accueil));
      cellule();
      // A deadline past the calendar's end (an absurd delay) simply shows no badge.
      if (a.echeance) {
        if (a.du) {
          pastille(texte_echeance_bilan(a), p.fond_alerte, p.texte_alerte);
        } else {
          pastille(texte_echeance_bilan(a), p.fond_accent, p.lien);
        }
      }
      ImGui::PopID();
    }
  }
}

void vue_sans_personne(const Dossier& dossier, const Droits& droits, EtatBilans& etat) {
  texte_discret("Choisissez une personne pour saisir un bilan ou voir son évolution.");
  espace(8);
  carte("Derniers bilans saisis", std::nullopt, [&] {
    if (dossier.bilans.empty()) {
      texte("Aucun bilan pour le moment.");
      return;
    }
    const std::vector<DernierBilan> lignes = derniers_bilans_saisis(dossier);
    if (debut_tableau("derniers-bilans", 4, ImGuiTableFlags_RowBg | ImGuiTableFlags_SizingStretchProp)) {
      lignes_derniers_bilans(lignes, etat);
      fin_tableau();
    }
  });
  const std::vector<BilanInitialAttendu> attendus = bilans_initiaux_attendus(dossier, droits.aujourdhui);
  if (attendus.empty()) return;
  carte("Bilan initial attendu",
        "Personnes en parcours sans bilan initial, avec l'échéance fixée par les réglages du parcours.", [&] {
          if (debut_tableau("bilan-initial-attendu", 3, ImGuiTableFlags_SizingStretchProp)) {
            lignes_bilan_initial_attendu(dossier, droits, attendus, etat);
            fin_tableau();
          }
        });
}

// ---- The form ---------------------------------------------------------------------------

// Frame padding that makes a single-line field 28 points high.
class Hauteur28 {
 public:
  Hauteur28() {
    const float marge = std::max(0.f, (28.f - ImGui::GetFontSize()) * 0.5f);
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(ImGui::GetStyle().FramePadding.x, marge));
  }
  ~Hauteur28() { ImGui::PopStyleVar(); }
  Hauteur28(const Hauteur28&) = delete;
  Hauteur28& operator=(const Hauteur28&) = delete;
};

void formulaire_bilan(FormulaireBilan& f) {
  if (!ImGui::BeginTable("entete-bilan", 6, ImGuiTableFlags_SizingFixedFit)) return;
  ImGui::TableNextRow();
  ImGui::TableNextColumn();
  ImGui::AlignTextToFramePadding();
  libelle_simple("Type");
  ImGui::TableNextColumn();
  ImGui::SetNextItemWidth(150.f);
  const std::string type(libelle_type_bilan(f.type_bilan));
  if (debut_liste("##type-bilan", type.c_str())) {
    liste_choix(std::span<const TypeBilan>(TYPES_BILAN), f.type_bilan, libelle_type_bilan);
    fin_liste();
  }
  ImGui::TableNextColumn();
  ImGui::AlignTextToFramePadding();
  libelle_simple("Date");
  ImGui::TableNextColumn();
  // Keyed by the assessment edited, so a text typed in one form never shows in another.
  if (f.message == MESSAGE_DATE_FUTURE) refuser_champ_suivant(*f.message);
  champ_date("date-bilan", f.personne, f.bilan_modifie, f.date, "Date du bilan", PriseDate::EnTapant, Portee::Ecran);
  ImGui::TableNextColumn();
  ImGui::AlignTextToFramePadding();
  libelle_simple("Intervenant");
  ImGui::TableNextColumn();
  champ_texte_indice("intervenant-bilan", f.intervenant, 160.f, "initiales (facultatif)");
  ImGui::EndTable();
}

void lignes_mesures(std::size_t position, std::array<std::string, NOMBRE_MESURES>& textes,
                    const std::array<std::optional<std::string>, NOMBRE_MESURES>& erreurs, std::string_view indice,
                    ImU32 couleur_erreur) {
  const std::string id = "##mesure-" + std::to_string(position);
  const std::string hint(indice);
  Hauteur28 hauteur;
  if (erreurs[position]) ImGui::PushStyleColor(ImGuiCol_Text, couleur_erreur);
  ImGui::SetNextItemWidth(90.f);
  if (erreurs[position]) refuser_champ_suivant(*erreurs[position]);
  champ_saisie_exemple(id.c_str(), hint.c_str(), textes[position]);
  if (erreurs[position]) ImGui::PopStyleColor();
}

void tableau_mesures(std::size_t premiere, FormulaireBilan& f, ImU32 discret, ImU32 erreur) {
  const std::string id = "mesures" + std::to_string(premiere);
  if (!ImGui::BeginTable(id.c_str(), 3)) return;
  // The last column takes what is left, so a message that replaces the unit is never cut.
  ImGui::TableSetupColumn("libelle", ImGuiTableColumnFlags_WidthFixed);
  ImGui::TableSetupColumn("champ", ImGuiTableColumnFlags_WidthFixed, 90.f);
  ImGui::TableSetupColumn("unite", ImGuiTableColumnFlags_WidthStretch);
  ImFont* petite = police(Famille::Proportionnelle, 12.5f);
  for (std::size_t i = premiere; i < premiere + 5; ++i) {
    const DescriptionMesure& d = description_mesure(TOUTES_MESURES[i]);
    ImGui::TableNextRow();
    ImGui::TableNextColumn();
    ImGui::AlignTextToFramePadding();
    // The measure's label names its field; its help, shown on hover, describes it to readers.
    libelle_simple(d.libelle);
    if (ImGui::IsItemHovered()) {
      const std::string aide(d.aide);
      ImGui::SetTooltip("%s", aide.c_str());
    }
    ImGui::TableNextColumn();
    // No measure at all: the first field is the one to fill.
    if (i == 0 && f.message == MESSAGE_AUCUNE_MESURE) refuser_champ_suivant(*f.message);
    lignes_mesures(i, f.textes, f.erreurs, d.valeur_indicative, erreur);
    decrire_controle_precedent(d.aide);
    ImGui::TableNextColumn();
    ImGui::AlignTextToFramePadding();
    // The unit ends the field's name; a message in its place is the field's error.
    if (f.erreurs[i]) {
      rattacher_texte_suivant(SuiteDuControle::Description);
      texte_en(*f.erreurs[i], erreur, petite);
    } else {
      rattacher_texte_suivant(SuiteDuControle::Nom);
      texte_en(d.unite, discret, petite);
    }
  }
  ImGui::EndTable();
}

void colonnes_mesures(FormulaireBilan& f, ImU32 discret, ImU32 erreur) {
  if (ImGui::GetContentRegionAvail().x >= 760.f) {
    if (ImGui::BeginTable("colonnes-mesures", 2, ImGuiTableFlags_SizingStretchSame)) {
      ImGui::TableNextRow();
      ImGui::TableNextColumn();
      tableau_mesures(0, f, discret, erreur);
      ImGui::TableNextColumn();
      tableau_mesures(5, f, discret, erreur);
      ImGui::EndTable();
    }
  } else {
    tableau_mesures(0, f, discret, erreur);
    tableau_mesures(5, f, discret, erreur);
  }
}

// The buttons; true when the form is to be closed.
bool boutons_formulaire(FormulaireBilan& f, const Droits& droits, Dossier& dossier) {
  espace(8);
  bool fermer = false;
  if (bouton_principal("Enregistrer le bilan").clique) {
    const std::optional<std::string> avant = f.message;
    const bool existe = !f.bilan_modifie || std::any_of(dossier.bilans.begin(), dossier.bilans.end(),
                                                        [&](const Bilan& b) { return b.id == *f.bilan_modifie; });
    fermer = enregistrer_bilan(f, droits.aujourdhui, dossier);
    // Readers hear the outcome: the assessment recorded (nothing to read shows), or the same
    // refusal again (a new one is told as its message shows).
    if (fermer && existe) {
      annoncer_accessible(annonce_bilan_enregistre(f));
    } else if (!fermer && f.message && f.message == avant) {
      annoncer_accessible(*f.message);
    }
    // Refused for a field (a measure, the date): the focus goes to the first one at fault.
    if (!fermer) focaliser_champ_refuse();
  }
  ImGui::SameLine();
  if (bouton_secondaire("Annuler").clique) fermer = true;
  return fermer;
}

// The whole form; true when it is to be closed.
bool dessiner_formulaire(FormulaireBilan& f, const Droits& droits, Dossier& dossier) {
  const Palette& p = palette();
  formulaire_bilan(f);
  avertir_texte_libre(f.intervenant);
  espace(8);
  colonnes_mesures(f, p.encre_douce, p.erreur);
  if (f.message) {
    espace(6);
    message_refus(*f.message);
  }
  return boutons_formulaire(f, droits, dossier);
}

// ---- The person's assessments -----------------------------------------------------------

// The assessment's edit form, opened with the focus in it.
void modifier_bilan(const Bilan& bilan, std::optional<FormulaireBilan>& formulaire) {
  formulaire = formulaire_modification(bilan);
  focaliser_zone(ZONE_FORMULAIRE_BILAN);
}

void actions_ligne_bilan(const Bilan& bilan, std::optional<FormulaireBilan>& formulaire, ActionBilans& action) {
  ActionsPortantSur bilan_de_la_ligne(
      [&] { return "Bilan " + minuscules(libelle_type_bilan(bilan.type_bilan)) + " du " + format_date(bilan.date); });
  if (bouton_lien("Modifier").clique) modifier_bilan(bilan, formulaire);
  ImGui::SameLine();
  if (bouton_retirer_ligne()) action.demande = ActionBilans::RetirerBilan{bilan.id};
}

void lignes_bilans(std::span<const Bilan* const> bilans, std::optional<double> taille,
                   std::optional<FormulaireBilan>& formulaire, ActionBilans& action) {
  entetes(std::array<std::string_view, 9>{"Bilan", "Date", "Intervenant", "Marche 6 min", "Assis-debout", "Équilibre",
                                          "Poids", "IMC", "##Actions"},
          3, 7);
  ImFont* gras = police(Famille::Gras, 15.f);
  const ImU32 encre = palette().encre;
  for (const Bilan* b : bilans) {
    const LigneTableauBilans l = ligne_bilan(*b, taille);
    ImGui::PushID(static_cast<int>(b->id));
    ligne_de_tableau(ImGui::GetFrameHeight());
    // One stop of Tab: the arrows along the row, to its "Modifier" and "Retirer", and from row to
    // row; Enter on a cell opens the assessment, as "Modifier" does.
    const auto cellule = [&] {
      ImGui::TableNextColumn();
      if (cellule_focalisable()) modifier_bilan(*b, formulaire);
    };
    cellule();
    // Texts sit on the line of the row's link buttons.
    ImGui::AlignTextToFramePadding();
    texte_en(l.type, encre, gras);
    cellule();
    ImGui::AlignTextToFramePadding();
    texte(l.date);
    cellule();
    ImGui::AlignTextToFramePadding();
    texte(l.intervenant);
    for (const std::string& m : l.mesures) {
      cellule();
      ImGui::AlignTextToFramePadding();
      texte_a_droite(m);
    }
    cellule();
    ImGui::AlignTextToFramePadding();
    texte_a_droite(l.imc);
    ImGui::TableNextColumn();
    actions_ligne_bilan(*b, formulaire, action);
    ImGui::PopID();
  }
}

void grille_bilans(std::span<const Bilan* const> bilans, std::optional<double> taille,
                   std::optional<FormulaireBilan>& formulaire, ActionBilans& action) {
  // Scrolls sideways when the window is narrow; as high as its rows.
  const ImGuiStyle& style = ImGui::GetStyle();
  const float entete = police(Famille::Proportionnelle, 12.5f)->FontSize + style.CellPadding.y * 2;
  const float ligne = ImGui::GetFrameHeight() + style.CellPadding.y * 2;
  const float hauteur = entete + ligne * static_cast<float>(bilans.size()) + style.ScrollbarSize + 2.f;
  const ImGuiTableFlags options = ImGuiTableFlags_RowBg | ImGuiTableFlags_ScrollX | ImGuiTableFlags_SizingFixedFit;
  if (!debut_tableau("bilans-personne", 9, options, ImVec2(0, hauteur))) return;
  for (int c = 0; c < 9; ++c) {
    // The measure columns keep room for their captions and a few digits.
    ImGui::TableSetupColumn(nullptr, ImGuiTableColumnFlags_WidthFixed, c >= 3 && c <= 7 ? 92.f : 0.f);
  }
  lignes_bilans(bilans, taille, formulaire, action);
  fin_tableau();
}

void alerte_ecart_inhabituel(const LigneEvolution& l) {
  const Palette& p = palette();
  if (l.sens == SensEvolution::Progres) {
    pastille(l.pastille, p.fond_succes, p.texte_succes);
  } else if (l.sens == SensEvolution::Recul) {
    pastille(l.pastille, p.fond_alerte, p.texte_alerte);
  } else {
    texte(l.ecart);
  }
  if (l.inhabituelle) {
    ImGui::SameLine();
    // On the badge's line of text, not on its top edge.
    if (l.sens != SensEvolution::Neutre) ImGui::SetCursorPosY(ImGui::GetCursorPosY() + 4.f);
    texte_en(MARQUEUR_ECART_INHABITUEL, p.alerte, police(Famille::Proportionnelle, 12.5f));
  }
}

void tableau_evolution(const Bilan& initial, const Bilan& suivi, const std::vector<EvolutionMesure>& evolutions,
                       std::optional<double> taille) {
  const std::string avant = entete_initial(initial);
  const std::string apres = entete_suivi(suivi);
  entetes(std::array<std::string_view, 4>{"Mesure", avant, apres, "Évolution"}, 1, 2);
  // The figures are read cell by cell, with their column's header: the table is one stop of
  // Tab, the arrows going from cell to cell.
  const auto cellule = [] {
    ImGui::TableNextColumn();
    cellule_focalisable();
  };
  for (const EvolutionMesure& e : evolutions) {
    const LigneEvolution l = ligne_evolution(e);
    ligne_de_tableau(ImGui::GetTextLineHeight());
    cellule();
    texte(l.libelle);
    cellule();
    texte_a_droite(l.precedente);
    cellule();
    texte_a_droite(l.actuelle);
    cellule();
    alerte_ecart_inhabituel(l);
  }
  if (const auto imc = ligne_imc_evolution(initial, suivi, taille)) {
    ligne_de_tableau(ImGui::GetTextLineHeight());
    cellule();
    texte(LIBELLE_IMC);
    cellule();
    texte_a_droite(imc->initial);
    cellule();
    texte_a_droite(imc->suivi);
    cellule();
    texte(imc->ecart);
  }
}

void vue_personne(Dossier& dossier, const Droits& droits, EtatBilans& etat, ActionBilans& action) {
  const uint32_t id = *etat.personne;
  const std::string nom = nom_affiche(*trouver_personne(dossier, id));

  if (etat.formulaire && etat.formulaire->personne == id) {
    ZoneClavier zone(ZONE_FORMULAIRE_BILAN);
    bool fermer = false;
    carte(etat.formulaire->bilan_modifie ? "Modifier le bilan" : "Nouveau bilan",
          "Laissez vide une mesure qui n'a pas été faite. Virgule ou point pour les décimales.",
          [&] { fermer = dessiner_formulaire(*etat.formulaire, droits, dossier); });
    if (fermer) etat.formulaire.reset();
  }

  // Read after the form: its save may just have changed the list.
  const std::vector<const Bilan*> bilans = bilans_de(dossier, id);
  const std::optional<double> taille = taille_recente(bilans);

  carte("Bilans de " + nom, std::nullopt, [&] {
    if (bilans.empty()) {
      texte("Aucun bilan pour le moment.");
    } else {
      grille_bilans(bilans, taille, etat.formulaire, action);
    }
    if (!etat.formulaire) {
      espace(8);
      if (bouton_principal("Nouveau bilan").clique) {
        etat.formulaire = nouveau_formulaire_bilan(dossier, id, droits.aujourdhui);
        focaliser_zone(ZONE_FORMULAIRE_BILAN);
      }
    }
  });

  carte("Évolution",
        "Entre le bilan initial et le dernier bilan (final, sinon intermédiaire). La taille ne compte pas ; le "
        "sens du progrès du poids dépend de la personne.",
        [&] {
          const auto [initial, suivi] = bilan_initial_et_suivi(bilans);
          if (!initial || !suivi) {
            texte("L'évolution s'affichera après le bilan intermédiaire ou final.");
            return;
          }
          std::vector<EvolutionMesure> evolutions;
          for (const EvolutionMesure& e : evolutions_mesures(*initial, *suivi)) evolutions.push_back(e);
          if (debut_tableau("evolution", 4, ImGuiTableFlags_RowBg | ImGuiTableFlags_SizingStretchProp)) {
            tableau_evolution(*initial, *suivi, evolutions, taille);
            fin_tableau();
          }
          if (evolutions.empty()) texte_discret("Aucune mesure relevée aux deux bilans.");
        });
}

}  // namespace

std::string annonce_bilan_enregistre(const FormulaireBilan& formulaire) {
  return "Bilan " + minuscules(libelle_type_bilan(formulaire.type_bilan)) + " du " + format_date(formulaire.date) +
         (formulaire.bilan_modifie ? " modifié." : " enregistré.");
}

ActionBilans ecran_bilans(Dossier& dossier, const Droits& droits, EtatBilans& etat) {
  ActionBilans action{ActionBilans::Rien{}};
  entete_page("suivi", "Bilans");
  verifier_personne_bilans(etat, dossier);
  selecteur_personne_bilans(dossier, etat, action);
  if (etat.personne) {
    vue_personne(dossier, droits, etat, action);
  } else {
    vue_sans_personne(dossier, droits, etat);
  }
  return action;
}
