#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/ecrans/parametres.hpp"

namespace {

// One drawing of the Parcours card as the screen does it: a model click comes first, then the
// values are noted, the drag bounds applied, the user's edit made, and the card's rule run.
void dessiner_carte(Reglages& r, std::optional<ModeleParcours> clic = std::nullopt,
                    const std::function<void(Reglages&)>& edition = nullptr) {
  if (clic) choisir_modele_parcours(r, *clic);
  const Reglages notes = r;
  borner_glissieres_parcours(r);
  if (edition) edition(r);
  apres_grille_parcours(r, notes);
}

struct Attendu {
  ModeleParcours modele;
  uint32_t delai;
  uint32_t duree;
  std::optional<uint32_t> seances;
  bool m3, m6, m12;
};

void verifier(const Reglages& r, const Attendu& a, const std::string& cas) {
  EXPECT_EQ(r.modele, a.modele) << cas;
  EXPECT_EQ(r.delai_bilan_initial_jours, a.delai) << cas;
  EXPECT_EQ(r.duree_parcours_semaines, a.duree) << cas;
  EXPECT_EQ(r.seances_parcours, a.seances) << cas;
  EXPECT_EQ(r.relances.m3, a.m3) << cas;
  EXPECT_EQ(r.relances.m6, a.m6) << cas;
  EXPECT_EQ(r.relances.m12, a.m12) << cas;
}

TEST(ParcoursReglages, ModelesEtBornes) {
  using M = ModeleParcours;
  const auto sans_m3 = [](Reglages& r) { r.relances.m3 = false; };
  const auto avec_m3 = [](Reglages& r) { r.relances.m3 = true; };
  const auto cocher_seances = [](Reglages& r) { r.seances_parcours = 24u; };
  const auto decocher_seances = [](Reglages& r) { r.seances_parcours.reset(); };
  const auto duree_zero = [](Reglages& r) { r.duree_parcours_semaines = 0; };
  const auto seances_zero = [](Reglages& r) { r.seances_parcours = 0u; };

  struct Etape {
    std::optional<M> clic;
    std::function<void(Reglages&)> edition;
    Attendu apres;
  };
  struct Cas {
    const char* nom;
    Reglages depart;
    std::vector<Etape> etapes;
  };
  Reglages standard;  // the defaults: Standard, 14 days, 12 weeks, no count, calls at 6 and 12
  Reglages delai_400 = standard;
  delai_400.delai_bilan_initial_jours = 400;
  Reglages hors_preset = standard;
  hors_preset.duree_parcours_semaines = 20;
  Reglages perso = standard;
  perso.modele = M::Personnalise;
  perso.seances_parcours = 12u;

  const std::vector<Cas> cas = {
      {"ZorAvad puis 3 mois décoché puis recoché",
       standard,
       {{M::ZorAvad, nullptr, {M::ZorAvad, 14, 12, 24u, true, true, true}},
        {std::nullopt, sans_m3, {M::Personnalise, 14, 12, 24u, false, true, true}},
        {std::nullopt, avec_m3, {M::Personnalise, 14, 12, 24u, true, true, true}}}},
      {"Standard puis nombre de séances coché",
       standard,
       {{std::nullopt, cocher_seances, {M::Personnalise, 14, 12, 24u, false, true, true}}}},
      {"séances décochées puis recochées: 24",
       perso,
       {{std::nullopt, decocher_seances, {M::Personnalise, 14, 12, std::nullopt, false, true, true}},
        {std::nullopt, cocher_seances, {M::Personnalise, 14, 12, 24u, false, true, true}}}},
      {"0 semaine devient 1, 0 séance devient 1",
       perso,
       {{std::nullopt, duree_zero, {M::Personnalise, 14, 1, 12u, false, true, true}},
        {std::nullopt, seances_zero, {M::Personnalise, 14, 1, 1u, false, true, true}}}},
      {"délai stocké de 400 jours ramené à 180",
       delai_400,
       {{std::nullopt, nullptr, {M::Personnalise, 180, 12, std::nullopt, false, true, true}}}},
      {"valeurs hors modèle gardées tant que rien ne change",
       hors_preset,
       {{std::nullopt, nullptr, {M::Standard, 14, 20, std::nullopt, false, true, true}}}},
      {"un clic sur le modèle déjà choisi réécrit ses valeurs",
       hors_preset,
       {{M::Standard, nullptr, {M::Standard, 14, 12, std::nullopt, false, true, true}}}},
      {"Personnalisé garde les valeurs, un modèle les réécrit",
       perso,
       {{M::Personnalise, nullptr, {M::Personnalise, 14, 12, 12u, false, true, true}},
        {M::Standard, nullptr, {M::Standard, 14, 12, std::nullopt, false, true, true}}}},
  };
  for (const Cas& c : cas) {
    Reglages r = c.depart;
    for (std::size_t i = 0; i < c.etapes.size(); ++i) {
      dessiner_carte(r, c.etapes[i].clic, c.etapes[i].edition);
      verifier(r, c.etapes[i].apres, std::string(c.nom) + " / étape " + std::to_string(i + 1));
    }
  }
}

TEST(DelaiVerrouillage, ValeurStockeeNonProposee) {
  struct Cas {
    uint32_t stocke;
    std::optional<uint32_t> choisi;  // none: the list is left alone
    uint32_t affiche;
    uint32_t apres;
  };
  const Cas cas[] = {
      {7, std::nullopt, 10, 7}, {7, 10, 10, 7}, {7, 5, 10, 5}, {10, 30, 10, 30},
      {15, 15, 15, 15},         {30, 10, 30, 10}, {0, 10, 10, 0},
  };
  for (const Cas& c : cas) {
    Parametres p;
    p.verrouillage_minutes = c.stocke;
    EXPECT_EQ(delai_verrouillage_affiche(c.stocke), c.affiche) << c.stocke;
    EXPECT_EQ(libelle_delai_verrouillage(c.stocke), std::to_string(c.affiche) + " minutes") << c.stocke;
    if (c.choisi) choisir_delai_verrouillage(p, *c.choisi);
    EXPECT_EQ(p.verrouillage_minutes, c.apres) << c.stocke;
  }
}

TEST(Structure, IndiceDuLieuDeSignature) {
  Structure s;
  EXPECT_EQ(indice_lieu_signature(s), "commune");
  s.commune = "Brest";
  EXPECT_EQ(indice_lieu_signature(s), "Brest");
}

}  // namespace
