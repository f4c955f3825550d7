/*
 * Packs a set of old dossier keys into one buffer sealed under a new key, and recovers them from
 * it. The buffer has a clear part (magic, version, count, one mark per old key, CRC-32) followed
 * by a complete sealed file whose plaintext repeats each mark with its encryption key. Both
 * readers go through the same parser of the clear part: one stops there and needs no key, the
 * other then opens the sealed part with the new key and checks it against the marks. A mark holds
 * costs, salt and verifier, so it can be compared with a dossier file's header without any
 * derivation.
 */
#include "noyau/fichier/rechiffrement.hpp"

#include <algorithm>

#include "noyau/base/secret.hpp"

namespace {

constexpr std::size_t POS_NOMBRE = 10;
constexpr std::size_t POS_EMPREINTES = 12;
constexpr std::size_t TAILLE_CLE_ANCIENNE = TAILLE_EMPREINTE_CLE + 32;

uint32_t lire_u32(std::span<const uint8_t> o, std::size_t pos) {
  return uint32_t{o[pos]} | uint32_t{o[pos + 1]} << 8 | uint32_t{o[pos + 2]} << 16 | uint32_t{o[pos + 3]} << 24;
}

template <class Tampon>
void ajouter_u32(Tampon& o, uint32_t v) {
  for (int i = 0; i < 4; ++i) o.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

template <class Tampon>
void ajouter_empreinte(Tampon& o, const EmpreinteCle& e) {
  ajouter_u32(o, e.parametres.cout_memoire_kio);
  ajouter_u32(o, e.parametres.cout_temps);
  ajouter_u32(o, e.parametres.parallelisme);
  o.insert(o.end(), e.sel.begin(), e.sel.end());
  o.insert(o.end(), e.temoin.begin(), e.temoin.end());
}

// Needs at least 44 bytes: three u32 costs at 0, the salt at 12 and the verifier at 28, the order
// in which ajouter_empreinte writes them.
EmpreinteCle lire_empreinte(std::span<const uint8_t> o) {
  EmpreinteCle e;
  e.parametres = {lire_u32(o, 0), lire_u32(o, 4), lire_u32(o, 8)};
  std::copy_n(o.begin() + 12, e.sel.size(), e.sel.begin());
  std::copy_n(o.begin() + 28, e.temoin.size(), e.temoin.begin());
  return e;
}

Echec<ErreurCoffre> erreur(ErreurCoffre::Genre g) { return Echec<ErreurCoffre>{ErreurCoffre{g, 0}}; }

// The clear part: its marks and where the sealed part starts.
struct PartieClaire {
  std::vector<EmpreinteCle> empreintes;
  std::size_t fin = 0;
};

Resultat<PartieClaire, ErreurCoffre> lire_partie_claire(std::span<const uint8_t> o) {
  if (o.size() < POS_EMPREINTES || !std::equal(MAGIQUE_RECHIFFREMENT.begin(), MAGIQUE_RECHIFFREMENT.end(), o.begin()))
    return erreur(ErreurCoffre::PasUnDossier);
  const uint16_t version = static_cast<uint16_t>(o[8] | o[9] << 8);
  // Tested before the length and CRC, so a newer layout is reported as too recent rather than
  // damaged.
  if (version > VERSION_RECHIFFREMENT) return Echec<ErreurCoffre>{ErreurCoffre{ErreurCoffre::VersionTropRecente, version}};
  const std::size_t n = static_cast<std::size_t>(o[POS_NOMBRE] | o[POS_NOMBRE + 1] << 8);
  // The CRC's place depends on the count: with 44-byte marks and n = 2 it lies at 12 + 88 = 100,
  // and the sealed part starts at 104.
  const std::size_t pos_crc = POS_EMPREINTES + n * TAILLE_EMPREINTE_CLE;
  if (o.size() < pos_crc + 4 || crc32_ieee(o.first(pos_crc)) != lire_u32(o, pos_crc))
    return erreur(ErreurCoffre::FichierAbime);
  PartieClaire p;
  for (std::size_t i = 0; i < n; ++i)
    p.empreintes.push_back(lire_empreinte(o.subspan(POS_EMPREINTES + i * TAILLE_EMPREINTE_CLE, TAILLE_EMPREINTE_CLE)));
  p.fin = pos_crc + 4;
  return p;
}

}  // namespace

EmpreinteCle empreinte_cle(const CleDossier& cle) { return {cle.parametres(), cle.sel, cle.temoin}; }

Resultat<EmpreinteCle, ErreurCoffre> empreinte_du_fichier(std::span<const uint8_t> fichier) {
  // Only the header is needed, so the body is neither read nor authenticated; the minimum keeps a
  // shorter buffer within its bounds.
  auto entete = lire_entete_coffre(fichier.first(std::min(fichier.size(), TAILLE_MIN_COFFRE)));
  if (!entete) return Echec<ErreurCoffre>{entete.erreur()};
  return EmpreinteCle{{entete->cout_memoire_kio, entete->cout_temps, entete->parallelisme}, entete->sel, entete->temoin};
}

std::vector<uint8_t> ecrire_rechiffrement(std::span<const CleDossier> anciennes, const CleDossier& nouvelle,
                                          const Nonce& nonce) {
  std::vector<uint8_t> o(MAGIQUE_RECHIFFREMENT.begin(), MAGIQUE_RECHIFFREMENT.end());
  o.push_back(static_cast<uint8_t>(VERSION_RECHIFFREMENT));
  o.push_back(static_cast<uint8_t>(VERSION_RECHIFFREMENT >> 8));
  const auto n = static_cast<uint16_t>(std::min<std::size_t>(anciennes.size(), UINT16_MAX));
  o.push_back(static_cast<uint8_t>(n));
  o.push_back(static_cast<uint8_t>(n >> 8));
  OctetsSecrets clair;
  clair.reserve(n * TAILLE_CLE_ANCIENNE);
  for (std::size_t i = 0; i < n; ++i) {
    const EmpreinteCle e = empreinte_cle(anciennes[i]);
    ajouter_empreinte(o, e);
    ajouter_empreinte(clair, e);
    // The encryption key goes only into the text to be sealed; the clear part gets the mark alone.
    clair.insert(clair.end(), anciennes[i].cle_chiffrement.begin(), anciennes[i].cle_chiffrement.end());
  }
  // The CRC is computed before its four bytes are appended, so it covers everything from the magic
  // to the last mark.
  ajouter_u32(o, crc32_ieee(o));
  const std::vector<uint8_t> scelle = sceller_coffre(nouvelle, clair, nonce);
  o.insert(o.end(), scelle.begin(), scelle.end());
  return o;
}

Resultat<std::vector<EmpreinteCle>, ErreurCoffre> lire_empreintes_rechiffrement(std::span<const uint8_t> octets) {
  auto p = lire_partie_claire(octets);
  if (!p) return Echec<ErreurCoffre>{p.erreur()};
  return std::move(p->empreintes);
}

Resultat<std::vector<CleDossier>, ErreurCoffre> ouvrir_rechiffrement(std::span<const uint8_t> octets,
                                                                     const CleDossier& cle) {
  auto p = lire_partie_claire(octets);
  if (!p) return Echec<ErreurCoffre>{p.erreur()};
  // No derivation: a key whose salt, costs or verifier differ from the sealed header's gives
  // CodeIncorrect.
  auto clair = ouvrir_avec_cle(octets.subspan(p->fin), cle);
  if (!clair) return Echec<ErreurCoffre>{clair.erreur()};
  const std::span<const uint8_t> c(*clair);
  // The sealed keys must be the ones the clear part names, in its order.
  if (c.size() != p->empreintes.size() * TAILLE_CLE_ANCIENNE) return erreur(ErreurCoffre::FichierAbime);
  std::vector<CleDossier> cles(p->empreintes.size());
  for (std::size_t i = 0; i < cles.size(); ++i) {
    const auto enregistrement = c.subspan(i * TAILLE_CLE_ANCIENNE, TAILLE_CLE_ANCIENNE);
    const EmpreinteCle e = lire_empreinte(enregistrement);
    // The tag covers the sealed part only, so this comparison is what ties the clear marks to the
    // authenticated ones.
    if (!(e == p->empreintes[i])) return erreur(ErreurCoffre::FichierAbime);  // the keys wipe themselves
    CleDossier& k = cles[i];
    std::copy_n(enregistrement.begin() + TAILLE_EMPREINTE_CLE, k.cle_chiffrement.size(), k.cle_chiffrement.begin());
    k.temoin = e.temoin;
    k.sel = e.sel;
    k.cout_memoire_kio = e.parametres.cout_memoire_kio;
    k.cout_temps = e.parametres.cout_temps;
    k.parallelisme = e.parametres.parallelisme;
  }
  return cles;
}
