#pragma once
// Small rules about persons shared by every screen, document, indicator and import: display
// names and their order, the civility in letters, the next free person code, the detection
// of a social-security number in free text, and the follow-up calls after an exit.
#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "noyau/modele/modele.hpp"

// Unicode lower-casing, then à á â ä → a, ç → c, è é ê ë → e, í î ï → i, ó ô ö → o,
// ù ú û ü → u, ÿ → y. The common key for comparing, sorting and searching names; other
// letters (ñ, ø, œ, ì…) are kept as they are.
std::string minuscules_sans_accents(std::string_view texte);
void ajouter_minuscules_sans_accents(std::string& sortie, std::string_view texte);
// The second step of that fold, on one lower-case character: the plain letter of the twenty
// accented ones, any other character as it is.
char32_t lettre_sans_accent(char32_t minuscule);

// The number written at the end of a code ("B-0042" gives 42), trailing white space ignored;
// nothing when the code does not end with digits or the number exceeds 32 bits.
std::optional<uint32_t> numero_final(std::string_view code);

// Whether the text holds a French social-security number (15 characters, 2A/2B accepted,
// blanks, dots and hyphens between groups) whose key is right.
bool contient_numero_secu(std::string_view texte);

// First name and surname, each trimmed, joined by one blank; the code as stored when both
// are empty.
std::string nom_affiche(const Personne& personne);
// The sort key of a person: `minuscules_sans_accents` of its display name.
std::string cle_nom_affiche(const Personne& personne);
// True when a's display name sorts strictly before b's (keys compared bytewise). Sorting
// many persons? Compute `cle_nom_affiche` once per person rather than per comparison.
bool comparer_noms_affiches(const Personne& a, const Personne& b);
// Orders items by their person's display name as `comparer_noms_affiches` does, equal names
// keeping their order; `personne_de(item)` gives the item's person. Each key is computed once.
template <class T, class PersonneDe>
void trier_par_nom_affiche(std::vector<T>& elements, PersonneDe personne_de) {
  std::vector<std::pair<std::string, T>> cles;
  cles.reserve(elements.size());
  for (const T& e : elements) cles.emplace_back(cle_nom_affiche(personne_de(e)), e);
  std::stable_sort(cles.begin(), cles.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (std::size_t k = 0; k < cles.size(); ++k) elements[k] = std::move(cles[k].second);
}
// "Mme Élodie Dupont", "M. Jean Martin"; the display name alone when the sex is unknown or
// not given, or when the surname is empty.
std::string civilite_nom(const Personne& personne);

// The code for a new person: "B-" and one more than the largest final number of the codes,
// on at least four digits, skipping any code already given (compared upper-cased).
std::string prochain_identifiant(const std::vector<Personne>& personnes);

// The same rule for several new codes in a row: each code chosen is taken before the next
// choice, without walking every known code again.
class CodesPris {
 public:
  void reserver(std::size_t n) { pris_.reserve(n); }
  void ajouter(std::string_view code);
  // The codes taken, each once.
  std::size_t taille() const { return pris_.size(); }
  // The code `prochain_identifiant` would give over the codes added so far; it is added.
  std::string prendre_suivant();

 private:
  std::optional<uint32_t> plus_grand_;
  uint32_t depart_ = 1;  // where the search for a free number starts
  std::unordered_set<std::string> pris_;  // upper-cased
};

// The state of one follow-up call on a given day. The first three values are the recorded
// answer itself, in the order of `Reponse`.
enum class EtatRelance : uint8_t {
  RepondueOui,
  RepondueNon,
  RepondueNonJoignable,
  AVenir,       // not answered, not yet due
  AFaire,       // not answered, due, silence limit not reached
  SansReponse,  // not answered and the silence limit has come
};
EtatRelance etat_repondu(Reponse r);
// The answer behind a `Repondue…` state, nothing for the other three.
std::optional<Reponse> reponse_relance(EtatRelance e);

struct EcheanceRelance {
  Date echeance;
  int32_t mois;  // 3, 6 or 12
  EtatRelance etat;
};

// Up to three calls, in the order 3, 6, 12 months; no allocation.
struct EcheancesRelances {
  std::array<EcheanceRelance, 3> elements{};
  std::size_t nombre = 0;

  std::size_t size() const { return nombre; }
  bool empty() const { return nombre == 0; }
  const EcheanceRelance* begin() const { return elements.data(); }
  const EcheanceRelance* end() const { return elements.data() + nombre; }
  const EcheanceRelance& operator[](std::size_t i) const { return elements[i]; }
};

// The follow-up calls of a person who left on `sortie`, as seen on `aujourdhui`. A call is
// listed when it is switched on or answered. Each falls due N months after the exit (same
// day of the month, clamped to the month's end) and counts as unanswered from its silence
// limit, 6, 12 or 15 months after the exit. A month addition leaving the calendar takes the
// exit date.
EcheancesRelances etats_relances(const Relances& relances, const Personne& personne, Date sortie, Date aujourdhui);
