#include "app/kit/champs.hpp"

#include <imgui_internal.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <unordered_map>
#include <utility>

#include "app/kit/clavier.hpp"
#include "app/kit/interne.hpp"
#include "app/kit/saisie.hpp"
#include "app/kit/textes.hpp"
#include "app/kit/theme.hpp"
#include "noyau/affichage/format.hpp"
#include "noyau/affichage/nombres_tapes.hpp"
#include "noyau/base/memoire_travail.hpp"
#include "noyau/modele/noms.hpp"
#include "noyau/suivi/financeurs.hpp"
#include "noyau/texte/unicode.hpp"

using namespace kit_interne;

// ---- Date field -------------------------------------------------------------------------

namespace {

std::string texte_de_date(const std::optional<Date>& date) { return date ? format_date(*date) : std::string(); }

}  // namespace

std::string texte_champ_date(const SaisieDate* memoire, const std::optional<Date>& date) {
  if (memoire && memoire->date == date) return memoire->texte;
  return texte_de_date(date);
}

bool texte_date_invalide(std::string_view texte) {
  const std::string_view t = sans_espaces_autour(texte);
  return !t.empty() && !lire_date(t);
}

bool lire_texte_date(std::string_view texte, std::optional<Date>& date) {
  const std::string_view t = sans_espaces_autour(texte);
  if (t.empty()) {
    if (!date) return false;
    date.reset();
    return true;
  }
  const std::optional<Date> lue = lire_date(t);
  if (!lue || lue == date) return false;
  date = lue;
  return true;
}

void restaurer_texte_date(std::string& texte, const std::optional<Date>& date) { texte = texte_de_date(date); }

bool apres_edition_champ_date(std::string& texte, bool invalide_avant, bool texte_modifie, bool focus_perdu,
                              std::optional<Date>& date) {
  const bool change = texte_modifie && lire_texte_date(texte, date);
  if (invalide_avant && focus_perdu) restaurer_texte_date(texte, date);
  return change;
}

FinSaisieDate apres_saisie_champ_date(std::string& texte, bool fin, std::optional<Date>& date) {
  FinSaisieDate r;
  if (!fin) return r;
  if (texte_date_invalide(texte)) {
    r.rejete = true;
    restaurer_texte_date(texte, date);
    return r;
  }
  r.change = lire_texte_date(texte, date);
  return r;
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

// ---- Typed texts not taken --------------------------------------------------------------

namespace {

// The notes of the texts not taken, for the toolkit context in use.
std::vector<SaisieRejetee>& saisies_rejetees() {
  thread_local Travail<std::vector<SaisieRejetee>> travail;  // what was typed and refused
  std::vector<SaisieRejetee>& notes = *travail;
  static ImGuiContext* contexte = nullptr;
  if (contexte != ImGui::GetCurrentContext()) {
    notes.clear();
    contexte = ImGui::GetCurrentContext();
  }
  return notes;
}

}  // namespace

void noter_saisie_rejetee(std::string_view champ, std::string_view texte, std::string_view forme,
                          std::string_view raison, ImGuiID id) {
  saisies_rejetees().push_back(SaisieRejetee{std::string(champ), std::string(sans_espaces_autour(texte)),
                                             std::string(forme), std::string(raison), id});
}

namespace {

// The message of the last notes taken, the frame they were taken in, and each of their date
// fields with the date it showed then, for the toolkit context in use: followed until it is
// answered.
struct SaisiesSignalees {
  std::string message;
  int trame = 0;
  // Ended by a click (which may act in a frame or two, and leave the form): the form left is no
  // answer then.
  bool clic = false;
  std::vector<std::pair<ImGuiID, std::optional<Date>>> champs;
};

SaisiesSignalees& saisies_signalees() {
  thread_local Travail<SaisiesSignalees> travail;  // what was typed and refused
  static ImGuiContext* contexte = nullptr;
  if (contexte != ImGui::GetCurrentContext()) {
    *travail = {};
    contexte = ImGui::GetCurrentContext();
  }
  return *travail;
}

// A date field's date and the frame it was drawn in last (none: never drawn in this context).
struct DateMontree {
  std::optional<Date> date;
  int trame = 0;
};
std::optional<DateMontree> date_montree(ImGuiID id);

}  // namespace

std::vector<SaisieRejetee> prendre_saisies_rejetees() {
  std::vector<SaisieRejetee> notes = std::exchange(saisies_rejetees(), {});
  if (notes.empty()) return notes;
  SaisiesSignalees& s = saisies_signalees();
  s = {};
  const bool suivies = std::all_of(notes.begin(), notes.end(), [](const SaisieRejetee& n) { return n.id != 0; });
  if (!suivies) return notes;
  s.message = message_saisies_rejetees(notes);
  s.trame = ImGui::GetFrameCount();
  s.clic = ImGui::IsAnyMouseDown() || ImGui::GetIO().MouseReleased[ImGuiMouseButton_Left];
  for (const SaisieRejetee& n : notes) {
    const std::optional<DateMontree> d = date_montree(n.id);
    s.champs.emplace_back(n.id, d ? d->date : std::nullopt);
  }
  return notes;
}

bool retirer_saisies_repondues(std::string& avis) {
  SaisiesSignalees& s = saisies_signalees();
  if (s.message.empty()) return false;
  const std::size_t debut = avis.find(s.message);
  if (debut == std::string::npos) return false;
  // Answered: another date taken, or the form left after the refusal (the field drawn since, then
  // no longer). A refusal made by the click that leaves the form (on a link, a button that adds the
  // person being typed) is what the user is told of then: it stays until replaced.
  const int trame = ImGui::GetFrameCount();
  for (const auto& [id, date] : s.champs) {
    const std::optional<DateMontree> d = date_montree(id);
    const bool quitte = !s.clic && d && d->trame > s.trame && d->trame + 1 < trame;
    const bool repondue = d && (d->date != date || quitte);
    if (!repondue) return false;
  }
  std::size_t fin = debut + s.message.size();
  if (debut > 0 && avis[debut - 1] == ' ') {
    avis.erase(debut - 1, fin - debut + 1);
  } else {
    if (fin < avis.size() && avis[fin] == ' ') ++fin;
    avis.erase(debut, fin - debut);
  }
  s = {};
  return true;
}

std::string message_saisies_rejetees(const std::vector<SaisieRejetee>& saisies) {
  std::string message;
  for (const SaisieRejetee& s : saisies) {
    if (!message.empty()) message += ' ';
    if (!s.champ.empty()) message += s.champ + " : ";
    message += "« " + s.texte + " » n'a pas été pris en compte (" +
               (s.raison.empty() ? "forme attendue : " + s.forme : s.raison) + ").";
  }
  return message;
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

// The remembered texts of the date fields, per field identity, for the toolkit context in
// use (tests create and drop contexts; a new one starts afresh). Whether the field had the
// focus at its last drawing is kept too: the focus may leave it for a field drawn after it in
// the same frame (Tab, or a click handled later in the frame), which the toolkit does not
// report as the field being left.
struct MemoireDate {
  SaisieDate saisie;
  bool actif = false;
  int trame = 0;  // the frame it was drawn in
  // A text whose end was asked while it kept the keyboard (a save, a close, a lock, a reader's
  // press elsewhere) and did not read, or that its screen refused (`erreur`): it stays as typed,
  // marked, until it is typed again or the field is left.
  bool refusee = false;
  std::string erreur;          // the screen's refusal, said as the field's error
  std::optional<Date> avant;   // the date before the one taken this frame
};

std::unordered_map<ImGuiID, MemoireDate>& memoire_dates() {
  thread_local Travail<std::unordered_map<ImGuiID, MemoireDate>> travail;  // dates being typed
  std::unordered_map<ImGuiID, MemoireDate>& memoire = *travail;
  static ImGuiContext* contexte = nullptr;
  if (contexte != ImGui::GetCurrentContext()) {
    memoire.clear();
    contexte = ImGui::GetCurrentContext();
  }
  return memoire;
}

// The date a text stands for: none for a blank text; nothing read for one that does not read.
bool texte_pour_la_date(std::string_view texte, const std::optional<Date>& date) {
  const std::string_view t = sans_espaces_autour(texte);
  if (t.empty()) return !date;
  const std::optional<Date> lue = lire_date(t);
  return lue && lue == date;
}

std::optional<DateMontree> date_montree(ImGuiID id) {
  const auto& memoire = memoire_dates();
  const auto trouve = memoire.find(id);
  if (trouve == memoire.end()) return std::nullopt;
  return DateMontree{trouve->second.saisie.date, trouve->second.trame};
}

ResultatChampDate champ_date_id(ImGuiID id, std::optional<Date>& date, std::string_view nom, PriseDate prise) {
  auto& memoire = memoire_dates();
  const auto trouve = memoire.find(id);
  const bool connu = trouve != memoire.end();
  const bool etait_actif = connu && trouve->second.actif;
  // Edited in the frame before: not drawn since (another screen shown meanwhile), a typing that
  // never ended is not taken when the field shows again.
  const bool suivi = connu && trouve->second.trame + 1 == ImGui::GetFrameCount();
  // A typing kept while the field was not drawn (its screen left, then shown again) is over: the
  // field shows the date (the user was told the text was not taken as it went).
  std::string texte = texte_champ_date(suivi ? &trouve->second.saisie : nullptr, date);
  // A refused text is kept only while it is the one shown (the date was not changed meanwhile).
  const bool garde = suivi && trouve->second.saisie.date == date;
  bool refusee = garde && trouve->second.refusee;
  std::string erreur_ecran = garde ? trouve->second.erreur : std::string();
  const bool invalide = texte_date_invalide(texte);
  const bool fin_lieu = prise != PriseDate::EnTapant;
  const std::string ligne_refus = invalide ? ligne_date_refusee(texte, FORME_DATE) : std::string();

  const Palette& p = palette();
  AvecPolice police_corps(police(StyleTexte::Corps));
  const float marge_y = std::max(0.f, (28.f - ImGui::GetFontSize()) * 0.5f);
  ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(ImGui::GetStyle().FramePadding.x, marge_y));
  ImGui::PushStyleColor(ImGuiCol_Text, invalide || !erreur_ecran.empty() ? p.erreur : p.encre);
  ImGui::SetNextItemWidth(124.f);
  ImGui::PushOverrideID(id);
  const ImGuiID element = ImGui::GetID("##date");
  const ImGuiID champ = accessibilite_concernee() ? element : 0;
  const auto d = demande_accessible(champ);
  // A reader's new text is taken as typed text.
  const bool remplace = remplacer_texte_accessible(d, champ);
  if (remplace) texte.assign(d->texte.view());
  const bool modifie = ImGui::InputTextWithHint("##date", "jj/mm/aaaa", &texte) || remplace;
  (void)controle_clavier(true);
  ImGui::PopID();
  ImGui::PopStyleColor();
  ImGui::PopStyleVar();

  ResultatChampDate r;
  r.reponse = interaction_element(false);
  r.reponse.modifie = r.reponse.modifie || remplace;
  r.id = element;
  r.cle = id;
  // Typed again: a refusal made of the text before is answered.
  if (modifie) {
    refusee = false;
    erreur_ecran.clear();
  }
  // Asked to end now (a save, a close, a lock, a press elsewhere), the keyboard staying here.
  const bool forcee = fin_de_saisie_demandee(element);
  std::string refus = prendre_refus();
  if (refus.empty() && !erreur_ecran.empty()) refus = erreur_ecran;
  if (refus.empty() && invalide) refus = ligne_refus;
  if (!refus.empty()) {
    kit_interne::noter_erreur_du_champ(refus);
    noter_champ_refuse();
  }
  noter_champ_texte(champ, nom, "jj/mm/aaaa", texte, 0u, false, refus);
  // Left by the user: a question or the lock screen that takes the keyboard leaves the typing as
  // it was, for when it goes.
  const bool quitte = (r.reponse.desactive || (etait_actif && !r.reponse.actif)) && !modale_tient_le_clavier();
  const std::optional<Date> avant = date;
  // Left by a click elsewhere (the pointer pressed or released this frame), not by the keyboard.
  const bool par_clic = quitte && !r.reponse.entree &&
                        (ImGui::IsAnyMouseDown() || ImGui::IsMouseReleased(ImGuiMouseButton_Left));
  // The keyboard on the field, being edited or not (after Return it stays on it).
  const bool focalise = r.reponse.actif || GImGui->NavId == element;
  if (!erreur_ecran.empty() && (quitte || (!focalise && !modale_tient_le_clavier())) && !r.reponse.entree) {
    // Left on a text its screen refused, told when it was: the field shows the date again.
    restaurer_texte_date(texte, date);
    erreur_ecran.clear();
    refusee = false;
  } else if (refusee) {
    // Refused as a save, a close or a press elsewhere ended it: kept as typed, marked, whatever
    // window takes the keyboard meanwhile (the close's question), until it is typed again; left,
    // it goes back to the date, noted as not taken, as a text left by Tab does.
    if (quitte) {
      const std::string tape = texte;
      restaurer_texte_date(texte, date);
      noter_saisie_rejetee(nom, tape, FORME_DATE, raison_date_refusee(tape), id);
      refusee = false;
    } else if (invalide) {
      ligne_sous_champ(ligne_refus);
    }
  } else if (fin_lieu) {
    if (forcee && !quitte && texte_date_invalide(texte)) {
      // Ended by the shell with the keyboard staying here: the text that does not read stays as
      // typed, marked, to be put right; the shell tells why its action waits.
      refusee = true;
    } else {
      const std::string tape = texte;
      const FinSaisieDate fin = apres_saisie_champ_date(texte, quitte || remplace || forcee, date);
      r.change = fin.change;
      r.focus_garde = fin.change && !par_clic;
      if (fin.rejete) {
        noter_saisie_rejetee(nom, tape, FORME_DATE, raison_date_refusee(tape), id);
        refusee = false;
      } else if (invalide && !quitte && !remplace) {
        ligne_sous_champ(ligne_refus);
      }
    }
  } else {
    if (forcee && !quitte && texte_date_invalide(texte)) {
      refusee = true;
    } else {
      const std::string tape = invalide && quitte ? texte : std::string();
      r.change = apres_edition_champ_date(texte, invalide, modifie, quitte, date);
      if (invalide && quitte) {
        noter_saisie_rejetee(nom, tape, FORME_DATE, raison_date_refusee(tape), id);
        refusee = false;
      } else if (invalide) {
        ligne_sous_champ(ligne_refus);
      }
    }
  }
  // What the field shows and the dossier does not hold yet, for the shell.
  if (texte_pour_la_date(texte, date)) {
    oublier_saisie(element);
  } else {
    noter_saisie(element, nom, texte, refusee || !erreur_ecran.empty() ? EtatSaisie::Refusee : EtatSaisie::EnCours,
                 erreur_ecran.empty() && !texte_date_invalide(texte), prise != PriseDate::FinDeSaisieVue, FORME_DATE,
                 raison_date_refusee(texte));
  }
  MemoireDate& m = memoire[id];
  m.saisie = SaisieDate{std::move(texte), date};
  m.actif = r.reponse.actif;
  m.trame = ImGui::GetFrameCount();
  m.refusee = refusee;
  m.erreur = std::move(erreur_ecran);
  m.avant = avant;
  return r;
}

}  // namespace

void garder_date_refusee(const ResultatChampDate& r, std::string_view erreur) {
  auto& memoire = memoire_dates();
  const auto trouve = memoire.find(r.cle);
  if (trouve == memoire.end()) return;
  MemoireDate& m = trouve->second;
  // The caller keeps the date it had: the text typed stays shown over it, refused.
  m.saisie.date = m.avant;
  m.refusee = true;
  m.erreur.assign(erreur);
  // Refused from now, before its field is drawn again: a message that holds while the typing goes
  // on holds from this frame on.
  noter_saisie(r.id, {}, m.saisie.texte, EtatSaisie::Refusee, false, false, FORME_DATE);
}

ResultatChampDate champ_date(std::string_view id, std::optional<Date>& date, std::string_view nom, PriseDate prise) {
  ImGui::PushID(id.data(), id.data() + id.size());
  const ImGuiID cle = ImGui::GetID("champ-date");
  ImGui::PopID();
  return champ_date_id(cle, date, nom, prise);
}

ResultatChampDate champ_date(std::string_view id, uint32_t enregistrement, std::optional<Date>& date,
                             std::string_view nom, PriseDate prise) {
  ImGui::PushID(id.data(), id.data() + id.size());
  ImGui::PushID(static_cast<int>(enregistrement));
  const ImGuiID cle = ImGui::GetID("champ-date");
  ImGui::PopID();
  ImGui::PopID();
  return champ_date_id(cle, date, nom, prise);
}

ResultatChampDate champ_date(std::string_view id, uint32_t enregistrement, std::optional<uint32_t> second,
                             std::optional<Date>& date, std::string_view nom, PriseDate prise) {
  ImGui::PushID(id.data(), id.data() + id.size());
  ImGui::PushID(static_cast<int>(enregistrement));
  ImGui::PushID(second ? static_cast<int>(*second) : -1);
  ImGui::PushID(second ? 1 : 0);
  const ImGuiID cle = ImGui::GetID("champ-date");
  ImGui::PopID();
  ImGui::PopID();
  ImGui::PopID();
  ImGui::PopID();
  return champ_date_id(cle, date, nom, prise);
}

// ---- Number fields ----------------------------------------------------------------------

namespace {

// What the message bar says of a number left unread besides its expected form: an ambiguous
// writing ("3.000" where 0 to 500 is asked) gets its readings, as under the field, since the form
// alone would not tell why a number was refused.
std::string raison_du_refus(std::string_view erreur) {
  constexpr std::string_view AMBIGUE = "Écriture ambiguë";
  if (!erreur.starts_with(AMBIGUE)) return {};
  return "écriture ambiguë" + std::string(erreur.substr(AMBIGUE.size()));
}

// What a number field keeps while it is being edited, per field identity, for the toolkit
// context in use: the text typed, and the value it held when the editing began. A field found
// here had the focus at its last drawing: the focus may leave it for a field drawn after it in
// the same frame (Tab), which the toolkit does not report as the field being left.
struct SaisieNombre {
  std::string texte;
  // The amount when this typing began: put back when it ends on a text that does not read (its
  // beginning may have been taken on the way). An action that ends the typings (a save, a close)
  // starts a new one from what it took.
  double avant = 0;
  int trame = 0;  // the frame it was drawn in
  // The keyboard went to a question or the lock screen: the typing stays as it was, the field no
  // longer edited, until it is edited again or an action ends it.
  bool suspendue = false;
  uint32_t fins = 0;  // the ends of typings seen (`fin_de_saisies_depuis`)
};

std::unordered_map<ImGuiID, SaisieNombre>& memoire_nombres() {
  thread_local Travail<std::unordered_map<ImGuiID, SaisieNombre>> travail;  // numbers being typed
  std::unordered_map<ImGuiID, SaisieNombre>& memoire = *travail;
  static ImGuiContext* contexte = nullptr;
  if (contexte != ImGui::GetCurrentContext()) {
    memoire.clear();
    contexte = ImGui::GetCurrentContext();
  }
  return memoire;
}

// The field itself: the toolkit's single-line text field, 28 high, its text red while
// `invalide`. Activated by a click (or the keyboard), it selects its whole text, so that what is
// typed replaces the number; the pointer held down then does not move the selection. True when
// the text changed this frame. A reader's new text is taken as a typing that ends at once
// (`remplace`). Readers get it named `nom` (its caption), else by the label before it.
bool texte_de_nombre(const char* etiquette, std::string& texte, std::string_view refus, float largeur, bool& remplace,
                     std::string_view nom) {
  const bool invalide = !refus.empty();
  const ImGuiID id = accessibilite_concernee() ? ImGui::GetID(etiquette) : 0;
  const auto d = demande_accessible(id);
  remplace = remplacer_texte_accessible(d, id);
  if (remplace) texte.assign(d->texte.view());
  const Palette& p = palette();
  AvecPolice police_corps(police(StyleTexte::Corps));
  const float marge_y = std::max(0.f, (28.f - ImGui::GetFontSize()) * 0.5f);
  ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(ImGui::GetStyle().FramePadding.x, marge_y));
  ImGui::PushStyleColor(ImGuiCol_Text, invalide ? p.erreur : p.encre);
  ImGui::SetNextItemWidth(largeur);
  const bool modifie = ImGui::InputText(etiquette, &texte, ImGuiInputTextFlags_AutoSelectAll) || remplace;
  (void)controle_clavier(true);
  const std::string donne = prendre_refus();
  if (!donne.empty() || invalide) noter_champ_refuse();
  noter_champ_texte(id, nom, {}, texte, 0u, false, donne.empty() ? refus : std::string_view(donne));
  ImGui::PopStyleColor();
  ImGui::PopStyleVar();
  return modifie;
}

// What a number field knows of itself before it is drawn: its identity, and what it keeps while
// being edited.
struct AvantChampNombre {
  std::string etiquette;
  ImGuiID id = 0;
  const SaisieNombre* saisie = nullptr;  // while it was being edited at its last drawing
};

AvantChampNombre avant_champ_nombre(std::string_view id) {
  AvantChampNombre a;
  a.etiquette = "##" + std::string(id);
  a.id = ImGui::GetID(a.etiquette.c_str());
  auto& memoire = memoire_nombres();
  const auto trouve = memoire.find(a.id);
  if (trouve == memoire.end()) return a;
  // Not drawn in the last frame (its screen left meanwhile): the typing is over, the value shown.
  if (trouve->second.trame + 1 != ImGui::GetFrameCount()) {
    memoire.erase(trouve);
    return a;
  }
  a.saisie = &trouve->second;
  return a;
}

// Where the field's typing stands this frame: in hand (edited, or kept while a question has the
// keyboard), or left by the user.
struct TenueNombre {
  bool tenu = false;
  bool quitte = false;
  bool suspendue = false;  // kept as typed while the keyboard is elsewhere than the user put it
};

TenueNombre tenue_nombre(const AvantChampNombre& a, const Interaction& reponse) {
  TenueNombre t;
  const bool suspendue_avant = a.saisie != nullptr && a.saisie->suspendue;
  const bool lache = reponse.desactive || (a.saisie != nullptr && !suspendue_avant && !reponse.actif);
  // Not left: the keyboard went to a window over the page (a question, the lock screen).
  t.suspendue = (suspendue_avant && !reponse.actif && !reponse.desactive) || (lache && modale_tient_le_clavier());
  t.quitte = lache && !t.suspendue;
  t.tenu = reponse.actif || t.suspendue;
  return t;
}

// After the drawing: keeps what the next frame needs while the typing is in hand.
void apres_champ_nombre(const AvantChampNombre& a, const TenueNombre& t, SaisieNombre saisie) {
  saisie.trame = ImGui::GetFrameCount();
  saisie.suspendue = t.suspendue;
  if (t.tenu) {
    memoire_nombres()[a.id] = std::move(saisie);
  } else if (a.saisie) {
    memoire_nombres().erase(a.id);
  }
}

bool blanc(std::string_view texte) { return sans_espaces_autour(texte).empty(); }

// A number field's typing under way, for the shell: a text not taken yet, while it is edited.
void noter_saisie_nombre(ImGuiID id, std::string_view nom, std::string_view texte, bool en_suspens, bool refuse,
                         bool forcee, std::string_view forme, std::string_view raison) {
  if (!en_suspens) {
    oublier_saisie(id);
    return;
  }
  const SaisieEnCours* s = saisie_du_champ(id);
  // Refused once its end was asked, until it is typed again.
  const bool deja_refusee = s != nullptr && s->etat == EtatSaisie::Refusee && s->texte == texte;
  noter_saisie(id, nom, texte, refuse && (deja_refusee || forcee) ? EtatSaisie::Refusee : EtatSaisie::EnCours, !refuse,
               true, forme, raison);
}

ResultatChampNombre champ_entier_64(std::string_view id, int64_t& valeur, int64_t min, int64_t max, float largeur,
                                    std::string_view nom) {
  const AvantChampNombre a = avant_champ_nombre(id);
  // The stored value as it is, within the bounds or not: nothing changes it but a typed number.
  const std::string stocke = std::to_string(valeur);
  std::string texte = a.saisie ? a.saisie->texte : stocke;
  const Resultat<int64_t> lu_avant = lire_entier(texte, min, max);
  const std::string refus = !blanc(texte) && !lu_avant ? std::string(lu_avant.erreur()) : std::string();
  bool remplace = false;
  texte_de_nombre(a.etiquette.c_str(), texte, refus, largeur, remplace, nom);

  ResultatChampNombre r;
  r.reponse = interaction_element(false);
  r.reponse.desactive = r.reponse.desactive || remplace;
  const Resultat<int64_t> lu = lire_entier(texte, min, max);
  const bool refuse = !blanc(texte) && !lu;
  // Asked to end now, the keyboard staying here (a save, a close, a lock, a press elsewhere): a
  // number that reads is taken; one that does not stays as typed, marked.
  const bool forcee = fin_de_saisie_demandee(a.id);
  const TenueNombre t = tenue_nombre(a, r.reponse);
  const bool tenu = t.tenu;
  if (forcee && tenu && lu && *lu != valeur) {
    valeur = *lu;
    r.change = true;
  }
  noter_saisie_nombre(a.id, nom, texte, tenu && !blanc(texte) && !(lu && *lu == valeur), refuse, forcee,
                      forme_entier(min, max), refuse ? raison_du_refus(lu.erreur()) : std::string());
  apres_champ_nombre(a, t, SaisieNombre{texte, 0});
  if (t.quitte) {
    // The typing ends: the number is taken now, or a typed text noted as not taken (a stored
    // value beyond the bounds, left as it was shown, was not typed).
    if (lu && *lu != valeur) {
      valeur = *lu;
      r.change = true;
    } else if (refuse && texte != stocke) {
      noter_saisie_rejetee(nom, texte, forme_entier(min, max), raison_du_refus(lu.erreur()));
    }
  } else if (refuse && tenu) {
    ligne_sous_champ(lu.erreur());
  }
  return r;
}

}  // namespace

ResultatChampNombre champ_montant(std::string_view id, double& montant, std::string_view nom, float largeur) {
  // A stored amount is shown as it is, within the range or not: nothing changes it but a typed one.
  const AvantChampNombre a = avant_champ_nombre(id);
  const double avant = a.saisie ? a.saisie->avant : montant;  // when the typing began
  const std::string montre = texte_montant(avant);             // the text it was shown with
  // An action ended the typings since the last frame (a save, a close, a lock).
  uint32_t fins = a.saisie ? a.saisie->fins : 0;
  const bool fin_action = fin_de_saisies_depuis(fins) && a.saisie != nullptr;
  std::string texte = a.saisie ? a.saisie->texte : montre;
  const Resultat<double> lu_avant = lire_montant(texte);
  const std::string refus = !blanc(texte) && !lu_avant ? std::string(lu_avant.erreur()) : std::string();
  bool remplace = false;
  const bool modifie = texte_de_nombre(a.etiquette.c_str(), texte, refus, largeur, remplace, nom);

  ResultatChampNombre r;
  r.reponse = interaction_element(false);
  r.reponse.desactive = r.reponse.desactive || remplace;
  // Taken as typed, as a date is: the amount is in the dossier before the field is left. The
  // text it was shown with (typed back as it was) gives the amount as it was, to the last digit.
  const Resultat<double> lu = lire_montant(texte);
  const auto prendre = [&](double v) {
    if (v == montant || (std::isnan(v) && std::isnan(montant))) return;
    montant = v;
    r.change = true;
  };
  if (modifie && lu) prendre(texte == montre ? avant : *lu);
  const bool refuse = !blanc(texte) && !lu;
  // Asked to end now, the keyboard staying here: a text that is no amount stays as typed, marked,
  // and the amount is what it was before the typing (the beginning of the text may have been
  // taken on the way).
  const bool forcee = fin_de_saisie_demandee(a.id);
  const TenueNombre t = tenue_nombre(a, r.reponse);
  const bool tenu = t.tenu;
  // Ended by an action: what reads was taken as typed and is this typing's new starting point, so
  // that nothing put back later is older than what the action took (a save of 555, then a text
  // that does not read, goes back to 555).
  double depart = avant;
  if ((forcee || fin_action) && tenu) {
    if (lu)
      depart = montant;
    else
      prendre(avant);
  }
  noter_saisie_nombre(a.id, nom, texte, tenu && refuse, refuse, forcee, FORME_MONTANT,
                      refuse ? raison_du_refus(lu.erreur()) : std::string());
  SaisieNombre garde{texte, depart};
  garde.fins = fins;
  apres_champ_nombre(a, t, std::move(garde));
  if (t.quitte) {
    // Left on a text that is no amount, or blank: the amount goes back to what it was before
    // the typing (the beginning of the text, "12,50" of "12,505", may have been taken on the
    // way). A stored amount out of range, left as it was shown, was not typed.
    if (!lu) prendre(depart);
    if (refuse && texte != montre)
      noter_saisie_rejetee(nom, texte, FORME_MONTANT, raison_du_refus(lu.erreur()));
  } else if (refuse && tenu) {
    ligne_sous_champ(lu.erreur());
  }
  return r;
}

ResultatChampNombre champ_entier(std::string_view id, int32_t& valeur, int32_t min, int32_t max, float largeur,
                                 std::string_view nom) {
  int64_t v = valeur;
  const ResultatChampNombre r = champ_entier_64(id, v, min, max, largeur, nom);
  valeur = static_cast<int32_t>(v);
  return r;
}

ResultatChampNombre champ_entier(std::string_view id, uint32_t& valeur, uint32_t min, uint32_t max, float largeur,
                                 std::string_view nom) {
  int64_t v = valeur;
  const ResultatChampNombre r = champ_entier_64(id, v, min, max, largeur, nom);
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
