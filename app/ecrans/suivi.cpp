/*
 * Draws the home page of the follow-up from figures and to-do items computed again at each frame:
 * a summary line, four tiles, then the items beside the sessions to record and the funders'
 * deadlines. Items stay compact until their row is drawn, which keeps long lists cheap. The
 * dossier is only read; clicks either fold a section in `etat` or fill one of three navigation
 * slots, from which `ecran_suivi` returns a single destination. The functions before the drawing
 * part prepare texts and lists without touching ImGui.
 */
#include "app/ecrans/suivi.hpp"

#include <imgui.h>

#include <algorithm>
#include <cfloat>
#include <set>

#include "app/kit/disposition.hpp"
#include "app/ecrans/commun.hpp"
#include "app/kit/outils.hpp"
#include "app/kit/theme.hpp"
#include "noyau/affichage/format.hpp"
#include "noyau/base/memoire_travail.hpp"
#include "noyau/texte/unicode.hpp"

std::array<TuileChiffre, 4> tuiles_chiffres_suivi(const ChiffresSuivi& c) {
  // One suffix serves both words: 1 gives "1 programme actif", 3 gives "3 programmes actifs", and
  // 0 stays singular as French wants.
  const std::string s = c.programmes_actifs >= 2 ? "s" : "";
  std::array<TuileChiffre, 4> t;
  t[0] = {std::to_string(c.en_parcours), "Personnes en parcours", std::to_string(c.total_personnes) + " au total"};
  t[1] = {std::to_string(c.accueillies_mois), "Accueillies ce mois-ci", ""};
  t[2] = {std::to_string(c.seances_7_jours), "Séances ces 7 derniers jours",
          std::to_string(c.programmes_actifs) + " programme" + s + " actif" + s};
  // Without a rate the tile shows a dash rather than 0 %, which would read as nobody having come.
  if (const std::optional<int64_t> taux = taux_assiduite_30_jours(c)) {
    t[3] = {std::to_string(*taux) + "\u00A0%", "Assiduité sur 30 jours",
            std::to_string(c.presences_30_jours) + " présences sur " + std::to_string(c.attendues_30_jours)};
  } else {
    t[3] = {std::string(TIRET_CADRATIN), "Assiduité sur 30 jours", "Aucune séance émargée"};
  }
  return t;
}

std::string texte_resume_a_faire(const ChiffresSuivi& c, std::size_t n) {
  // Zero takes the singular as well. With 1 person and 2 items the line reads "1 personne en
  // parcours. 2 points à traiter."
  std::string texte = std::to_string(c.en_parcours) + (c.en_parcours <= 1 ? " personne" : " personnes") +
                      " en parcours. ";
  if (n == 0) {
    texte += "Rien d'urgent aujourd'hui.";
  } else if (n == 1) {
    texte += "1 point à traiter.";
  } else {
    texte += std::to_string(n) + " points à traiter.";
  }
  return texte;
}

std::string_view introduction_a_faire(bool prescripteurs) {
  return prescripteurs
             ? "Bilans à réaliser, absences répétées, relances après la sortie et prescriptions à renouveler."
             : "Bilans à réaliser, absences répétées et relances après la sortie.";
}

void basculer_section(EtatAFaire& etat, SectionAFaire section) {
  // `erase` returns how many elements it removed: 0 means the section was folded, so it is
  // inserted; 1 means it was unfolded and the removal has just folded it.
  if (!etat.sections_depliees.erase(section)) etat.sections_depliees.insert(section);
}

std::vector<EcheanceAnnee> echeances_a_signaler(const Dossier& dossier, Date aujourdhui) {
  std::vector<EcheanceAnnee> retenues;
  std::set<std::string, std::less<>> vues;
  const int32_t annee = aujourdhui.annee();
  // Next year is computed too, so that a deadline close at hand in December is not missed because
  // it belongs to the following year's list.
  for (int32_t a : {annee, annee + 1}) {
    for (EcheanceAnnee& e : calculer_echeances(dossier, a, aujourdhui)) {
      if (e.etat.genre != EtatEcheance::Genre::EnRetard && e.etat.genre != EtatEcheance::Genre::Proche) continue;
      // A deadline found under both years is kept once, from the current year. The state is tested
      // first, so an occurrence set aside there does not block a later one with the same
      // identifier.
      if (!vues.insert(e.identifiant).second) continue;
      // The identifier was copied into `vues` before this move empties the element.
      retenues.push_back(std::move(e));
    }
  }
  std::stable_sort(retenues.begin(), retenues.end(), [](const EcheanceAnnee& a, const EcheanceAnnee& b) {
    // Undated deadlines come before dated ones. Two undated ones compare as equal, as a strict
    // ordering requires, and the stable sort leaves them in the order computed.
    if (!a.date || !b.date) return !a.date && b.date;
    return *a.date < *b.date;
  });
  return retenues;
}

// ---- Drawing ----------------------------------------------------------------------------

namespace {

ModulesActifs modules_de(const Droits& droits) {
  ModulesActifs m;
  m.prescripteurs = droits.module_actif(Module::Prescripteurs);
  m.financeurs = droits.module_actif(Module::Financeurs);
  return m;
}

void resume_a_faire(const ChiffresSuivi& chiffres, std::size_t nombre, std::optional<Aller>& requete) {
  const std::string texte = texte_resume_a_faire(chiffres, nombre);
  ImGui::AlignTextToFramePadding();
  texte_simple(texte);
  ImGui::SameLine(0.f, 12.f);
  // Shortcuts to a screen are shown only once that screen exists.
  if (ecran_disponible(Ecran::Seances)) {
    meme_ligne_si_place(largeur_bouton(police(Famille::Gras, 15.f), "Faire l'émargement"));
    if (bouton_principal("Faire l'émargement").clique) requete = Aller{Aller::Seances{}};
  }
  meme_ligne_si_place(largeur_bouton(police(StyleTexte::Bouton), "Ajouter une personne"));
  if (bouton_secondaire("Ajouter une personne").clique) requete = Aller{Aller::NouvellePersonne{}};
}

void tuile(const TuileChiffre& t) {
  const Palette& p = palette();
  panneau(p.fond_doux, [&] {
    texte_colore(t.libelle, p.encre_douce, police(Famille::Proportionnelle, 13.f));
    texte_colore(t.valeur, p.encre, police(Famille::Affiche, 30.f));
    // A space replaces an empty detail so that the tile keeps its third line and the same height
    // as its neighbours.
    texte_colore(t.detail.empty() ? std::string_view(" ") : std::string_view(t.detail), p.encre_douce,
                 police(Famille::Proportionnelle, 12.5f));
  });
}

void tuiles_chiffres(const ChiffresSuivi& chiffres, float largeur_page) {
  const auto tuiles = tuiles_chiffres_suivi(chiffres);
  // With 4 columns the loop runs once; with 2 it runs for `debut` 0 and 2, giving tiles 0 and 1,
  // then 2 and 3. The column count must divide 4, or the inner loop would index past the array.
  const int colonnes = largeur_page >= LARGEUR_QUATRE_TUILES ? 4 : 2;
  for (int debut = 0; debut < 4; debut += colonnes) {
    // Both tables bear the name "tuiles"; the pushed start index keeps their ImGui identifiers
    // apart.
    pousser_id("tuiles-", static_cast<uint64_t>(debut));
    if (ImGui::BeginTable("tuiles", colonnes, ImGuiTableFlags_SizingStretchSame)) {
      ImGui::TableNextRow();
      for (int i = debut; i < debut + colonnes; ++i) {
        ImGui::TableNextColumn();
        tuile(tuiles[static_cast<std::size_t>(i)]);
      }
      ImGui::EndTable();
    }
    ImGui::PopID();
    espace(12);
  }
}

void titre_a_faire(std::size_t nombre) {
  const Palette& p = palette();
  titre_section("À faire");
  const std::string texte = nombre == 0 ? std::string("À jour") : std::to_string(nombre);
  // The width is needed before the badge is drawn, since the cursor has to be placed first. The
  // font and size measured here must remain those of the badge, or it will miss the right edge.
  const float largeur = taille_texte(police(Famille::Proportionnelle, 12.5f), 12.5f, texte).x + 20.f;
  aligner_a_droite(largeur);
  if (nombre == 0) {
    pastille(texte, p.succes, p.fond_doux);
  } else {
    pastille(texte, p.fond_alerte, p.texte_alerte);
  }
}

// Initial and final assessments open a new assessment for the person; the other kinds lead to the
// person's record, as the name's link does.
Aller requete_action(const ActionAFaire& a) {
  if (a.genre == GenreAFaire::BilanInitial || a.genre == GenreAFaire::BilanFinal) {
    return Aller{Aller::NouveauBilan{a.personne}};
  }
  return Aller{Aller::Fiche{a.personne}};
}

// A row: the item's texts are written here, for the rows drawn only.
void ligne_a_faire(const Dossier& dossier, const ActionBrute& brute, std::optional<Aller>& requete) {
  const ActionAFaire a = completer_action(dossier, brute);
  const Palette& p = palette();
  const std::string_view bouton = libelle_action_a_faire(a.genre);
  const float largeur_action = largeur_bouton(police(StyleTexte::Bouton), bouton);
  // A long name ends with "…" before the button rather than under it.
  const float place_nom = ImGui::GetContentRegionAvail().x - largeur_action - ImGui::GetStyle().ItemSpacing.x;
  // For readers the row's text under the name says why the person is listed: the link's
  // description, heard with it, rather than a text apart; the button is heard with the person.
  decrire_controle_suivant(a.texte);
  // The lower bound keeps the width positive in a narrow column: with 400 available, a button of
  // 120 and a spacing of 8, the name gets 272; with 100 available the result would be -28 and
  // becomes 1.
  if (lien_saisi(a.personne, a.nom, police(Famille::Gras, 15.f), p.lien, "Ouvrir la fiche", std::max(1.f, place_nom))
          .clique) {
    requete = Aller{Aller::Fiche{a.personne}};
  }
  aligner_a_droite(largeur_action);
  {
    // The same person may be listed twice (a follow-up call, repeated absences): the row.
    ActionsPortantSur ligne([&] { return a.nom + " \u2014 " + a.texte; });
    if (bouton_secondaire(bouton).clique) requete = requete_action(a);
  }
  {
    SansEnregistrement deja_dit;
    texte_discret(a.texte);
  }
  espace(4);
}

// The rows of a section. A section shown in full may hold thousands of rows: only those in
// view are drawn (their texts written).
void lignes_section(const Dossier& dossier, const std::vector<const ActionBrute*>& lignes,
                    std::optional<Aller>& requete) {
  lignes_en_vue(lignes.size(), [&](std::size_t i) {
    // The identifier comes from the row's index, because two rows may concern the same person and
    // their controls would otherwise collide.
    pousser_id("ligne-", i);
    ligne_a_faire(dossier, *lignes[i], requete);
    ImGui::PopID();
  });
}

void colonne_a_faire(const Dossier& dossier, const std::vector<ActionBrute>& actions, const Droits& droits,
                     EtatAFaire& etat, std::optional<Aller>& requete) {
  const Palette& p = palette();
  panneau(p.fond_doux, [&] {
    titre_a_faire(actions.size());
    texte_discret(introduction_a_faire(droits.module_actif(Module::Prescripteurs)));
    espace(6);
    if (actions.empty()) {
      texte_simple("Tout est à jour.");
      return;
    }
    // The sections hold pointers into `actions`, which must therefore stay unchanged until the
    // loop ends.
    const auto sections = sections_a_afficher(actions, etat);
    for (const SectionAffichee<ActionBrute>& s : sections) {
      // Kind and `mois` are combined into one number: kind 2 with `mois` 7 gives 207. Sections
      // stay distinct as long as `mois` is below 100.
      pousser_id("section-", static_cast<uint64_t>(s.section.genre) * 100 + s.section.mois);
      espace(8);
      texte_colore(s.titre, p.encre, police(Famille::Gras, 15.f));
      filet(p.bordure);
      lignes_section(dossier, s.lignes, requete);
      // The sections were computed before the loop, so a fold or unfold shows at the next frame
      // and does not disturb this walk.
      if (s.lien && bouton_lien(*s.lien).clique) basculer_section(etat, s.section);
      ImGui::PopID();
    }
  });
}

void libelle_programme_a_emarger(const Programme& programme) {
  // Grouped, the name and its slot count as one item for ImGui, so the button that follows is
  // placed beside the pair rather than beside the second line.
  ImGui::BeginGroup();
  texte_colore(programme.nom, palette().encre, police(Famille::Gras, 15.f));
  if (!sans_espaces_autour(programme.creneau).empty()) texte_discret(programme.creneau);
  ImGui::EndGroup();
}

void colonne_seances_echeances(const Dossier& dossier, const Droits& droits, std::optional<Aller>& requete) {
  const Palette& p = palette();
  panneau(p.fond_doux, [&] {
    titre_section("Émarger une séance");
    std::size_t actifs = 0;
    // Counted in full before drawing: the total decides both the empty message and, after the
    // loop, whether some programmes were left out.
    for (const Programme& pg : dossier.programmes) actifs += pg.actif ? 1 : 0;
    if (actifs == 0) {
      texte_simple("Aucun programme pour l'instant.");
      if (ecran_disponible(Ecran::Seances) && bouton_lien("Créer un programme").clique) requete = Aller{Aller::Seances{}};
      // Leaves the panel's lambda only; the funders' deadlines below are still considered.
      return;
    }
    espace(4);
    std::size_t vus = 0;
    for (const Programme& pg : dossier.programmes) {
      if (!pg.actif) continue;
      // Archived programmes are skipped before this test, so they do not use up places in the
      // shortened list.
      if (vus == PROGRAMMES_A_EMARGER) break;
      pousser_id("programme-", vus++);
      libelle_programme_a_emarger(pg);
      if (ecran_disponible(Ecran::Seances)) {
        aligner_a_droite(largeur_bouton(police(StyleTexte::Bouton), "Émarger"));
        ActionsPortantSur programme(pg.nom);
        if (bouton_secondaire("Émarger").clique) requete = Aller{Aller::Seance{pg.id, droits.aujourdhui}};
      }
      ImGui::PopID();
      espace(4);
    }
    // With exactly `PROGRAMMES_A_EMARGER` active programmes nothing is hidden, and the link is not
    // shown.
    if (actifs > PROGRAMMES_A_EMARGER && ecran_disponible(Ecran::Seances) && bouton_lien("Tous les programmes").clique) {
      requete = Aller{Aller::Seances{}};
    }
  });

  if (!droits.module_actif(Module::Financeurs)) return;
  const std::vector<EcheanceAnnee> echeances = echeances_a_signaler(dossier, droits.aujourdhui);
  if (echeances.empty()) return;
  espace(12);
  panneau(p.fond_doux, [&] {
    titre_section("Échéances des financeurs");
    espace(4);
    // The list is already sorted, so the cut keeps the undated deadlines and then the earliest
    // dates.
    for (std::size_t i = 0; i < echeances.size() && i < ECHEANCES_A_FAIRE; ++i) {
      const EcheanceAnnee& e = echeances[i];
      pousser_id("echeance-", i);
      texte_colore(e.libelle, p.encre, police(Famille::Gras, 15.f));
      meme_ligne_si_place(
          taille_texte(police(Famille::Proportionnelle, 12.5f), 12.5f, texte_pastille_relance(e, droits.aujourdhui)).x +
          20.f);
      pastille_relance(e, droits.aujourdhui);
      // An undated deadline loses this whole line, `e.pour` included.
      if (e.date) texte_discret(format_date(*e.date) + " · " + e.pour);
      espace(4);
      ImGui::PopID();
    }
    if (ecran_disponible(Ecran::Financeurs) && bouton_lien("Ouvrir le dossier des financeurs").clique) {
      requete = Aller{Aller::Financeurs{}};
    }
  });
}

}  // namespace

std::optional<Aller> ecran_suivi(const Dossier& dossier, const Droits& droits, EtatAFaire& etat) {
  // The items of the frame in their compact form; only the memory of the list is kept from
  // one frame to the next.
  thread_local Travail<std::vector<ActionBrute>> memoire_actions;
  std::vector<ActionBrute>& actions = *memoire_actions;
  // The buffer outlives the frame and the columns below read it through pointers, so it must not
  // be filled again before they are drawn.
  calculer_actions_brutes(dossier, droits.aujourdhui, modules_de(droits), actions);
  const ChiffresSuivi chiffres = calculer_chiffres_suivi(dossier, droits.aujourdhui);
  // Measured before a table is opened: inside a column the same call would give the column's
  // width, and the layout choices would be wrong.
  const float largeur = ImGui::GetContentRegionAvail().x;

  entete_page(date_longue(droits.aujourdhui), "À faire");
  // One slot per area, so that the choice between them is made explicitly at the end rather than
  // by drawing order. Within an area the last click written wins.
  std::optional<Aller> resume, gauche, droite;
  resume_a_faire(chiffres, actions.size(), resume);
  espace(10);
  tuiles_chiffres(chiffres, largeur);

  if (largeur >= LARGEUR_DEUX_COLONNES) {
    // When ImGui skips the table, neither column is drawn and both slots stay empty; `EndTable`
    // may be called only after a successful `BeginTable`.
    if (ImGui::BeginTable("colonnes-a-faire", 2, ImGuiTableFlags_SizingStretchSame)) {
      ImGui::TableNextRow();
      ImGui::TableNextColumn();
      colonne_a_faire(dossier, actions, droits, etat, gauche);
      ImGui::TableNextColumn();
      colonne_seances_echeances(dossier, droits, droite);
      ImGui::EndTable();
    }
  } else {
    colonne_a_faire(dossier, actions, droits, etat, gauche);
    espace(12);
    colonne_seances_echeances(dossier, droits, droite);
  }

  // The summary's buttons come first, then the to-do column, then the sessions and deadlines.
  // Empty slots all round give an empty result, which means staying on this screen.
  if (resume) return resume;
  if (gauche) return gauche;
  return droite;
}
