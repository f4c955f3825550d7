#include "app/kit/champs.hpp"

#include <imgui_internal.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <type_traits>
#include <utility>

#include "app/kit/actions_saisie.hpp"
#include "app/kit/clavier.hpp"
#include "app/kit/disposition.hpp"
#include "app/kit/interne.hpp"
#include "app/kit/saisie.hpp"
#include "app/kit/textes.hpp"
#include "app/kit/theme.hpp"
#include "noyau/affichage/format.hpp"
#include "noyau/affichage/nombres_tapes.hpp"
#include "noyau/modele/modele.hpp"
#include "noyau/modele/noms.hpp"
#include "noyau/suivi/financeurs.hpp"
#include "noyau/texte/unicode.hpp"

using namespace kit_interne;

bool texte_date_invalide(std::string_view texte) {
  const std::string_view t = sans_espaces_autour(texte);
  return !t.empty() && !lire_date(t);
}

// ---- Free-text warning ------------------------------------------------------------------

std::vector<std::string_view> avertissements_texte_libre(std::string_view texte) {
  // Wording that gives away a diagnosis, a birth date or a social-security mention; compared
  // as plain substrings of the lower-cased text, so they match inside longer words too.
  static constexpr std::string_view MOTS[] = {
      "né le",      "née le",       "diagnostic",  "patient m.", "patiente mme",
      "patient mme", "atteint de", "atteinte de", "n° ss",      "sécurité sociale",
  };
  std::vector<std::string_view> lignes;
  if (texte.empty()) return lignes;
  if (contient_numero_secu(texte)) lignes.push_back(AVERTISSEMENT_NUMERO_SECU);
  const std::string bas = minuscules(texte);
  for (std::string_view mot : MOTS) {
    if (bas.find(mot) != std::string::npos) {
      lignes.push_back(AVERTISSEMENT_DIAGNOSTIC);
      break;
    }
  }
  return lignes;
}

void avertir_texte_libre(std::string_view texte) {
  // Told to readers as each line shows, as a sighted user sees it come while typing.
  for (std::string_view ligne : avertissements_texte_libre(texte)) {
    message_refus(ligne, police(Famille::Proportionnelle, 12.5f));
  }
}

void message_refus(std::string_view texte, ImFont* police) {
  // Said by its field as the focus reaches it: a line of text.
  if (refus_dit_par_son_champ(texte)) {
    texte_colore(texte, palette().erreur, police);
    return;
  }
  // A notification named by its text: readers say it once as it shows, its line in view or
  // scrolled out of it (they read the lines of a notification only while they show).
  GroupeAccessible annonce(RoleAccessible::BarreMessage, texte);
  texte_colore(texte, palette().erreur, police);
  annonce.fermer();
}

void forme_attendue(std::string_view forme) { ligne_sous_champ("Forme attendue : " + std::string(forme)); }

std::string ligne_date_refusee(std::string_view texte, std::string_view forme) {
  if (date_inexistante(sans_espaces_autour(texte))) return "Cette date n'existe pas";
  return "Forme attendue : " + std::string(forme);
}

std::string raison_date_refusee(std::string_view texte) {
  return date_inexistante(sans_espaces_autour(texte)) ? "cette date n'existe pas" : std::string();
}

void ligne_sous_champ(std::string_view texte) {
  // A line floating over the page rather than a line of the layout: the page does not move when it
  // comes and goes, so a click on a button below, which leaves the field, lands where it was aimed.
  // Placed once the frame is drawn, where it covers nothing (the next row of a form).
  kit_interne::montrer_ligne_sous_champ(texte, police(StyleTexte::Petit), palette().erreur, palette().fond);
}

// ---- Fields -----------------------------------------------------------------------------

namespace {

// The refusal of the next text field drawn (see `refuser_champ_suivant`), taken by it.
std::string& refus_en_attente() {
  thread_local std::string refus;
  return refus;
}

std::string prendre_refus() {
  std::string refus = std::exchange(refus_en_attente(), {});
  kit_interne::noter_erreur_du_champ(refus);
  return refus;
}

// The record of a text field just drawn: named by `nom` when given, else by the label before
// it on its line, else by its hint; its value is its text, its hint said apart from it. A
// refused field (`erreur` given) is invalid, with its error as its description (in place of
// `description`).
void noter_champ_texte(ImGuiID id, std::string_view nom, std::string_view indice, std::string_view texte,
                       uint32_t etats, bool lecture_seule = false, std::string_view erreur = {},
                       std::string_view description = {}) {
  if (!enregistrement_accessible()) return;
  ElementAccessible e;
  e.role = RoleAccessible::ChampTexte;
  e.id = id;
  e.nom = nom;
  e.indice = indice;
  e.valeur = texte;
  e.description = erreur.empty() ? description : erreur;
  e.etats = etats | etat_accessible::Focalisable | (lecture_seule ? etat_accessible::LectureSeule : 0u) |
            (erreur.empty() ? 0u : etat_accessible::Invalide);
  e.actions = bit_action(GenreAction::Focaliser) | (lecture_seule ? 0 : bit_action(GenreAction::SaisirTexte));
  noter_accessible(e);
}

// The toolkit's single-line text field (with a hint when given) with the record of a field and
// the requests of readers: a new text is taken as typed text. `indice_lu`: the hint as readers
// hear it.
Interaction champ_toolkit(const char* etiquette, const char* indice, std::string& texte, ImGuiInputTextFlags options,
                          std::string_view indice_lu) {
  const std::string refus = prendre_refus();
  const ImGuiID id = accessibilite_concernee() ? ImGui::GetID(etiquette) : 0;
  const bool lecture_seule = (options & ImGuiInputTextFlags_ReadOnly) != 0;
  const auto d = demande_accessible(id);
  const bool remplace = !lecture_seule && remplacer_texte_accessible(d, id);
  if (remplace) texte.assign(d->texte.view());
  const bool modifie = indice != nullptr ? ImGui::InputTextWithHint(etiquette, indice, &texte, options)
                                         : ImGui::InputText(etiquette, &texte, options);
  (void)controle_clavier(true);
  if (!refus.empty()) noter_champ_refuse();
  Interaction r = interaction_element(false);
  r.modifie = modifie || remplace;
  noter_champ_texte(id, texte_visible(etiquette), indice_lu, texte, 0u, lecture_seule, refus);
  return r;
}

}  // namespace

// ---- Fields that read their text as a value ---------------------------------------------
//
// A date, a birth, a whole number and an amount are one kind of field: a text the user types,
// read as the field's value. One rule serves them all, here, with what each keeps between its
// drawings in its record (app/kit/saisie.hpp): the text shown, the value it was made for, the
// value the typing started from, where the keyboard stood, whether it was refused. What differs
// is said by each kind (`SorteDate`, `SorteNaissance`, `SorteEntier`, `SorteMontant`): how the
// value is written and read, whether a blank text clears it, and when the value is taken.

namespace {

// What a text reads as, for a kind of field.
enum class Lecture : uint8_t { Valeur, Blanc, Illisible };
template <class V>
struct TexteLu {
  Lecture lecture = Lecture::Blanc;
  V valeur{};
  std::string ligne;   // the red line under the field, when it does not read
  std::string raison;  // why, for the message bar, when the form alone would not tell
};

// A value kept in the record, as bytes that only its kind reads back.
template <class V>
std::string octets(const V& v) {
  static_assert(std::is_trivially_copyable_v<V>);
  std::string s(sizeof(V), '\0');
  std::memcpy(s.data(), &v, sizeof(V));
  return s;
}
template <class V>
std::optional<V> depuis_octets(const std::string& s) {
  if (s.size() != sizeof(V)) return std::nullopt;
  V v;
  std::memcpy(&v, s.data(), sizeof(V));
  return v;
}

bool blanc(std::string_view texte) { return sans_espaces_autour(texte).empty(); }

// What the message bar says of a number left unread besides its expected form: an ambiguous
// writing ("3.000" where 0 to 500 is asked) gets its readings, as under the field, since the form
// alone would not tell why a number was refused.
std::string raison_du_refus(std::string_view erreur) {
  constexpr std::string_view AMBIGUE = "Écriture ambiguë";
  if (!erreur.starts_with(AMBIGUE)) return {};
  return "écriture ambiguë" + std::string(erreur.substr(AMBIGUE.size()));
}

// A date's or a birth's text: blank (no value), the value, or why it does not read (a day that
// does not exist, else the form expected).
template <class V, class Lire>
TexteLu<std::optional<V>> lire_comme_date(std::string_view texte, std::string_view forme, Lire lire) {
  TexteLu<std::optional<V>> r;
  const std::string_view t = sans_espaces_autour(texte);
  if (t.empty()) return r;
  if (std::optional<V> v = lire(t)) {
    r.lecture = Lecture::Valeur;
    r.valeur = std::move(v);
    return r;
  }
  r.lecture = Lecture::Illisible;
  r.ligne = ligne_date_refusee(t, forme);
  r.raison = raison_date_refusee(t);
  return r;
}

// A number's text: blank, the number, or the reader's error (an ambiguous writing's readings said
// in the message bar too).
template <class V, class Lire>
TexteLu<V> lire_comme_nombre(std::string_view texte, Lire lire) {
  TexteLu<V> r;
  if (blanc(texte)) return r;
  const Resultat<V> lu = lire(texte);
  if (lu) {
    r.lecture = Lecture::Valeur;
    r.valeur = *lu;
    return r;
  }
  r.lecture = Lecture::Illisible;
  r.ligne = lu.erreur();
  r.raison = raison_du_refus(lu.erreur());
  return r;
}

struct SorteDate {
  using Valeur = std::optional<Date>;
  bool blanc_efface = true;  // a blank text clears the date (a date always present: dropped)
  // A text that reads is never reformatted: "2024-03-05" stays as typed until the date changes.
  static constexpr bool ECRIT_AU_REPOS = false;
  std::string_view forme = FORME_DATE;
  std::string ecrire(const Valeur& v) const { return v ? format_date(*v) : std::string(); }
  TexteLu<Valeur> lire(std::string_view texte) const { return lire_comme_date<Date>(texte, forme, lire_date); }
};

struct SorteNaissance {
  using Valeur = std::optional<Naissance>;
  bool blanc_efface = true;
  static constexpr bool ECRIT_AU_REPOS = false;
  int32_t annee_max = 0;
  std::string_view forme = FORME_NAISSANCE;
  std::string ecrire(const Valeur& v) const {
    if (!v) return {};
    return v->genre == GenreNaissance::Annee ? std::to_string(v->annee) : format_date(v->date);
  }
  TexteLu<Valeur> lire(std::string_view texte) const {
    return lire_comme_date<Naissance>(texte, forme, [this](std::string_view t) { return lire_naissance(t, annee_max); });
  }
};

struct SorteEntier {
  using Valeur = int64_t;
  bool blanc_efface = false;  // a blank text is dropped: the number stays
  // At rest (not edited), the value is shown the French way, whatever was typed for it.
  static constexpr bool ECRIT_AU_REPOS = true;
  int64_t min = 0;
  int64_t max = 0;
  std::string forme;
  std::string ecrire(const Valeur& v) const { return std::to_string(v); }
  TexteLu<Valeur> lire(std::string_view texte) const {
    return lire_comme_nombre<int64_t>(texte, [this](std::string_view t) { return lire_entier(t, min, max); });
  }
};

struct SorteMontant {
  using Valeur = double;
  bool blanc_efface = false;
  static constexpr bool ECRIT_AU_REPOS = true;
  std::string_view forme = FORME_MONTANT;
  std::string ecrire(const Valeur& v) const { return texte_montant(v); }
  TexteLu<Valeur> lire(std::string_view texte) const { return lire_comme_nombre<double>(texte, lire_montant); }
};

template <class V>
bool meme_valeur(const V& a, const V& b) {
  if constexpr (std::is_same_v<V, double>) {
    return a == b || (std::isnan(a) && std::isnan(b));
  } else {
    return a == b;
  }
}

// How a field of some kind is drawn and when it takes its value.
struct FormeChamp {
  ImGuiID element = 0;          // the toolkit item
  const char* etiquette = "";   // its label, under the current ID stack
  const char* indice = nullptr; // the hint shown while empty
  std::string_view indice_lu;   // the hint as readers hear it
  std::string_view nom;         // its caption: messages, and its name for readers
  float largeur = 124.f;
  bool selection_entiere = false;  // a click selects the whole text (numbers)
  // Taken as typed, or only as the typing ends (Return, Tab, the field left, a reader's new text,
  // an action that ends it).
  bool en_tapant = true;
  Portee portee = Portee::Dossier;
};

struct IssueChamp {
  bool change = false;
  Interaction reponse;
  bool focus_garde = false;  // the typing ended with the keyboard staying on the field
  std::string avant;         // the value before the one taken this frame (its bytes)
};

// The pointer was pressed on a control that asks an action (app/kit/actions_saisie.hpp) and is
// down still or was released in this frame.
bool pression_sur_une_action() {
  const ImGuiIO& io = ImGui::GetIO();
  if (!io.MouseDown[ImGuiMouseButton_Left] && !io.MouseReleased[ImGuiMouseButton_Left]) return false;
  return controle_d_action_en(io.MouseClickedPos[ImGuiMouseButton_Left]).has_value();
}

// The one rule of every field that reads its text, at each drawing.
template <class G>
IssueChamp champ_lu(const G& sorte, const FormeChamp& f, typename G::Valeur& valeur) {
  using V = typename G::Valeur;
  bool suivie = false;
  SaisieEnCours& s = saisie_a_dessiner(f.element, suivie);
  // 1. The text: the record's while the value is the one it was made for; a value the caller
  // changed replaces whatever was typed.
  const std::optional<V> pour = suivie ? depuis_octets<V>(s.pour) : std::nullopt;
  const bool garde = pour && meme_valeur(*pour, valeur);
  if (!garde) {
    // The toolkit keeps its own copy of a text being edited: it lets it go and takes the new text at
    // the next frame, the field keeping the keyboard (what was typed gave way, the field did not).
    if (suivie && GImGui->ActiveId == f.element) {
      ImGui::ClearActiveID();
      ImGui::ActivateItem(f.element);
    }
    s.texte = sorte.ecrire(valeur);
    s.depart = octets(valeur);
    s.erreur.clear();
    s.etat = EtatSaisie::EnCours;
    s.tenue = TenueSaisie::Libre;
  }
  std::string texte = s.texte;
  bool refusee = s.etat == EtatSaisie::Refusee && s.erreur.empty();
  std::string erreur_ecran = s.erreur;
  TenueSaisie tenue = s.tenue;
  V depart = depuis_octets<V>(s.depart).value_or(valeur);
  const bool invalide_avant = sorte.lire(texte).lecture == Lecture::Illisible;

  // 2. The field, red while its text does not read or its screen refused what it took.
  const Palette& p = palette();
  AvecPolice police_corps(police(StyleTexte::Corps));
  const float marge_y = std::max(0.f, (28.f - ImGui::GetFontSize()) * 0.5f);
  ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(ImGui::GetStyle().FramePadding.x, marge_y));
  ImGui::PushStyleColor(ImGuiCol_Text, invalide_avant || !erreur_ecran.empty() ? p.erreur : p.encre);
  ImGui::SetNextItemWidth(f.largeur);
  const ImGuiID champ = accessibilite_concernee() ? f.element : 0;
  const auto d = demande_accessible(champ);
  // A reader's new text, typed at once.
  const bool remplace = remplacer_texte_accessible(d, champ);
  if (remplace) texte.assign(d->texte.view());
  const ImGuiInputTextFlags options = f.selection_entiere ? ImGuiInputTextFlags_AutoSelectAll : 0;
  const bool modifie = (f.indice != nullptr ? ImGui::InputTextWithHint(f.etiquette, f.indice, &texte, options)
                                            : ImGui::InputText(f.etiquette, &texte, options)) ||
                       remplace;
  (void)controle_clavier(true);
  ImGui::PopStyleColor();
  ImGui::PopStyleVar();

  IssueChamp r;
  r.reponse = interaction_element(false);
  r.reponse.modifie = r.reponse.modifie || remplace;
  r.avant = octets(valeur);
  // Typed again: a refusal of the text before is answered.
  if (modifie) {
    refusee = false;
    erreur_ecran.clear();
  }
  TexteLu<V> lu = sorte.lire(texte);
  // An end asked by an action: as Tab would, the keyboard staying (the dossier's typing, which
  // the action waits for), or as a click elsewhere would (a screen's typing before a reader's
  // press: it never stops the press).
  const FinDemandee demandee = fin_de_saisie_demandee(f.element);
  const bool forcee = demandee == FinDemandee::Garder;
  // An action ended the typings since the last drawing (app/coquille/actions.hpp).
  const bool fin_action = s.fins != fins_de_saisies();

  // 3. Where the keyboard stands. The toolkit tells the field left when its editing stops; the
  // focus may also leave it for a control drawn after it in the same frame (Tab), which the
  // toolkit tells as nothing: the record's keyboard of the last drawing tells it.
  const bool actif = r.reponse.actif;
  const bool focalise = actif || GImGui->NavId == f.element;
  const bool entree = r.reponse.entree;
  const bool lache = suivie && ((r.reponse.desactive && !entree) || (s.actif && !actif && !r.reponse.desactive) ||
                                (s.focalise && !focalise && !entree));
  // A press of the pointer on a control that asks an action, with a typing under way here in any
  // state (edited, refused, kept through a question): the typing waits for that action, which ends
  // it by its own rule.
  const bool presse_une_action = pression_sur_une_action();
  bool quitte = demandee == FinDemandee::Quitter;
  if (lache) {
    // Not left: a question or the lock screen took the keyboard, or the pointer pressed a control
    // whose action ends the typing by its own rule: the typing waits, as it is, for what comes.
    if (modale_tient_le_clavier())
      tenue = TenueSaisie::Question;
    else if (presse_une_action)
      tenue = TenueSaisie::Action;
    else
      quitte = true;
  } else if (tenue != TenueSaisie::Libre) {
    const ImGuiIO& io = ImGui::GetIO();
    if (actif || focalise || forcee) {
      tenue = TenueSaisie::Libre;  // edited again, focused again, or ended by its action
    } else if (tenue == TenueSaisie::Question && !modale_tient_le_clavier()) {
      tenue = TenueSaisie::Libre;  // the question went: the typing stays as it was until left
    } else if (tenue == TenueSaisie::Action && fin_action) {
      tenue = TenueSaisie::Libre;  // the action pressed was served: what it made of the typing stands
    } else if (tenue == TenueSaisie::Action && !io.MouseDown[ImGuiMouseButton_Left] &&
               !io.MouseReleased[ImGuiMouseButton_Left]) {
      // The press asked nothing of its control (released elsewhere, or its action not served
      // here): the field was left by that click.
      tenue = TenueSaisie::Libre;
      quitte = true;
    }
  } else if (s.en_cours && !focalise && !modale_tient_le_clavier() && ImGui::IsMouseClicked(ImGuiMouseButton_Left) &&
             !ImGui::IsItemHovered()) {
    // A typing kept while the field lost the keyboard (a question cancelled): a click elsewhere
    // leaves it, a press on an action's control holds it for that action.
    if (presse_une_action)
      tenue = TenueSaisie::Action;
    else
      quitte = true;
  }
  // Left for another control: by a click, or ended before a reader's press on another control.
  const bool par_clic = quitte && !entree &&
                        (ImGui::IsAnyMouseDown() || ImGui::IsMouseReleased(ImGuiMouseButton_Left) ||
                         demandee == FinDemandee::Quitter);
  const bool tenu = actif || focalise || tenue != TenueSaisie::Libre;
  // Left while the toolkit still edits it (a reader's press elsewhere ends a screen's typing so):
  // its own copy of the text goes with the typing.
  if (quitte && GImGui->ActiveId == f.element) ImGui::ClearActiveID();

  // The typing's starting point: the value while nothing is typed (moved below by every end of a
  // typing that takes the value).
  if (!s.en_cours && !tenu) depart = valeur;
  const auto prendre = [&](const V& v) {
    if (meme_valeur(v, valeur)) return;
    valeur = v;
    r.change = true;
  };
  const auto noter_rejet = [&](const std::string& tape, const TexteLu<V>& l) {
    noter_saisie_rejetee(f.nom, tape, sorte.forme, l.raison, f.element, sorte.ecrire(valeur));
  };
  // Back to the value's text, a text typed noted as not taken (a stored value out of range, left as
  // it was shown, was not typed).
  const auto rendre = [&](const TexteLu<V>& l) {
    const std::string tape = std::exchange(texte, sorte.ecrire(valeur));
    if (l.lecture == Lecture::Illisible && tape != texte) noter_rejet(tape, l);
  };

  // 4. What is taken, and what goes back. A text that does not read never leaves anything of
  // itself in what the field edits: as soon as it stops reading, the value goes back to where its
  // typing started ("31/12/2" read as the year 2 on the way to "31/12/2O26" is not kept), whatever
  // the field's kind and whose value it is.
  // (A reader's new text is typed text: it ends a typing whose value is taken at its end.)
  const bool fin = quitte || entree || forcee || (remplace && !f.en_tapant);
  std::string ligne;
  if (!erreur_ecran.empty()) {
    // What the field took and its screen refused: kept, marked, until typed again or left.
    if ((quitte || (!focalise && tenue == TenueSaisie::Libre && !modale_tient_le_clavier())) && !entree) {
      texte = sorte.ecrire(valeur);
      erreur_ecran.clear();
    }
  } else if (refusee) {
    // Refused as an action ended it: kept as typed, marked, whatever window takes the keyboard
    // meanwhile, until typed again; left, it goes back, noted as not taken, as a text left by Tab.
    if (quitte) {
      rendre(lu);
      refusee = false;
    } else if (lu.lecture == Lecture::Illisible) {
      ligne = lu.ligne;
    }
  } else {
    if (f.en_tapant && modifie) {
      if (lu.lecture == Lecture::Valeur) {
        // The text it was shown with at the start (typed back as it was) gives that value, to
        // the last digit.
        prendre(texte == sorte.ecrire(depart) ? depart : lu.valeur);
      } else if (lu.lecture == Lecture::Blanc && sorte.blanc_efface) {
        prendre(V{});
      } else {
        prendre(depart);
      }
    }
    if (fin) {
      if (lu.lecture == Lecture::Illisible) {
        if (forcee && !quitte) {
          // Ended by an action with the keyboard staying here: the text stays as typed, marked, to
          // be put right; the action's rule says what comes of it.
          refusee = true;
          ligne = lu.ligne;
        } else {
          prendre(depart);
          rendre(lu);
        }
      } else if (lu.lecture == Lecture::Valeur) {
        prendre(lu.valeur);
        r.focus_garde = r.change && !par_clic;
      } else if (sorte.blanc_efface) {
        prendre(V{});
        r.focus_garde = r.change && !par_clic;
      } else {
        texte = sorte.ecrire(valeur);  // a blank number is dropped
      }
    } else if (lu.lecture == Lecture::Illisible && (tenu || texte != sorte.ecrire(valeur))) {
      // (A stored value out of range, shown red as it is, says why only while in hand.)
      ligne = lu.ligne;
    }
  }
  // Every end of a typing that takes the value (Return, Tab, a click away, a reader's new text, an
  // end asked by an action, an action that took the dossier's value as it stood) makes that value
  // the start of the next typing: a text that stops reading later gives back what was confirmed.
  lu = sorte.lire(texte);
  const bool pris = (fin || remplace || forcee || (fin_action && f.portee == Portee::Dossier)) && !refusee &&
                    erreur_ecran.empty() && lu.lecture != Lecture::Illisible;
  if (pris || (!s.en_cours && !tenu)) depart = valeur;

  // 5. What readers get: the field invalid while its text does not read (or its screen refused
  // it), with the reason as its description, said as the field says it.
  std::string refus = prendre_refus();
  if (refus.empty() && !erreur_ecran.empty()) refus = erreur_ecran;
  if (refus.empty() && lu.lecture == Lecture::Illisible) refus = lu.ligne;
  if (!refus.empty()) {
    kit_interne::noter_erreur_du_champ(refus);
    noter_champ_refuse();
  }
  noter_champ_texte(champ, f.nom, f.indice_lu, texte, 0u, false, refus);
  if (!ligne.empty()) ligne_sous_champ(ligne);

  // 6. The record: what the field shows and the dossier does not hold yet is a typing under way.
  const bool tient_la_valeur = texte == sorte.ecrire(valeur) ||
                               (lu.lecture == Lecture::Valeur && meme_valeur(lu.valeur, valeur)) ||
                               (lu.lecture == Lecture::Blanc && (!sorte.blanc_efface || meme_valeur(valeur, V{})));
  const bool en_cours = !tient_la_valeur || !erreur_ecran.empty();
  if (G::ECRIT_AU_REPOS && !en_cours && !actif && tenue == TenueSaisie::Libre) texte = sorte.ecrire(valeur);
  s.texte = std::move(texte);
  s.pour = octets(valeur);
  s.depart = octets(depart);
  s.erreur = std::move(erreur_ecran);
  s.focalise = focalise;
  s.actif = actif;
  s.tenue = en_cours ? tenue : TenueSaisie::Libre;
  s.fins = fins_de_saisies();
  s.champ.assign(f.nom);
  s.forme.assign(sorte.forme);
  s.raison = lu.lecture == Lecture::Illisible ? lu.raison : std::string();
  s.donnee = f.portee == Portee::Dossier;
  s.lisible = s.erreur.empty() && lu.lecture != Lecture::Illisible;
  s.etat = refusee || !s.erreur.empty() ? EtatSaisie::Refusee : EtatSaisie::EnCours;
  noter_saisie(s, en_cours);
  champ_montre(f.element, sorte.ecrire(valeur));
  return r;
}

ResultatChampDate champ_date_id(ImGuiID cle, std::optional<Date>& date, std::string_view nom, PriseDate prise,
                                Portee portee, bool obligatoire = false) {
  ImGui::PushOverrideID(cle);
  FormeChamp f;
  f.element = ImGui::GetID("##date");
  f.etiquette = "##date";
  f.indice = "jj/mm/aaaa";
  f.indice_lu = "jj/mm/aaaa";
  f.nom = nom;
  f.en_tapant = prise == PriseDate::EnTapant;
  f.portee = portee;
  SorteDate sorte;
  sorte.blanc_efface = !obligatoire;
  const IssueChamp issue = champ_lu(sorte, f, date);
  ImGui::PopID();
  ResultatChampDate r;
  r.change = issue.change;
  r.reponse = issue.reponse;
  r.id = f.element;
  r.cle = cle;
  r.focus_garde = issue.focus_garde;
  r.avant = depuis_octets<std::optional<Date>>(issue.avant).value_or(std::nullopt);
  return r;
}

}  // namespace

void garder_date_refusee(const ResultatChampDate& r, std::string_view erreur) {
  // The caller keeps the date it had: the text typed stays shown over it, refused, from now on (a
  // message that holds while the field shows that text holds from this frame).
  garder_saisie_refusee(r.id, octets(r.avant), erreur);
}

namespace {

ImGuiID cle_date(std::string_view id) {
  ImGui::PushID(id.data(), id.data() + id.size());
  const ImGuiID cle = ImGui::GetID("champ-date");
  ImGui::PopID();
  return cle;
}

ImGuiID cle_date(std::string_view id, uint32_t enregistrement) {
  ImGui::PushID(id.data(), id.data() + id.size());
  ImGui::PushID(static_cast<int>(enregistrement));
  const ImGuiID cle = ImGui::GetID("champ-date");
  ImGui::PopID();
  ImGui::PopID();
  return cle;
}

ImGuiID cle_date(std::string_view id, uint32_t enregistrement, std::optional<uint32_t> second) {
  ImGui::PushID(id.data(), id.data() + id.size());
  ImGui::PushID(static_cast<int>(enregistrement));
  ImGui::PushID(second ? static_cast<int>(*second) : -1);
  ImGui::PushID(second ? 1 : 0);
  const ImGuiID cle = ImGui::GetID("champ-date");
  ImGui::PopID();
  ImGui::PopID();
  ImGui::PopID();
  ImGui::PopID();
  return cle;
}

// A date always present: a blank text is dropped, as a number's is.
ResultatChampDate champ_date_obligatoire(ImGuiID cle, Date& date, std::string_view nom, PriseDate prise,
                                         Portee portee) {
  std::optional<Date> saisie = date;
  ResultatChampDate r = champ_date_id(cle, saisie, nom, prise, portee, true);
  if (saisie) date = *saisie;
  return r;
}

}  // namespace

ResultatChampDate champ_date(std::string_view id, std::optional<Date>& date, std::string_view nom, PriseDate prise,
                             Portee portee) {
  return champ_date_id(cle_date(id), date, nom, prise, portee);
}

ResultatChampDate champ_date(std::string_view id, uint32_t enregistrement, std::optional<Date>& date,
                             std::string_view nom, PriseDate prise, Portee portee) {
  return champ_date_id(cle_date(id, enregistrement), date, nom, prise, portee);
}

ResultatChampDate champ_date(std::string_view id, uint32_t enregistrement, std::optional<uint32_t> second,
                             std::optional<Date>& date, std::string_view nom, PriseDate prise, Portee portee) {
  return champ_date_id(cle_date(id, enregistrement, second), date, nom, prise, portee);
}

ResultatChampDate champ_date(std::string_view id, Date& date, std::string_view nom, PriseDate prise, Portee portee) {
  return champ_date_obligatoire(cle_date(id), date, nom, prise, portee);
}

ResultatChampDate champ_date(std::string_view id, uint32_t enregistrement, Date& date, std::string_view nom,
                             PriseDate prise, Portee portee) {
  return champ_date_obligatoire(cle_date(id, enregistrement), date, nom, prise, portee);
}

ResultatChampDate champ_date(std::string_view id, uint32_t enregistrement, std::optional<uint32_t> second, Date& date,
                             std::string_view nom, PriseDate prise, Portee portee) {
  return champ_date_obligatoire(cle_date(id, enregistrement, second), date, nom, prise, portee);
}

bool champ_naissance(uint32_t personne, std::optional<Naissance>& naissance, int32_t annee_max, Portee portee) {
  ImGui::PushID("naissance");
  pousser_id("personne-", personne);
  FormeChamp f;
  f.element = ImGui::GetID("##naissance");
  f.etiquette = "##naissance";
  f.indice = "jj/mm/aaaa";
  f.indice_lu = "jj/mm/aaaa";
  f.nom = "Naissance";
  f.portee = portee;
  SorteNaissance sorte;
  sorte.annee_max = annee_max;
  const IssueChamp issue = champ_lu(sorte, f, naissance);
  ImGui::PopID();
  ImGui::PopID();
  return issue.change;
}

// ---- Number fields ----------------------------------------------------------------------

namespace {

// A number field's form: its whole text selected as it takes the keyboard. `etiquette` outlives it.
FormeChamp forme_nombre(const std::string& etiquette, std::string_view nom, float largeur, Portee portee) {
  FormeChamp f;
  f.element = ImGui::GetID(etiquette.c_str());
  f.etiquette = etiquette.c_str();
  f.nom = nom;
  f.largeur = largeur;
  f.selection_entiere = true;
  f.portee = portee;
  return f;
}

ResultatChampNombre resultat_nombre(const IssueChamp& issue) {
  ResultatChampNombre r;
  r.change = issue.change;
  r.reponse = issue.reponse;
  return r;
}

ResultatChampNombre champ_entier_64(std::string_view id, int64_t& valeur, int64_t min, int64_t max, float largeur,
                                    std::string_view nom, Portee portee) {
  const std::string etiquette = "##" + std::string(id);
  FormeChamp f = forme_nombre(etiquette, nom, largeur, portee);
  f.en_tapant = false;
  SorteEntier sorte;
  sorte.min = min;
  sorte.max = max;
  sorte.forme = forme_entier(min, max);
  return resultat_nombre(champ_lu(sorte, f, valeur));
}

}  // namespace

ResultatChampNombre champ_montant(std::string_view id, double& montant, std::string_view nom, float largeur,
                                  Portee portee) {
  const std::string etiquette = "##" + std::string(id);
  FormeChamp f = forme_nombre(etiquette, nom, largeur, portee);
  return resultat_nombre(champ_lu(SorteMontant{}, f, montant));
}

ResultatChampNombre champ_entier(std::string_view id, int32_t& valeur, int32_t min, int32_t max, float largeur,
                                 std::string_view nom, Portee portee) {
  int64_t v = valeur;
  const ResultatChampNombre r = champ_entier_64(id, v, min, max, largeur, nom, portee);
  valeur = static_cast<int32_t>(v);
  return r;
}

ResultatChampNombre champ_entier(std::string_view id, uint32_t& valeur, uint32_t min, uint32_t max, float largeur,
                                 std::string_view nom, Portee portee) {
  int64_t v = valeur;
  const ResultatChampNombre r = champ_entier_64(id, v, min, max, largeur, nom, portee);
  valeur = static_cast<uint32_t>(v);
  return r;
}

// ---- Other fields -----------------------------------------------------------------------

namespace {

Interaction champ_a_indice(std::string_view id, std::string& texte, float largeur, std::string_view indice,
                           std::string_view indice_lu, float hauteur) {
  AvecPolice p(police(StyleTexte::Corps));
  const float marge_y = std::max(0.f, (hauteur - ImGui::GetFontSize()) * 0.5f);
  ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(ImGui::GetStyle().FramePadding.x, marge_y));
  // A hint longer than the field would be cut: the field is then as wide as its hint.
  const float pour_indice =
      std::ceil(largeur_texte(ImGui::GetFont(), ImGui::GetFontSize(), indice)) + 2.f * ImGui::GetStyle().FramePadding.x;
  ImGui::SetNextItemWidth(largeur > 0.f ? std::max(largeur, pour_indice) : largeur);
  const std::string etiquette = "##" + std::string(id);
  const std::string indice_texte(indice);
  Interaction r = champ_toolkit(etiquette.c_str(), indice_texte.c_str(), texte, 0, indice_lu);
  ImGui::PopStyleVar();
  return r;
}

}  // namespace

Interaction champ_texte_indice(std::string_view id, std::string& texte, float largeur, std::string_view indice,
                               float hauteur) {
  return champ_a_indice(id, texte, largeur, indice, indice, hauteur);
}

Interaction champ_texte_exemple(std::string_view id, std::string& texte, float largeur, std::string_view exemple,
                                float hauteur) {
  return champ_a_indice(id, texte, largeur, exemple, indice_exemple(exemple), hauteur);
}

void refuser_champ_suivant(std::string_view erreur) { refus_en_attente().assign(erreur); }

std::string kit_interne::prendre_refus_suivant() { return prendre_refus(); }

bool champ_saisie(const char* etiquette, std::string& texte, ImGuiInputTextFlags options) {
  return champ_toolkit(etiquette, nullptr, texte, options, {}).modifie;
}

bool champ_saisie_indice(const char* etiquette, const char* indice, std::string& texte, ImGuiInputTextFlags options) {
  return champ_toolkit(etiquette, indice, texte, options, indice ? indice : "").modifie;
}

bool champ_saisie_exemple(const char* etiquette, const char* exemple, std::string& texte, ImGuiInputTextFlags options) {
  return champ_toolkit(etiquette, exemple, texte, options, indice_exemple(exemple ? exemple : "")).modifie;
}

namespace {

int agrandir_texte(ImGuiInputTextCallbackData* donnees) {
  if (donnees->EventFlag == ImGuiInputTextFlags_CallbackResize) {
    auto* texte = static_cast<std::string*>(donnees->UserData);
    texte->resize(static_cast<std::size_t>(donnees->BufTextLen));
    donnees->Buf = texte->data();
  }
  return 0;
}

// The lines of a text wrapped to `largeur` in the current font, its own line breaks kept.
std::vector<std::string_view> lignes_repliees(std::string_view texte, float largeur) {
  std::vector<std::string_view> lignes;
  ImFont* f = ImGui::GetFont();
  const float echelle = ImGui::GetFontSize() / f->FontSize;
  const char* s = texte.data();
  const char* fin = s + texte.size();
  while (true) {
    const char* fin_ligne = static_cast<const char*>(std::memchr(s, '\n', static_cast<std::size_t>(fin - s)));
    if (fin_ligne == nullptr) fin_ligne = fin;
    // The paragraph in lines of the width, the blanks where it wraps dropped.
    const char* p = s;
    do {
      const char* coupure = f->CalcWordWrapPositionA(echelle, p, fin_ligne, largeur);
      if (coupure == p && p < fin_ligne) ++coupure;  // a word wider than the area: a character at least
      lignes.emplace_back(p, static_cast<std::size_t>(coupure - p));
      p = coupure;
      while (p < fin_ligne && (*p == ' ' || *p == '\t')) ++p;
    } while (p < fin_ligne);
    if (fin_ligne == fin) break;
    s = fin_ligne + 1;
  }
  return lignes;
}

}  // namespace

bool texte_multiligne(const char* id, std::string& texte, ImVec2 taille, std::string_view indice,
                      std::string_view description, std::string_view nom) {
  if (taille.x <= 0.f) taille.x = ImGui::GetContentRegionAvail().x;
  const ImGuiID ident = ImGui::GetID(id);
  // A reader's new text is taken as typed text.
  const auto d = demande_accessible(ident);
  const bool remplace = remplacer_texte_accessible(d, ident);
  if (remplace) texte.assign(d->texte.view());
  const bool au_repos = ImGui::GetActiveID() != ident;
  const ImVec2 coin = ImGui::GetCursorScreenPos();
  const ImVec2 cadre_champ = ImGui::CalcItemSize(
      taille, ImGui::CalcItemWidth(), ImGui::GetFontSize() * 8.f + ImGui::GetStyle().FramePadding.y * 2.f);
  // At rest the toolkit's own drawing of the text is left out (a transparent text is not drawn)
  // and the wrapped text is drawn over the area instead.
  if (au_repos) ImGui::PushStyleColor(ImGuiCol_Text, IM_COL32(0, 0, 0, 0));
  const ImGuiInputTextFlags options =
      static_cast<ImGuiInputTextFlags>(ImGuiInputTextFlags_Multiline) | ImGuiInputTextFlags_CallbackResize;
  const bool change = ImGui::InputTextEx(id, nullptr, texte.data(), static_cast<int>(texte.capacity()) + 1, taille,
                                         options, agrandir_texte, &texte) ||
                      remplace;
  // Out of view the toolkit draws nothing of the field (its area is not begun): it stays in the
  // Tab order all the same, where it stands.
  if (!ImGui::GetCurrentWindow()->SkipItems) {
    const ImRect cadre_note(coin, ImVec2(coin.x + cadre_champ.x, coin.y + cadre_champ.y));
    noter_controle_clavier(ident, ImGui::GetCurrentWindow(), cadre_note, true);
    // (The toolkit's ring around its area shows only while the keyboard is in use.)
    if (GImGui->NavDisableHighlight) dessiner_anneau(ident, cadre_note, ImGui::GetStyle().FrameRounding);
  }
  if (au_repos) ImGui::PopStyleColor();
  const std::string refus = prendre_refus();
  noter_champ_texte(ident, nom.empty() ? texte_visible(id) : nom, indice, texte, etat_accessible::MultiLigne, false,
                    refus, description);
  if (!ImGui::IsItemVisible()) return change;
  const bool vide = texte.empty();
  if (!au_repos && !vide) return change;

  const ImGuiStyle& style = ImGui::GetStyle();
  const ImRect cadre(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
  const ImRect dedans(cadre.Min.x + style.FramePadding.x, cadre.Min.y + style.FramePadding.y,
                      cadre.Max.x - style.FramePadding.x, cadre.Max.y - style.FramePadding.y);
  const std::string_view montre = vide ? indice : std::string_view(texte);
  if (montre.empty()) return change;
  // Room for the area's scrollbar, which shows when the typed lines are more than it holds.
  const float hauteur_ligne = ImGui::GetFontSize();
  const auto lignes_tapees = static_cast<float>(std::count(montre.begin(), montre.end(), '\n') + 1);
  const float barre = !vide && lignes_tapees * hauteur_ligne > dedans.GetHeight() ? style.ScrollbarSize : 0.f;
  const float largeur = std::max(1.f, dedans.GetWidth() - barre);
  std::vector<std::string_view> lignes = lignes_repliees(montre, largeur);
  const std::size_t tiennent = std::max<std::size_t>(1, static_cast<std::size_t>(dedans.GetHeight() / hauteur_ligne));
  std::string derniere;
  if (lignes.size() > tiennent) {
    lignes.resize(tiennent);
    derniere = texte_coupe(std::string(lignes.back()) + "\u2026", ImGui::GetFont(), ImGui::GetFontSize(), largeur);
    lignes.back() = derniere;
  }
  ImDrawList* dl = ImGui::GetWindowDrawList();
  const ImU32 couleur = ImGui::GetColorU32(vide ? ImGuiCol_TextDisabled : ImGuiCol_Text);
  dl->PushClipRect(cadre.Min, cadre.Max, true);
  float y = dedans.Min.y;
  for (std::string_view ligne : lignes) {
    dl->AddText(ImGui::GetFont(), ImGui::GetFontSize(), ImVec2(dedans.Min.x, y), couleur, ligne.data(),
                ligne.data() + ligne.size());
    y += hauteur_ligne;
  }
  dl->PopClipRect();
  return change;
}
