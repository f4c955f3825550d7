/*
 * Draws the settings and help screen with ImGui, and keeps the rules behind its fields in
 * functions that draw nothing. The pathway and structure fields edit the dossier in place, through
 * references handed down from the screen function. Module boxes and the dossier card's controls
 * work in two steps instead: drawing only collects what was clicked, and the change is applied
 * once the card is finished. The pathway card depends on its order: model buttons, a copy of the
 * values, the bounds, the grid, then the comparison that decides whether a preset still holds.
 */
#include "app/ecrans/parametres.hpp"

#include <imgui.h>
#include <imgui_internal.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <filesystem>
#include <span>
#include <system_error>

#include "app/appli.hpp"
#include "app/ecrans/ouverture.hpp"
#include "app/kit/outils.hpp"
#include "app/plateforme/dialogues.hpp"
#include "app/plateforme/fichiers.hpp"
#include "app/kit/theme.hpp"
#include "app/version.hpp"

namespace {

bool memes_relances(const Relances& a, const Relances& b) { return a.m3 == b.m3 && a.m6 == b.m6 && a.m12 == b.m12; }

// Tells whether the settings are still exactly those of a preset. The number of sessions is
// compared as an optional, so an absent number equals only another absent one: unticking the box
// under ZorAvad (24) makes the two differ, and so does ticking it under Standard.
bool memes_valeurs(const Reglages& r, const ValeursModele& v) {
  return r.delai_bilan_initial_jours == v.delai_bilan_initial_jours &&
         r.duree_parcours_semaines == v.duree_parcours_semaines && r.seances_parcours == v.seances_parcours &&
         memes_relances(r.relances, v.relances);
}

// The chosen model takes no part in the comparison: only a changed value counts as an edit. A
// setting added to the grid must be added here and in memes_valeurs, or editing it alone would
// neither trigger the bounds nor turn a preset into Personnalise.
bool memes_reglages_parcours(const Reglages& a, const Reglages& b) {
  return a.delai_bilan_initial_jours == b.delai_bilan_initial_jours &&
         a.duree_parcours_semaines == b.duree_parcours_semaines && a.seances_parcours == b.seances_parcours &&
         memes_relances(a.relances, b.relances);
}

}  // namespace

// An empty result means that the model imposes nothing, and the callers then leave the values
// alone. description_modele repeats these numbers in its texts, so a change here, say from 14 days
// to 21, has to be made there too.
std::optional<ValeursModele> valeurs_modele(ModeleParcours modele) {
  switch (modele) {
    case ModeleParcours::Standard:
      return ValeursModele{14, 12, std::nullopt, Relances{false, true, true}};
    case ModeleParcours::ZorAvad:
      return ValeursModele{14, 12, 24u, Relances{true, true, true}};
    case ModeleParcours::Personnalise:
      break;
  }
  return std::nullopt;
}

// Going from ZorAvad to Personnalise keeps 14 days, 12 weeks, 24 sessions and the three reminders,
// which become the starting point of the user's own values.
void choisir_modele_parcours(Reglages& reglages, ModeleParcours modele) {
  reglages.modele = modele;
  if (const auto v = valeurs_modele(modele)) {
    reglages.delai_bilan_initial_jours = v->delai_bilan_initial_jours;
    reglages.duree_parcours_semaines = v->duree_parcours_semaines;
    reglages.seances_parcours = v->seances_parcours;
    reglages.relances = v->relances;
  }
}

// Only lowers values, before the grid is drawn. A zero passes here: the minimum of 1 for weeks and
// sessions comes in apres_grille_parcours, once something has changed. An absent number of
// sessions stays absent.
void borner_champs_parcours(Reglages& reglages) {
  reglages.delai_bilan_initial_jours = std::min<uint32_t>(reglages.delai_bilan_initial_jours, 180);
  reglages.duree_parcours_semaines = std::min<uint32_t>(reglages.duree_parcours_semaines, 104);
  if (reglages.seances_parcours) reglages.seances_parcours = std::min<uint32_t>(*reglages.seances_parcours, 500);
}

void apres_grille_parcours(Reglages& reglages, const Reglages& notes) {
  // Without an edit nothing is touched, so a stored duration of 0 weeks survives a mere look at
  // the screen. One edit brings all the numbers into line: ticking a reminder box also turns those
  // 0 weeks into 1.
  if (memes_reglages_parcours(reglages, notes)) return;
  reglages.delai_bilan_initial_jours = std::min<uint32_t>(reglages.delai_bilan_initial_jours, 180);
  reglages.duree_parcours_semaines = std::clamp<uint32_t>(reglages.duree_parcours_semaines, 1, 104);
  if (reglages.seances_parcours) reglages.seances_parcours = std::clamp<uint32_t>(*reglages.seances_parcours, 1, 500);
  // Checked after the bounds, on the values that are kept. Standard with its 14 days changed to 20
  // becomes Personnalise; typing 14 again does not bring Standard back, since Personnalise has no
  // values to match and only a model button leaves it.
  if (const auto v = valeurs_modele(reglages.modele); v && !memes_valeurs(reglages, *v)) {
    reglages.modele = ModeleParcours::Personnalise;
  }
}

// A stored 10 takes the same branch as an unlisted value such as 0 or 20, and all of them show as
// 10. A delay added to DELAIS_VERROUILLAGE must be added to this test and to the labels below, or
// it would be shown as 10.
uint32_t delai_verrouillage_affiche(uint32_t stocke) {
  return (stocke == 5 || stocke == 15 || stocke == 30) ? stocke : 10;
}

// Also passed to the list as the function that labels its choices. The views point to literals, so
// they stay valid after the call.
std::string_view libelle_delai_verrouillage(uint32_t minutes) {
  switch (minutes) {
    case 5:
      return "5 minutes";
    case 15:
      return "15 minutes";
    case 30:
      return "30 minutes";
    default:
      return "10 minutes";
  }
}

// With 20 stored the list shows 10: picking 10 leaves 20 in the dossier, picking 15 writes 15.
void choisir_delai_verrouillage(Parametres& parametres, uint32_t choisi) {
  if (choisi != delai_verrouillage_affiche(parametres.verrouillage_minutes)) parametres.verrouillage_minutes = choisi;
}

std::string_view indice_lieu_signature(const Structure& structure) {
  // Both branches are made views explicitly. Mixing the literal with the string itself would build
  // a temporary string, and the returned view would outlive it. The view points into the
  // structure, so it holds only until the commune is next modified.
  return structure.commune.empty() ? std::string_view("commune") : std::string_view(structure.commune);
}

std::optional<std::string> ligne_compte_sauvegardes(const std::vector<SauvegardeTrouvee>& sauvegardes,
                                                    bool dossier_inaccessible) {
  if (sauvegardes.empty()) {
    // Only an empty list is silenced by an unreachable folder. When backups were found, their
    // count is shown even beside the message about that folder.
    if (dossier_inaccessible) return std::nullopt;
    return std::string("Aucune sauvegarde pour l'instant : la première sera faite au prochain enregistrement.");
  }
  const std::string compte =
      sauvegardes.size() == 1 ? std::string("1 sauvegarde") : std::to_string(sauvegardes.size()) + " sauvegardes";
  // The list is not empty here, so front() is valid. It is the most recent backup only because the
  // caller supplies the list newest first; nothing is sorted here.
  return compte + ", la plus récente : " + texte_moment_sauvegarde(sauvegardes.front().moment);
}

// =========================================================================================
// Drawing
// =========================================================================================

namespace {

const Palette& pal() { return palette(); }

void libelle_ligne(const char* texte) { ligne_grille(texte); }

// ---- Modules ----

struct BasculeModule {
  Module module;
  bool actif;
};

std::optional<BasculeModule> section_modules(const Parametres& parametres) {
  struct Ligne {
    Module module;
    const char* libelle;
    const char* legende;
  };
  static constexpr Ligne LIGNES[] = {
      {Module::Prescripteurs, "Prescripteurs",
       "Annuaire des prescripteurs, prescriptions et renouvellements, courriers et compte rendu pour le médecin"},
      {Module::Financeurs, "Financeurs", "Échéances des financeurs, subventions et comptes rendus de subvention"},
  };
  // The dossier stores the modules that are switched off, so the boxes are ticked from the active
  // set derived from that list.
  const ModulesActifs actifs = modules_actifs(parametres.modules_desactives);
  std::optional<BasculeModule> bascule;
  // When the grid does not open, EndTable must not be called, so the function leaves before any
  // row. The other grids of this screen follow the same rule.
  if (!debut_grille("grille-modules")) return bascule;
  for (const Ligne& l : LIGNES) {
    ImGui::TableNextRow();
    ImGui::TableNextColumn();
    // The box edits a local copy. The parameters are const here, and the new state leaves only
    // through the returned value.
    bool coche = actifs.actif(l.module);
    ImGui::PushFont(police(Famille::Gras, 15.f));
    if (case_a_cocher(l.libelle, &coche)) bascule = BasculeModule{l.module, coche};
    ImGui::PopFont();
    ImGui::TableNextColumn();
    ImGui::AlignTextToFramePadding();
    rattacher_texte_suivant(SuiteDuControle::Description);  // what the module holds
    texte_discret(l.legende);
  }
  ImGui::EndTable();
  return bascule;
}

// ---- Parcours ----

const char* description_modele(ModeleParcours m) {
  switch (m) {
    case ModeleParcours::Standard:
      return "Bilan initial sous 14 jours, parcours de 12 semaines, relances à 6 et 12 mois après la sortie.";
    case ModeleParcours::ZorAvad:
      return "Parcours de 24 séances sur 12 semaines, relances à 3, 6 et 12 mois après la sortie. À vérifier dans le "
             "cahier des charges de votre appel à projets.";
    case ModeleParcours::Personnalise:
      return "Vos propres délais, durée, nombre de séances et relances.";
  }
  return "";
}

// A click on the button already chosen writes the preset's values again. The button's state is
// read before the click is handled, so the new choice shows from the next frame.
void choix_modele_parcours(Reglages& reglages, ModeleParcours modele) {
  const std::string libelle(libelle_modele_parcours(modele));
  if (bouton_radio(libelle.c_str(), reglages.modele == modele)) choisir_modele_parcours(reglages, modele);
  // What the model sets, under its button: for readers the button's description.
  rattacher_texte_suivant(SuiteDuControle::Description);
  texte_discret(std::string("      ") + description_modele(modele));
}

// The text after a number on its line: its unit, which ends the field's name for readers
// ("Durée du parcours … semaines"), or what explains it, its description.
void unite(const char* texte, SuiteDuControle suite = SuiteDuControle::Nom) {
  ImGui::SameLine();
  ImGui::AlignTextToFramePadding();
  rattacher_texte_suivant(suite);
  libelle(texte);
}

// A number whose label stands on both sides of it is named by the whole of it, for readers and in
// the messages that speak of it ("« 999 » ne se lit pas dans « Durée du parcours … semaines »"),
// never by half its sentence.
void valeur_delai_bilan_initial(uint32_t& jours) {
  champ_entier("delai-bilan-initial", jours, 0, 180, 80.f, "Bilan initial dans les \u2026 jours suivant l'accueil");
  unite("jours suivant l'accueil");
}

void valeur_duree_parcours(uint32_t& semaines) {
  champ_entier("duree-parcours", semaines, 0, 104, 80.f, "Durée du parcours \u2026 semaines");
  unite("semaines");
}

// The box stands for the presence of the number, not for a value of its own. Unticking discards
// the number: 30 sessions, unticked then ticked again, come back as 24.
void regle_nombre_seances(std::optional<uint32_t>& seances) {
  bool coche = seances.has_value();
  if (case_a_cocher("##nombre-seances", &coche)) {
    if (coche) {
      seances = 24u;
    } else {
      seances.reset();
    }
  }
  ImGui::SameLine();
  // Reads the optional after the box has acted, so the field or the text replacing it appears in
  // the same frame as the click. It also guarantees that there is a number to edit by reference.
  if (seances) {
    champ_entier("seances-parcours", *seances, 0, 500, 80.f, "Nombre de séances");
    // Its name says the unit already.
    unite("séances : le bilan final est dû dès qu'elles sont suivies", SuiteDuControle::Description);
  } else {
    ImGui::AlignTextToFramePadding();
    rattacher_texte_suivant(SuiteDuControle::Description);
    texte_discret("seule la durée compte");
  }
}

void cases_relances(Relances& relances) {
  case_a_cocher("3 mois", &relances.m3);
  ImGui::SameLine();
  case_a_cocher("6 mois", &relances.m6);
  ImGui::SameLine();
  case_a_cocher("12 mois", &relances.m12);
}

// Edits the settings directly and reports nothing: section_parcours finds the changes by comparing
// with its copy. The limits given to the fields start at 0, while the minimum of 1 for weeks and
// sessions is applied after the grid.
void grille_delais_parcours(Reglages& reglages) {
  if (!debut_grille("grille-parcours")) return;
  libelle_ligne("Bilan initial dans les");
  valeur_delai_bilan_initial(reglages.delai_bilan_initial_jours);
  libelle_ligne("Durée du parcours");
  valeur_duree_parcours(reglages.duree_parcours_semaines);
  libelle_ligne("Nombre de séances");
  regle_nombre_seances(reglages.seances_parcours);
  // The three boxes answer one question: readers get them in a panel named by it.
  {
    // The inner braces end this object's life before the group below begins, so it covers the
    // row's label alone and not the three boxes.
    SansEnregistrement sans;
    libelle_ligne("Relances après la sortie");
  }
  {
    GroupeAccessible relances(RoleAccessible::Groupe, "Relances après la sortie");
    cases_relances(reglages.relances);
  }
  ImGui::EndTable();
}

// ---- Structure ----

bool champ_texte(const char* id, std::string& texte, float largeur) {
  ImGui::PushFont(police(StyleTexte::Corps));
  // Gives the frame a height of 28: with a font size of 16 the padding is 6 above and below, and 6
  // + 16 + 6 = 28. A font larger than 28 gets no padding rather than a negative one. The size must
  // be read after the font is pushed, or it would be the previous font's.
  const float marge_y = std::max(0.f, (28.f - ImGui::GetFontSize()) * 0.5f);
  ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(ImGui::GetStyle().FramePadding.x, marge_y));
  ImGui::SetNextItemWidth(largeur);
  const bool modifie = champ_saisie(id, texte);
  ImGui::PopStyleVar();
  ImGui::PopFont();
  return modifie;
}

// A field of two lines with a hint of two lines, shown while it is empty.
void champ_adresse(std::string& adresse) {
  ImGui::PushFont(police(StyleTexte::Corps));
  texte_multiligne("##adresse", adresse, ImVec2(320.f, 48.f), "Numéro et rue\nCode postal et commune",
                   "Numéro et rue, code postal et commune", "Adresse");
  ImGui::PopFont();
}

void champs_structure(Structure& structure, std::string& lieu_signature) {
  if (!debut_grille("grille-structure")) return;
  libelle_ligne("Nom de la structure");
  champ_texte("##nom", structure.nom, 320.f);
  libelle_ligne("Commune");
  champ_texte("##commune", structure.commune, 220.f);
  libelle_ligne("Adresse");
  champ_adresse(structure.adresse);
  libelle_ligne("Téléphone");
  champ_texte("##telephone", structure.telephone, 220.f);
  libelle_ligne("Courriel");
  champ_texte("##courriel", structure.courriel, 320.f);
  libelle_ligne("Lieu de signature des documents");
  // Drawn after the commune's field, so the hint already follows a commune typed in this same
  // frame. The hint is only displayed: the stored place stays empty until something is typed.
  champ_texte_indice("lieu-signature", lieu_signature, 220.f, indice_lieu_signature(structure));
  ImGui::EndTable();
}

// ---- Dossier de suivi ----

struct DemandesDossier {
  bool changer_code = false;
  std::optional<uint32_t> delai;
  bool choisir_dossier = false;
  bool dossier_par_defaut = false;
  bool fermer = false;
};

// Returns a value only in the frame where a choice is made. The list works on a copy that starts
// at the delay shown, and fin_liste is called only when the list was opened, as ImGui requires of
// its Begin and End pairs for popups.
std::optional<uint32_t> choix_delai_verrouillage(uint32_t affiche) {
  std::optional<uint32_t> choisi;
  ImGui::SetNextItemWidth(140.f);
  const std::string apercu(libelle_delai_verrouillage(affiche));
  if (debut_liste("##delai-verrouillage", apercu.c_str())) {
    uint32_t valeur = affiche;
    if (liste_choix_valeur(std::span<const uint32_t>(DELAIS_VERROUILLAGE), valeur, libelle_delai_verrouillage)) {
      choisi = valeur;
    }
    fin_liste();
  }
  return choisi;
}

// Receives the raw stored value and converts it for display, so the result is what the user picked
// and never a correction of the stored delay.
std::optional<uint32_t> section_verrouillage(uint32_t stocke) {
  ImGui::AlignTextToFramePadding();
  libelle("Verrouillage après");
  ImGui::SameLine();
  const std::optional<uint32_t> choisi = choix_delai_verrouillage(delai_verrouillage_affiche(stocke));
  ImGui::SameLine();
  rattacher_texte_suivant(SuiteDuControle::Description);
  texte_discret("sans activité : le code de la structure est redemandé (réglage du dossier, sur tous les postes).");
  return choisi;
}

// The way back to the default folder is offered only when another one is in the preferences;
// otherwise there would be nothing to clear.
void section_dossier_sauvegardes(bool dossier_choisi, DemandesDossier& demandes) {
  if (bouton_secondaire("Choisir un autre dossier…").clique) demandes.choisir_dossier = true;
  if (dossier_choisi) {
    ImGui::SameLine();
    if (bouton_secondaire("Revenir au dossier par défaut").clique) demandes.dossier_par_defaut = true;
  }
}

bool est_dossier_existant(const std::string& chemin) { return est_dossier(chemin_depuis_texte(chemin)); }

// Only reads the application's state and returns the requests. The reference to the chosen folder
// kept while drawing therefore stays valid: the preference it points to is changed later, in
// appliquer_demandes_dossier.
DemandesDossier carte_dossier(Appli& appli, const std::filesystem::path& chemin,
                              const SauvegardesDossier& sauvegardes) {
  DemandesDossier demandes;
  carte("Dossier de suivi", std::nullopt, [&] {
    const Palette& p = pal();
    texte_colore("Fichier chiffré : " + texte_chemin(chemin), p.encre);
    espace(4);
    if (bouton_secondaire("Changer le code…").clique) demandes.changer_code = true;
    infobulle("Le dossier et ses sauvegardes sont rechiffrés avec le nouveau code");
    espace(8);
    demandes.delai = section_verrouillage(appli.dossier.parametres.verrouillage_minutes);
    espace(8);
    texte_colore("Sauvegardes automatiques", p.encre, police(Famille::Gras, 15.f));
    const std::optional<std::string>& choisi = appli.prefs.dossier_sauvegardes;
    const std::string dossier = choisi ? *choisi : texte_chemin(sauvegardes.dossier_par_defaut);
    texte_colore("Dossier : " + dossier, p.encre);
    // Only a folder chosen by the user can be reported. With the default one this is false even if
    // the folder does not exist, and an empty list then gives the line announcing the first
    // backup.
    const bool inaccessible = choisi && !est_dossier_existant(*choisi);
    if (inaccessible) {
      texte_colore(
          "Ce dossier n'est pas accessible (support débranché ?) : la sauvegarde du jour ne peut pas s'y écrire. "
          "Rebranchez-le, ou revenez au dossier par défaut.",
          p.erreur);
    }
    if (const auto ligne = ligne_compte_sauvegardes(sauvegardes.liste, inaccessible)) {
      texte_colore(*ligne, p.encre);
    }
    texte_discret(
        "Une copie chiffrée par jour d'enregistrement, les 14 dernières gardées, qui s'ouvre avec le code de la "
        "structure. Pour vous protéger d'un disque en panne ou d'un poste volé, choisissez un dossier sur un autre "
        "support (clé USB, disque réseau).");
    section_dossier_sauvegardes(choisi.has_value(), demandes);
    texte_discret("Pour restaurer une sauvegarde, fermez le dossier : la restauration se fait depuis l'écran d'ouverture.");
    espace(8);
    if (bouton_secondaire("Fermer le dossier").clique) demandes.fermer = true;
    controle_d_action(ActionDossier::FermerDossier);
  });
  return demandes;
}

// Must run after carte_dossier has returned, so that the dialogue and the changes to the
// preferences do not happen in the middle of the card's drawing. The requests are independent
// tests, and closing comes last, once the others have been applied.
void appliquer_demandes_dossier(Appli& appli, const DemandesDossier& demandes) {
  if (demandes.changer_code) {
    appli.changement_code.reset();  // the codes of an earlier window are wiped as it goes
    appli.changement_code.emplace();
  }
  if (demandes.delai) choisir_delai_verrouillage(appli.dossier.parametres, *demandes.delai);
  if (demandes.choisir_dossier) {
    DemandeDialogue demande;
    demande.genre = GenreDialogue::ChoisirDossier;
    demande.titre = "Dossier des sauvegardes";
    const ReponseDialogue reponse = montrer_dialogue(demande);
    // Without a path in the answer, the preference stays as it was and no message is shown.
    if (reponse.chemin) {
      // The preference holds the path as text; est_dossier_existant turns it back into a path when
      // the card checks the folder.
      const std::string dossier = texte_chemin(*reponse.chemin);
      appli.prefs.dossier_sauvegardes = dossier;
      afficher_info(appli, "Les prochaines sauvegardes iront dans " + dossier +
                               ". Celles déjà faites restent où elles sont.");
    }
  }
  if (demandes.dossier_par_defaut) {
    appli.prefs.dossier_sauvegardes.reset();
    afficher_info(appli,
                  "Les prochaines sauvegardes iront dans le dossier « Sauvegardes » à côté du dossier de suivi.");
  }
  // Served by the frame loop once the typings under way have ended, as the top bar's.
  if (demandes.fermer) demander_action(appli, ActionDossier::FermerDossier);
}

// ---- Help ----

void cartes_aide() {
  carte("Ce que fait l'outil", std::nullopt, [] {
    static constexpr std::string_view LIGNES[] = {
        "•  Suit les bénéficiaires d'une Maison Sport-Santé : accueil, pathologies déclarées, sortie du parcours et "
        "relances à 3, 6 et 12 mois.",
        "•  Enregistre les bilans de condition physique (dix mesures) et montre l'évolution entre le bilan initial et "
        "le dernier bilan.",
        "•  Organise les programmes et l'émargement des séances, et liste chaque jour ce qui demande une action (« À "
        "faire »).",
        "•  Produit le rapport d'activité de l'année, contrôle la qualité des données et exporte tout le dossier vers "
        "Excel.",
        "•  Avec les modules : annuaire des prescripteurs, renouvellements des prescriptions, courriers et compte rendu "
        "pour le médecin (Prescripteurs) ; échéances, subventions et comptes rendus de subvention (Financeurs).",
    };
    for (std::string_view l : LIGNES) texte_colore(l, pal().encre);
  });
  carte("Vos données", std::nullopt, [] {
    texte_colore(
        "Le suivi contient des données de santé. Il reste sur ce poste, dans un fichier chiffré que vous rangez où "
        "vous voulez ; il s'ouvre avec le code de la structure, qui n'est enregistré nulle part.",
        pal().encre);
    texte_colore(
        "Rien n'est envoyé : l'application fonctionne sans connexion. Velbrune n'héberge aucune donnée. Les "
        "pathologies se choisissent dans une liste, jamais en texte libre, et un numéro de sécurité sociale saisi "
        "par erreur est signalé.",
        pal().encre);
  });
  carte("Limites", std::nullopt, [] {
    texte_colore(
        "Les listes de valeurs et les mesures des bilans suivent l'usage des Maisons Sport-Santé en attendant les "
        "formats officiels (enquête nationale, protocole ONAPS).",
        pal().encre);
    texte_discret(std::string("Dozar Kavel ") + version_programme() + " · Velbrune");
  });
}

}  // namespace

void section_parcours(Reglages& reglages) {
  carte("Parcours",
        "Délais des bilans, durée, nombre de séances et relances après la sortie. Un réglage modifié passe le "
        "parcours en « Personnalisé ».",
        [&] {
          {
            GroupeRadio groupe("Modèle de parcours");
            // Goes through the enumeration itself, so a new model gets its button without a change
            // here; it still needs its cases in valeurs_modele and description_modele.
            for (ModeleParcours m : toutes_variantes<ModeleParcours>()) choix_modele_parcours(reglages, m);
          }
          espace(8);
          // The copy is taken after the buttons, so choosing a preset does not count as an edit,
          // and before the bounds, so a correction does. A stored delay of 200 days under Standard
          // is lowered to 180, differs from the copy, and the model becomes Personnalise.
          const Reglages notes = reglages;
          borner_champs_parcours(reglages);
          grille_delais_parcours(reglages);
          apres_grille_parcours(reglages, notes);
        });
}

// The place of signature comes as a separate argument because it is stored with the dossier's
// parameters and not in the structure.
void section_structure(Structure& structure, std::string& lieu_signature) {
  carte("Structure", "Enregistré dans le dossier de suivi.", [&] {
    champs_structure(structure, lieu_signature);
    texte_discret(
        "Lieu de signature vide : la commune de la structure. Adresse, téléphone et courriel figurent en tête des "
        "courriers aux prescripteurs.");
  });
}

void ecran_parametres(Appli& appli, const std::optional<SauvegardesDossier>& sauvegardes) {
  entete_page("réglages et aide", "Paramètres");
  std::optional<BasculeModule> bascule;
  carte("Modules", "Une case décochée retire le module du menu de ce dossier, sans effacer ses données.",
        [&] { bascule = section_modules(appli.dossier.parametres); });
  // Applied once the card is drawn, so every row of this frame was drawn from the same set of
  // active modules.
  if (bascule) activer_module(appli.dossier.parametres, bascule->module, bascule->actif);
  if (appli.dossier_ouvert) {
    section_parcours(appli.dossier.reglages);
    section_structure(appli.dossier.structure, appli.dossier.parametres.lieu_signature);
  }
  // An open dossier is not enough for this card: it also needs the file's path and the backups
  // read beforehand. If either is absent the card is left out, and the rest of the screen is still
  // drawn.
  if (appli.dossier_ouvert && appli.chemin_dossier && sauvegardes) {
    // A copy, so the path passed to the card does not depend on the application's own optional.
    // The card is drawn in full as the argument of the next call, before any request is applied.
    const std::filesystem::path chemin = *appli.chemin_dossier;
    appliquer_demandes_dossier(appli, carte_dossier(appli, chemin, *sauvegardes));
  }
  cartes_aide();
}
