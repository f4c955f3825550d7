#include "app/plateforme/touches_registre.hpp"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "app/plateforme/touches_x11.hpp"

#ifndef _WIN32
#include <atspi/atspi.h>
#include <dbus/dbus.h>
#include <glib.h>

#include <cstdio>
#endif

// ---- The rules ------------------------------------------------------------------------------

VerdictRegistre juger_reponse(const ReponseRegistre& reponse) {
  using Genre = ReponseRegistre::Genre;
  const bool a_temps = reponse.delai < ATTENTE_REGISTRE;
  switch (reponse.genre) {
    case Genre::Consommee:
      return {SortTouche::Lecteur, false, a_temps};
    case Genre::Aucune:
      return {SortTouche::Incertaine, true, false};
    case Genre::NonConsommee:
    case Genre::Erreur:
      break;
  }
  // An error is an answer too (no registry: nobody has the key), but one that comes late may
  // follow a registry that had already handed the key to a reader. An answer in time is the
  // registry's own, whoever was slow: its wait for each reader began after the key was sent.
  if (a_temps) return {SortTouche::Programme, false, true};
  return {SortTouche::Incertaine, true, false};
}

std::chrono::milliseconds repos_avant_retour(unsigned retards) {
  if (retards == 0) return std::chrono::milliseconds{0};
  std::chrono::milliseconds repos = REPOS_PREMIER_RETARD;
  for (unsigned i = 1; i < retards && repos < REPOS_MAXIMAL; ++i) repos *= 2;
  return std::min(repos, REPOS_MAXIMAL);
}

bool modificateur_lecteur(unsigned keysym) {
  constexpr unsigned INSERT = 0xff63, KP_INSERT = 0xff9e, CAPS_LOCK = 0xffe5;
  return keysym == INSERT || keysym == KP_INSERT || keysym == CAPS_LOCK;
}

bool keysym_modificateur(unsigned keysym) {
  // Shift_L … Hyper_R, and the ISO group and level shifts (ISO_Lock … ISO_Last_Group_Lock).
  return (keysym >= 0xffe1 && keysym <= 0xffee) || (keysym >= 0xfe01 && keysym <= 0xfe0f);
}

uint16_t modificateurs_atspi(unsigned etat) {
  unsigned m = etat & 0xFFFF;
  if ((etat & masque_x::VerrNum) != 0) m |= VERR_NUM_ATSPI;
  return static_cast<uint16_t>(m);
}

bool commande_lecteur(unsigned keysym, unsigned etat, bool modificateur_tenu) {
  if (modificateur_tenu || modificateur_lecteur(keysym)) return true;
  // With Num Lock on, the reader leaves the whole keypad to the program.
  if ((etat & masque_x::VerrNum) != 0) return false;
  constexpr unsigned KP_ENTER = 0xff8d, KP_HOME = 0xff95, KP_DELETE = 0xff9f, KP_MULTIPLY = 0xffaa, KP_ADD = 0xffab,
                     KP_SUBTRACT = 0xffad, KP_DIVIDE = 0xffaf;
  // KP_Home … KP_Begin (the digits 1 to 9 without Num Lock), KP_Insert, KP_Delete; the signs
  // (not KP_Separator nor KP_Decimal, which lie among them and type).
  return keysym == KP_ENTER || (keysym >= KP_HOME && keysym <= KP_DELETE) || keysym == KP_MULTIPLY ||
         keysym == KP_ADD || keysym == KP_SUBTRACT || keysym == KP_DIVIDE;
}

bool SuiviLecteurs::noter(const ToucheLecteur& touche) {
  const auto tenu = std::find(modificateurs_.begin(), modificateurs_.end(), touche.code_materiel);
  const bool modificateur_relache = !touche.appui && tenu != modificateurs_.end();
  if (!touche.appui) {
    // By its key: the keypad's Insert is released as KP_0 once Num Lock changed meanwhile.
    if (tenu != modificateurs_.end()) modificateurs_.erase(tenu);
  } else if (modificateur_lecteur(touche.keysym) && tenu == modificateurs_.end()) {
    modificateurs_.push_back(touche.code_materiel);
  }
  bool revenus = false;
  entendus_ = !muets_ || repondu_;
  if (muets_) {
    // The time the keyboard rested, on the keys' own clock (which wraps): none before this key,
    // as long a rest as any; a key made before the late answer came (pressed during the wait)
    // none at all.
    const int32_t ecart = derniere_ ? static_cast<int32_t>(touche.horodatage - *derniere_) : INT32_MAX;
    const std::chrono::milliseconds repos{std::max<int32_t>(ecart, 0)};
    if (repondu_ && repos >= repos_avant_retour(retards_)) {
      muets_ = false;
      revenus = true;
    } else {
      // Passed by once more: the readers must answer again after this key, so that the key
      // that brings them back finds them as they are then, not as they were.
      repondu_ = false;
    }
  }
  derniere_ = touche.horodatage;
  // While passed by, the reader's commands still go to it, and their releases after them.
  const auto commande = std::find(commandes_.begin(), commandes_.end(), touche.code_materiel);
  if (!muets_) {
    pour_lecteurs_ = true;
  } else if (touche.appui) {
    pour_lecteurs_ = commande_lecteur(touche.keysym, touche.etat, modificateur_tenu());
    if (pour_lecteurs_ && commande == commandes_.end()) commandes_.push_back(touche.code_materiel);
  } else {
    pour_lecteurs_ = commande != commandes_.end() || modificateur_relache;
  }
  if (!touche.appui && commande != commandes_.end()) commandes_.erase(commande);
  return revenus;
}

bool SuiviLecteurs::prendre_retour() {
  if (muets_ || !averti_) return false;
  averti_ = false;
  return true;
}

SortTouche SuiviLecteurs::juger(const ToucheLecteur& touche, const ReponseRegistre& reponse) {
  VerdictRegistre verdict = juger_reponse(reponse);
  // Put to the readers while they are passed by, before they answered a probe: the registry may
  // still take one for hung, answer "not consumed" for it at once and hand it the key all the
  // same. No answer, nor one in time.
  if (muets_ && !entendus_ && verdict.sort == SortTouche::Programme) verdict = {SortTouche::Incertaine, false, false};
  if (verdict.registre_lasse) {
    if (!averti_) alerte_ = averti_ = true;
    // A command answered late is released straight to the program, as any key left uncertain:
    // a reader late on every key would cost a wait more (a reader's modifier is released to the
    // readers all the same, so that it is not held for them).
    if (const auto c = std::find(commandes_.begin(), commandes_.end(), touche.code_materiel); c != commandes_.end())
      commandes_.erase(c);
    if (retards_ < std::numeric_limits<unsigned>::max()) ++retards_;
    muets_ = true;
    repondu_ = false;
    ++periode_;
    // The keyboard rests from the answer on: the keys that came during the wait do not count as
    // a rest.
    derniere_ = touche.horodatage + static_cast<uint32_t>(reponse.delai.count());
  } else if (verdict.a_temps) {
    retards_ = 0;
  }
  if (reponse.genre == ReponseRegistre::Genre::Consommee) return SortTouche::Lecteur;
  if (verdict.sort != SortTouche::Incertaine || !touche.appui) return verdict.sort;
  // What acts wherever the focus is: the reader's command may have been this one.
  const bool raccourci = (touche.etat & (masque_x::Ctrl | masque_x::Alt | masque_x::Super)) != 0;
  // A reader's command: the reader may have acted on it (the keypad's + it took for its say-all
  // is not typed in a field as well). A key the reader leaves to the program, a keypad digit too,
  // is only uncertain: it types in a field, as any digit.
  const bool lecteur = commande_lecteur(touche.keysym, touche.etat, modificateur_tenu());
  if (keysym_modificateur(touche.keysym) && !modificateur_lecteur(touche.keysym)) return SortTouche::Incertaine;
  return raccourci || lecteur ? SortTouche::Ecartee : SortTouche::Incertaine;
}

// ---- The client (Linux) ---------------------------------------------------------------------

#ifndef _WIN32

namespace {

constexpr const char* REGISTRE = "org.a11y.atspi.Registry";
constexpr const char* CHEMIN_CONTROLEUR = "/org/a11y/atspi/registry/deviceeventcontroller";
constexpr const char* INTERFACE_CONTROLEUR = "org.a11y.atspi.DeviceEventController";

using Horloge = std::chrono::steady_clock;

SuiviLecteurs g_suivi;
bool g_sonde = false;  // a probe is waiting for its answers

void sonder();

void taire(const char* pourquoi) {
  const auto repos = std::chrono::duration_cast<std::chrono::seconds>(repos_avant_retour(g_suivi.retards()));
  std::fprintf(stderr,
               "Lecteur d'écran sans réponse (%s) : les touches vont au programme jusqu'à ce qu'il réponde et que le "
               "clavier reste au repos %lld s.\n",
               pourquoi, static_cast<long long>(repos.count()));
  sonder();
}

// What one probe waits for: the registry's list of listeners, then one ping per reader.
struct Sonde {
  DBusConnection* bus;
  unsigned periode;
  Horloge::time_point debut;
  int restants = 1;  // the list
  bool echec = false;
};

// One answer of the probe is in: once all are, the readers answer, or the probe failed.
void sonde_avancee(Sonde* s) {
  if (--s->restants > 0) return;
  const bool actuelle = !g_suivi.a_l_ecoute() && g_suivi.periode() == s->periode;
  const bool longue = Horloge::now() - s->debut >= std::chrono::seconds(1);
  const bool echec = s->echec;
  dbus_connection_unref(s->bus);
  delete s;
  g_sonde = false;
  if (!actuelle) return;
  if (!echec) {
    // A stopped reader answers its pings only once it runs again, after the keys it was sent
    // before: its late answer to the registry went out first, and reaches the registry before
    // any key sent from now on, so the registry no longer takes it for hung.
    g_suivi.repondent();
  } else if (longue) {
    // Timed out after a long wait: asked again at once, so that a reader back later is still
    // heard as soon as it answers. A failure that came at once waits for the next key.
    sonder();
  }
}

void ping_recu(DBusPendingCall* p, void* donnees) {
  auto* s = static_cast<Sonde*>(donnees);
  if (DBusMessage* r = dbus_pending_call_steal_reply(p)) {
    // A reader gone from the bus holds no key any more.
    if (dbus_message_get_type(r) == DBUS_MESSAGE_TYPE_ERROR && !dbus_message_is_error(r, DBUS_ERROR_SERVICE_UNKNOWN) &&
        !dbus_message_is_error(r, DBUS_ERROR_NAME_HAS_NO_OWNER))
      s->echec = true;
    dbus_message_unref(r);
  } else {
    s->echec = true;
  }
  dbus_pending_call_unref(p);
  sonde_avancee(s);
}

// The registry's listeners: a ping to each one's connection.
void ecouteurs_recus(DBusPendingCall* p, void* donnees) {
  auto* s = static_cast<Sonde*>(donnees);
  DBusMessage* r = dbus_pending_call_steal_reply(p);
  dbus_pending_call_unref(p);
  std::vector<std::string> lecteurs;
  DBusMessageIter it, liste, ecouteur;
  if (r == nullptr || dbus_message_get_type(r) != DBUS_MESSAGE_TYPE_METHOD_RETURN || !dbus_message_iter_init(r, &it) ||
      dbus_message_iter_get_arg_type(&it) != DBUS_TYPE_ARRAY) {
    s->echec = true;
  } else {
    dbus_message_iter_recurse(&it, &liste);
    while (dbus_message_iter_get_arg_type(&liste) == DBUS_TYPE_STRUCT) {
      dbus_message_iter_recurse(&liste, &ecouteur);
      if (dbus_message_iter_get_arg_type(&ecouteur) == DBUS_TYPE_STRING) {
        const char* nom = nullptr;
        dbus_message_iter_get_basic(&ecouteur, &nom);
        if (nom && std::find(lecteurs.begin(), lecteurs.end(), nom) == lecteurs.end()) lecteurs.emplace_back(nom);
      }
      dbus_message_iter_next(&liste);
    }
  }
  if (r) dbus_message_unref(r);
  s->restants += static_cast<int>(lecteurs.size());
  for (const std::string& nom : lecteurs) {
    DBusMessage* ping = dbus_message_new_method_call(nom.c_str(), "/", DBUS_INTERFACE_PEER, "Ping");
    DBusPendingCall* attente = nullptr;
    if (ping && dbus_connection_send_with_reply(s->bus, ping, &attente, DBUS_TIMEOUT_USE_DEFAULT) && attente) {
      dbus_pending_call_set_notify(attente, ping_recu, s, nullptr);
    } else {
      s->echec = true;
      --s->restants;
    }
    if (ping) dbus_message_unref(ping);
  }
  sonde_avancee(s);  // the list's own share
}

// Asks, without waiting, whether the readers answer again.
void sonder() {
  if (g_suivi.a_l_ecoute() || g_suivi.ont_repondu() || g_sonde) return;
  DBusConnection* bus = atspi_get_a11y_bus();
  if (bus == nullptr || !dbus_connection_get_is_connected(bus)) return;
  DBusMessage* m = dbus_message_new_method_call(REGISTRE, CHEMIN_CONTROLEUR, INTERFACE_CONTROLEUR, "GetKeystrokeListeners");
  DBusPendingCall* attente = nullptr;
  if (m && dbus_connection_send_with_reply(bus, m, &attente, DBUS_TIMEOUT_USE_DEFAULT) && attente) {
    g_sonde = true;
    dbus_pending_call_set_notify(attente, ecouteurs_recus, new Sonde{dbus_connection_ref(bus), g_suivi.periode(), Horloge::now()},
                                 nullptr);
  }
  if (m) dbus_message_unref(m);
}

// The key as the bridge tells it to the registry: (type, keysym, keycode, modifiers, time, text,
// whether the text is printable).
static_assert(VERR_NUM_ATSPI == 1u << ATSPI_MODIFIER_NUMLOCK);
DBusMessage* message_touche(const ToucheLecteur& touche) {
  DBusMessage* m = dbus_message_new_method_call(REGISTRE, CHEMIN_CONTROLEUR, INTERFACE_CONTROLEUR, "NotifyListenersSync");
  if (m == nullptr) return nullptr;
  const dbus_uint32_t genre = touche.appui ? 0 : 1;  // pressed, released
  const dbus_int32_t keysym = static_cast<dbus_int32_t>(touche.keysym);
  const dbus_int16_t code = static_cast<dbus_int16_t>(touche.code_materiel);
  const dbus_int16_t modificateurs = static_cast<dbus_int16_t>(modificateurs_atspi(touche.etat));
  const dbus_int32_t horodatage = static_cast<dbus_int32_t>(touche.horodatage);
  const char* texte = touche.texte.c_str();
  const gunichar c = g_utf8_validate(texte, -1, nullptr) ? g_utf8_get_char(texte) : 0;
  const dbus_bool_t imprimable = c != 0 && g_unichar_isprint(c);
  DBusMessageIter it, s;
  dbus_message_iter_init_append(m, &it);
  const bool ok = dbus_message_iter_open_container(&it, DBUS_TYPE_STRUCT, nullptr, &s) &&
                  dbus_message_iter_append_basic(&s, DBUS_TYPE_UINT32, &genre) &&
                  dbus_message_iter_append_basic(&s, DBUS_TYPE_INT32, &keysym) &&
                  dbus_message_iter_append_basic(&s, DBUS_TYPE_INT16, &code) &&
                  dbus_message_iter_append_basic(&s, DBUS_TYPE_INT16, &modificateurs) &&
                  dbus_message_iter_append_basic(&s, DBUS_TYPE_INT32, &horodatage) &&
                  dbus_message_iter_append_basic(&s, DBUS_TYPE_STRING, &texte) &&
                  dbus_message_iter_append_basic(&s, DBUS_TYPE_BOOLEAN, &imprimable) &&
                  dbus_message_iter_close_container(&it, &s);
  if (!ok) {
    dbus_message_unref(m);
    return nullptr;
  }
  return m;
}

// A key's call, which outlives the wait when the answer comes after the program's bound.
struct AppelTouche {
  bool finie = false;
  ReponseRegistre::Genre genre = ReponseRegistre::Genre::Aucune;
  Horloge::time_point recue;
};

void reponse_touche(DBusMessage* r, AppelTouche& a) {
  if (a.finie) return;
  a.finie = true;
  a.recue = Horloge::now();
  if (r == nullptr) return;
  if (dbus_message_get_type(r) == DBUS_MESSAGE_TYPE_METHOD_RETURN) {
    dbus_bool_t c = FALSE;
    const bool lue = dbus_message_get_args(r, nullptr, DBUS_TYPE_BOOLEAN, &c, DBUS_TYPE_INVALID);
    a.genre = lue && c ? ReponseRegistre::Genre::Consommee : ReponseRegistre::Genre::NonConsommee;
  } else if (!dbus_message_is_error(r, DBUS_ERROR_NO_REPLY)) {
    // An error is an answer too, but the lack of one is not.
    a.genre = ReponseRegistre::Genre::Erreur;
  }
  dbus_message_unref(r);
}

}  // namespace

SortTouche transmettre_au_registre(const ToucheLecteur& touche, bool ecoute, GMainContext* contexte) {
  if (g_suivi.noter(touche))
    std::fputs("Lecteur d'écran de nouveau à l'écoute : chaque touche lui est d'abord transmise.\n", stderr);
  if (!ecoute) return SortTouche::Programme;
  if (!g_suivi.a_l_ecoute()) {
    sonder();
    // Passed by: a reader's command still goes to the readers, any other key straight here.
    if (!g_suivi.pour_les_lecteurs()) return SortTouche::Programme;
  }
  DBusConnection* bus = atspi_get_a11y_bus();
  if (bus == nullptr || !dbus_connection_get_is_connected(bus)) return SortTouche::Programme;
  DBusMessage* m = message_touche(touche);
  if (m == nullptr) return SortTouche::Programme;
  DBusPendingCall* attente = nullptr;
  const Horloge::time_point envoi = Horloge::now();
  const bool envoye = dbus_connection_send_with_reply(bus, m, &attente, DBUS_TIMEOUT_USE_DEFAULT) && attente;
  dbus_message_unref(m);
  if (!envoye) return SortTouche::Programme;
  auto* a = new AppelTouche;
  dbus_pending_call_set_notify(
      attente, [](DBusPendingCall* p, void* d) { reponse_touche(dbus_pending_call_steal_reply(p), *static_cast<AppelTouche*>(d)); },
      a, [](void* d) { delete static_cast<AppelTouche*>(d); });
  if (dbus_pending_call_get_completed(attente)) reponse_touche(dbus_pending_call_steal_reply(attente), *a);
  bool expiree = false;
  GSource* borne = g_timeout_source_new(static_cast<guint>(ATTENTE_MAXIMALE.count()));
  g_source_set_callback(
      borne, [](gpointer d) -> gboolean {
        *static_cast<bool*>(d) = true;
        return G_SOURCE_REMOVE;
      },
      &expiree, nullptr);
  g_source_attach(borne, contexte);
  while (!a->finie && !expiree) g_main_context_iteration(contexte, TRUE);
  g_source_destroy(borne);
  g_source_unref(borne);
  ReponseRegistre reponse;
  reponse.genre = a->finie ? a->genre : ReponseRegistre::Genre::Aucune;
  reponse.delai = std::chrono::duration_cast<std::chrono::milliseconds>((a->finie ? a->recue : Horloge::now()) - envoi);
  // Left to end by itself when unanswered: its record goes with it.
  dbus_pending_call_unref(attente);
  const unsigned periode = g_suivi.periode();
  const SortTouche sort = g_suivi.juger(touche, reponse);
  const auto dixiemes = (reponse.delai.count() + 50) / 100;
  const std::string duree = std::to_string(dixiemes / 10) + "," + std::to_string(dixiemes % 10) + " s";
  // A key left uncertain passes the readers by (again): said with the wait it cost.
  if (g_suivi.periode() != periode) {
    taire(((reponse.genre == ReponseRegistre::Genre::Aucune ? "pas de réponse du registre en "
                                                            : "le registre a cessé de l'attendre, réponse en ") +
           duree)
              .c_str());
  }
  return sort;
}

bool prendre_alerte_lecteurs_lents() { return g_suivi.prendre_alerte(); }

bool prendre_retour_lecteurs() { return g_suivi.prendre_retour(); }

#endif  // _WIN32
