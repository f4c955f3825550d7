/*
 * Draws the opening screen as a stack of cards and turns what the user does there into one
 * optional request. Each frame, ecran_ouverture hands the same `demande` to the cards in turn; a
 * card acted on fills it, replacing what an earlier card put there, and the caller receives it
 * unless work is under way. Typed codes, the chosen backup and the refusal messages stay in
 * EtatOuverture between frames, and a submitted code is moved from there into the request. Two
 * visitors then classify a request by its type.
 */
#include "app/ecrans/ouverture.hpp"

#include <imgui.h>

#include <vector>

#include "app/appli.hpp"
#include "app/kit/champ_code.hpp"
#include "app/ecrans/reprise_excel.hpp"
#include "app/ecrans/reprise_web.hpp"
#include "app/kit/clavier.hpp"
#include "app/kit/outils.hpp"
#include "app/plateforme/fichiers.hpp"
#include "app/kit/theme.hpp"
#include "noyau/fichier/coffre.hpp"
#include "noyau/affichage/format.hpp"
#include "noyau/texte/unicode.hpp"

namespace {

// The minimum length of a structure's code, in characters.
constexpr int CARACTERES_MIN = 8;

const std::string AU_MOINS = "Au moins " + std::to_string(CARACTERES_MIN) + " caractères";

// A refusal, told to readers as it shows.
void erreur(const std::optional<std::string>& message, float avant = 0.f) {
  // Without a message nothing is drawn, not even the space before it, so the card does not shift.
  if (!message) return;
  if (avant > 0) espace(avant);
  message_refus(*message);
}

// One label, a masked field and a button on one line; the field refused when `erreur`, the
// message shown under the line, says the code is not the right one.
void ligne_code_masquee(const char* texte_libelle, const char* id, const char* bouton, TexteSecret& code, bool& valide,
                        const std::optional<std::string>& erreur) {
  ImGui::AlignTextToFramePadding();
  libelle(texte_libelle);
  ImGui::SameLine();
  // An empty optional equals no text, so this holds for the wrong-code message alone; other
  // refusals show under the line without marking the field. The mark applies to the next field, so
  // it has to be set before champ_code.
  if (erreur == MESSAGE_CODE_INCORRECT) refuser_champ_suivant(*erreur);
  const ReponseChampCode champ = champ_code(id, code, 260.f, 30.f);
  ImGui::SameLine();
  if (bouton_principal(bouton).clique) valide = true;
  if (champ.entree) valide = true;
}

void carte_ouvrir(Appli& appli, std::optional<ActionOuverture>& demande) {
  EtatOuverture& etat = appli.ouverture;
  carte("Ouvrir un dossier", std::nullopt, [&] {
    // With no recent path there is no dossier to type a code for, so the card offers the file
    // chooser alone. The `return` leaves the body of the card, not the whole screen.
    if (!appli.dernier_chemin) {
      texte_colore("Aucun dossier ouvert récemment sur ce poste.", palette().encre);
      espace(4);
      if (bouton_secondaire("Choisir un fichier de suivi…").clique) demande = ActionOuverture{ActionOuverture::ChoisirFichier{}};
      return;
    }
    const std::filesystem::path& recent = *appli.dernier_chemin;
    texte_colore(texte_chemin(recent.filename()), palette().encre, police(Famille::Gras, 16.f));
    texte_discret(texte_chemin(recent.parent_path()));
    espace(6);
    bool valide = false;
    {
      // The block limits the keyboard zone to the code line: the messages and the link below are
      // outside it.
      ZoneClavier zone(ZONE_CODE_OUVERTURE);
      // While an opening is being carried out the old refusal is withheld, so the field is not
      // drawn refused for a code that is still being checked.
      dialogue_code_structure(etat.code_ouverture, valide,
                              etat.travail == TravailOuverture::Ouvrir ? std::nullopt : etat.erreur_ouverture);
    }
    // Enter or a click with an empty field asks for nothing and sets no message.
    if (valide && !etat.code_ouverture.empty()) {
      // The path is copied because the card still refers to it; the code is moved, so the request
      // becomes its owner.
      demande = ActionOuverture{ActionOuverture::Ouvrir{recent, std::move(etat.code_ouverture)}};
    }
    // The progress text takes the place of the refusal: one or the other is shown under the line,
    // never both.
    if (etat.travail == TravailOuverture::Ouvrir) {
      travail_en_cours(etat, TravailOuverture::Ouvrir);
    } else {
      erreur(etat.erreur_ouverture);
    }
    espace(4);
    if (bouton_lien("Ouvrir un autre fichier…").clique) demande = ActionOuverture{ActionOuverture::ChoisirFichier{}};
  });
}

void carte_restaurer(Appli& appli, const std::optional<std::filesystem::path>& reference,
                     const std::vector<SauvegardeTrouvee>& sauvegardes, std::optional<ActionOuverture>& demande) {
  EtatOuverture& etat = appli.ouverture;
  carte("Restaurer une sauvegarde",
        "Une copie chiffrée du dossier est gardée chaque jour d'enregistrement (les 14 dernières). Restaurer remplace "
        "le dossier par la copie choisie ; le dossier actuel est mis de côté (« avant restauration ») : rien n'est "
        "perdu.",
        [&] {
          const Palette& p = palette();
          if (sauvegardes.empty()) {
            texte_colore("Aucune sauvegarde trouvée pour ce dossier.", p.encre);
          } else {
            ImGui::PushFont(police(StyleTexte::Corps));
            // One copy among the dossier's: a group of radio buttons.
            GroupeRadio groupe("Sauvegarde à restaurer");
            for (std::size_t i = 0; i < sauvegardes.size(); ++i) {
              const SauvegardeTrouvee& s = sauvegardes[i];
              // The choice is matched by path and not by position, so it stays on the same copy
              // when the list changes between frames. A file chosen elsewhere lights no row unless
              // its path is also in the list.
              const bool choisie = etat.sauvegarde_choisie && etat.sauvegarde_choisie->chemin == s.chemin;
              // ImGui derives an item's identity from its label, and two copies may read the same;
              // the index keeps their rows apart.
              ImGui::PushID(static_cast<int>(i));
              const std::string texte = texte_moment_sauvegarde(s.moment);
              if (ligne_choix(texte.c_str(), choisie)) {
                // The earlier refusal was about another attempt, so picking a copy clears it;
                // otherwise the new choice would start with its code field marked wrong.
                etat.sauvegarde_choisie = SauvegardeChoisie{s.chemin, false};
                etat.erreur_restauration.reset();
              }
              ImGui::PopID();
            }
            ImGui::PopFont();
          }
          espace(4);
          if (bouton_lien("Choisir une sauvegarde…").clique) {
            demande = ActionOuverture{ActionOuverture::ChoisirSauvegardeAilleurs{}};
          }
          infobulle("Une sauvegarde rangée ailleurs : clé USB, disque réseau, autre poste");
          // The code line has no meaning before a copy is chosen, so the body of the card ends
          // here.
          if (!etat.sauvegarde_choisie) return;

          const SauvegardeChoisie choix = *etat.sauvegarde_choisie;
          espace(8);
          const std::string nom = texte_chemin(choix.chemin.filename());
          // A name that does not follow the naming of backups cannot be read as a moment; the file
          // name itself is then shown.
          const std::optional<EntreeSauvegarde> lue = lire_nom_sauvegarde(nom);
          texte_colore("Sauvegarde choisie : " + (lue ? texte_moment_sauvegarde(lue->moment) : nom), p.encre,
                       police(Famille::Gras, 15.f));
          // A copy from elsewhere replaces no known dossier, so its full path is shown in place of
          // the dossier to be replaced. A listed copy without a reference dossier gets neither
          // text.
          if (choix.ailleurs) {
            texte_discret(texte_chemin(choix.chemin));
            texte_discret("Vous choisirez ensuite où ranger le dossier restauré.");
          } else if (reference) {
            texte_discret("Dossier remplacé : " + texte_chemin(*reference));
          }
          bool valide = false;
          {
            ZoneClavier zone(ZONE_CODE_SAUVEGARDE);
            // As on the opening card, a refusal is held back while the restore is being carried
            // out.
            dialogue_code_sauvegarde(etat.code_sauvegarde, valide,
                                     etat.travail == TravailOuverture::Restaurer ? std::nullopt
                                                                                 : etat.erreur_restauration);
          }
          if (valide && !etat.code_sauvegarde.empty()) {
            // `ailleurs` travels with the request, because whoever carries it out sees only the
            // path and could not tell a listed copy from one picked elsewhere.
            demande = ActionOuverture{
                ActionOuverture::Restaurer{choix.chemin, std::move(etat.code_sauvegarde), choix.ailleurs}};
          }
          if (etat.travail == TravailOuverture::Restaurer) {
            travail_en_cours(etat, TravailOuverture::Restaurer);
          } else {
            erreur(etat.erreur_restauration);
          }
        });
}

// The creation card and the takeover cards, in one place: all of them while no takeover is
// under way, else only the card of the one under way (a later card's request replaces an
// earlier one's).
void cartes_creation(Appli& appli, std::optional<ActionOuverture>& demande) {
  const Palette& p = palette();
  EtatOuverture& etat = appli.ouverture;
  if (!etat.reprise_web && !etat.reprise_excel) {
    creation_dossier("Créer un dossier de suivi",
                     "Pour une structure qui commence son suivi avec Dozar Kavel. Le fichier est créé à "
                     "l'emplacement de votre choix.",
                     etat, demande);
  }
  const CouleursCarte couleurs{p.erreur, p.fond_alerte, p.texte_alerte};
  // Each takeover panel is hidden by the other one's state: with neither under way both are drawn,
  // with a workbook under way this one is skipped.
  if (!etat.reprise_excel) panneau_reprise_web(etat, demande);
  // Tested after the web card: giving a backup up shows this card in the same frame.
  if (!etat.reprise_web) panneau_reprise_excel(etat, demande, couleurs, appli.aujourdhui);
}

void carte_protection() {
  carte("Protection des données", std::nullopt, [] {
    static constexpr std::string_view LIGNES[] = {
        "•  Le dossier contient des données de santé (pathologies, bilans) : il est chiffré (XChaCha20-Poly1305) "
        "avec une clé tirée du code de la structure (Argon2id).",
        "•  Rien n'est envoyé : l'application fonctionne sans connexion. Velbrune n'héberge aucune donnée et n'a pas "
        "accès au dossier.",
        "•  Le code n'est jamais enregistré, ni dans le fichier ni sur le poste. Fermer le dossier efface la clé de la "
        "mémoire.",
        "•  Une copie chiffrée du dossier est gardée chaque jour d'enregistrement (les 14 dernières), et l'écran se "
        "verrouille après quelques minutes sans activité.",
    };
    for (std::string_view ligne : LIGNES) texte_colore(ligne, palette().encre);
  });
}

}  // namespace

std::string texte_moment_sauvegarde(const MomentSauvegarde& moment) {
  std::optional<HeureMinute> heure;
  // For the other kinds the time stays empty, which tells date_longue_heure to write the date
  // alone.
  if (moment.genre == MomentSauvegarde::AvantRestauration) heure = HeureMinute{moment.heure, moment.minute};
  return date_longue_heure(moment.date, heure);
}


// ---- The new-dossier form ---------------------------------------------------------------

constexpr std::string_view MESSAGE_NOM_STRUCTURE = "Indiquez le nom de la structure.";

bool grille_creation(EtatOuverture& etat, const char* id) {
  bool entree = false;
  // ImGui::EndTable may be called only for a table that was really begun, hence the return before
  // it.
  if (!debut_grille(id)) return false;
  // The field a refusal is about is drawn refused, with the error the message under the form
  // shows: the focus goes there.
  const std::optional<std::string>& refus = etat.erreur_creation;
  ligne_grille("Nom de la structure");
  // The state holds one refusal at a time, so at most one of the three fields is marked, and it is
  // recognised by the text of the message.
  if (refus == MESSAGE_NOM_STRUCTURE) refuser_champ_suivant(*refus);
  champ_texte_exemple("nom-structure", etat.nom_structure, 320.f, "Maison Sport-Santé de …");
  ligne_grille("Code de la structure");
  // The refusal is kept as text, without its error code, so it is compared with the wording this
  // error is given. If the check reported a short code in other words, the message would still
  // show but the field would not be marked.
  if (refus && *refus == afficher_erreur_coffre({ErreurCoffre::CodeTropCourt})) refuser_champ_suivant(*refus);
  champ_code("##nouveau-code", etat.nouveau_code, 260.f, 30.f);
  infobulle(AU_MOINS);
  ligne_grille("Code, une seconde fois");
  if (refus == MESSAGE_CODES_DIFFERENTS) refuser_champ_suivant(*refus);
  // Enter counts in the last field alone; in the name or the first code it does not submit a form
  // still being filled in.
  entree = champ_code("##confirmation-code", etat.confirmation_code, 260.f, 30.f).entree;
  ImGui::EndTable();
  return entree;
}

void consigne_code() {
  const Palette& p = palette();
  encadre(p.fond_alerte, p.texte_alerte,
          "Choisissez un code d'au moins " + std::to_string(CARACTERES_MIN) +
              " caractères, connu des seules personnes qui suivent les bénéficiaires. Sans lui, le dossier ne peut "
              "plus être ouvert : ni Velbrune ni personne ne peut le retrouver. Notez-le en lieu sûr.");
}

std::optional<std::pair<std::string, TexteSecret>> valider_creation(EtatOuverture& etat) {
  // The name is trimmed before the test, so one made of spaces counts as missing.
  const std::string nom(sans_espaces_autour(etat.nom_structure));
  if (nom.empty()) {
    etat.erreur_creation = std::string(MESSAGE_NOM_STRUCTURE);
  } else {
    // The result is stored even when it is empty: that is what clears the refusal of an earlier
    // attempt. The codes are looked at once there is a name, so a form with both faults reports
    // the name first.
    etat.erreur_creation = verifier_code_confirme(etat.nouveau_code.view(), etat.confirmation_code.view());
  }
  if (etat.erreur_creation) {
    // The refused field is drawn on the next frame, when the grid finds the message in the state;
    // the focus is asked for now.
    focaliser_champ_refuse();
    return std::nullopt;
  }
  // From here the form is accepted. The second entry has served its purpose and is wiped, the
  // first is moved out, and its field is then wiped too so that its content does not depend on
  // what the move left behind. The name stays in the form.
  etat.confirmation_code.effacer();
  TexteSecret code = std::move(etat.nouveau_code);
  etat.nouveau_code.effacer();
  return std::make_pair(nom, std::move(code));
}

void creation_dossier(std::string_view titre, std::optional<std::string_view> sous_titre, EtatOuverture& etat,
                      std::optional<ActionOuverture>& demande) {
  carte(titre, sous_titre, [&] {
    // The result is kept until the whole card is drawn: Enter and the button then go through the
    // same check below.
    const bool entree = grille_creation(etat, "creation");
    espace(4);
    consigne_code();
    erreur(etat.erreur_creation, 4);
    espace(8);
    const bool clique = bouton_principal("Créer le dossier…").clique;
    travail_en_cours(etat, TravailOuverture::Creer);
    if (clique || entree) {
      // The check runs after the message was drawn, so a new refusal appears under the form one
      // frame later.
      if (auto valide = valider_creation(etat)) {
        demande = ActionOuverture{ActionOuverture::CreerDossier{std::move(valide->first), std::move(valide->second)}};
      }
    }
  });
}

// ---- Masked code lines ------------------------------------------------------------------

void dialogue_code_structure(TexteSecret& code, bool& valide, const std::optional<std::string>& erreur) {
  ligne_code_masquee("Code de la structure", "##code-structure", "Ouvrir", code, valide, erreur);
}

void dialogue_code_sauvegarde(TexteSecret& code, bool& valide, const std::optional<std::string>& erreur) {
  ligne_code_masquee("Code de cette sauvegarde", "##code-sauvegarde", "Restaurer", code, valide, erreur);
}

// ---- Screen -----------------------------------------------------------------------------

namespace {

// Either kind of work blocks the screen: one started from these cards, or one recorded in
// `travail_code`.
bool etat_travail(const Appli& appli) { return appli.ouverture.travail.has_value() || appli.travail_code.has_value(); }

}  // namespace

std::optional<std::filesystem::path> dossier_de_reference(const Appli& appli) {
  std::optional<std::filesystem::path> reference = appli.dernier_chemin;
  if (!reference && appli.prefs.dernier_fichier) reference = chemin_depuis_texte(*appli.prefs.dernier_fichier);
  return reference;
}

std::optional<ActionOuverture> ecran_ouverture(Appli& appli, const std::vector<SauvegardeTrouvee>& sauvegardes) {
  const std::optional<std::filesystem::path> reference = dossier_de_reference(appli);

  std::optional<ActionOuverture> demande;
  // While a request with a code is carried out, nothing else can be asked for.
  ImGui::BeginDisabled(etat_travail(appli));
  entete_page("dossier de suivi", "Ouvrir le suivi");
  texte_discret(
      "Le suivi des bénéficiaires est un fichier chiffré, rangé où vous voulez sur ce poste. Il s'ouvre avec le code "
      "de la structure, qui n'est enregistré nulle part.");
  espace(12);
  // The order of the calls is the order on screen, and also the priority: should two cards ask in
  // one frame, the lower one wins.
  carte_ouvrir(appli, demande);
  carte_restaurer(appli, reference, sauvegardes, demande);
  cartes_creation(appli, demande);
  carte_protection();
  ImGui::EndDisabled();
  // Any request made while work is under way is dropped here, so a second operation cannot start
  // even if a card filled `demande` in spite of the disabled state.
  if (etat_travail(appli)) return std::nullopt;
  return demande;
}

std::optional<TravailOuverture> travail_de(const ActionOuverture& action) {
  // The variant's type decides at compile time. The five types listed here are those of
  // porte_un_code, and the two lists must stay in step: a new request type left out of them
  // compiles, and counts as having no work and no code.
  return std::visit(
      [](const auto& d) -> std::optional<TravailOuverture> {
        using D = std::decay_t<decltype(d)>;
        if constexpr (std::is_same_v<D, ActionOuverture::Ouvrir>) return TravailOuverture::Ouvrir;
        if constexpr (std::is_same_v<D, ActionOuverture::Restaurer>) return TravailOuverture::Restaurer;
        // The takeovers also end in a new dossier, so the three share one kind of work and the
        // same progress text.
        if constexpr (std::is_same_v<D, ActionOuverture::CreerDossier> || std::is_same_v<D, ActionOuverture::ReprendreWeb> ||
                      std::is_same_v<D, ActionOuverture::ReprendreExcel>)
          return TravailOuverture::Creer;
        return std::nullopt;
      },
      action.demande);
}

void travail_en_cours(const EtatOuverture& etat, TravailOuverture travail) {
  // An empty `travail` differs from every value, so an idle screen shows nothing, and a card
  // passing its own kind of work stays silent during another's.
  if (etat.travail != travail) return;
  // Drawn at full strength in the screen dimmed meanwhile.
  ImGui::PushStyleVar(ImGuiStyleVar_Alpha, 1.f);
  texte_discret(travail == TravailOuverture::Creer ? TEXTE_CREATION : TEXTE_VERIFICATION);
  ImGui::PopStyleVar();
}

bool porte_un_code(const ActionOuverture& action) {
  return std::visit(
      [](const auto& d) {
        using D = std::decay_t<decltype(d)>;
        // A plain type test: the code itself is not looked at, so a request with an empty code
        // would count too.
        return std::is_same_v<D, ActionOuverture::Ouvrir> || std::is_same_v<D, ActionOuverture::CreerDossier> ||
               std::is_same_v<D, ActionOuverture::ReprendreWeb> ||
               std::is_same_v<D, ActionOuverture::Restaurer> || std::is_same_v<D, ActionOuverture::ReprendreExcel>;
      },
      action.demande);
}
