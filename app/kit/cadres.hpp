#pragma once
// Frames and badges: cards, panels, callouts, collapsible sections, badges and the deadline
// badge with its text.
#include <imgui.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "app/kit/base.hpp"
#include "noyau/suivi/echeances.hpp"
#include "noyau/texte/dates.hpp"

// A card: a rounded frame as wide as the space, with its title, an optional caption, and the
// content drawn by `contenu`; 12 points of space follow it. What follows "###" in `etiquette` is
// not shown and alone makes its identity (a card whose title changes, the year it shows, stays
// the same card to readers).
void carte(std::string_view etiquette, std::optional<std::string_view> sous_titre, const std::function<void()>& contenu);

// A panel: a frame filled with `fond`, with an inner margin of 20 on every side and corners
// rounded by 16, no outline, as wide as the space, holding what `contenu` draws. Named (`nom`,
// a programme's card by the programme), it is a panel of that name to readers, said once as the
// focus enters it; without a name, its content stands in what holds it.
void panneau(ImU32 fond, const std::function<void()>& contenu, std::string_view nom = {});

// A callout: the text in a rounded frame of the given colours, as wide as the space.
Interaction encadre(ImU32 fond, ImU32 encre, std::string_view texte);

// A collapsible section whose title may be typed text (drawn whole, never read as a label) and
// whose identity is `id` alone, whatever its title. It opens at its first display when
// `ouverte_au_depart`; afterwards it keeps the state the user gives it. True while open.
bool section_repliable(const char* id, std::string_view titre, bool ouverte_au_depart);

// The toolkit's collapsible header under a fixed label (what follows "##" is not shown); true
// while open.
bool en_tete_repliable(const char* etiquette);

// A pill-shaped badge; its rectangle only senses hovering.
Interaction pastille(std::string_view texte, ImU32 fond, ImU32 encre);

// ---- Deadline badge ---------------------------------------------------------------------

// The text of a deadline occurrence's badge: "Fait le {}", "Sans objet", "En retard",
// "Aujourd'hui" or "Dans {} jour{}", "À venir", "Date à fixer". The day count uses `aujourdhui`;
// the state itself was fixed when the occurrences were computed.
std::string texte_pastille_relance(const EcheanceAnnee& echeance, Date aujourdhui);

// The badge of a deadline occurrence's state, in that state's colours.
Interaction pastille_relance(const EcheanceAnnee& echeance, Date aujourdhui);
