#include "app/coquille/boucle.hpp"

#include <GLFW/glfw3.h>
#include <backends/imgui_impl_glfw.h>
#include <backends/imgui_impl_opengl3.h>
#include <imgui.h>

#include <algorithm>
#include <atomic>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "app/coquille/actions.hpp"
#include "app/coquille/changement_code.hpp"
#include "app/coquille/clavier.hpp"
#include "app/coquille/confirmation.hpp"
#include "app/operations/dossier_fichier.hpp"
#include "app/operations/export_excel.hpp"
#include "app/coquille/fenetre.hpp"
#include "app/plateforme/fin_session.hpp"
#include "app/coquille/navigation.hpp"
#include "app/kit/accessible.hpp"
#include "app/kit/clavier.hpp"
#include "app/kit/echelle.hpp"
#include "app/kit/outils.hpp"
#include "app/plateforme/fichiers.hpp"
#include "app/plateforme/memoire.hpp"
#include "app/plateforme/touches_registre.hpp"
#include "app/coquille/prefs.hpp"
#include "app/kit/theme.hpp"
#include "app/coquille/verrou.hpp"

#ifdef _WIN32
#include "app/plateforme/accessibilite_windows.hpp"
#include "app/plateforme/windows.hpp"
#else
#include "app/plateforme/accessibilite_linux.hpp"
#include "app/plateforme/touches_x11.hpp"
#endif

// ---- Hooks ------------------------------------------------------------------------------

void envoyer_titre_fenetre(Appli& appli, Hote& hote, const std::string& titre) {
  nommer_fenetre_accessible(titre);
  if (titre == appli.titre_fenetre) return;
  hote.envoyer_titre(titre);
  appli.titre_fenetre = titre;
}

bool raccourci_enregistrer() {
  ImGuiIO& io = ImGui::GetIO();
  const bool commande = io.ConfigMacOSXBehaviors ? io.KeySuper : io.KeyCtrl;
  if (!commande || io.KeyAlt || !ImGui::IsKeyPressed(GLFW_KEY_S, false)) return false;
  // Consumed: no widget sees the key nor a character it may have produced.
  io.KeysDown[GLFW_KEY_S] = false;
  io.KeysDownDuration[GLFW_KEY_S] = -1.f;
  for (int i = io.InputQueueCharacters.Size - 1; i >= 0; --i) {
    const ImWchar c = io.InputQueueCharacters[i];
    if (c == 's' || c == 'S' || c == 0x13) io.InputQueueCharacters.erase(io.InputQueueCharacters.Data + i);
  }
  return true;
}

namespace {

// The unsaved-changes test as `avant_affichage` left it: the title of the same frame reuses it
// unless a save came in between, since nothing else touches the dossier before the panels are
// drawn. The comparison reads the whole dossier, so it is made once instead of twice.
struct TestDeLaTrame {
  const Appli* appli = nullptr;
  int trame = -1;
  bool modifie = false;
};
TestDeLaTrame g_test_trame;

}  // namespace

namespace {

// The message bar's notice of typed texts not taken, while it is the message shown, and whether a
// click of the pointer made it (the field left as the pointer pressed a button).
struct AvisSaisies {
  const Appli* appli = nullptr;
  std::string texte;
  bool clic = false;
};
AvisSaisies g_avis_saisies;

bool clic_en_cours() { return ImGui::IsAnyMouseDown() || ImGui::IsMouseReleased(ImGuiMouseButton_Left); }

}  // namespace

void annoncer_saisies_rejetees(Appli& appli, const std::optional<Avis>& avant) {
  const std::string notes = message_saisies_rejetees(prendre_saisies_rejetees());
  const bool nouveau = appli.avis && appli.avis != avant;
  // A click on a button leaves the field when pressed and acts when released, a frame or more
  // later: the notice made by that press, still shown then, stays after the message its release
  // brings ("… est ajouté(e) au suivi." for a person added without the birth typed). No other
  // message carries an older notice (the unlock tells what the lock did not keep, nothing older).
  std::string texte;
  if (nouveau && avant && g_avis_saisies.appli == &appli && g_avis_saisies.clic && clic_en_cours() &&
      avant->texte == g_avis_saisies.texte) {
    texte = g_avis_saisies.texte;
  }
  if (!notes.empty()) texte += (texte.empty() ? "" : " ") + notes;
  if (texte.empty()) return;
  if (nouveau) {
    appli.avis->texte += ' ';
    appli.avis->texte += texte;
    g_avis_saisies = {};
    return;
  }
  afficher_erreur(appli, texte);
  g_avis_saisies = {&appli, texte, clic_en_cours()};
}

bool modifications_de_la_trame(const Appli& appli) {
  if (g_test_trame.appli == &appli && g_test_trame.trame == ImGui::GetFrameCount()) return g_test_trame.modifie;
  return modifications_ou_saisie(appli);
}


namespace {

// At the end of a frame, while work on a code waits for its frame: that frame is drawn at once,
// and what is typed or asked meanwhile waits for the work to be done (the opening screen is
// disabled until then: its code field, which keeps the focus, would take nothing of it).
void attendre_travail_code(Appli& appli, Hote& hote) {
  if (!compter_trame_travail_code(appli)) return;
  retenir_entrees();
  hote.demander_repeinte_dans(0.0);
}

}  // namespace

void trame_verrouillee(Appli& appli, Hote& hote) {
  traiter_fermeture_verrouille(appli, hote);
  envoyer_titre_fenetre(appli, hote, titre_fenetre(appli));
  const ImGuiViewport* vue = ImGui::GetMainViewport();
  ImGui::SetNextWindowPos(vue->Pos);
  ImGui::SetNextWindowSize(vue->Size);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0.f, 0.f));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0.f);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.f);
  ImGui::PushStyleColor(ImGuiCol_WindowBg, palette().fond);
  ImGui::Begin("##verrou", nullptr,
               ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                   ImGuiWindowFlags_NoBringToFrontOnFocus | ImGuiWindowFlags_NoFocusOnAppearing);
  // Readers get the lock screen alone, and only its field and button take their requests; the
  // keyboard too, and the focus returns where it was once the dossier is unlocked.
  verrouiller_arbre_accessible();
  fenetre_modale_clavier();
  ReponseVerrouillage reponse;
  {
    GroupeAccessible groupe(RoleAccessible::Panneau, "Dossier verrouillé", ImGui::GetCurrentWindow()->ID);
    reponse = panneau_verrouille(appli);
  }
  ImGui::End();
  ImGui::PopStyleColor();
  ImGui::PopStyleVar(3);
  if (reponse.soumis) demander_deverrouillage(appli);
  if (reponse.focus_en_route) hote.demander_repeinte_dans(0.0);
  attendre_travail_code(appli, hote);
}

void avant_affichage(Appli& appli, Hote& hote) {
  if (const auto reste = tester_verrouillage(appli))
    hote.demander_repeinte_dans(std::min(*reste, REVEIL_MAXIMAL_SECONDES));
  if (appli.dossier_ouvert && appli.cle_dossier) traiter_fermeture_verrouille(appli, hote);

  // The window's close request goes at once when nothing is unsaved, typed or waiting; else it
  // waits as an action (app/coquille/actions.hpp), which asks once the typings have ended.
  if (!appli.verrouille && hote.fermeture_demandee() && !appli.quitter_confirme &&
      (modifications_ou_saisie(appli) || !appli.actions_en_attente.empty())) {
    hote.annuler_fermeture();
    demander_action(appli, ActionDossier::FermerFenetre);
  }
  if (appli.partage->fin_de_session_demandee.exchange(false)) demander_action(appli, ActionDossier::FinSession);
  servir_actions_en_attente(appli, hote);

  // The end of the session waits while something that reads is not saved: a text that does not
  // read is nothing a save could keep, and blocks nothing. (One comparison of the whole dossier.)
  const bool modifications = a_des_modifications(appli);
  publier_blocage(*appli.partage, !appli.quitter_confirme && (modifications || saisie_lisible_a_enregistrer()));
  g_test_trame = {&appli, ImGui::GetFrameCount(), appli.dossier_ouvert && (modifications || saisie_a_enregistrer())};
}

namespace {

void dessiner_mise_a_jour(Appli& appli, Hote& hote, std::size_t demandes_lecteur);

// The error shown where the readers' notices go: the message bar's, or the lock screen's line
// (errors only); none.
const std::string* erreur_montree(const Appli& appli) {
  if (appli.verrouille) return appli.erreur_deverrouillage ? &*appli.erreur_deverrouillage : nullptr;
  return appli.avis && appli.avis->genre == Avis::Erreur ? &appli.avis->texte : nullptr;
}

// A notice of the readers shown where the user was told of them before; readers are told it alone
// when it is already shown (not told again by the bar) or when `garder` is the error shown.
void montrer_avis_des_lecteurs(Appli& appli, const std::string& texte, Avis::Genre genre, bool garder) {
  const std::string* montre = appli.verrouille ? (appli.erreur_deverrouillage ? &*appli.erreur_deverrouillage : nullptr)
                                               : (appli.avis ? &appli.avis->texte : nullptr);
  if (garder || (montre != nullptr && *montre == texte)) {
    annoncer_accessible(texte);
  } else if (appli.verrouille) {
    appli.erreur_deverrouillage = texte;
  } else if (genre == Avis::Erreur) {
    afficher_erreur(appli, texte);
  } else {
    afficher_info(appli, texte);
  }
}

}  // namespace

void signaler_touches_ecartees(Appli& appli, const std::vector<std::string>& ecartees, bool lecteur_lent) {
  const std::string touches = message_touches_ecartees(ecartees);
  std::string texte = touches;
  if (lecteur_lent) texte += (texte.empty() ? "" : " ") + std::string(MESSAGE_LECTEUR_LENT);
  if (texte.empty()) return;
  // Keys dropped are an error of their own, shown where nothing else is; another error (a save
  // refused) stays until it is answered, and readers alone are told of the keys and the readers.
  const std::string* erreur = erreur_montree(appli);
  const bool garder = erreur != nullptr && !avis_des_lecteurs(*erreur);
  montrer_avis_des_lecteurs(appli, texte, Avis::Erreur, garder);
}

void signaler_lecteurs_revenus(Appli& appli) {
  // It answers the notice of the readers passed by (and of the keys dropped with it), which it
  // replaces; any other error stays until it is answered.
  const std::string* erreur = erreur_montree(appli);
  const bool garder = erreur != nullptr && !avis_des_lecteurs(*erreur);
  montrer_avis_des_lecteurs(appli, MESSAGE_LECTEUR_REVENU, Avis::Info, garder);
}

namespace {

// How many frames may be drawn in a row only for a layout to settle (`Appli::trames_ajustement`).
constexpr int TRAMES_AJUSTEMENT_MAX = 6;

}  // namespace

void mise_a_jour(Appli& appli, Hote& hote) {
  // The records of the frame for screen readers, and the requests they sent since the last.
  const std::size_t demandes_lecteur = debut_trame_accessible();
  dessiner_mise_a_jour(appli, hote, demandes_lecteur);
  fin_trame_accessible();
  // The tree of a frame that let the dossier go was set aside: the next one shows what stands.
  if (arbre_de_la_trame_ecarte()) hote.demander_repeinte_dans(0.0);
  // Readers told a new screen (from the records just made) are given the control with the focus
  // once the moment is over: a frame then.
  if (const double annonce = attente_annonce_ecran(); annonce >= 0.0) hote.demander_repeinte_dans(annonce);
}

namespace {

void dessiner_mise_a_jour(Appli& appli, Hote& hote, std::size_t demandes_lecteur) {
  // A key the input dropped because a screen reader may have acted on it: the user is told why.
#ifndef _WIN32
  const bool lecteur_lent = prendre_alerte_lecteurs_lents();
  const bool lecteur_revenu = prendre_retour_lecteurs();
#else
  const bool lecteur_lent = false;  // Windows readers hook the keyboard themselves
  const bool lecteur_revenu = false;
#endif
  signaler_touches_ecartees(appli, prendre_touches_ecartees(), lecteur_lent);
  if (lecteur_revenu) signaler_lecteurs_revenus(appli);
  // A reader's presses that wait for the typings under way are held as an action, served by its
  // rule.
  retenir_appuis_du_lecteur(appli);
  // 1. A frame never draws the dossier once its delay has run out (but the one in which the fields
  // end their typings, taken into the dossier before it locks).
  (void)tester_verrouillage(appli);
  servir_actions_en_attente(appli, hote);
  // What the fields left unseen (their screen gone) was not taken: told with the texts not taken.
  balayer_saisies();
  // Work on a code (opening, creating, restoring, unlocking) whose frame showing it under way
  // has been drawn: it runs now, and this frame shows its outcome.
  (void)faire_travail_code(appli);
  // 2. Locked: the lock screen alone; pending windows wait for the unlock.
  if (appli.verrouille) {
    trame_verrouillee(appli, hote);
    return;
  }
  // 3. Save shortcut; without an open dossier and its key there is nothing to save. The typings
  // under way end first (a frame), as Tab would end them: taken, the save goes on; a text that
  // does not read refuses it, told (app/coquille/actions.hpp).
  if (raccourci_enregistrer() && appli.dossier_ouvert && appli.cle_dossier) {
    demander_action_dossier(appli, hote, ActionDossier::Enregistrer);
    g_test_trame.trame = -1;
  }
  // 4. Window title, with the modified marker (a save made just above already shows).
  const bool modifie = modifications_de_la_trame(appli);
  g_test_trame = {&appli, ImGui::GetFrameCount(), modifie};
  envoyer_titre_fenetre(appli, hote, titre_fenetre(appli, modifie));
  // 5-6. The palette is read by every drawing function; the panels.
  // An Excel export writing on its own thread: its progress, then its outcome, in the message
  // bar; frames keep coming while it runs so that the progress moves.
  if (suivre_export_excel(appli)) hote.demander_repeinte_dans(appli.export_excel.copie_en_cours() ? 0.05 : 0.25);
  // A message the dossier no longer bears out (a programme reactivated after "archivé") goes, and a
  // refusal of a typed text once its typing is over (its text taken, or the field left).
  if (appli.avis && !avis_tient(*appli.avis, appli.dossier)) appli.avis.reset();
  if (appli.avis && appli.avis->champ_refuse != 0 &&
      !refus_de_saisie_tient(appli.avis->champ_refuse, appli.avis->texte_refuse))
    appli.avis.reset();
  const std::optional<Avis> avis_avant = appli.avis;
  const bool dossier_montre = appli.dossier_ouvert && !appli.verrouille;
  dessiner_panneaux(appli, modifie);
  // What the bars and the screen asked for (a save, a lock, a close), served now when no typing
  // has to end first.
  servir_actions_en_attente(appli, hote);
  annoncer_saisies_rejetees(appli, avis_avant);
  // 7. The confirmation window, when one is pending; it waits, as the screens do, while an
  // export copies the dossier (what it confirms would change the dossier).
  if (!appli.export_excel.copie_en_cours()) fenetre_confirmation(appli, hote);
  // Its "Enregistrer" asked a save, served now when no typing has to end first.
  servir_actions_en_attente(appli, hote);
  // 8. The change-of-code window, when open.
  fenetre_changement_code(appli);
  // The dossier drawn in this frame was closed or locked meanwhile (a button of the top bar, of a
  // screen, of the confirmation): the window's title says so already, for readers too, who are
  // given nothing of what was drawn before (app/kit/accessible.hpp).
  if (dossier_montre && !(appli.dossier_ouvert && !appli.verrouille))
    envoyer_titre_fenetre(appli, hote, titre_fenetre(appli));
  // 9. Any input of this frame that counts as use of the program, a screen reader's requests
  // included.
  if (hote.activite_utilisateur() || demandes_lecteur > 0) appli.derniere_activite = temps_systeme_100ns();
  // 10. Wake up when the lock is due, even without input.
  if (appli.dossier_ouvert && appli.cle_dossier && !appli.verrouille) {
    const double reste = secondes_avant_verrouillage(temps_systeme_100ns(), appli.derniere_activite,
                                                     appli.dossier.parametres.verrouillage_minutes);
    hote.demander_repeinte_dans(std::min(reste, REVEIL_MAXIMAL_SECONDES));
  }
  // 11. What is laid out from the frame before (a grid that has just appeared or whose contents
  // changed width, a window whose contents changed size) settles in the frames that follow: draw
  // them now rather than at the next input. A few at most in a row, so that a layout that never
  // settles cannot keep the window busy.
  if (tab_en_attente()) hote.demander_repeinte_dans(0.0);
  if (!disposition_en_ajustement()) {
    appli.trames_ajustement = 0;
  } else if (++appli.trames_ajustement <= TRAMES_AJUSTEMENT_MAX) {
    hote.demander_repeinte_dans(0.0);
  }
  // 12. Work on a code asked for: the frame showing it, then the one that runs it, at once.
  attendre_travail_code(appli, hote);
}

}  // namespace

void en_sortie(Appli& appli) {
  if (a_des_modifications(appli) && !appli.quitter_confirme) (void)enregistrer_dossier(appli, false);
}

std::unique_ptr<Appli> creer_appli(const ContexteCreation& contexte) {
  if (ImGui::GetCurrentContext() != nullptr) {
    charger_polices(*ImGui::GetIO().Fonts, contexte.echelle);
    appliquer_theme(lire_theme_bureau());
    activer_navigation_clavier();
  }
  auto appli = std::make_unique<Appli>();
  appli->aujourdhui = date_locale();
  appli->prefs = lire_preferences(contexte.stockage);
  appli->partage = std::make_shared<PartageFenetre>();
  appli->derniere_activite = temps_systeme_100ns();
  reinitialiser(*appli);
  if (appli->prefs.dernier_fichier) {
    const auto chemin = chemin_depuis_texte(*appli->prefs.dernier_fichier);
    // Through links: a link left where the dossier was, pointing nowhere, offers nothing.
    std::error_code ec;
    if (std::filesystem::exists(chemin, ec)) appli->dernier_chemin = chemin;
  }
#ifdef _WIN32
  if (contexte.fenetre != nullptr) installer_garde_fenetre(contexte.fenetre, *appli->partage);
#endif
  return appli;
}

// ---- The real window --------------------------------------------------------------------

namespace {

// The window as the hooks see it, over GLFW. Input callbacks note whether something arrived
// and whether it counts as use of the program. Keys, characters, buttons and the pointer go to
// the queue from which each frame takes what the toolkit can read of them
// (app/coquille/clavier.hpp); the wheel, the focus and the pointer entering or leaving go to the
// toolkit's backend as it would have taken them itself.
class HoteGlfw final : public Hote {
 public:
  // A screen reader's turn at a key before the program (`scancode` the system's key code,
  // `mods` GLFW's modifiers): the key's fate (app/plateforme/touches_registre.hpp).
  using Lecteur = std::function<SortTouche(int scancode, int mods, bool appui)>;

  explicit HoteGlfw(GLFWwindow* fenetre) : fenetre_(fenetre) {
    glfwSetWindowUserPointer(fenetre, this);
    glfwSetKeyCallback(fenetre, [](GLFWwindow* f, int touche, int scancode, int action, int mods) {
      de(f)->touche(touche, scancode, action, mods);
    });
    glfwSetCharCallback(fenetre, [](GLFWwindow* f, unsigned int c) {
      de(f)->noter(true);
      // The characters of a key come right after it: dropped with a key a screen reader kept, or
      // with one that a reader may have acted on and that acts wherever the focus is.
      if (!de(f)->caracteres_ecartes_) de(f)->entrees_.caractere(c);
    });
    glfwSetCursorPosCallback(fenetre, [](GLFWwindow* f, double x, double y) {
      de(f)->noter(true);
      de(f)->entrees_.position(static_cast<float>(x), static_cast<float>(y));
    });
    glfwSetMouseButtonCallback(fenetre, [](GLFWwindow* f, int bouton, int action, int) {
      de(f)->noter(true);
      de(f)->entrees_.bouton(bouton, action == GLFW_PRESS);
    });
    glfwSetScrollCallback(fenetre, [](GLFWwindow* f, double x, double y) {
      de(f)->noter(true);
      ImGui_ImplGlfw_ScrollCallback(f, x, y);
    });
    glfwSetCursorEnterCallback(fenetre, [](GLFWwindow* f, int entre) {
      de(f)->noter(false);
      ImGui_ImplGlfw_CursorEnterCallback(f, entre);
    });
    glfwSetWindowFocusCallback(fenetre, [](GLFWwindow* f, int focus) {
      de(f)->noter(false);
      ImGui_ImplGlfw_WindowFocusCallback(f, focus);
    });
    glfwSetWindowRefreshCallback(fenetre, [](GLFWwindow* f) { de(f)->noter(false); });
    glfwSetFramebufferSizeCallback(fenetre, [](GLFWwindow* f, int, int) { de(f)->noter(false); });
    glfwSetWindowIconifyCallback(fenetre, [](GLFWwindow* f, int) { de(f)->noter(false); });
    // A new scale: the fonts are baked for it at the next frame, drawn at once.
    suivre_echelle_fenetre(fenetre, options_fenetre(), [](GLFWwindow* f) { de(f)->noter(false); });
  }

  void definir_lecteur(Lecteur lecteur) { lecteur_ = std::move(lecteur); }
  FileEntrees& entrees() { return entrees_; }

  // Takes what arrived since the last frame.
  bool prendre_evenements() {
    const bool e = evenement_;
    evenement_ = false;
    return e;
  }
  void debut_trame() {
    fermeture_ = glfwWindowShouldClose(fenetre_) != 0;
    annulee_ = false;
    // Events still queued are use of the program in the frames that apply them too.
    activite_trame_ = activite_ || !entrees_.vide();
    activite_ = false;
  }
  bool doit_fermer() const { return fermeture_ && !annulee_; }
  double echeance() const { return echeance_; }
  void oublier_echeance() { echeance_ = std::numeric_limits<double>::infinity(); }

  bool fermeture_demandee() const override { return fermeture_ && !annulee_; }
  bool activite_utilisateur() const override { return activite_trame_; }
  void annuler_fermeture() override {
    annulee_ = true;
    glfwSetWindowShouldClose(fenetre_, GLFW_FALSE);
  }
  void demander_fermeture() override {
    glfwSetWindowShouldClose(fenetre_, GLFW_TRUE);
    glfwPostEmptyEvent();
  }
  void restaurer_et_focaliser() override {
    if (glfwGetWindowAttrib(fenetre_, GLFW_ICONIFIED)) glfwRestoreWindow(fenetre_);
    glfwFocusWindow(fenetre_);
  }
  void envoyer_titre(const std::string& titre) override { glfwSetWindowTitle(fenetre_, titre.c_str()); }
  void demander_repeinte_dans(double secondes) override {
    echeance_ = std::min(echeance_, glfwGetTime() + std::max(0.0, secondes));
  }

 private:
  static HoteGlfw* de(GLFWwindow* f) { return static_cast<HoteGlfw*>(glfwGetWindowUserPointer(f)); }
  void noter(bool activite) {
    evenement_ = true;
    if (activite) activite_ = true;
  }

  void touche(int touche, int scancode, int action, int mods) {
    noter(true);
    // A screen reader hears every key first, repeats included, and may keep it from the
    // program; a key the program holds down is still released for it, so that none sticks. A
    // key the reader may have acted on too goes to the queue with its fate, which presses it
    // only where it types.
    const SortTouche sort = lecteur_ ? lecteur_(scancode, mods, action != GLFW_RELEASE) : SortTouche::Programme;
    caracteres_ecartes_ = sort == SortTouche::Lecteur || sort == SortTouche::Ecartee;
    if (sort == SortTouche::Lecteur && (action != GLFW_RELEASE || !traducteur_.appuyee(touche, scancode))) return;
    // The toolkit repeats a held key itself, but Tab belongs to the kit, which moves the focus
    // once a press: the system's repeats of Tab (at the user's own delay and rate) come to it as
    // a release and a press, one frame each.
    if (action == GLFW_REPEAT) {
      if (touche == GLFW_KEY_TAB && traducteur_.appuyee(touche, scancode)) {
        entrees_.touche(GLFW_KEY_TAB, NatureTouche::Commande, false, sort);
        entrees_.touche(GLFW_KEY_TAB, NatureTouche::Commande, true, sort);
      }
      return;
    }
    const bool appui = action == GLFW_PRESS;
    const int code = appui ? traducteur_.appui(touche, scancode) : traducteur_.relachement(touche, scancode);
    entrees_.touche(code, nature_touche(code), appui, sort);
  }

  GLFWwindow* fenetre_;
  FileEntrees entrees_;
  // Letters by the layout's name of the key.
  TraducteurTouches traducteur_{[](int code, int scancode) { return glfwGetKeyName(code, scancode); }};
  Lecteur lecteur_;
  bool caracteres_ecartes_ = false;  // what the last key types is dropped with it
  bool evenement_ = true;
  bool activite_ = false;
  bool activite_trame_ = false;
  bool fermeture_ = false;
  bool annulee_ = false;
  double echeance_ = std::numeric_limits<double>::infinity();
};

// A repaint asked from another thread (the end-of-session signal, a change of the desktop's
// theme): the loop draws a frame when it wakes.
std::atomic<bool> g_repeinte_demandee{false};
void reveiller_glfw() {
  g_repeinte_demandee.store(true);
  glfwPostEmptyEvent();
}

}  // namespace

namespace {

// The toolkit's display in points: the framebuffer's pixels divided by the scale, and the
// pointer, which the backend gives in window coordinates, brought to points too.
void passer_en_points(GLFWwindow* fenetre, float echelle) {
  ImGuiIO& io = ImGui::GetIO();
  int l = 0, h = 0, pl = 0, ph = 0;
  glfwGetWindowSize(fenetre, &l, &h);
  glfwGetFramebufferSize(fenetre, &pl, &ph);
  if (l <= 0 || h <= 0 || pl <= 0 || ph <= 0) return;  // minimised: nothing is drawn
  // The renderer takes its viewport back as display × scale, rounded down: not a pixel short.
  const auto en_points = [echelle](int pixels) {
    float p = static_cast<float>(pixels) / echelle;
    while (static_cast<int>(p * echelle) < pixels) p = std::nextafter(p, FLT_MAX);
    return p;
  };
  io.DisplaySize = ImVec2(en_points(pl), en_points(ph));
  io.DisplayFramebufferScale = ImVec2(echelle, echelle);
  // The toolkit's tolerances for curves (rounded corners, circles) are meant in pixels.
  ImGuiStyle& style = ImGui::GetStyle();
  style.CurveTessellationTol = 1.25f / echelle;
  style.CircleTessellationMaxError = 0.30f / echelle;
  if (io.MousePos.x != -FLT_MAX && io.MousePos.y != -FLT_MAX) {
    io.MousePos.x *= static_cast<float>(pl) / static_cast<float>(l) / echelle;
    io.MousePos.y *= static_cast<float>(ph) / static_cast<float>(h) / echelle;
  }
}

}  // namespace

namespace {

#ifndef GL_R8
#define GL_R8 0x8229
#endif
#ifndef GL_RED
#define GL_RED 0x1903
#endif
#ifndef GL_TEXTURE_SWIZZLE_RGBA
#define GL_TEXTURE_SWIZZLE_RGBA 0x8E46
#endif
#ifndef GL_UNPACK_ROW_LENGTH
#define GL_UNPACK_ROW_LENGTH 0x0CF2
#endif

// The fonts' texture. The renderer would upload the atlas at four bytes a texel, all white
// but the coverage; here it holds the coverage alone, one byte a texel, which the sampler
// reads as white with the coverage for alpha: what the renderer's shader gets is the same, at
// a quarter of the memory (the atlas grows with the square of the scale).
GLuint g_texture_polices = 0;

// Uploads a freshly built atlas, then drops its copy in memory.
void televerser_polices(ImFontAtlas& atlas) {
  unsigned char* pixels = nullptr;
  int l = 0, h = 0;
  atlas.GetTexDataAsAlpha8(&pixels, &l, &h);
  GLint precedente = 0, alignement = 4;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &precedente);
  glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignement);
  if (g_texture_polices == 0) glGenTextures(1, &g_texture_polices);
  glBindTexture(GL_TEXTURE_2D, g_texture_polices);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  const GLint blanc_et_couverture[] = {GL_ONE, GL_ONE, GL_ONE, GL_RED};
  glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, blanc_et_couverture);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, l, h, 0, GL_RED, GL_UNSIGNED_BYTE, pixels);
  glPixelStorei(GL_UNPACK_ALIGNMENT, alignement);
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(precedente));
  atlas.SetTexID(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(g_texture_polices)));
  atlas.ClearTexData();
}

// The fonts at the window's scale, in the renderer, before the frame begins.
void preparer_polices(float echelle) {
  ImGuiIO& io = ImGui::GetIO();
  if (g_texture_polices == 0) {
    // The renderer makes its objects at its first frame, a four-byte texture of the atlas in
    // force among them: made from the toolkit's small built-in font, and dropped at once.
    ImFontAtlas* polices = io.Fonts;
    ImFontAtlas provisoire;
    io.Fonts = &provisoire;
    ImGui_ImplOpenGL3_CreateDeviceObjects();
    ImGui_ImplOpenGL3_DestroyFontsTexture();
    io.Fonts = polices;
  }
  // A new scale (the window changed monitor): the atlas is rebuilt whole and uploaded between
  // two frames, so no frame draws with a half-built one. What the widgets hold (typed text,
  // focus) does not depend on it.
  if (std::fabs(echelle - echelle_polices(*io.Fonts)) > 1e-3f) charger_polices(*io.Fonts, echelle);
  if (io.Fonts->TexPixelsAlpha8 != nullptr) televerser_polices(*io.Fonts);
}

}  // namespace

void liberer_texture_polices() {
  if (g_texture_polices != 0) glDeleteTextures(1, &g_texture_polices);
  g_texture_polices = 0;
}

void dessiner_trame(GLFWwindow* fenetre, Appli& appli, Hote& hote, FileEntrees* entrees) {
  ImGuiIO& io = ImGui::GetIO();
  const float echelle = echelle_fenetre(fenetre);
  preparer_polices(echelle);
  ImGui_ImplOpenGL3_NewFrame();
  ImGui_ImplGlfw_NewFrame();
  // The backend read the buttons and the pointer as they are now; the frame is given what the
  // queue holds for it instead. Left events are drawn at once.
  if (entrees != nullptr) {
    const bool pointeur_absent = io.MousePos.x == -FLT_MAX;  // neither over the window nor focused
    if (appliquer_entrees_trame(*entrees, io)) hote.demander_repeinte_dans(0.0);
    if (pointeur_absent) io.MousePos = ImVec2(-FLT_MAX, -FLT_MAX);
  }
  passer_en_points(fenetre, echelle);
  ImGui::NewFrame();
  avant_affichage(appli, hote);
  mise_a_jour(appli, hote);
  ImGui::Render();
  aligner_textes_sur_pixels(*ImGui::GetDrawData(), *io.Fonts, echelle);
  int l = 0, h = 0;
  glfwGetFramebufferSize(fenetre, &l, &h);
  glViewport(0, 0, l, h);
  const ImVec4 fond = ImGui::ColorConvertU32ToFloat4(palette().fond);
  glClearColor(fond.x, fond.y, fond.z, 1.f);
  glClear(GL_COLOR_BUFFER_BIT);
  ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

int executer_programme() {
  interdire_vidage_memoire();
  effacer_blocs_boite_a_outils();
  const OptionsFenetre options = options_fenetre();
  const Icone icone = icone_embarquee();  // stops the program when the image does not decode
  if (!glfwInit()) {
    std::fputs("Impossible d'ouvrir une fenêtre : le système graphique n'est pas disponible.\n", stderr);
    return 1;
  }
  GLFWwindow* fenetre = creer_fenetre(options, icone);
  if (fenetre == nullptr) {
    std::fputs("Impossible d'ouvrir une fenêtre : OpenGL 3.3 n'est pas disponible.\n", stderr);
    glfwTerminate();
    return 1;
  }
  glfwMakeContextCurrent(fenetre);
  glfwSwapInterval(1);

  const char* capture = std::getenv("DOZAR_KAVEL_CAPTURE");
  int trames_capture = 5;
  if (const char* n = std::getenv("DOZAR_KAVEL_TRAMES")) trames_capture = std::clamp(std::atoi(n), 1, 1000);

  // The window's callbacks are the host's; the backend's own are not installed.
  HoteGlfw hote(fenetre);
  IMGUI_CHECKVERSION();
  ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;
  io.LogFilename = nullptr;
  io.ConfigInputTextCursorBlink = false;  // a blinking caret would wake an idle window
  ImGui_ImplGlfw_InitForOpenGL(fenetre, false);
  ImGui_ImplOpenGL3_Init("#version 330 core");

  std::optional<Stockage> stockage;
  if (const auto chemin = Stockage::chemin_par_defaut()) stockage.emplace(*chemin);
  ContexteCreation contexte;
  contexte.stockage = stockage ? &*stockage : nullptr;
  contexte.fenetre = fenetre;
  contexte.echelle = echelle_fenetre(fenetre);
  std::unique_ptr<Appli> appli = creer_appli(contexte);
  definir_reveil(&reveiller_glfw);
#ifndef _WIN32
  auto garde = std::make_unique<GardeSignaux>(*appli->partage);
#endif
  auto suivi_theme = std::make_unique<SuiviThemeBureau>(visuels_sombres(), &reveiller_glfw);
#ifndef _WIN32
  // Screen readers: the window is served on the accessibility bus once one is enabled there.
  auto accessibilite =
      std::make_unique<AccessibiliteLinux>([] { glfwPostEmptyEvent(); }, &reveiller_glfw, options.titre);
  // Keys reach a screen reader before the program, which is how the reader's own commands work.
  hote.definir_lecteur([&accessibilite](int scancode, int mods, bool appui) {
    // Every key, served or not: a reader's modifier released while no reader listens is not held.
    const std::optional<ToucheLecteur> t = touche_lecteur_glfw(scancode, mods, appui);
    return t ? accessibilite->transmettre_touche(*t) : SortTouche::Programme;
  });
#else
  // Windows readers hook the keyboard themselves: the keys need no handing over.
  // Screen readers: the window answers UI Automation's clients; the records start at the first.
  auto accessibilite = std::make_unique<AccessibiliteWindows>(fenetre, &reveiller_glfw);
#endif
  definir_reveil_actions(&reveiller_glfw);

  auto sauver = [&] {
    if (!stockage) return;
    sauver_preferences(*appli, *stockage);
    (void)stockage->enregistrer();  // a failed write is tried again at the next save
  };
  constexpr double INTERVALLE_SAUVEGARDE = 30.0;
  double prochaine_sauvegarde = glfwGetTime() + INTERVALLE_SAUVEGARDE;

  int a_dessiner = 2;
  int trames_faites = 0;
  bool capture_faite = false;
  bool capture_reussie = false;
  for (;;) {
    if (a_dessiner == 0 && capture == nullptr) {
      double echeance = hote.echeance();
      // Unsaved preferences wake the loop at the next periodic save.
      if (stockage && stockage->lire(CLE_PREFS) != ecrire_prefs(appli->prefs))
        echeance = std::min(echeance, prochaine_sauvegarde);
#ifndef _WIN32
      // A request of a screen reader wakes the wait; GLib's own timers bound it.
      if (const double delai = accessibilite->avant_attente(); delai >= 0.0)
        echeance = std::min(echeance, glfwGetTime() + delai);
#endif
      const double maintenant = glfwGetTime();
      if (std::isinf(echeance))
        glfwWaitEvents();
      else if (echeance > maintenant)
        glfwWaitEventsTimeout(echeance - maintenant);
      else
        glfwPollEvents();
    } else {
      glfwPollEvents();
    }
#ifndef _WIN32
    accessibilite->traiter();
#endif
    // The toolkit shows the effect of an input one frame later (hover, a click that changes
    // the screen): each input gets two frames, a screen reader's request as well.
    if (hote.prendre_evenements() || actions_en_attente()) a_dessiner = std::max(a_dessiner, 2);
    if (g_repeinte_demandee.exchange(false)) a_dessiner = std::max(a_dessiner, 1);
    if (glfwGetTime() >= hote.echeance()) {
      a_dessiner = std::max(a_dessiner, 1);
      hote.oublier_echeance();
    }
    if (glfwWindowShouldClose(fenetre) || capture != nullptr) a_dessiner = std::max(a_dessiner, 1);
    if (a_dessiner == 0) {
      if (glfwGetTime() >= prochaine_sauvegarde) {
        sauver();
        prochaine_sauvegarde = glfwGetTime() + INTERVALLE_SAUVEGARDE;
      }
      continue;
    }
    --a_dessiner;

    const bool sombre = suivi_theme->sombre_demande();
    if (sombre != visuels_sombres()) appliquer_theme(sombre);

    hote.debut_trame();
#ifndef _WIN32
    if (accessibilite->sert()) {
      int x = 0, y = 0, l = 0, h = 0;
      glfwGetWindowPos(fenetre, &x, &y);
      glfwGetWindowSize(fenetre, &l, &h);
      const float points = ImGui::GetIO().DisplaySize.x;
      accessibilite->definir_fenetre(x, y, points > 0.f ? static_cast<float>(l) / points : 1.f,
                                     glfwGetWindowAttrib(fenetre, GLFW_FOCUSED) != 0);
    }
#else
    if (accessibilite->active()) {
      int l = 0, h = 0;
      glfwGetWindowSize(fenetre, &l, &h);
      const float points = ImGui::GetIO().DisplaySize.x;
      accessibilite->definir_echelle(points > 0.f ? static_cast<float>(l) / points : 1.f);
    }
#endif
    dessiner_trame(fenetre, *appli, hote, &hote.entrees());
    if (capture != nullptr && ++trames_faites >= trames_capture && !capture_faite) {
      capture_faite = true;
      capture_reussie = capturer_fenetre(fenetre, capture);
      if (!capture_reussie) std::fprintf(stderr, "Capture impossible : %s\n", capture);
      hote.demander_fermeture();
    }
    glfwSwapBuffers(fenetre);
    if (hote.doit_fermer()) break;
    if (glfwGetTime() >= prochaine_sauvegarde) {
      sauver();
      prochaine_sauvegarde = glfwGetTime() + INTERVALLE_SAUVEGARDE;
    }
  }

  // The window is gone for the user; what is left is saving.
  glfwHideWindow(fenetre);
  sauver();
  en_sortie(*appli);
  // The watching threads stop before the window system goes away.
#ifndef _WIN32
  hote.definir_lecteur({});
#endif
  accessibilite.reset();
  definir_reveil_actions({});
  suivi_theme.reset();
#ifndef _WIN32
  garde.reset();
#endif
  definir_reveil(nullptr);
  liberer_texture_polices();
  ImGui_ImplOpenGL3_Shutdown();
  ImGui_ImplGlfw_Shutdown();
  ImGui::DestroyContext();
  glfwDestroyWindow(fenetre);
  glfwTerminate();
  return (capture != nullptr && !capture_reussie) ? 1 : 0;
}
