#pragma once
// Fields: the date, birth and number fields (amounts and whole numbers) and their one rule, the
// single-line field with a hint, the free-text warnings. What those fields keep while typed, and
// the texts they did not take, are their typings' (app/kit/saisie.hpp). The code field is in
// champ_code.hpp.
#include <imgui.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/kit/base.hpp"
#include "noyau/texte/dates.hpp"

struct Naissance;

// ---- Fields that read their text as a value ---------------------------------------------
//
// A date, a birth, a whole number and an amount are typed as text and read as their value, by one
// rule for all (what each keeps between its drawings is its typing's record, app/kit/saisie.hpp):
//   - the text shown is the one typed while the value is the one it was made for; a value the
//     caller changes replaces whatever was being typed;
//   - a text that reads is taken as it is typed, or once the typing ends (Return, Tab, the field
//     left, a reader's new text, an action that ends it), as the field's kind says; a text is never
//     reformatted while the user is on it;
//   - a text that does not read leaves nothing of itself in what the field edits: as soon as it
//     stops reading, the value goes back to where its typing started ("31/12/2", the year 2 on the
//     way to "31/12/2O26", is not kept); every end of a typing that takes a value (Return, Tab, a
//     click away, a reader's new text, an action) makes that value the start of the next typing;
//   - a text that does not read turns the field red with why under it and for readers; left, it
//     goes back to the value, noted as not taken (`noter_saisie_rejetee`); ended by an action with
//     the keyboard staying (a save, a close, a lock), it stays as typed, refused, and the action
//     follows its rule (app/coquille/actions.hpp);
//   - a question or the lock screen taking the keyboard, or the pointer pressing a control that
//     asks an action, does not leave the field, whatever state its typing is in (edited, refused,
//     kept through a question): its typing waits as it is.
//   - a field that is the screen's own (`Portee::Ecran`: a form not added yet, a page's option, a
//     filter, a view's date) is never unsaved and never stops, delays or is named by an action of
//     the dossier or a reader's press (which ends it first as a click elsewhere would).

// Whose value a field edits.
enum class Portee : uint8_t {
  Dossier,  // the dossier's, in place: its typing under way is unsaved, and actions wait for it
  Ecran,    // the screen's own (a form before it is added, an option, a filter, a view)
};

// When a date field takes the date typed in it.
enum class PriseDate : uint8_t {
  // At each change of the text that reads as a date (a form whose date acts on nothing else
  // while it is typed).
  EnTapant,
  // Once the typing ends: Return, Tab, the field left, or a reader's new text (a typing that
  // ends at once). For a field whose date moves a view, reorders or rebuilds what lies around
  // it, or shows and hides a part of the page: a text still being typed already reads as a
  // date ("10/12/2" is 10 December of the year 2 on the way to "10/12/2026"), which would act
  // and take the field away from under the keys.
  FinDeSaisie,
};

// A text that is neither empty (once trimmed) nor readable as a date.
bool texte_date_invalide(std::string_view texte);

// ---- Free-text warning ------------------------------------------------------------------

inline constexpr std::string_view AVERTISSEMENT_NUMERO_SECU =
    "Ce texte contient un numéro de sécurité sociale : Dozar Kavel n'en a pas besoin, retirez-le.";
inline constexpr std::string_view AVERTISSEMENT_DIAGNOSTIC =
    "Ce texte semble contenir un diagnostic : les pathologies se choisissent dans la liste de la "
    "fiche, jamais en texte libre.";

// The warning lines to show under a free-text field, in order: the social-security line,
// then the diagnosis line. The text itself is never changed.
std::vector<std::string_view> avertissements_texte_libre(std::string_view texte);

// ---- Fields -----------------------------------------------------------------------------

// A date field, 124 × 28, editing an optional date in place. It keeps the text typed per
// field identity: typing "5/3/2024" or "2024-03-05" sets the date; erasing clears the date, as
// it is typed or once the typing ends (`prise`). An unreadable text turns red with the expected
// form under the field, and goes back to the date when the field is left (or the typing ends);
// `nom` (the field's caption, "Date d'accueil") then names it in the message bar (app/kit/saisie.hpp). Taken at the end of the typing, a typing the field stopped being
// drawn in the middle of (another screen shown) is dropped.
struct ResultatChampDate {
  bool change = false;  // the date changed this frame
  Interaction reponse;
  ImGuiID id = 0;  // the field's toolkit item (for a focus request)
  ImGuiID cle = 0;  // the field's identity (what it keeps between frames)
  // The typing ended with the keyboard staying on the field (Return, a reader's new text, an end
  // the shell asked for), not moved away by Tab or a click.
  bool focus_garde = false;
  std::optional<Date> avant;  // the date before the one taken this frame
};
ResultatChampDate champ_date(std::string_view id, std::optional<Date>& date, std::string_view nom = {},
                             PriseDate prise = PriseDate::EnTapant, Portee portee = Portee::Dossier);
ResultatChampDate champ_date(std::string_view id, uint32_t enregistrement, std::optional<Date>& date,
                             std::string_view nom = {}, PriseDate prise = PriseDate::EnTapant,
                             Portee portee = Portee::Dossier);
ResultatChampDate champ_date(std::string_view id, uint32_t enregistrement, std::optional<uint32_t> second,
                             std::optional<Date>& date, std::string_view nom = {},
                             PriseDate prise = PriseDate::EnTapant, Portee portee = Portee::Dossier);
// The same for a date always present: a blank text is dropped (the field goes back to the date when
// its typing ends), never taken as no date.
ResultatChampDate champ_date(std::string_view id, Date& date, std::string_view nom = {},
                             PriseDate prise = PriseDate::EnTapant, Portee portee = Portee::Dossier);
ResultatChampDate champ_date(std::string_view id, uint32_t enregistrement, Date& date, std::string_view nom = {},
                             PriseDate prise = PriseDate::EnTapant, Portee portee = Portee::Dossier);
ResultatChampDate champ_date(std::string_view id, uint32_t enregistrement, std::optional<uint32_t> second, Date& date,
                             std::string_view nom = {}, PriseDate prise = PriseDate::EnTapant,
                             Portee portee = Portee::Dossier);

// A birth, as a date or the year alone up to `annee_max`, under "naissance" and the person's
// number, 124 wide, named "Naissance": taken as typed, by the rule of every date field. True when
// the birth changed this frame.
bool champ_naissance(uint32_t personne, std::optional<Naissance>& naissance, int32_t annee_max,
                     Portee portee = Portee::Dossier);

// The caller refused the date the field took this frame (a session after today): the field keeps
// the text typed, marked invalid with `erreur` as its error, over the date the caller kept, until
// it is typed again or left (then it shows that date again). Noted from now as its field's typing,
// refused (app/kit/saisie.hpp).
void garder_date_refusee(const ResultatChampDate& r, std::string_view erreur);

// ---- Number fields ----------------------------------------------------------------------
//
// Fields that hold a number are text fields: a click puts the whole number under the cursor,
// selected, so that typing replaces it; a drag of the pointer over them changes nothing. They
// show the value the French way while it is not being edited. A typed text is read as the
// assessment form reads a measure ("1 500,50", "1500.5", blanks of any kind); one that does
// not read keeps the value as it was: the field turns red and says why under it, and when it
// is left, it shows the value it had before the typing again and notes the text in the message
// bar with `nom` (app/kit/saisie.hpp). A blank text is not judged while typed and is
// simply dropped. `nom`, the field's caption, is also its name for readers (without it, the
// label before it on its line).
struct ResultatChampNombre {
  bool change = false;  // the value changed this frame
  Interaction reponse;
};

// An amount in euros from 0 to ten million, to the cent, edited in place and taken as it is
// typed ("3000,75" stores 3000.75, "3.000" 3000), shown "3 000,75 €" otherwise. A typed amount
// beyond that range ("Montant de 0 à 10 000 000 €" under the field) or ambiguous ("1.000 000":
// "Écriture ambiguë : tapez 1 000 000 ou 1") is not taken. A stored value
// out of that range is shown as it is, red, and kept until another amount is typed.
ResultatChampNombre champ_montant(std::string_view id, double& montant, std::string_view nom = {},
                                  float largeur = 180.f, Portee portee = Portee::Dossier);

// A whole number from `min` to `max`, taken when the typing ends (Enter, Tab or leaving the
// field), not at each key ("1 000", "1.000"): a number beyond the bounds, a fractional, an
// ambiguous ("3.000" where 3 fits and 3000 does not: "Écriture ambiguë : tapez 3") or an
// unreadable one is not taken, and the field says why under it (`lire_entier`). A stored value
// beyond the bounds is shown as it is, red, and kept until another number is typed.
ResultatChampNombre champ_entier(std::string_view id, int32_t& valeur, int32_t min, int32_t max, float largeur,
                                 std::string_view nom = {}, Portee portee = Portee::Dossier);
ResultatChampNombre champ_entier(std::string_view id, uint32_t& valeur, uint32_t min, uint32_t max, float largeur,
                                 std::string_view nom = {}, Portee portee = Portee::Dossier);

// The expected forms said under a field whose text does not read.
inline constexpr std::string_view FORME_DATE = "jj/mm/aaaa";
inline constexpr std::string_view FORME_NAISSANCE = "jj/mm/aaaa, ou l'année seule";
// The red line "Forme attendue : {}" of the field just drawn, floating over the page (which does
// not move when it comes and goes): under the field, or beside it where something lies under it
// (the next row of a form), never over another text or control (`place_ligne_sous_champ`).
void forme_attendue(std::string_view forme);
// A date's text that does not read, as a field says it: a text that already has a date's form
// but whose day or month does not exist (`date_inexistante`: "31/02/2026") is told so, under
// the field ("Cette date n'existe pas") and as why the message bar says it was not taken
// ("cette date n'existe pas"); any other text, by the form expected (`forme`, and no reason).
std::string ligne_date_refusee(std::string_view texte, std::string_view forme);
std::string raison_date_refusee(std::string_view texte);
// Any such red line of the field just drawn ("Montant non reconnu : …").
void ligne_sous_champ(std::string_view texte);

// A single-line field of the given width, 28 high (or `hauteur`), showing the hint while it is
// empty; wider when the hint would not fit in that width (a hint is never cut).
Interaction champ_texte_indice(std::string_view id, std::string& texte, float largeur, std::string_view indice,
                               float hauteur = 28.f);
// The toolkit's text fields under a fixed label (what follows "##" is not shown), editing
// `texte`; true when the text changed this frame (typed, or set by a screen reader). A field
// without a visible label is named for readers by the label drawn before it on its line.
bool champ_saisie(const char* etiquette, std::string& texte, ImGuiInputTextFlags options = 0);
// The same with a hint shown while empty (also the field's name for readers when no label
// stands before it).
bool champ_saisie_indice(const char* etiquette, const char* indice, std::string& texte, ImGuiInputTextFlags options = 0);

// Hints and examples, for readers. A field's hint is never its text nor its value: readers get
// it apart (the placeholder toolkits give), and say it in place of an empty text. A hint that is
// an example of what to type ("82,5", "Marche active") is said as one ("exemple : 82,5"), so
// that it is never heard as a value typed: the `_exemple` fields show it as their hint.
Interaction champ_texte_exemple(std::string_view id, std::string& texte, float largeur, std::string_view exemple,
                                float hauteur = 28.f);
bool champ_saisie_exemple(const char* etiquette, const char* exemple, std::string& texte, ImGuiInputTextFlags options = 0);

// The next text field drawn (any field of this header) is refused with this error (a measure that does not
// read, once the form was saved): readers are told it is invalid, with the error as its
// description. The caller draws the field in the error colour and the error beside it as it
// wishes. The date and number fields do it by themselves while their text does not read.
void refuser_champ_suivant(std::string_view erreur);
// A refusal or a warning shown under a form or a field, in the error colour (at `police`, the
// body text when none): readers are told it as soon as it shows and each time its text changes,
// as a message of the message bar (a notification around it).
void message_refus(std::string_view texte, ImFont* police = nullptr);
// A multi-line text area on a typed text, `taille` (a width of 0 or less: the width left),
// showing the hint while the text is empty. The toolkit's area does not wrap its lines, and a
// line longer than the area runs out of sight: at rest the text (or the hint) is shown wrapped
// to the area, the lines beyond its height ending with "…"; while it is edited the area shows
// the text as typed, its view following the cursor. Readers are told what it is for by
// `description` and hear its hint apart from its text, and may set its text; it is named for
// them by `nom` (the label a sighted user reads by it). True when the text changed this frame (typed, or set by a screen
// reader).
bool texte_multiligne(const char* id, std::string& texte, ImVec2 taille, std::string_view indice = {},
                      std::string_view description = {}, std::string_view nom = {});
// The free-text warnings of a field, under it, in red at 12.5 points.
void avertir_texte_libre(std::string_view texte);
