#pragma once
// The one pending confirmation: quitting or closing with unsaved changes, and removing a
// person, an assessment, a programme or a session. A request sets it (with its target); the
// window drawn at the end of the frame answers it and carries out the effect. Removals change
// the dossier in memory only; the file changes at the next save.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app/kit/accessible.hpp"

// Declared only: the state itself is in app/appli.hpp, for the sources that reach into it.
struct Appli;
enum class Confirmation : uint8_t;

class Hote;

// What the window shows for a confirmation; names and dates of a vanished target are empty.
struct TextesConfirmation {
  std::string titre;
  std::string texte;
  std::string bouton;                 // the main button
  std::optional<std::string> second;  // "… sans enregistrer" for quitting and closing
};
TextesConfirmation textes_confirmation(const Appli& appli, Confirmation confirmation);

// The answer of one frame.
enum class ReponseConfirmation : uint8_t {
  Aucune,          // not answered yet
  Confirmee,       // the main button (for quitting and closing: saved successfully)
  NonEnregistree,  // "Quitter sans enregistrer" / "Fermer sans enregistrer"
  Annulee,         // "Annuler": nothing happens
};

// Asks for a confirmation (a new request replaces a pending one).
void demander_confirmation(Appli& appli, Confirmation confirmation, uint32_t cible = 0);

// Carries out an answer and clears the pending confirmation. Returns true when the window
// must be asked to close (quitting).
bool repondre_confirmation(Appli& appli, ReponseConfirmation reponse);

// Forgets everything the screens keep about a person that is going away, so that a person
// added later under the same id starts afresh. The one place where per-person screen state is
// cleared.
void oublier_personne(Appli& appli, uint32_t personne);

// The modal window of the pending confirmation (nothing when none is pending).
void fenetre_confirmation(Appli& appli, Hote& hote);

// A modal window over a dimmed backdrop covering the whole window: nothing behind it answers,
// and neither clicking the backdrop nor Escape closes it. Its content is `largeur` wide. Screen
// readers get a modal dialog named `nom`.
class FenetreModale {
 public:
  FenetreModale(const char* id, float largeur, std::string_view nom);
  ~FenetreModale();
  FenetreModale(const FenetreModale&) = delete;
  FenetreModale& operator=(const FenetreModale&) = delete;

 private:
  std::optional<GroupeAccessible> groupe_;
};
