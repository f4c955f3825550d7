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
#include <fstream>
#include <functional>
#include <map>
#include <new>

#include "app/ecrans/beneficiaires.hpp"
#include "app/ecrans/prescripteurs.hpp"
#include "app/ecrans/rapport.hpp"
#include "app/ecrans/seances.hpp"
#include "app/ecrans/suivi.hpp"
#include "app/operations/export_excel.hpp"
#include "app/operations/reprise.hpp"
#include "app/plateforme/fil_efface.hpp"
#include "app/plateforme/memoire.hpp"
#include "app/plateforme/processeurs.hpp"
#include "app/kit/base.hpp"
#include "app/kit/theme.hpp"
#include "app/coquille/verrou.hpp"
#include "banc_coffre.hpp"
#include "bench/commun/generateur.hpp"
#include "noyau/base/grands_blocs.hpp"
#include "noyau/base/memoire_travail.hpp"
#include "tests/app/memoire_processus.hpp"
#include "tests/noyau/reprise/ecrivain_zip.hpp"

namespace test_memoire_dossier {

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

// While it lives, the stacks of the threads whose stack is wiped stay mapped once wiped, so that
// the scans read them: unmapped, they would hide what the wipe missed.
struct PilesExaminees {
  PilesExaminees() { garder_piles_effacees(true); }
  ~PilesExaminees() { garder_piles_effacees(false); }
  PilesExaminees(const PilesExaminees&) = delete;
  PilesExaminees& operator=(const PilesExaminees&) = delete;
};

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
  const PilesExaminees piles;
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

// ---- The memory given back at the closing ---------------------------------------------------

// The resident size of the process (VmRSS), in bytes; 0 when it cannot be read.
std::size_t taille_residente() {
  std::ifstream etat("/proc/self/status");
  std::string ligne;
  while (std::getline(etat, ligne))
    if (ligne.starts_with("VmRSS:")) return static_cast<std::size_t>(std::stoull(ligne.substr(6))) << 10;
  return 0;
}

// A large centre's dossier (40,000 persons, every list scaled with them) opened, exported to
// Excel and closed, twice: once it is closed, no large block of the export stays mapped and the
// resident size comes back near what it was before the first opening. Near: within 32 MiB, for
// what the allocator may keep at the top of the heap of each thread that allocated (4 MiB each:
// this one, up to three computation threads and the export's thread) and the program's code and
// tables read for the first time. From 4 to 15 MiB stay; 75 MiB when the allocator's thresholds
// are left to grow, 65 MiB when its free pages are not asked back at the closing.
TEST_F(MemoireDossier, LaMemoireRevientApresFermeture) {
  // The blocks released under the address sanitizer are kept aside, poisoned, for a while: only
  // the large blocks are checked there, on a smaller dossier (whose export still takes some).
#if defined(__SANITIZE_ADDRESS__)
  constexpr bool RESIDENTE = false;
  constexpr std::size_t PERSONNES = 10'000;
#else
  constexpr bool RESIDENTE = true;
  constexpr std::size_t PERSONNES = 40'000;
#endif
  regler_fils_de_calcul_sur_le_processus();
  const fs::path p = racine / "Grand centre.kvld";
  // Written by a child process: the generated dossier takes no memory of this one.
  const pid_t enfant = ::fork();
  ASSERT_GE(enfant, 0);
  if (enfant == 0)
    ::_exit(enregistrer_coffre(p, generer_dossier(taille_pour(PERSONNES)), cle_essai("code-du-grand-centre")).ok() ? 0
                                                                                                                 : 1);
  int etat = 0;
  ASSERT_EQ(::waitpid(enfant, &etat, 0), enfant);
  ASSERT_TRUE(WIFEXITED(etat) && WEXITSTATUS(etat) == 0);

  // What this process freed before is not counted.
  rendre_memoire_au_systeme();
  const std::size_t avant = taille_residente();
  ASSERT_GT(avant, 0u);
  std::size_t plus_haut = avant;
  for (int cycle = 1; cycle <= 2; ++cycle) {
    SCOPED_TRACE("cycle " + std::to_string(cycle));
    ouvrir(p, "code-du-grand-centre");
    reponses.push_back(ReponseDialogue{racine / "export.xlsx", std::nullopt});
    exporter_vers_excel(appli);
    attendre_export_excel(appli);
    ASSERT_TRUE(appli.avis);
    ASSERT_EQ(appli.avis->genre, Avis::Info) << appli.avis->texte;
    EXPECT_GT(octets_grands_blocs_projetes(), 0u) << "the export's cells are in large blocks";
    plus_haut = std::max(plus_haut, taille_residente());
    fermer_dossier(appli);
    ASSERT_FALSE(appli.dossier_ouvert);
    EXPECT_EQ(octets_grands_blocs_projetes(), 0u);
  }
  if (!RESIDENTE) return;
  const std::size_t apres = taille_residente();
  constexpr std::size_t MIO = std::size_t{1} << 20;
  ASSERT_GT(plus_haut, avant + 200 * MIO) << "the dossier and its export take memory";
  EXPECT_LE(apres, avant + 32 * MIO) << "avant " << avant / MIO << " Mio, au plus haut " << plus_haut / MIO
                                     << " Mio, après " << apres / MIO << " Mio";
}

// ---- A takeover, then the closing -------------------------------------------------------------

// 40 persons of a file to take over, their surnames, first names and codes made of syllables
// (each one unlike the others and unlike anything else in memory). This process holds them
// only masked; the child that writes the file unmasks them.
constexpr std::size_t PERSONNES_REPRISES = 40;
constexpr std::string_view SYLLABES_NOM[8] = {"vor", "qel", "zur", "xam", "tyb", "pov", "kez", "wul"};
constexpr std::string_view SYLLABES_NOM2[5] = {"ban", "dri", "gox", "huf", "jim"};
constexpr std::string_view SYLLABES_PRENOM[8] = {"mau", "nei", "oro", "puk", "rha", "sio", "tuv", "yel"};
constexpr std::string_view SYLLABES_PRENOM2[5] = {"lze", "qvi", "wbo", "xfa", "zgu"};

enum class Forme { Telle, Majuscules, Minuscules };

std::vector<uint8_t> masquer_parties(std::initializer_list<std::string_view> parties, Forme forme) {
  std::vector<uint8_t> m;
  for (const std::string_view p : parties)
    for (char c : p) {
      if (forme == Forme::Majuscules && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
      if (forme == Forme::Minuscules && c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      m.push_back(static_cast<uint8_t>(c ^ MASQUE_MEMOIRE));
    }
  return m;
}

// The digits of the i-th code, "KQW-5" then three digits.
std::string_view chiffres_code(std::size_t i) {
  static constexpr std::string_view CHIFFRES = "000001002003004005006007008009010011012013014015016017018019"
                                               "020021022023024025026027028029030031032033034035036037038039";
  return CHIFFRES.substr(3 * i, 3);
}

// What the workbook holds of the i-th person, as it is written (`Forme::Telle`) or changed in
// case. A surname and a first name without their capital: the rest is what every form keeps.
std::vector<uint8_t> nom_repris(std::size_t i, Forme f) {
  return masquer_parties({f == Forme::Telle ? "Q" : "", SYLLABES_NOM[i % 8], SYLLABES_NOM2[i / 8], "ix"}, f);
}
std::vector<uint8_t> prenom_repris(std::size_t i, Forme f) {
  return masquer_parties({f == Forme::Telle ? "Y" : "", SYLLABES_PRENOM[i % 8], SYLLABES_PRENOM2[i / 8], "ine"}, f);
}
std::vector<uint8_t> code_repris(std::size_t i, Forme f) { return masquer_parties({"KQW-5", chiffres_code(i)}, f); }

// Every form searched in memory: the surnames' and first names' letters after their capital
// in lower and upper case, the codes as typed and in lower case.
struct MotifsRepris {
  std::vector<std::vector<uint8_t>> masques;
  std::vector<std::string> genres;  // what each one is, for the message of a failure
};

MotifsRepris motifs_repris() {
  MotifsRepris m;
  for (std::size_t i = 0; i < PERSONNES_REPRISES; ++i) {
    for (const Forme f : {Forme::Minuscules, Forme::Majuscules}) {
      m.masques.push_back(nom_repris(i, f));
      m.genres.push_back("nom " + std::to_string(i));
      m.masques.push_back(prenom_repris(i, f));
      m.genres.push_back("prénom " + std::to_string(i));
    }
    for (const Forme f : {Forme::Telle, Forme::Minuscules}) {
      m.masques.push_back(code_repris(i, f));
      m.genres.push_back("code " + std::to_string(i));
    }
  }
  return m;
}

// Where the names of the file are found, told by kind and mapping; empty when nowhere.
std::string noms_repris_en_memoire(const MotifsRepris& motifs) {
  bool lisible = false;
  const std::vector<Trouvaille> t = trouver_en_memoire(motifs.masques, &lisible);
  if (!lisible) return "mémoire illisible";
  std::map<std::string, int> par_zone;
  for (const Trouvaille& x : t) {
    const std::string genre = motifs.genres[x.motif].substr(0, motifs.genres[x.motif].find(' '));
    ++par_zone[genre + " dans " + (x.zone.empty() ? "une zone anonyme" : x.zone)];
  }
  std::string r;
  for (const auto& [ou, n] : par_zone) r += std::to_string(n) + " " + ou + "\n";
  return r;
}

std::string clair(const std::vector<uint8_t>& m) {
  std::string t(m.begin(), m.end());
  for (char& c : t) c = static_cast<char>(c ^ MASQUE_MEMOIRE);
  return t;
}

// The workbook: a sheet of persons and a sheet of their assessments, every text in the shared
// strings part, as spreadsheet programs write them.
std::vector<uint8_t> classeur_des_personnes() {
  std::vector<std::string> chaines = {"Identifiant", "Nom (facultatif)", "Prénom (facultatif)", "Date d'accueil",
                                      "Identifiant bénéficiaire", "Type de bilan", "Date du bilan", "01/09/2025",
                                      "Initial", "08/09/2025"};
  const auto chaine = [&](std::string t) {
    chaines.push_back(std::move(t));
    return chaines.size() - 1;
  };
  const auto cellule = [](char colonne, std::size_t ligne, std::size_t indice) {
    return std::string("<c r=\"") + colonne + std::to_string(ligne) + "\" t=\"s\"><v>" + std::to_string(indice) +
           "</v></c>";
  };
  std::string personnes = "<row r=\"1\">" + cellule('A', 1, 0) + cellule('B', 1, 1) + cellule('C', 1, 2) +
                          cellule('D', 1, 3) + "</row>";
  std::string bilans = "<row r=\"1\">" + cellule('A', 1, 4) + cellule('B', 1, 5) + cellule('C', 1, 6) + "</row>";
  // Persons before them, so that every part is longer than the decompressor's window and the
  // names searched come in its last part.
  constexpr std::size_t REMPLISSAGE = 1000;
  for (std::size_t i = 0; i < REMPLISSAGE; ++i) {
    const std::size_t l = i + 2;
    const std::string n = std::to_string(i);
    personnes += "<row r=\"" + std::to_string(l) + "\">" + cellule('A', l, chaine("R-" + n)) +
                 cellule('B', l, chaine("Remplissage " + n)) + cellule('C', l, chaine("Personne " + n)) +
                 cellule('D', l, 7) + "</row>";
  }
  for (std::size_t i = 0; i < PERSONNES_REPRISES; ++i) {
    const std::size_t l = REMPLISSAGE + i + 2;
    const std::size_t code = chaine(clair(code_repris(i, Forme::Telle)));
    personnes += "<row r=\"" + std::to_string(l) + "\">" + cellule('A', l, code) +
                 cellule('B', l, chaine(clair(nom_repris(i, Forme::Telle)))) +
                 cellule('C', l, chaine(clair(prenom_repris(i, Forme::Telle)))) + cellule('D', l, 7) + "</row>";
    bilans += "<row r=\"" + std::to_string(l) + "\">" + cellule('A', l, code) + cellule('B', l, 8) +
              cellule('C', l, 9) + "</row>";
  }
  std::string sst = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><sst "
                    "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">";
  for (const std::string& c : chaines) sst += "<si><t>" + c + "</t></si>";
  sst += "</sst>";
  return essai_zip::classeur_xlsx({{"Bénéficiaires", "", essai_zip::feuille_xml(personnes)},
                                   {"Bilans", "", essai_zip::feuille_xml(bilans)}},
                                  {}, sst);
}

// The web edition's backup of the same persons, each with an assessment.
std::vector<uint8_t> sauvegarde_des_personnes() {
  std::string personnes, bilans;
  for (std::size_t i = 0; i < PERSONNES_REPRISES; ++i) {
    const std::string id = "\"p" + std::to_string(i) + "\"";
    if (i > 0) personnes += ",", bilans += ",";
    personnes += "{\"id\":" + id + ",\"code\":\"" + clair(code_repris(i, Forme::Telle)) + "\",\"nom\":\"" +
                 clair(nom_repris(i, Forme::Telle)) + "\",\"prenom\":\"" + clair(prenom_repris(i, Forme::Telle)) +
                 "\",\"dateAccueil\":\"2025-09-01\"}";
    bilans += "{\"personneId\":" + id + ",\"type\":\"Initial\",\"date\":\"2025-09-08\",\"valeurs\":{\"poids\":70}}";
  }
  const std::string t = "{\"format\":\"rapport-kavel/sauvegarde\",\"version\":1,\"base\":{\"format\":"
                        "\"rapport-kavel/suivi\",\"personnes\":[" + personnes + "],\"bilans\":[" + bilans + "]}}";
  return std::vector<uint8_t>(t.begin(), t.end());
}

// Written by a child process, as the dossier of the scans above.
void poser_fichier_nomme(const fs::path& p, std::vector<uint8_t> (*contenu)()) {
  const pid_t enfant = ::fork();
  ASSERT_GE(enfant, 0);
  if (enfant == 0) {
    const std::vector<uint8_t> octets = contenu();
    std::ofstream f(p, std::ios::binary);
    f.write(reinterpret_cast<const char*>(octets.data()), static_cast<std::streamsize>(octets.size()));
    ::_exit(f.good() ? 0 : 1);
  }
  int etat = 0;
  ASSERT_EQ(::waitpid(enfant, &etat, 0), enfant);
  ASSERT_TRUE(WIFEXITED(etat) && WEXITSTATUS(etat) == 0);
}

// Runs `f` from a frame 256 KiB further down the stack than the caller's: the window closes a
// dossier from wherever its top bar's button is handled, not from where a takeover ran, and
// the closing wipes the stack below itself only.
[[gnu::noinline]] void plus_bas_dans_la_pile(const std::function<void()>& f) {
  volatile char marge[256 * 1024];
  marge[0] = 0;
  f();
  marge[sizeof marge - 1] = 0;
}

// A workbook or a web backup taken over ("Choisir…", then "Créer le dossier repris…"), then
// the dossier closed: nothing of its persons stays anywhere in the process, neither in what
// read the file (the file's bytes, the inflated parts, the parser's trees, the cells) nor on
// the stack the reading ran on.
TEST_F(MemoireDossier, LesNomsReprisNeRestentNullePartApresFermeture) {
  // The computation threads made before anything is read, as the program makes them at start (a
  // thread starts with its maker's vector registers, which may hold the last name it copied, and
  // its first calls can leave them on its stack).
  regler_fils_de_calcul_sur_le_processus();
  const PilesExaminees piles;
  const MotifsRepris motifs = motifs_repris();
  struct Cas {
    const char* fichier;
    std::vector<uint8_t> (*contenu)();
    void (*choisir)(Appli&);
    void (*creer)(Appli&, std::string, TexteSecret);
  };
  const Cas cas[] = {
      {"suivi.xlsx", classeur_des_personnes, choisir_classeur_a_reprendre, creer_dossier_repris_excel},
      {"sauvegarde.json", sauvegarde_des_personnes, choisir_sauvegarde_web, creer_dossier_repris_web},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.fichier);
    const fs::path source = racine / c.fichier;
    poser_fichier_nomme(source, c.contenu);
    repondre(source);
    c.choisir(appli);
    ASSERT_TRUE(appli.ouverture.reprise_excel || appli.ouverture.reprise_web)
        << appli.ouverture.erreur_reprise_excel.value_or("") << appli.ouverture.erreur_reprise_web.value_or("");
    repondre(racine / ("Repris " + source.stem().string() + source.extension().string().substr(1)));
    c.creer(appli, "Centre", TexteSecret("code-de-la-reprise"));
    ASSERT_TRUE(appli.dossier_ouvert) << appli.ouverture.erreur_creation.value_or("");
    ASSERT_GE(appli.dossier.personnes.size(), PERSONNES_REPRISES);
    ASSERT_NE(noms_repris_en_memoire(motifs), "") << "the scan finds the names where the dossier keeps them";
    plus_bas_dans_la_pile([&] { fermer_dossier(appli); });
    ASSERT_FALSE(appli.dossier_ouvert);
    EXPECT_EQ(noms_repris_en_memoire(motifs), "");
  }
}

// Locking keeps the dossier but not what the screens kept of it: after the lock, the working
// buffers of the checks hold nothing of the dossier any more.
TEST_F(MemoireDossier, LeVerrouillageEffaceLaMemoireDeTravail) {
  thread_local Travail<std::string> tampon;
  *tampon = std::string(40, 'x') + "reste d'une trame";
  const std::vector<uint8_t> motif = masquer("reste d'une trame");
  ASSERT_GE(occurrences_en_memoire(motif), 1);
  // The codes typed in the change-of-code window (the right current code among them) go too: the
  // window is there again at the unlock, empty.
  appli.changement_code.emplace();
  appli.changement_code->code_actuel = TexteSecret(std::string(12, 'c') + "code actuel du changement");
  appli.changement_code->nouveau_code = TexteSecret(std::string(12, 'n') + "code actuel du changement");
  const std::vector<uint8_t> code = masquer("code actuel du changement");
  ASSERT_GE(occurrences_en_memoire(code), 1);
  appli.dossier_ouvert = true;
  verrouiller(appli);
  EXPECT_TRUE(tampon->empty());
  EXPECT_EQ(occurrences_en_memoire(motif), 0);
  ASSERT_TRUE(appli.changement_code);
  EXPECT_TRUE(appli.changement_code->code_actuel.empty() && appli.changement_code->nouveau_code.empty());
  EXPECT_EQ(occurrences_en_memoire(code), 0);
  appli.changement_code.reset();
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

// A work run on a thread whose stack is wiped gives back its result or its exception, and
// nothing it left in its frames (a text unmasked in a buffer on its stack) stays in memory: the
// stack, kept mapped for the scan, holds it no more.
TEST(MemoireProcessus, TravailSurUnePileEffacee) {
  const PilesExaminees piles;
  const std::vector<uint8_t> motif = masquer("texte laissé dans la pile du fil");
  const int trouve = sur_pile_effacee([&] {
    volatile uint8_t zone[4096];
    for (std::size_t i = 0; i < motif.size(); ++i) zone[1000 + i] = motif[i] ^ MASQUE_MEMOIRE;
    return occurrences_en_memoire(motif) + zone[1000] - zone[1000];
  });
  EXPECT_GE(trouve, 1) << "the scan finds the text while the work runs";
  EXPECT_EQ(occurrences_en_memoire(motif), 0);

  EXPECT_THROW(sur_pile_effacee([]() -> int { throw std::bad_alloc(); }), std::bad_alloc);
  int fait = 0;
  sur_pile_effacee([&] { fait = 7; });
  EXPECT_EQ(fait, 7);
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

}  // namespace test_memoire_dossier
