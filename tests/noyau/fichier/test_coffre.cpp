#include "noyau/fichier/coffre.hpp"

#include "noyau/modele/json.hpp"

#include <gtest/gtest.h>
#include <sodium.h>

#include <algorithm>
#include <string>
#include <vector>

namespace test_coffre {

constexpr std::string_view CODE = "code-de-test";
constexpr ParametresDerivation PETITS_COUTS{8, 1, 1};

Sel sel_fixe(uint8_t graine) {
  Sel s;
  for (std::size_t i = 0; i < s.size(); ++i) s[i] = static_cast<uint8_t>(graine + i);
  return s;
}

Nonce nonce_fixe(uint8_t graine) {
  Nonce n;
  for (std::size_t i = 0; i < n.size(); ++i) n[i] = static_cast<uint8_t>(graine * 7 + i);
  return n;
}

// A key made from a code with costs small enough for tests.
CleDossier cle_rapide(std::string_view code, const Sel& sel, ParametresDerivation p = PETITS_COUTS) {
  auto d = deriver_octets(code, sel, p.cout_memoire_kio, p.cout_temps, p.parallelisme);
  EXPECT_TRUE(d.ok());
  return cle_depuis_octets(*d, sel, p);
}

std::vector<uint8_t> octets(std::string_view t) { return {t.begin(), t.end()}; }

std::string texte(const OctetsSecrets& o) { return {o.begin(), o.end()}; }

void reposer_crc(std::vector<uint8_t>& f) {
  const uint32_t crc = crc32_ieee(std::span<const uint8_t>(f.data(), POS_CRC));
  for (int i = 0; i < 4; ++i) f[POS_CRC + i] = static_cast<uint8_t>(crc >> (8 * i));
}

void poser_u32(std::vector<uint8_t>& f, std::size_t pos, uint32_t v) {
  for (int i = 0; i < 4; ++i) f[pos + i] = static_cast<uint8_t>(v >> (8 * i));
}

class Coffre : public ::testing::Test {
 protected:
  CleDossier cle = cle_rapide(CODE, sel_fixe(1));
  std::vector<uint8_t> fichier = sceller_coffre(cle, octets(R"({"format":1})"), nonce_fixe(1));
};

TEST_F(Coffre, ScelleEtRouvreAvecLeCodeOuLaCle) {
  ASSERT_EQ(fichier.size(), TAILLE_MIN_COFFRE + 12);
  EXPECT_TRUE(std::equal(MAGIQUE_COFFRE.begin(), MAGIQUE_COFFRE.end(), fichier.begin()));
  auto ouvert = ouvrir_coffre(fichier, CODE);
  ASSERT_TRUE(ouvert.ok());
  EXPECT_EQ(texte(ouvert->clair), R"({"format":1})");
  EXPECT_EQ(ouvert->cle, cle);  // the file's salt and costs come back with the key
  auto avec_cle = ouvrir_avec_cle(fichier, cle);
  ASSERT_TRUE(avec_cle.ok());
  EXPECT_EQ(texte(*avec_cle), R"({"format":1})");
  EXPECT_TRUE(verifier_code(cle, CODE));
  EXPECT_FALSE(verifier_code(cle, "autre-code"));
  EXPECT_FALSE(verifier_code(cle, "court"));
}

TEST_F(Coffre, UnTexteVideDonneUnFichierMinimal) {
  auto f = sceller_coffre(cle, {}, nonce_fixe(2));
  ASSERT_EQ(f.size(), TAILLE_MIN_COFFRE);
  auto ouvert = ouvrir_coffre(f, CODE);
  ASSERT_TRUE(ouvert.ok());
  EXPECT_TRUE(ouvert->clair.empty());
}

TEST_F(Coffre, DeuxScellementsNeDifferentQueParNonceCrcEtCorps) {
  auto autre = sceller_coffre(cle, octets(R"({"format":1})"), nonce_fixe(2));
  ASSERT_EQ(autre.size(), fichier.size());
  for (std::size_t i = 0; i < fichier.size(); ++i) {
    const bool peut_differer = (i >= 38 && i <= 61) || (i >= 78 && i <= 81) || i >= 82;
    if (!peut_differer) {
      EXPECT_EQ(fichier[i], autre[i]) << "octet " << i;
    }
  }
  EXPECT_NE(std::vector<uint8_t>(fichier.begin() + 38, fichier.begin() + 62),
            std::vector<uint8_t>(autre.begin() + 38, autre.begin() + 62));
  EXPECT_NE(std::vector<uint8_t>(fichier.begin() + 82, fichier.end()),
            std::vector<uint8_t>(autre.begin() + 82, autre.end()));
}

// Every single byte changed, with the right code and with a wrong one.
TEST_F(Coffre, ChaqueOctetModifieEstRefuseAvecSonMotif) {
  for (std::size_t i = 0; i < fichier.size(); ++i) {
    auto f = fichier;
    f[i] ^= 0x01;
    ErreurCoffre attendu{ErreurCoffre::FichierAbime};
    if (i < 8) attendu = {ErreurCoffre::PasUnDossier};
    if (i == 9) attendu = {ErreurCoffre::VersionTropRecente, 0x0101};
    for (std::string_view code : {CODE, std::string_view("mauvais-code")}) {
      auto e = attendu;
      if (i >= TAILLE_ENTETE_COFFRE && code != CODE) e = {ErreurCoffre::CodeIncorrect};
      auto r = ouvrir_coffre(f, code);
      ASSERT_FALSE(r.ok()) << "octet " << i;
      EXPECT_EQ(r.erreur(), e) << "octet " << i << " code " << code;
    }
    auto r = ouvrir_avec_cle(f, cle);
    ASSERT_FALSE(r.ok()) << "octet " << i;
    // A changed verifier with an intact CRC cannot happen: the CRC covers it.
    EXPECT_EQ(r.erreur(), attendu) << "octet " << i;
  }
}

TEST_F(Coffre, FichiersTronquesEtVersions) {
  struct Cas {
    std::size_t longueur;
    ErreurCoffre attendu;
  };
  for (const Cas& c : {Cas{0, {ErreurCoffre::PasUnDossier}}, Cas{9, {ErreurCoffre::PasUnDossier}},
                       Cas{10, {ErreurCoffre::FichierAbime}}, Cas{81, {ErreurCoffre::FichierAbime}},
                       Cas{97, {ErreurCoffre::FichierAbime}}}) {
    std::vector<uint8_t> f(fichier.begin(), fichier.begin() + c.longueur);
    auto r = ouvrir_coffre(f, CODE);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.erreur(), c.attendu) << c.longueur;
  }
  // A tag cut short by one byte: the body no longer authenticates.
  std::vector<uint8_t> court(fichier.begin(), fichier.end() - 1);
  EXPECT_EQ(ouvrir_coffre(court, CODE).erreur(), ErreurCoffre{ErreurCoffre::FichierAbime});

  auto v2 = fichier;
  v2[8] = 2;
  auto r = ouvrir_coffre(v2, CODE);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(afficher_erreur_coffre(r.erreur()),
            "Ce dossier a été enregistré par une version plus récente de Dozar Kavel (format "
            "chiffré 2). Mettez l'application à jour.");

  // Version 0 reads like version 1: a header written with 0, sealed as such, opens.
  auto f0 = fichier;
  f0[8] = 0;
  reposer_crc(f0);
  const auto clair = octets(R"({"format":1})");
  unsigned long long n = 0;
  ASSERT_EQ(crypto_aead_xchacha20poly1305_ietf_encrypt(
                f0.data() + TAILLE_ENTETE_COFFRE, &n, clair.data(), clair.size(), f0.data(),
                TAILLE_ENTETE_COFFRE, nullptr, f0.data() + POS_NONCE, cle.cle_chiffrement.data()),
            0);
  auto r0 = ouvrir_coffre(f0, CODE);
  ASSERT_TRUE(r0.ok());
  EXPECT_EQ(texte(r0->clair), R"({"format":1})");
}

TEST_F(Coffre, BornesDesCoutsAvantTouteDerivation) {
  struct Cas {
    std::size_t pos;
    uint32_t valeur;
    bool accepte;
  };
  const Cas cas[] = {
      {POS_MEMOIRE, 7, false},       {POS_MEMOIRE, 8, true},   {POS_MEMOIRE, 1048576, true},
      {POS_MEMOIRE, 1048577, false}, {POS_TEMPS, 0, false},    {POS_TEMPS, 16, true},
      {POS_TEMPS, 17, false},        {POS_PARALLELISME, 0, false}, {POS_PARALLELISME, 16, true},
      {POS_PARALLELISME, 17, false},
  };
  for (const Cas& c : cas) {
    auto f = fichier;
    poser_u32(f, c.pos, c.valeur);
    reposer_crc(f);
    auto e = lire_entete_coffre(f);
    EXPECT_EQ(e.ok(), c.accepte) << c.pos << " = " << c.valeur;
    if (!c.accepte) {
      EXPECT_EQ(e.erreur(), ErreurCoffre{ErreurCoffre::FichierAbime});
    }
  }
  // Within the bounds but refused by the derivation: 8 KiB for 2 lanes.
  auto f = fichier;
  poser_u32(f, POS_PARALLELISME, 2);
  reposer_crc(f);
  EXPECT_EQ(ouvrir_coffre(f, CODE).erreur(), ErreurCoffre{ErreurCoffre::FichierAbime});
}

TEST_F(Coffre, CleDUnAutreSelEstUnCodeIncorrect) {
  CleDossier autre = cle_rapide(CODE, sel_fixe(9));
  EXPECT_EQ(ouvrir_avec_cle(fichier, autre).erreur(), ErreurCoffre{ErreurCoffre::CodeIncorrect});
  auto f = fichier;
  f.back() ^= 0x80;
  EXPECT_EQ(ouvrir_avec_cle(f, cle).erreur(), ErreurCoffre{ErreurCoffre::FichierAbime});
}

TEST_F(Coffre, PlusieursVoiesEtLeMemeResultat) {
  // A file declaring 4 lanes opens (the reference library derives any number of lanes).
  CleDossier k = cle_rapide(CODE, sel_fixe(4), {32, 2, 4});
  auto f = sceller_coffre(k, octets("abc"), nonce_fixe(4));
  auto r = ouvrir_coffre(f, CODE);
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r->cle.parallelisme, 4u);
  // A save under the key found keeps the file's costs.
  auto resceller = sceller_coffre(r->cle, octets("abc"), nonce_fixe(5));
  EXPECT_TRUE(std::equal(f.begin(), f.begin() + 38, resceller.begin()));
}

TEST(DerivationCoffre, ConformeAArgon2idDeReference) {
  // For one lane, libsodium's Argon2id must give the same bytes.
  ASSERT_GE(sodium_init(), 0);
  const Sel sel = sel_fixe(3);
  auto d = deriver_octets("mot de passe", sel, 64, 2, 1);
  ASSERT_TRUE(d.ok());
  std::array<uint8_t, 48> attendu{};
  ASSERT_EQ(crypto_pwhash(attendu.data(), attendu.size(), "mot de passe", 12, sel.data(), 2,
                          64 * 1024, crypto_pwhash_ALG_ARGON2ID13),
            0);
  EXPECT_EQ(d->octets, attendu);
  const std::string_view neuf = "123456789";
  EXPECT_EQ(crc32_ieee(std::span(reinterpret_cast<const uint8_t*>(neuf.data()), neuf.size())),
            0xCBF43926u);
}

TEST(DerivationCoffre, LongueurDuCodeEnCaracteres) {
  const std::string sept = "ééééééé";  // 7 characters, 14 bytes
  EXPECT_EQ(nombre_caracteres(sept), 7u);
  auto r = deriver_cle(sept, sel_fixe(0));
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(afficher_erreur_coffre(r.erreur()), "Le code doit compter au moins 8 caractères.");
  // Eight such characters make a key with the costs of new keys (one real derivation).
  auto k = deriver_cle(sept + "é", sel_fixe(0));
  ASSERT_TRUE(k.ok());
  EXPECT_EQ(k->cout_memoire_kio, 65536u);
  EXPECT_EQ(k->cout_temps, 3u);
  EXPECT_EQ(k->parallelisme, 1u);
  EXPECT_EQ(k->sel, sel_fixe(0));
}

TEST(DerivationCoffre, EffacerLaCleGardeSelEtCouts) {
  CleDossier k = cle_rapide(CODE, sel_fixe(5));
  effacer_cle(k);
  EXPECT_EQ(k.cle_chiffrement, (std::array<uint8_t, 32>{}));
  EXPECT_EQ(k.temoin, (std::array<uint8_t, 16>{}));
  EXPECT_EQ(k.sel, sel_fixe(5));
  EXPECT_EQ(k.cout_memoire_kio, 8u);
}

TEST(DerivationCoffre, TextesDesErreurs) {
  EXPECT_EQ(afficher_erreur_coffre({ErreurCoffre::PasUnDossier}),
            "Ce fichier n'est pas un dossier de suivi Dozar Kavel.");
  EXPECT_EQ(afficher_erreur_coffre({ErreurCoffre::CodeIncorrect}), "Code incorrect.");
  EXPECT_EQ(afficher_erreur_coffre({ErreurCoffre::FichierAbime}),
            "Le fichier est abîmé (tronqué ou modifié) : il ne peut pas être déchiffré. Reprenez "
            "la dernière sauvegarde.");
}

}  // namespace test_coffre

#include "noyau/modele/copie.hpp"
#include "noyau/modele/json.hpp"

namespace test_coffre {

class DossierDansLeFichier : public ::testing::Test {
 protected:
  CleDossier cle = cle_rapide(CODE, sel_fixe(7));

  std::string ouvrir_texte(std::string_view clair) {
    auto f = sceller_coffre(cle, octets(clair), nonce_fixe(1));
    auto r = dechiffrer_dossier(f, CODE);
    return r ? "ouvert" : r.erreur();
  }
};

TEST_F(DossierDansLeFichier, AllerRetourEtDifferencesEntreDeuxScellements) {
  Dossier d;
  d.structure.nom = "Maison Sport-Santé";
  Personne p;
  p.id = 7;
  p.nom = "Lefèvre";
  d.personnes.push_back(p);
  const auto a = chiffrer_dossier(d, cle, nonce_fixe(1));
  const auto b = chiffrer_dossier(d, cle, nonce_fixe(2));
  ASSERT_EQ(a.size(), b.size());
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (!((i >= 38 && i <= 61) || (i >= 78 && i <= 81) || i >= 82)) {
      EXPECT_EQ(a[i], b[i]) << i;
    }
  }
  auto lu = dechiffrer_dossier(a, CODE);
  ASSERT_TRUE(lu.ok()) << lu.erreur();
  EXPECT_TRUE(egalite_dossier(lu->dossier, d));
  EXPECT_EQ(lu->cle, cle);
  EXPECT_EQ(dechiffrer_dossier(a, "mauvais-code").erreur(), "Code incorrect.");
}

TEST_F(DossierDansLeFichier, MessagesDeRefus) {
  std::string vide;
  {
    Dossier d;
    ecrire_dossier_json(d, vide);
  }
  struct Cas {
    std::string clair;
    std::string attendu;
  };
  const Cas cas[] = {
      {"", "Dossier illisible : EOF while parsing a value at line 1 column 0"},
      {vide, "ouvert"},
      {vide + "\n \t\r\n", "ouvert"},
      {vide + "\n x", "Dossier illisible : trailing characters at line 2 column 2"},
      {vide + "x", "Dossier illisible : trailing characters at line 1 column " + std::to_string(vide.size() + 1)},
      {"{\"format\":2}", "Ce dossier a été créé par une version plus récente de Dozar Kavel (format 2). "
                         "Mettez l'application à jour."},
      {"{\"format\":0}", "ouvert"},
      {"{\"structure\":{\"nom\":\"\xFF\"}}",
       "Le fichier est abîmé (tronqué ou modifié) : il ne peut pas être déchiffré. Reprenez la "
       "dernière sauvegarde."},
  };
  for (const Cas& c : cas) EXPECT_EQ(ouvrir_texte(c.clair), c.attendu) << c.clair;
  // A header of version 2 names the file format, not the dossier's.
  auto f = sceller_coffre(cle, octets("{\"format\":2}"), nonce_fixe(1));
  f[8] = 2;
  EXPECT_EQ(dechiffrer_dossier(f, CODE).erreur(),
            "Ce dossier a été enregistré par une version plus récente de Dozar Kavel (format chiffré "
            "2). Mettez l'application à jour.");
  auto zero = dechiffrer_dossier(sceller_coffre(cle, octets("{\"format\":0}"), nonce_fixe(1)), CODE);
  ASSERT_TRUE(zero.ok());
  EXPECT_EQ(zero->dossier.format, 0u);
}

bool zone_effacee(const ZoneSecrete& zone, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i)
    if (zone.data()[i] != 0) return false;
  return true;
}

// The zone a save keeps: the file made in it is the one the buffers of before made, a second
// save of a smaller dossier leaves nothing of the first, and an opening leaves no plaintext.
TEST_F(DossierDansLeFichier, ZoneGardeeDUneUtilisationALAutre) {
  Dossier grand;
  // Escaped characters make the text longer than the writer's estimate: the zone grows while
  // the text is written.
  grand.structure.nom = std::string(200000, '\x01') + "é";
  for (uint32_t i = 1; i <= 300; ++i) {
    Personne p;
    p.id = i;
    p.code = "B-" + std::to_string(i);
    p.nom = "Lefèvre \"" + std::to_string(i) + "\"";
    grand.personnes.push_back(p);
  }
  Dossier petit;
  petit.structure.nom = "Maison";

  ZoneSecrete zone;
  const std::vector<uint8_t> attendu_grand = chiffrer_dossier(grand, cle, nonce_fixe(1));
  const auto f1 = chiffrer_dossier_dans(zone, grand, cle, nonce_fixe(1));
  EXPECT_EQ(std::vector<uint8_t>(f1.begin(), f1.end()), attendu_grand);
  // The body encrypted in place is the one the cipher gives from a separate buffer.
  std::string texte;
  ecrire_dossier_json(grand, texte);
  std::vector<uint8_t> corps(texte.size() + TAILLE_TAG_COFFRE);
  unsigned long long longueur = 0;
  crypto_aead_xchacha20poly1305_ietf_encrypt(corps.data(), &longueur, reinterpret_cast<const uint8_t*>(texte.data()),
                                             texte.size(), attendu_grand.data(), TAILLE_ENTETE_COFFRE, nullptr,
                                             nonce_fixe(1).data(), cle.cle_chiffrement.data());
  EXPECT_TRUE(std::equal(corps.begin(), corps.end(), attendu_grand.begin() + TAILLE_ENTETE_COFFRE,
                         attendu_grand.end()));
  const std::vector<uint8_t> attendu_petit = chiffrer_dossier(petit, cle, nonce_fixe(2));
  const auto f2 = chiffrer_dossier_dans(zone, petit, cle, nonce_fixe(2), attendu_grand.size());
  EXPECT_EQ(std::vector<uint8_t>(f2.begin(), f2.end()), attendu_petit);
  // The first file's bytes were wiped before the second was written over them.
  EXPECT_TRUE(zone_effacee(zone, 0) && std::all_of(zone.data() + attendu_petit.size(),
                                                    zone.data() + attendu_grand.size(),
                                                    [](uint8_t o) { return o == 0; }));
  zone.effacer();
  EXPECT_TRUE(zone_effacee(zone, attendu_petit.size()));

}

// Opened where the file's bytes lie: the dossier read, the plaintext wiped from the buffer,
// whatever the outcome; the header and the tag are left.
TEST_F(DossierDansLeFichier, OuvertureSurPlaceSansClairLaisse) {
  Dossier d;
  d.structure.nom = "Maison secrète";
  std::vector<uint8_t> f = chiffrer_dossier(d, cle, nonce_fixe(1));
  const std::vector<uint8_t> scelle = f;
  auto lu = dechiffrer_dossier_sur_place(f, CODE);
  ASSERT_TRUE(lu.ok()) << lu.erreur();
  EXPECT_TRUE(egalite_dossier(lu->dossier, d));
  const auto corps_efface = [](const std::vector<uint8_t>& o) {
    return std::all_of(o.begin() + TAILLE_ENTETE_COFFRE, o.end() - TAILLE_TAG_COFFRE, [](uint8_t x) { return x == 0; });
  };
  EXPECT_TRUE(corps_efface(f));
  EXPECT_TRUE(std::equal(f.begin(), f.begin() + TAILLE_ENTETE_COFFRE, scelle.begin()));
  // A refused text is wiped too; a wrong code or a damaged tag decrypts nothing.
  f = sceller_coffre(cle, octets("{\"structure\":{\"nom\":\"secret \xFF\"}}"), nonce_fixe(3));
  EXPECT_FALSE(dechiffrer_dossier_sur_place(f, CODE).ok());
  EXPECT_TRUE(corps_efface(f));
  f = scelle;
  EXPECT_EQ(dechiffrer_dossier_sur_place(f, "mauvais-code").erreur(), "Code incorrect.");
  EXPECT_EQ(f, scelle);
}

TEST(Utf8Valide, FormesRefusees) {
  struct Cas {
    std::string octets;
    bool valide;
  };
  const Cas cas[] = {{"", true},           {"é€𝄞", true},        {"\xC3", false},      {"\xC0\xAF", false},
                     {"\xED\xA0\x80", false}, {"\xF4\x90\x80\x80", false}, {"\xE0\x80\xAF", false},
                     {"\xEF\xBF\xBD", true}, {"a\x80", false}};
  for (const Cas& c : cas) EXPECT_EQ(est_utf8_valide(octets(c.octets)), c.valide) << c.octets;
}

// ---- The body against libsodium's own sealing

// A file whose header is ours and whose body libsodium sealed itself in combined mode (the
// ciphertext then the tag, the 82 header bytes as associated data): what the file format says,
// made without our sealing.
std::vector<uint8_t> fichier_scelle_par_libsodium(const CleDossier& cle, const std::vector<uint8_t>& clair,
                                                  const Nonce& nonce) {
  std::vector<uint8_t> f = sceller_coffre(cle, {}, nonce);
  f.resize(TAILLE_MIN_COFFRE + clair.size());
  unsigned long long longueur = 0;
  crypto_aead_xchacha20poly1305_ietf_encrypt(f.data() + TAILLE_ENTETE_COFFRE, &longueur, clair.data(), clair.size(),
                                             f.data(), TAILLE_ENTETE_COFFRE, nullptr, nonce.data(),
                                             cle.cle_chiffrement.data());
  return f;
}

TEST_F(DossierDansLeFichier, CorpsScelleParLibsodiumOuvertATouteTaille) {
  // Sizes around ChaCha20's 64-byte blocks and a body of several megabytes.
  const Nonce nonce = nonce_fixe(5);
  for (const std::size_t n : {0u, 1u, 63u, 64u, 65u, 4097u, 2'500'001u}) {
    std::vector<uint8_t> clair(n);
    const std::array<uint8_t, randombytes_SEEDBYTES> graine{7};
    // The generator takes no empty buffer (an empty vector's data is null).
    if (n > 0) randombytes_buf_deterministic(clair.data(), clair.size(), graine.data());
    const std::vector<uint8_t> f = fichier_scelle_par_libsodium(cle, clair, nonce);
    EXPECT_EQ(f, sceller_coffre(cle, clair, nonce)) << n;
    auto ouvert = ouvrir_avec_cle(f, cle);
    ASSERT_TRUE(ouvert.ok()) << n;
    EXPECT_TRUE(std::equal(ouvert->begin(), ouvert->end(), clair.begin(), clair.end())) << n;
  }
}

// Every bit of the body and of the tag flipped, one at a time: refused as damaged, and the
// body decrypted where it lies is left as zeros, never as plaintext (the tag is verified first).
TEST_F(DossierDansLeFichier, ChaqueBitDuCorpsEtDuTagChangeEstRefuseSansRienDechiffrer) {
  Dossier d;
  d.structure.nom = "Maison secrète";
  const std::vector<uint8_t> f = chiffrer_dossier(d, cle, nonce_fixe(9));
  const EnteteCoffre entete = *lire_entete_coffre(f);
  const std::string abime = afficher_erreur_coffre({ErreurCoffre::FichierAbime});
  const auto corps_efface = [](const std::vector<uint8_t>& o) {
    return std::all_of(o.begin() + TAILLE_ENTETE_COFFRE, o.end() - TAILLE_TAG_COFFRE, [](uint8_t x) { return x == 0; });
  };
  for (std::size_t bit = TAILLE_ENTETE_COFFRE * 8; bit < f.size() * 8; ++bit) {
    std::vector<uint8_t> g = f;
    g[bit / 8] ^= static_cast<uint8_t>(1u << (bit % 8));
    EXPECT_EQ(ouvrir_avec_cle(g, cle).erreur(), ErreurCoffre{ErreurCoffre::FichierAbime}) << bit;
    auto r = dechiffrer_avec_cle(g, entete, cle);
    ASSERT_FALSE(r.ok()) << bit;
    EXPECT_EQ(r.erreur(), abime) << bit;
    EXPECT_TRUE(corps_efface(g)) << bit;
  }
}

TEST_F(DossierDansLeFichier, GrosDossierOuvertEnPartiesOuRefuseCommeAvant) {
  // A dossier file of several megabytes (its lists read in parts, its text checked and wiped in
  // parts on the computation threads): the same dossier back, and a body or tag changed anywhere
  // gives the same message as a small file and leaves no plaintext.
  Dossier d;
  for (uint32_t i = 1; i <= 30000; ++i) {
    Personne p;
    p.id = i;
    p.nom = "Personne n° " + std::to_string(i) + " — « },{ » " + std::string(40, 'x');
    d.personnes.push_back(std::move(p));
  }
  const std::vector<uint8_t> f = chiffrer_dossier(d, cle, nonce_fixe(4));
  constexpr std::size_t MIO = std::size_t{1} << 20;
  ASSERT_GT(f.size(), 2 * MIO);
  std::vector<uint8_t> copie = f;
  const EnteteCoffre entete = *lire_entete_coffre(f);
  auto lu = dechiffrer_avec_cle(copie, entete, cle);
  ASSERT_TRUE(lu.ok()) << lu.erreur();
  EXPECT_TRUE(egalite_dossier(*lu, d));
  auto clair = ouvrir_avec_cle(f, cle);
  ASSERT_TRUE(clair.ok());
  std::string json;
  ecrire_dossier_json(d, json);
  EXPECT_EQ(texte(*clair), json);
  const std::string abime = afficher_erreur_coffre({ErreurCoffre::FichierAbime});
  for (const std::size_t i : {TAILLE_ENTETE_COFFRE, TAILLE_ENTETE_COFFRE + MIO,
                              f.size() - TAILLE_TAG_COFFRE - 1, f.size() - 1}) {
    copie = f;
    copie[i] ^= 0x01;
    EXPECT_EQ(ouvrir_avec_cle(copie, cle).erreur(), ErreurCoffre{ErreurCoffre::FichierAbime}) << i;
    auto r = dechiffrer_avec_cle(copie, entete, cle);
    ASSERT_FALSE(r.ok()) << i;
    EXPECT_EQ(r.erreur(), abime) << i;
    EXPECT_TRUE(std::all_of(copie.begin() + TAILLE_ENTETE_COFFRE, copie.end() - TAILLE_TAG_COFFRE,
                            [](uint8_t x) { return x == 0; }))
        << i;
  }
}

TEST(Utf8Valide, GrandTexteCoupeEnPartiesAuMilieuDesCaracteres) {
  // Characters of one to four bytes over several megabytes, so that the parts' nominal cuts
  // fall inside characters; a fault anywhere, near a cut or not, is found.
  // Two ASCII bytes, then a ten-byte pattern: with two, three or four parts, every nominal cut
  // falls inside a character.
  std::string t = "ab";
  for (int i = 0; i < 524288; ++i) t += "aé€𝄞";
  const auto vue = [](std::string_view s) {
    return std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(s.data()), s.size());
  };
  EXPECT_TRUE(est_utf8_valide(vue(t)));
  const std::size_t n = t.size();
  for (std::size_t parts = 2; parts <= 4; ++parts) {
    for (std::size_t k = 1; k < parts; ++k) {
      const std::size_t coupe = n / parts * k;
      for (std::size_t i = coupe - 4; i <= coupe + 4; ++i) {
        for (const char c : {'\x80', '\xC3', '\xFF', 'a'}) {
          const char avant = t[i];
          t[i] = c;
          // The reference: the rest being whole patterns, the text is well-formed exactly when
          // the few patterns around the changed byte are (checked in one part).
          const bool attendu = est_utf8_valide(vue(std::string_view(t).substr((i - 2) / 10 * 10 - 8, 30)));
          EXPECT_EQ(est_utf8_valide(vue(t)), attendu) << parts << " " << i << " " << int(c);
          t[i] = avant;
        }
      }
    }
  }
  t.back() = '\xF0';
  EXPECT_FALSE(est_utf8_valide(vue(t)));
}

}  // namespace test_coffre

TEST(VerifierCodeConfirme, LongueurPuisEgalite) {
  const std::string court = "abcdefg";
  EXPECT_EQ(verifier_code_confirme(court, "autre chose"), "Le code doit compter au moins 8 caractères.");
  EXPECT_EQ(verifier_code_confirme("ééééééé", "ééééééé"), "Le code doit compter au moins 8 caractères.");
  EXPECT_EQ(verifier_code_confirme("abcdefgh", "abcdefgh"), std::nullopt);
  // Same look, other composition: not identical.
  EXPECT_EQ(verifier_code_confirme("caf\xC3\xA9-code", "cafe\xCC\x81-code"),
            "Les deux saisies du code ne sont pas identiques.");
}
