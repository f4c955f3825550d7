// The takeover of a filled template the size of a big centre (10,000 persons, 40,000
// assessments, 30,000 enrolments, 10,000 orientations): the reading of the workbook, the
// automatic plan and the takeover apart, then the whole choice of a workbook. The takeover runs
// again within the frame of every change of the mapping. Run by hand; the figures are
// reported, never asserted. Last, a headless frame of the takeover card with that workbook
// loaded, every section open: a plain redraw, which takes nothing over again; and the same with
// a sheet of sixteen persons and a stray blank a million rows below.
#include <benchmark/benchmark.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <cstdio>
#include <filesystem>

#include "app/appli.hpp"
#include "app/ecrans/reprise_excel.hpp"
#include "app/kit/outils.hpp"
#include "app/kit/theme.hpp"
#include "bench/commun/classeur_modele.hpp"
#include "bench/commun/trame_sans_fenetre.hpp"
#include "noyau/reprise/dossier_repris.hpp"
#include "noyau/reprise/reconnaissance.hpp"
#include "tests/noyau/reprise/ecrivain_zip.hpp"

namespace {

namespace fs = std::filesystem;

// Made once and kept between runs in the temporary folder.
const fs::path& fichier() {
  static const fs::path f = [] {
    const fs::path p = fs::temp_directory_path() / "dk-bench-reprise" / "modele-rempli.xlsx";
    fs::create_directories(p.parent_path());
    if (!fs::exists(p)) {
      const std::string e = ecrire_classeur_modele_du_dossier(p.string());
      if (!e.empty()) std::fprintf(stderr, "classeur modèle : %s\n", e.c_str());
    }
    return p;
  }();
  return f;
}

const Classeur& classeur() {
  static const Classeur c = [] {
    auto r = lire_classeur(fichier());
    if (!r) std::fprintf(stderr, "%s\n", r.erreur().c_str());
    return r ? std::move(r).valeur() : Classeur{};
  }();
  return c;
}

const Date AUJOURDHUI = *Date::depuis_amj(ANNEE_REPRISE_MODELE, 12, 13);

void Lecture(benchmark::State& etat) {
  fichier();  // written at the first run, outside the measure
  for (auto _ : etat) benchmark::DoNotOptimize(lire_classeur(fichier()));
}

void PlanAutomatique(benchmark::State& etat) {
  const Classeur& c = classeur();
  for (auto _ : etat) benchmark::DoNotOptimize(plan_automatique(c.feuilles));
}

void Reprise(benchmark::State& etat) {
  const Classeur& c = classeur();
  const PlanReprise plan = plan_automatique(c.feuilles);
  std::size_t ecarts = 0;
  for (auto _ : etat) {
    const ResultatReprise r = reprendre_classeur(c, plan, AUJOURDHUI);
    ecarts = r.ecarts.size();
    etat.counters["personnes"] = static_cast<double>(r.dossier.personnes.size());
    etat.counters["bilans"] = static_cast<double>(r.dossier.bilans.size());
    etat.counters["inscriptions"] = static_cast<double>(r.dossier.inscriptions.size());
    etat.counters["orientations"] = static_cast<double>(r.dossier.orientations.size());
  }
  etat.counters["ecarts"] = static_cast<double>(ecarts);
}

// What choosing the workbook costs: reading, plan and takeover.
void ChoixComplet(benchmark::State& etat) {
  fichier();
  for (auto _ : etat) {
    auto c = lire_classeur(fichier());
    const PlanReprise plan = plan_automatique(c->feuilles);
    benchmark::DoNotOptimize(reprendre_classeur(*c, plan, AUJOURDHUI));
  }
}

// Sixteen persons over sixteen columns, most of them empty, and one blank typed at P1048576: a
// sheet of a million rows, nearly all without any cell, whose columns the card previews.
Classeur classeur_valeur_egaree() {
  std::string lignes = "<row r=\"1\">";
  const char* entetes[] = {"Identifiant", "Nom", "Prénom", "Date de naissance", "Sexe", "Date d'accueil", "Origine",
                           "Pathologie 1", "Pathologie 2", "Pathologie 3", "ALD", "Date de sortie", "Motif de sortie",
                           "Relance 3 mois", "Relance 6 mois", "Relance 12 mois"};
  for (std::size_t j = 0; j < 16; ++j)
    lignes += "<c r=\"" + lettre_colonne(static_cast<uint32_t>(j)) + "1\" t=\"inlineStr\"><is><t>" + entetes[j] +
              "</t></is></c>";
  lignes += "</row>";
  for (int i = 2; i <= 17; ++i) {
    const std::string n = std::to_string(i);
    lignes += "<row r=\"" + n + "\"><c r=\"A" + n + "\" t=\"inlineStr\"><is><t>B-" + n + "</t></is></c><c r=\"F" + n +
              "\"><v>45300</v></c></row>";
  }
  lignes += "<row r=\"1048576\"><c r=\"P1048576\" t=\"inlineStr\"><is><t xml:space=\"preserve\"> </t></is></c></row>";
  auto r = lire_classeur_octets("egaree.xlsx", essai_zip::classeur_xlsx({{"Bénéficiaires", "", essai_zip::feuille_xml(lignes)}}));
  if (!r) std::fprintf(stderr, "%s\n", r.erreur().c_str());
  return r ? std::move(r).valeur() : Classeur{};
}

void trame_carte(benchmark::State& etat, Classeur c, const char* fichier) {
  EtatOuverture ouverture;
  {
    RepriseExcel r;
    r.fichier = fichier;
    r.classeur = std::move(c);
    r.plan = plan_automatique(r.classeur.feuilles);
    r.resultat = reprendre_classeur(r.classeur, r.plan, AUJOURDHUI);
    etat.counters["ecarts"] = static_cast<double>(r.resultat.ecarts.size());
    etat.counters["interpretations"] = static_cast<double>(r.resultat.interpretations.size());
    ouverture.reprise_excel = std::move(r);
  }
  ImFontAtlas atlas;
  cuire_atlas(atlas);
  ImGuiContext* contexte = creer_contexte_sans_fenetre(atlas, ImVec2(1320.f, 4000.f));
  ImGuiIO& io = ImGui::GetIO();
  const Palette& p = palette();
  const CouleursCarte couleurs{p.erreur, p.fond_alerte, p.texte_alerte};
  const auto trame = [&] {
    ImGui::NewFrame();
    ImGui::SetNextWindowPos(ImVec2(0.f, 0.f));
    ImGui::SetNextWindowSize(io.DisplaySize);
    ImGui::Begin("##banc", nullptr, ImGuiWindowFlags_NoDecoration);
    // Every section open: the grids, the previews and both lists are drawn.
    for (const char* id : {"excel-Beneficiaires", "excel-Bilans", "excel-Seances", "excel-Orientations",
                           "excel-ecarts", "excel-interpretations"}) {
      ImGui::GetStateStorage()->SetInt(ImGui::GetID(id), 1);
    }
    std::optional<ActionOuverture> demande;
    panneau_reprise_excel(ouverture, demande, couleurs, AUJOURDHUI);
    ImGui::End();
    ImGui::Render();
  };
  trame();
  for (auto _ : etat) trame();
  ImGui::DestroyContext(contexte);
}

void TrameCarte(benchmark::State& etat) { trame_carte(etat, classeur(), "modele-rempli.xlsx"); }

// The same card on the sheet of sixteen persons with a stray blank a million rows below.
void TrameCarteValeurEgaree(benchmark::State& etat) { trame_carte(etat, classeur_valeur_egaree(), "egaree.xlsx"); }

BENCHMARK(Lecture)->Unit(benchmark::kMillisecond);
BENCHMARK(PlanAutomatique)->Unit(benchmark::kMillisecond);
BENCHMARK(Reprise)->Unit(benchmark::kMillisecond);
BENCHMARK(ChoixComplet)->Unit(benchmark::kMillisecond);
BENCHMARK(TrameCarte)->Unit(benchmark::kMillisecond);
BENCHMARK(TrameCarteValeurEgaree)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
