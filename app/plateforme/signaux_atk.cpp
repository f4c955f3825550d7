#include "app/plateforme/signaux_atk.hpp"

#include <algorithm>

namespace {

// Whether a record's value is a text a reader reads as text (a code field's never is).
bool porte_texte(const NoeudAccessible* n) {
  return n != nullptr && (n->role == RoleAccessible::ChampTexte || n->role == RoleAccessible::ListeDeroulante);
}

// The table row a record lies in (not the row itself), or AUCUN_NOEUD.
uint32_t ligne_de(const ArbreAccessible& a, uint32_t i) {
  for (uint32_t p = a[i].parent; p != AUCUN_NOEUD; p = a[p].parent) {
    if (a[p].role == RoleAccessible::Ligne) return p;
    if (a[p].role == RoleAccessible::Tableau) break;
  }
  return AUCUN_NOEUD;
}

bool visible(const NoeudAccessible* n) { return n != nullptr && (n->etats & etat_accessible::Visible) != 0; }

}  // namespace

uint32_t contenu_choisi(const ArbreAccessible& a, const NoeudAccessible& cellule) {
  if (cellule.role != RoleAccessible::Cellule || cellule.nombre_enfants == 0) return AUCUN_NOEUD;
  const uint32_t c = a.enfant(cellule, 0);
  return a[c].role == RoleAccessible::ContenuCellule ? c : AUCUN_NOEUD;
}

uint32_t focus_atk(const ArbreAccessible& a, uint32_t id) {
  const NoeudAccessible* n = a.par_id(id);
  if (n == nullptr || n->role != RoleAccessible::ContenuCellule || n->parent == AUCUN_NOEUD) return id;
  return a[n->parent].role == RoleAccessible::Cellule ? a[n->parent].id : id;
}

uint32_t etats_atk(const ArbreAccessible& a, const NoeudAccessible& n) {
  namespace e = etat_accessible;
  uint32_t x = n.etats;
  if (n.role == RoleAccessible::ContenuCellule) {
    x = (x & ~e::Focalise) | e::Selectionnable | e::Selectionne;
  } else if (n.role == RoleAccessible::Cellule) {
    if (const uint32_t c = contenu_choisi(a, n); c != AUCUN_NOEUD) {
      x |= e::Focalisable | (a[c].etats & e::Focalise);
    }
  } else if (n.role == RoleAccessible::Ligne) {
    for (uint32_t k = 0; k < n.nombre_enfants; ++k) {
      if (contenu_choisi(a, a[a.enfant(n, k)]) != AUCUN_NOEUD) x |= e::Selectionnable;
    }
  }
  return x;
}

static bool groupe_resume(const NoeudAccessible& n) {
  return n.role == RoleAccessible::Groupe || n.role == RoleAccessible::Panneau;
}

std::string nom_atk(const ArbreAccessible& a, const NoeudAccessible& n) {
  std::string nom(a.nom(n));
  if (!groupe_resume(n) || nom.empty()) return nom;
  // Each line said after the one before, as a sentence.
  const std::string_view resume = a.description(n);
  for (std::size_t debut = 0; debut < resume.size();) {
    std::size_t fin = resume.find(SEPARATEUR_RESUME, debut);
    if (fin == std::string_view::npos) fin = resume.size();
    const std::string_view ligne = resume.substr(debut, fin - debut);
    debut = fin + SEPARATEUR_RESUME.size();
    if (ligne.empty()) continue;
    const char dernier = nom.back();
    nom += dernier == '.' || dernier == ':' || dernier == '?' || dernier == '!' ? " " : ". ";
    nom += ligne;
  }
  return nom;
}

std::string_view description_atk(const ArbreAccessible& a, const NoeudAccessible& n) {
  if (groupe_resume(n)) return {};
  return a.description(n);
}

void signaux_atk(const ArbreAccessible& avant, const ArbreAccessible& apres,
                 std::span<const EvenementAccessible> evenements, const std::function<bool(uint32_t)>& connu,
                 MemoireSignaux& memoire, std::vector<SignalAtk>& sortie) {
  sortie.clear();
  // The focus's description as it changes in these differences (a field refused as it is edited,
  // or as a code typed in it is checked), which a reader presents at once.
  std::string_view description_du_focus;
  for (const EvenementAccessible& e : evenements) {
    if (e.genre == GenreEvenement::DescriptionChangee && e.id != 0 && e.id == apres.focus() && connu(e.id)) {
      description_du_focus = description_atk(apres, *apres.par_id(e.id));
    }
  }
  for (const EvenementAccessible& e : evenements) {
    SignalAtk s;
    s.id = e.id;
    switch (e.genre) {
      case GenreEvenement::EnfantRetire:
      case GenreEvenement::EnfantAjoute:
        // A removal always: the objects inside the branch that a reader knows of leave with it,
        // even when the branch's own object was never asked for. An addition under an object a
        // reader knows.
        if (e.genre == GenreEvenement::EnfantAjoute && !connu(e.parent)) break;
        s.genre = e.genre == GenreEvenement::EnfantRetire ? GenreSignal::EnfantRetire : GenreSignal::EnfantAjoute;
        s.parent = e.parent;
        s.rang = e.rang;
        sortie.push_back(s);
        break;
      case GenreEvenement::NomChange:
      case GenreEvenement::DescriptionChangee:
      case GenreEvenement::CurseurDeplace:
      case GenreEvenement::SelectionChangee:
        if (!connu(e.id)) break;
        if (e.genre == GenreEvenement::DescriptionChangee) {
          // A panel's summary is in its name.
          const NoeudAccessible* a = avant.par_id(e.id);
          const NoeudAccessible* b = apres.par_id(e.id);
          if (a != nullptr && b != nullptr && description_atk(avant, *a) == description_atk(apres, *b)) {
            if (groupe_resume(*b) && nom_atk(avant, *a) != nom_atk(apres, *b) && a->nom.taille != 0 &&
                avant.nom(*a) == apres.nom(*b)) {
              s.genre = GenreSignal::NomChange;
              sortie.push_back(s);
            }
            break;
          }
        }
        s.genre = e.genre == GenreEvenement::NomChange            ? GenreSignal::NomChange
                  : e.genre == GenreEvenement::DescriptionChangee ? GenreSignal::DescriptionChangee
                  : e.genre == GenreEvenement::CurseurDeplace     ? GenreSignal::CurseurDeplace
                                                                  : GenreSignal::SelectionChangee;
        s.debut = e.debut;
        sortie.push_back(s);
        break;
      case GenreEvenement::ValeurChangee:
        break;  // a field's text is told by the characters removed and inserted
      case GenreEvenement::TexteRetire:
      case GenreEvenement::TexteInsere: {
        const bool retire = e.genre == GenreEvenement::TexteRetire;
        if (!connu(e.id) || !porte_texte((retire ? avant : apres).par_id(e.id))) break;
        s.genre = retire ? GenreSignal::TexteRetire : GenreSignal::TexteInsere;
        s.debut = e.debut;
        s.nombre = e.nombre;
        sortie.push_back(s);
        break;
      }
      case GenreEvenement::Annonce:
        // Said by the focus's new description already (the error shown under the field that
        // says it): told, it would be said twice.
        if (const NoeudAccessible* n = apres.par_id(e.id); n != nullptr && !description_du_focus.empty()) {
          const std::string texte = apres.texte_annonce(*n);
          if (!texte.empty() && description_du_focus.find(texte) != std::string_view::npos) break;
        }
        s.genre = GenreSignal::Montre;
        sortie.push_back(s);
        break;
      case GenreEvenement::EtatChange:
        if (e.etat == etat_accessible::Focalise) s.id = focus_atk(avant.par_id(e.id) != nullptr ? avant : apres, e.id);
        if (!connu(s.id)) break;
        if (e.etat == etat_accessible::Visible) {
          // Out of view with its row, which is told: the row says it.
          const uint32_t j = apres.trouver(e.id);
          const uint32_t ligne = j == AUCUN_NOEUD ? AUCUN_NOEUD : ligne_de(apres, j);
          if (!e.active && ligne != AUCUN_NOEUD && !visible(&apres[ligne]) &&
              visible(avant.par_id(apres[ligne].id)) && connu(apres[ligne].id)) {
            memoire.montres_hors_vue.insert(e.id);
            break;
          }
          // Back in view: held as showing already.
          if (e.active && memoire.montres_hors_vue.erase(e.id) != 0) break;
        }
        s.genre = GenreSignal::Etat;
        s.etat = e.etat;
        s.actif = e.active;
        sortie.push_back(s);
        break;
      case GenreEvenement::Focus:
        if (e.id == 0) break;
        s.id = focus_atk(apres, e.id);
        s.genre = GenreSignal::Focus;
        s.actif = true;
        sortie.push_back(s);
        break;
    }
  }
  // Held as showing out of view: once the row is back in view (or gone), what is still out of
  // view is told so (a cell scrolled sideways out of it), before the focus.
  auto focus = std::find_if(sortie.begin(), sortie.end(), [](const SignalAtk& x) { return x.genre == GenreSignal::Focus; });
  for (auto it = memoire.montres_hors_vue.begin(); it != memoire.montres_hors_vue.end();) {
    const uint32_t j = apres.trouver(*it);
    const uint32_t ligne = j == AUCUN_NOEUD ? AUCUN_NOEUD : ligne_de(apres, j);
    if (j != AUCUN_NOEUD && ligne != AUCUN_NOEUD && !visible(&apres[ligne])) {
      ++it;
      continue;
    }
    if (j != AUCUN_NOEUD && !visible(&apres[j]) && connu(*it)) {
      SignalAtk s;
      s.genre = GenreSignal::Etat;
      s.id = *it;
      s.etat = etat_accessible::Visible;
      s.actif = false;
      focus = sortie.insert(focus, s) + 1;
    }
    it = memoire.montres_hors_vue.erase(it);
  }
  // A focus that moves inside a table is told first, with what changed of it and of what holds
  // it: a reader handles the events in their order, and would say the new row only once it has
  // gone through the rows that left the view and came into it (a jump at 100,000 persons: forty
  // of them), which tell nothing of the focus. The reader reads what it was not told of yet (the
  // row come into view) as it reads the new focus.
  focus = std::find_if(sortie.begin(), sortie.end(), [](const SignalAtk& x) { return x.genre == GenreSignal::Focus; });
  const NoeudAccessible* f = focus == sortie.end() ? nullptr : apres.par_id(focus->id);
  if (f == nullptr || apres.tableau_de(*f) == AUCUN_NOEUD) return;
  std::unordered_set<uint32_t> autour;  // the focus, what it holds selected, and every record around it
  for (uint32_t i = apres.trouver(focus->id); i != AUCUN_NOEUD; i = apres[i].parent) autour.insert(apres[i].id);
  if (const uint32_t c = contenu_choisi(apres, *f); c != AUCUN_NOEUD) autour.insert(apres[c].id);
  std::stable_partition(sortie.begin(), sortie.end(), [&](const SignalAtk& x) {
    return x.genre == GenreSignal::Focus ||
           (x.genre == GenreSignal::Etat && (x.etat == etat_accessible::Focalise || autour.contains(x.id)));
  });
}
