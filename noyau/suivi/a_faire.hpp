#pragma once
// What is due today about the people followed, and the key figures of the day.
//
// Nothing here is stored: the home screen recomputes both from the dossier in memory and
// today's date on every frame. Each rule has its own window (the days during which its item
// is listed) and its own due date, which orders the list.
#include <array>
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "noyau/texte/dates.hpp"
#include "noyau/modele/modele.hpp"

// The rule behind an item; its value is also the order of the sections on screen.
enum class GenreAFaire : uint8_t {
  BilanInitial = 0,
  BilanFinal = 1,
  Prescription = 2,
  Absences = 3,
  Relance = 4,
};

struct ActionAFaire {
  std::string nom;    // the person's display name
  std::string texte;  // the explanation line
  GenreAFaire genre = GenreAFaire::BilanInitial;
  uint32_t mois = 0;  // 3, 6 or 12 for a follow-up call; meaningless otherwise
  Date echeance;      // due date: orders the list, never shown
  uint32_t personne = 0;
};

// One section of the list: a rule, and for follow-up calls the horizon in months.
struct SectionAFaire {
  GenreAFaire genre = GenreAFaire::BilanInitial;
  uint32_t mois = 0;
  friend constexpr auto operator<=>(const SectionAFaire&, const SectionAFaire&) = default;
};

// The seven sections, in display order.
inline constexpr std::array<SectionAFaire, 7> SECTIONS_A_FAIRE{{
    {GenreAFaire::BilanInitial, 0},
    {GenreAFaire::BilanFinal, 0},
    {GenreAFaire::Prescription, 0},
    {GenreAFaire::Absences, 0},
    {GenreAFaire::Relance, 3},
    {GenreAFaire::Relance, 6},
    {GenreAFaire::Relance, 12},
}};

template <class Action>
bool dans_section(const Action& action, SectionAFaire section) {
  return action.genre == section.genre && (action.genre != GenreAFaire::Relance || action.mois == section.mois);
}
// "Bilans initiaux à réaliser", …, "Relances à 3 mois".
std::string titre_section_a_faire(SectionAFaire section);
// The label of the item's button: "Ajouter le bilan", "Voir la fiche" or "Noter la réponse".
std::string_view libelle_action_a_faire(GenreAFaire genre);

struct ChiffresSuivi {
  uint32_t en_parcours = 0;
  uint32_t total_personnes = 0;
  uint32_t accueillies_mois = 0;
  uint32_t seances_7_jours = 0;
  uint32_t programmes_actifs = 0;
  uint32_t presences_30_jours = 0;
  uint32_t attendues_30_jours = 0;
};

// The number of most recent sessions missed that makes an absences item (and the number that
// opens its text).
inline constexpr uint32_t SEUIL_ABSENCES = 3;

// The pending items, sorted by due date (equal dates keep the order in which the rules made
// them); prescription items only when the prescribers module is on.
std::vector<ActionAFaire> calculer_actions_a_faire(const Dossier& dossier, Date aujourdhui,
                                                   ModulesActifs modules);

// The same items before their texts are written: what the list needs to sort, count and group
// them, and what their texts are made of. The home screen, drawn every frame, writes the
// texts of the rows it shows only (`completer_action`), not those of thousands of items.
struct ActionBrute {
  GenreAFaire genre = GenreAFaire::BilanInitial;
  uint8_t variante = 0;   // which wording of the rule
  uint32_t mois = 0;      // 3, 6 or 12 for a follow-up call
  Date echeance;
  uint32_t personne = 0;  // the person's id
  uint32_t position = 0;  // the person's position in the dossier's list
  Date date;              // the date the text shows first
  Date fin;               // a prescription's end of validity
  uint64_t nombre = 0;    // sessions: attended, or the pathway's count
  uint64_t total = 0;     // sessions offered
  uint32_t reference = UINT32_MAX;  // position of the programme or the prescriber, if found
};

std::vector<ActionBrute> calculer_actions_brutes(const Dossier& dossier, Date aujourdhui, ModulesActifs modules);
// The same into a list the caller keeps (its memory is reused; its content is replaced).
void calculer_actions_brutes(const Dossier& dossier, Date aujourdhui, ModulesActifs modules,
                             std::vector<ActionBrute>& sortie);
// The item with its display name and its text, for a compact item of this dossier.
ActionAFaire completer_action(const Dossier& dossier, const ActionBrute& brute);

ChiffresSuivi calculer_chiffres_suivi(const Dossier& dossier, Date aujourdhui);

// The attendance rate of the last 30 days in whole per cent (halves away from zero), or none
// when no attendance was expected.
std::optional<int64_t> taux_assiduite_30_jours(const ChiffresSuivi& chiffres);
