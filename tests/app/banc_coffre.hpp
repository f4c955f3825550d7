#pragma once
// Shared fixture of the dossier-file tests: a fresh temporary folder, a fixed clock, scripted
// dialogs and injected file failures, all put back when the test ends; keys made with costs
// small enough for tests.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "app/appli.hpp"
#include "app/operations/dossier_fichier.hpp"
#include "app/plateforme/alea.hpp"
#include "app/plateforme/dialogues.hpp"
#include "app/plateforme/fichiers.hpp"
#include "app/plateforme/horloge.hpp"
#include "app/operations/restauration.hpp"
#include "app/operations/sauvegardes.hpp"
#include "noyau/fichier/coffre.hpp"

namespace fs = std::filesystem;

inline constexpr ParametresDerivation COUTS_ESSAI{8, 1, 1};

inline CleDossier cle_essai(std::string_view code, ParametresDerivation p = COUTS_ESSAI) {
  const Sel sel = octets_aleatoires();
  auto d = deriver_octets(code, sel, p.cout_memoire_kio, p.cout_temps, p.parallelisme);
  EXPECT_TRUE(d.ok());
  return cle_depuis_octets(*d, sel, p);
}

inline Dossier dossier_nomme(std::string nom, std::size_t personnes = 0) {
  Dossier d;
  d.structure.nom = std::move(nom);
  for (std::size_t i = 0; i < personnes; ++i) {
    Personne p;
    p.id = static_cast<uint32_t>(i + 1);
    d.personnes.push_back(p);
  }
  return d;
}

inline std::string lire_texte(const fs::path& p) {
  auto o = lire_fichier(p);
  if (!o) return "<illisible>";
  return std::string(o->begin(), o->end());
}

inline void ecrire_texte(const fs::path& p, std::string_view t) {
  ASSERT_TRUE(ecrire_atomique(p, std::span(reinterpret_cast<const uint8_t*>(t.data()), t.size())).ok());
}

// The structure name of the dossier in the file, or the message of its refusal.
inline std::string nom_dans(const fs::path& p, std::string_view code) {
  auto o = lire_fichier(p);
  if (!o) return "<illisible>";
  auto d = dechiffrer_dossier(*o, code);
  return d ? d->dossier.structure.nom : d.erreur();
}

class BancCoffre : public ::testing::Test {
 protected:
  fs::path racine;
  DateHeure maintenant{*Date::depuis_amj(2026, 3, 6), 10, 15};
  std::chrono::steady_clock::time_point monotone{};
  uint64_t systeme = 134000000000000000ULL;
  std::deque<ReponseDialogue> reponses;  // answers to the next dialogs, in order
  std::vector<DemandeDialogue> demandes;  // every dialog shown
  Appli appli;

  void SetUp() override {
    // A parameterised test's name holds a "/".
    std::string nom = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::replace(nom.begin(), nom.end(), '/', '-');
    racine = fs::temp_directory_path() / ("dk-coffre-" + nom + "-" + std::to_string(::getpid()));
    fs::remove_all(racine);
    fs::create_directories(racine);
    definir_horloge({[this] { return maintenant; }, [this] { return systeme; }, [this] { return monotone; }});
    definir_dialogues([this](const DemandeDialogue& d) {
      demandes.push_back(d);
      if (reponses.empty()) return ReponseDialogue{};
      ReponseDialogue r = reponses.front();
      reponses.pop_front();
      return r;
    });
    appli.aujourdhui = maintenant.date;
  }

  void TearDown() override {
    definir_pannes({});
    definir_dialogues({});
    definir_horloge({});
    std::error_code ec;
    fs::remove_all(racine, ec);
  }

  void repondre(const fs::path& p) { reponses.push_back({p, std::nullopt}); }

  // Writes a dossier file sealed under the key.
  void poser_dossier(const fs::path& p, const Dossier& d, const CleDossier& cle) {
    ASSERT_TRUE(enregistrer_coffre(p, d, cle).ok());
  }

  // Opens the file into the application as the open dossier (cheap costs).
  void ouvrir(const fs::path& p, std::string_view code) {
    ouvrir_dossier(appli, p, TexteSecret(code));
    ASSERT_TRUE(appli.dossier_ouvert) << appli.ouverture.erreur_ouverture.value_or("");
  }

  // Every ".provisoire" file left anywhere under the root.
  std::vector<fs::path> provisoires() const {
    std::vector<fs::path> r;
    for (const auto& e : fs::recursive_directory_iterator(racine))
      if (texte_chemin(e.path()).ends_with(SUFFIXE_PROVISOIRE)) r.push_back(e.path());
    return r;
  }

  std::vector<std::string> noms_dans(const fs::path& dossier) const {
    std::vector<std::string> r;
    if (!fs::is_directory(dossier)) return r;
    for (const auto& e : fs::directory_iterator(dossier)) r.push_back(e.path().filename().string());
    std::sort(r.begin(), r.end());
    return r;
  }
};
