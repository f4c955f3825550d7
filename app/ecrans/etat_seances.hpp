#pragma once
// What the sessions screen keeps from one frame to the next: the view shown (the list of
// programmes, one programme's page, or the attendance of one programme at one date), the
// programme being created, the working fields of a programme's page and the ticks of the
// attendance being taken; and the moves between views that every way in or out shares. A
// plain record with no toolkit in it, so that the application state stays free of drawing
// code.
#include <cstdint>
#include <optional>
#include <set>
#include <variant>

#include "noyau/modele/modele.hpp"
#include "noyau/texte/dates.hpp"

// The view of the sessions screen.
struct VueSeances {
  struct Liste {
    friend bool operator==(const Liste&, const Liste&) = default;
  };
  struct Programme {
    uint32_t programme;
    friend bool operator==(const Programme&, const Programme&) = default;
  };
  struct Seance {
    uint32_t programme;
    Date date;
    friend bool operator==(const Seance&, const Seance&) = default;
  };
  std::variant<Liste, Programme, Seance> vue;

  // The programme of a page or of an attendance view; nothing for the list.
  std::optional<uint32_t> programme() const;
  friend bool operator==(const VueSeances&, const VueSeances&) = default;
};

// The programme being created: its four texts, id 0 and active, as a programme has them.
using FormulaireProgramme = Programme;

struct EtatSeances {
  std::optional<FormulaireProgramme> formulaire;  // the creation card is open
  bool formulaire_refuse = false;                 // its last "Créer le programme" was refused
  std::optional<uint32_t> inscription_personne;  // person chosen in a page's enrolment form
  std::set<uint32_t> coches;                      // persons ticked present
  uint32_t coches_programme = 0;                  // read only while `coches_date` is set
  std::optional<Date> coches_date;                // none: `coches` is loaded again before it is shown
  VueSeances vue;
  Date inscription_debut;  // "à partir du" of a page's enrolment form
  Date date_autre;         // "Émarger la séance du"
  Date feuille_premiere;   // first date of the attendance sheet's weekly series
  uint32_t feuille_seances = 8;
  uint32_t feuille_lignes_vides = 4;
  bool feuille_dates = true;  // dated columns one week apart, rather than dates written by hand
  // The attendance view moved to this date by its own date field: the focus goes to the field of
  // the new view as it is drawn.
  std::optional<Date> date_seance_focalisee;

  // The state at start-up, when a dossier is put in place and when it is closed.
  static EtatSeances initial(Date aujourdhui);
};

// The list of programmes. Ticks not saved are dropped.
void montrer_liste_programmes(EtatSeances& etat);

// The page of a programme. Coming from the list or from another programme, the page's working
// fields start afresh (no person chosen, the three dates at today); between a programme's page
// and its attendance view they keep what was typed. The sheet's counts and its choice of dated
// columns are never reset. Ticks not saved are dropped.
void ouvrir_page_programme(EtatSeances& etat, uint32_t programme, Date aujourdhui);

// The attendance of a programme at a date, loaded afresh from the dossier.
void montrer_seance(EtatSeances& etat, uint32_t programme, Date date);

// Before the attendance of a programme at a date is shown: unless the ticks were loaded for
// that programme and date, they become the persons present at the session recorded for them
// (the first in the dossier), or none.
void charger_coches(EtatSeances& etat, const Dossier& dossier, uint32_t programme, Date date);

// The person is going away: a page's form no longer names them.
void oublier_personne_seances(EtatSeances& etat, uint32_t personne);
