// Opening a large centre's dossier with its reading and decryption shared out between the
// computation threads: the very dossier the reading in one pass gives.
#include <gtest/gtest.h>

#include <string>

#include "bench/commun/generateur.hpp"
#include "noyau/fichier/coffre.hpp"
#include "noyau/modele/copie.hpp"
#include "noyau/modele/json.hpp"

namespace test_ouverture_en_parties {

TEST(OuvertureEnParties, GrandDossierGenereLuCommeEnUnePasse) {
  const Dossier d = generer_dossier(taille_pour(5000));
  std::string texte;
  ecrire_dossier_json(d, texte);
  ASSERT_GT(texte.size(), 4 * OCTETS_MIN_PAR_TRANCHE);
  std::size_t p = 0;
  const auto seq = lire_dossier_json_sequentiel(texte, p);
  ASSERT_TRUE(seq) << seq.erreur();
  ASSERT_TRUE(egalite_dossier(*seq, d));
  // The parts the program chooses, and many small ones.
  for (const std::size_t octets : {std::size_t{0}, std::size_t{20000}}) {
    std::size_t q = 0;
    const auto par = lire_dossier_json_en_parties(texte, q, octets);
    ASSERT_TRUE(par) << par.erreur();
    EXPECT_EQ(q, p);
    EXPECT_TRUE(egalite_dossier(*par, *seq)) << octets;
  }
  // A damage far into a list, where only a part meets it: the same message.
  std::string abime = texte;
  const std::size_t i = abime.find("\"date\":\"", abime.size() / 2);
  ASSERT_NE(i, std::string::npos);
  abime[i + 8] = 'x';
  std::size_t p1 = 0, p2 = 0;
  const auto r1 = lire_dossier_json_sequentiel(abime, p1);
  const auto r2 = lire_dossier_json(abime, p2);
  ASSERT_FALSE(r1);
  ASSERT_FALSE(r2);
  EXPECT_EQ(r1.erreur(), r2.erreur());

  // The whole opening from the sealed file, decrypted in place.
  const CleDossier cle = cle_depuis_octets(OctetsDerives{}, Sel{}, {8, 1, 1});
  std::vector<uint8_t> f = chiffrer_dossier(d, cle, Nonce{});
  const auto ouvert = dechiffrer_avec_cle(f, *lire_entete_coffre(f), cle);
  ASSERT_TRUE(ouvert) << ouvert.erreur();
  EXPECT_TRUE(egalite_dossier(*ouvert, d));
}

}  // namespace test_ouverture_en_parties
