// Any text given as a web edition backup is either refused with one of the five messages, or
// read into a dossier whose records are numbered 1, 2, 3… per kind and refer only to records
// that exist, whose présents are sorted without repeats, whose settings stay in their bounds,
// which writes a stored text that reads back as the same dossier, and whose warnings never
// show a social-security number.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "noyau/modele/copie.hpp"
#include "noyau/modele/json.hpp"
#include "noyau/modele/noms.hpp"
#include "noyau/reprise/web_sauvegarde.hpp"

namespace {

bool message_connu(const std::string& m) {
  const auto commence = [&](std::string_view debut) { return m.compare(0, debut.size(), debut) == 0; };
  return m == "Ce fichier n'est pas une sauvegarde de Dozar Kavel (JSON illisible)." ||
         m == "Ce fichier n'est pas une sauvegarde de la version web de Dozar Kavel." ||
         m == "Sauvegarde sans données de suivi." ||
         (commence("Sauvegarde de la version web au format ") && m.ends_with(" : seul le format 1 est repris.")) ||
         (commence("Sauvegarde illisible : ") && m.ends_with("."));
}

template <class T>
bool numerotes(const std::vector<T>& liste) {
  for (std::size_t i = 0; i < liste.size(); ++i) {
    if (liste[i].id != i + 1) return false;
  }
  return true;
}

void verifier(const Dossier& d) {
  if (!numerotes(d.personnes) || !numerotes(d.bilans) || !numerotes(d.programmes) || !numerotes(d.inscriptions) ||
      !numerotes(d.seances) || !numerotes(d.orientations))
    std::abort();
  const auto personne = [&](uint32_t id) { return id >= 1 && id <= d.personnes.size(); };
  const auto programme = [&](uint32_t id) { return id >= 1 && id <= d.programmes.size(); };
  for (const Bilan& b : d.bilans) {
    if (!personne(b.personne)) std::abort();
  }
  for (const Inscription& i : d.inscriptions) {
    if (!personne(i.personne) || !programme(i.programme)) std::abort();
  }
  for (const Orientation& o : d.orientations) {
    if (!personne(o.personne)) std::abort();
  }
  for (const Seance& s : d.seances) {
    if (!programme(s.programme) || !std::all_of(s.presents.begin(), s.presents.end(), personne)) std::abort();
    if (std::adjacent_find(s.presents.begin(), s.presents.end(), std::greater_equal<>()) != s.presents.end())
      std::abort();
  }
  for (const Personne& p : d.personnes) {
    if (contient_numero_secu(p.code)) std::abort();
  }
  const Reglages& r = d.reglages;
  if (r.delai_bilan_initial_jours > 180 || r.duree_parcours_semaines < 1 || r.duree_parcours_semaines > 104 ||
      (r.seances_parcours && (*r.seances_parcours < 1 || *r.seances_parcours > 500)))
    std::abort();

  std::string ecrit;
  ecrire_dossier_json(d, ecrit);
  std::size_t fin = 0;
  const auto relu = lire_dossier_json(ecrit, fin);
  if (!relu || fin != ecrit.size() || !egalite_dossier(d, *relu)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* donnees, std::size_t taille) {
  const std::string_view texte(reinterpret_cast<const char*>(donnees), taille);
  const auto lu = lire_sauvegarde_web(texte, "Structure");
  // The reading one record at a time gives what decoding the whole base, then converting it,
  // gives: the same message, or the same dossier and warnings.
  auto base = decoder_sauvegarde_web(texte);
  if (!lu) {
    if (!message_connu(lu.erreur()) || base || base.erreur() != lu.erreur()) std::abort();
    return 0;
  }
  if (!base) std::abort();
  const ConversionWeb entiere = convertir_base_web(std::move(base).valeur(), "Structure");
  if (!egalite_dossier(entiere.dossier, lu->dossier) || entiere.avertissements != lu->avertissements) std::abort();
  verifier(lu->dossier);
  for (const std::string& ligne : lu->avertissements) {
    if (contient_numero_secu(ligne)) std::abort();
  }
  return 0;
}
