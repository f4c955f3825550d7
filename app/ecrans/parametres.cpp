#include "app/ecrans/parametres.hpp"

#include <algorithm>

namespace {

bool memes_relances(const Relances& a, const Relances& b) { return a.m3 == b.m3 && a.m6 == b.m6 && a.m12 == b.m12; }

bool memes_valeurs(const Reglages& r, const ValeursModele& v) {
  return r.delai_bilan_initial_jours == v.delai_bilan_initial_jours &&
         r.duree_parcours_semaines == v.duree_parcours_semaines && r.seances_parcours == v.seances_parcours &&
         memes_relances(r.relances, v.relances);
}

bool memes_reglages_parcours(const Reglages& a, const Reglages& b) {
  return a.delai_bilan_initial_jours == b.delai_bilan_initial_jours &&
         a.duree_parcours_semaines == b.duree_parcours_semaines && a.seances_parcours == b.seances_parcours &&
         memes_relances(a.relances, b.relances);
}

}  // namespace

std::optional<ValeursModele> valeurs_modele(ModeleParcours modele) {
  switch (modele) {
    case ModeleParcours::Standard:
      return ValeursModele{14, 12, std::nullopt, Relances{false, true, true}};
    case ModeleParcours::ZorAvad:
      return ValeursModele{14, 12, 24u, Relances{true, true, true}};
    case ModeleParcours::Personnalise:
      break;
  }
  return std::nullopt;
}

void choisir_modele_parcours(Reglages& reglages, ModeleParcours modele) {
  reglages.modele = modele;
  if (const auto v = valeurs_modele(modele)) {
    reglages.delai_bilan_initial_jours = v->delai_bilan_initial_jours;
    reglages.duree_parcours_semaines = v->duree_parcours_semaines;
    reglages.seances_parcours = v->seances_parcours;
    reglages.relances = v->relances;
  }
}

void borner_glissieres_parcours(Reglages& reglages) {
  reglages.delai_bilan_initial_jours = std::min<uint32_t>(reglages.delai_bilan_initial_jours, 180);
  reglages.duree_parcours_semaines = std::min<uint32_t>(reglages.duree_parcours_semaines, 104);
  if (reglages.seances_parcours) reglages.seances_parcours = std::min<uint32_t>(*reglages.seances_parcours, 500);
}

void apres_grille_parcours(Reglages& reglages, const Reglages& notes) {
  if (memes_reglages_parcours(reglages, notes)) return;
  reglages.delai_bilan_initial_jours = std::min<uint32_t>(reglages.delai_bilan_initial_jours, 180);
  reglages.duree_parcours_semaines = std::clamp<uint32_t>(reglages.duree_parcours_semaines, 1, 104);
  if (reglages.seances_parcours) reglages.seances_parcours = std::clamp<uint32_t>(*reglages.seances_parcours, 1, 500);
  if (const auto v = valeurs_modele(reglages.modele); v && !memes_valeurs(reglages, *v)) {
    reglages.modele = ModeleParcours::Personnalise;
  }
}

uint32_t delai_verrouillage_affiche(uint32_t stocke) {
  return (stocke == 5 || stocke == 15 || stocke == 30) ? stocke : 10;
}

std::string_view libelle_delai_verrouillage(uint32_t minutes) {
  switch (minutes) {
    case 5:
      return "5 minutes";
    case 15:
      return "15 minutes";
    case 30:
      return "30 minutes";
    default:
      return "10 minutes";
  }
}

void choisir_delai_verrouillage(Parametres& parametres, uint32_t choisi) {
  if (choisi != delai_verrouillage_affiche(parametres.verrouillage_minutes)) parametres.verrouillage_minutes = choisi;
}

std::string_view indice_lieu_signature(const Structure& structure) {
  return structure.commune.empty() ? std::string_view("commune") : std::string_view(structure.commune);
}
