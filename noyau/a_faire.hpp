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

#include "noyau/dates.hpp"
#include "noyau/modele.hpp"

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

bool dans_section(const ActionAFaire& action, SectionAFaire section);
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

ChiffresSuivi calculer_chiffres_suivi(const Dossier& dossier, Date aujourdhui);

// The attendance rate of the last 30 days in whole per cent (halves away from zero), or none
// when no attendance was expected.
std::optional<int64_t> taux_assiduite_30_jours(const ChiffresSuivi& chiffres);
