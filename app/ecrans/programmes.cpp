/*
 * Draws the cards of the active programmes and the lines of the archived ones, then offers the
 * pieces for creating, archiving and deleting a programme. liste_programmes computes the figures
 * once, splits the programmes by their actif flag and hands matching slices to the card and line
 * functions. Opening a programme's page changes EtatSeances directly, while messages, errors,
 * deletion and the move to a session go out through requete, where a later write in the frame
 * replaces an earlier one. Archiving and reactivating change the programme in place.
 */
#include "app/ecrans/programmes.hpp"

#include <imgui.h>

#include <algorithm>
#include <vector>

#include "app/kit/clavier.hpp"
#include "app/kit/disposition.hpp"
#include "app/kit/outils.hpp"
#include "app/kit/theme.hpp"
#include "noyau/affichage/format.hpp"
#include "noyau/suivi/beneficiaires.hpp"
#include "noyau/suivi/presences.hpp"
#include "noyau/suivi/programmes.hpp"
#include "noyau/texte/unicode.hpp"

// A width exactly at the threshold already gets two columns.
int colonnes_programmes(float largeur) { return largeur < LARGEUR_DEUX_COLONNES_PROGRAMMES ? 1 : 2; }

// The order here is the order on the card and in the spoken line. With 12 registered and 1
// session, the first two tiles read "12 inscrits" and "1 séance émargée".
std::array<ChiffreCarte, 3> chiffres_carte(const ChiffresProgramme& c) {
  return {{
      {std::to_string(c.inscrits), accord(c.inscrits, "inscrit", "inscrits")},
      {std::to_string(c.seances), accord(c.seances, "séance émargée", "séances émargées")},
      // The attendance cell of the beneficiaries list: "—" with nothing planned, else the whole
      // percentage rounded half away from zero.
      {texte_assiduite(c.prevues, c.suivies), "d'assiduité"},
  }};
}

std::string texte_derniere_seance(const ChiffresProgramme& c) {
  // Tested first, since the sentence below dereferences the date, which is absent until a session
  // has been recorded.
  if (!c.derniere_seance) return "Aucune séance émargée.";
  return "Dernière séance le " + format_date(*c.derniere_seance) + " : " + std::to_string(c.presents_derniere) + " " +
         std::string(accord(c.presents_derniere, "présent", "présents")) + ".";
}

// ---- Drawing ----------------------------------------------------------------------------

void chiffres_programme(const ChiffresProgramme& chiffres) {
  const auto tuiles = chiffres_carte(chiffres);
  // Top left corner of the tiles, kept before drawing because the cursor moves on; it starts the
  // rectangle noted for readers below.
  const ImVec2 debut = ImGui::GetCursorScreenPos();
  {
    // One line for readers, as the eye reads the three figures.
    SansEnregistrement une_ligne;
    for (std::size_t i = 0; i < tuiles.size(); ++i) {
      if (i > 0) ImGui::SameLine(0.f, 28.f);
      // Grouping makes the value and its legend one item, so SameLine puts the next tile beside
      // the pair and not beside the legend alone.
      ImGui::BeginGroup();
      chiffre_cle(tuiles[i].valeur, tuiles[i].legende);
      ImGui::EndGroup();
    }
  }
  // The text is built only when it is being collected. With nothing planned it could read "12
  // inscrits · 4 séances émargées · — d'assiduité".
  if (enregistrement_accessible()) {
    std::string ligne;
    for (const ChiffreCarte& t : tuiles) {
      if (!ligne.empty()) ligne += " \u00b7 ";
      ligne += t.valeur;
      ligne += ' ';
      ligne += t.legende;
    }
    ElementAccessible e;
    e.nom = ligne;
    // GetItemRectMax gives the lower right corner of the last item, here the last tile's group, so
    // no other item may be drawn before this line.
    noter_accessible(e, ImRect(debut, ImGui::GetItemRectMax()));
  }
}

void boutons_programme(const Programme& programme, Date aujourdhui, EtatSeances& etat,
                       std::optional<ActionSeances>& requete) {
  // The same two buttons on every card: readers hear them with the programme they act on.
  ActionsPortantSur programme_des_boutons(programme.nom);
  if (bouton_principal("Faire l'émargement").clique) {
    requete = ActionSeances{Aller{Aller::Seance{programme.id, aujourdhui}}};
  }
  meme_ligne_si_place(largeur_bouton(police(StyleTexte::Bouton), "Inscriptions et séances"));
  if (bouton_secondaire("Inscriptions et séances").clique) ouvrir_page_programme(etat, programme.id, aujourdhui);
}

// rangee and chiffres go together index by index and must have the same length, as chiffres[i] is
// read without a check. The caller has already opened the table and its row; each programme takes
// the next column.
void carte_programme(std::span<const Programme* const> rangee, std::span<const ChiffresProgramme* const> chiffres,
                     Date aujourdhui, EtatSeances& etat, std::optional<ActionSeances>& requete) {
  const Palette& p = palette();
  for (std::size_t i = 0; i < rangee.size(); ++i) {
    const Programme& programme = *rangee[i];
    ImGui::TableNextColumn();
    // Every card has the same button labels, so the programme's id is what tells their clicks
    // apart.
    pousser_id("programme-", programme.id);
    panneau(p.fond_doux, [&] {
      // The name is typed text: on one line, ending with "…" when the card is too narrow for
      // it, whole on hover.
      texte_une_ligne(programme.nom, ImGui::GetColorU32(ImGuiCol_Text), police(Famille::Gras, 18.f, 0.2f));
      {
        // Its schedule and its attendance, said with its name.
        ResumeDuGroupe resume;
        // Kept in a local because the text drawn next is only a view on it.
        const std::string description = description_programme(programme);
        texte_discret(description.empty() ? std::string_view("Créneau, lieu et intervenant à préciser")
                                          : std::string_view(description));
        espace(6);
        chiffres_programme(*chiffres[i]);
        texte_discret(texte_derniere_seance(*chiffres[i]));
      }
      espace(8);
      boutons_programme(programme, aujourdhui, etat, requete);
    }, programme.nom);
    ImGui::PopID();
  }
}

void bouton_ouvrir_programme(uint32_t programme, Date aujourdhui, EtatSeances& etat) {
  if (bouton_secondaire("Ouvrir").clique) ouvrir_page_programme(etat, programme, aujourdhui);
}

void ligne_programme_archive(const Programme& programme, uint64_t seances, Date aujourdhui, EtatSeances& etat) {
  const Palette& p = palette();
  pousser_id("programme-", programme.id);
  const std::string compte = std::to_string(seances) + " " + std::string(accord(seances, "séance", "séances"));
  ImFont* petite = police(Famille::Proportionnelle, 13.f);
  // The name takes what the count and the button leave on the line (ending with "…").
  const float reste = ImGui::GetContentRegionAvail().x - 12.f - taille_texte(petite, 13.f, compte).x -
                      ImGui::GetStyle().ItemSpacing.x - largeur_bouton(police(StyleTexte::Bouton), "Ouvrir");
  ImGui::AlignTextToFramePadding();
  // Example: 600 available, less 12, a count of 70, a spacing of 8 and a button of 80, leaves 430
  // for the name. With 200 available only 30 would remain, so the floor of 60 applies and the name
  // stays partly readable.
  texte_une_ligne(programme.nom, p.encre, police(StyleTexte::Corps), std::max(60.f, reste));
  ImGui::SameLine(0.f, 12.f);
  ImGui::AlignTextToFramePadding();
  texte_sur_une_ligne(compte, petite, p.encre_douce);
  aligner_a_droite(largeur_bouton(police(StyleTexte::Bouton), "Ouvrir"));
  ActionsPortantSur programme_du_bouton(programme.nom);
  bouton_ouvrir_programme(programme.id, aujourdhui, etat);
  ImGui::PopID();
}

void liste_programmes(const Dossier& dossier, Date aujourdhui, EtatSeances& etat,
                      std::optional<ActionSeances>& requete) {
  // One entry per programme, in the order of dossier.programmes: the loop below pairs them by
  // index.
  const std::vector<ChiffresProgramme> chiffres = chiffres_programmes(dossier, aujourdhui);
  // Pointers into dossier.programmes and chiffres, so neither may grow while the cards are drawn.
  // Each list of programmes has a companion list filled in step with it.
  std::vector<const Programme*> actifs, archives;
  std::vector<const ChiffresProgramme*> chiffres_actifs;
  std::vector<uint64_t> seances_archives;
  for (std::size_t i = 0; i < dossier.programmes.size(); ++i) {
    const Programme& programme = dossier.programmes[i];
    if (programme.actif) {
      actifs.push_back(&programme);
      chiffres_actifs.push_back(&chiffres[i]);
    } else {
      archives.push_back(&programme);
      seances_archives.push_back(chiffres[i].seances);
    }
  }

  if (actifs.empty()) {
    texte_discret("Aucun programme actif : réactivez un programme archivé ou créez-en un.");
    espace(12);
  } else {
    const std::size_t colonnes = static_cast<std::size_t>(colonnes_programmes(ImGui::GetContentRegionAvail().x));
    // Five active programmes in two columns start rows at 0, 2 and 4, with n equal to 2, 2 and 1.
    // The last row keeps its two columns, so a lone card is as wide as the others.
    for (std::size_t debut = 0; debut < actifs.size(); debut += colonnes) {
      const std::size_t n = std::min(colonnes, actifs.size() - debut);
      // Every row opens a table called "cartes"; the row number makes each one distinct.
      pousser_id("rangee-", debut / colonnes);
      // EndTable is called only if the table opened, whereas PopID stays outside because the
      // identifier was pushed in either case.
      if (ImGui::BeginTable("cartes", static_cast<int>(colonnes), ImGuiTableFlags_SizingStretchSame)) {
        ImGui::TableNextRow();
        carte_programme(std::span(actifs).subspan(debut, n), std::span(chiffres_actifs).subspan(debut, n), aujourdhui,
                        etat, requete);
        ImGui::EndTable();
      }
      ImGui::PopID();
      espace(12);
    }
  }

  if (archives.empty()) return;
  carte("Programmes archivés", "Ils ne figurent plus dans l'émargement ; leurs séances restent dans le suivi.", [&] {
    for (std::size_t i = 0; i < archives.size(); ++i) {
      ligne_programme_archive(*archives[i], seances_archives[i], aujourdhui, etat);
    }
  });
}

// ---- Form and lifecycle -----------------------------------------------------------------

void champs_programme(std::optional<uint32_t> programme, Programme& textes, bool refuse) {
  ImGui::PushID("programme");
  // One more identifier is pushed in both branches, which the two PopID calls at the end rely on.
  // It keeps the fields of one programme apart from those of another and of the creation form.
  if (programme) {
    pousser_id("", *programme);
  } else {
    ImGui::PushID("nouveau");
  }
  static constexpr std::string_view GAUCHE[] = {"Nom du programme", "Lieu"};
  static constexpr std::string_view DROITE[] = {"Jour et horaire", "Intervenant"};
  // The grid lives only within this if, so it closes before the identifiers are popped. Pairs
  // alternate left and right, which is why the labels are listed by side and not in drawing order.
  if (GrillePaires grille("champs", GAUCHE, 240.f, DROITE, 200.f); grille) {
    grille.paire("Nom du programme");
    // Comes before the field it marks. The mark goes as soon as a name is typed, even if refuse is
    // still true.
    if (refuse && sans_espaces_autour(textes.nom).empty()) refuser_champ_suivant(MESSAGE_NOM_PROGRAMME);
    champ_texte_exemple("nom", textes.nom, 240.f, "Marche active");
    grille.paire("Jour et horaire");
    champ_texte_exemple("creneau", textes.creneau, 200.f, "mardi 10 h");
    grille.paire("Lieu");
    champ_texte_exemple("lieu", textes.lieu, 240.f, "Gymnase, parc\u2026");
    grille.paire("Intervenant");
    champ_texte_indice("intervenant", textes.intervenant, 200.f, "Initiales ou nom");
  }
  ImGui::PopID();
  ImGui::PopID();
}

void creer_programme(const FormulaireProgramme& formulaire, Dossier& dossier, EtatSeances& etat, Date aujourdhui,
                     std::optional<ActionSeances>& requete, bool& garder_ouvert) {
  if (bouton_principal("Créer le programme").clique) {
    const Resultat<uint32_t> id = ajouter_programme(dossier.programmes, formulaire);
    if (!id) {
      // On failure garder_ouvert is left alone, so the form stays open with its text and the focus
      // is sent to the refused field.
      requete = ActionSeances{ActionSeances::Erreur{id.erreur()}};
      etat.formulaire_refuse = true;
      focaliser_champ_refuse();
    } else {
      ouvrir_page_programme(etat, id.valeur(), aujourdhui);
      // The name is read back from the last programme, the one just added, so nothing may be
      // appended between the two steps.
      requete = ActionSeances{ActionSeances::Info{message_programme_cree(dossier.programmes.back().nom)}};
      garder_ouvert = false;
    }
  }
  ImGui::SameLine();
  if (bouton_secondaire("Annuler").clique) garder_ouvert = false;
}

void actions_archivage_programme(Programme& programme, std::optional<ActionSeances>& requete) {
  const Palette& p = palette();
  if (programme.actif) {
    const Interaction archiver = bouton_secondaire("Archiver le programme");
    if (archiver.survole) infobulle("Il ne figure plus dans l'émargement ; ses séances restent");
    if (archiver.clique) {
      // Takes effect at once in the dossier; the request only carries the message and the notice
      // tied to this programme's id. Reactivating, below, sends no request.
      programme.actif = false;
      requete = ActionSeances{ActionSeances::Info{message_programme_archive(programme.nom),
                                                  ConstatAvis{ConstatAvis::ProgrammeArchive, programme.id}}};
    }
  } else if (bouton_secondaire("Réactiver le programme").clique) {
    programme.actif = true;
  }
  ImGui::SameLine(0.f, 12.f);
  // Centred on the height of the button beside it.
  const float hauteur_lien = 13.f + 2.f * ImGui::GetStyle().FramePadding.y;
  // GetItemRectSize still refers to the button just drawn. If it is 32 high and the frame padding
  // is 4, the link counts as 13 + 8 = 21 and moves down by 5.5.
  ImGui::SetCursorPosY(ImGui::GetCursorPosY() + std::max(0.f, (ImGui::GetItemRectSize().y - hauteur_lien) * 0.5f));
  if (lien_texte("Supprimer le programme", police(Famille::Proportionnelle, 13.f), p.erreur, nullptr)) {
    // Nothing is erased here: only the id goes out, so programme stays valid for the caller for
    // the rest of the frame.
    requete = ActionSeances{ActionSeances::SupprimerProgramme{programme.id}};
  }
}
