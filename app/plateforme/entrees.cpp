#include "app/plateforme/entrees.hpp"

#include <bitset>

namespace {

bool est_modificateur(NatureTouche n) {
  return n == NatureTouche::Ctrl || n == NatureTouche::Maj || n == NatureTouche::Alt || n == NatureTouche::Super;
}

int rang_modificateur(NatureTouche n) {
  switch (n) {
    case NatureTouche::Ctrl: return 0;
    case NatureTouche::Maj: return 1;
    case NatureTouche::Alt: return 2;
    default: return 3;
  }
}

}  // namespace

void FileEntrees::touche(int code, NatureTouche nature, bool appuyee, SortTouche sort) {
  if (code < 0 || code >= NOMBRE_TOUCHES) return;
  if (appuyee && sort == SortTouche::Lecteur) return;
  Evenement e{Evenement::Genre::Touche};
  e.code = code;
  e.nature = nature;
  e.appuye = appuyee;
  e.sort = sort;
  file_.push_back(e);
}

void FileEntrees::caractere(char32_t c) {
  Evenement e{Evenement::Genre::Caractere};
  e.caractere = c;
  file_.push_back(e);
}

void FileEntrees::bouton(int bouton, bool appuye) {
  if (bouton < 0 || bouton >= NOMBRE_BOUTONS) return;
  Evenement e{Evenement::Genre::Bouton};
  e.code = bouton;
  e.appuye = appuye;
  file_.push_back(e);
}

void FileEntrees::position(float x, float y) {
  if (!file_.empty() && file_.back().genre == Evenement::Genre::Position) {
    file_.back().x = x;
    file_.back().y = y;
    return;
  }
  Evenement e{Evenement::Genre::Position};
  e.x = x;
  e.y = y;
  file_.push_back(e);
}

void FileEntrees::ecarter_appuis() {
  std::erase_if(file_, [](const Evenement& e) {
    switch (e.genre) {
      case Evenement::Genre::Touche: return e.appuye && !est_modificateur(e.nature);
      case Evenement::Genre::Caractere: return true;
      case Evenement::Genre::Bouton: return e.appuye;
      case Evenement::Genre::Position: return false;
    }
    return false;
  });
}

TrameEntrees FileEntrees::prendre_trame(const ReglesTrame& regles) {
  TrameEntrees trame;
  std::bitset<NOMBRE_TOUCHES> touches_changees;
  unsigned boutons_changes = 0;
  bool texte = false;
  bool commande_appuyee = false;  // a key press that acts in a field
  bool sensible = false;          // a key press, a character or a button: read with the modifiers
  bool agit = false;              // the same less what is typed: a command, a shortcut, a button
  while (!file_.empty()) {
    const Evenement& e = file_.front();
    // The focus as the frame begins holds as long as nothing of the share may have moved it or
    // ended the field's edit.
    const bool focus_tenu = !commande_appuyee && boutons_changes == 0;
    switch (e.genre) {
      case Evenement::Genre::Touche: {
        const auto k = static_cast<std::size_t>(e.code);
        if (etat_.touches[k] == e.appuye) break;  // no change
        // With Ctrl (not AltGr, which some systems send as Ctrl and Alt) or Super, even a
        // letter is a shortcut.
        const bool raccourci = (etat_.ctrl() && !etat_.alt()) || etat_.super();
        const bool frappe = e.nature == NatureTouche::Caractere && !raccourci;
        if (boutons_changes != 0) return trame;
        const bool douteuse = e.sort == SortTouche::Incertaine || e.sort == SortTouche::Ecartee;
        if (e.appuye && douteuse && !est_modificateur(e.nature)) {
          // A key a screen reader may have acted on: pressed only to type or edit in the field
          // that has the focus, as it stands when the key comes.
          const bool pour_champ = e.sort == SortTouche::Incertaine && (frappe || e.nature == NatureTouche::Edition);
          if (!focus_tenu && e.sort == SortTouche::Incertaine) return trame;
          if (pour_champ && regles.champ_en_repos) {
            trame.attend_champ = true;
            return trame;
          }
          if (!pour_champ || !regles.saisie) {
            // Dropped. A key that types, out of a field, does nothing but Space (which presses).
            if (!frappe || e.code == ' ' || e.sort == SortTouche::Ecartee)
              trame.ecartees.push_back({e.code, etat_.ctrl(), etat_.maj(), etat_.alt(), etat_.super()});
            break;
          }
        }
        // What is typed into a field is its characters: the keys that type them, Shift with
        // them, may change as often as they did.
        const bool tape = frappe || e.nature == NatureTouche::Maj;
        if (touches_changees.test(k) && !(tape && regles.saisie && focus_tenu)) return trame;
        if (est_modificateur(e.nature)) {
          if (e.nature == NatureTouche::Maj && regles.saisie ? agit : sensible) return trame;
          auto& n = etat_.modificateurs[static_cast<std::size_t>(rang_modificateur(e.nature))];
          n = static_cast<uint8_t>(e.appuye ? n + 1 : (n > 0 ? n - 1 : 0));
        } else if (e.appuye) {
          const bool pour_champ = e.nature == NatureTouche::Caractere || e.nature == NatureTouche::Edition;
          if (pour_champ && regles.champ_en_repos && focus_tenu) {
            trame.attend_champ = true;
            return trame;
          }
          sensible = true;
          if (!frappe) commande_appuyee = agit = true;
        }
        touches_changees.set(k);
        etat_.touches[k] = e.appuye;
        trame.touches.emplace_back(e.code, e.appuye);
        break;
      }
      case Evenement::Genre::Caractere:
        if (commande_appuyee || boutons_changes != 0) return trame;
        if (regles.champ_en_repos) {
          trame.attend_champ = true;
          return trame;
        }
        texte = true;
        sensible = true;
        trame.caracteres.push_back(e.caractere);
        break;
      case Evenement::Genre::Bouton: {
        if (etat_.boutons[static_cast<std::size_t>(e.code)] == e.appuye) break;
        if ((boutons_changes & (1u << e.code)) != 0 || texte) return trame;
        boutons_changes |= 1u << e.code;
        sensible = agit = true;
        etat_.boutons[static_cast<std::size_t>(e.code)] = e.appuye;
        break;
      }
      case Evenement::Genre::Position:
        if (boutons_changes != 0) return trame;
        etat_.position = std::make_pair(e.x, e.y);
        break;
    }
    file_.pop_front();
  }
  return trame;
}

// ---- Keys by their letter ------------------------------------------------------------------

namespace {

// The codes of the main block's printable keys: their US character.
bool code_du_bloc_principal(int c) {
  return c == ' ' || c == '\'' || (c >= ',' && c <= '9') || c == ';' || c == '=' || (c >= 'A' && c <= 'Z') ||
         (c >= '[' && c <= ']') || c == '`';
}

}  // namespace

int touche_par_lettre(int code, const char* nom) {
  // Only the main block: the keypad's keys have codes of their own whatever they type.
  if (!code_du_bloc_principal(code) || nom == nullptr || nom[0] == '\0' || nom[1] != '\0') return code;
  int c = static_cast<unsigned char>(nom[0]);
  if (c >= 'a' && c <= 'z') c -= 'a' - 'A';
  return code_du_bloc_principal(c) ? c : code;
}

int TraducteurTouches::appui(int code, int scancode) {
  const int traduit = touche_par_lettre(code, nommer_ ? nommer_(code, scancode) : nullptr);
  appuyees_[scancode > 0 ? scancode : -1 - code] = traduit;
  return traduit;
}

int TraducteurTouches::relachement(int code, int scancode) {
  const auto trouvee = appuyees_.find(scancode > 0 ? scancode : -1 - code);
  if (trouvee == appuyees_.end()) return touche_par_lettre(code, nommer_ ? nommer_(code, scancode) : nullptr);
  const int traduit = trouvee->second;
  appuyees_.erase(trouvee);
  return traduit;
}

bool TraducteurTouches::appuyee(int code, int scancode) const {
  return appuyees_.contains(scancode > 0 ? scancode : -1 - code);
}
