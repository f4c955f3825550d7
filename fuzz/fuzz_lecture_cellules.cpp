// Arbitrary cells (texts, numbers including the non-finite ones, dates, booleans) read as dates
// and by every field reader of the four tables: never a crash, never a note or an
// interpretation carrying a social-security number, and the cell texts keep their forms
// (a normalised text normalises to itself, a number is never written with an exponent).
//
// Input: one byte choosing the kind of cell, then its content: the text itself, or 8 bytes of a
// double, or 4 bytes of a day count, or one byte of a boolean.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "noyau/modele/noms.hpp"
#include "noyau/reprise/dates_cellules.hpp"
#include "noyau/reprise/lecture.hpp"
#include "noyau/reprise/normalisation.hpp"
#include "noyau/reprise/valeurs.hpp"

namespace {

ValeurCellule cellule_de(const uint8_t* data, std::size_t size) {
  if (size == 0) return CelluleVide{};
  const uint8_t genre = data[0] % 5;
  ++data, --size;
  switch (genre) {
    case 1: {
      double x = 0;
      std::memcpy(&x, data, size < sizeof x ? size : sizeof x);
      return x;
    }
    case 2: {
      int32_t jours = 0;
      std::memcpy(&jours, data, size < sizeof jours ? size : sizeof jours);
      if (const auto d = Date::depuis_jours(jours)) return *d;
      return CelluleVide{};
    }
    case 3:
      return size > 0 && (data[0] & 1) != 0;
    case 4:
      return CelluleVide{};
    default:
      return std::string(reinterpret_cast<const char*>(data), size);
  }
}

void verifier_texte_nombre(const std::string& s) {
  if (s.find_first_of("eEn") != std::string::npos && s != TEXTE_NOMBRE_NON_FINI) std::abort();
  if (s == "-0") std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const ValeurCellule cellule = cellule_de(data, size);

  if (const double* x = std::get_if<double>(&cellule)) {
    verifier_texte_nombre(nombre_en_texte(*x));
    verifier_texte_nombre(texte_brut_cellule(cellule));
  }
  const std::optional<std::string> texte = texte_cellule(cellule);
  (void)cellule_vide(cellule);
  (void)identifiant_canonique(cellule);
  if (contient_numero_secu(citer_valeur(cellule))) std::abort();
  if (texte) {
    const std::string n = normaliser(*texte);
    if (normaliser(n) != n) std::abort();
    const std::vector<std::string> mots = mots_significatifs(*texte);
    if (ressemblance(mots, mots) != (mots.empty() ? 0u : 100u)) std::abort();
    (void)espaces_simples(*texte);
    (void)ressemble_a_une_heure(*texte);
  }
  for (const bool annee : {false, true}) {
    const LectureDate l = lire_date_cellule(cellule, annee, 2025);
    if (const AnneeSeule* a = std::get_if<AnneeSeule>(&l); a != nullptr && (!annee || a->annee < 1900 || a->annee > 2100)) {
      std::abort();
    }
  }

  // Every field of every table mapped to the column of its position, built once.
  static const std::vector<FormatTable> formats = formats_import();
  static const std::vector<Correspondance> correspondances = [] {
    std::vector<Correspondance> c(formats.size());
    for (std::size_t t = 0; t < formats.size(); ++t) {
      for (std::size_t i = 0; i < formats[t].colonnes.size(); ++i) c[t].colonnes[formats[t].colonnes[i].champ] = i;
    }
    return c;
  }();
  std::vector<Ecart> ecarts;
  std::vector<Interpretation> interpretations;
  for (std::size_t t = 0; t < formats.size(); ++t) {
    const FormatTable& format = formats[t];
    LectureTable lecture{format.colonnes, correspondances[t], ecarts, interpretations, *Date::depuis_amj(2025, 3, 14)};
    const std::vector<ValeurCellule> ligne(format.colonnes.size(), cellule);
    const LigneLue lue{"B-0001", format.nom, ligne, 2};
    for (const FormatColonne& c : format.colonnes) {
      switch (c.nature.genre) {
        case NatureColonne::Date:
          (void)exiger_date(lecture, lue, c.champ, lire_champ_date(lecture, lue, c.champ, PERSONNE_NON_REPRISE),
                            PERSONNE_NON_REPRISE);
          break;
        case NatureColonne::DateOuAnnee:
          (void)lire_champ_naissance(lecture, lue, c.champ);
          break;
        case NatureColonne::Texte:
          (void)lire_champ_texte(lecture, lue, c.champ);
          break;
        case NatureColonne::Nombre:
          if (const auto x = lire_champ_nombre(lecture, lue, c.champ); x && !std::isfinite(*x)) std::abort();
          break;
        case NatureColonne::Liste:
          (void)lire_champ_liste(lecture, lue, c.champ, c.nature.liste, cellule, LAISSE_VIDE);
          (void)lire_champ_oui_non(lecture, lue, c.champ);
          (void)lire_champ_reponse(lecture, lue, c.champ);
          break;
        case NatureColonne::Identifiant:
          break;
      }
    }
  }
  for (const Ecart& e : ecarts) {
    if (contient_numero_secu(e.texte)) std::abort();
  }
  for (const Interpretation& i : interpretations) {
    if (contient_numero_secu(i.valeur)) std::abort();
  }
  return 0;
}
