#include <gtest/gtest.h>

#include <cerrno>

#include "banc_coffre.hpp"

namespace test_sauvegardes {

Date jour(int32_t a, uint32_t m, uint32_t j) { return *Date::depuis_amj(a, m, j); }

using DossiersSauvegarde = BancCoffre;

TEST_F(DossiersSauvegarde, DossierCourantPuisParDefaut) {
  const fs::path p = racine / "Dozar.kvld";
  const fs::path defaut = racine / "Sauvegardes";
  EXPECT_EQ(dossiers_de_sauvegarde(appli, p), std::vector<fs::path>{defaut});
  appli.prefs.dossier_sauvegardes = defaut.string() + "/";
  EXPECT_EQ(dossiers_de_sauvegarde(appli, p).size(), 1u);
  appli.prefs.dossier_sauvegardes = (racine / "Clé").string();
  EXPECT_EQ(dossiers_de_sauvegarde(appli, p), (std::vector<fs::path>{racine / "Clé", defaut}));
  EXPECT_EQ(radical_dossier("/a/.kvld"), ".kvld");
  EXPECT_EQ(radical_dossier("/a/Dozar.v2.kvld"), "Dozar.v2");
  EXPECT_EQ(radical_dossier("/a/.."), "..");
  EXPECT_EQ(radical_dossier(""), "");
}

TEST_F(DossiersSauvegarde, ListeDuPlusRecentAuPlusAncien) {
  const fs::path s = racine / "Sauvegardes";
  fs::create_directories(s);
  for (const char* n : {"Dozar 2026-03-04 14h07 avant restauration.kvld", "Dozar 2026-03-05.kvld",
                        "Dozar 2026-03-05 14h07 avant restauration.kvld", "dozar 2026-03-06.kvld",
                        "Autre 2026-03-06.kvld", "Dozar 2026-03-06.kvld.provisoire", "notes.txt",
                        "Cafe\xCC\x81 2026-03-01.kvld"})
    ecrire_texte(s / chemin_depuis_texte(n), "x");
  auto l = lister_sauvegardes_dans(racine / "Dozar.kvld", s);
  ASSERT_EQ(l.size(), 3u);
  EXPECT_EQ(l[0].chemin, s / "Dozar 2026-03-05 14h07 avant restauration.kvld");
  EXPECT_EQ(l[1].moment, MomentSauvegarde::jour(jour(2026, 3, 5)));
  EXPECT_EQ(l[2].moment, MomentSauvegarde::avant_restauration(jour(2026, 3, 4), 14, 7));
  // The stem matches whatever the composition of its accents.
  auto cafe = lister_sauvegardes_dans(racine / chemin_depuis_texte("Caf\xC3\xA9.kvld"), s);
  ASSERT_EQ(cafe.size(), 1u);
  EXPECT_EQ(cafe[0].chemin, s / chemin_depuis_texte("Cafe\xCC\x81 2026-03-01.kvld"));
  EXPECT_TRUE(lister_sauvegardes_dans(racine / "Dozar.kvld", racine / "absent").empty());

  // Equal moments keep the listing order (daily backup and a copy at 00h00 the same day).
  std::vector<SauvegardeTrouvee> v = {{"a", MomentSauvegarde::jour(jour(2026, 3, 5))},
                                      {"b", MomentSauvegarde::avant_restauration(jour(2026, 3, 5), 0, 0)},
                                      {"c", MomentSauvegarde::avant_restauration(jour(2026, 3, 5), 0, 1)}};
  trier_sauvegardes_recentes(v);
  EXPECT_EQ(v[0].chemin, "c");
  EXPECT_EQ(v[1].chemin, "a");
  EXPECT_EQ(v[2].chemin, "b");
}

TEST_F(DossiersSauvegarde, CacheDeCinqSecondes) {
  const fs::path p = racine / "Dozar.kvld";
  const fs::path s = racine / "Sauvegardes";
  fs::create_directories(s);
  ecrire_texte(s / "Dozar 2026-03-05.kvld", "x");
  EXPECT_EQ(lister_sauvegardes(appli, p).size(), 1u);
  ecrire_texte(s / "Dozar 2026-03-04.kvld", "x");
  monotone += std::chrono::milliseconds(4900);
  EXPECT_EQ(lister_sauvegardes(appli, p).size(), 1u) << "answered from the cache";
  monotone -= std::chrono::seconds(60);  // a clock that goes back counts as no time passed
  EXPECT_EQ(lister_sauvegardes(appli, p).size(), 1u);
  appli.prefs.dossier_sauvegardes = (racine / "Autre").string();
  EXPECT_EQ(lister_sauvegardes(appli, p).size(), 2u) << "another chosen folder lists again";
  ecrire_texte(s / "Dozar 2026-03-03.kvld", "x");
  monotone += std::chrono::seconds(120);
  EXPECT_EQ(lister_sauvegardes(appli, p).size(), 3u);
  ecrire_texte(s / "Dozar 2026-03-02.kvld", "x");
  EXPECT_EQ(lister_sauvegardes(appli, racine / "." / "Dozar.kvld").size(), 4u) << "another path";
}

// The daily backup of what the dossier file holds, as a save makes it of the bytes it wrote.
std::optional<std::string> sauvegarde_du_fichier(Appli& appli) {
  std::vector<uint8_t> octets;
  if (appli.chemin_dossier)
    if (auto o = lire_fichier(*appli.chemin_dossier)) octets = std::move(*o);
  return sauvegarde_du_jour(appli, octets);
}

// A backup belongs to its dossier by its name and by the key its header was sealed under.
class SauvegardeDuJour : public BancCoffre {
 protected:
  fs::path p;
  fs::path s;
  CleDossier cle;

  void SetUp() override {
    BancCoffre::SetUp();
    p = racine / "Dozar.kvld";
    s = racine / "Sauvegardes";
    fs::create_directories(s);
    cle = cle_essai("code-dozar-1");
    appli.cle_dossier = cle;
  }

  // The dossier file as a save leaves it, then its daily backup.
  std::optional<std::string> sauvegarder(const std::string& nom) {
    poser_dossier(p, dossier_nomme(nom), cle);
    return sauvegarde_du_fichier(appli);
  }

  std::vector<std::string> quotidiennes_de_dozar() const {
    std::vector<std::string> r;
    for (const auto& n : noms_dans(s)) {
      auto e = lire_nom_sauvegarde(n);
      if (e && e->nom == "Dozar" && e->moment.genre == MomentSauvegarde::Jour) r.push_back(n);
    }
    return r;
  }
};

TEST_F(SauvegardeDuJour, UneParJourEtQuatorzeGardees) {
  EXPECT_EQ(sauvegarde_du_fichier(appli), std::nullopt) << "no path: nothing";
  EXPECT_TRUE(fs::is_empty(s));
  appli.chemin_dossier = p;
  // 20 daily backups of earlier days, 2 copies kept before restores, another dossier's backups.
  for (uint32_t j = 1; j <= 20; ++j) poser_dossier(s / nom_sauvegarde_du_jour("Dozar", jour(2026, 2, j)), dossier_nomme("v"), cle);
  poser_dossier(s / "Dozar 2026-01-01 10h00 avant restauration.kvld", dossier_nomme("r"), cle);
  poser_dossier(s / "Dozar 2026-01-01 10h00 avant restauration (2).kvld", dossier_nomme("r"), cle);
  poser_dossier(s / "Autre 2026-01-01.kvld", dossier_nomme("a"), cle);
  EXPECT_EQ(sauvegarder("premier"), std::nullopt);
  EXPECT_EQ(sauvegarder("second"), std::nullopt);
  EXPECT_EQ(nom_dans(s / "Dozar 2026-03-06.kvld", "code-dozar-1"), "second");
  EXPECT_EQ(quotidiennes_de_dozar().size(), 14u);
  EXPECT_EQ(noms_dans(s).size(), 17u);
  EXPECT_FALSE(fs::exists(s / "Dozar 2026-02-07.kvld"));
  EXPECT_TRUE(fs::exists(s / "Dozar 2026-02-08.kvld"));
}

TEST_F(SauvegardeDuJour, LaSauvegardeEcriteNEstJamaisSupprimee) {
  // Fourteen backups dated after today (a clock set back): today's stays, the oldest of the
  // others goes.
  for (uint32_t j = 1; j <= 14; ++j) poser_dossier(s / nom_sauvegarde_du_jour("Dozar", jour(2027, 1, j)), dossier_nomme("f"), cle);
  appli.chemin_dossier = p;
  EXPECT_EQ(sauvegarder("aujourd'hui"), std::nullopt);
  EXPECT_EQ(nom_dans(s / "Dozar 2026-03-06.kvld", "code-dozar-1"), "aujourd'hui");
  EXPECT_FALSE(fs::exists(s / "Dozar 2027-01-01.kvld"));
  EXPECT_EQ(noms_dans(s).size(), 14u);
}

// Two dossiers named Dozar.kvld in two folders, one chosen backups folder: each keeps its own
// backups and its own rotation. Files of a backup's name sealed under another key (the other
// dossier, a real dossier left there, a backup under an earlier code) are never touched.
TEST_F(SauvegardeDuJour, DeuxDossiersDeMemeNomUnDossierDeSauvegardes) {
  const fs::path commun = racine / "Clé";
  appli.prefs.dossier_sauvegardes = commun.string();
  const fs::path a = racine / "Accueil" / "Dozar.kvld";
  const fs::path b = racine / "Antenne" / "Dozar.kvld";
  fs::create_directories(a.parent_path());
  fs::create_directories(b.parent_path());
  const CleDossier cle_b = cle_essai("code-antenne");
  const CleDossier plus_ancienne = cle_essai("code-dozar-0");
  fs::create_directories(commun);
  // Fourteen days of each series, interleaved, and the same dossier under an earlier code.
  for (uint32_t j = 1; j <= 14; ++j) {
    poser_dossier(commun / nom_sauvegarde_du_jour("Dozar", jour(2026, 1, j)), dossier_nomme("accueil"), cle);
    poser_dossier(commun / nom_sauvegarde_du_jour("Dozar", jour(2026, 2, j)), dossier_nomme("antenne"), cle_b);
  }
  poser_dossier(commun / "Dozar 2025-06-01.kvld", dossier_nomme("ancien code"), plus_ancienne);
  ecrire_texte(commun / "Dozar 2025-05-01.kvld", "un fichier quelconque");

  // Accueil saves first today: its oldest goes, Antenne's series is whole.
  poser_dossier(a, dossier_nomme("accueil du jour"), cle);
  appli.chemin_dossier = a;
  EXPECT_EQ(sauvegarde_du_fichier(appli), std::nullopt);
  EXPECT_EQ(nom_dans(commun / "Dozar 2026-03-06.kvld", "code-dozar-1"), "accueil du jour");
  EXPECT_FALSE(fs::exists(commun / "Dozar 2026-01-01.kvld"));
  EXPECT_TRUE(fs::exists(commun / "Dozar 2026-01-02.kvld"));

  // Antenne saves the same day: today's name is Accueil's backup, left as it is, and reported;
  // its rotation prunes only its own series.
  poser_dossier(commun / "Dozar 2026-02-15.kvld", dossier_nomme("antenne"), cle_b);
  poser_dossier(b, dossier_nomme("antenne du jour"), cle_b);
  appli.chemin_dossier = b;
  appli.cle_dossier = cle_b;
  const auto message = sauvegarde_du_fichier(appli);
  EXPECT_EQ(message, "La sauvegarde du jour n'a pas pu être écrite dans " + commun.string() +
                         " : « Dozar 2026-03-06.kvld » s'y trouve déjà et n'est pas une sauvegarde de ce "
                         "dossier (un autre dossier du même nom, ou un autre code) : ce fichier est laissé tel quel.");
  EXPECT_EQ(nom_dans(commun / "Dozar 2026-03-06.kvld", "code-dozar-1"), "accueil du jour");
  int accueil = 0, antenne = 0;
  for (const auto& n : noms_dans(commun)) {
    const std::string qui = nom_dans(commun / n, n < "Dozar 2026-02" || n >= "Dozar 2026-03" ? "code-dozar-1" : "code-antenne");
    accueil += qui.starts_with("accueil");
    antenne += qui.starts_with("antenne");
  }
  EXPECT_EQ(accueil, 14);
  EXPECT_EQ(antenne, 15) << "nothing pruned: Antenne wrote no backup today";
  EXPECT_EQ(nom_dans(commun / "Dozar 2025-06-01.kvld", "code-dozar-0"), "ancien code");
  EXPECT_EQ(lire_texte(commun / "Dozar 2025-05-01.kvld"), "un fichier quelconque");

  // The next day Antenne writes its own backup and prunes back to its 14.
  maintenant.date = jour(2026, 3, 7);
  EXPECT_EQ(sauvegarde_du_fichier(appli), std::nullopt);
  EXPECT_EQ(nom_dans(commun / "Dozar 2026-03-07.kvld", "code-antenne"), "antenne du jour");
  EXPECT_FALSE(fs::exists(commun / "Dozar 2026-02-01.kvld"));
  EXPECT_FALSE(fs::exists(commun / "Dozar 2026-02-02.kvld"));
  EXPECT_TRUE(fs::exists(commun / "Dozar 2026-01-02.kvld")) << "Accueil's series untouched";
  EXPECT_TRUE(fs::exists(commun / "Dozar 2025-06-01.kvld"));
}

// An interrupted backup leaves "… .kvld.provisoire" beside the backups: the next backup
// removes those of its dossier, not those of other dossiers nor one being written.
TEST_F(SauvegardeDuJour, ProvisoiresLaissesSupprimes) {
  appli.chemin_dossier = p;
  const std::vector<std::string> laisses = {"Dozar 2026-03-01.kvld.provisoire",
                                            "Dozar 2026-03-01 09h00 avant restauration.kvld.provisoire"};
  for (const auto& n : laisses) poser_dossier(s / n, dossier_nomme("moitié"), cle);
  ecrire_texte(s / "Autre 2026-03-01.kvld.provisoire", "autre");
  ecrire_texte(s / "Dozar 2026-03-02.kvld.provisoire", "en cours");
  auto en_cours = verrouiller_fichier(s / "Dozar 2026-03-02.kvld.provisoire");  // a writer holds it
  ASSERT_TRUE(en_cours.ok());
  EXPECT_EQ(sauvegarder("jour"), std::nullopt);
  EXPECT_EQ(noms_dans(s), (std::vector<std::string>{"Autre 2026-03-01.kvld.provisoire", "Dozar 2026-03-02.kvld.provisoire",
                                                    "Dozar 2026-03-06.kvld"}));
}

TEST_F(SauvegardeDuJour, DossierChoisiCreeEtErreurs) {
  poser_dossier(p, dossier_nomme("contenu"), cle);
  appli.chemin_dossier = p;
  const fs::path choisi = racine / chemin_depuis_texte("Clé") / "sous" / "dossier";
  appli.prefs.dossier_sauvegardes = texte_chemin(choisi);
  appli.sauvegardes_listees = CacheSauvegardes{};
  EXPECT_EQ(sauvegarde_du_fichier(appli), std::nullopt);
  EXPECT_FALSE(appli.sauvegardes_listees) << "the cache is emptied";
  EXPECT_EQ(lire_texte(choisi / "Dozar 2026-03-06.kvld"), lire_texte(p));
  EXPECT_TRUE(fs::is_empty(s));

  definir_pannes([](EtapeFichier e, const fs::path&) -> std::optional<int> {
    return e == EtapeFichier::Listage ? std::optional<int>(EACCES) : std::nullopt;
  });
  EXPECT_EQ(sauvegarde_du_fichier(appli), "La sauvegarde du jour n'a pas pu être écrite dans " + texte_chemin(choisi) +
                                           " : " + texte_erreur_systeme(EACCES) + ".");
  // Today's backup already there but unreadable: whose it is cannot be told, so it stays.
  const std::string du_jour = lire_texte(choisi / "Dozar 2026-03-06.kvld");
  poser_dossier(p, dossier_nomme("contenu suivant"), cle);
  definir_pannes([&](EtapeFichier e, const fs::path& chemin) -> std::optional<int> {
    return e == EtapeFichier::Lecture && chemin == choisi / "Dozar 2026-03-06.kvld" ? std::optional<int>(EIO)
                                                                                     : std::nullopt;
  });
  EXPECT_EQ(sauvegarde_du_fichier(appli), "La sauvegarde du jour n'a pas pu être écrite dans " + texte_chemin(choisi) +
                                           " : " + texte_erreur_systeme(EIO) + ".");
  definir_pannes({});
  EXPECT_EQ(lire_texte(choisi / "Dozar 2026-03-06.kvld"), du_jour);
  // The backup is made of the bytes written, not of the file read back: what another program
  // put in the file meanwhile (an empty file, another dossier) never reaches it, and nothing
  // empty replaces a backup.
  const auto scelles = lire_fichier(p);
  ASSERT_TRUE(scelles.ok());
  for (const char* autre : {"", "remplacé par un autre programme"}) {
    ecrire_texte(p, autre);
    EXPECT_EQ(sauvegarde_du_jour(appli, *scelles), std::nullopt);
    EXPECT_EQ(lire_texte(choisi / "Dozar 2026-03-06.kvld"), std::string(scelles->begin(), scelles->end()));
  }
  EXPECT_EQ(sauvegarde_du_jour(appli, {}), "La sauvegarde du jour n'a pas pu être écrite dans " + texte_chemin(choisi) +
                                              " : le contenu à sauvegarder est vide.");
  EXPECT_EQ(lire_texte(choisi / "Dozar 2026-03-06.kvld"), std::string(scelles->begin(), scelles->end()));
}

// Restoring a backup ----------------------------------------------------------------------------

class Restauration : public BancCoffre {
 protected:
  fs::path dossier;
  fs::path sauvegardes;
  CleDossier cle_actuelle;
  CleDossier cle_ancienne;

  void SetUp() override {
    BancCoffre::SetUp();
    dossier = racine / "Dozar.kvld";
    sauvegardes = racine / "Sauvegardes";
    fs::create_directories(sauvegardes);
    cle_actuelle = cle_essai("code-actuel-1");
    cle_ancienne = cle_essai("code-ancien-1");
    poser_dossier(dossier, dossier_nomme("actuel"), cle_actuelle);
    poser_dossier(sauvegardes / "Dozar 2026-03-05.kvld", dossier_nomme("du 5 mars", 1), cle_ancienne);
    appli.dernier_chemin = dossier;
  }

  void restaurer(const fs::path& s, bool ailleurs, std::string_view code) {
    restaurer_sauvegarde(appli, s, ailleurs, TexteSecret(code));
  }
};

TEST_F(Restauration, DepuisLaListeLeDossierActuelEstMisDeCote) {
  appli.ouverture.sauvegarde_choisie = SauvegardeChoisie{sauvegardes / "Dozar 2026-03-05.kvld", false};
  appli.sauvegardes_listees = CacheSauvegardes{};
  restaurer(sauvegardes / "Dozar 2026-03-05.kvld", false, "code-ancien-1");
  ASSERT_TRUE(appli.dossier_ouvert) << appli.ouverture.erreur_restauration.value_or("");
  const std::string copie = "Dozar 2026-03-06 10h15 avant restauration.kvld";
  EXPECT_EQ(*appli.avis, (Avis{Avis::Info, "Sauvegarde du jeudi 5 mars 2026 restaurée. L'état précédent "
                                           "du dossier est gardé dans « " + copie + " »."}));
  EXPECT_EQ(nom_dans(sauvegardes / copie, "code-actuel-1"), "actuel");
  EXPECT_EQ(nom_dans(dossier, "code-ancien-1"), "du 5 mars") << "the backup's code is the dossier's now";
  EXPECT_EQ(appli.cle_dossier, cle_ancienne);
  EXPECT_EQ(appli.chemin_dossier, dossier);
  EXPECT_EQ(appli.prefs.dernier_fichier, dossier.string());
  EXPECT_EQ(appli.ecran, Ecran::AFaire);
  EXPECT_FALSE(appli.ouverture.sauvegarde_choisie);
  EXPECT_FALSE(appli.sauvegardes_listees);
  EXPECT_EQ(lister_sauvegardes(appli, dossier).front().chemin, sauvegardes / copie) << "shown at once";

  // Second and third restores in the same minute keep every copy.
  for (const char* attendu : {" (2)", " (3)"}) {
    appli = Appli{};
    appli.dernier_chemin = dossier;
    restaurer(sauvegardes / copie, false, "code-actuel-1");
    ASSERT_TRUE(appli.dossier_ouvert) << appli.ouverture.erreur_restauration.value_or("");
    EXPECT_TRUE(fs::exists(sauvegardes / ("Dozar 2026-03-06 10h15 avant restauration" + std::string(attendu) + ".kvld")));
  }
  EXPECT_EQ(appli.avis->texte.substr(0, 61), "Sauvegarde du vendredi 6 mars 2026, 10h15, avant restauration");
}

TEST_F(Restauration, RefusSansToucherAuxFichiers) {
  poser_dossier(sauvegardes / "Autre 2026-03-05.kvld", dossier_nomme("autre"), cle_ancienne);
  const auto avant = noms_dans(sauvegardes);
  const std::string contenu = lire_texte(dossier);
  appli.sauvegardes_listees = CacheSauvegardes{};
  restaurer(sauvegardes / "Autre 2026-03-05.kvld", false, "code-ancien-1");
  EXPECT_EQ(appli.ouverture.erreur_restauration,
            "Cette sauvegarde est celle d'un autre dossier que « Dozar.kvld ». Pour la restaurer, "
            "prenez-la avec « Choisir une sauvegarde… ».");
  EXPECT_TRUE(appli.sauvegardes_listees) << "kept: nothing was read";

  restaurer(sauvegardes / "Dozar 2026-03-05.kvld", false, "code-faux-123");
  EXPECT_EQ(appli.ouverture.erreur_restauration, "Code incorrect.");
  EXPECT_FALSE(appli.sauvegardes_listees);
  EXPECT_FALSE(appli.dossier_ouvert);
  EXPECT_EQ(noms_dans(sauvegardes), avant);
  EXPECT_EQ(lire_texte(dossier), contenu);

  // No target known: nothing at all.
  appli.dernier_chemin.reset();
  appli.ouverture.erreur_restauration.reset();
  restaurer(sauvegardes / "Dozar 2026-03-05.kvld", false, "code-ancien-1");
  EXPECT_FALSE(appli.ouverture.erreur_restauration);
  EXPECT_FALSE(appli.dossier_ouvert);
}

TEST_F(Restauration, ChoisieAilleursEtRangeeOuLOnVeut) {
  const fs::path fichier = racine / "clé usb" / "mon export.kvld";
  fs::create_directories(fichier.parent_path());
  poser_dossier(fichier, dossier_nomme("exporté"), cle_ancienne);
  // Cancelled: nothing changes.
  restaurer(fichier, true, "code-ancien-1");
  ASSERT_EQ(demandes.size(), 1u);
  EXPECT_EQ(demandes[0].titre, "Où ranger le dossier restauré ?");
  EXPECT_EQ(demandes[0].nom_propose, "mon export.kvld");
  EXPECT_EQ(demandes[0].dossier_depart, racine) << "the last dossier's folder";
  EXPECT_FALSE(appli.dossier_ouvert);
  // Put under a new name: nothing to set aside.
  repondre(racine / "Nouveau");
  restaurer(fichier, true, "code-ancien-1");
  ASSERT_TRUE(appli.dossier_ouvert) << appli.ouverture.erreur_restauration.value_or("");
  EXPECT_EQ(appli.avis->texte, "Sauvegarde mon export.kvld restaurée.");
  EXPECT_EQ(appli.chemin_dossier, racine / "Nouveau.kvld");
  EXPECT_EQ(noms_dans(sauvegardes).size(), 1u);

  // A backup of another dossier picked with the dialog may replace Dozar.kvld, whose content is
  // set aside under the stem Dozar; a chosen backups folder that is missing falls back.
  appli = Appli{};
  appli.prefs.dossier_sauvegardes = (racine / "débranché").string();
  poser_dossier(sauvegardes / "Autre 2026-03-01.kvld", dossier_nomme("autre"), cle_ancienne);
  repondre(dossier);
  restaurer(sauvegardes / "Autre 2026-03-01.kvld", true, "code-ancien-1");
  ASSERT_TRUE(appli.dossier_ouvert) << appli.ouverture.erreur_restauration.value_or("");
  EXPECT_EQ(demandes.back().nom_propose, "Autre.kvld");
  EXPECT_EQ(demandes.back().dossier_depart, racine) << "the folder holding Sauvegardes";
  EXPECT_EQ(nom_dans(sauvegardes / "Dozar 2026-03-06 10h15 avant restauration.kvld", "code-actuel-1"), "actuel");
  EXPECT_EQ(nom_dans(dossier, "code-ancien-1"), "autre");
}

TEST_F(Restauration, PannesAChaqueEtape) {
  struct Cas {
    EtapeFichier etape;
    std::string partie;  // a piece of the path the failure hits
    std::string message;
    bool copie_gardee;
  };
  const std::string err = texte_erreur_systeme(EIO);
  const std::string sep = texte_chemin(fs::path("a") / "b").substr(1, 1);  // the system's separator
  const Cas cas[] = {
      {EtapeFichier::Lecture, "Sauvegardes" + sep + "Dozar 2026", "Impossible de lire " + texte_chemin(sauvegardes / "Dozar 2026-03-05.kvld") + " : " + err, false},
      {EtapeFichier::Lecture, sep + "Dozar.kvld", "Impossible de lire " + texte_chemin(dossier) + " : " + err, false},
      {EtapeFichier::CreationDossier, "Sauvegardes", "Impossible de créer " + texte_chemin(sauvegardes) + " : " + err, false},
      {EtapeFichier::Ecriture, "avant restauration", "Le dossier actuel n'a pas pu être mis de côté : " + err, false},
      {EtapeFichier::Renommage, sep + "Dozar.kvld", "La sauvegarde n'a pas pu être restaurée : " + err, true},
  };
  const std::string contenu = lire_texte(dossier);
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.message);
    for (const auto& n : noms_dans(sauvegardes))
      if (n.find("avant restauration") != std::string::npos) fs::remove(sauvegardes / n);
    definir_pannes([&](EtapeFichier e, const fs::path& p) -> std::optional<int> {
      if (e == c.etape && texte_chemin(p).find(c.partie) != std::string::npos) return EIO;
      return std::nullopt;
    });
    restaurer(sauvegardes / "Dozar 2026-03-05.kvld", false, "code-ancien-1");
    definir_pannes({});
    EXPECT_EQ(appli.ouverture.erreur_restauration, c.message);
    EXPECT_FALSE(appli.dossier_ouvert);
    EXPECT_EQ(lire_texte(dossier), contenu);
    EXPECT_EQ(noms_dans(sauvegardes).size(), c.copie_gardee ? 2u : 1u);
    EXPECT_TRUE(provisoires().empty());
  }
}

// Change of code --------------------------------------------------------------------------------

class ChangementDeCode : public BancCoffre {
 protected:
  fs::path dossier;
  fs::path sauvegardes;

  void SetUp() override {
    BancCoffre::SetUp();
    dossier = racine / "Dozar.kvld";
    sauvegardes = racine / "Sauvegardes";
    fs::create_directories(sauvegardes);
    poser_dossier(dossier, dossier_nomme("Dozar"), cle_essai("ancien-code"));
    ouvrir(dossier, "ancien-code");
  }

  void demander(std::string_view actuel, std::string_view nouveau, std::string_view confirmation) {
    appli.changement_code = ChangementCode{};
    appli.changement_code->code_actuel = TexteSecret(actuel);
    appli.changement_code->nouveau_code = TexteSecret(nouveau);
    appli.changement_code->confirmation_code = TexteSecret(confirmation);
    changer_code(appli);
  }
};

TEST_F(ChangementDeCode, RefusLaissentToutEnPlace) {
  const std::string contenu = lire_texte(dossier);
  const CleDossier cle = *appli.cle_dossier;
  struct Cas {
    const char* actuel;
    const char* nouveau;
    const char* confirmation;
    std::optional<std::string> dossier_sauvegardes;
    std::string message;
  };
  const std::string absent = (racine / "débranché").string();
  const Cas cas[] = {
      {"mauvais-code", "nouveau-code", "nouveau-code", std::nullopt, "Ancien code incorrect."},
      {"ancien-code", "court", "court", std::nullopt, "Le code doit compter au moins 8 caractères."},
      {"ancien-code", "nouveau-code", "nouveau-cod", std::nullopt, "Les deux saisies du code ne sont pas identiques."},
      {"ancien-code", "ancien-code", "ancien-code", std::nullopt, "Le nouveau code doit être différent de l'ancien."},
      {"ancien-code", "nouveau-code", "nouveau-code", absent,
       "Le dossier des sauvegardes " + absent +
           " n'est pas accessible (support débranché ?) : ses sauvegardes ne pourraient pas être "
           "rechiffrées et s'ouvriraient encore avec l'ancien code. Rebranchez-le, ou revenez au "
           "dossier par défaut dans Paramètres, puis changez le code. Le code n'a pas changé."},
  };
  for (const Cas& c : cas) {
    appli.prefs.dossier_sauvegardes = c.dossier_sauvegardes;
    demander(c.actuel, c.nouveau, c.confirmation);
    ASSERT_TRUE(appli.changement_code);
    EXPECT_EQ(appli.changement_code->erreur, c.message);
    // Each field keeps what was typed, the one refused included.
    EXPECT_EQ(appli.changement_code->code_actuel.view(), c.actuel);
    EXPECT_EQ(appli.changement_code->nouveau_code.view(), c.nouveau);
    EXPECT_EQ(appli.changement_code->confirmation_code.view(), c.confirmation);
    EXPECT_EQ(appli.cle_dossier, cle);
    EXPECT_EQ(lire_texte(dossier), contenu);
  }
  appli.prefs.dossier_sauvegardes.reset();
  EXPECT_TRUE(fs::is_empty(sauvegardes));
}

TEST_F(ChangementDeCode, RechiffreToutesLesSauvegardes) {
  const CleDossier ancienne = *appli.cle_dossier;
  const fs::path choisi = racine / "Clé";
  fs::create_directories(choisi);
  appli.prefs.dossier_sauvegardes = choisi.string();
  // Under the old key: three daily backups (one in the chosen folder), a copy kept before a
  // restore, and a provisional file left by an interrupted backup. Under other keys, with the
  // dossier's backup names: the same code with another salt (another dossier of the same name
  // and code), a still older code.
  poser_dossier(sauvegardes / "Dozar 2026-03-01.kvld", dossier_nomme("1er"), ancienne);
  poser_dossier(sauvegardes / "Dozar 2026-03-02.kvld", dossier_nomme("2"), ancienne);
  poser_dossier(choisi / "Dozar 2026-03-03.kvld", dossier_nomme("3"), ancienne);
  poser_dossier(sauvegardes / "Dozar 2026-03-02 09h00 avant restauration.kvld", dossier_nomme("copie"), ancienne);
  poser_dossier(sauvegardes / "Dozar 2026-03-04.kvld.provisoire", dossier_nomme("moitié"), ancienne);
  poser_dossier(sauvegardes / "Dozar 2026-02-01.kvld", dossier_nomme("autre sel"), cle_essai("ancien-code"));
  poser_dossier(sauvegardes / "Dozar 2026-01-01.kvld", dossier_nomme("très ancien"), cle_essai("vieux-code-0"));
  appli.dossier.structure.nom = "modifié";  // unsaved edits are written by the change

  demander("ancien-code", "nouveau-code", "nouveau-code");
  ASSERT_FALSE(appli.changement_code) << appli.changement_code->erreur.value_or("");
  EXPECT_EQ(*appli.avis,
            (Avis{Avis::Info,
                  "Code changé : 4 sauvegardes rechiffrées avec le nouveau code. Les copies faites hors de "
                  "l'application (copies enregistrées, Drive, Time Machine) s'ouvrent encore avec "
                  "l'ancien code."}));
  EXPECT_EQ(appli.dossier_enregistre.structure.nom, "modifié");
  ASSERT_TRUE(appli.cle_dossier);
  const CleDossier nouvelle = *appli.cle_dossier;
  EXPECT_NE(nouvelle.sel, ancienne.sel);
  // The new key opens the dossier and its backups; the old code opens none of them.
  for (const fs::path& p : {dossier, choisi / "Dozar 2026-03-06.kvld", sauvegardes / "Dozar 2026-03-01.kvld",
                            sauvegardes / "Dozar 2026-03-02.kvld", choisi / "Dozar 2026-03-03.kvld",
                            sauvegardes / "Dozar 2026-03-02 09h00 avant restauration.kvld"}) {
    auto o = lire_fichier(p);
    ASSERT_TRUE(o.ok()) << p;
    EXPECT_TRUE(ouvrir_avec_cle(*o, nouvelle).ok()) << p;
    EXPECT_EQ(ouvrir_avec_cle(*o, ancienne).erreur(), ErreurCoffre{ErreurCoffre::CodeIncorrect}) << p;
  }
  EXPECT_FALSE(fs::exists(sauvegardes / "Dozar 2026-03-04.kvld.provisoire"));
  // Files under other keys are nobody's business here: unchanged, counted nowhere.
  EXPECT_EQ(nom_dans(sauvegardes / "Dozar 2026-02-01.kvld", "ancien-code"), "autre sel");
  EXPECT_EQ(nom_dans(sauvegardes / "Dozar 2026-01-01.kvld", "vieux-code-0"), "très ancien");
}

TEST_F(ChangementDeCode, DossierIllisiblePuisSauvegardeEnPanne) {
  poser_dossier(sauvegardes / "Dozar 2026-03-01.kvld", dossier_nomme("1er"), *appli.cle_dossier);
  // The backups folder exists but cannot be listed, and today's backup cannot be written.
  definir_pannes([](EtapeFichier e, const fs::path& p) -> std::optional<int> {
    if (e == EtapeFichier::Listage) return EACCES;
    if (e == EtapeFichier::Creation && texte_chemin(p).find("Sauvegardes") != std::string::npos) return EACCES;
    return std::nullopt;
  });
  demander("ancien-code", "nouveau-code", "nouveau-code");
  definir_pannes({});
  ASSERT_FALSE(appli.changement_code);
  EXPECT_EQ(*appli.avis,
            (Avis{Avis::Erreur,
                  "La sauvegarde du jour n'a pas pu être écrite dans " + texte_chemin(sauvegardes) + " : " +
                      texte_erreur_systeme(EACCES) + ". Code changé : aucune sauvegarde à "
                      "rechiffrer. Le dossier des sauvegardes " + texte_chemin(sauvegardes) +
                      " n'a pas pu être lu (" + texte_erreur_systeme(EACCES) + ") : les sauvegardes qu'il "
                      "contient n'ont pas été rechiffrées et s'ouvrent encore avec l'ancien code. Les "
                      "copies faites hors de l'application (copies enregistrées, Drive, Time Machine) "
                      "s'ouvrent encore avec l'ancien code."}));
  EXPECT_EQ(nom_dans(dossier, "nouveau-code"), "Dozar") << "the new code is in force";
}

// What the report says of a folder it could not walk: a folder that cannot be listed is named,
// whether it holds backups or none; a missing folder or a file in its place counts nothing.
TEST_F(ChangementDeCode, DossiersQuiNePeuventEtreParcourus) {
  const CleDossier ancienne = *appli.cle_dossier;
  const CleDossier nouvelle = cle_essai("nouveau-code");
  enum class Etat { Illisible, IllisibleVide, Absent, FichierALaPlace };
  struct Cas {
    const char* nom;
    Etat etat;
    bool nomme;
  };
  const Cas cas[] = {
      {"illisible", Etat::Illisible, true},
      {"illisible et vide", Etat::IllisibleVide, true},
      {"absent", Etat::Absent, false},
      {"un fichier à sa place", Etat::FichierALaPlace, false},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    const fs::path d = racine / chemin_depuis_texte(c.nom);
    if (c.etat == Etat::Illisible || c.etat == Etat::IllisibleVide) fs::create_directories(d);
    if (c.etat == Etat::Illisible) poser_dossier(d / "Dozar 2026-03-01.kvld", dossier_nomme("1er"), ancienne);
    if (c.etat == Etat::FichierALaPlace) ecrire_texte(d, "pas un dossier");
    definir_pannes([&](EtapeFichier e, const fs::path& p) -> std::optional<int> {
      if (e == EtapeFichier::Listage && p == d) return EACCES;
      return std::nullopt;
    });
    const auto bilan = rechiffrer_sauvegardes(dossier, {d}, ancienne, nouvelle);
    definir_pannes({});
    BilanRechiffrement attendu;
    if (c.nomme) attendu.illisibles.push_back({d, texte_erreur_systeme(EACCES)});
    EXPECT_EQ(bilan, attendu);
    EXPECT_EQ(formuler_message_rechiffrement(bilan.rechiffrees, bilan.echecs, bilan.illisibles),
              "Code changé : aucune sauvegarde à rechiffrer." +
                  (c.nomme ? " Le dossier des sauvegardes " + texte_chemin(d) + " n'a pas pu être lu (" +
                                 texte_erreur_systeme(EACCES) + ") : les sauvegardes qu'il "
                                 "contient n'ont pas été rechiffrées et s'ouvrent encore avec l'ancien code."
                           : std::string()) +
                  " Les copies faites hors de l'application (copies enregistrées, Drive, Time Machine) "
                  "s'ouvrent encore avec l'ancien code.");
  }
}

TEST_F(ChangementDeCode, SeuleLaSauvegardeDuJourRienARechiffrer) {
  demander("ancien-code", "nouveau-code", "nouveau-code");
  ASSERT_FALSE(appli.changement_code);
  EXPECT_EQ(*appli.avis, (Avis{Avis::Info, "Code changé : aucune sauvegarde à rechiffrer. Les copies faites hors "
                                           "de l'application (copies enregistrées, Drive, Time Machine) "
                                           "s'ouvrent encore avec l'ancien code."}));
  EXPECT_EQ(nom_dans(sauvegardes / "Dozar 2026-03-06.kvld", "nouveau-code"), "Dozar");
}

TEST_F(ChangementDeCode, SauvegardeNonReecriteEtDossierCompteUneFois) {
  const CleDossier ancienne = *appli.cle_dossier;
  const CleDossier nouvelle = cle_essai("nouveau-code");
  const fs::path bloquee = sauvegardes / "Dozar 2026-03-01.kvld";
  poser_dossier(bloquee, dossier_nomme("1er"), ancienne);
  poser_dossier(sauvegardes / "Dozar 2026-03-02.kvld", dossier_nomme("2"), ancienne);
  // Of a backup's name but none that opens with the old code: a folder, a damaged copy (its
  // header under the old key, its body changed) and, where there are some, a named pipe.
  fs::create_directories(sauvegardes / "Dozar 2026-03-03.kvld");
  const fs::path abimee = sauvegardes / "Dozar 2026-03-04.kvld";
  poser_dossier(abimee, dossier_nomme("abîmée"), ancienne);
  {
    auto octets = *lire_fichier(abimee);
    octets[TAILLE_ENTETE_COFFRE] ^= 1;
    ASSERT_TRUE(ecrire_atomique(abimee, octets).ok());
  }
#ifndef _WIN32
  ASSERT_EQ(::mkfifo((sauvegardes / "Dozar 2026-03-05.kvld").c_str(), 0600), 0);
#endif
  const std::string contenu = lire_texte(bloquee);
  definir_pannes([&](EtapeFichier e, const fs::path& p) -> std::optional<int> {
    if (e == EtapeFichier::Renommage && p == bloquee) return EACCES;
    return std::nullopt;
  });
  // The same folder given twice (once with a trailing separator) is processed once.
  const auto bilan = rechiffrer_sauvegardes(dossier, {sauvegardes, sauvegardes.string() + "/"}, ancienne, nouvelle);
  definir_pannes({});
  EXPECT_EQ(bilan, (BilanRechiffrement{1, 1, {}}));
  EXPECT_EQ(lire_texte(bloquee), contenu);
  EXPECT_EQ(nom_dans(sauvegardes / "Dozar 2026-03-02.kvld", "nouveau-code"), "2");
  EXPECT_TRUE(provisoires().empty());
}

// A change of code stopped after the dossier was rewritten (the program killed, the machine
// stopped) is carried on at the next opening with the new code, and said once.
struct Arret {};

TEST_F(ChangementDeCode, InterrompuPuisRepriseALOuverture) {
  const CleDossier ancienne = *appli.cle_dossier;
  std::vector<fs::path> vieilles;
  for (int j = 1; j <= 5; ++j) {
    vieilles.push_back(sauvegardes / ("Dozar 2026-02-0" + std::to_string(j) + ".kvld"));
    poser_dossier(vieilles.back(), dossier_nomme(std::to_string(j)), ancienne);
  }
  vieilles.push_back(sauvegardes / "Dozar 2026-02-10 09h00 avant restauration.kvld");
  poser_dossier(vieilles.back(), dossier_nomme("copie"), ancienne);
  const auto sous = [&](const CleDossier& cle) {
    int n = 0;
    for (const fs::path& p : vieilles) n += ouvrir_avec_cle(*lire_fichier(p), cle).ok();
    return n;
  };
  // Stopped as the third old backup is about to be written again.
  int ecritures = 0;
  definir_pannes([&](EtapeFichier e, const fs::path& p) -> std::optional<int> {
    if (e == EtapeFichier::Creation && p.parent_path() == sauvegardes &&
        p.filename() != "Dozar 2026-03-06.kvld.provisoire" && ++ecritures == 3)
      throw Arret{};
    return std::nullopt;
  });
  EXPECT_THROW(demander("ancien-code", "nouveau-code", "nouveau-code"), Arret);
  definir_pannes({});
  EXPECT_EQ(nom_dans(dossier, "nouveau-code"), "Dozar");
  EXPECT_EQ(sous(ancienne), 4);

  // The program starts again and the dossier is opened with the new code.
  appli = Appli{};
  appli.aujourdhui = maintenant.date;
  ouvrir(dossier, "nouveau-code");
  EXPECT_EQ(appli.avis, (Avis{Avis::Info, "Le dernier changement de code avait été interrompu : 4 sauvegardes "
                                          "restées sous l'ancien code viennent d'être rechiffrées avec le "
                                          "nouveau code."}));
  EXPECT_EQ(sous(ancienne), 0);
  EXPECT_EQ(sous(*appli.cle_dossier), 6);
  EXPECT_EQ(nom_dans(vieilles[0], "nouveau-code"), "1");
  EXPECT_FALSE(fs::exists(chemin_rechiffrement(dossier)));

  // Said once: the next opening only says that the dossier is open.
  appli = Appli{};
  ouvrir(dossier, "nouveau-code");
  EXPECT_EQ(appli.avis, (Avis{Avis::Info, "Dossier ouvert : " + texte_chemin(dossier)}));
}

// Before the dossier is rewritten, nothing has changed: a stop there leaves the old code in
// force, a record that the next opening drops silently, and every backup as it was; a record
// that cannot be written, or a dossier that cannot be, refuses the change and leaves nothing.
TEST_F(ChangementDeCode, ArretOuRefusAvantLaReecritureNeChangeRien) {
  const CleDossier ancienne = *appli.cle_dossier;
  const fs::path vieille = sauvegardes / "Dozar 2026-02-01.kvld";
  poser_dossier(vieille, dossier_nomme("1"), ancienne);
  const std::string dossier_avant = lire_texte(dossier);
  const std::string vieille_avant = lire_texte(vieille);
  const fs::path fiche = chemin_rechiffrement(dossier);
  const auto provisoire_de = [](fs::path p) { return p += SUFFIXE_PROVISOIRE; };

  // Stopped once the record is written, as the dossier's rewrite begins.
  definir_pannes([&](EtapeFichier e, const fs::path& p) -> std::optional<int> {
    if (e == EtapeFichier::Creation && p == provisoire_de(dossier)) throw Arret{};
    return std::nullopt;
  });
  EXPECT_THROW(demander("ancien-code", "nouveau-code", "nouveau-code"), Arret);
  definir_pannes({});
  EXPECT_TRUE(fs::exists(fiche));
  appli = Appli{};
  ouvrir(dossier, "ancien-code");
  EXPECT_EQ(appli.avis, (Avis{Avis::Info, "Dossier ouvert : " + texte_chemin(dossier)}));
  EXPECT_FALSE(fs::exists(fiche));

  struct Cas {
    const char* nom;
    EtapeFichier etape;
    fs::path chemin;
  };
  const Cas cas[] = {{"relevé refusé", EtapeFichier::Creation, provisoire_de(fiche)},
                     {"dossier refusé", EtapeFichier::Renommage, dossier}};
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    definir_pannes([&](EtapeFichier e, const fs::path& p) -> std::optional<int> {
      if (e == c.etape && p == c.chemin) return ENOSPC;
      return std::nullopt;
    });
    demander("ancien-code", "nouveau-code", "nouveau-code");
    definir_pannes({});
    ASSERT_TRUE(appli.changement_code);
    EXPECT_EQ(appli.changement_code->erreur, "Le dossier n'a pas pu être réécrit : " + texte_erreur_systeme(ENOSPC) +
                                                 ". Le code n'a pas changé.");
    EXPECT_EQ(appli.cle_dossier, ancienne);
    EXPECT_FALSE(fs::exists(fiche));
  }
  EXPECT_EQ(lire_texte(dossier), dossier_avant);
  EXPECT_EQ(lire_texte(vieille), vieille_avant);
  EXPECT_TRUE(provisoires().empty());
}

TEST(MessageRechiffrement, SingulierEtPluriel) {
  const std::string fin =
      " Les copies faites hors de l'application (copies enregistrées, Drive, Time Machine) "
      "s'ouvrent encore avec l'ancien code.";
  struct Cas {
    uint32_t r, e;
    std::string debut;
  };
  const Cas cas[] = {
      {0, 0, "Code changé : aucune sauvegarde à rechiffrer."},
      {1, 0, "Code changé : 1 sauvegarde rechiffrée avec le nouveau code."},
      {2, 1, "Code changé : 2 sauvegardes rechiffrées avec le nouveau code. 1 sauvegarde n'a pas pu "
             "être rechiffrée et s'ouvre encore avec l'ancien code."},
      {0, 3, "Code changé : aucune sauvegarde à rechiffrer. 3 sauvegardes n'ont pas pu être "
             "rechiffrées et s'ouvrent encore avec l'ancien code."},
  };
  for (const Cas& c : cas) EXPECT_EQ(formuler_message_rechiffrement(c.r, c.e), c.debut + fin);
}

}  // namespace test_sauvegardes
