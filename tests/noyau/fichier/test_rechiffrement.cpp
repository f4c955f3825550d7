#include "noyau/fichier/rechiffrement.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace test_rechiffrement {

// A key with every byte drawn from `graine`: no derivation is needed to seal and open.
CleDossier cle(uint8_t graine) {
  CleDossier c;
  for (std::size_t i = 0; i < 32; ++i) c.cle_chiffrement[i] = static_cast<uint8_t>(graine + i);
  for (std::size_t i = 0; i < 16; ++i) c.temoin[i] = static_cast<uint8_t>(graine * 3 + i);
  for (std::size_t i = 0; i < 16; ++i) c.sel[i] = static_cast<uint8_t>(graine * 5 + i);
  c.cout_memoire_kio = 8 + graine;
  c.cout_temps = 1;
  c.parallelisme = 1;
  return c;
}

Nonce nonce() {
  Nonce n{};
  n[0] = 7;
  return n;
}

TEST(ReleveDeRechiffrement, LesClesRemplaceesNeSOuvrentQuAvecLaNouvelle) {
  const std::vector<CleDossier> anciennes = {cle(1), cle(2)};
  const CleDossier nouvelle = cle(3);
  const std::vector<uint8_t> octets = ecrire_rechiffrement(anciennes, nouvelle, nonce());
  ASSERT_EQ(octets.size(), 16 + 2 * TAILLE_EMPREINTE_CLE + TAILLE_MIN_COFFRE + 2 * (TAILLE_EMPREINTE_CLE + 32));

  auto cles = ouvrir_rechiffrement(octets, nouvelle);
  ASSERT_TRUE(cles.ok());
  EXPECT_EQ(*cles, anciennes);
  // The marks read without any key are those of the replaced keys, and of the files they sealed.
  auto empreintes = lire_empreintes_rechiffrement(octets);
  ASSERT_TRUE(empreintes.ok());
  EXPECT_EQ(*empreintes, (std::vector<EmpreinteCle>{empreinte_cle(anciennes[0]), empreinte_cle(anciennes[1])}));
  const auto fichier = sceller_coffre(anciennes[1], std::vector<uint8_t>{1, 2, 3}, nonce());
  EXPECT_EQ(empreinte_du_fichier(fichier).valeur(), empreinte_cle(anciennes[1]));
  // The key bytes lie nowhere in clear.
  const auto& k = anciennes[0].cle_chiffrement;
  EXPECT_EQ(std::search(octets.begin(), octets.end(), k.begin(), k.end()), octets.end());

  // Any other key, a change in either part, a cut, another file: refused.
  EXPECT_EQ(ouvrir_rechiffrement(octets, anciennes[0]).erreur(), ErreurCoffre{ErreurCoffre::CodeIncorrect});
  // A mark, the sealed part's nonce, its tag.
  for (const std::size_t pos : {std::size_t{20}, 16 + 2 * TAILLE_EMPREINTE_CLE + POS_NONCE, octets.size() - 1}) {
    auto change = octets;
    change[pos] ^= 1;
    EXPECT_EQ(ouvrir_rechiffrement(change, nouvelle).erreur(), ErreurCoffre{ErreurCoffre::FichierAbime}) << pos;
  }
  const std::vector<uint8_t> coupe(octets.begin(), octets.begin() + 40);
  EXPECT_EQ(lire_empreintes_rechiffrement(coupe).erreur(), ErreurCoffre{ErreurCoffre::FichierAbime});
  EXPECT_EQ(ouvrir_rechiffrement(fichier, nouvelle).erreur(), ErreurCoffre{ErreurCoffre::PasUnDossier});
}

}  // namespace test_rechiffrement
