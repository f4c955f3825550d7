#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>

#include "banc_coffre.hpp"

namespace {

using EcritureAtomique = BancCoffre;

std::span<const uint8_t> octets_de(std::string_view t) {
  return {reinterpret_cast<const uint8_t*>(t.data()), t.size()};
}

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
    ::chmod((cible.string() + ".provisoire").c_str(), 0666);
  }
  ASSERT_TRUE(ecrire_atomique(cible, octets_de("second")).ok());
  EXPECT_EQ(lire_texte(cible), "second");
  EXPECT_TRUE(provisoires().empty());
  struct stat st {};
  ASSERT_EQ(::stat(cible.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u) << "readable by the owner only";
}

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

TEST_F(EcritureAtomique, EchecsSansFichierLaisse) {
  // Folder missing: fails at creation; neither the target nor a temporary file appears.
  auto r = ecrire_atomique(racine / "absent" / "D.kvld", octets_de("x"));
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.erreur(), "No such file or directory (os error 2)");
  EXPECT_FALSE(fs::exists(racine / "absent"));
  // The target is a folder: the rename fails and the temporary file is removed.
  fs::create_directory(racine / "D.kvld");
  r = ecrire_atomique(racine / "D.kvld", octets_de("x"));
  ASSERT_FALSE(r.ok());
  EXPECT_TRUE(r.erreur().ends_with("(os error 21)")) << r.erreur();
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
    EXPECT_EQ(r.erreur(), "No space left on device (os error 28)");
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
  for (const Cas& c : cas) EXPECT_EQ(avec_extension(c.entree, c.extension).string(), c.attendu) << c.entree;
}

TEST(VerifierCodeConfirme, LongueurPuisEgalite) {
  const std::string court = "abcdefg";
  EXPECT_EQ(verifier_code_confirme(court, "autre chose"), "Le code doit compter au moins 8 caractères.");
  EXPECT_EQ(verifier_code_confirme("ééééééé", "ééééééé"), "Le code doit compter au moins 8 caractères.");
  EXPECT_EQ(verifier_code_confirme("abcdefgh", "abcdefgh"), std::nullopt);
  // Same look, other composition: not identical.
  EXPECT_EQ(verifier_code_confirme("caf\xC3\xA9-code", "cafe\xCC\x81-code"),
            "Les deux saisies du code ne sont pas identiques.");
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
            "Impossible de lire " + (racine / "absent.kvld").string() +
                " : No such file or directory (os error 2)");
  EXPECT_EQ(appli.chemin_dossier, p);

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
}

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
    ecrire_texte(sauvegardes / nom_sauvegarde_du_jour("Dozar", d), "vieille");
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
      {"relecture du dossier écrit", EtapeFichier::Lecture, false, true, true},
      {"listage pour la rotation", EtapeFichier::Listage, true, true, true},
      {"suppression", EtapeFichier::Suppression, true, true, false},
  };
  int version = 0;
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    const std::string avant = nom_dans(p, "code-dozar-1");
    appli.dossier.structure.nom = "v" + std::to_string(++version);
    definir_pannes([&](EtapeFichier e, const fs::path& chemin) -> std::optional<int> {
      const bool dans_sauvegardes = chemin.native().find("/Sauvegardes") != std::string::npos;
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
      EXPECT_EQ(*appli.avis, (Avis{Avis::Erreur, "Enregistrement impossible : Input/output error (os error 5)"}));
      EXPECT_NE(appli.dossier_enregistre.structure.nom, appli.dossier.structure.nom) << "still modified";
    } else if (c.erreur_sauvegarde) {
      EXPECT_EQ(*appli.avis, (Avis{Avis::Erreur, "La sauvegarde du jour n'a pas pu être écrite dans " +
                                                     sauvegardes.string() +
                                                     " : Input/output error (os error 5). Enregistré : " +
                                                     p.string()}));
    } else {
      EXPECT_EQ(*appli.avis, (Avis{Avis::Info, "Enregistré : " + p.string()})) << t;
    }
  }
  // After the failed deletions, a save that works prunes down to 14 again.
  ASSERT_TRUE(enregistrer_dossier(appli, false));
  EXPECT_EQ(noms_dans(sauvegardes).size(), 14u);
}

}  // namespace
