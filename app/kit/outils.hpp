#pragma once
// The widget kit: the shared inputs and widgets every screen is drawn with, and the rules behind
// them. Screens include this header alone; the widgets are declared by kind of control below,
// each header with the rules behind its widgets first, apart from the drawing, so that tests
// call them without a window:
//   - base.hpp: what the toolkit tells of a widget (`Interaction`), the width limit, spaces;
//   - textes.hpp: labels, muted texts, headings, captions, key figures, typed texts cut to a
//     width;
//   - champs.hpp: the date field, the number fields, the field with a hint, the free-text
//     warnings, the typed texts a field did not take;
//   - boutons.hpp: buttons and links;
//   - grilles.hpp: the form's two-column grid, grids of records that scroll sideways, capped
//     lists, drop-down lists;
//   - cadres.hpp: cards, panels, callouts, collapsible sections, badges.
//   - accessible.hpp: the records screen readers get of every widget, and the groups a screen
//     names.
// Beside them: the code field (champ_code.hpp), the layout pieces of the screens
// (disposition.hpp), the colours, fonts and text styles (theme.hpp).
#include "app/kit/accessible.hpp"
#include "app/kit/base.hpp"
#include "app/kit/boutons.hpp"
#include "app/kit/cadres.hpp"
#include "app/kit/champs.hpp"
#include "app/kit/grilles.hpp"
#include "app/kit/saisie.hpp"
#include "app/kit/textes.hpp"
