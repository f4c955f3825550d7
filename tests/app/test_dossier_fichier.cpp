#include <gtest/gtest.h>
#ifndef _WIN32
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <functional>
#include <fstream>
#include <sstream>

#include "banc_coffre.hpp"
#include "tests/app/erreurs_systeme.hpp"
#include "tests/app/memoire_processus.hpp"

namespace test_dossier_fichier {

using EcritureAtomique = BancCoffre;

std::span<const uint8_t> octets_de(std::string_view t) {
  return {reinterpret_cast<const uint8_t*>(t.data()), t.size()};
}

#ifndef _WIN32
// Runs the function in a child process and gives its exit status (the function's result), or
// -1 when the child ended otherwise.
template <class F>
pid_t lancer_enfant(F f) {
  const pid_t pid = ::fork();
  if (pid == 0) ::_exit(f());
  return pid;
}

int attendre_enfant(pid_t pid) {
  int etat = 0;
  if (::waitpid(pid, &etat, 0) != pid || !WIFEXITED(etat)) return -1;
  return WEXITSTATUS(etat);
}

mode_t droits(const fs::path& p) {
  struct stat st {};
  ::stat(p.c_str(), &st);
  return st.st_mode & 0777;
}
#endif

TEST_F(EcritureAtomique, CreeRemplaceEtReprendUnProvisoireLaisse) {
  const fs::path cible = racine / "Dossier.kvld";
  ASSERT_TRUE(ecrire_atomique(cible, octets_de("premier")).ok());
  EXPECT_EQ(lire_texte(cible), "premier");
  ASSERT_TRUE(ecrire_atomique(cible, octets_de("")).ok());
  EXPECT_EQ(fs::file_size(cible), 0u);
  // A temporary file left by an earlier failure is truncated, reused and moved onto the target.
  {
    FILE* f = std::fopen((cible.string() + ".provisoire").c_str(), "w");
    std::fputs("reste d'une panne, plus long que le contenu", f);
    std::fclose(f);
#ifndef _WIN32
    ::chmod((cible.string() + ".provisoire").c_str(), 0666);
#endif
  }
  ASSERT_TRUE(ecrire_atomique(cible, octets_de("second")).ok());
  EXPECT_EQ(lire_texte(cible), "second");
  EXPECT_TRUE(provisoires().empty());
#ifndef _WIN32
  struct stat st {};
  ASSERT_EQ(::stat(cible.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u) << "readable by the owner only";
#endif
}

#ifndef _WIN32
// Links and permissions as Linux has them.
TEST_F(EcritureAtomique, UnLienSousLeNomProvisoireNeDetourneRien) {
  const fs::path cible = racine / "Dossier.kvld";
  const fs::path victime = racine / "victime.txt";
  ecrire_texte(victime, "intact");
  fs::create_symlink(victime, cible.string() + ".provisoire");
  ASSERT_TRUE(ecrire_atomique(cible, octets_de("dossier")).ok());
  EXPECT_EQ(lire_texte(victime), "intact");
  EXPECT_EQ(lire_texte(cible), "dossier");
  EXPECT_FALSE(fs::is_symlink(cible));
  EXPECT_TRUE(provisoires().empty());
}

// Through a link (or a chain of them, relative or absolute), the file the link names is
// replaced beside itself and the link stays; a replacement keeps the permissions and the group
// of the file it replaces.
TEST_F(EcritureAtomique, LienSuiviEtDroitsGardes) {
  const fs::path reel = racine / "partagé" / "Dossier.kvld";
  fs::create_directories(reel.parent_path());
  ecrire_texte(reel, "ancien");
  ::chmod(reel.c_str(), 0640);
  const bool root = ::geteuid() == 0;
  if (root) {
    ASSERT_EQ(::chown(reel.c_str(), static_cast<uid_t>(-1), 4242), 0);
  }
  fs::create_symlink(reel, racine / "absolu.kvld");
  fs::create_symlink("absolu.kvld", racine / "relatif.kvld");
  for (const char* lien : {"absolu.kvld", "relatif.kvld"}) {
    SCOPED_TRACE(lien);
    const std::string contenu = std::string("par ") + lien;
    ASSERT_TRUE(ecrire_atomique(racine / lien, octets_de(contenu)).ok());
    EXPECT_TRUE(fs::is_symlink(racine / lien));
    EXPECT_EQ(lire_texte(reel), contenu);
    EXPECT_EQ(droits(reel), 0640u);
    struct stat st {};
    ::stat(reel.c_str(), &st);
    if (root) {
      EXPECT_EQ(st.st_gid, 4242u);
    }
    EXPECT_TRUE(provisoires().empty());
  }
  EXPECT_EQ(noms_dans(racine), (std::vector<std::string>{"absolu.kvld", "partagé", "relatif.kvld"}));
}
#endif

// A writer that meets another one's temporary file (the other still writing it, where the
// dossier's own lock does not reach) fails instead of writing into it or moving it.
TEST_F(EcritureAtomique, UnAutreEcrivainEnCoursFaitEchouer) {
  const fs::path cible = racine / "D.kvld";
  ecrire_texte(cible, "ancien");
  const fs::path provisoire = cible.string() + SUFFIXE_PROVISOIRE;
  {
    std::ofstream(provisoire) << "l'autre écrit";
    auto autre = verrouiller_fichier(provisoire);
    ASSERT_TRUE(autre.ok());
    auto r = ecrire_atomique(cible, octets_de("nouveau"));
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.erreur(), TEXTE_ECRITURE_EN_COURS);
    EXPECT_EQ(lire_texte(provisoire), "l'autre écrit");
    EXPECT_EQ(lire_texte(cible), "ancien");
  }
  // Once the other is gone, its file is a leftover like any other.
  ASSERT_TRUE(ecrire_atomique(cible, octets_de("nouveau")).ok());
  EXPECT_EQ(lire_texte(cible), "nouveau");
  EXPECT_TRUE(provisoires().empty());
}


TEST_F(EcritureAtomique, EchecsSansFichierLaisse) {
  // Folder missing: fails at creation; neither the target nor a temporary file appears.
  auto r = ecrire_atomique(racine / "absent" / "D.kvld", octets_de("x"));
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.erreur(), texte_erreur_systeme(ERREUR_DOSSIER_ABSENT));
  EXPECT_FALSE(fs::exists(racine / "absent"));
  // The target is a folder: the rename fails and the temporary file is removed.
  fs::create_directory(racine / "D.kvld");
  r = ecrire_atomique(racine / "D.kvld", octets_de("x"));
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.erreur(), texte_erreur_systeme(ERREUR_CIBLE_DOSSIER));
  EXPECT_TRUE(provisoires().empty());
}

TEST_F(EcritureAtomique, ChaqueEtapeEnPanneGardeLAncienContenu) {
  const fs::path cible = racine / "D.kvld";
  ecrire_texte(cible, "ancien");
  for (EtapeFichier etape : {EtapeFichier::Creation, EtapeFichier::Ecriture, EtapeFichier::Vidage,
                             EtapeFichier::Renommage}) {
    definir_pannes([etape](EtapeFichier e, const fs::path&) -> std::optional<int> {
      if (e == etape) return ENOSPC;
      return std::nullopt;
    });
    auto r = ecrire_atomique(cible, octets_de("nouveau"));
    definir_pannes({});
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.erreur(), texte_erreur_systeme(ENOSPC));  // the injected number, read as the system's
    EXPECT_EQ(lire_texte(cible), "ancien");
    EXPECT_TRUE(provisoires().empty()) << static_cast<int>(etape);
  }
}

TEST(AvecExtension, CasDuNomDeFichier) {
  struct Cas {
    const char* entree;
    const char* extension;
    const char* attendu;
  };
  const Cas cas[] = {
      {"dossier.KVLD", "kvld", "dossier.KVLD"},
      {"dossier", "kvld", "dossier.kvld"},
      {".kvld", "kvld", ".kvld.kvld"},
      {"dossier.", "kvld", "dossier..kvld"},
      {"dossier.kvld.bak", "kvld", "dossier.kvld.bak.kvld"},
      {"/un/chemin/Rapport.HTML", "html", "/un/chemin/Rapport.HTML"},
      {"Rapport.txt", "html", "Rapport.txt.html"},
      {"R.\xC3\x89t", "\xC3\xA9t", "R.\xC3\x89t.\xC3\xA9t"},  // É and é differ
      {"/un/chemin/", "kvld", "/un/chemin/"},
      {"/un/chemin/..", "kvld", "/un/chemin/.."},
      {"/", "kvld", "/"},
  };
  for (const Cas& c : cas)
    EXPECT_EQ(texte_chemin(avec_extension(chemin_depuis_texte(c.entree), c.extension)), c.attendu) << c.entree;
}

using OuvrirDossier = BancCoffre;

TEST_F(OuvrirDossier, OuvreInstalleEtEffaceLesCodes) {
  const fs::path p = racine / "Dozar.kvld";
  const CleDossier cle = cle_essai("code-ouverture");
  poser_dossier(p, dossier_nomme("Vide"), cle);
  const fs::path q = racine / "Plein.kvld";
  poser_dossier(q, dossier_nomme("Plein", 2), cle);
  appli.ouverture.code_sauvegarde = TexteSecret("un code");
  appli.ouverture.nouveau_code = TexteSecret("un autre");
  appli.ouverture.erreur_ouverture = "ancienne erreur";

  ouvrir_dossier(appli, p, TexteSecret("code-ouverture"));
  ASSERT_TRUE(appli.dossier_ouvert);
  EXPECT_EQ(appli.dossier.structure.nom, "Vide");
  EXPECT_EQ(appli.ecran, Ecran::Beneficiaires);
  EXPECT_EQ(appli.cle_dossier, cle);
  EXPECT_EQ(appli.chemin_dossier, p);
  EXPECT_EQ(appli.prefs.dernier_fichier, p.string());
  EXPECT_EQ(appli.avis, (Avis{Avis::Info, "Dossier ouvert : " + p.string()}));
  EXPECT_TRUE(appli.ouverture.code_sauvegarde.empty());
  EXPECT_TRUE(appli.ouverture.nouveau_code.empty());
  EXPECT_FALSE(appli.ouverture.erreur_ouverture);
  EXPECT_EQ(appli.derniere_activite, systeme);
  EXPECT_FALSE(fs::exists(racine / "Sauvegardes")) << "no backup on opening";

  ouvrir_dossier(appli, q, TexteSecret("code-ouverture"));
  EXPECT_EQ(appli.ecran, Ecran::AFaire);
}

TEST_F(OuvrirDossier, RefusGardeToutEnPlace) {
  const fs::path p = racine / "Dozar.kvld";
  const CleDossier cle = cle_essai("bon-code-123");
  poser_dossier(p, dossier_nomme("Dozar"), cle);
  const fs::path autre = racine / "Autre.kvld";
  poser_dossier(autre, dossier_nomme("Autre"), cle_essai("autre-code-1"));
  ouvrir(p, "bon-code-123");
  appli.dernier_chemin = racine / "proposé.kvld";

  ouvrir_dossier(appli, autre, TexteSecret("bon-code-123"));
  EXPECT_EQ(appli.ouverture.erreur_ouverture, "Code incorrect.");
  EXPECT_EQ(appli.dossier.structure.nom, "Dozar");
  EXPECT_EQ(appli.cle_dossier, cle);
  EXPECT_EQ(appli.chemin_dossier, p);
  EXPECT_EQ(appli.dernier_chemin, racine / "proposé.kvld");

  // Damaged, hostile and foreign files: each refused with its message, nothing touched.
  const auto bon = *lire_fichier(p);
  auto avec = [&](auto modifier) {
    auto f = bon;
    modifier(f);
    return f;
  };
  auto reposer_crc = [](std::vector<uint8_t>& f) {
    const uint32_t crc = crc32_ieee(std::span<const uint8_t>(f.data(), POS_CRC));
    for (int i = 0; i < 4; ++i) f[POS_CRC + i] = static_cast<uint8_t>(crc >> (8 * i));
  };
  const std::string abime = afficher_erreur_coffre({ErreurCoffre::FichierAbime});
  struct Cas {
    const char* nom;
    std::vector<uint8_t> octets;
    std::string message;
  };
  const Cas cas[] = {
      {"tronqué", std::vector<uint8_t>(bon.begin(), bon.begin() + 50), abime},
      {"modifié", avec([](auto& f) { f[100] ^= 0x10; }), abime},
      {"coût démesuré", avec([&](auto& f) { f[POS_MEMOIRE + 2] = 0x10; f[POS_MEMOIRE + 1] = 0; f[POS_MEMOIRE] = 1; reposer_crc(f); }), abime},
      {"version", avec([](auto& f) { f[POS_VERSION] = 3; }),
       "Ce dossier a été enregistré par une version plus récente de Dozar Kavel (format chiffré 3). "
       "Mettez l'application à jour."},
      {"hasard", std::vector<uint8_t>(200, 0x5A), "Ce fichier n'est pas un dossier de suivi Dozar Kavel."},
  };
  for (const Cas& c : cas) {
    const fs::path mauvais = racine / (std::string(c.nom) + ".kvld");
    ASSERT_TRUE(ecrire_atomique(mauvais, c.octets).ok());
    ouvrir_dossier(appli, mauvais, TexteSecret("bon-code-123"));
    EXPECT_EQ(appli.ouverture.erreur_ouverture, c.message) << c.nom;
    EXPECT_EQ(appli.dossier.structure.nom, "Dozar");
    EXPECT_EQ(appli.cle_dossier, cle);
    EXPECT_EQ(appli.chemin_dossier, p);
    EXPECT_EQ(*lire_fichier(mauvais), c.octets);
  }
  EXPECT_EQ(*lire_fichier(p), bon);

  ouvrir_dossier(appli, racine / "absent.kvld", TexteSecret("bon-code-123"));
  EXPECT_EQ(appli.ouverture.erreur_ouverture,
            "Impossible de lire " + texte_chemin(racine / "absent.kvld") + " : " + texte_erreur_systeme(ENOENT));
  EXPECT_EQ(appli.chemin_dossier, p);

#ifndef _WIN32
  // A folder or a named pipe is refused at once, without waiting for a writer.
  const fs::path tube = racine / "tube.kvld";
  ASSERT_EQ(::mkfifo(tube.c_str(), 0600), 0);
  ouvrir_dossier(appli, tube, TexteSecret("bon-code-123"));
  EXPECT_EQ(appli.ouverture.erreur_ouverture,
            "Impossible de lire " + tube.string() + " : Invalid argument (os error 22)");
  fs::create_directory(racine / "dossier.kvld");
  ouvrir_dossier(appli, racine / "dossier.kvld", TexteSecret("bon-code-123"));
  EXPECT_EQ(appli.ouverture.erreur_ouverture,
            "Impossible de lire " + (racine / "dossier.kvld").string() + " : Is a directory (os error 21)");
  EXPECT_EQ(appli.chemin_dossier, p);
#endif
}

#ifndef _WIN32
// After a dossier is closed, its derived key is found nowhere in the process: neither in the
// heap nor in the stack that the derivation and the ciphers used (the registers a library call
// saves there included).
TEST_F(OuvrirDossier, LaCleNeResteNullePartApresFermeture) {
  const fs::path p = racine / "Dozar.kvld";
  // The file is made by a child process, so that the opening below is this process's first
  // derivation and first call into the ciphers, as in the program.
  const pid_t enfant = ::fork();
  ASSERT_GE(enfant, 0);
  if (enfant == 0) ::_exit(enregistrer_coffre(p, dossier_nomme("Dozar"), cle_essai("code-en-memoire")).ok() ? 0 : 1);
  int etat = 0;
  ASSERT_EQ(::waitpid(enfant, &etat, 0), enfant);
  ASSERT_TRUE(WIFEXITED(etat) && WEXITSTATUS(etat) == 0);
  ouvrir(p, "code-en-memoire");
  std::array<uint8_t, 32> masque{};
  for (std::size_t i = 0; i < 32; ++i) masque[i] = appli.cle_dossier->cle_chiffrement[i] ^ 0x5A;
  ASSERT_GE(occurrences_en_memoire(masque), 1) << "the scan finds the key where it is kept";
  fermer_dossier(appli);
  ASSERT_FALSE(appli.cle_dossier);
  EXPECT_EQ(occurrences_en_memoire(masque), 0);
}

// Files far larger than any dossier (a 40 GiB sparse file) are refused at once, in a process
// whose memory is too small to hold even 1 GiB; "Enregistrer une copie…" onto one replaces it
// without reading it. Run in a child process, whose address space is bounded.
TEST_F(OuvrirDossier, FichiersEnormesRefusesEnPeuDeMemoire) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer needs more address space than the bound leaves";
#else
  const fs::path p = racine / "Dozar.kvld";
  poser_dossier(p, dossier_nomme("Dozar"), cle_essai("code-dozar-1"));
  const uint64_t quarante_gio = uint64_t{40} << 30;
  const fs::path zeros = racine / "zéros.kvld";
  const fs::path entete = racine / "entête valide.kvld";
  ASSERT_TRUE(std::ofstream(zeros).good());
  fs::copy_file(p, entete);
  fs::resize_file(zeros, quarante_gio);
  fs::resize_file(entete, quarante_gio);
  const int statut = attendre_enfant(lancer_enfant([&] {
    struct rlimit limite {};
    std::ifstream etat("/proc/self/status");
    std::string ligne;
    uint64_t taille_kio = 0;
    while (std::getline(etat, ligne))
      if (ligne.starts_with("VmSize:")) taille_kio = std::stoull(ligne.substr(7));
    limite.rlim_cur = limite.rlim_max = (taille_kio << 10) + (uint64_t{512} << 20);
    if (::setrlimit(RLIMIT_AS, &limite) != 0) return 10;
    ouvrir_dossier(appli, zeros, TexteSecret("code-dozar-1"));
    if (appli.ouverture.erreur_ouverture != "Ce fichier n'est pas un dossier de suivi Dozar Kavel.") return 11;
    ouvrir_dossier(appli, entete, TexteSecret("code-dozar-1"));
    if (appli.ouverture.erreur_ouverture !=
        "Impossible de lire " + entete.string() + " : fichier trop volumineux (plus de 1 Gio)")
      return 12;
    ouvrir_dossier(appli, p, TexteSecret("code-dozar-1"));
    if (!appli.dossier_ouvert) return 13;
    appli.dossier.structure.nom = "pas encore enregistré";
    reponses.push_back({entete, std::nullopt});
    if (!enregistrer_dossier(appli, true)) return 14;
    return nom_dans(entete, "code-dozar-1") == "pas encore enregistré" ? 0 : 15;
  }));
  EXPECT_EQ(statut, 0);
#endif
}
#endif

using DialogueOuvrir = BancCoffre;

TEST_F(DialogueOuvrir, UneSauvegardeSeRestaureSansSOuvrir) {
  appli.ouverture.sauvegarde_choisie = SauvegardeChoisie{racine / "liste.kvld", false};
  appli.ouverture.code_sauvegarde = TexteSecret("code tapé");
  appli.ouverture.erreur_restauration = "erreur";
  struct Cas {
    fs::path choisi;
    std::optional<std::string> dossier_sauvegardes;
    bool sauvegarde;
  };
  const Cas cas[] = {
      {racine / "Sauvegardes" / "Dozar 2026-03-05.kvld", std::nullopt, true},
      {racine / "sauvegardes" / "Dozar 2026-03-05.kvld", std::nullopt, false},
      {racine / "Ailleurs" / "Dozar 2026-03-05.kvld", (racine / "Ailleurs/").string(), true},
      {racine / "Ailleurs" / "Dozar 2026-03-05.kvld", std::nullopt, false},
      {racine / "Sauvegardes" / "Dozar.kvld", std::nullopt, false},
  };
  for (const Cas& c : cas) {
    appli.prefs.dossier_sauvegardes = c.dossier_sauvegardes;
    appli.avis.reset();
    appli.dernier_chemin.reset();
    repondre(c.choisi);
    dialogue_ouvrir_dossier(appli);
    EXPECT_EQ(demandes.back().titre, "Dossier de suivi à ouvrir");
    if (c.sauvegarde) {
      ASSERT_TRUE(appli.ouverture.sauvegarde_choisie);
      EXPECT_EQ(appli.ouverture.sauvegarde_choisie->chemin, c.choisi);
      EXPECT_TRUE(appli.ouverture.sauvegarde_choisie->ailleurs);
      EXPECT_FALSE(appli.dernier_chemin);
      EXPECT_EQ(appli.avis->texte, "Ce fichier est une sauvegarde : il se restaure, il ne s'ouvre pas sur place.");
    } else {
      EXPECT_EQ(appli.dernier_chemin, c.choisi) << c.choisi;
      EXPECT_FALSE(appli.avis);
    }
  }
  // A backup chosen outside the list stays chosen when another dossier is picked; one chosen
  // from the list is dropped with its code.
  EXPECT_TRUE(appli.ouverture.sauvegarde_choisie);
  appli.ouverture.sauvegarde_choisie->ailleurs = false;
  repondre(racine / "Dozar.kvld");
  dialogue_ouvrir_dossier(appli);
  EXPECT_FALSE(appli.ouverture.sauvegarde_choisie);
  EXPECT_TRUE(appli.ouverture.code_sauvegarde.empty());
  EXPECT_FALSE(appli.ouverture.erreur_restauration);
}

using CreerDossier = BancCoffre;

TEST_F(CreerDossier, AnnulerNeLaisseRien) {
  appli.ouverture.nom_structure = "Centre";
  creer_dossier(appli, "", TexteSecret("code-assez-long"));
  ASSERT_EQ(demandes.size(), 1u);
  EXPECT_EQ(demandes[0].titre, "Où enregistrer le dossier de suivi ?");
  EXPECT_EQ(demandes[0].nom_propose, ".kvld");
  EXPECT_FALSE(appli.dossier_ouvert);
  EXPECT_EQ(appli.ouverture.nom_structure, "Centre");
  EXPECT_TRUE(fs::is_empty(racine));
}

TEST_F(CreerDossier, LeNomProposeGardeToutLeNomDeLaStructure) {
  // A slash would make the dialog read a folder, a colon is refused on Windows: both become
  // hyphens, and the name keeps all its text.
  creer_dossier(appli, " Maison A/B: Est ", TexteSecret("code-assez-long"));
  ASSERT_EQ(demandes.size(), 1u);
  EXPECT_EQ(demandes[0].nom_propose, "Maison A-B- Est.kvld");
}

TEST_F(CreerDossier, CreeOuvreEtSauvegarde) {
  appli.ouverture.nom_structure = "Centre";
  appli.ouverture.nouveau_code = TexteSecret("code-assez-long");
  appli.ouverture.confirmation_code = TexteSecret("code-assez-long");
  // A code too short is refused before anything is written.
  repondre(racine / "Centre");
  creer_dossier(appli, "Centre", TexteSecret("court"));
  EXPECT_EQ(appli.ouverture.erreur_creation, "Le code doit compter au moins 8 caractères.");
  EXPECT_FALSE(fs::exists(racine / "Centre.kvld"));

  repondre(racine / "Centre");  // the extension is added
  creer_dossier(appli, "Centre", TexteSecret("code-assez-long"));
  const fs::path p = racine / "Centre.kvld";
  ASSERT_TRUE(appli.dossier_ouvert) << appli.ouverture.erreur_creation.value_or("");
  EXPECT_EQ(demandes.back().nom_propose, "Centre.kvld");
  EXPECT_EQ(appli.chemin_dossier, p);
  EXPECT_EQ(appli.ecran, Ecran::Beneficiaires);
  EXPECT_TRUE(appli.ouverture.nom_structure.empty());
  EXPECT_TRUE(appli.ouverture.confirmation_code.empty());
  EXPECT_FALSE(appli.ouverture.erreur_creation);
  EXPECT_EQ(appli.avis, (Avis{Avis::Info, "Dossier créé, chiffré : " + p.string() +
                                              ". Ajoutez les personnes accueillies."}));
  ASSERT_TRUE(appli.cle_dossier);
  EXPECT_EQ(appli.cle_dossier->cout_memoire_kio, 65536u);
  EXPECT_EQ(nom_dans(p, "code-assez-long"), "Centre");
  EXPECT_EQ(lire_texte(racine / "Sauvegardes" / "Centre 2026-03-06.kvld"), lire_texte(p))
      << "the first backup is the file as written";
}

using EnregistrerDossier = BancCoffre;

TEST_F(EnregistrerDossier, SansDossierNiCleRienNeSePasse) {
  EXPECT_FALSE(enregistrer_dossier(appli, false));
  appli.dossier_ouvert = true;
  appli.chemin_dossier = racine / "D.kvld";
  EXPECT_FALSE(enregistrer_dossier(appli, false));
  EXPECT_FALSE(appli.avis);
  EXPECT_TRUE(demandes.empty());
  EXPECT_TRUE(fs::is_empty(racine));
}

TEST_F(EnregistrerDossier, EnregistreEtCopie) {
  const fs::path p = racine / "Dozar.kvld";
  poser_dossier(p, dossier_nomme("Dozar"), cle_essai("code-dozar-1"));
  ouvrir(p, "code-dozar-1");
  appli.dossier.structure.nom = "Dozar modifié";
  ASSERT_TRUE(enregistrer_dossier(appli, false));
  EXPECT_EQ(appli.avis, (Avis{Avis::Info, "Enregistré : " + p.string()}));
  EXPECT_EQ(appli.dossier_enregistre.structure.nom, "Dozar modifié");
  EXPECT_EQ(nom_dans(p, "code-dozar-1"), "Dozar modifié");
  EXPECT_EQ(nom_dans(racine / "Sauvegardes" / "Dozar 2026-03-06.kvld", "code-dozar-1"), "Dozar modifié");

  // A copy becomes the open dossier's file; its backup carries the copy's stem.
  repondre(racine / "Copie");
  appli.dossier.structure.nom = "Copie";
  ASSERT_TRUE(enregistrer_dossier(appli, true));
  EXPECT_EQ(demandes.back().titre, "Enregistrer une copie du dossier de suivi");
  EXPECT_EQ(demandes.back().nom_propose, "Copie.kvld");
  const fs::path copie = racine / "Copie.kvld";
  EXPECT_EQ(appli.chemin_dossier, copie);
  EXPECT_EQ(appli.prefs.dernier_fichier, copie.string());
  EXPECT_TRUE(fs::exists(racine / "Sauvegardes" / "Copie 2026-03-06.kvld"));
  appli.dossier.structure.nom = "Après copie";
  ASSERT_TRUE(enregistrer_dossier(appli, false));
  EXPECT_EQ(nom_dans(copie, "code-dozar-1"), "Après copie");
  EXPECT_EQ(nom_dans(p, "code-dozar-1"), "Dozar modifié");
}

// Each step of a save fails in turn: the dossier file always opens with the old or the new
// content, no temporary file stays, and the message tells what happened.
TEST_F(EnregistrerDossier, PannesAChaqueEtape) {
  const fs::path p = racine / "Dozar.kvld";
  const fs::path sauvegardes = racine / "Sauvegardes";
  poser_dossier(p, dossier_nomme("v0"), cle_essai("code-dozar-1"));
  ouvrir(p, "code-dozar-1");
  // Fifteen old daily backups, so that the rotation has something to delete.
  fs::create_directories(sauvegardes);
  for (int j = 1; j <= 15; ++j) {
    const auto d = *Date::depuis_amj(2026, 1, static_cast<uint32_t>(j));
    poser_dossier(sauvegardes / nom_sauvegarde_du_jour("Dozar", d), dossier_nomme("vieille"), *appli.cle_dossier);
  }
  struct Cas {
    const char* nom;
    EtapeFichier etape;
    bool sur_sauvegarde;     // the failure hits the backup folder, not the dossier file
    bool dossier_ecrit;
    bool erreur_sauvegarde;  // the status carries the daily backup's message
  };
  const Cas cas[] = {
      {"création du provisoire", EtapeFichier::Creation, false, false, false},
      {"écriture", EtapeFichier::Ecriture, false, false, false},
      {"vidage", EtapeFichier::Vidage, false, false, false},
      {"renommage", EtapeFichier::Renommage, false, false, false},
      {"dossier des sauvegardes", EtapeFichier::CreationDossier, true, true, true},
      {"écriture de la sauvegarde", EtapeFichier::Ecriture, true, true, true},
      {"vidage de la sauvegarde", EtapeFichier::Vidage, true, true, true},
      {"renommage de la sauvegarde", EtapeFichier::Renommage, true, true, true},
      // The backup is made of the bytes written: the dossier file is not read back.
      {"lecture du dossier écrit", EtapeFichier::Lecture, false, true, false},
      {"listage pour la rotation", EtapeFichier::Listage, true, true, true},
      {"suppression", EtapeFichier::Suppression, true, true, false},
  };
  int version = 0;
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    const std::string avant = nom_dans(p, "code-dozar-1");
    appli.dossier.structure.nom = "v" + std::to_string(++version);
    definir_pannes([&](EtapeFichier e, const fs::path& chemin) -> std::optional<int> {
      const bool dans_sauvegardes = std::find(chemin.begin(), chemin.end(), fs::path("Sauvegardes")) != chemin.end();
      if (e == c.etape && dans_sauvegardes == c.sur_sauvegarde) return EIO;
      return std::nullopt;
    });
    const bool ecrit = enregistrer_dossier(appli, false);
    definir_pannes({});
    EXPECT_EQ(ecrit, c.dossier_ecrit);
    EXPECT_EQ(nom_dans(p, "code-dozar-1"), c.dossier_ecrit ? appli.dossier.structure.nom : avant);
    EXPECT_TRUE(provisoires().empty());
    ASSERT_TRUE(appli.avis);
    const std::string& t = appli.avis->texte;
    if (!c.dossier_ecrit) {
      EXPECT_EQ(*appli.avis, (Avis{Avis::Erreur, "Enregistrement impossible : " + texte_erreur_systeme(EIO)}));
      EXPECT_NE(appli.dossier_enregistre.structure.nom, appli.dossier.structure.nom) << "still modified";
    } else if (c.erreur_sauvegarde) {
      EXPECT_EQ(*appli.avis, (Avis{Avis::Erreur, "La sauvegarde du jour n'a pas pu être écrite dans " +
                                                     sauvegardes.string() +
                                                     " : " + texte_erreur_systeme(EIO) + ". Enregistré : " +
                                                     p.string()}));
    } else {
      EXPECT_EQ(*appli.avis, (Avis{Avis::Info, "Enregistré : " + p.string()})) << t;
    }
  }
  // After the failed deletions, a save that works prunes down to 14 again.
  ASSERT_TRUE(enregistrer_dossier(appli, false));
  EXPECT_EQ(noms_dans(sauvegardes).size(), 14u);
}

// The lock of an open dossier -------------------------------------------------------------------

using VerrouDossier = BancCoffre;

#ifndef _WIN32
// A dossier open in another process cannot be opened, restored over or replaced by a copy here;
// the lock falls when its holder is killed, and moves with the file when it is saved.
TEST_F(VerrouDossier, DeuxiemeOuvertureRefuseeJusquALaFinDuProcessus) {
  const fs::path p = racine / "Dozar.kvld";
  poser_dossier(p, dossier_nomme("Dozar"), cle_essai("code-dozar-1"));
  fs::create_directories(racine / "Sauvegardes");
  poser_dossier(racine / "Sauvegardes" / "Dozar 2026-03-05.kvld", dossier_nomme("du 5"), cle_essai("code-dozar-1"));
  int tube[2];
  ASSERT_EQ(::pipe(tube), 0);
  const pid_t autre = lancer_enfant([&] {
    ouvrir_dossier(appli, p, TexteSecret("code-dozar-1"));
    const char ouvert = appli.dossier_ouvert ? 'o' : 'x';
    if (::write(tube[1], &ouvert, 1) != 1) return 1;
    for (;;) ::pause();
  });
  ::close(tube[1]);
  char lu = 0;
  ASSERT_EQ(::read(tube[0], &lu, 1), 1);
  ::close(tube[0]);
  ASSERT_EQ(lu, 'o');
  const std::string contenu = lire_texte(p);

  ouvrir_dossier(appli, p, TexteSecret("code-dozar-1"));
  EXPECT_FALSE(appli.dossier_ouvert);
  EXPECT_EQ(appli.ouverture.erreur_ouverture, MESSAGE_DEJA_OUVERT);
  appli.dernier_chemin = p;
  restaurer_sauvegarde(appli, racine / "Sauvegardes" / "Dozar 2026-03-05.kvld", false, TexteSecret("code-dozar-1"));
  EXPECT_EQ(appli.ouverture.erreur_restauration, MESSAGE_DEJA_OUVERT);
  poser_dossier(racine / "Autre.kvld", dossier_nomme("Autre"), cle_essai("code-autre-1"));
  ouvrir(racine / "Autre.kvld", "code-autre-1");
  repondre(p);
  EXPECT_FALSE(enregistrer_dossier(appli, true));
  EXPECT_EQ(appli.avis->texte, "Enregistrement impossible : " + std::string(TEXTE_CIBLE_OUVERTE));
  EXPECT_EQ(lire_texte(p), contenu);
  EXPECT_EQ(noms_dans(racine / "Sauvegardes"), std::vector<std::string>{"Dozar 2026-03-05.kvld"});

  ::kill(autre, SIGKILL);
  EXPECT_EQ(attendre_enfant(autre), -1);
  ouvrir(p, "code-dozar-1");
  // Saved, the dossier is a new file under its name: the lock came along.
  appli.dossier.structure.nom = "enregistré";
  ASSERT_TRUE(enregistrer_dossier(appli, false));
  const int refus = attendre_enfant(lancer_enfant([&] {
    Appli seconde;
    ouvrir_dossier(seconde, p, TexteSecret("code-dozar-1"));
    return seconde.ouverture.erreur_ouverture == MESSAGE_DEJA_OUVERT ? 0 : 1;
  }));
  EXPECT_EQ(refus, 0);
  fermer_dossier(appli);
  EXPECT_EQ(attendre_enfant(lancer_enfant([&] {
              Appli seconde;
              ouvrir_dossier(seconde, p, TexteSecret("code-dozar-1"));
              return seconde.dossier_ouvert ? 0 : 1;
            })),
            0)
      << "closed here, it opens elsewhere";
}

// Where the lock does not reach (a network or synchronised folder), two processes saving the
// same file at the same moment: every save either succeeds or fails with its message, and the
// file opens after every success and at the end.
TEST_F(VerrouDossier, DeuxProcessusEnregistrentEnMemeTemps) {
  const fs::path p = racine / "Dozar.kvld";
  const CleDossier cle = cle_essai("code-dozar-1");
  poser_dossier(p, dossier_nomme("départ", 50), cle);
  int depart[2];
  ASSERT_EQ(::pipe(depart), 0);
  auto ecrivain = [&](int n) {
    return lancer_enfant([&, n] {
      ::close(depart[1]);
      char c;
      if (::read(depart[0], &c, 1) != 0) return 20;  // both start when the pipe closes
      int illisibles = 0;
      for (int i = 0; i < 200; ++i) {
        auto ecrit = enregistrer_coffre(p, dossier_nomme("enfant " + std::to_string(n), 50), cle);
        if (!ecrit) {
          if (ecrit.erreur() != TEXTE_ECRITURE_EN_COURS) return 21;
          continue;
        }
        auto octets = lire_fichier(p);
        if (!octets || !ouvrir_avec_cle(*octets, cle).ok()) ++illisibles;
      }
      return illisibles == 0 ? 0 : 22;
    });
  };
  const pid_t un = ecrivain(1);
  const pid_t deux = ecrivain(2);
  ::close(depart[0]);
  ::close(depart[1]);
  EXPECT_EQ(attendre_enfant(un), 0);
  EXPECT_EQ(attendre_enfant(deux), 0);
  EXPECT_TRUE(nom_dans(p, "code-dozar-1").starts_with("enfant "));
  EXPECT_TRUE(provisoires().empty());
}
#endif

// The file changed on the disk since it was opened or last saved here (another program wrote it,
// a synchronised folder brought another version, it was deleted): the save refuses to overwrite
// it, keeps the edits, and "Enregistrer une copie…" puts them elsewhere; the change of code
// refuses too.
TEST_F(EnregistrerDossier, FichierChangeSurLeDisqueEntreDeuxEnregistrements) {
  const fs::path p = racine / "Dozar.kvld";
  const CleDossier cle = cle_essai("code-dozar-1");
  struct Cas {
    const char* nom;
    std::function<bool()> changer;  // false: the system refused the change
  };
  const Cas cas[] = {
      // Windows lets another program replace a file held open only where renames follow POSIX
      // (recent NTFS); elsewhere, and under Wine, the replacement is refused and the case is moot.
      {"remplacé", [&] { return enregistrer_coffre(p, dossier_nomme("d'ailleurs"), cle).ok(); }},
      {"modifié sur place",
       [&] {
         std::fstream f(p, std::ios::in | std::ios::out | std::ios::binary);
         f.seekp(100);
         f.put('\x5A');
         f.close();
         fs::last_write_time(p, fs::last_write_time(p) + std::chrono::seconds(1));
         return true;
       }},
      // Wine keeps the name of a file deleted while a handle holds it, and cannot tell it is
      // being deleted: there too the case is moot.
      {"supprimé", [&] { return fs::remove(p) && !identite_fichier(p); }},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    appli = Appli{};
    poser_dossier(p, dossier_nomme("Dozar"), cle);
    ouvrir(p, "code-dozar-1");
    appli.dossier.structure.nom = "premier";
    ASSERT_TRUE(enregistrer_dossier(appli, false)) << "nothing changed yet";
    if (!c.changer()) {
#ifndef _WIN32
      ADD_FAILURE() << "the change could not be made";
#endif
      continue;
    }
    const std::string sur_le_disque = existe(p) ? lire_texte(p) : "";
    appli.dossier.structure.nom = "second";
    EXPECT_FALSE(enregistrer_dossier(appli, false));
    EXPECT_EQ(*appli.avis,
              (Avis{Avis::Erreur, "Enregistrement impossible : le fichier " + p.string() +
                                      " a été modifié ou remplacé depuis son ouverture ici (autre fenêtre, autre "
                                      "ordinateur ou synchronisation) : il n'est pas écrasé. Vos modifications "
                                      "sont gardées ici : enregistrez-les ailleurs avec « Enregistrer une copie… »."}));
    EXPECT_EQ(existe(p) ? lire_texte(p) : "", sur_le_disque);
    EXPECT_TRUE(a_des_modifications(appli));

    appli.changement_code = ChangementCode{};
    appli.changement_code->code_actuel = TexteSecret("code-dozar-1");
    appli.changement_code->nouveau_code = TexteSecret("nouveau-code");
    appli.changement_code->confirmation_code = TexteSecret("nouveau-code");
    changer_code(appli);
    ASSERT_TRUE(appli.changement_code);
    EXPECT_TRUE(appli.changement_code->erreur->starts_with("Le dossier n'a pas pu être réécrit : le fichier "));
    EXPECT_TRUE(appli.changement_code->erreur->ends_with(". Le code n'a pas changé."));
    EXPECT_EQ(existe(p) ? lire_texte(p) : "", sur_le_disque);
    appli.changement_code.reset();

    repondre(racine / "Dozar récupéré");
    ASSERT_TRUE(enregistrer_dossier(appli, true));
    EXPECT_EQ(nom_dans(racine / "Dozar récupéré.kvld", "code-dozar-1"), "second");
    appli.dossier.structure.nom = "troisième";
    EXPECT_TRUE(enregistrer_dossier(appli, false)) << "the copy is the dossier's file now";
    fermer_dossier(appli);
    fs::remove(racine / "Dozar récupéré.kvld");
  }
}

#ifndef _WIN32
// Opened through a link, the dossier is saved into the file the link names, and stays locked.
TEST_F(EnregistrerDossier, ATraversDUnLien) {
  const fs::path reel = racine / "Drive" / "Dozar.kvld";
  fs::create_directories(reel.parent_path());
  poser_dossier(reel, dossier_nomme("Dozar"), cle_essai("code-dozar-1"));
  const fs::path lien = racine / "Dozar.kvld";
  fs::create_symlink(reel, lien);
  ouvrir(lien, "code-dozar-1");
  for (const char* nom : {"premier", "second"}) {
    appli.dossier.structure.nom = nom;
    ASSERT_TRUE(enregistrer_dossier(appli, false)) << appli.avis->texte;
    EXPECT_TRUE(fs::is_symlink(lien));
    EXPECT_EQ(nom_dans(reel, "code-dozar-1"), nom);
  }
  EXPECT_EQ(attendre_enfant(lancer_enfant([&] {
              Appli seconde;
              ouvrir_dossier(seconde, reel, TexteSecret("code-dozar-1"));
              return seconde.ouverture.erreur_ouverture == MESSAGE_DEJA_OUVERT ? 0 : 1;
            })),
            0);
}
#endif

}  // namespace test_dossier_fichier
