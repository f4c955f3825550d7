// Opening dossier file bytes. The first byte picks the road:
//  - even: the rest is a whole file, opened with a code (when its header asks for small costs,
//    so that the fuzzer does not spend its time in the derivation) and with a fixed key;
//  - odd: the rest is a plaintext sealed under a cheap key, then opened as a dossier, so that
//    the checks after the decryption (text, JSON, trailing characters, format) are reached.
// Whatever opens must seal back to the same bytes, and a dossier read must round-trip.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "noyau/fichier/coffre.hpp"
#include "noyau/modele/copie.hpp"

namespace {

constexpr std::string_view CODE = "code-de-fuzz";

const CleDossier& cle_fixe() {
  static const CleDossier cle = [] {
    Sel sel{};
    for (std::size_t i = 0; i < sel.size(); ++i) sel[i] = static_cast<uint8_t>(i);
    auto d = deriver_octets(CODE, sel, 8, 1, 1);
    if (!d) std::abort();
    return cle_depuis_octets(*d, sel, {8, 1, 1});
  }();
  return cle;
}

void verifier(bool condition) {
  if (!condition) std::abort();
}

void fichier_entier(std::span<const uint8_t> f) {
  auto entete = lire_entete_coffre(f);
  auto avec_cle = ouvrir_avec_cle(f, cle_fixe());
  if (!entete) {
    verifier(!avec_cle && avec_cle.erreur() == entete.erreur());
    return;
  }
  if (avec_cle) verifier(avec_cle->size() + TAILLE_MIN_COFFRE == f.size());
  const EnteteCoffre& e = *entete;
  if (e.cout_memoire_kio > 64 || e.cout_temps > 2 || e.parallelisme > 2) return;
  auto ouvert = ouvrir_coffre(f, CODE);
  if (!ouvert) {
    const auto g = ouvert.erreur().genre;
    verifier(g == ErreurCoffre::CodeIncorrect || g == ErreurCoffre::FichierAbime);
    return;
  }
  // Sealing is deterministic given the nonce: the same bytes come back (version 1 headers).
  if (f[POS_VERSION] == 1 && f[POS_VERSION + 1] == 0) {
    const auto encore = sceller_coffre(ouvert->cle, ouvert->clair, e.nonce);
    verifier(std::equal(encore.begin(), encore.end(), f.begin(), f.end()));
  }
  auto dossier = dechiffrer_dossier(f, CODE);
  (void)dossier;
}

void texte_scelle(std::span<const uint8_t> clair) {
  Nonce nonce{};
  const auto f = sceller_coffre(cle_fixe(), clair, nonce);
  auto lu = dechiffrer_dossier(f, CODE);
  if (!lu) return;
  verifier(lu->cle == cle_fixe());
  const auto encore = chiffrer_dossier(lu->dossier, lu->cle, nonce);
  auto relu = dechiffrer_dossier(encore, CODE);
  verifier(relu.ok() && egalite_dossier(relu->dossier, lu->dossier));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::span<const uint8_t> reste(data + 1, size - 1);
  if (data[0] % 2 == 0)
    fichier_entier(reste);
  else
    texte_scelle(reste);
  return 0;
}
