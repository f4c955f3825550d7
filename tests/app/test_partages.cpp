// The dossier on file systems whose locks cannot be trusted (network shares whose server keeps
// none), the lock file that stands in for the lock (its takeover, its age, the other names of
// a dossier's file), the atomic write's temporary file left to the writer that made it or to
// the window that holds the dossier, the workbooks written there, and the access rights a save
// keeps.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>
#endif

#include <atomic>
#include <chrono>
#include <cstring>
#include <ctime>
#include <fstream>
#include <map>
#include <thread>
#include <vector>

#include "app/operations/classeur_atomique.hpp"
#include "app/operations/export_excel.hpp"
#include "app/plateforme/fichier_verrou.hpp"
#include "banc_coffre.hpp"
#include "noyau/documents/export_excel.hpp"
#include "noyau/reprise/modele_excel.hpp"

namespace test_partages {

ContenuVerrou contenu_exemple() {
  ContenuVerrou c;
  c.instance = {"marie", "ACCUEIL", "machine-1", "demarrage-1", 4242, 777};
  c.ouvert = 1'772'791'000;
  c.vu = 1'772'791'060;
  c.jeton = "0123456789abcdef0123456789abcdef";
  return c;
}

TEST(FichierVerrou, ContenuEcritEtRelu) {
  const ContenuVerrou c = contenu_exemple();
  const std::string texte = ecrire_contenu_verrou(c);
  EXPECT_EQ(lire_contenu_verrou(texte), c);
  // A file cut short (its holder stopped while writing it), another file, a bad number.
  EXPECT_FALSE(lire_contenu_verrou(texte.substr(0, texte.size() - 10)));
  EXPECT_FALSE(lire_contenu_verrou("autre chose\njeton=1\n"));
  std::string mauvais = texte;
  mauvais.replace(mauvais.find("processus=4242"), 14, "processus=42a2");
  EXPECT_FALSE(lire_contenu_verrou(mauvais));
  // A name cannot add a line of its own.
  ContenuVerrou retour = c;
  retour.instance.utilisateur = "marie\njeton=volé";
  EXPECT_EQ(lire_contenu_verrou(ecrire_contenu_verrou(retour))->jeton, c.jeton);
}

TEST(FichierVerrou, RegleDuVerrouPerime) {
  const ContenuVerrou c = contenu_exemple();
  const InstanceProgramme meme_poste{"paul", "ACCUEIL", "machine-1", "demarrage-1", 1, 1};
  InstanceProgramme redemarre = meme_poste;
  redemarre.demarrage = "demarrage-2";
  InstanceProgramme autre_poste = meme_poste;
  autre_poste.machine = "machine-2";
  InstanceProgramme copie_d_image = meme_poste;  // same machine identifier, another name
  copie_d_image.poste = "ANTENNE";
  copie_d_image.demarrage = "demarrage-9";
  const auto vivant = [](uint64_t pid, uint64_t debut) { return pid == 4242 && debut == 777; };
  const auto mort = [](uint64_t, uint64_t) { return false; };
  struct Cas {
    const char* nom;
    const InstanceProgramme& ici;
    std::optional<int64_t> age;  // since the lock file last changed, as measured here
    bool processus_vit;
    bool perime;
  };
  const Cas cas[] = {
      {"ce poste, processus vivant, même ancien", meme_poste, 86400, true, false},
      {"ce poste, processus disparu", meme_poste, 0, false, true},
      {"ce poste redémarré depuis", redemarre, 0, true, true},
      {"autre poste, réécrit il y a 15 minutes", autre_poste, PEREMPTION_VERROU_S, true, false},
      {"autre poste, plus réécrit depuis 15 minutes", autre_poste, PEREMPTION_VERROU_S + 1, true, true},
      // What the holder's own clock wrote ("vu", long past here) does not count.
      {"autre poste, réécrit à l'instant par une horloge en retard", autre_poste, 0, false, false},
      {"autre poste, âge qui ne peut être mesuré", autre_poste, std::nullopt, false, false},
      {"poste copié de la même image, autre nom", copie_d_image, 60, false, false},
  };
  for (const Cas& k : cas) {
    SCOPED_TRACE(k.nom);
    EXPECT_EQ(verrou_perime(c, k.ici, k.age, k.processus_vit ? std::function(vivant) : std::function(mort)), k.perime);
  }
  // A process number given to a later process is not the holder.
  EXPECT_TRUE(
      verrou_perime(c, meme_poste, 0, [](uint64_t pid, uint64_t debut) { return pid == 4242 && debut == 778; }));
}

TEST(FichierVerrou, CeProcessusEstVivantUnAutreNon) {
  const InstanceProgramme& ici = instance_courante();
  EXPECT_FALSE(ici.poste.empty());
  EXPECT_FALSE(ici.utilisateur.empty());
  EXPECT_TRUE(processus_vivant(ici.processus, ici.debut_processus));
#ifndef _WIN32
  const pid_t enfant = ::fork();
  if (enfant == 0) ::_exit(0);
  ::waitpid(enfant, nullptr, 0);
  EXPECT_FALSE(processus_vivant(static_cast<uint64_t>(enfant), 1));
  EXPECT_FALSE(processus_vivant(ici.processus, ici.debut_processus + 1)) << "same number, later process";
#endif
}

// ---- The lock file on a plain folder (its rules hold on any file system) ------------------------

fs::path verrou_de(const fs::path& dossier) { return fs::path(dossier.native() + fs::path(SUFFIXE_VERROU).native()); }

// A lock file left by a process of this computer that is gone (its number, another start time).
ContenuVerrou verrou_d_un_disparu() {
  ContenuVerrou c = contenu_exemple();
  c.instance = instance_courante();
  c.instance.debut_processus += 1;
  return c;
}

void poser_texte(const fs::path& p, const std::string& t) {
  std::error_code ec;
  fs::remove(p, ec);
  std::ofstream(p, std::ios::binary) << t;
}

std::optional<ContenuVerrou> lire_verrou_de(const fs::path& p) {
  auto o = lire_fichier(p);
  if (!o) return std::nullopt;
  return lire_contenu_verrou(std::string(o->begin(), o->end()));
}

// The claims of takeovers left in a folder (there should be none once a takeover is over).
std::vector<fs::path> reclamations_dans(const fs::path& dossier) {
  std::vector<fs::path> r;
  for (const auto& e : fs::directory_iterator(dossier))
    if (texte_chemin(e.path().filename()).find(".verrou.reprise-") != std::string::npos) r.push_back(e.path());
  return r;
}

using VerrouSurDossierOrdinaire = BancCoffre;

// Right after a crash, several programs take over the lock file it left at the same moment:
// exactly one holds the dossier, the others are told who.
TEST_F(VerrouSurDossierOrdinaire, UneRepriseConcurrenteNAQuUnGagnant) {
  const fs::path p = racine / "Dozar.kvld";
  ecrire_texte(p, "dossier");
  (void)instance_courante();  // read once, before the threads
  constexpr int PRENEURS = 8;
  for (int tour = 0; tour < 100; ++tour) {
    SCOPED_TRACE(tour);
    poser_texte(verrou_de(p), ecrire_contenu_verrou(verrou_d_un_disparu()));
    std::vector<std::optional<Resultat<std::unique_ptr<FichierVerrou>, ErreurVerrou>>> pris(PRENEURS);
    std::atomic<int> prets{0};
    std::vector<std::thread> fils;
    for (int i = 0; i < PRENEURS; ++i)
      fils.emplace_back([&, i] {
        ++prets;
        while (prets.load() < PRENEURS) std::this_thread::yield();
        pris[i] = FichierVerrou::prendre(p);
      });
    for (auto& f : fils) f.join();
    const auto tenu = lire_verrou_de(verrou_de(p));
    ASSERT_TRUE(tenu);
    EXPECT_EQ(tenu->instance, instance_courante());
    int gagnants = 0;
    for (auto& r : pris) {
      if (*r) {
        ++gagnants;
        continue;
      }
      EXPECT_TRUE(r->erreur().deja_ouvert) << r->erreur().texte;
      EXPECT_EQ(r->erreur().detenteur, decrire_detenteur(*tenu));
    }
    EXPECT_EQ(gagnants, 1);
    EXPECT_TRUE(reclamations_dans(racine).empty());
    pris.clear();  // the winner lets the dossier go
    EXPECT_FALSE(fs::exists(verrou_de(p)));
  }
}

// Another computer's lock file just rewritten is live, whatever its own clock says.
TEST_F(VerrouSurDossierOrdinaire, UnDetenteurDontLHorlogeRetardeResteLeDetenteur) {
  const fs::path p = racine / "Dozar.kvld";
  ecrire_texte(p, "dossier");
  ContenuVerrou autre = contenu_exemple();
  autre.instance.machine = "une-autre-machine";
  const int64_t maintenant = static_cast<int64_t>(std::time(nullptr));
  autre.ouvert = maintenant - 3600 - 20 * 60;
  autre.vu = maintenant - 20 * 60;
  poser_texte(verrou_de(p), ecrire_contenu_verrou(autre));
  auto pris = FichierVerrou::prendre(p);
  ASSERT_FALSE(pris);
  EXPECT_TRUE(pris.erreur().deja_ouvert);
  EXPECT_EQ(pris.erreur().detenteur, decrire_detenteur(autre));
  EXPECT_EQ(lire_verrou_de(verrou_de(p)), autre);
  EXPECT_TRUE(reclamations_dans(racine).empty());
}

// A dossier file reached through two names (hard links) is one dossier: held through one name,
// it is refused through the other, whichever name came first and even when the link is made
// after the opening.
TEST_F(VerrouSurDossierOrdinaire, UnLienPhysiqueMeneAuMemeVerrou) {
  const fs::path p = racine / "Dozar.kvld";
  const fs::path lien = racine / "Autre nom.kvld";
  ecrire_texte(p, "dossier");
  std::error_code ec;
  fs::create_hard_link(p, lien, ec);
  if (ec) GTEST_SKIP() << "no hard links here: " << ec.message();
  const auto autres = autres_noms_du_fichier(p);
  ASSERT_EQ(autres.size(), 1u);
  EXPECT_EQ(autres[0].filename(), lien.filename());
  EXPECT_TRUE(autres_noms_du_fichier(racine / "absent.kvld").empty());
  for (const auto& [premier, second] : {std::pair{p, lien}, std::pair{lien, p}}) {
    SCOPED_TRACE(texte_chemin(premier));
    auto tenu = FichierVerrou::prendre(premier);
    ASSERT_TRUE(tenu) << tenu.erreur().texte;
    auto refuse = FichierVerrou::prendre(second);
    ASSERT_FALSE(refuse);
    EXPECT_TRUE(refuse.erreur().deja_ouvert);
    EXPECT_EQ(refuse.erreur().detenteur, decrire_detenteur(*lire_verrou_de(verrou_de(premier))));
    EXPECT_FALSE(fs::exists(verrou_de(second))) << "the refused one leaves nothing";
  }
  auto tenu = FichierVerrou::prendre(p);
  ASSERT_TRUE(tenu);
  const fs::path troisieme = racine / "Troisieme nom.kvld";
  fs::create_hard_link(p, troisieme);
  EXPECT_FALSE(FichierVerrou::prendre(troisieme));
  // Another file of the folder is another dossier.
  ecrire_texte(racine / "Autre.kvld", "autre dossier");
  EXPECT_TRUE(FichierVerrou::prendre(racine / "Autre.kvld"));
}

#ifndef _WIN32

std::span<const uint8_t> octets_de(std::string_view t) { return {reinterpret_cast<const uint8_t*>(t.data()), t.size()}; }

using EcritureAtomiquePartagee = BancCoffre;

// Another writer (where no lock told it this one was writing) removed the temporary file and
// made its own under the name: the write that fails must not remove the other's file.
TEST_F(EcritureAtomiquePartagee, UnEchecNeSupprimePasLeProvisoireDUnAutre) {
  const fs::path cible = racine / "D.kvld";
  ecrire_texte(cible, "ancien");
  const fs::path provisoire = cible.string() + SUFFIXE_PROVISOIRE;
  definir_pannes([&](EtapeFichier e, const fs::path&) -> std::optional<int> {
    if (e != EtapeFichier::Ecriture) return std::nullopt;
    fs::remove(provisoire);
    std::ofstream(provisoire) << "l'autre écrit";
    return EIO;
  });
  auto r = ecrire_atomique(cible, octets_de("nouveau"));
  definir_pannes({});
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(lire_texte(provisoire), "l'autre écrit");
  EXPECT_EQ(lire_texte(cible), "ancien");
}

// The same other writer puts an empty file under the temporary name just before the rename:
// the save must not report success for a file that is not the one it wrote, and no backup is
// made of it.
TEST_F(EcritureAtomiquePartagee, UnAutreFichierRenommeALaPlaceNEstPasUnSucces) {
  const fs::path p = racine / "Dozar.kvld";
  poser_dossier(p, dossier_nomme("Dozar"), cle_essai("code-dozar-1"));
  ouvrir(p, "code-dozar-1");
  appli.dossier.structure.nom = "modifié";
  const fs::path provisoire = p.string() + SUFFIXE_PROVISOIRE;
  definir_pannes([&](EtapeFichier e, const fs::path& chemin) -> std::optional<int> {
    if (e == EtapeFichier::Renommage && chemin == p) {
      fs::remove(provisoire);
      std::ofstream{provisoire};
    }
    return std::nullopt;
  });
  EXPECT_FALSE(enregistrer_dossier(appli, false));
  definir_pannes({});
  EXPECT_EQ(appli.avis->genre, Avis::Erreur);
  EXPECT_TRUE(appli.avis->texte.starts_with("Enregistrement impossible : ")) << appli.avis->texte;
  EXPECT_TRUE(a_des_modifications(appli));
  EXPECT_FALSE(fs::exists(racine / "Sauvegardes" / "Dozar 2026-03-06.kvld"));
}

// Extended attributes (a user's own, and the ACL) stay on the file a save replaces.
TEST_F(EcritureAtomiquePartagee, AttributsEtendusEtAclGardes) {
  const fs::path cible = racine / "D.kvld";
  ecrire_texte(cible, "ancien");
  if (::setxattr(cible.c_str(), "user.dk-essai", "valeur", 6, 0) != 0)
    GTEST_SKIP() << "this file system keeps no user extended attributes (" << std::strerror(errno) << ")";
  // An ACL giving the user 4243 the right to read: version 2, then (tag, rights, id) entries.
  auto entree = [](uint16_t tag, uint16_t droits, uint32_t id) {
    std::string e(8, '\0');
    std::memcpy(e.data(), &tag, 2);
    std::memcpy(e.data() + 2, &droits, 2);
    std::memcpy(e.data() + 4, &id, 4);
    return e;
  };
  const uint32_t version = 2;
  std::string acl(reinterpret_cast<const char*>(&version), 4);
  acl += entree(0x01, 6, UINT32_MAX) + entree(0x02, 4, 4243) + entree(0x04, 4, UINT32_MAX) +
         entree(0x10, 4, UINT32_MAX) + entree(0x20, 0, UINT32_MAX);
  const bool avec_acl = ::setxattr(cible.c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0) == 0;
  ASSERT_TRUE(ecrire_atomique(cible, octets_de("nouveau")).ok());
  EXPECT_EQ(lire_texte(cible), "nouveau");
  char valeur[64] = {};
  EXPECT_EQ(::getxattr(cible.c_str(), "user.dk-essai", valeur, sizeof valeur), 6);
  EXPECT_STREQ(valeur, "valeur");
  if (avec_acl) {
    std::string lu(acl.size(), '\0');
    EXPECT_EQ(::getxattr(cible.c_str(), "system.posix_acl_access", lu.data(), lu.size()),
              static_cast<ssize_t>(acl.size()));
    EXPECT_EQ(lu, acl);
  }
}

// A saver who is not a member of the file's group cannot keep it: the file goes to the saver's
// own group, which must not inherit the rights the other group had.
TEST_F(EcritureAtomiquePartagee, GroupeNonGardeSansSesDroits) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to make a file of a group the saver is not in";
  const fs::path cible = racine / "D.kvld";
  ecrire_texte(cible, "ancien");
  ASSERT_EQ(::chown(cible.c_str(), 0, 4242), 0);
  ASSERT_EQ(::chmod(cible.c_str(), 0660), 0);
  ASSERT_EQ(::chmod(racine.c_str(), 0777), 0);
  const pid_t enfant = ::fork();
  if (enfant == 0) {
    if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(3);
    ::_exit(ecrire_atomique(cible, octets_de("nouveau")).ok() ? 0 : 1);
  }
  int etat = 0;
  ASSERT_EQ(::waitpid(enfant, &etat, 0), enfant);
  ASSERT_TRUE(WIFEXITED(etat));
  ASSERT_EQ(WEXITSTATUS(etat), 0);
  struct stat st {};
  ASSERT_EQ(::stat(cible.c_str(), &st), 0);
  EXPECT_EQ(st.st_gid, 65534u);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// ---- A FUSE stand-in for a share without locks -----------------------------------------------

#ifdef DK_PARTAGE_FUSE

// One mount of each kind for the whole suite: "refuse" answers ENOLCK to every lock, "accorde"
// grants every lock to everybody, "retard" refuses them on a server whose clock is 20 minutes
// behind this computer's.
struct Montage {
  fs::path fond, point;
  pid_t serveur = -1;
  std::string refus;  // why it could not be mounted
};

std::map<std::string, Montage>& montages() {
  static std::map<std::string, Montage> m;
  return m;
}

Montage& montage(const std::string& genre) {
  auto [it, nouveau] = montages().try_emplace(genre);
  Montage& m = it->second;
  if (!nouveau) return m;
  if (::access("/dev/fuse", R_OK | W_OK) != 0) {
    m.refus = "/dev/fuse is not usable here";
    return m;
  }
  const fs::path base = fs::temp_directory_path() / ("dk-partage-" + genre + "-" + std::to_string(::getpid()));
  m.fond = base / "fond";
  m.point = base / "point";
  fs::create_directories(m.fond);
  fs::create_directories(m.point);
  m.serveur = ::fork();
  if (m.serveur == 0) {
    const int nul = ::open("/dev/null", O_WRONLY);
    ::dup2(nul, 1);
    ::dup2(nul, 2);
    if (genre == "retard")
      ::execl(DK_PARTAGE_FUSE, DK_PARTAGE_FUSE, "refuse", m.fond.c_str(), m.point.c_str(), "-1200", nullptr);
    else
      ::execl(DK_PARTAGE_FUSE, DK_PARTAGE_FUSE, genre.c_str(), m.fond.c_str(), m.point.c_str(), nullptr);
    ::_exit(127);
  }
  for (int i = 0; i < 100; ++i) {
    struct statfs st {};
    if (::statfs(m.point.c_str(), &st) == 0 && st.f_type == 0x65735546) return m;  // FUSE_SUPER_MAGIC
    int etat = 0;
    if (::waitpid(m.serveur, &etat, WNOHANG) == m.serveur) {
      m.serveur = -1;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  m.refus = "the FUSE file system could not be mounted (no mount rights here?)";
  return m;
}

void demonter_tout() {
  for (auto& [genre, m] : montages()) {
    if (m.serveur <= 0) continue;
    if (::umount2(m.point.c_str(), MNT_DETACH) != 0) {
      const pid_t f = ::fork();
      if (f == 0) {
        ::execlp("fusermount3", "fusermount3", "-u", "-z", m.point.c_str(), nullptr);
        ::_exit(127);
      }
      ::waitpid(f, nullptr, 0);
    }
    ::kill(m.serveur, SIGTERM);
    ::waitpid(m.serveur, nullptr, 0);
    m.serveur = -1;
    std::error_code ec;
    fs::remove_all(m.fond.parent_path(), ec);
  }
  // Mounted again by a later run of the suite (a repeated run).
  montages().clear();
}

class PartageSansVerrou : public BancCoffre, public ::testing::WithParamInterface<std::string> {
 protected:
  fs::path partage;
  fs::path p;
  CleDossier cle;

  static void TearDownTestSuite() { demonter_tout(); }

  void SetUp() override {
    BancCoffre::SetUp();
    const Montage& m = montage(GetParam());
    if (!m.refus.empty()) GTEST_SKIP() << m.refus;
    partage = m.point / racine.filename();
    std::error_code ec;
    fs::remove_all(partage, ec);
    fs::create_directories(partage);
    p = partage / "Dozar.kvld";
    cle = cle_essai("code-dozar-1");
    poser_dossier(p, dossier_nomme("Dozar"), cle);
  }

  void TearDown() override {
    appli = Appli{};
    std::error_code ec;
    if (!partage.empty()) fs::remove_all(partage, ec);
    BancCoffre::TearDown();
  }

  fs::path fichier_verrou() const { return p.string() + SUFFIXE_VERROU; }
  std::optional<ContenuVerrou> verrou_lu() const {
    auto o = lire_fichier(fichier_verrou());
    if (!o) return std::nullopt;
    return lire_contenu_verrou(std::string(o->begin(), o->end()));
  }
  void poser_verrou_de(const ContenuVerrou& c) {
    std::error_code ec;
    fs::remove(fichier_verrou(), ec);
    std::ofstream(fichier_verrou()) << ecrire_contenu_verrou(c);
  }
  ContenuVerrou verrou_d_un_autre_poste(int64_t vu) const {
    ContenuVerrou c = contenu_exemple();
    c.instance.machine = "une-autre-machine";
    c.ouvert = c.vu = vu;
    return c;
  }
  // Makes the file look last written that long ago, in the share's own clock.
  static void vieillir(const fs::path& f, int64_t secondes) {
    struct stat st {};
    ASSERT_EQ(::stat(f.c_str(), &st), 0);
    struct timespec t[2] = {st.st_mtim, st.st_mtim};
    t[0].tv_sec -= secondes;
    t[1].tv_sec -= secondes;
    ASSERT_EQ(::utimensat(AT_FDCWD, f.c_str(), t, 0), 0);
  }
};

INSTANTIATE_TEST_SUITE_P(Genres, PartageSansVerrou, ::testing::Values("refuse", "accorde", "retard"));

// One window holds the dossier: it says the share keeps no locks, a second window (another
// process alike) is told who holds it, the saves work, and the closing lets it go.
TEST_P(PartageSansVerrou, UnSeulPosteTientLeDossier) {
  ouvrir(p, "code-dozar-1");
  EXPECT_EQ(appli.avis->texte, "Dossier ouvert : " + p.string() +
                                   ". Ce support ne gère pas les verrous de fichiers : le fichier « Dozar.kvld.verrou "
                                   "», posé à côté, signale aux autres postes que le dossier est ouvert ici.");
  const auto tenu = verrou_lu();
  ASSERT_TRUE(tenu);
  EXPECT_EQ(tenu->instance, instance_courante());

  Appli seconde;
  seconde.aujourdhui = appli.aujourdhui;
  ouvrir_dossier(seconde, p, TexteSecret("code-dozar-1"));
  EXPECT_FALSE(seconde.dossier_ouvert);
  ASSERT_TRUE(seconde.ouverture.erreur_ouverture);
  EXPECT_EQ(*seconde.ouverture.erreur_ouverture,
            "Ce dossier est déjà ouvert " + decrire_detenteur(*tenu) + " : fermez-le là-bas avant de l'ouvrir ici.");
  EXPECT_TRUE(seconde.ouverture.erreur_ouverture->starts_with("Ce dossier est déjà ouvert par " + tenu->instance.utilisateur +
                                                              " sur le poste " + tenu->instance.poste + " depuis le "));
  // Nor restored over, nor replaced by a copy.
  fs::create_directories(partage / "Sauvegardes");
  poser_dossier(partage / "Sauvegardes" / "Dozar 2026-03-05.kvld", dossier_nomme("du 5"), cle);
  seconde.dernier_chemin = p;
  restaurer_sauvegarde(seconde, partage / "Sauvegardes" / "Dozar 2026-03-05.kvld", false, TexteSecret("code-dozar-1"));
  EXPECT_EQ(seconde.ouverture.erreur_restauration, seconde.ouverture.erreur_ouverture);

  for (const char* nom : {"premier", "second"}) {
    appli.dossier.structure.nom = nom;
    ASSERT_TRUE(enregistrer_dossier(appli, false)) << appli.avis->texte;
    EXPECT_EQ(nom_dans(p, "code-dozar-1"), nom);
    EXPECT_EQ(nom_dans(partage / "Sauvegardes" / "Dozar 2026-03-06.kvld", "code-dozar-1"), nom);
    EXPECT_EQ(verrou_lu()->jeton, tenu->jeton) << "the lock file stays this window's";
  }
  fermer_dossier(appli);
  EXPECT_FALSE(fs::exists(fichier_verrou()));
  ouvrir_dossier(seconde, p, TexteSecret("code-dozar-1"));
  EXPECT_TRUE(seconde.dossier_ouvert);
}

// A temporary file another writer is writing cannot be told from a leftover without a lock:
// it stays, and the write that meets it fails. The holder of the dossier removes its own
// dossier's leftover.
TEST_P(PartageSansVerrou, LeProvisoireDUnAutreEcrivainReste) {
  const fs::path provisoire = p.string() + SUFFIXE_PROVISOIRE;
  {
    std::ofstream en_cours(provisoire);
    en_cours << "l'autre écrit";
    en_cours.flush();
    const std::string avant = lire_texte(p);
    auto r = ecrire_atomique(p, octets_de("nouveau"));
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.erreur(), std::string(TEXTE_PROVISOIRE_INCERTAIN) + " : « Dozar.kvld.provisoire »");
    EXPECT_EQ(lire_texte(provisoire), "l'autre écrit");
    EXPECT_EQ(lire_texte(p), avant);
    EXPECT_FALSE(supprimer_provisoire_abandonne(provisoire));
  }
  // Left there by an interrupted save: the window that holds the dossier knows it is its own.
  ouvrir(p, "code-dozar-1");
  appli.dossier.structure.nom = "après une panne";
  ASSERT_TRUE(enregistrer_dossier(appli, false)) << appli.avis->texte;
  EXPECT_EQ(nom_dans(p, "code-dozar-1"), "après une panne");
  EXPECT_FALSE(fs::exists(provisoire));
}

// A lock file left by a program that stopped without closing, on this computer or long ago on
// another, is taken over; a fresh one of another computer is not.
TEST_P(PartageSansVerrou, VerrouPerimeRepris) {
  const pid_t enfant = ::fork();
  if (enfant == 0) {
    Appli a;
    ouvrir_dossier(a, p, TexteSecret("code-dozar-1"));
    ::_exit(a.dossier_ouvert ? 0 : 1);  // stops without closing: the lock file stays
  }
  int etat = 0;
  ASSERT_EQ(::waitpid(enfant, &etat, 0), enfant);
  ASSERT_EQ(WEXITSTATUS(etat), 0);
  ASSERT_TRUE(verrou_lu());
  EXPECT_EQ(verrou_lu()->instance.processus, static_cast<uint64_t>(enfant));
  ouvrir(p, "code-dozar-1");
  EXPECT_EQ(verrou_lu()->instance, instance_courante());
  fermer_dossier(appli);

  const int64_t maintenant = static_cast<int64_t>(std::time(nullptr));
  poser_verrou_de(verrou_d_un_autre_poste(maintenant - 60));
  ouvrir_dossier(appli, p, TexteSecret("code-dozar-1"));
  EXPECT_FALSE(appli.dossier_ouvert);
  EXPECT_EQ(appli.ouverture.erreur_ouverture,
            "Ce dossier est déjà ouvert " + decrire_detenteur(verrou_d_un_autre_poste(maintenant - 60)) +
                " : fermez-le là-bas avant de l'ouvrir ici.");
  poser_verrou_de(verrou_d_un_autre_poste(maintenant - PEREMPTION_VERROU_S - 60));
  vieillir(fichier_verrou(), PEREMPTION_VERROU_S + 60);
  ouvrir(p, "code-dozar-1");
  EXPECT_EQ(verrou_lu()->instance, instance_courante());
}

// Another computer's lock file is judged by when it last changed as this computer sees it,
// against a file just written beside it: neither the holder's clock nor the share's counts.
TEST_P(PartageSansVerrou, LAgeDUnVerrouSeMesureIci) {
  const int64_t maintenant = static_cast<int64_t>(std::time(nullptr));
  struct Cas {
    const char* nom;
    std::string contenu;
    int64_t age;  // since it was last written, in the share's clock
    bool repris;
  };
  const ContenuVerrou en_retard = verrou_d_un_autre_poste(maintenant - 20 * 60);
  const ContenuVerrou en_avance = verrou_d_un_autre_poste(maintenant + 3600);
  const Cas cas[] = {
      {"réécrit à l'instant par un poste dont l'horloge retarde de 20 minutes", ecrire_contenu_verrou(en_retard), 0,
       false},
      {"réécrit il y a 14 minutes", ecrire_contenu_verrou(en_retard), 14 * 60, false},
      {"plus réécrit depuis 16 minutes par un poste dont l'horloge avance", ecrire_contenu_verrou(en_avance),
       16 * 60, true},
      {"illisible, écrit à l'instant", "Dozar Kavel : dossier ouvert\nutilisa", 0, false},
      {"illisible, plus touché depuis 16 minutes", "Dozar Kavel : dossier ouvert\nutilisa", 16 * 60, true},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    reinitialiser(appli);
    poser_texte(fichier_verrou(), c.contenu);
    if (c.age > 0) vieillir(fichier_verrou(), c.age);
    ouvrir_dossier(appli, p, TexteSecret("code-dozar-1"));
    EXPECT_EQ(appli.dossier_ouvert, c.repris) << appli.ouverture.erreur_ouverture.value_or("");
    if (c.repris) {
      EXPECT_EQ(verrou_lu()->instance, instance_courante());
      fermer_dossier(appli);
    } else {
      const auto lu = lire_contenu_verrou(c.contenu);
      EXPECT_EQ(appli.ouverture.erreur_ouverture,
                lu ? "Ce dossier est déjà ouvert " + decrire_detenteur(*lu) +
                         " : fermez-le là-bas avant de l'ouvrir ici."
                   : std::string(MESSAGE_DEJA_OUVERT));
      EXPECT_EQ(lire_texte(fichier_verrou()), c.contenu);
    }
    EXPECT_TRUE(reclamations_dans(partage).empty());
  }
}

// Right after a crash, programs of this computer or of others take over the lock file it left
// at the same moment: exactly one opens the dossier, the others are told who holds it.
TEST_P(PartageSansVerrou, UneRepriseConcurrenteNOuvreQuUneFois) {
  constexpr int PRENEURS = 6;
  for (int tour = 0; tour < 30; ++tour) {
    SCOPED_TRACE(tour);
    // A process of this computer that is gone, or another computer silent for 16 minutes.
    if (tour % 2 == 0) {
      poser_verrou_de(verrou_d_un_disparu());
    } else {
      poser_verrou_de(verrou_d_un_autre_poste(static_cast<int64_t>(std::time(nullptr))));
      vieillir(fichier_verrou(), 16 * 60);
    }
    int depart[2], resultats[2], fin[2];
    ASSERT_EQ(::pipe(depart), 0);
    ASSERT_EQ(::pipe(resultats), 0);
    ASSERT_EQ(::pipe(fin), 0);
    std::vector<pid_t> enfants;
    for (int i = 0; i < PRENEURS; ++i) {
      const pid_t pid = ::fork();
      if (pid == 0) {
        ::close(depart[1]);
        ::close(resultats[0]);
        ::close(fin[1]);
        char c;
        if (::read(depart[0], &c, 1) != 0) ::_exit(20);
        Appli a;
        a.aujourdhui = appli.aujourdhui;
        ouvrir_dossier(a, p, TexteSecret("code-dozar-1"));
        // 'o' opened; 'r' refused, naming who holds it; 'x' anything else.
        const char issue = a.dossier_ouvert ? 'o'
                           : a.ouverture.erreur_ouverture &&
                                   a.ouverture.erreur_ouverture->starts_with("Ce dossier est déjà ouvert par ")
                               ? 'r'
                               : 'x';
        if (::write(resultats[1], &issue, 1) != 1) ::_exit(21);
        // Held until every one has tried: a winner that went away would leave a stale file.
        (void)::read(fin[0], &c, 1);
        ::_exit(issue == 'o' ? 0 : 1);
      }
      enfants.push_back(pid);
    }
    ::close(depart[0]);
    ::close(resultats[1]);
    ::close(fin[0]);
    ::close(depart[1]);  // all at once
    std::string issues;
    char c;
    while (issues.size() < PRENEURS && ::read(resultats[0], &c, 1) == 1) issues += c;
    const auto tenu = verrou_lu();
    ::close(fin[1]);
    ::close(resultats[0]);
    pid_t gagnant = -1;
    for (pid_t e : enfants) {
      int etat = 0;
      ASSERT_EQ(::waitpid(e, &etat, 0), e);
      if (WIFEXITED(etat) && WEXITSTATUS(etat) == 0) gagnant = e;
    }
    std::sort(issues.begin(), issues.end());
    EXPECT_EQ(issues, "o" + std::string(PRENEURS - 1, 'r'));
    ASSERT_TRUE(tenu);
    EXPECT_EQ(tenu->instance.processus, static_cast<uint64_t>(gagnant));
    EXPECT_TRUE(reclamations_dans(partage).empty());
  }
}

// The lock file taken by another program while the dossier is open here (this computer slept
// past the limit, or the file was removed by hand and another window opened): the save refuses
// to write, keeps the edits, and the other's lock file stays at closing.
TEST_P(PartageSansVerrou, VerrouPrisParUnAutrePendantLOuverture) {
  ouvrir(p, "code-dozar-1");
  const std::string contenu = lire_texte(p);
  const ContenuVerrou autre = verrou_d_un_autre_poste(static_cast<int64_t>(std::time(nullptr)));
  poser_verrou_de(autre);
  appli.dossier.structure.nom = "ici";
  EXPECT_FALSE(enregistrer_dossier(appli, false));
  EXPECT_EQ(*appli.avis, (Avis{Avis::Erreur, "Enregistrement impossible : le dossier a été ouvert entre-temps " +
                                                 decrire_detenteur(autre) +
                                                 " : il n'est pas écrasé. Vos modifications sont gardées ici : "
                                                 "enregistrez-les ailleurs avec « Enregistrer une copie… »."}));
  EXPECT_EQ(lire_texte(p), contenu);
  EXPECT_TRUE(a_des_modifications(appli));
  fermer_dossier(appli);
  reinitialiser(appli);
  EXPECT_EQ(verrou_lu(), autre);

  // Removed by hand while open here: made again at the next save.
  fs::remove(fichier_verrou());
  ouvrir(p, "code-dozar-1");
  fs::remove(fichier_verrou());
  appli.dossier.structure.nom = "refait";
  ASSERT_TRUE(enregistrer_dossier(appli, false)) << appli.avis->texte;
  EXPECT_EQ(verrou_lu()->instance, instance_courante());
}

// Two processes writing the same file at once where no lock reaches: every write either
// succeeds or fails with its message, the file always opens, and nothing is left behind.
TEST_P(PartageSansVerrou, DeuxProcessusEcriventEnMemeTemps) {
  int depart[2];
  ASSERT_EQ(::pipe(depart), 0);
  auto ecrivain = [&](int n) {
    const pid_t pid = ::fork();
    if (pid != 0) return pid;
    ::close(depart[1]);
    char c;
    if (::read(depart[0], &c, 1) != 0) ::_exit(20);
    int illisibles = 0;
    for (int i = 0; i < 60; ++i) {
      auto ecrit = enregistrer_coffre(p, dossier_nomme("enfant " + std::to_string(n), 50), cle);
      if (!ecrit) {
        if (ecrit.erreur() != TEXTE_ECRITURE_EN_COURS && !ecrit.erreur().starts_with(TEXTE_PROVISOIRE_INCERTAIN))
          ::_exit(21);
        continue;
      }
      // The stand-in may fail a read of a file replaced while it is being read: only what is
      // read counts.
      auto octets = lire_fichier(p);
      if (octets && !ouvrir_avec_cle(*octets, cle).ok()) ++illisibles;
    }
    ::_exit(illisibles == 0 ? 0 : 22);
  };
  const pid_t un = ecrivain(1);
  const pid_t deux = ecrivain(2);
  ::close(depart[0]);
  ::close(depart[1]);
  for (pid_t e : {un, deux}) {
    int etat = 0;
    ASSERT_EQ(::waitpid(e, &etat, 0), e);
    EXPECT_TRUE(WIFEXITED(etat) && WEXITSTATUS(etat) == 0) << etat;
  }
  EXPECT_TRUE(nom_dans(p, "code-dozar-1").starts_with("enfant "));
  EXPECT_FALSE(fs::exists(p.string() + SUFFIXE_PROVISOIRE));
}

// The Excel export and the takeover template fill a provisional file of their own before the
// atomic write: on a share without locks it is not taken for another save's. A leftover one
// (an export stopped by a crash) cannot be told from one being written: it stays, and says so.
TEST_P(PartageSansVerrou, ExportEtModeleExcelSurLePartage) {
  const Dossier exporte = dossier_nomme("Dozar", 3);
  const std::vector<FeuilleExport> feuilles = construire_feuilles_export(exporte, appli.aujourdhui);
  auto exporter = [&](const fs::path& cible) { return enregistrer_export_excel(feuilles, cible); };
  auto modele = [&](const fs::path& cible) {
    return ecrire_classeur_atomique(cible, [](const std::string& nom, int* erreur_c) {
      return ecrire_modele_excel(formats_modele(), nom, erreur_c);
    });
  };
  for (int fois = 0; fois < 2; ++fois) {  // made, then replaced
    ASSERT_TRUE(exporter(partage / "export.xlsx")) << exporter(partage / "export.xlsx").erreur();
    ASSERT_TRUE(modele(partage / "Modèle.xlsx").ok());
  }
  EXPECT_EQ(lire_texte(partage / "export.xlsx").substr(0, 2), "PK");
  EXPECT_EQ(lire_texte(partage / "Modèle.xlsx").substr(0, 2), "PK");
  EXPECT_EQ(noms_dans(partage), (std::vector<std::string>{"Dozar.kvld", "Modèle.xlsx", "export.xlsx"}));

  ecrire_texte(partage / "export.xlsx.provisoire", "un export arrêté, ou en cours ailleurs");
  auto r = exporter(partage / "export.xlsx");
  ASSERT_FALSE(r);
  EXPECT_EQ(r.erreur(), std::string(TEXTE_PROVISOIRE_INCERTAIN) + " : « export.xlsx.provisoire »");
  EXPECT_EQ(lire_texte(partage / "export.xlsx.provisoire"), "un export arrêté, ou en cours ailleurs");
  EXPECT_EQ(lire_texte(partage / "export.xlsx").substr(0, 2), "PK");
}

// Temporary files left by an interrupted write of the dossier's own files (its day's backup,
// an older backup, the record of a change of code) are this window's while it holds the
// dossier: they block nothing and go. One sealed under another key (another dossier of the
// same name sharing the folder) is not the dossier's to remove.
TEST_P(PartageSansVerrou, LesProvisoiresDuDossierTenuNeBloquentRien) {
  ouvrir(p, "code-dozar-1");
  const fs::path s = partage / "Sauvegardes";
  fs::create_directories(s);
  ecrire_texte(s / "Dozar 2026-03-06.kvld.provisoire", "interrompu");
  poser_dossier(s / "Dozar 2026-03-01.kvld.provisoire", dossier_nomme("moitié"), cle);
  const CleDossier autre_cle = cle_essai("code-autre-1");
  poser_dossier(s / "Dozar 2026-03-02.kvld.provisoire", dossier_nomme("autre dossier"), autre_cle);
  ecrire_texte(p.string() + SUFFIXE_RECHIFFREMENT + SUFFIXE_PROVISOIRE, "interrompu");

  appli.dossier.structure.nom = "enregistré";
  ASSERT_TRUE(enregistrer_dossier(appli, false));
  EXPECT_EQ(appli.avis->genre, Avis::Info) << appli.avis->texte;
  EXPECT_EQ(nom_dans(s / "Dozar 2026-03-06.kvld", "code-dozar-1"), "enregistré");
  EXPECT_EQ(noms_dans(s), (std::vector<std::string>{"Dozar 2026-03-02.kvld.provisoire", "Dozar 2026-03-06.kvld"}));

  appli.changement_code = ChangementCode{};
  appli.changement_code->code_actuel = TexteSecret("code-dozar-1");
  appli.changement_code->nouveau_code = TexteSecret("code-dozar-2");
  appli.changement_code->confirmation_code = TexteSecret("code-dozar-2");
  changer_code(appli);
  ASSERT_FALSE(appli.changement_code) << appli.changement_code->erreur.value_or("");
  EXPECT_EQ(appli.avis->genre, Avis::Info) << appli.avis->texte;
  EXPECT_EQ(nom_dans(p, "code-dozar-2"), "enregistré");
  EXPECT_EQ(nom_dans(s / "Dozar 2026-03-06.kvld", "code-dozar-2"), "enregistré");
  EXPECT_FALSE(fs::exists(p.string() + SUFFIXE_RECHIFFREMENT + SUFFIXE_PROVISOIRE));
  EXPECT_EQ(nom_dans(s / "Dozar 2026-03-02.kvld.provisoire", "code-autre-1"), "autre dossier");
  fermer_dossier(appli);

  // Without the dossier held, nothing tells that a leftover is nobody's write in progress.
  ecrire_texte(p.string() + SUFFIXE_RECHIFFREMENT + SUFFIXE_PROVISOIRE, "interrompu");
  EXPECT_FALSE(supprimer_provisoire_abandonne(p.string() + SUFFIXE_RECHIFFREMENT + SUFFIXE_PROVISOIRE));
}

// A dossier reached through another name of its file (a hard link) finds the lock file of the
// name it is held through; once saved, the name it was saved through is a file of its own and
// the other name keeps the former one, which opens like any copy.
TEST_P(PartageSansVerrou, UnLienPhysiqueNOuvrePasLeDossierDeuxFois) {
  const fs::path lien = partage / "Lien.kvld";
  std::error_code ec;
  fs::create_hard_link(p, lien, ec);
  ASSERT_FALSE(ec) << ec.message();
  ouvrir(p, "code-dozar-1");
  const auto tenu = verrou_lu();
  ASSERT_TRUE(tenu);
  Appli seconde;
  seconde.aujourdhui = appli.aujourdhui;
  ouvrir_dossier(seconde, lien, TexteSecret("code-dozar-1"));
  EXPECT_FALSE(seconde.dossier_ouvert);
  EXPECT_EQ(seconde.ouverture.erreur_ouverture,
            "Ce dossier est déjà ouvert " + decrire_detenteur(*tenu) + " : fermez-le là-bas avant de l'ouvrir ici.");
  EXPECT_FALSE(fs::exists(lien.string() + SUFFIXE_VERROU));

  appli.dossier.structure.nom = "enregistré";
  ASSERT_TRUE(enregistrer_dossier(appli, false));
  ouvrir_dossier(seconde, lien, TexteSecret("code-dozar-1"));
  EXPECT_TRUE(seconde.dossier_ouvert);
  EXPECT_EQ(seconde.dossier.structure.nom, "Dozar");
}

#else

TEST(PartageSansVerrou, IgnoreSansFuse) { GTEST_SKIP() << "libfuse3-dev was not found at configuration"; }

#endif  // DK_PARTAGE_FUSE
#endif  // _WIN32

}  // namespace test_partages
