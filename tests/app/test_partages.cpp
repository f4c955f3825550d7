// The dossier on file systems whose locks cannot be trusted (network shares whose server keeps
// none), the lock file that stands in for the lock, the atomic write's temporary file left to
// the writer that made it, and the access rights a save keeps.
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

#include <chrono>
#include <cstring>
#include <fstream>
#include <map>
#include <thread>

#include "app/plateforme/fichier_verrou.hpp"
#include "banc_coffre.hpp"

namespace {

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
    int64_t maintenant;
    bool processus_vit;
    bool perime;
  };
  const Cas cas[] = {
      {"ce poste, processus vivant, même ancien", meme_poste, c.vu + 86400, true, false},
      {"ce poste, processus disparu", meme_poste, c.vu, false, true},
      {"ce poste redémarré depuis", redemarre, c.vu, true, true},
      {"autre poste, rafraîchi il y a 15 minutes", autre_poste, c.vu + PEREMPTION_VERROU_S, true, false},
      {"autre poste, plus rafraîchi depuis 15 minutes", autre_poste, c.vu + PEREMPTION_VERROU_S + 1, true, true},
      {"autre poste, horloge en avance sur la nôtre", autre_poste, c.vu - 3600, false, false},
      {"poste copié de la même image, autre nom", copie_d_image, c.vu + 60, false, false},
  };
  for (const Cas& k : cas) {
    SCOPED_TRACE(k.nom);
    EXPECT_EQ(verrou_perime(c, k.ici, k.maintenant, k.processus_vit ? std::function(vivant) : std::function(mort)),
              k.perime);
  }
  // A process number given to a later process is not the holder.
  EXPECT_TRUE(verrou_perime(c, meme_poste, c.vu, [](uint64_t pid, uint64_t debut) { return pid == 4242 && debut == 778; }));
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
// grants every lock to everybody.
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
};

INSTANTIATE_TEST_SUITE_P(Genres, PartageSansVerrou, ::testing::Values("refuse", "accorde"));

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
  ouvrir(p, "code-dozar-1");
  EXPECT_EQ(verrou_lu()->instance, instance_courante());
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

#else

TEST(PartageSansVerrou, IgnoreSansFuse) { GTEST_SKIP() << "libfuse3-dev was not found at configuration"; }

#endif  // DK_PARTAGE_FUSE
#endif  // _WIN32

}  // namespace
