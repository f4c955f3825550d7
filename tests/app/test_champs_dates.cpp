// Every date field of every screen takes a date typed whole, key by key at a person's pace, as
// a screen reader hears it: each scene of the program (scenes.hpp), and a few states no scene
// shows, is drawn headless with a reader listening, and for every date field the tree holds (a
// text field whose hint is "jj/mm/aaaa"), in a scene drawn afresh:
//   - the field takes the focus, Ctrl+A selects its text, and a date is typed one key at a time,
//     the frames of the window drawn after each key: after each, the focus is still in the field,
//     the field holds what was typed so far and has not moved on its page, and nothing is refused
//     or told of a date not typed whole ("10/09/2" of "10/09/2026" reads as a date: it moves no
//     view, reorders nothing, shows and hides nothing);
//   - Return ends the typing: the focus is in the field (the field of the new view where the
//     date moved the view), which holds the whole date; a field that goes once its date is
//     entered leaves the focus on what takes its place, which tells the date;
//   - the date was taken: a window that never saw the typing shows it.
// Then the attendance view's date, which moves the view: Return or Tab, a reader's text, a date
// refused.
#include <gtest/gtest.h>

#include <GLFW/glfw3.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

#include <filesystem>
#include <optional>

#include "app/coquille/ecrans.hpp"
#include "app/coquille/verrou.hpp"
#include "app/operations/export_excel.hpp"
#include "app/plateforme/dialogues.hpp"
#include "app/plateforme/fichiers.hpp"
#include "noyau/fichier/coffre.hpp"
#include "noyau/modele/copie.hpp"
#include "noyau/modele/json.hpp"
#include "app/ecrans/etat_financeurs.hpp"
#include "app/kit/clavier.hpp"
#include "app/kit/outils.hpp"
#include "app/plateforme/arbre_accessible.hpp"
#include "noyau/suivi/emargement.hpp"
#include "tests/app/banc.hpp"
#include "tests/app/rien_coupe.hpp"
#include "tests/app/scenes.hpp"

namespace test_champs_dates {

const Date JOUR = *Date::depuis_amj(2026, 9, 30);
// Not after the day, so that a session's date is accepted; a date no field of the scenes holds.
constexpr std::string_view TAPEE = "10/09/2026";

// A date field as the tree holds it: its record and its name, and its rank among the date fields
// of that name (several cards may draw one each).
struct ChampVu {
  uint32_t id = 0;
  std::string nom;
  int rang = 0;
};

bool champ_date(const ArbreAccessible& a, const NoeudAccessible& n) {
  return n.role == RoleAccessible::ChampTexte && a.indice(n) == "jj/mm/aaaa";
}

std::vector<ChampVu> champs_dates(const ArbreAccessible& a) {
  std::vector<ChampVu> r;
  const uint32_t portee = a.modal();
  for (uint32_t i = 0; i < a.taille(); ++i) {
    if (!champ_date(a, a[i]) || (portee != AUCUN_NOEUD && !a.dans(i, portee))) continue;
    ChampVu c{a[i].id, std::string(a.nom(a[i])), 0};
    for (const ChampVu& autre : r) c.rang += autre.nom == c.nom;
    r.push_back(std::move(c));
  }
  return r;
}

const ChampVu* retrouver(const std::vector<ChampVu>& champs, const ChampVu& c) {
  for (const ChampVu& x : champs) {
    if (x.nom == c.nom && x.rang == c.rang) return &x;
  }
  return nullptr;
}

class Clavier {
 public:
  Clavier(Banc& banc, Appli& appli, HoteBanc& hote) : banc_(banc), appli_(appli), hote_(hote) {}

  // The frames the real window draws after one input: two, then one more each time a frame asks
  // to be drawn again at once (its input or the focus on its way, a repaint asked).
  void trames() {
    trame();
    trame();
    for (int i = 2; i < 60 && (banc_.a_redessiner() || (hote_.repeinte && *hote_.repeinte <= 0.0)); ++i) trame();
  }
  void trame() { banc_.trame_appli(appli_, hote_); }
  void touche(int t, bool ctrl = false, bool maj = false) {
    banc_.appuyer(t, ctrl, maj);
    trames();
  }
  void frapper(std::string_view c) {
    banc_.frapper(c);
    trames();
  }

 private:
  Banc& banc_;
  Appli& appli_;
  HoteBanc& hote_;
};

// A scene (with `retouche` done after it is made) drawn headless with a reader listening, the
// window and the frames at hand.
void avec_lecteur_et_hote(const Scene& scene, const std::function<void(Appli&)>& retouche,
                          const std::function<void(Appli&, HoteBanc&, Banc&, Clavier&)>& ensuite,
                          float hauteur = 860.f) {
  activer_accessibilite(true);
  {
    Banc banc(false, ImVec2(1320.f, hauteur));
    Scene s = scene;
    s.preparer = [&](Appli& appli) {
      scene.preparer(appli);
      if (retouche) retouche(appli);
    };
    dessiner_scene(banc, s, JOUR, [&](Appli& appli, HoteBanc& hote) {
      Clavier clavier(banc, appli, hote);
      clavier.trames();
      ensuite(appli, hote, banc, clavier);
    });
  }
  activer_accessibilite(false);
}

void avec_lecteur(const Scene& scene, const std::function<void(Appli&)>& retouche,
                  const std::function<void(Appli&, Clavier&)>& ensuite) {
  avec_lecteur_et_hote(scene, retouche, [&](Appli& appli, HoteBanc&, Banc&, Clavier& clavier) { ensuite(appli, clavier); });
}

std::string decrire_focus() {
  const ArbreAccessible& a = arbre_publie();
  const NoeudAccessible* n = a.focus() != 0 ? a.par_id(a.focus()) : nullptr;
  if (n == nullptr) return "rien";
  return "« " + std::string(a.nom(*n)) + " » (« " + std::string(a.valeur(*n)) + " »)";
}

// The focused record, when it is a date field of the name `nom`.
const NoeudAccessible* champ_focalise(std::string_view nom) {
  const ArbreAccessible& a = arbre_publie();
  const NoeudAccessible* n = a.focus() != 0 ? a.par_id(a.focus()) : nullptr;
  if (n == nullptr || !champ_date(a, *n) || a.nom(*n) != nom || controle_focalise() != n->id) return nullptr;
  return n;
}

// What a reader is told around a field while a date is typed in it: the refusals and messages
// shown (notifications, by their text), and the field's own error.
struct Entendu {
  std::set<std::string> notifications;
  std::string erreur;  // the field's description while it is refused
};

Entendu entendu(const NoeudAccessible& champ) {
  const ArbreAccessible& a = arbre_publie();
  Entendu e;
  for (const NoeudAccessible& n : a.noeuds()) {
    if (n.role == RoleAccessible::BarreMessage) e.notifications.emplace(a.nom(n));
  }
  if (champ.etats & etat_accessible::Invalide) e.erreur = a.description(champ);
  return e;
}

// Whether readers are told `texte` as a notification: a message bar (the window's, or a form's
// refusal) that says it, by its name or by a text inside it.
bool notifie(std::string_view texte) {
  const ArbreAccessible& a = arbre_publie();
  for (const NoeudAccessible& n : a.noeuds()) {
    if (a.nom(n).find(texte) == std::string_view::npos) continue;
    for (uint32_t p = a.trouver(n.id); p != AUCUN_NOEUD; p = a[p].parent) {
      if (a[p].role == RoleAccessible::BarreMessage) return true;
    }
  }
  return false;
}

// How far down its page a record lies (the page's scroll added back).
float dans_la_page(const Appli& appli, const NoeudAccessible& n) {
  const ImGuiWindow* w = ImGui::FindWindowByName(Banc::nom_enfant("##centre", cle_defilement(appli)).c_str());
  return n.y + (w != nullptr ? w->Scroll.y : 0.f);
}

// The date fields with their texts, as a window that never drew the application draws it.
std::vector<std::pair<ChampVu, std::string>> relire(Appli& appli) {
  std::vector<std::pair<ChampVu, std::string>> r;
  Banc autre;
  HoteBanc hote;
  for (int i = 0; i < 4; ++i) autre.trame_appli(appli, hote);
  const ArbreAccessible& a = arbre_publie();
  for (const ChampVu& c : champs_dates(a)) r.emplace_back(c, std::string(a.valeur(*a.par_id(c.id))));
  return r;
}

// The date typed in the field `vu` of the scene drawn afresh; what went wrong, in order.
std::vector<std::string> taper_la_date(const ChampVu& vu, Appli& appli, Clavier& clavier) {
  std::vector<std::string> fautes;
  const std::vector<ChampVu> champs = champs_dates(arbre_publie());
  const ChampVu* c = retrouver(champs, vu);
  if (c == nullptr) return {"champ introuvable"};
  const uint32_t id = c->id;
  // (A screen just opened may give its first focus meanwhile: the request is made again then.)
  for (int essai = 0; essai < 3 && arbre_publie().focus() != id; ++essai) {
    if (!demander_action(id, GenreAction::Focaliser)) {
      return {"le champ ne prend pas le focus"};
    }
    clavier.trames();
  }
  if (arbre_publie().focus() != id) return {"le focus n'est pas allé dans le champ mais sur " + decrire_focus()};
  clavier.touche(GLFW_KEY_A, /*ctrl=*/true);
  const Entendu avant = entendu(*arbre_publie().par_id(id));
  const float y = dans_la_page(appli, *arbre_publie().par_id(id));
  for (std::size_t k = 1; k <= TAPEE.size(); ++k) {
    clavier.frapper(TAPEE.substr(k - 1, 1));
    const std::string apres = "après « " + std::string(TAPEE.substr(0, k)) + " », ";
    const NoeudAccessible* n = champ_focalise(vu.nom);
    if (n == nullptr || n->id != id) return {apres + "le focus est sur " + decrire_focus()};
    if (arbre_publie().valeur(*n) != TAPEE.substr(0, k)) {
      return {apres + "le champ tient « " + std::string(arbre_publie().valeur(*n)) + " »"};
    }
    // Nothing moves it on its page, nothing is refused or told of a date not typed yet (the
    // whole date may be: an exit before it).
    if (const float ici = dans_la_page(appli, *n); std::abs(ici - y) > 0.5f) {
      return {apres + "le champ a bougé de " + std::to_string(static_cast<int>(ici - y)) + " points dans sa page"};
    }
    if (k == TAPEE.size()) continue;
    const Entendu e = entendu(*n);
    for (const std::string& t : e.notifications) {
      if (!avant.notifications.contains(t)) return {apres + "un lecteur entend « " + t + " »"};
    }
    if (!e.erreur.empty() && e.erreur != avant.erreur && !e.erreur.starts_with("Forme attendue : jj/mm/aaaa")) {
      return {apres + "le champ est refusé : « " + e.erreur + " »"};
    }
  }
  clavier.touche(GLFW_KEY_ENTER);
  // (Readers may be given a new screen's region a moment first: what has the keyboard's focus
  // comes next.)
  for (int i = 0; i < 600 && arbre_publie().focus() != controle_focalise(); ++i) clavier.trame();
  const NoeudAccessible* n = champ_focalise(vu.nom);
  const uint32_t focalise = n != nullptr ? n->id : 0;
  if (n != nullptr && arbre_publie().valeur(*n) != TAPEE) {
    fautes.push_back("après Entrée, le champ tient « " + std::string(arbre_publie().valeur(*n)) + " »");
  }
  // A field that goes once its date is entered (a deadline asking for a date, now dated): the
  // focus on what took its place, which tells the date.
  bool dit = false;
  if (n == nullptr) {
    const ArbreAccessible& a = arbre_publie();
    for (uint32_t p = a.focus() != 0 ? a.trouver(a.focus()) : AUCUN_NOEUD; p != AUCUN_NOEUD && !dit; p = a[p].parent) {
      dit = a.nom(a[p]).find(TAPEE) != std::string_view::npos ||
            a.description(a[p]).find(TAPEE) != std::string_view::npos;
    }
  }
  const std::string sur = decrire_focus();
  // Taken: a window that never saw the typing (the kit keeps the texts typed per toolkit context)
  // shows the date in the field (the same toolkit item there), or in another of that name when
  // the field went.
  const std::vector<std::pair<ChampVu, std::string>> relus = relire(appli);
  const bool parti = std::none_of(relus.begin(), relus.end(), [&](const auto& r) { return r.first.id == id; });
  if (n == nullptr && (!parti || !dit)) fautes.push_back("après Entrée, le focus est sur " + sur);
  const bool pris = std::any_of(relus.begin(), relus.end(), [&](const auto& r) {
    return (focalise != 0 ? r.first.id == focalise : r.first.nom == vu.nom) && r.second == TAPEE;
  });
  if (!pris) fautes.push_back("la date n'a pas été prise");
  return fautes;
}

// Scenes as the program's scenes are, with a change that shows a date field none of them shows.
struct Variante {
  const char* scene;
  const char* nom;
  std::function<void(Appli&)> retouche;
};

TEST(ChampsDates, UneDateTapeeToucheParToucheArriveEntiere) {
  std::vector<Variante> variantes;
  for (const Scene& s : scenes()) variantes.push_back({s.nom, s.nom, nullptr});
  // The end of the accreditation not known yet: the year's deadline asks for it.
  variantes.push_back({"financeurs", "financeurs sans fin d'habilitation",
                       [](Appli& appli) { appli.dossier.financeurs.fin_habilitation.reset(); }});
  // The card of a subsidy whose report is due next year: a date of this year's deadlines adds one.
  variantes.push_back({"financeurs-subvention", "subvention de l'année",
                       [](Appli& appli) { ouvrir_subvention(appli.etat_financeurs, 3); }});
  std::set<std::string> vus;
  for (const Variante& v : variantes) {
    const Scene* scene = scene_nommee(v.scene);
    ASSERT_NE(scene, nullptr) << v.scene;
    std::vector<ChampVu> champs;
    avec_lecteur(*scene, v.retouche, [&](Appli&, Clavier&) { champs = champs_dates(arbre_publie()); });
    for (const ChampVu& c : champs) {
      vus.insert(c.nom);
      avec_lecteur(*scene, v.retouche, [&](Appli& appli, Clavier& clavier) {
        for (const std::string& f : taper_la_date(c, appli, clavier))
          ADD_FAILURE() << "scène « " << v.nom << " », champ « " << c.nom << " » (" << c.rang + 1 << ") : " << f;
      });
    }
  }
  // The walk met the date fields the screens draw.
  for (const char* nom : {"Date de la séance", "Émarger la séance du", "Première séance", "Début de l'inscription",
                          "Date d'accueil", "Naissance", "Date de sortie", "Date de l'orientation",
                          "Date de la prescription", "Fin de validité", "Date du bilan", "Date retenue",
                          "Fin de l'habilitation", "Date de l'échéance", "Convention du", "Compte rendu dû le"}) {
    EXPECT_TRUE(vus.contains(nom)) << "champ « " << nom << " » jamais vu";
  }
}

// The attendance view's "Date de la séance", in the scene of a session: the date typed whole
// moves the view; `fin` ends the typing. Returns the field's record before the typing.
uint32_t taper_date_seance(Clavier& clavier, std::string_view date) {
  const ArbreAccessible& a = arbre_publie();
  uint32_t id = 0;
  for (const ChampVu& c : champs_dates(a)) {
    if (c.nom == "Date de la séance") id = c.id;
  }
  EXPECT_NE(id, 0u);
  EXPECT_TRUE(demander_action(id, GenreAction::Focaliser));
  clavier.trames();
  EXPECT_EQ(controle_focalise(), id);
  clavier.touche(GLFW_KEY_A, true);
  for (const char c : date) clavier.frapper(std::string(1, c));
  return id;
}

std::string nom_focus() {
  const ArbreAccessible& a = arbre_publie();
  const NoeudAccessible* n = a.focus() != 0 ? a.par_id(a.focus()) : nullptr;
  return n != nullptr ? std::string(a.nom(*n)) : std::string();
}

VueSeances vue_seance(const Appli& appli, Date date) {
  return VueSeances{VueSeances::Seance{appli.etat_seances.vue.programme().value_or(0), date}};
}

TEST(ChampsDates, DateDeLaSeance) {
  const Date tapee = *Date::depuis_amj(2026, 9, 10);
  // Return: the view on that date; readers hear the new session's title, then the field, which
  // has the keyboard and holds the date.
  avec_lecteur(*scene_nommee("emargement"), nullptr, [&](Appli& appli, Clavier& clavier) {
    taper_date_seance(clavier, TAPEE);
    clavier.touche(GLFW_KEY_ENTER);
    EXPECT_EQ(appli.etat_seances.vue, vue_seance(appli, tapee));
    std::vector<std::string> entendus{nom_focus()};
    for (int i = 0; i < 600 && arbre_publie().focus() != controle_focalise(); ++i) {
      clavier.trame();
      if (nom_focus() != entendus.back()) entendus.push_back(nom_focus());
    }
    EXPECT_EQ(entendus, (std::vector<std::string>{"Séance du jeudi 10 septembre 2026", "Date de la séance"}));
    const NoeudAccessible* n = champ_focalise("Date de la séance");
    ASSERT_NE(n, nullptr) << decrire_focus();
    EXPECT_EQ(arbre_publie().valeur(*n), TAPEE);
  });
  // Tab: the view moves all the same, the focus in its field.
  avec_lecteur(*scene_nommee("emargement"), nullptr, [&](Appli& appli, Clavier& clavier) {
    taper_date_seance(clavier, TAPEE);
    clavier.touche(GLFW_KEY_TAB);
    EXPECT_EQ(appli.etat_seances.vue, vue_seance(appli, tapee));
    for (int i = 0; i < 600 && arbre_publie().focus() != controle_focalise(); ++i) clavier.trame();
    EXPECT_NE(champ_focalise("Date de la séance"), nullptr) << decrire_focus();
  });
  // A click on no control (the field's label) ends the typing: the view moves, the focus in its
  // field (seen: a field shows its ring whatever was used last), and the next Tab goes on from it.
  avec_lecteur_et_hote(*scene_nommee("emargement"), nullptr, [&](Appli& appli, HoteBanc&, Banc& banc, Clavier& clavier) {
    (void)taper_date_seance(clavier, TAPEE);
    const std::optional<ImRect> r = banc.rectangle_du_texte("Date de la séance");
    ASSERT_TRUE(r) << banc.texte();
    banc.deplacer_souris(r->GetCenter());
    clavier.trame();
    banc.cliquer_en(r->GetCenter());
    clavier.trames();
    EXPECT_EQ(appli.etat_seances.vue, vue_seance(appli, tapee));
    for (int i = 0; i < 600 && arbre_publie().focus() != controle_focalise(); ++i) clavier.trame();
    ASSERT_NE(champ_focalise("Date de la séance"), nullptr) << decrire_focus();
    clavier.touche(GLFW_KEY_TAB);
    for (int i = 0; i < 600 && arbre_publie().focus() != controle_focalise(); ++i) clavier.trame();
    EXPECT_EQ(nom_focus(), "Tous présents");
  });
  // A reader's new text is a typing that ends at once.
  avec_lecteur(*scene_nommee("emargement"), nullptr, [&](Appli& appli, Clavier& clavier) {
    uint32_t id = 0;
    for (const ChampVu& c : champs_dates(arbre_publie())) {
      if (c.nom == "Date de la séance") id = c.id;
    }
    ASSERT_TRUE(demander_action(id, GenreAction::SaisirTexte, TAPEE));
    clavier.trames();
    EXPECT_EQ(appli.etat_seances.vue, vue_seance(appli, tapee));
  });
  // A date after today, or one that does not read: refused, told, the view keeps its date and the
  // field its focus. The date after today stays as typed, marked with its refusal, to be put
  // right; the text that does not read gives way to the view's date, as any date field left.
  const struct {
    std::string_view tapee;
    std::string message;
    bool garde;
  } refus[] = {{"01/10/2026", std::string(MESSAGE_SEANCE_A_L_AVANCE), true},
               {"10/13/2026",
                "Date de la séance : « 10/13/2026 » n'a pas été pris en compte (cette date n'existe pas).", false},
               {"10/2026", "Date de la séance : « 10/2026 » n'a pas été pris en compte (forme attendue : jj/mm/aaaa).", false}};
  for (const auto& r : refus) {
    avec_lecteur(*scene_nommee("emargement"), nullptr, [&](Appli& appli, Clavier& clavier) {
      const VueSeances avant = appli.etat_seances.vue;
      const std::string montree(arbre_publie().valeur(*arbre_publie().par_id(taper_date_seance(clavier, {}))));
      appli.avis.reset();
      const uint32_t id = taper_date_seance(clavier, r.tapee);
      clavier.touche(GLFW_KEY_ENTER);
      EXPECT_EQ(appli.etat_seances.vue, avant) << r.tapee;
      ASSERT_TRUE(appli.avis) << r.tapee;
      EXPECT_EQ(appli.avis->genre, Avis::Erreur);
      EXPECT_EQ(appli.avis->texte, r.message);
      EXPECT_EQ(controle_focalise(), id) << r.tapee;
      const NoeudAccessible* n = arbre_publie().par_id(id);
      ASSERT_NE(n, nullptr);
      EXPECT_EQ(arbre_publie().valeur(*n), r.garde ? std::string(r.tapee) : montree) << r.tapee;
      if (r.garde) {
        EXPECT_TRUE(n->etats & etat_accessible::Invalide);
        EXPECT_TRUE(arbre_publie().description(*n).starts_with(r.message)) << arbre_publie().description(*n);
        // Said once: by the field that has the focus, its new description, not by a notification too,
        // neither now nor as it is put right (the bar does not keep a refusal of a text the field
        // no longer shows, to be told anew).
        EXPECT_FALSE(notifie(r.message));
        std::vector<std::string> annonces;
        definir_recepteur_accessible([&](const ArbreAccessible&, const ArbreAccessible& apres,
                                         std::span<const EvenementAccessible> ev) {
          for (const EvenementAccessible& e : ev) {
            if (e.genre == GenreEvenement::Annonce) annonces.push_back(apres.texte_annonce(*apres.par_id(e.id)));
          }
        });
        // Typed again, valid: taken, the refusal answered.
        clavier.touche(GLFW_KEY_A, true);
        clavier.frapper(std::string(1, TAPEE[0]));
        EXPECT_FALSE(appli.avis) << "le refus reste sur la barre pendant la correction : " << appli.avis->texte;
        for (const char c : TAPEE.substr(1)) clavier.frapper(std::string(1, c));
        definir_recepteur_accessible({});
        for (const std::string& a : annonces) EXPECT_EQ(a.find(r.message), std::string::npos) << "redit : " << a;
        clavier.touche(GLFW_KEY_ENTER);
        EXPECT_EQ(appli.etat_seances.vue, vue_seance(appli, *Date::depuis_amj(2026, 9, 10)));
        // Its refusal answered, the message goes.
        EXPECT_FALSE(appli.avis) << appli.avis->texte;
        for (int i = 0; i < 600 && arbre_publie().focus() != controle_focalise(); ++i) clavier.trame();
        const NoeudAccessible* m = champ_focalise("Date de la séance");
        ASSERT_NE(m, nullptr) << decrire_focus();
        EXPECT_FALSE(m->etats & etat_accessible::Invalide);
        EXPECT_EQ(arbre_publie().valeur(*m), TAPEE);
      }
    });
  }
}

// A session date after today stays typed, refused by its screen, a typing of the screen's own: a
// reader's press elsewhere ends the typings, then goes through once (it is not held again for the
// refused date, which stays refused until left).
TEST(ChampsDates, UnAppuiPasseUneDateRefuseeParSonEcran) {
  avec_lecteur(*scene_nommee("emargement"), nullptr, [&](Appli& appli, Clavier& clavier) {
    (void)taper_date_seance(clavier, "01/10/2026");
    clavier.touche(GLFW_KEY_ENTER);
    ASSERT_TRUE(appli.avis && appli.avis->texte == MESSAGE_SEANCE_A_L_AVANCE);
    uint32_t bilans = 0;
    for (const NoeudAccessible& n : arbre_publie().noeuds()) {
      if (n.role == RoleAccessible::ElementListe && arbre_publie().nom(n) == "Bilans") bilans = n.id;
    }
    ASSERT_TRUE(bilans != 0 && demander_action(bilans, GenreAction::Appuyer));
    clavier.trames();
    clavier.trames();
    EXPECT_EQ(appli.ecran, Ecran::Bilans);
    EXPECT_TRUE(appli.actions_en_attente.empty());
  });
}

// ---- What a field shows as typed is what a save writes, a close asks about and a lock keeps ----
//
// Every date field that takes its date once its typing ends, in the first scene that draws it: a
// date typed whole and not left (the focus still in the field), then each way the dossier is
// saved, closed or locked without the keyboard's focus ending the typing first (a shortcut, a
// click, the window's close request, the end of the session, the inactivity delay, a reader's
// press on another control): the date is in the dossier (in the file, for a save) or asked about,
// never lost.

namespace fs = std::filesystem;

// A date the scenes' dossier holds nowhere, so that finding it tells the typed one.
constexpr std::string_view DATE_NEUVE = "13/08/2025";
constexpr std::string_view DATE_NEUVE_ISO = "2025-08-13";

bool contient_la_date(const Dossier& d) {
  std::string json;
  ecrire_dossier_json(d, json);
  return json.find(DATE_NEUVE_ISO) != std::string::npos;
}

// The dossier read back from its file, with the open dossier's key.
std::optional<Dossier> relire_fichier(const Appli& appli, const fs::path& fichier) {
  auto lu = lire_fichier(fichier);
  if (!lu) return std::nullopt;
  std::vector<uint8_t> octets = std::move(*lu);
  const auto entete = lire_entete_coffre(octets);
  if (!entete || !appli.cle_dossier) return std::nullopt;
  auto d = dechiffrer_avec_cle(octets, *entete, *appli.cle_dossier);
  if (!d) return std::nullopt;
  return std::move(*d);
}

uint32_t controle_nomme(std::string_view nom) {
  const ArbreAccessible& a = arbre_publie();
  for (const NoeudAccessible& n : a.noeuds()) {
    if (a.nom(n) == nom && (n.role == RoleAccessible::Bouton || n.role == RoleAccessible::Lien)) return n.id;
  }
  return 0;
}

std::string json_de(const Dossier& d) {
  std::string json;
  ecrire_dossier_json(d, json);
  return json;
}

// Where two dossiers' JSON first differ, with what stands around it in each; empty when they are
// the same.
std::string ecart(const std::string& vu, const std::string& attendu) {
  if (vu == attendu) return {};
  std::size_t i = 0;
  while (i < vu.size() && i < attendu.size() && vu[i] == attendu[i]) ++i;
  const std::size_t debut = i > 80 ? i - 80 : 0;
  return "« …" + vu.substr(debut, 120) + "… » au lieu de « …" + attendu.substr(debut, 120) + "… »";
}

// The middle of the control of that name, as drawn; none when it is not in view.
std::optional<ImVec2> milieu_de(uint32_t id) {
  const NoeudAccessible* n = arbre_publie().par_id(id);
  if (n == nullptr || n->largeur <= 0.f) return std::nullopt;
  return ImVec2(n->x + n->largeur * 0.5f, n->y + n->hauteur * 0.5f);
}

// A click of the pointer at `ou`, at a person's pace.
void cliquer(Banc& banc, Clavier& clavier, ImVec2 ou) {
  banc.deplacer_souris(ou);
  clavier.trame();
  banc.cliquer_en(ou);
  clavier.trames();
}

// Focuses the field and types the date whole, one key a frame, without leaving it.
bool taper_sans_quitter(const ChampVu& vu, Clavier& clavier, std::string_view date) {
  const std::vector<ChampVu> champs = champs_dates(arbre_publie());
  const ChampVu* c = retrouver(champs, vu);
  if (c == nullptr) {
    ADD_FAILURE() << "champ introuvable";
    return false;
  }
  for (int essai = 0; essai < 3 && arbre_publie().focus() != c->id; ++essai) {
    if (!demander_action(c->id, GenreAction::Focaliser)) {
      ADD_FAILURE() << "pas de focus demandé";
      return false;
    }
    clavier.trames();
  }
  if (controle_focalise() != c->id) {
    ADD_FAILURE() << "focus pas dans le champ : " << decrire_focus();
    return false;
  }
  clavier.touche(GLFW_KEY_A, true);
  for (const char k : date) clavier.frapper(std::string(1, k));
  if (controle_focalise() != c->id) ADD_FAILURE() << "focus parti : " << decrire_focus();
  return controle_focalise() == c->id;
}

// A folder of the test's own, removed at its end, and the scenes' dossier saved in it: its file
// (`retouche`, done after a scene is made) in place of the one they name.
struct DossierDEssai {
  explicit DossierDEssai(std::string_view nom)
      : dossier(fs::temp_directory_path() / (std::string(nom) + "-" + std::to_string(::getpid()))),
        fichier(dossier / "Centre.kvld") {
    fs::create_directories(dossier);
  }
  ~DossierDEssai() {
    std::error_code ec;
    fs::remove_all(dossier, ec);
  }
  std::function<void(Appli&)> retouche() const {
    return [f = fichier](Appli& appli) {
      appli.chemin_dossier = f;
      appli.dossier_enregistre = cloner_dossier(appli.dossier);
    };
  }
  fs::path dossier;
  fs::path fichier;
};

enum class Evenement { CtrlS, Clic, Copie, Fermeture, FinSession, Verrouiller, Inactivite, Export, AppuiLecteur };

struct CasEvenement {
  Evenement evenement;
  const char* nom;
};

constexpr CasEvenement EVENEMENTS[] = {
    {Evenement::CtrlS, "Ctrl+S"},
    {Evenement::Clic, "« Enregistrer » cliqué"},
    {Evenement::Copie, "« Enregistrer une copie… » pressé par un lecteur"},
    {Evenement::Fermeture, "la fenêtre fermée"},
    {Evenement::FinSession, "la fin de la session"},
    {Evenement::Verrouiller, "« Verrouiller » pressé par un lecteur"},
    {Evenement::Inactivite, "le délai d'inactivité"},
    {Evenement::Export, "« Exporter vers Excel… » pressé par un lecteur"},
    {Evenement::AppuiLecteur, "« Enregistrer » pressé par un lecteur"},
};

// What went wrong with the date typed in `vu` once `e` happened.
std::string apres_evenement(Evenement e, const fs::path& fichier, const fs::path& copie, Appli& appli,
                            HoteBanc& hote, Banc& banc, Clavier& clavier) {
  std::optional<bool> vue_par_dialogue;  // the dossier held the date when the dialog was shown
  definir_dialogues([&](const DemandeDialogue& d) {
    vue_par_dialogue = contient_la_date(appli.dossier);
    ReponseDialogue r;
    // (The export is cancelled at its dialog: what it would start from is what counts.)
    if (d.genre == GenreDialogue::Enregistrer && e == Evenement::Copie) r.chemin = copie;
    return r;
  });
  const auto fichier_tient = [&](const fs::path& f) {
    const std::optional<Dossier> d = relire_fichier(appli, f);
    return d && contient_la_date(*d);
  };
  const auto presser = [&](std::string_view nom) {
    const uint32_t id = controle_nomme(nom);
    return id != 0 && demander_action(id, GenreAction::Appuyer);
  };
  std::string faute;
  switch (e) {
    case Evenement::CtrlS:
      clavier.touche(GLFW_KEY_S, true);
      if (!fichier_tient(fichier)) faute = "le fichier n'a pas la date";
      break;
    case Evenement::Clic: {
      const std::optional<ImRect> r = banc.rectangle_du_texte("Enregistrer");
      if (!r) return "« Enregistrer » n'est pas à l'écran";
      banc.deplacer_souris(r->GetCenter());
      clavier.trame();
      banc.cliquer_en(r->GetCenter());
      clavier.trames();
      if (!fichier_tient(fichier)) faute = "le fichier n'a pas la date";
      break;
    }
    case Evenement::Copie:
      if (!presser("Enregistrer une copie…")) return "« Enregistrer une copie… » introuvable";
      clavier.trames();
      if (!fichier_tient(copie)) faute = "la copie n'a pas la date";
      break;
    case Evenement::Fermeture:
      hote.fermeture_a_la_prochaine = true;
      clavier.trames();
      if (hote.fermee) faute = "la fenêtre s'est fermée sans rien demander";
      else if (appli.confirmation != Confirmation::Quitter) faute = "la fermeture ne demande rien";
      else if (!contient_la_date(appli.dossier)) faute = "le dossier n'a pas la date";
      break;
    case Evenement::FinSession:
      appli.partage->fin_de_session_demandee = true;
      clavier.trames();
      if (!fichier_tient(fichier)) faute = "le fichier n'a pas la date";
      else if (!hote.fermee) faute = "la fenêtre ne s'est pas fermée";
      break;
    case Evenement::Verrouiller:
      if (!presser("Verrouiller")) return "« Verrouiller » introuvable";
      clavier.trames();
      if (!appli.verrouille) faute = "le dossier n'est pas verrouillé";
      else if (!contient_la_date(appli.dossier)) faute = "le dossier n'a pas la date";
      break;
    case Evenement::Inactivite:
      appli.derniere_activite = 1;
      clavier.trames();
      if (!appli.verrouille) faute = "le dossier n'est pas verrouillé";
      else if (!contient_la_date(appli.dossier)) faute = "le dossier n'a pas la date";
      break;
    case Evenement::Export:
      if (!presser(LIBELLE_EXPORT_EXCEL)) return "« Exporter vers Excel… » introuvable";
      clavier.trames();
      if (vue_par_dialogue != true) faute = "l'export est parti d'un dossier sans la date";
      break;
    case Evenement::AppuiLecteur:
      if (!presser("Enregistrer")) return "« Enregistrer » introuvable";
      clavier.trames();
      if (!fichier_tient(fichier)) faute = "le fichier n'a pas la date";
      break;
  }
  if ((e == Evenement::Copie) && vue_par_dialogue != true && faute.empty())
    faute = "la copie est partie d'un dossier sans la date";
  definir_dialogues({});
  return faute;
}

TEST(ChampsDates, UneSaisieEnCoursEstCeQueLeDossierTient) {
  const DossierDEssai essai("dk-saisie-en-cours");
  const fs::path& fichier = essai.fichier;
  const fs::path copie = essai.dossier / "Copie.kvld";
  const auto retouche = essai.retouche();
  // The first scene that draws each of these fields: those whose date is taken once typed whole.
  std::vector<std::pair<const Scene*, ChampVu>> champs;
  std::set<std::string> noms;
  for (const Scene& s : scenes()) {
    std::vector<ChampVu> vus;
    avec_lecteur(s, retouche, [&](Appli&, Clavier&) { vus = champs_dates(arbre_publie()); });
    for (const ChampVu& c : vus) {
      static const std::set<std::string> A_LA_FIN{"Date de sortie", "Date d'accueil", "Date retenue",
                                                  "Fin de l'habilitation", "Compte rendu dû le"};
      if (!A_LA_FIN.contains(c.nom) || !noms.insert(c.nom + "#" + std::to_string(c.rang)).second) continue;
      champs.emplace_back(&s, c);
    }
  }
  EXPECT_GE(champs.size(), 5u);
  for (const auto& [scene, vu] : champs) {
    for (const CasEvenement& cas : EVENEMENTS) {
      fs::remove(fichier);
      fs::remove(copie);
      avec_lecteur_et_hote(*scene, retouche, [&](Appli& appli, HoteBanc& hote, Banc& banc, Clavier& clavier) {
        const std::string ou = std::string("scène « ") + scene->nom + " », « " + vu.nom + " », " + cas.nom + " : ";
        if (contient_la_date(appli.dossier)) {
          ADD_FAILURE() << ou << "le dossier tient déjà " << DATE_NEUVE;
          return;
        }
        if (!taper_sans_quitter(vu, clavier, DATE_NEUVE)) {
          ADD_FAILURE() << ou << "la date n'a pas pu être tapée";
          return;
        }
        // What the field shows and the dossier does not hold yet is unsaved.
        EXPECT_TRUE(hote.titre.ends_with(" \u2022")) << ou << "le titre « " << hote.titre << " »";
        const std::string faute = apres_evenement(cas.evenement, fichier, copie, appli, hote, banc, clavier);
        if (!faute.empty()) ADD_FAILURE() << ou << faute;
      });
    }
  }
}

// A text that does not read, typed and not left, then a save, a press elsewhere, a close: the
// text stays in its field, marked with its error; the save and the press wait, and say why; the
// close asks. Nothing is written nor replaced by a date nobody typed.
TEST(ChampsDates, UneSaisieRefuseeArreteLEnregistrementEtResteDansSonChamp) {
  const DossierDEssai essai("dk-saisie-refusee");
  const fs::path& fichier = essai.fichier;
  const auto retouche = essai.retouche();
  const Scene* scene = nullptr;
  ChampVu vu;
  for (const Scene& s : scenes()) {
    if (scene != nullptr) break;
    avec_lecteur(s, retouche, [&](Appli&, Clavier&) {
      for (const ChampVu& c : champs_dates(arbre_publie())) {
        if (c.nom == "Date de sortie") {
          scene = &s;
          vu = c;
        }
      }
    });
  }
  ASSERT_NE(scene, nullptr);
  constexpr std::string_view REFUS = "« 31/13/2026 » ne se lit pas dans « Date de sortie » (cette date n'existe pas).";
  avec_lecteur_et_hote(*scene, retouche, [&](Appli& appli, HoteBanc& hote, Banc&, Clavier& clavier) {
    ASSERT_TRUE(taper_sans_quitter(vu, clavier, "31/13/2026"));
    const auto champ_tient = [&](bool focalise) {
      const std::vector<ChampVu> champs = champs_dates(arbre_publie());
      const ChampVu* c = retrouver(champs, vu);
      const NoeudAccessible* n = c != nullptr ? arbre_publie().par_id(c->id) : nullptr;
      return n != nullptr && arbre_publie().valeur(*n) == "31/13/2026" && (n->etats & etat_accessible::Invalide) &&
             (!focalise || controle_focalise() == c->id);
    };
    for (const bool lecteur : {false, true}) {
      SCOPED_TRACE(lecteur ? "« Enregistrer » pressé par un lecteur" : "Ctrl+S");
      appli.avis.reset();
      if (lecteur) {
        ASSERT_TRUE(demander_action(controle_nomme("Enregistrer"), GenreAction::Appuyer));
        clavier.trames();
      } else {
        clavier.touche(GLFW_KEY_S, true);
      }
      EXPECT_FALSE(fs::exists(fichier));
      ASSERT_TRUE(appli.avis);
      EXPECT_EQ(appli.avis->genre, Avis::Erreur);
      EXPECT_NE(appli.avis->texte.find(REFUS), std::string::npos) << appli.avis->texte;
      // The same rule whoever asks the save.
      EXPECT_TRUE(appli.avis->texte.starts_with("Enregistrement impossible : ")) << appli.avis->texte;
      EXPECT_TRUE(champ_tient(true)) << decrire_focus();
    }
    hote.fermeture_a_la_prochaine = true;
    clavier.trames();
    EXPECT_FALSE(hote.fermee);
    EXPECT_EQ(appli.confirmation, Confirmation::Quitter);
    // Escape: back to the field, which holds the text as typed, marked.
    clavier.touche(GLFW_KEY_ESCAPE);
    EXPECT_FALSE(appli.confirmation);
    EXPECT_TRUE(champ_tient(false));
  });
}

// A whole number is taken when its field is left: typed and not left, it is what a save by Ctrl+S
// writes; one beyond its bounds stays typed, marked, and the save waits.
TEST(ChampsDates, UnNombreTapeSansQuitterLeChampEstEnregistre) {
  const DossierDEssai essai("dk-nombre-en-cours");
  const fs::path& fichier = essai.fichier;
  const auto retouche = essai.retouche();
  avec_lecteur_et_hote(*scene_nommee("parametres"), retouche, [&](Appli& appli, HoteBanc& hote, Banc&, Clavier& clavier) {
    uint32_t id = 0;
    for (const NoeudAccessible& n : arbre_publie().noeuds()) {
      if (n.role == RoleAccessible::ChampTexte && arbre_publie().nom(n).starts_with("Durée du parcours")) id = n.id;
    }
    ASSERT_NE(id, 0u);
    ASSERT_TRUE(demander_action(id, GenreAction::Focaliser));
    clavier.trames();
    ASSERT_EQ(controle_focalise(), id);
    const auto taper = [&](std::string_view texte) {
      clavier.touche(GLFW_KEY_A, true);
      for (const char c : texte) clavier.frapper(std::string(1, c));
    };
    const uint32_t avant = appli.dossier.reglages.duree_parcours_semaines;
    taper("37");
    EXPECT_EQ(appli.dossier.reglages.duree_parcours_semaines, avant);  // not taken while typed
    EXPECT_TRUE(hote.titre.ends_with(" \u2022")) << hote.titre;
    clavier.touche(GLFW_KEY_S, true);
    const std::optional<Dossier> lu = relire_fichier(appli, fichier);
    ASSERT_TRUE(lu);
    EXPECT_EQ(lu->reglages.duree_parcours_semaines, 37u);
    EXPECT_EQ(controle_focalise(), id);
    // Beyond its bounds: kept, the save refused and told, the file as it was (compared byte for
    // byte: a file removed while the program holds it stays in place on Windows).
    const auto ecrit = lire_fichier(fichier);
    ASSERT_TRUE(ecrit);
    taper("999");
    clavier.touche(GLFW_KEY_S, true);
    const auto apres = lire_fichier(fichier);
    ASSERT_TRUE(apres);
    EXPECT_TRUE(*apres == *ecrit) << "le fichier a été réécrit";
    ASSERT_TRUE(appli.avis);
    EXPECT_TRUE(appli.avis->texte.starts_with("Enregistrement impossible : « 999 » ne se lit pas dans « Durée du parcours \u2026 semaines »"))
        << appli.avis->texte;
    EXPECT_EQ(appli.dossier.reglages.duree_parcours_semaines, 37u);
    const NoeudAccessible* n = arbre_publie().par_id(id);
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(arbre_publie().valeur(*n), "999");
    EXPECT_TRUE(n->etats & etat_accessible::Invalide);
  }, 2300.f);  // the whole screen
}

// ---- One rule for each action, over every kind of typing under way ----
//
// Each action that reads or lets go of the dossier, asked by every way a user asks it (the
// shortcut, a pointer's click on its control, the keyboard's Space or Return on its control once
// the focus is there, a reader's press; the window, the session and the delay), after each kind of
// typing left under way (a text that reads; one that does not; a refused text left and another
// typed elsewhere; an amount typed again after a save; a whole number of the settings): the file,
// the field, the question and what is told are what the action's rule says
// (app/kit/actions_saisie.hpp), and a cancelled question leaves every field as it was. A focus
// moved to the control by the keyboard leaves the field first, by the rule of a field left.

// A text left typed in a field, not taken by leaving it.
struct Tape {
  std::string champ;  // the field's name for readers (or the beginning of it, before its unit)
  std::string texte;
  bool lisible;
  bool ecran = false;  // the field is the screen's own: its typing stops, delays, names nothing
};

// In what state the typings are when the action comes: typed (the field edited), refused by a save
// (Ctrl+S, the focus put back in the field), kept through the window's close question cancelled,
// or kept through a question asked by a click of the pointer on "Fermer le dossier" and cancelled
// (the focus on that button), then the field focused again by Shift+Tab from the control after it.
enum class EtatTypage { Tape, RefuseParEnregistrement, GardeParQuestion, RefocaliseParMajTab };

struct CasTypage {
  const char* nom;
  const char* scene;
  std::vector<Tape> tapes;  // under way when the action comes
  // What the dossier must hold whatever the action (the texts that read taken, an amount never put
  // back to a value nobody typed last).
  std::function<bool(const Dossier&)> tient;
  float hauteur = 860.f;  // the window's: the field and every control of the actions in view
  EtatTypage etat = EtatTypage::Tape;
};

uint32_t champ_nomme(std::string_view nom) {
  const ArbreAccessible& a = arbre_publie();
  for (const NoeudAccessible& n : a.noeuds()) {
    if (n.role == RoleAccessible::ChampTexte && a.nom(n) == nom) return n.id;
  }
  for (const NoeudAccessible& n : a.noeuds()) {
    if (n.role == RoleAccessible::ChampTexte && a.nom(n).starts_with(std::string(nom) + " ")) return n.id;
  }
  return 0;
}

std::string valeur_du_champ(std::string_view nom) {
  const NoeudAccessible* n = arbre_publie().par_id(champ_nomme(nom));
  return n != nullptr ? std::string(arbre_publie().valeur(*n)) : std::string("(introuvable)");
}

// Focuses the field of that name and types `texte` over its text, one key a frame, not leaving it.
bool taper_dans(std::string_view nom, std::string_view texte, Clavier& clavier) {
  const uint32_t id = champ_nomme(nom);
  for (int essai = 0; id != 0 && essai < 3 && controle_focalise() != id; ++essai) {
    if (!demander_action(id, GenreAction::Focaliser)) break;
    clavier.trames();
  }
  if (id == 0 || controle_focalise() != id) return false;
  clavier.touche(GLFW_KEY_A, true);
  for (const char k : texte) clavier.frapper(std::string(1, k));
  return controle_focalise() == id;
}

double montant_accorde(const Dossier& d) {
  for (const Subvention& s : d.financeurs.subventions) {
    if (s.id == 1) return s.montant_accorde;
  }
  return -1;
}

enum class Action {
  Enregistrer, Copie, Export, QuestionEnregistrer, QuestionQuitter, Fermeture, FermerDossier, FinSession,
  FinSessionEtCtrlS, Verrouiller, Inactivite, AppuiAilleurs
};
// How it is asked: the shortcut (Ctrl+S; Return in the question), the pointer's click on its
// control, Space on its control once the focus is there, a reader's press, or not by the user.
enum class Moyen { Raccourci, Clic, Clavier, Lecteur, Systeme };

struct ActionEssayee {
  Action action;
  Moyen moyen;
  const char* nom;
};

constexpr ActionEssayee ACTIONS[] = {
    {Action::Enregistrer, Moyen::Raccourci, "Ctrl+S"},
    {Action::Enregistrer, Moyen::Clic, "« Enregistrer » cliqué"},
    {Action::Enregistrer, Moyen::Clavier, "« Enregistrer » atteint, puis Espace"},
    {Action::Enregistrer, Moyen::Lecteur, "« Enregistrer » pressé par un lecteur"},
    {Action::Copie, Moyen::Clic, "« Enregistrer une copie… » cliqué"},
    {Action::Copie, Moyen::Clavier, "« Enregistrer une copie… » atteint, puis Espace"},
    {Action::Copie, Moyen::Lecteur, "« Enregistrer une copie… » pressé par un lecteur"},
    {Action::Export, Moyen::Clic, "« Exporter vers Excel… » cliqué"},
    {Action::Export, Moyen::Clavier, "« Exporter vers Excel… » atteint, puis Espace"},
    {Action::Export, Moyen::Lecteur, "« Exporter vers Excel… » pressé par un lecteur"},
    {Action::QuestionEnregistrer, Moyen::Raccourci, "la fenêtre fermée, Entrée"},
    {Action::QuestionEnregistrer, Moyen::Clic, "la fenêtre fermée, « Enregistrer » cliqué"},
    {Action::QuestionEnregistrer, Moyen::Lecteur, "la fenêtre fermée, « Enregistrer » pressé par un lecteur"},
    {Action::QuestionQuitter, Moyen::Clic, "la fenêtre fermée, « Quitter sans enregistrer » cliqué"},
    {Action::QuestionQuitter, Moyen::Lecteur, "la fenêtre fermée, « Quitter sans enregistrer » pressé par un lecteur"},
    {Action::Fermeture, Moyen::Systeme, "la fenêtre fermée, la question annulée"},
    {Action::FermerDossier, Moyen::Clic, "« Fermer le dossier » cliqué, la question annulée"},
    {Action::FermerDossier, Moyen::Clavier, "« Fermer le dossier » atteint, puis Espace, la question annulée"},
    {Action::FermerDossier, Moyen::Lecteur, "« Fermer le dossier » pressé par un lecteur, la question annulée"},
    {Action::FinSession, Moyen::Systeme, "la fin de la session"},
    {Action::FinSessionEtCtrlS, Moyen::Systeme, "la fin de la session et Ctrl+S dans la même trame"},
    {Action::Verrouiller, Moyen::Clic, "« Verrouiller » cliqué"},
    {Action::Verrouiller, Moyen::Clavier, "« Verrouiller » atteint, puis Espace"},
    {Action::Verrouiller, Moyen::Lecteur, "« Verrouiller » pressé par un lecteur"},
    {Action::Inactivite, Moyen::Systeme, "le délai d'inactivité"},
    {Action::AppuiAilleurs, Moyen::Lecteur, "« Bilans » pressé par un lecteur"},
};

// The control an action is pressed on, and which of the controls of that name (the settings' own
// "Fermer le dossier" after the top bar's).
struct ControleDAction {
  std::string nom;
  int rang = 0;
};

// The `rang`-th button or link of that name (0: the first).
uint32_t controle_nomme_au_rang(std::string_view nom, int rang) {
  const ArbreAccessible& a = arbre_publie();
  for (const NoeudAccessible& n : a.noeuds()) {
    if (a.nom(n) != nom || (n.role != RoleAccessible::Bouton && n.role != RoleAccessible::Lien)) continue;
    if (rang-- == 0) return n.id;
  }
  return 0;
}

// What went wrong once `essai` came after the case's typings.
std::string apres_action(const ActionEssayee& essai, const CasTypage& cas, const fs::path& fichier, const fs::path& copie,
                         Appli& appli, HoteBanc& hote, Banc& banc, Clavier& clavier) {
  const Action action = essai.action;
  // The first text of the dossier that does not read; the first of the screen's own.
  const Tape* illisible = nullptr;
  const Tape* illisible_ecran = nullptr;
  for (const Tape& t : cas.tapes) {
    if (!t.lisible && !t.ecran && illisible == nullptr) illisible = &t;
    if (!t.lisible && t.ecran && illisible_ecran == nullptr) illisible_ecran = &t;
  }
  const bool lisible = std::any_of(cas.tapes.begin(), cas.tapes.end(), [](const Tape& t) { return t.lisible; });
  // Something of the dossier is typed: a close asks.
  const bool du_dossier = std::any_of(cas.tapes.begin(), cas.tapes.end(), [](const Tape& t) { return !t.ecran; });
  // The file as it was (absent: none), compared byte for byte: a file removed while the program
  // holds it stays in place on Windows.
  const auto octets = [](const fs::path& f) {
    auto lu = lire_fichier(f);
    return lu ? std::optional<std::vector<uint8_t>>(std::move(*lu)) : std::nullopt;
  };
  const std::optional<std::vector<uint8_t>> avant = octets(fichier);
  std::optional<bool> dialogue;  // the dossier held what reads when the dialog was shown
  definir_dialogues([&](const DemandeDialogue& d) {
    dialogue = cas.tient(appli.dossier);
    ReponseDialogue r;
    if (d.genre == GenreDialogue::Enregistrer && action == Action::Copie) r.chemin = copie;
    return r;
  });
  // The control's name in the accessible tree, and where the pointer clicks it.
  const auto controle = [&](std::string_view nom) -> ControleDAction {
    // The settings' own "Fermer le dossier" when the typing is on the settings.
    if (nom == "Fermer le dossier" && std::string_view(cas.scene) == "parametres") return {std::string(nom), 1};
    return {std::string(nom), 0};
  };
  const auto id_de = [&](const ControleDAction& c) {
    uint32_t id = controle_nomme_au_rang(c.nom, c.rang);
    for (const NoeudAccessible& n : arbre_publie().noeuds()) {  // an entry of the navigation
      if (id == 0 && n.role == RoleAccessible::ElementListe && arbre_publie().nom(n) == c.nom) id = n.id;
    }
    return id;
  };
  // A press on the control by the case's means; an empty text when it was made.
  const auto presser_par = [&](Moyen moyen, const ControleDAction& c) -> std::string {
    switch (moyen) {
      case Moyen::Clic: {
        // At the middle of the control, as drawn (its record's rectangle).
        const NoeudAccessible* n = arbre_publie().par_id(id_de(c));
        if (n == nullptr || n->largeur <= 0.f) return "« " + c.nom + " » n'est pas à l'écran";
        const ImVec2 milieu(n->x + n->largeur * 0.5f, n->y + n->hauteur * 0.5f);
        banc.deplacer_souris(milieu);
        clavier.trame();
        banc.cliquer_en(milieu);
        clavier.trames();
        return {};
      }
      case Moyen::Clavier: {
        // The focus moved to the control (the field is left), then Space.
        const uint32_t id = id_de(c);
        if (id == 0 || !demander_action(id, GenreAction::Focaliser)) return "« " + c.nom + " » introuvable";
        clavier.trames();
        if (controle_focalise() != id) return "le focus n'est pas allé sur « " + c.nom + " » : " + decrire_focus();
        // Left: a text that does not read went back, told; one that reads was taken.
        for (const Tape& t : cas.tapes) {
          if (t.lisible || valeur_du_champ(t.champ) != t.texte) continue;
          return "quitté, « " + t.champ + " » tient encore « " + t.texte + " »";
        }
        if (illisible != nullptr &&
            !(appli.avis && appli.avis->texte.find("« " + illisible->texte + " » n'a pas été pris en compte") != std::string::npos))
          return "quitté, rien ne dit « " + illisible->texte + " » non pris : « " + (appli.avis ? appli.avis->texte : "") + " »";
        if (!cas.tient(appli.dossier)) return "quitté, le dossier ne tient pas ce qui se lit";
        clavier.touche(GLFW_KEY_SPACE);
        return {};
      }
      case Moyen::Lecteur: {
        const uint32_t id = id_de(c);
        if (id == 0 || !demander_action(id, GenreAction::Appuyer)) return "« " + c.nom + " » introuvable";
        clavier.trames();
        return {};
      }
      case Moyen::Raccourci:
      case Moyen::Systeme:
        break;
    }
    return "pas de moyen";
  };
  // By the keyboard, the field was left before the action: nothing that does not read is left.
  if (essai.moyen == Moyen::Clavier) illisible = nullptr;
  const auto fichier_inchange = [&] { return octets(fichier) == avant; };
  const auto fichier_tient = [&](const fs::path& f) {
    const std::optional<Dossier> d = relire_fichier(appli, f);
    return d && cas.tient(*d);
  };
  // A refusal for the text that does not read: told, nothing written, the text still in its field,
  // marked, the focus on it.
  const auto refus = [&](std::string_view debut) -> std::string {
    if (!fichier_inchange()) return "le fichier a été réécrit";
    if (!appli.avis || !appli.avis->texte.starts_with(std::string(debut) + "« " + illisible->texte + " »"))
      return "le refus n'est pas dit : « " + (appli.avis ? appli.avis->texte : std::string()) + " »";
    const uint32_t id = champ_nomme(illisible->champ);
    const NoeudAccessible* n = arbre_publie().par_id(id);
    if (n == nullptr || arbre_publie().valeur(*n) != illisible->texte || !(n->etats & etat_accessible::Invalide))
      return "le champ ne tient plus « " + illisible->texte + " », marqué";
    if (controle_focalise() != id) return "le focus n'est pas sur le champ refusé mais sur " + decrire_focus();
    return {};
  };
  // A question cancelled: every field as it was before the request.
  const auto annuler = [&](Confirmation attendue) -> std::string {
    if (appli.confirmation != attendue) return "la question n'est pas posée";
    if (hote.fermee || !appli.dossier_ouvert) return "fermé sans rien demander";
    if (!cas.tient(appli.dossier)) return "le dossier ne tient pas ce qui se lit";
    clavier.touche(GLFW_KEY_ESCAPE);
    if (appli.confirmation) return "la question ne s'annule pas";
    for (const Tape& t : cas.tapes) {
      if (illisible != nullptr && valeur_du_champ(t.champ) != t.texte)
        return "après l'annulation, « " + t.champ + " » tient « " + valeur_du_champ(t.champ) + " »";
    }
    if (!cas.tient(appli.dossier)) return "après l'annulation, le dossier ne tient plus ce qui se lit";
    return {};
  };
  // Locked: what reads is in the dossier; at the unlock, the message says what was not kept, and
  // nothing told before the lock.
  const auto verrou = [&]() -> std::string {
    if (!appli.verrouille) return "le dossier n'est pas verrouillé";
    if (!cas.tient(appli.dossier)) return "le dossier ne tient pas ce qui se lit";
    appli.code_deverrouillage = TexteSecret("code-de-demonstration");
    tenter_deverrouillage(appli);
    clavier.trames();
    if (appli.verrouille) return "le déverrouillage a échoué";
    const std::string dit = illisible ? "« " + illisible->texte + " » n'a pas été pris en compte" : std::string();
    const bool entendu = appli.avis && appli.avis->texte.find(dit) != std::string::npos;
    if (illisible && !entendu) return "au déverrouillage, rien ne dit « " + dit + " »";
    if (illisible && appli.avis->texte.find("31/13/2026") != std::string::npos && illisible->texte != "31/13/2026")
      return "au déverrouillage, un refus d'avant le verrou est redit : « " + appli.avis->texte + " »";
    return {};
  };

  // The window's close request: the question comes.
  const auto fermer_la_fenetre = [&] {
    hote.fermeture_a_la_prochaine = true;
    clavier.trames();
    return appli.confirmation == Confirmation::Quitter;
  };

  std::string faute;
  switch (action) {
    case Action::Enregistrer:
      if (essai.moyen == Moyen::Raccourci) {
        clavier.touche(GLFW_KEY_S, true);
      } else if (auto f = presser_par(essai.moyen, controle("Enregistrer")); !f.empty()) {
        return f;
      }
      if (illisible) faute = refus("Enregistrement impossible : ");
      else if (!fichier_tient(fichier)) faute = "le fichier ne tient pas ce qui se lit";
      break;
    case Action::Copie:
      if (auto f = presser_par(essai.moyen, controle("Enregistrer une copie…")); !f.empty()) return f;
      if (illisible) {
        faute = refus("Enregistrement impossible : ");
        if (faute.empty() && (dialogue || fs::exists(copie))) faute = "la copie est partie";
      } else if (!fichier_tient(copie)) {
        faute = "la copie ne tient pas ce qui se lit";
      }
      break;
    case Action::Export:
      if (auto f = presser_par(essai.moyen, controle(LIBELLE_EXPORT_EXCEL)); !f.empty()) return f;
      if (illisible) {
        faute = refus("Export impossible : ");
        if (faute.empty() && dialogue) faute = "l'export est parti";
      } else if (dialogue != true) {
        faute = "l'export est parti d'un dossier sans ce qui se lit";
      }
      break;
    case Action::QuestionEnregistrer:
    case Action::QuestionQuitter:
      // Nothing of the dossier typed: the window closes without a question.
      if (!du_dossier) {
        hote.fermeture_a_la_prochaine = true;
        clavier.trames();
        if (!hote.fermee) faute = "la fenêtre ne s'est pas fermée";
        break;
      }
      if (action == Action::QuestionQuitter) {
        // The answer goes, whatever the question left typed.
        if (!fermer_la_fenetre()) return "la fermeture ne demande rien";
        if (auto f = presser_par(essai.moyen, controle("Quitter sans enregistrer")); !f.empty()) return f;
        clavier.trames();
        if (!hote.fermee)
          faute = "la fenêtre ne s'est pas fermée (" + (appli.avis ? appli.avis->texte : std::string()) + ")";
        else if (!fichier_inchange())
          faute = "le fichier a été écrit";
        break;
      }
      if (!fermer_la_fenetre()) return "la fermeture ne demande rien";
      if (essai.moyen == Moyen::Raccourci) {
        clavier.touche(GLFW_KEY_ENTER);
      } else if (auto f = presser_par(essai.moyen, ControleDAction{"Enregistrer", 1}); !f.empty()) {
        return f;
      }
      if (illisible) {
        if (appli.confirmation) faute = "la question reste";
        else if (hote.fermee) faute = "la fenêtre s'est fermée";
        else faute = refus("Enregistrement impossible : ");
      } else if (!fichier_tient(fichier)) {
        faute = "le fichier ne tient pas ce qui se lit";
      } else if (!hote.fermee) {
        faute = "la fenêtre ne s'est pas fermée";
      }
      break;
    case Action::Fermeture:
      (void)fermer_la_fenetre();
      if (!du_dossier) {
        if (!hote.fermee) faute = "la fenêtre ne s'est pas fermée";
        break;
      }
      faute = annuler(Confirmation::Quitter);
      break;
    case Action::FermerDossier:
      if (auto f = presser_par(essai.moyen, controle("Fermer le dossier")); !f.empty()) return f;
      // Left by the keyboard with nothing unsaved (a text that did not read went back), or nothing of
      // the dossier typed: it closes.
      if ((essai.moyen == Moyen::Clavier || !du_dossier) && !lisible && !appli.dossier_ouvert) break;
      faute = annuler(Confirmation::FermerDossier);
      break;
    case Action::FinSession:
    case Action::FinSessionEtCtrlS: {
      // Only what reads holds the end of the session back.
      const bool bloque = appli.partage->bloquer_fin_de_session;
      if (bloque != (lisible || a_des_modifications(appli))) return "la fin de la session bloquée : " + std::to_string(bloque);
      appli.partage->fin_de_session_demandee = true;
      // (Ctrl+S in the frame that sees the end of the session: neither takes the other's place.)
      if (action == Action::FinSessionEtCtrlS)
        clavier.touche(GLFW_KEY_S, true);
      else
        clavier.trames();
      if (!hote.fermee) faute = "la fenêtre ne s'est pas fermée";
      else if (lisible && !fichier_tient(fichier)) faute = "le fichier ne tient pas ce qui se lit";
      else if (!lisible && !fichier_inchange() && !fichier_tient(fichier)) faute = "le fichier a été réécrit";
      else if (appli.partage->bloquer_fin_de_session) faute = "la fin de la session reste bloquée";
      break;
    }
    case Action::Verrouiller:
      if (auto f = presser_par(essai.moyen, controle("Verrouiller")); !f.empty()) return f;
      faute = verrou();
      break;
    case Action::Inactivite:
      appli.derniere_activite = 1;
      clavier.trames();
      faute = verrou();
      break;
    case Action::AppuiAilleurs:
      if (auto f = presser_par(essai.moyen, controle("Bilans")); !f.empty()) return f;
      if (illisible) {
        if (appli.ecran == Ecran::Bilans) faute = "l'appui est passé";
        else if (!appli.avis || appli.avis->texte.find("« " + illisible->texte + " » ne se lit pas") == std::string::npos ||
                 !appli.avis->texte.ends_with("Corrigez ou effacez ce texte d'abord."))
          faute = "l'appui écarté n'est pas dit : « " + (appli.avis ? appli.avis->texte : std::string()) + " »";
      } else if (appli.ecran != Ecran::Bilans) {
        faute = "l'appui n'est pas passé (" + (appli.avis ? appli.avis->texte : std::string()) + ")";
      }
      if (faute.empty() && !cas.tient(appli.dossier)) faute = "le dossier ne tient pas ce qui se lit";
      break;
  }
  // A screen's own text never stops an action nor is named by one.
  if (faute.empty() && illisible_ecran != nullptr && appli.avis &&
      appli.avis->texte.find("« " + illisible_ecran->texte + " » ne se lit pas") != std::string::npos)
    faute = "l'action nomme le réglage de l'écran : « " + appli.avis->texte + " »";
  definir_dialogues({});
  return faute;
}

// The cases of the table, each typing state of those that leave a text of the dossier that does not
// read.
std::vector<CasTypage> cas_de_typage() {
  const auto date_neuve = [](const Dossier& d) { return contient_la_date(d); };
  const auto rien = [](const Dossier&) { return true; };
  const CasTypage CAS[] = {
      {"une date qui se lit", "fiche", {{"Date de sortie", std::string(DATE_NEUVE), true}}, date_neuve},
      {"une date qui ne se lit pas", "fiche", {{"Date de sortie", "31/13/2026", false}}, rien},
      {"une date refusée quittée, une autre tapée", "fiche", {{"Date d'accueil", std::string(DATE_NEUVE), true}}, date_neuve},
      {"un montant tapé après un enregistrement", "financeurs-subvention", {{"Montant accordé", "12,,5", false}},
       [](const Dossier& d) { return montant_accorde(d) == 555.0; }},
      // (The settings' own "Fermer le dossier" is pressed on this one.)
      {"un nombre hors bornes dans les paramètres", "parametres", {{"Durée du parcours", "999", false}},
       [](const Dossier& d) { return d.reglages.duree_parcours_semaines != 999u; }, 2300.f},
      // The screen's own: the attendance sheet's settings, a view's date, a form's.
      {"les séances de la feuille", "feuille-emargement", {{"Séances", "abc", false, true}}, rien},
      {"les lignes vides de la feuille", "feuille-emargement", {{"Lignes vides", "1O", false, true}}, rien},
      {"la première séance de la feuille", "feuille-emargement", {{"Première séance", "31/12/2O26", false, true}}, rien},
      {"la date de la séance", "emargement", {{"Date de la séance", "31/13/2026", false, true}}, rien},
      {"la date d'une prescription", "fiche-prescriptions", {{"Date de la prescription", "31/12/2O26", false, true}},
       rien, 2600.f},
  };
  std::vector<CasTypage> r;
  for (const CasTypage& cas : CAS) {
    const bool illisible_du_dossier =
        std::any_of(cas.tapes.begin(), cas.tapes.end(), [](const Tape& t) { return !t.lisible && !t.ecran; });
    for (const EtatTypage etat : {EtatTypage::Tape, EtatTypage::RefuseParEnregistrement, EtatTypage::GardeParQuestion,
                                  EtatTypage::RefocaliseParMajTab}) {
      if (etat != EtatTypage::Tape && !illisible_du_dossier) continue;
      CasTypage c = cas;
      c.etat = etat;
      r.push_back(std::move(c));
    }
  }
  return r;
}

std::string nom_du_cas(const CasTypage& cas) {
  static constexpr const char* ETATS[] = {"", ", refusée par Ctrl+S", ", gardée par une question",
                                          ", refocalisée par Maj+Tab"};
  return std::string(cas.nom) + ETATS[static_cast<int>(cas.etat)];
}

// The first control after the record `id` in the tree's order that takes the focus.
uint32_t controle_suivant(uint32_t id) {
  const ArbreAccessible& a = arbre_publie();
  const uint32_t i = a.trouver(id);
  for (uint32_t j = i + 1; i != AUCUN_NOEUD && j < a.taille(); ++j) {
    if ((a[j].etats & etat_accessible::Focalisable) && a[j].id != id && a[j].role != RoleAccessible::Texte) return a[j].id;
  }
  return 0;
}

// The case's typings left in their state; what went wrong on the way.
std::string preparer_typages(const CasTypage& cas, const fs::path& fichier, Appli& appli, HoteBanc& hote, Banc& banc,
                             Clavier& clavier) {
  const std::string nom_cas = cas.nom;
  if (nom_cas == "une date refusée quittée, une autre tapée") {
    const std::string sortie = valeur_du_champ("Date de sortie");
    if (!taper_dans("Date de sortie", "31/13/2026", clavier)) return "« Date de sortie » pas tapée";
    clavier.touche(GLFW_KEY_S, true);  // refused, the text kept
    if (!taper_dans("Date d'accueil", DATE_NEUVE, clavier)) return "« Date d'accueil » pas tapée";
    // Left, the refused text went back to the date, told as a text not taken.
    if (valeur_du_champ("Date de sortie") != sortie) return "« Date de sortie » tient " + valeur_du_champ("Date de sortie");
    if (!appli.avis || appli.avis->texte.find("« 31/13/2026 » n'a pas été pris en compte") == std::string::npos)
      return "rien ne dit « 31/13/2026 » non pris : " + (appli.avis ? appli.avis->texte : "");
  } else if (nom_cas == "un montant tapé après un enregistrement") {
    if (!taper_dans("Montant accordé", "555", clavier)) return "« Montant accordé » pas tapé";
    clavier.touche(GLFW_KEY_S, true);
    const std::optional<Dossier> lu = relire_fichier(appli, fichier);
    if (!lu || montant_accorde(*lu) != 555.0) return "555 pas enregistré";
    if (!taper_dans("Montant accordé", "12,,5", clavier)) return "« Montant accordé » pas retapé";
  } else if (!taper_dans(cas.tapes[0].champ, cas.tapes[0].texte, clavier)) {
    return "« " + cas.tapes[0].champ + " » pas tapé";
  }
  const Tape& t = cas.tapes[0];
  switch (cas.etat) {
    case EtatTypage::Tape:
      break;
    case EtatTypage::RefuseParEnregistrement:
      clavier.touche(GLFW_KEY_S, true);
      if (!appli.avis || !appli.avis->texte.starts_with("Enregistrement impossible"))
        return "Ctrl+S n'est pas refusé : " + (appli.avis ? appli.avis->texte : "");
      break;
    case EtatTypage::GardeParQuestion:
      hote.fermeture_a_la_prochaine = true;
      clavier.trames();
      if (appli.confirmation != Confirmation::Quitter) return "la fermeture ne demande rien";
      clavier.touche(GLFW_KEY_ESCAPE);
      if (appli.confirmation) return "la question ne s'annule pas";
      break;
    case EtatTypage::RefocaliseParMajTab: {
      const std::optional<ImVec2> fermer = milieu_de(controle_nomme("Fermer le dossier"));
      if (!fermer) return "« Fermer le dossier » n'est pas à l'écran";
      cliquer(banc, clavier, *fermer);
      if (appli.confirmation != Confirmation::FermerDossier)
        return "« Fermer le dossier » cliqué ne demande rien (« " + t.champ + " » tient « " + valeur_du_champ(t.champ) + " »)";
      clavier.touche(GLFW_KEY_ESCAPE);
      if (appli.confirmation) return "la question ne s'annule pas";
      const uint32_t champ = champ_nomme(t.champ);
      if (controle_focalise() == champ) return "le focus est revenu dans le champ";
      const uint32_t suivant = controle_suivant(champ);
      if (suivant == 0 || !demander_action(suivant, GenreAction::Focaliser)) return "pas de contrôle après le champ";
      clavier.trames();
      clavier.touche(GLFW_KEY_TAB, false, true);
      if (controle_focalise() != champ) return "Maj+Tab ne revient pas dans le champ : " + decrire_focus();
      break;
    }
  }
  if (valeur_du_champ(t.champ) != t.texte) return "« " + t.champ + " » ne tient plus « " + t.texte + " » mais « " + valeur_du_champ(t.champ) + " »";
  return {};
}

class ActionsSurSaisies : public ::testing::TestWithParam<int> {};

TEST_P(ActionsSurSaisies, ChaqueActionSuitSaRegleSurLesSaisiesEnCours) {
  const DossierDEssai essai("dk-actions-saisies");
  const fs::path copie = essai.dossier / "Copie.kvld";
  const auto retouche = essai.retouche();
  const CasTypage cas = cas_de_typage()[static_cast<std::size_t>(GetParam())];
  const bool du_dossier = std::any_of(cas.tapes.begin(), cas.tapes.end(), [](const Tape& t) { return !t.ecran; });
  for (const ActionEssayee& action : ACTIONS) {
    fs::remove(essai.fichier);
    fs::remove(copie);
    avec_lecteur_et_hote(*scene_nommee(cas.scene), retouche, [&](Appli& appli, HoteBanc& hote, Banc& banc, Clavier& clavier) {
      const std::string ou = nom_du_cas(cas) + ", " + action.nom + " : ";
      const std::string prepare = preparer_typages(cas, essai.fichier, appli, hote, banc, clavier);
      ASSERT_EQ(prepare, "") << ou;
      // What a field shows and the dossier does not hold is unsaved; the screen's own never is.
      EXPECT_EQ(hote.titre.ends_with(" \u2022"), du_dossier) << ou << "le titre « " << hote.titre << " »";
      const std::string faute = apres_action(action, cas, essai.fichier, copie, appli, hote, banc, clavier);
      if (!faute.empty()) ADD_FAILURE() << ou << faute;
    }, cas.hauteur);
  }
}

INSTANTIATE_TEST_SUITE_P(ChampsDates, ActionsSurSaisies, ::testing::Range(0, static_cast<int>(cas_de_typage().size())),
                         [](const auto& i) {
                           std::string lettres = nom_du_cas(cas_de_typage()[static_cast<std::size_t>(i.param)]);
                           for (const auto& [accent, sans] : {std::pair{"é", "e"}, {"è", "e"}, {"à", "a"}}) {
                             for (std::size_t p = lettres.find(accent); p != std::string::npos; p = lettres.find(accent))
                               lettres.replace(p, std::string_view(accent).size(), sans);
                           }
                           std::string nom;
                           for (const char c : lettres) {
                             const bool lettre = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
                             if (lettre) nom += c;
                             else if (!nom.empty() && nom.back() != '_') nom += '_';
                           }
                           while (!nom.empty() && nom.back() == '_') nom.pop_back();
                           return nom;
                         });

// A press of the pointer on a control that asks an action holds the typing for that action; released
// elsewhere, it asks nothing: the field was left by that click, by the rule of a field left (a text
// that reads taken, one that does not put back and told), whatever state the typing was in.
TEST(ChampsDates, UnePressionSurUneActionRelacheeAilleursQuitteLeChamp) {
  const DossierDEssai essai("dk-pression-relachee-ailleurs");
  // The typing's state: typed, refused by a save, or kept through a question without the focus
  // (asked by a click on "Fermer le dossier", cancelled: the focus stays on that button).
  enum class Etat { Tapee, Refusee, GardeeSansFocus };
  for (const bool lisible : {true, false}) {
    for (const Etat etat : {Etat::Tapee, Etat::Refusee, Etat::GardeeSansFocus}) {
      if (lisible && etat != Etat::Tapee) continue;  // (a save and a close take a text that reads)
      fs::remove(essai.fichier);
      avec_lecteur_et_hote(*scene_nommee("fiche"), essai.retouche(), [&](Appli& appli, HoteBanc& hote, Banc& banc, Clavier& clavier) {
        const std::string texte = lisible ? std::string(DATE_NEUVE) : "31/13/2026";
        static constexpr const char* ETATS[] = {"", ", refusé par Ctrl+S", ", gardé par une question, sans le focus"};
        const std::string ou = "« " + texte + " »" + ETATS[static_cast<int>(etat)] + " : ";
        const std::string sortie = valeur_du_champ("Date de sortie");
        const NoeudAccessible* champ = arbre_publie().par_id(champ_nomme("Date de sortie"));
        ASSERT_NE(champ, nullptr);
        const ImVec2 ailleurs(champ->x - 6.f, champ->y + champ->hauteur * 0.5f);
        ASSERT_TRUE(taper_dans("Date de sortie", texte, clavier)) << ou;
        if (etat == Etat::Refusee) clavier.touche(GLFW_KEY_S, true);
        if (etat == Etat::GardeeSansFocus) {
          const std::optional<ImVec2> fermer = milieu_de(controle_nomme("Fermer le dossier"));
          ASSERT_TRUE(fermer) << ou;
          cliquer(banc, clavier, *fermer);
          ASSERT_EQ(appli.confirmation, Confirmation::FermerDossier) << ou;
          clavier.touche(GLFW_KEY_ESCAPE);
          ASSERT_NE(controle_focalise(), champ_nomme("Date de sortie")) << ou;
        }
        ASSERT_EQ(valeur_du_champ("Date de sortie"), texte) << ou;
        const std::optional<ImVec2> enregistrer = milieu_de(controle_nomme("Enregistrer"));
        ASSERT_TRUE(enregistrer) << ou;
        banc.deplacer_souris(*enregistrer);
        clavier.trame();
        banc.presser_souris(*enregistrer);
        clavier.trames();
        // Held, not left, while the button is down.
        EXPECT_EQ(valeur_du_champ("Date de sortie"), texte) << ou << "le champ est quitté sous la pression";
        banc.deplacer_souris(ailleurs);
        clavier.trames();
        banc.relacher_souris();
        clavier.trames();
        EXPECT_FALSE(fs::exists(essai.fichier)) << ou << "la pression relâchée ailleurs a enregistré";
        EXPECT_FALSE(appli.confirmation) << ou;
        if (lisible) {
          EXPECT_TRUE(contient_la_date(appli.dossier)) << ou << "le champ quitté n'a pas pris sa date";
          EXPECT_EQ(valeur_du_champ("Date de sortie"), texte) << ou;
          EXPECT_TRUE(hote.titre.ends_with(" \u2022")) << ou << hote.titre;
        } else {
          EXPECT_EQ(valeur_du_champ("Date de sortie"), sortie) << ou << "le champ quitté tient encore son texte";
          EXPECT_TRUE(appli.avis && appli.avis->texte.find("« 31/13/2026 » n'a pas été pris en compte") != std::string::npos)
              << ou << (appli.avis ? appli.avis->texte : "");
          EXPECT_FALSE(hote.titre.ends_with(" \u2022")) << ou << hote.titre;
        }
      });
    }
  }
}

// A reader's press held for a typing under way keeps its place: what the reader asks after it (a text
// set in another field) waits behind it and acts where it would have, after the press (here on
// another screen, where that field is not: it is dropped), never before it on the card.
TEST(ChampsDates, CeQuUnLecteurDemandeApresUnAppuiRetenuAttendDerriereLui) {
  const DossierDEssai essai("dk-appui-retenu-ordre");
  avec_lecteur_et_hote(*scene_nommee("fiche"), essai.retouche(), [&](Appli& appli, HoteBanc&, Banc&, Clavier& clavier) {
    const std::string prenom = appli.dossier.personnes[3].prenom;
    ASSERT_EQ(appli.dossier.personnes[3].id, 4u);
    ASSERT_TRUE(taper_dans("Date de sortie", DATE_NEUVE, clavier));
    uint32_t bilans = 0;
    for (const NoeudAccessible& n : arbre_publie().noeuds()) {
      if (n.role == RoleAccessible::ElementListe && arbre_publie().nom(n) == "Bilans") bilans = n.id;
    }
    ASSERT_NE(bilans, 0u);
    ASSERT_TRUE(demander_action(bilans, GenreAction::Appuyer));
    ASSERT_TRUE(demander_action(champ_nomme("Prénom"), GenreAction::SaisirTexte, "Zoé"));
    clavier.trames();
    clavier.trames();
    EXPECT_EQ(appli.ecran, Ecran::Bilans);
    EXPECT_TRUE(contient_la_date(appli.dossier));
    EXPECT_EQ(appli.dossier.personnes[3].prenom, prenom) << "le texte demandé après l'appui est passé avant lui";
  });
}

// A refusal told for a typed text goes once the text is answered, and says why the field says.
TEST(ChampsDates, UnRefusDeSaisiePartUneFoisRepondu) {
  const DossierDEssai essai("dk-refus-repondu");
  avec_lecteur_et_hote(*scene_nommee("fiche"), essai.retouche(), [&](Appli& appli, HoteBanc&, Banc&, Clavier& clavier) {
    // A birth that does not exist: the bar says why as its field does.
    ASSERT_TRUE(taper_dans("Naissance", "31/02/1980", clavier));
    clavier.touche(GLFW_KEY_S, true);
    ASSERT_TRUE(appli.avis);
    EXPECT_NE(appli.avis->texte.find("« 31/02/1980 » ne se lit pas dans « Naissance » (cette date n'existe pas)"),
              std::string::npos)
        << appli.avis->texte;
    // An exit that does not read, refused, then put right and taken: the refusal goes.
    ASSERT_TRUE(taper_dans("Date de sortie", "31/13/2026", clavier));
    clavier.touche(GLFW_KEY_S, true);
    ASSERT_TRUE(appli.avis);
    ASSERT_TRUE(appli.avis->texte.starts_with("Enregistrement impossible : « 31/13/2026 »")) << appli.avis->texte;
    // (Told as a notification: the field's own error is not those words.)
    EXPECT_TRUE(notifie(appli.avis->texte));
    // Typed over, it no longer names what the field shows: it goes at the first key ("32/13/2026"
    // does not read either, and is refused anew by the next save, by its own text).
    clavier.touche(GLFW_KEY_HOME);
    clavier.frapper("3");
    clavier.touche(GLFW_KEY_DELETE);
    clavier.touche(GLFW_KEY_DELETE);
    clavier.frapper("2");
    ASSERT_EQ(valeur_du_champ("Date de sortie"), "32/13/2026");
    EXPECT_FALSE(appli.avis && appli.avis->texte.find("31/13/2026") != std::string::npos) << appli.avis->texte;
    clavier.touche(GLFW_KEY_S, true);
    ASSERT_TRUE(appli.avis);
    EXPECT_TRUE(appli.avis->texte.starts_with("Enregistrement impossible : « 32/13/2026 »")) << appli.avis->texte;
    // Put right and taken: the refusal goes.
    clavier.touche(GLFW_KEY_A, true);
    for (const char k : DATE_NEUVE) clavier.frapper(std::string(1, k));
    EXPECT_FALSE(appli.avis && appli.avis->texte.find("32/13/2026") != std::string::npos) << appli.avis->texte;
    clavier.touche(GLFW_KEY_ENTER);
    EXPECT_TRUE(contient_la_date(appli.dossier));
    EXPECT_FALSE(appli.avis && appli.avis->genre == Avis::Erreur) << appli.avis->texte;
  });
}

// An amount taken as it is typed never leaves in the dossier what a text that does not read began
// with: "12,,5" typed after a save of 555 holds 555 while it is typed, and still when its screen
// goes without the field being left (told as not taken), not the 12 of "12,".
TEST(ChampsDates, UnMontantQuitteAvecSonEcranNeLaissePasLeDebutDeSonTexte) {
  const DossierDEssai essai("dk-montant-ecran-quitte");
  avec_lecteur_et_hote(*scene_nommee("financeurs-subvention"), essai.retouche(),
                       [&](Appli& appli, HoteBanc& hote, Banc&, Clavier& clavier) {
    ASSERT_TRUE(taper_dans("Montant accordé", "555", clavier));
    clavier.touche(GLFW_KEY_S, true);
    ASSERT_EQ(montant_accorde(appli.dossier), 555.0);
    ASSERT_TRUE(taper_dans("Montant accordé", "12,", clavier));
    EXPECT_EQ(montant_accorde(appli.dossier), 12.0);  // taken as typed
    clavier.frapper(",");
    clavier.frapper("5");
    ASSERT_EQ(valeur_du_champ("Montant accordé"), "12,,5");
    EXPECT_EQ(montant_accorde(appli.dossier), 555.0) << "le début d'un texte illisible reste dans le dossier";
    appli.ecran = Ecran::Seances;
    clavier.trames();
    clavier.trames();
    EXPECT_EQ(montant_accorde(appli.dossier), 555.0);
    ASSERT_TRUE(appli.avis);
    EXPECT_NE(appli.avis->texte.find("« 12,,5 » n'a pas été pris en compte"), std::string::npos) << appli.avis->texte;
    EXPECT_FALSE(hote.titre.ends_with(" \u2022")) << hote.titre;
  });
}

// The unlock tells what the lock did not keep, nothing older: a text left by Tab and told before
// the lock is not told again with it, however the dossier locked.
TEST(ChampsDates, LeDeverrouillageNeDitQueCeQueLeVerrouNAPasGarde) {
  const DossierDEssai essai("dk-deverrouillage-dit");
  for (const bool inactivite : {false, true}) {
    avec_lecteur_et_hote(*scene_nommee("fiche"), essai.retouche(), [&](Appli& appli, HoteBanc&, Banc&, Clavier& clavier) {
      const std::string ou = inactivite ? "le délai d'inactivité : " : "« Verrouiller » pressé par un lecteur : ";
      ASSERT_TRUE(taper_dans("Date de sortie", "30/02/2026", clavier));
      clavier.touche(GLFW_KEY_TAB);
      ASSERT_TRUE(appli.avis && appli.avis->texte.find("« 30/02/2026 » n'a pas été pris en compte") != std::string::npos)
          << ou << (appli.avis ? appli.avis->texte : "");
      ASSERT_TRUE(taper_dans("Date de sortie", "31/13/2026", clavier));
      if (inactivite) {
        appli.derniere_activite = 1;
        clavier.trames();
      } else {
        const uint32_t id = controle_nomme("Verrouiller");
        ASSERT_TRUE(id != 0 && demander_action(id, GenreAction::Appuyer));
        clavier.trames();
      }
      ASSERT_TRUE(appli.verrouille) << ou;
      appli.code_deverrouillage = TexteSecret("code-de-demonstration");
      tenter_deverrouillage(appli);
      clavier.trames();
      ASSERT_FALSE(appli.verrouille) << ou;
      ASSERT_TRUE(appli.avis) << ou;
      EXPECT_NE(appli.avis->texte.find("« 31/13/2026 » n'a pas été pris en compte"), std::string::npos) << ou << appli.avis->texte;
      EXPECT_EQ(appli.avis->texte.find("30/02/2026"), std::string::npos) << ou << appli.avis->texte;
    });
  }
}

// A text a field shows and the dossier does not hold lasts no longer than its screen: a refused date
// left by a click on another screen, or a date typed whose screen went without it being left, goes
// back to the stored date, told as not taken; nothing of it stays unsaved nor comes back.
TEST(ChampsDates, UnTexteQuitteAvecSonEcranRevientALaValeur) {
  const DossierDEssai essai("dk-saisie-ecran-quitte");
  avec_lecteur_et_hote(*scene_nommee("fiche"), essai.retouche(), [&](Appli& appli, HoteBanc& hote, Banc& banc, Clavier& clavier) {
    const std::string sortie = valeur_du_champ("Date de sortie");
    const auto revenir = [&] {
      appli.ecran = Ecran::Fiche;
      clavier.trames();
      clavier.trames();
    };
    // Refused by a save, then the navigation clicked.
    ASSERT_TRUE(taper_dans("Date de sortie", "31/13/2026", clavier));
    clavier.touche(GLFW_KEY_S, true);
    ASSERT_EQ(valeur_du_champ("Date de sortie"), "31/13/2026");
    const std::optional<ImRect> r = banc.rectangle_du_texte("Séances");
    ASSERT_TRUE(r);
    banc.cliquer_en(r->GetCenter());
    clavier.trames();
    ASSERT_EQ(appli.ecran, Ecran::Seances);
    ASSERT_TRUE(appli.avis);
    EXPECT_NE(appli.avis->texte.find("« 31/13/2026 » n'a pas été pris en compte"), std::string::npos) << appli.avis->texte;
    EXPECT_FALSE(hote.titre.ends_with(" \u2022")) << hote.titre;
    revenir();
    EXPECT_EQ(valeur_du_champ("Date de sortie"), sortie);
    EXPECT_FALSE(hote.titre.ends_with(" \u2022")) << hote.titre;
    // Typed, not left, and its screen gone without a click (the screen changed by the program).
    ASSERT_TRUE(taper_dans("Date de sortie", DATE_NEUVE, clavier));
    appli.ecran = Ecran::Seances;
    clavier.trames();
    clavier.trames();
    ASSERT_TRUE(appli.avis);
    EXPECT_NE(appli.avis->texte.find("« 13/08/2025 » n'a pas été pris en compte (la saisie a été interrompue)"),
              std::string::npos)
        << appli.avis->texte;
    EXPECT_FALSE(hote.titre.ends_with(" \u2022")) << hote.titre;
    revenir();
    EXPECT_EQ(valeur_du_champ("Date de sortie"), sortie);
    EXPECT_FALSE(hote.titre.ends_with(" \u2022")) << hote.titre;
  });
}


// ---- A text that stops reading leaves nothing of itself ----
//
// Every kind of field taken as typed (a date, a birth, an amount; a whole number and a date taken
// at their end beside them), the dossier's and a form's before it is added: a text whose beginning
// reads ("31/12/2" is the 31st of December of the year 2, "7531," is 7531) and whose end does not
// ("31/12/2O26", a letter O for a zero) leaves what the field edits where its typing started,
// however the typing ends (Tab, a click elsewhere, a save, the form's add): the dossier as it was,
// and what the form adds as it adds it untouched. Where the typing started is the value stored, or
// one the user confirmed by Return just before, the field still focused.

struct EnRoute {
  const char* scene;
  const char* champ;
  const char* texte;    // reads on the way, not at the end
  const char* lisible;  // a text that reads, confirmed by Return before it
  const char* ajout = nullptr;  // the form's button (none: the field is the dossier's)
  float hauteur = 860.f;
};

enum class FinEnRoute { Tab, Clic, CtrlS, Ajout };

TEST(ChampsDates, UnTexteQuiCesseDeSeLireLaisseLaValeurDeDepart) {
  const DossierDEssai essai("dk-texte-en-route");
  const EnRoute CAS[] = {
      {"financeurs-subvention", "Convention du", "31/12/2O26", "13/08/2025"},
      {"financeurs-subvention", "Montant accordé", "7531,,5", "555"},
      {"financeurs-subvention", "Exercice", "2030,5", "2029"},
      {"financeurs-subvention", "Compte rendu dû le", "31/12/2O26", "13/08/2025"},
      {"fiche", "Naissance", "31/12/19O0", "1960"},
      {"fiche", "Date d'accueil", "31/12/2O26", "13/08/2025"},
      {"fiche-nouvelle", "Naissance", "31/12/19O0", "1960", "Ajouter au suivi", 1200.f},
      {"fiche-nouvelle", "Date d'accueil", "31/12/2O26", "13/08/2025", "Ajouter au suivi", 1200.f},
      {"fiche-prescriptions", "Date de la prescription", "31/12/2O26", "13/08/2025", "Enregistrer la prescription", 2600.f},
      {"fiche-prescriptions", "Fin de validité", "31/12/2O26", "13/08/2027", "Enregistrer la prescription", 2600.f},
  };
  for (const EnRoute& cas : CAS) {
    for (const bool confirme : {false, true}) {
      // The value confirmed first, by Return, the field keeping the keyboard.
      const auto confirmer = [&](Clavier& clavier) {
        if (!confirme) return true;
        if (!taper_dans(cas.champ, cas.lisible, clavier)) return false;
        clavier.touche(GLFW_KEY_ENTER);
        return true;
      };
      // What the form adds with nothing typed over that value.
      std::string ajoute_sans_saisie;
      if (cas.ajout != nullptr) {
        avec_lecteur_et_hote(*scene_nommee(cas.scene), essai.retouche(),
                             [&](Appli& appli, HoteBanc&, Banc& banc, Clavier& clavier) {
          ASSERT_TRUE(confirmer(clavier)) << cas.champ;
          const std::optional<ImVec2> ou = milieu_de(controle_nomme(cas.ajout));
          ASSERT_TRUE(ou) << cas.ajout;
          cliquer(banc, clavier, *ou);
          ajoute_sans_saisie = json_de(appli.dossier);
          ASSERT_TRUE(a_des_modifications(appli)) << cas.champ << " : « " << cas.ajout << " » n'ajoute rien";
        }, cas.hauteur);
      }
      for (const FinEnRoute fin : {FinEnRoute::Tab, FinEnRoute::Clic, FinEnRoute::CtrlS, FinEnRoute::Ajout}) {
        if (fin == FinEnRoute::Ajout && cas.ajout == nullptr) continue;
        fs::remove(essai.fichier);
        avec_lecteur_et_hote(*scene_nommee(cas.scene), essai.retouche(),
                             [&](Appli& appli, HoteBanc&, Banc& banc, Clavier& clavier) {
          static constexpr const char* FINS[] = {"Tab", "un clic à côté", "Ctrl+S", "l'ajout cliqué"};
          const std::string ou = std::string(cas.scene) + ", « " + cas.champ + " », " +
                                 (confirme ? "« " + std::string(cas.lisible) + " » et Entrée, " : std::string()) + "« " +
                                 cas.texte + " » puis " + FINS[static_cast<int>(fin)] + " : ";
          ASSERT_TRUE(confirmer(clavier)) << ou;
          const std::string montre = valeur_du_champ(cas.champ);
          const std::string avant = json_de(appli.dossier);
          const NoeudAccessible* n = arbre_publie().par_id(champ_nomme(cas.champ));
          ASSERT_NE(n, nullptr) << ou;
          const ImVec2 a_cote(n->x - 6.f, n->y + n->hauteur * 0.5f);
          ASSERT_TRUE(taper_dans(cas.champ, cas.texte, clavier)) << ou;
          ASSERT_EQ(valeur_du_champ(cas.champ), cas.texte) << ou;
          EXPECT_EQ(ecart(json_de(appli.dossier), avant), "") << ou << "pendant la saisie";
          switch (fin) {
            case FinEnRoute::Tab:
              clavier.touche(GLFW_KEY_TAB);
              break;
            case FinEnRoute::Clic:
              cliquer(banc, clavier, a_cote);
              break;
            case FinEnRoute::CtrlS:
              clavier.touche(GLFW_KEY_S, true);
              break;
            case FinEnRoute::Ajout:
              break;
          }
          if (fin == FinEnRoute::Tab || fin == FinEnRoute::Clic) {
            EXPECT_EQ(valeur_du_champ(cas.champ), montre) << ou << "le champ quitté ne montre pas sa valeur";
            EXPECT_TRUE(appli.avis && appli.avis->texte.find("« " + std::string(cas.texte) +
                                                             " » n'a pas été pris en compte") != std::string::npos)
                << ou << (appli.avis ? appli.avis->texte : "");
          }
          EXPECT_EQ(ecart(json_de(appli.dossier), avant), "") << ou << "le dossier";
          if (const std::optional<Dossier> lu = relire_fichier(appli, essai.fichier)) {
            EXPECT_EQ(ecart(json_de(*lu), avant), "") << ou << "le fichier";
          }
          if (cas.ajout == nullptr) return;
          const std::optional<ImVec2> bouton = milieu_de(controle_nomme(cas.ajout));
          ASSERT_TRUE(bouton) << ou << cas.ajout;
          cliquer(banc, clavier, *bouton);
          EXPECT_EQ(ecart(json_de(appli.dossier), ajoute_sans_saisie), "") << ou << "ce que le formulaire ajoute";
        }, cas.hauteur);
      }
    }
  }
}

}  // namespace test_champs_dates
