/*
 * Applies the funder rules: testing for an empty record, naming a funder, dating a report and
 * building a subsidy's key.
 */
#include "noyau/modele/financeurs.hpp"

#include "noyau/texte/unicode.hpp"

// Texts are not trimmed, so a single space counts as content. A member added to Financeurs must be
// added here too, or a record holding only that member would pass for empty.
bool financeurs_vides(const Financeurs& f) {
  return f.porteur.empty() && f.representant.empty() && !f.fin_habilitation && f.subventions.empty() &&
         f.echeances.empty() && f.suivi.empty() && f.preparation.empty();
}

std::string_view libelle_type_financeur(Financeur f) {
  static constexpr std::array<std::string_view, 8> LIBELLES = {
      "ARS (fonds d'intervention régional)",
      "Agence nationale du Sport",
      "Conférence des financeurs",
      "Région",
      "Département",
      "Commune ou intercommunalité",
      "Assurance Maladie",
      "Autre financeur",
  };
  // Checks the count only; the labels must follow the enumerators' order, as the value is the
  // index.
  static_assert(LIBELLES.size() == nombre_variantes<Financeur>());
  return LIBELLES[static_cast<std::size_t>(f)];
}

std::string libelle_financeur(const Subvention& s) {
  const std::string_view precision = sans_espaces_autour(s.precision);
  if (!precision.empty()) return std::string(precision);
  return std::string(libelle_type_financeur(s.financeur));
}

std::optional<Date> echeance_compte_rendu(const Subvention& s) {
  if (s.compte_rendu_du) return s.compte_rendu_du;
  // Widened first: a stored year may be the largest 32-bit one, and the following year must
  // then simply lie outside the calendar instead of wrapping.
  const int64_t annee = int64_t{s.exercice} + 1;
  // Tested before the cast, which then cannot lose anything: 2024 gives 30 June 2025.
  if (annee < Date::ANNEE_MIN || annee > Date::ANNEE_MAX) return std::nullopt;
  return Date::depuis_amj(static_cast<int32_t>(annee), 6, 30);
}

std::string cle_subvention(uint32_t id) { return "subvention-" + std::to_string(id); }
