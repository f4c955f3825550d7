/*
 * Builds the names, codes and follow-up call states shown for a person. Names are trimmed and
 * joined, then lower-cased and stripped of accents to give the key that comparisons use. New codes
 * come from a set of taken codes and a moving start number, so existing codes must be added before
 * one is requested. The rest scans text for a social security number and dates the calls due after
 * an exit.
 */
#include "noyau/modele/noms.hpp"

#include <algorithm>

#include "noyau/texte/unicode.hpp"

namespace {

}  // namespace

char32_t lettre_sans_accent(char32_t c) {
  // Only U+00E0 to U+00FF is mapped: a capital such as É, or œ beyond the range, comes back
  // unchanged.
  if (c < 0xE0 || c > 0xFF) return c;
  switch (c) {
    case U'à': case U'á': case U'â': case U'ä': return U'a';
    case U'ç': return U'c';
    case U'è': case U'é': case U'ê': case U'ë': return U'e';
    case U'í': case U'î': case U'ï': return U'i';
    case U'ó': case U'ô': case U'ö': return U'o';
    case U'ù': case U'ú': case U'û': case U'ü': return U'u';
    case U'ÿ': return U'y';
    default: return c;
  }
}

namespace {

bool est_chiffre(char c) { return c >= '0' && c <= '9'; }

// Collects the number starting at `debut` (a "1" or a "2") and checks its key.
bool numero_secu_a(std::string_view t, std::size_t debut) {
  char chiffres[15];
  std::size_t n = 0;
  char lettre = 0;
  std::size_t pos = debut;
  while (n < 15) {
    if (pos >= t.size()) return false;
    const char c = t[pos];
    if (est_chiffre(c)) {
      chiffres[n++] = c;
    } else if (n == 6 && (c == 'A' || c == 'B' || c == 'a' || c == 'b')) {
      lettre = static_cast<char>(c & ~0x20);
      // The letter is collected as 0, so 2A reads as 20; it is the seventh of thirteen digits, so
      // taking off 1000000 gives 19, and 2000000 gives 18 for 2B.
      chiffres[n++] = '0';
    } else if (n > 0 && (c == ' ' || c == '-' || c == '.')) {
      // a separator between two collected characters
    } else {
      return false;
    }
    ++pos;
  }
  // A sixteenth digit directly after means a longer number, not a match.
  if (pos < t.size() && est_chiffre(t[pos])) return false;

  uint64_t corps = 0;
  for (std::size_t i = 0; i < 13; ++i) corps = corps * 10 + static_cast<uint64_t>(chiffres[i] - '0');
  // Corsica: 2A stands for 19 and 2B for 18 in the department digits.
  const uint64_t retrait = lettre == 'A' ? 1000000 : lettre == 'B' ? 2000000 : 0;
  corps = corps > retrait ? corps - retrait : 0;
  const uint64_t cle = static_cast<uint64_t>((chiffres[13] - '0') * 10 + (chiffres[14] - '0'));
  // The key runs from 1 to 97: a body divisible by 97 has key 97, never 00.
  return 97 - corps % 97 == cle;
}

}  // namespace

void ajouter_minuscules_sans_accents(std::string& sortie, std::string_view texte) {
  ajouter_minuscules(sortie, texte, lettre_sans_accent);
}

std::string minuscules_sans_accents(std::string_view texte) {
  std::string s;
  ajouter_minuscules_sans_accents(s, texte);
  return s;
}

std::optional<uint32_t> numero_final(std::string_view code) {
  const std::string_view t = sans_espaces_fin(code);
  std::size_t debut = t.size();
  while (debut > 0 && est_chiffre(t[debut - 1])) --debut;
  // Only digits that end the trimmed code count: "B-0042" gives 42, "B-42a" nothing.
  if (debut == t.size()) return std::nullopt;
  uint64_t v = 0;
  for (std::size_t i = debut; i < t.size(); ++i) {
    v = v * 10 + static_cast<uint64_t>(t[i] - '0');
    // Tested after each digit, so the 64-bit total cannot overflow however long the run is.
    if (v > UINT32_MAX) return std::nullopt;
  }
  return static_cast<uint32_t>(v);
}

bool contient_numero_secu(std::string_view t) {
  // Every character that matters is ASCII, and the bytes of a multi-byte UTF-8 character are
  // never ASCII, so the text can be walked byte by byte.
  for (std::size_t s = 0; s < t.size(); ++s) {
    if (t[s] != '1' && t[s] != '2') continue;
    // A start inside a run of digits is skipped, so the tail of a longer number does not match.
    if (s > 0 && est_chiffre(t[s - 1])) continue;
    if (numero_secu_a(t, s)) return true;
  }
  return false;
}

std::string nom_affiche(const Personne& p) {
  const std::string_view prenom = sans_espaces_autour(p.prenom);
  const std::string_view nom = sans_espaces_autour(p.nom);
  std::string s;
  s.reserve(prenom.size() + nom.size() + 1);
  s.append(prenom);
  if (!prenom.empty() && !nom.empty()) s.push_back(' ');
  s.append(nom);
  // With both names blank the code stands in, untrimmed.
  if (s.empty()) return p.code;
  return s;
}

std::string cle_nom_affiche(const Personne& p) { return minuscules_sans_accents(nom_affiche(p)); }

bool comparer_noms_affiches(const Personne& a, const Personne& b) { return cle_nom_affiche(a) < cle_nom_affiche(b); }

std::string civilite_nom(const Personne& p) {
  std::string nom = nom_affiche(p);
  // Without a surname no title is added, which also keeps one from preceding a bare code.
  if (!p.sexe || *p.sexe == Sexe::NonPrecise || sans_espaces_autour(p.nom).empty()) return nom;
  return (*p.sexe == Sexe::Femme ? "Mme " : "M. ") + nom;
}

namespace {

std::string candidat(uint32_t n) {
  std::string chiffres = std::to_string(n);
  std::string s = "B-";
  // Pads to four digits: 7 gives "B-0007", 12345 gives "B-12345".
  if (chiffres.size() < 4) s.append(4 - chiffres.size(), '0');
  return s + chiffres;
}

}  // namespace

void CodesPris::ajouter(std::string_view code) {
  if (const auto numero = numero_final(code)) {
    if (!plus_grand_ || *numero > *plus_grand_) {
      plus_grand_ = *numero;
      depart_ = *numero + 1u;
    }
  }
  // Stored in capitals, so "b-0007" also blocks the candidate "B-0007".
  pris_.insert(majuscules(code));
}

std::string CodesPris::prendre_suivant() {
  // Every code blocks at most one candidate, so this ends after at most one more turn than
  // there are codes. The counter wraps from 4294967295 to 0. The numbers passed over stay
  // taken, so the next choice starts after the one made here.
  uint32_t n = depart_;
  std::string c = candidat(n);
  while (pris_.contains(c)) c = candidat(++n);
  ajouter(c);
  // Needed after a wrap: once 4294967295 is taken, adding "B-0000" does not raise the largest
  // number, so `ajouter` leaves the start at 0.
  depart_ = n + 1u;
  return c;
}

std::string prochain_identifiant(const std::vector<Personne>& personnes) {
  CodesPris codes;
  codes.reserver(personnes.size());
  for (const Personne& p : personnes) codes.ajouter(p.code);
  return codes.prendre_suivant();
}

// The cast relies on `EtatRelance` starting with the answered states, in the order of `Reponse`.
EtatRelance etat_repondu(Reponse r) { return static_cast<EtatRelance>(static_cast<uint8_t>(r)); }

std::optional<Reponse> reponse_relance(EtatRelance e) {
  if (e > EtatRelance::RepondueNonJoignable) return std::nullopt;
  return static_cast<Reponse>(static_cast<uint8_t>(e));
}

EcheancesRelances etats_relances(const Relances& relances, const Personne& personne, Date sortie, Date aujourdhui) {
  struct Appel {
    int32_t mois;
    int32_t limite;
    bool actif;
    std::optional<Reponse> reponse;
  };
  const Appel appels[3] = {
      {3, 6, relances.m3, personne.relance_3},
      {6, 12, relances.m6, personne.relance_6},
      {12, 15, relances.m12, personne.relance_12},
  };
  EcheancesRelances res;
  for (const Appel& a : appels) {
    // A recorded answer keeps its call listed even when that call is switched off.
    if (!a.actif && !a.reponse) continue;
    const Date echeance = sortie.plus_mois(a.mois).value_or(sortie);
    EtatRelance etat;
    if (a.reponse) {
      etat = etat_repondu(*a.reponse);
    } else if (aujourdhui < echeance) {
      etat = EtatRelance::AVenir;
    } else {
      const Date limite = sortie.plus_mois(a.limite).value_or(sortie);
      // The limit day itself already counts as unanswered: for an exit on 2027-01-10, the
      // six-month call is to be made from 2027-07-10 to 2028-01-09.
      etat = aujourdhui >= limite ? EtatRelance::SansReponse : EtatRelance::AFaire;
    }
    res.elements[res.nombre++] = EcheanceRelance{echeance, a.mois, etat};
  }
  return res;
}
