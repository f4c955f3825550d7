/*
 * Draws the card that maps an Excel workbook onto the import tables and holds the rules behind it.
 * The takeover is moved out of the opening screen's state for the time of the drawing; the table
 * sections read its plan and leave at most one change in a slot. That change is applied after the
 * last section: the plan is corrected and the whole workbook is read again, so the summary,
 * callouts and lists drawn below match the new plan. The bottom row then either gives the workbook
 * up or writes a creation request for the caller. Plan and result must stay in step, which is why
 * the plan is altered in one function that also renews the result.
 */
#include "app/ecrans/reprise_excel.hpp"

#include <imgui.h>

#include <algorithm>
#include <new>
#include <string>
#include <utility>

#include "app/appli.hpp"
#include "app/ecrans/ouverture.hpp"
#include "app/kit/clavier.hpp"
#include "app/kit/outils.hpp"
#include "app/kit/theme.hpp"
#include "app/plateforme/fil_efface.hpp"
#include "noyau/affichage/format.hpp"
#include "noyau/reprise/dates_cellules.hpp"
#include "noyau/reprise/reconnaissance.hpp"

namespace {

// The choosers pass AUCUNE.data() on as plain text without a length, so this must remain a whole
// literal with its terminating zero, not a part of a longer string.
constexpr std::string_view AUCUNE = "— aucune —";
constexpr float LARGEUR_CHOIX = 260.f;
// Previews of a column.
constexpr std::size_t VALEURS_APERCU = 3;

// Null when the plan has no entry for the table; an entry without a sheet is still returned. The
// pointer leads into the plan itself, so it must not be kept across a change of the plan.
const Correspondance* correspondance_de(const RepriseExcel& reprise, TableImport table) {
  const auto it = reprise.plan.find(table);
  return it == reprise.plan.end() ? nullptr : &it->second;
}

// Rows may have different lengths, so the longest one counts: rows of 3, 5 and 2 cells give 5. A
// sheet without rows gives 0, and its column chooser then offers only the empty choice.
std::size_t largeur(const FeuilleClasseur& feuille) {
  std::size_t w = 0;
  for (const auto& ligne : feuille.lignes) w = std::max(w, ligne.size());
  return w;
}

// ---- The pieces of the card -------------------------------------------------------------

// Without a workbook: the file buttons, on one row.
void boutons_fichier_excel(std::optional<ActionOuverture>& demande) {
  if (bouton_secondaire("Choisir le fichier Excel…").clique) demande = ActionOuverture{ActionOuverture::ChoisirClasseur{}};
  ImGui::SameLine();
  if (bouton_lien("Enregistrer le modèle vide…").clique) demande = ActionOuverture{ActionOuverture::ModeleExcel{}};
}

// The sheet choices: "— aucune —", then every visible sheet (carrying its index among all).
void liste_choix_feuille(const RepriseExcel& reprise, TableImport table, const std::optional<std::size_t>& actuelle,
                         std::optional<ChangementPlan>& changement) {
  if (ligne_choix(AUCUNE.data(), !actuelle)) changement = ChangementPlan{ChangementPlan::Feuille{table, std::nullopt}};
  const auto& feuilles = reprise.classeur.feuilles;
  for (std::size_t i = 0; i < feuilles.size(); ++i) {
    if (!feuilles[i].visible) continue;
    // Hidden sheets are skipped without renumbering: if sheet 1 of 0, 1, 2 is hidden, the second
    // sheet listed still carries 2, the index the plan needs.
    if (ligne_choix_saisie(static_cast<uint32_t>(i), feuilles[i].nom, actuelle.has_value() && *actuelle == i)) {
      changement = ChangementPlan{ChangementPlan::Feuille{table, i}};
    }
  }
}

// The row "Feuille".
void choix_feuille(const RepriseExcel& reprise, const FormatTable& format, const FeuilleClasseur* feuille,
                   std::optional<ChangementPlan>& changement) {
  // Hidden from the row: the toolkit would print a drop-down's identity as its label.
  const std::string id = "##excel-feuille-" + std::string(forme_textuelle(format.table));
  ImGui::AlignTextToFramePadding();
  libelle("Feuille");
  ImGui::SameLine();
  ImGui::SetNextItemWidth(LARGEUR_CHOIX);
  if (debut_liste_saisie(id.c_str(), feuille ? std::string_view(feuille->nom) : AUCUNE)) {
    // A sheet that is not null was found by feuille_de_table through this same mapping, so the
    // lookup cannot give null here.
    const std::optional<std::size_t> actuelle =
        feuille ? correspondance_de(reprise, format.table)->feuille : std::optional<std::size_t>();
    liste_choix_feuille(reprise, format.table, actuelle, changement);
    // Closes the list only when it was opened; a closed chooser skips both the choices and this
    // call.
    fin_liste();
  }
}

// The column choices of a field: "— aucune —", then every column of the sheet's widest row.
void liste_choix_colonne(const FeuilleClasseur& feuille, const Correspondance& c, TableImport table, ChampImport champ,
                         const std::size_t* actuelle, std::optional<ChangementPlan>& changement) {
  // A null pointer means that no column feeds the field, so the empty choice is then the one shown
  // as selected.
  if (ligne_choix(AUCUNE.data(), actuelle == nullptr)) {
    changement = ChangementPlan{ChangementPlan::Colonne{table, champ, std::nullopt}};
  }
  // The width is taken over the whole sheet and not from the header row, so a column with data but
  // no header can be chosen too. It is worked out only while the list is open.
  const std::size_t w = largeur(feuille);
  for (std::size_t j = 0; j < w; ++j) {
    if (ligne_choix_saisie(static_cast<uint32_t>(j), libelle_colonne(feuille, c.ligne_entete, j),
                           actuelle != nullptr && *actuelle == j)) {
      changement = ChangementPlan{ChangementPlan::Colonne{table, champ, j}};
    }
  }
}

// The preview of a mapped column, made at its first showing.
const std::string& apercu_garde(const RepriseExcel& reprise, const Correspondance& c, std::size_t colonne,
                                NatureColonne nature) {
  // The key holds what the preview depends on: sheet, header row, column and kind of value. A
  // change of the plan therefore leads to another key and the cache needs no clearing, as long as
  // the workbook's cells do not change. The caller must pass a mapping that has a sheet, because
  // the making of a preview reads it without a test.
  const auto cle = std::make_tuple(c.feuille.value_or(0), c.ligne_entete, colonne, static_cast<int>(nature.genre));
  auto it = reprise.apercus.find(cle);
  if (it == reprise.apercus.end())
    it = reprise.apercus.emplace(cle, apercu_colonne(reprise.classeur.feuilles[*c.feuille], c.ligne_entete, colonne, nature))
             .first;
  return it->second;
}

// The grid of the table's columns: label, chooser, preview.
void grille_correspondance(const RepriseExcel& reprise, const FormatTable& format, const FeuilleClasseur& feuille,
                           const Correspondance& c, std::optional<ChangementPlan>& changement) {
  const std::string forme(forme_textuelle(format.table));
  const std::string id = "excel-colonnes-" + forme;
  // When BeginTable returns false, nothing may be drawn in the table and EndTable must not be
  // called, hence the direct return.
  if (!ImGui::BeginTable(id.c_str(), 3, ImGuiTableFlags_SizingFixedFit)) return;
  ImGui::TableSetupColumn("##champ", ImGuiTableColumnFlags_WidthFixed);
  ImGui::TableSetupColumn("##colonne", ImGuiTableColumnFlags_WidthFixed);
  ImGui::TableSetupColumn("##apercu", ImGuiTableColumnFlags_WidthStretch);
  for (const FormatColonne& colonne : format.colonnes) {
    ImGui::TableNextRow();
    ImGui::TableNextColumn();
    ImGui::AlignTextToFramePadding();
    libelle(colonne.obligatoire ? std::string(colonne.libelle) + " *" : std::string(colonne.libelle));
    ImGui::TableNextColumn();
    const auto it = c.colonnes.find(colonne.champ);
    // Points at the column index inside the mapping, with null for a field that has none; the
    // label, the chooser and the preview all start from it.
    const std::size_t* actuelle = it == c.colonnes.end() ? nullptr : &it->second;
    const std::string id_choix = "##excel-colonne-" + forme + "-" + forme_textuelle(colonne.champ);
    const std::string montre = actuelle != nullptr ? libelle_colonne(feuille, c.ligne_entete, *actuelle) : std::string(AUCUNE);
    ImGui::SetNextItemWidth(LARGEUR_CHOIX);
    if (debut_liste_saisie(id_choix.c_str(), montre)) {
      liste_choix_colonne(feuille, c, format.table, colonne.champ, actuelle, changement);
      fin_liste();
    }
    ImGui::TableNextColumn();
    ImGui::AlignTextToFramePadding();
    // A field without a column leaves its preview cell empty.
    if (actuelle != nullptr) {
      // The column's first values: for readers the description of its choice.
      rattacher_texte_suivant(SuiteDuControle::Description);
      texte_une_ligne(apercu_garde(reprise, c, *actuelle, colonne.nature), palette().encre_douce);
    }
  }
  ImGui::EndTable();
}

// The body of one table's section.
void cadre_table_reprise(const RepriseExcel& reprise, const FormatTable& format, std::optional<ChangementPlan>& changement) {
  const FeuilleClasseur* feuille = feuille_de_table(reprise, format.table);
  choix_feuille(reprise, format, feuille, changement);
  // The sheet chooser is already drawn at this point, so a table without a sheet can still be
  // given one; only the column grid is left out.
  if (!feuille) return;
  espace(4);
  grille_correspondance(reprise, format, *feuille, *correspondance_de(reprise, format.table), changement);
}


// A refusal, told to readers as it shows.
void erreur(const std::optional<std::string>& message) {
  if (!message) return;
  espace(4);
  message_refus(*message);
}

// The card while a workbook is loaded; true when the user gives it up.
bool avec_classeur(EtatOuverture& etat, RepriseExcel& reprise, std::optional<ActionOuverture>& demande,
                   const CouleursCarte& couleurs, Date aujourdhui) {
  const Palette& p = palette();
  texte_colore(reprise.fichier, p.encre, police(Famille::Gras, 16.f));
  espace(4);
  texte_colore("Correspondance des colonnes", p.encre, police(Famille::Gras, 15.f));

  // Filled by the sections and applied after the loop, because each section holds pointers into
  // the plan while it draws.
  std::optional<ChangementPlan> changement;
  for (const FormatTable& format : formats_import()) {
    const EnteteTable entete = entete_table(reprise, format);
    const std::string id = "excel-" + std::string(forme_textuelle(format.table));
    if (section_repliable(id.c_str(), entete.titre, entete.ouverte_au_depart)) {
      cadre_table_reprise(reprise, format, changement);
    }
  }
  // The sections above showed the plan before the change; everything below uses the new one.
  if (changement && !appliquer_changement(reprise, *changement, aujourdhui)) {
    // The takeover read again did not fit in memory: the workbook is given up, with the reason.
    etat.erreur_reprise_excel = std::string(TEXTE_MEMOIRE_REPRISE_EXCEL);
    // The true result makes the panel drop the workbook; the reason stays in the state and shows
    // under the file buttons from the next frame on.
    return true;
  }

  espace(8);
  // Checked on the plan as it stands after the change, so a correction made in this frame already
  // removes its message. The summary of what will be taken over appears only when no problem is
  // left.
  const std::vector<std::string> problemes = verifier_correspondance(reprise.plan);
  if (problemes.empty()) {
    texte_colore("À reprendre : " + resume_dossier(reprise.resultat.dossier) + ".", p.encre);
  } else {
    for (const std::string& probleme : problemes) texte_colore(probleme, couleurs.erreur);
    espace(4);
    if (aide_reprise()) demande = ActionOuverture{ActionOuverture::EcrireSupport{}};
  }
  for (const std::string& texte : encadres_reprise(reprise)) {
    espace(4);
    encadre(couleurs.fond_alerte, couleurs.texte_alerte, texte);
  }
  const std::vector<Ecart>& ecarts = reprise.resultat.ecarts;
  if (!ecarts.empty() && section_repliable("excel-ecarts", titre_ecarts(ecarts.size()), false)) {
    // Only the lines shown are made.
    liste_limitee(ecarts.size(), [&](std::size_t i) { return ligne_ecart(ecarts[i]); });
  }
  const std::vector<Interpretation>& interpretations = reprise.resultat.interpretations;
  if (!interpretations.empty() &&
      section_repliable("excel-interpretations", titre_interpretations(interpretations), false)) {
    liste_limitee(interpretations.size(), [&](std::size_t i) { return ligne_interpretation(interpretations[i]); });
  }

  espace(8);
  // A confirmation from the input grid counts as a click on the creation button. It does not go
  // through the disabled button, so the usable state is tested again below.
  const bool entree = grille_creation(etat, "reprise-excel");
  espace(4);
  consigne_code();
  erreur(etat.erreur_creation);
  espace(8);
  const bool utilisable = correspondance_utilisable(reprise);
  const BoutonsReprise boutons = boutons_reprise(utilisable);
  travail_en_cours(etat, TravailOuverture::Creer);

  if (boutons.abandonner) {
    // A creation asked in the same frame is ignored.
    etat.erreur_creation.reset();
    return true;
  }
  // Reached only when the workbook was not given up in this frame. Both ways of asking need a
  // usable mapping.
  if ((boutons.creer || entree) && utilisable) {
    // When the validation gives nothing, no request is written and the card goes on with its
    // workbook.
    if (auto valide = valider_creation(etat)) {
      demande = ActionOuverture{ActionOuverture::ReprendreExcel{std::move(valide->first), std::move(valide->second)}};
    }
  }
  // The workbook is kept even after a creation request, which carries only the two validated
  // values and not the takeover.
  return false;
}

}  // namespace

// ---- Rules ------------------------------------------------------------------------------

std::string libelle_colonne(const FeuilleClasseur& feuille, std::size_t ligne_entete, std::size_t colonne) {
  const std::string lettres = lettres_colonne(feuille, colonne);
  const std::optional<std::string> texte = texte_entete(feuille, ligne_entete, colonne);
  return texte ? lettres + " · " + *texte : "Colonne " + lettres;
}

std::optional<std::string> apercu_cellule(const ValeurCellule& cellule, bool est_date, bool annee_seule) {
  // The test goes by the position of the alternative in the variant, so the constants must follow
  // the order in which ValeurCellule lists its types.
  const bool nombre_ou_date = cellule.index() == cellule::Nombre || cellule.index() == cellule::DateCellule;
  if (est_date && nombre_ou_date) {
    const LectureDate lu = lire_date_cellule(cellule, annee_seule, 0);
    if (const Date* d = std::get_if<Date>(&lu)) return format_date(*d);
    // A month with its year is shown as the first day of that month.
    if (const MoisAnnee* m = std::get_if<MoisAnnee>(&lu)) return format_date(m->premier_jour);
    if (const AnneeSeule* a = std::get_if<AnneeSeule>(&lu)) return std::to_string(a->annee);
  }
  // Also reached in a date column when the reading gives none of the three forms above: the cell
  // then shows its own text and not an empty preview.
  return texte_cellule(cellule);
}

std::string apercu_colonne(const FeuilleClasseur& feuille, std::size_t ligne_entete, std::size_t colonne,
                           NatureColonne nature) {
  const bool est_date = nature.genre == NatureColonne::Date || nature.genre == NatureColonne::DateOuAnnee;
  const bool annee_seule = nature.genre == NatureColonne::DateOuAnnee;
  std::string apercu;
  std::size_t valeurs = 0;
  // Starts on the row under the header and counts values found, not rows read. With a header at
  // row index 4 and cells empty, 12, empty, 15, 18, it goes through rows 5 to 9 and gives three
  // values. A nearly empty column is read to the end of the sheet.
  for (std::size_t i = ligne_entete + 1; i < feuille.lignes.size() && valeurs < VALEURS_APERCU; ++i) {
    const auto& ligne = feuille.lignes[i];
    // A row may stop before this column; it is passed over like an empty cell.
    if (colonne >= ligne.size()) continue;
    const std::optional<std::string> v = apercu_cellule(ligne[colonne], est_date, annee_seule);
    if (!v) continue;
    // The counter is compared before it grows, so the first value gets no separator in front.
    if (valeurs++ > 0) apercu += ", ";
    apercu += *v;
  }
  return apercu;
}

const FeuilleClasseur* feuille_de_table(const RepriseExcel& reprise, TableImport table) {
  const Correspondance* c = correspondance_de(reprise, table);
  // The order of the tests matters: the mapping is checked before its sheet is read, and the sheet
  // before its index is compared with the workbook's size.
  if (c == nullptr || !c->feuille || *c->feuille >= reprise.classeur.feuilles.size()) return nullptr;
  return &reprise.classeur.feuilles[*c->feuille];
}

EnteteTable entete_table(const RepriseExcel& reprise, const FormatTable& format) {
  const FeuilleClasseur* feuille = feuille_de_table(reprise, format.table);
  if (!feuille) {
    // Without a sheet, only the Bénéficiaires section starts open.
    return {std::string(format.nom) + " — aucune feuille trouvée", format.table == TableImport::Beneficiaires};
  }
  const Correspondance& c = *correspondance_de(reprise, format.table);
  std::size_t n = 0, m = 0;
  bool manque_obligatoire = false;
  for (const FormatColonne& colonne : format.colonnes) {
    const bool associee = c.colonnes.contains(colonne.champ);
    // The title counts only the columns that belong to the template: with 8 of them and 6 mapped
    // it reads "6 colonnes sur 8". A required column outside the template is left out of the
    // count, but its absence still opens the section.
    if (colonne.dans_modele) {
      ++n;
      m += associee ? 1 : 0;
    }
    manque_obligatoire |= colonne.obligatoire && !associee;
  }
  return {std::string(format.nom) + " — feuille « " + feuille->nom + " », " + std::to_string(m) + " colonnes sur " +
              std::to_string(n),
          manque_obligatoire};
}

bool appliquer_changement(RepriseExcel& reprise, const ChangementPlan& changement, Date aujourdhui) {
  std::visit(
      [&](const auto& d) {
        using D = std::decay_t<decltype(d)>;
        if constexpr (std::is_same_v<D, ChangementPlan::Feuille>) {
          const auto& feuilles = reprise.classeur.feuilles;
          // An index beyond the workbook is treated like the empty choice.
          if (d.feuille && *d.feuille < feuilles.size()) {
            // The automatic mapping of that sheet: the hand corrections of the table are lost,
            // also when the sheet is the current one.
            const FeuilleClasseur& f = feuilles[*d.feuille];
            const std::size_t entete = trouver_ligne_entete(f.lignes, vocabulaire_entetes());
            reprise.plan[d.table] = correspondance_automatique(format_de_table(d.table).colonnes, f, *d.feuille, entete);
          } else {
            // The entry stays in the plan but has no sheet and no columns; readers of the plan
            // must therefore test the sheet and not just the presence of the entry.
            reprise.plan[d.table] = Correspondance{};
          }
        } else {
          Correspondance& c = reprise.plan[d.table];
          if (d.colonne) {
            // A column feeds one field at a time.
            std::erase_if(c.colonnes, [&](const auto& e) { return e.second == *d.colonne; });
            // Set after the column has been removed from its former field. If field A has column 2
            // and field B column 5, giving column 2 to B leaves only B with 2, and column 5 is
            // free again. The other order would erase the new choice as well.
            c.colonnes[d.champ] = *d.colonne;
          } else {
            c.colonnes.erase(d.champ);
          }
        }
      },
      changement.demande);
  try {
    // Where its stack is wiped after, as the first reading of the workbook.
    reprise.resultat = sur_pile_effacee([&] { return reprendre_classeur(reprise.classeur, reprise.plan, aujourdhui); });
  } catch (const std::bad_alloc&) {
    // The former result belongs to the plan before the change, so it is emptied and cannot be
    // shown beside the new one.
    reprise.resultat = {};
    return false;
  }
  return true;
}

std::vector<std::string> encadres_reprise(const RepriseExcel& reprise) {
  std::vector<std::string> textes;
  for (const FormatTable& format : formats_import()) {
    if (format.table == TableImport::Beneficiaires) continue;
    const Correspondance* c = correspondance_de(reprise, format.table);
    // A table without a sheet brings no callout: its rows are simply not taken over.
    if (c == nullptr || !c->feuille) continue;
    for (const FormatColonne& colonne : format.colonnes) {
      if (!colonne.obligatoire || c->colonnes.contains(colonne.champ)) continue;
      textes.push_back(std::string(format.nom) + " : la colonne « " + std::string(colonne.libelle) +
                       " » n'est pas associée ; ces lignes ne seront pas reprises.");
    }
  }
  // The result's own warnings come after those worked out from the plan.
  textes.insert(textes.end(), reprise.resultat.avertissements.begin(), reprise.resultat.avertissements.end());
  return textes;
}

std::string ligne_ecart(const Ecart& ecart) {
  std::string s = ecart.feuille;
  if (ecart.ligne != 0) s += ", ligne " + std::to_string(ecart.ligne);
  if (!ecart.identifiant.empty()) s += " (" + ecart.identifiant + ")";
  return s + " : " + ecart.texte;
}

std::string titre_ecarts(std::size_t nombre) {
  return std::to_string(nombre) + " ligne(s) ou valeur(s) laissée(s) de côté";
}

std::string ligne_interpretation(const Interpretation& i) {
  std::string s = i.champ + " « " + i.valeur + " » lue comme " + i.retenue;
  // A value met once carries no count; from two on, the number of times is added.
  if (i.nombre >= 2) s += " (" + std::to_string(i.nombre) + " fois)";
  return s + ".";
}

std::string titre_interpretations(const std::vector<Interpretation>& interpretations) {
  uint64_t total = 0;
  // Adds up the occurrences: two lines with counts 3 and 1 give a heading of 4.
  for (const Interpretation& i : interpretations) total += i.nombre;
  return std::to_string(total) + " valeur(s) interprétée(s), à vérifier";
}

// ---- Drawing ----------------------------------------------------------------------------

bool aide_reprise() {
  const Palette& p = palette();
  encadre(p.fond_accent, p.encre,
          "Vos données sont dans un autre outil (Goove, Deneo, MonBilanSportSanté…) ou dans un fichier trop différent "
          "du modèle ? Velbrune prépare la reprise avec vous. N'envoyez pas votre fichier : il contient des données de "
          "santé.");
  espace(4);
  // Kept in a variable because the address still has to be drawn under the button before the
  // function returns.
  const bool clique = bouton_secondaire("Écrire au support").clique;
  texte_discret("Si la messagerie ne s'ouvre pas, écrivez à " + std::string(ADRESSE_SUPPORT) + ".");
  return clique;
}

BoutonsReprise boutons_reprise(bool utilisable) {
  BoutonsReprise b;
  // Both buttons are drawn before the caller looks at either click, so the row stays whole in the
  // frame of a click.
  b.creer = bouton_creer_dossier_repris(utilisable);
  ImGui::SameLine();
  b.abandonner = bouton_secondaire("Abandonner").clique;
  return b;
}

bool bouton_creer_dossier_repris(bool utilisable) {
  ImGui::BeginDisabled(!utilisable);
  const bool clique = bouton_principal("Créer le dossier repris…").clique;
  ImGui::EndDisabled();
  // The usable state is part of the result as well, so a caller never gets true for an unusable
  // takeover, whatever the button reports.
  return clique && utilisable;
}

void panneau_reprise_excel(EtatOuverture& etat, std::optional<ActionOuverture>& demande, const CouleursCarte& couleurs,
                           Date aujourdhui) {
  carte("Reprendre un fichier Excel",
        "Pour une structure qui tient son suivi dans le modèle Excel de Dozar Kavel : un nouveau dossier chiffré "
        "reprend personnes, bilans, inscriptions et orientations.",
        [&] {
          // Taken out of the state while the card is drawn, put back unless given up.
          std::optional<RepriseExcel> reprise = std::exchange(etat.reprise_excel, std::nullopt);
          // From here until the end of the drawing the state holds no takeover; functions given
          // etat must not look for the workbook there, which is why it is passed beside it.
          if (!reprise) {
            boutons_fichier_excel(demande);
            // This is also where the reason shows after avec_classeur has given up a workbook for
            // lack of memory.
            erreur(etat.erreur_reprise_excel);
            espace(8);
            if (aide_reprise()) demande = ActionOuverture{ActionOuverture::EcrireSupport{}};
            return;
          }
          // The zone lasts until the end of the card, so it takes in the sections, the input grid
          // and the bottom buttons.
          ZoneClavier zone(ZONE_REPRISE_EXCEL);
          // When the result is true, the local takeover is not put back and is destroyed with its
          // workbook, plan and previews at the end of this block.
          if (!avec_classeur(etat, *reprise, demande, couleurs, aujourdhui)) etat.reprise_excel = std::move(reprise);
        });
}
