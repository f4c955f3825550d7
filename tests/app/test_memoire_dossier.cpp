// What of a dossier stays in the memory of the process once it is closed or locked: its
// persons' names are found nowhere after "Fermer le dossier", neither in the dossier's own
// memory nor in what the checks, the figures and the screens kept from their frames.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <imgui.h>

#include <array>
#include <cstdint>
#include <cstdlib>

#include "app/ecrans/beneficiaires.hpp"
#include "app/ecrans/prescripteurs.hpp"
#include "app/ecrans/rapport.hpp"
#include "app/ecrans/seances.hpp"
#include "app/ecrans/suivi.hpp"
#include "app/operations/export_excel.hpp"
#include "app/plateforme/memoire.hpp"
#include "app/kit/base.hpp"
#include "app/kit/theme.hpp"
#include "app/coquille/verrou.hpp"
#include "banc_coffre.hpp"
#include "noyau/base/memoire_travail.hpp"
#include "tests/app/memoire_processus.hpp"

namespace {

#ifndef _WIN32

using MemoireDossier = BancCoffre;

// The names, masked: the test process never holds them in the clear (the child that writes the
// dossier does). A surname short enough to sit inside its record, a first name long enough to
// take a block of its own.
const std::vector<uint8_t> NOM = masquer("Xylophanidès");
const std::vector<uint8_t> PRENOM = masquer("Anne-Ségolène-Philomène");

std::string demasquer(const std::vector<uint8_t>& m) {
  std::string t(m.begin(), m.end());
  for (char& c : t) c = static_cast<char>(c ^ MASQUE_MEMOIRE);
  return t;
}

// The forms the names take in memory: as stored, and folded as the checks compare them.
std::vector<std::vector<uint8_t>> formes() {
  return {masquer("ylophanid"), masquer("YLOPHANID"), masquer("hilomène"), masquer("hilomene")};
}

int occurrences() {
  int n = 0;
  for (const auto& f : formes()) n += occurrences_en_memoire(f);
  return n;
}

// A small centre whose named person has a probable duplicate, assessments, an enrolment with
// attendance, a prescription and an orientation: every screen and check has something to show.
Dossier dossier_nomme_en_clair() {
  Dossier d = dossier_nomme("Centre");
  const Date accueil = *Date::depuis_amj(2025, 9, 1);
  for (uint32_t i = 1; i <= 30; ++i) {
    Personne p;
    p.id = i;
    p.code = "B-" + std::to_string(1000 + i);
    p.nom = i <= 2 ? demasquer(NOM) : "Martin";
    p.prenom = i <= 2 ? demasquer(PRENOM) : "Léa";
    p.naissance = Naissance::complete(*Date::depuis_amj(1960, 1, 1 + i % 2));
    p.date_accueil = accueil;
    d.personnes.push_back(p);
    d.bilans.push_back(Bilan{i, i, TypeBilan::Initial, accueil, "", Valeurs{{Mesure::Poids, 70.0 + i}, {Mesure::Taille, 170}}});
    d.inscriptions.push_back(Inscription{i, i, 1, accueil, std::nullopt, std::nullopt});
    d.orientations.push_back(Orientation{i, i, accueil, TypeOrientation::Club, "Club", std::nullopt});
    d.prescriptions.push_back(Prescription{i, i, 1, accueil, *Date::depuis_amj(2026, 3, 20)});
  }
  d.programmes.push_back(Programme{1, "Marche", "", "", "", true});
  d.seances.push_back(Seance{1, 1, *Date::depuis_amj(2026, 3, 2), {1, 2, 3}});
  d.prescripteurs.push_back(Prescripteur{});
  d.prescripteurs.back().id = 1;
  d.prescripteurs.back().nom = "Durand";
  return d;
}

// One frame of each screen that keeps working memory from one frame to the next, in a toolkit
// context of its own whose blocks are wiped when released, as the program's are.
void dessiner_les_ecrans(Appli& appli) {
  effacer_blocs_boite_a_outils();
  ImFontAtlas* atlas = IM_NEW(ImFontAtlas)();
  charger_polices(*atlas);
  unsigned char* pixels = nullptr;
  int l = 0, h = 0;
  atlas->GetTexDataAsRGBA32(&pixels, &l, &h);
  ImGuiContext* contexte = ImGui::CreateContext(atlas);
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;
  io.DisplaySize = ImVec2(1320.f, 860.f);
  io.DeltaTime = 1.f / 60.f;
  appliquer_theme(false);
  const Droits droits{appli.aujourdhui, 3};
  const auto trame = [](const auto& ecran) {
    ImGui::NewFrame();
    ImGui::SetNextWindowSize(ImGui::GetIO().DisplaySize);
    ImGui::Begin("##ecran");
    ecran();
    ImGui::End();
    ImGui::Render();
  };
  for (const OngletRapport onglet : {OngletRapport::Rapport, OngletRapport::QualiteDonnees, OngletRapport::SyntheseCodee}) {
    EtatRapport etat;
    etat.onglet = onglet;
    trame([&] { ecran_rapport(appli.dossier, droits, etat); });
  }
  trame([&] { ecran_suivi(appli.dossier, droits, appli.etat_a_faire); });
  std::string recherche;
  FiltreBeneficiaires filtre = FiltreBeneficiaires::Tous;
  trame([&] { liste_beneficiaires(appli.dossier, droits, recherche, filtre); });
  trame([&] { ecran_prescripteurs(appli.dossier, appli.etat_prescripteurs, droits); });
  trame([&] { ecran_seances(appli.dossier, droits, appli.etat_seances); });
  ImGui::DestroyContext(contexte);
  IM_DELETE(atlas);
}

void poser_dossier_nomme(const fs::path& p, const CleDossier& cle) {
  // Written by a child process: this one never makes the names.
  const pid_t enfant = ::fork();
  ASSERT_GE(enfant, 0);
  if (enfant == 0) ::_exit(enregistrer_coffre(p, dossier_nomme_en_clair(), cle).ok() ? 0 : 1);
  int etat = 0;
  ASSERT_EQ(::waitpid(enfant, &etat, 0), enfant);
  ASSERT_TRUE(WIFEXITED(etat) && WEXITSTATUS(etat) == 0);
}

TEST_F(MemoireDossier, LesNomsNeRestentNullePartApresFermeture) {
  const fs::path p = racine / "Centre.kvld";
  poser_dossier_nomme(p, cle_essai("code-des-noms"));
  ouvrir(p, "code-des-noms");
  ASSERT_GT(occurrences(), 0) << "the scan finds the names where the dossier keeps them";
  dessiner_les_ecrans(appli);
  fermer_dossier(appli);
  ASSERT_FALSE(appli.dossier_ouvert);
  EXPECT_EQ(occurrences(), 0);
}

// An Excel export, then the closing: the names are found nowhere either, neither in what the
// export's thread made of them (its copy of the dossier, the sheets, the workbook's text and
// the compressor's working memory) nor on the stack that thread ran on.
TEST_F(MemoireDossier, LesNomsNeRestentNullePartApresUnExport) {
  const fs::path p = racine / "Centre.kvld";
  poser_dossier_nomme(p, cle_essai("code-des-noms"));
  ouvrir(p, "code-des-noms");
  ASSERT_GT(occurrences(), 0) << "the scan finds the names where the dossier keeps them";
  reponses.push_back(ReponseDialogue{racine / "export.xlsx", std::nullopt});
  exporter_vers_excel(appli);
  attendre_export_excel(appli);
  ASSERT_TRUE(appli.avis);
  ASSERT_EQ(appli.avis->genre, Avis::Info) << appli.avis->texte;
  fermer_dossier(appli);
  ASSERT_FALSE(appli.dossier_ouvert);
  EXPECT_EQ(occurrences(), 0);
}

// Locking keeps the dossier but not what the screens kept of it: after the lock, the working
// buffers of the checks hold nothing of the dossier any more.
TEST_F(MemoireDossier, LeVerrouillageEffaceLaMemoireDeTravail) {
  thread_local Travail<std::string> tampon;
  *tampon = std::string(40, 'x') + "reste d'une trame";
  const std::vector<uint8_t> motif = masquer("reste d'une trame");
  ASSERT_GE(occurrences_en_memoire(motif), 1);
  appli.dossier_ouvert = true;
  verrouiller(appli);
  EXPECT_TRUE(tampon->empty());
  EXPECT_EQ(occurrences_en_memoire(motif), 0);
  appli.verrouille = false;
  appli.dossier_ouvert = false;
}

// Writes `motif` into the block at `adresse` byte by byte, so that no store is dropped as dead
// before the block's release.
[[gnu::noinline]] void remplir(std::uintptr_t adresse, const std::vector<uint8_t>& motif) {
  auto* p = reinterpret_cast<volatile uint8_t*>(adresse);
  for (std::size_t i = 0; i < motif.size(); ++i) p[i] = motif[i];
}

// Whether any 8 bytes in a row of `motif` are still in place in the block at `adresse`, already
// released: read past the address sanitizer, which keeps such blocks aside, poisoned (the
// allocators write their own links over the first bytes).
[[gnu::noinline]] __attribute__((no_sanitize("address"))) bool motif_reste(std::uintptr_t adresse,
                                                                             const std::vector<uint8_t>& motif) {
  const auto* p = reinterpret_cast<const volatile uint8_t*>(adresse);
  for (std::size_t i = 0; i + 8 <= motif.size(); ++i) {
    std::size_t k = 0;
    while (k < 8 && p[i + k] == motif[i + k]) ++k;
    if (k == 8) return true;
  }
  return false;
}

// Every block the program releases is wiped first: by `delete` in every build; under the address
// sanitizer, by `free` too (its allocator's hook does both).
TEST(MemoireProcessus, UnBlocRenduEstEffaceDAbord) {
  std::vector<uint8_t> motif(200);
  for (std::size_t i = 0; i < motif.size(); ++i) motif[i] = static_cast<uint8_t>(i * 37 + 11);

  auto* tableau = new uint8_t[motif.size()];
  const auto a = reinterpret_cast<std::uintptr_t>(tableau);
  remplir(a, motif);
  delete[] tableau;
  EXPECT_FALSE(motif_reste(a, motif)) << "delete[]";

  auto* objet = new std::array<uint8_t, 200>;
  const auto b = reinterpret_cast<std::uintptr_t>(objet);
  remplir(b, motif);
  delete objet;
  EXPECT_FALSE(motif_reste(b, motif)) << "delete";

#if defined(__SANITIZE_ADDRESS__)
  void* bloc = std::malloc(motif.size());
  const auto c = reinterpret_cast<std::uintptr_t>(bloc);
  remplir(c, motif);
  std::free(bloc);
  EXPECT_FALSE(motif_reste(c, motif)) << "free";
#endif
}

// The program cannot be dumped, nor read by another process of its user.
TEST(MemoireProcessus, ProcessusNonVidable) {
  const pid_t enfant = ::fork();
  ASSERT_GE(enfant, 0);
  if (enfant == 0) {
    interdire_vidage_memoire();
    ::_exit(::prctl(PR_GET_DUMPABLE) == 0 ? 0 : 1);
  }
  int etat = 0;
  ASSERT_EQ(::waitpid(enfant, &etat, 0), enfant);
  EXPECT_TRUE(WIFEXITED(etat) && WEXITSTATUS(etat) == 0);
}

#endif

}  // namespace
