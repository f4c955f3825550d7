#include "noyau/fichier/coffre.hpp"

#include <argon2.h>
#include <sodium.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "noyau/base/ouvriers.hpp"
#include "noyau/base/programmation.hpp"
#include "noyau/modele/json.hpp"

namespace {

uint16_t lire_u16(std::span<const uint8_t> o, std::size_t pos) {
  return static_cast<uint16_t>(o[pos] | (o[pos + 1] << 8));
}

uint32_t lire_u32(std::span<const uint8_t> o, std::size_t pos) {
  return static_cast<uint32_t>(o[pos]) | (static_cast<uint32_t>(o[pos + 1]) << 8) |
         (static_cast<uint32_t>(o[pos + 2]) << 16) | (static_cast<uint32_t>(o[pos + 3]) << 24);
}

void ecrire_u16(uint8_t* o, uint16_t v) {
  o[0] = static_cast<uint8_t>(v);
  o[1] = static_cast<uint8_t>(v >> 8);
}

void ecrire_u32(uint8_t* o, uint32_t v) {
  for (int i = 0; i < 4; ++i) o[i] = static_cast<uint8_t>(v >> (8 * i));
}

Echec<ErreurCoffre> erreur(ErreurCoffre::Genre g, uint16_t version = 0) {
  return Echec<ErreurCoffre>{ErreurCoffre{g, version}};
}

// Libsodium must be initialised once before its first use; its failure leaves no safe way on.
void initialiser_sodium() {
  static const bool pret = [] {
    if (sodium_init() < 0) erreur_programmation("initialisation de libsodium");
    return true;
  }();
  (void)pret;
}

bool egal_16(const uint8_t* a, const uint8_t* b) { return sodium_memcmp(a, b, 16) == 0; }

// The derivation and the ciphers leave pieces of the key in the stack below their caller
// (their own frames, the registers saved by the calls they make): the area is overwritten
// once they return. Far more than the deepest of them uses.
constexpr std::size_t PILE_A_EFFACER = 64 * 1024;

__attribute__((noinline)) void effacer_pile() { effacer_pile_en_dessous(PILE_A_EFFACER); }

// The header was written under this key: same salt, costs and verifier.
bool meme_cle(const EnteteCoffre& e, const CleDossier& cle) {
  return e.sel == cle.sel && e.cout_memoire_kio == cle.cout_memoire_kio && e.cout_temps == cle.cout_temps &&
         e.parallelisme == cle.parallelisme && egal_16(e.temoin.data(), cle.temoin.data());
}

}  // namespace

CleDossier::~CleDossier() {
  sodium_memzero(cle_chiffrement.data(), cle_chiffrement.size());
  sodium_memzero(temoin.data(), temoin.size());
}

OctetsDerives::~OctetsDerives() { sodium_memzero(octets.data(), octets.size()); }

std::string afficher_erreur_coffre(const ErreurCoffre& e) {
  switch (e.genre) {
    case ErreurCoffre::PasUnDossier:
      return "Ce fichier n'est pas un dossier de suivi Dozar Kavel.";
    case ErreurCoffre::VersionTropRecente:
      return "Ce dossier a été enregistré par une version plus récente de Dozar Kavel (format chiffré " +
             std::to_string(e.version) + "). Mettez l'application à jour.";
    case ErreurCoffre::CodeIncorrect:
      return std::string(MESSAGE_CODE_INCORRECT);
    case ErreurCoffre::FichierAbime:
      return "Le fichier est abîmé (tronqué ou modifié) : il ne peut pas être déchiffré. Reprenez la "
             "dernière sauvegarde.";
    case ErreurCoffre::CodeTropCourt:
      return "Le code doit compter au moins " + std::to_string(LONGUEUR_MIN_CODE) + " caractères.";
  }
  return "Ce fichier n'est pas un dossier de suivi Dozar Kavel.";
}

std::size_t nombre_caracteres(std::string_view code) {
  return static_cast<std::size_t>(std::count_if(code.begin(), code.end(), [](char c) {
    const auto o = static_cast<uint8_t>(c);
    return o < 0x80 || o > 0xBF;
  }));
}

std::optional<std::string> verifier_code_confirme(std::string_view code, std::string_view confirmation) {
  if (nombre_caracteres(code) < LONGUEUR_MIN_CODE) return afficher_erreur_coffre({ErreurCoffre::CodeTropCourt});
  if (code == confirmation) return std::nullopt;
  return std::string(MESSAGE_CODES_DIFFERENTS);
}

uint32_t crc32_ieee(std::span<const uint8_t> octets) {
  uLong crc = crc32(0L, Z_NULL, 0);
  // zlib takes lengths as uInt: feed large buffers in pieces.
  std::size_t pos = 0;
  while (pos < octets.size()) {
    const std::size_t n = std::min<std::size_t>(octets.size() - pos, 1u << 30);
    crc = crc32(crc, octets.data() + pos, static_cast<uInt>(n));
    pos += n;
  }
  return static_cast<uint32_t>(crc);
}

Resultat<OctetsDerives, ErreurCoffre> deriver_octets(std::string_view code, const Sel& sel,
                                                     uint32_t cout_memoire_kio, uint32_t cout_temps,
                                                     uint32_t parallelisme) {
  // Argon2 takes the password length as 32 bits: 2^32 bytes or more cannot be derived.
  if (code.size() > ARGON2_MAX_PWD_LENGTH) return erreur(ErreurCoffre::FichierAbime);
  OctetsDerives sortie;
  argon2_context ctx{};
  ctx.out = sortie.octets.data();
  ctx.outlen = static_cast<uint32_t>(sortie.octets.size());
  // The library only reads the password: the clear-password flag is not set.
  ctx.pwd = reinterpret_cast<uint8_t*>(const_cast<char*>(code.data()));
  ctx.pwdlen = static_cast<uint32_t>(code.size());
  ctx.salt = const_cast<uint8_t*>(sel.data());
  ctx.saltlen = static_cast<uint32_t>(sel.size());
  ctx.t_cost = cout_temps;
  ctx.m_cost = cout_memoire_kio;
  ctx.lanes = parallelisme;
  ctx.threads = parallelisme;
  ctx.version = ARGON2_VERSION_13;
  ctx.flags = ARGON2_DEFAULT_FLAGS;
  if (code.empty()) {
    // An empty password still needs a valid pointer for the library's checks.
    static uint8_t vide = 0;
    ctx.pwd = &vide;
  }
  // The library checks lanes, passes and memory (at least 8 KiB per lane) itself; it wipes
  // its working memory when it releases it.
  const int resultat = argon2_ctx(&ctx, Argon2_id);
  effacer_pile();
  if (resultat != ARGON2_OK) return erreur(ErreurCoffre::FichierAbime);
  return sortie;
}

CleDossier cle_depuis_octets(const OctetsDerives& d, const Sel& sel, ParametresDerivation p) {
  CleDossier cle;
  std::memcpy(cle.cle_chiffrement.data(), d.octets.data(), 32);
  std::memcpy(cle.temoin.data(), d.octets.data() + 32, 16);
  cle.sel = sel;
  cle.cout_memoire_kio = p.cout_memoire_kio;
  cle.cout_temps = p.cout_temps;
  cle.parallelisme = p.parallelisme;
  return cle;
}

Resultat<CleDossier, ErreurCoffre> deriver_cle(std::string_view code, const Sel& sel) {
  if (nombre_caracteres(code) < LONGUEUR_MIN_CODE) return erreur(ErreurCoffre::CodeTropCourt);
  const auto p = PARAMETRES_NOUVELLE_CLE;
  auto d = deriver_octets(code, sel, p.cout_memoire_kio, p.cout_temps, p.parallelisme);
  if (!d) return Echec<ErreurCoffre>{d.erreur()};
  return cle_depuis_octets(*d, sel, p);
}

Resultat<EnteteCoffre, ErreurCoffre> lire_entete_coffre(std::span<const uint8_t> f) {
  if (f.size() < 10 || !std::equal(MAGIQUE_COFFRE.begin(), MAGIQUE_COFFRE.end(), f.begin()))
    return erreur(ErreurCoffre::PasUnDossier);
  const uint16_t version = lire_u16(f, POS_VERSION);
  if (version > VERSION_COFFRE) return erreur(ErreurCoffre::VersionTropRecente, version);
  if (f.size() < TAILLE_MIN_COFFRE) return erreur(ErreurCoffre::FichierAbime);
  if (crc32_ieee(f.first(POS_CRC)) != lire_u32(f, POS_CRC)) return erreur(ErreurCoffre::FichierAbime);
  EnteteCoffre e;
  e.cout_memoire_kio = lire_u32(f, POS_MEMOIRE);
  e.cout_temps = lire_u32(f, POS_TEMPS);
  e.parallelisme = lire_u32(f, POS_PARALLELISME);
  if (e.cout_memoire_kio < MEMOIRE_MIN_KIO || e.cout_memoire_kio > MEMOIRE_MAX_KIO ||
      e.cout_temps < 1 || e.cout_temps > TEMPS_MAX || e.parallelisme < 1 ||
      e.parallelisme > PARALLELISME_MAX)
    return erreur(ErreurCoffre::FichierAbime);
  std::copy_n(f.begin() + POS_SEL, LONGUEUR_SEL, e.sel.begin());
  std::copy_n(f.begin() + POS_NONCE, LONGUEUR_NONCE, e.nonce.begin());
  std::copy_n(f.begin() + POS_TEMOIN, 16, e.temoin.begin());
  return e;
}

namespace {

// Writes the 82-byte header at `o` and encrypts the n bytes that follow it where they lie,
// appending the tag: `o` must have room for 98 + n bytes. The header is the associated data.
void sceller_sur_place(uint8_t* o, std::size_t n, const CleDossier& cle, const Nonce& nonce) {
  initialiser_sodium();
  if (n > crypto_aead_xchacha20poly1305_ietf_MESSAGEBYTES_MAX)
    erreur_programmation("chiffrement XChaCha20-Poly1305 en mémoire");
  std::copy(MAGIQUE_COFFRE.begin(), MAGIQUE_COFFRE.end(), o);
  ecrire_u16(o + POS_VERSION, VERSION_COFFRE);
  ecrire_u32(o + POS_MEMOIRE, cle.cout_memoire_kio);
  ecrire_u32(o + POS_TEMPS, cle.cout_temps);
  ecrire_u32(o + POS_PARALLELISME, cle.parallelisme);
  std::copy(cle.sel.begin(), cle.sel.end(), o + POS_SEL);
  std::copy(nonce.begin(), nonce.end(), o + POS_NONCE);
  std::copy(cle.temoin.begin(), cle.temoin.end(), o + POS_TEMOIN);
  ecrire_u32(o + POS_CRC, crc32_ieee(std::span<const uint8_t>(o, POS_CRC)));
  unsigned long long longueur = 0;
  // The cipher is a stream XORed byte for byte and the tag is computed over the ciphertext:
  // encrypting in place is allowed.
  uint8_t* corps = o + TAILLE_ENTETE_COFFRE;
  crypto_aead_xchacha20poly1305_ietf_encrypt(corps, &longueur, corps, n, o, TAILLE_ENTETE_COFFRE, nullptr,
                                             nonce.data(), cle.cle_chiffrement.data());
  effacer_pile();
}

}  // namespace

namespace {

// Authenticated decryption of the body that follows the header, into `sortie` (room for the
// body's length less the tag; it may be the body's own place). Libsodium's detached decryption
// computes the tag over the ciphertext and compares it before it decrypts a single byte; on a
// mismatch it decrypts nothing and zeroes `sortie`, so a body decrypted in place is left as
// zeros, never as plaintext.
bool dechiffrer_corps(uint8_t* sortie, std::span<const uint8_t> f, const Nonce& nonce,
                      const std::array<uint8_t, 32>& cle) {
  initialiser_sodium();
  const std::size_t n = f.size() - TAILLE_MIN_COFFRE;
  const uint8_t* chiffre = f.data() + TAILLE_ENTETE_COFFRE;
  const int refus = crypto_aead_xchacha20poly1305_ietf_decrypt_detached(
      sortie, nullptr, chiffre, n, chiffre + n, f.data(), TAILLE_ENTETE_COFFRE, nonce.data(), cle.data());
  effacer_pile();
  return refus == 0;
}

}  // namespace

std::vector<uint8_t> sceller_coffre(const CleDossier& cle, std::span<const uint8_t> clair,
                                    const Nonce& nonce) {
  if (clair.size() > crypto_aead_xchacha20poly1305_ietf_MESSAGEBYTES_MAX)
    erreur_programmation("chiffrement XChaCha20-Poly1305 en mémoire");
  std::vector<uint8_t> f(TAILLE_MIN_COFFRE + clair.size());
  if (!clair.empty()) std::memcpy(f.data() + TAILLE_ENTETE_COFFRE, clair.data(), clair.size());
  sceller_sur_place(f.data(), clair.size(), cle, nonce);
  return f;
}

Resultat<OctetsSecrets, ErreurCoffre> dechiffrer_charge(const std::array<uint8_t, 32>& cle,
                                                        std::span<const uint8_t> f,
                                                        const EnteteCoffre& entete) {
  initialiser_sodium();
  if (f.size() < TAILLE_MIN_COFFRE) return erreur(ErreurCoffre::FichierAbime);
  OctetsSecrets clair(f.size() - TAILLE_MIN_COFFRE);
  // An empty plaintext still needs a writable pointer.
  uint8_t vide = 0;
  uint8_t* sortie = clair.empty() ? &vide : clair.data();
  if (!dechiffrer_corps(sortie, f, entete.nonce, cle)) return erreur(ErreurCoffre::FichierAbime);
  return clair;
}

Resultat<CoffreOuvert, ErreurCoffre> ouvrir_coffre(std::span<const uint8_t> f,
                                                   std::string_view code) {
  auto entete = lire_entete_coffre(f);
  if (!entete) return Echec<ErreurCoffre>{entete.erreur()};
  const EnteteCoffre& e = *entete;
  auto d = deriver_octets(code, e.sel, e.cout_memoire_kio, e.cout_temps, e.parallelisme);
  if (!d) return erreur(ErreurCoffre::FichierAbime);
  // The derived bytes are wiped by their destructor on every path below.
  if (!egal_16(d->octets.data() + 32, e.temoin.data())) return erreur(ErreurCoffre::CodeIncorrect);
  CleDossier cle = cle_depuis_octets(*d, e.sel, {e.cout_memoire_kio, e.cout_temps, e.parallelisme});
  auto clair = dechiffrer_charge(cle.cle_chiffrement, f, e);
  if (!clair) return Echec<ErreurCoffre>{clair.erreur()};
  return CoffreOuvert{std::move(cle), std::move(clair).valeur()};
}

Resultat<OctetsSecrets, ErreurCoffre> ouvrir_avec_cle(std::span<const uint8_t> f,
                                                      const CleDossier& cle) {
  auto entete = lire_entete_coffre(f);
  if (!entete) return Echec<ErreurCoffre>{entete.erreur()};
  const EnteteCoffre& e = *entete;
  if (!meme_cle(e, cle)) return erreur(ErreurCoffre::CodeIncorrect);
  return dechiffrer_charge(cle.cle_chiffrement, f, e);
}

bool scelle_avec(std::span<const uint8_t> f, const CleDossier& cle) {
  auto entete = lire_entete_coffre(f.first(std::min(f.size(), TAILLE_MIN_COFFRE)));
  return entete && meme_cle(*entete, cle);
}

bool verifier_code(const CleDossier& cle, std::string_view code) {
  auto d = deriver_octets(code, cle.sel, cle.cout_memoire_kio, cle.cout_temps, cle.parallelisme);
  if (!d) return false;
  sodium_memzero(d->octets.data(), 32);
  return egal_16(d->octets.data() + 32, cle.temoin.data());
}

void effacer_cle(CleDossier& cle) {
  sodium_memzero(cle.cle_chiffrement.data(), cle.cle_chiffrement.size());
  sodium_memzero(cle.temoin.data(), cle.temoin.size());
}

namespace {

bool utf8_valide_sur_un_fil(std::span<const uint8_t> o) {
  std::size_t i = 0;
  const std::size_t n = o.size();
  while (i < n) {
    // Runs of ASCII, the bulk of a dossier's text, eight bytes at a time.
    while (i + 8 <= n) {
      uint64_t bloc;
      std::memcpy(&bloc, o.data() + i, 8);
      if (bloc & 0x8080808080808080ULL) break;
      i += 8;
    }
    if (i >= n) break;
    const uint8_t c = o[i];
    if (c < 0x80) {
      ++i;
      continue;
    }
    std::size_t suite;
    uint8_t min2 = 0x80, max2 = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) {
      suite = 1;
    } else if (c >= 0xE0 && c <= 0xEF) {
      suite = 2;
      if (c == 0xE0) min2 = 0xA0;
      if (c == 0xED) max2 = 0x9F;  // no surrogates
    } else if (c >= 0xF0 && c <= 0xF4) {
      suite = 3;
      if (c == 0xF0) min2 = 0x90;
      if (c == 0xF4) max2 = 0x8F;
    } else {
      return false;
    }
    if (i + suite >= n) return false;
    if (o[i + 1] < min2 || o[i + 1] > max2) return false;
    for (std::size_t k = 2; k <= suite; ++k)
      if ((o[i + k] & 0xC0) != 0x80) return false;
    i += suite + 1;
  }
  return true;
}

}  // namespace

bool est_utf8_valide(std::span<const uint8_t> o) {
  constexpr std::size_t OCTETS_PAR_PART = std::size_t{1} << 20;
  const std::size_t parts = std::min(nombre_fils_de_calcul(), o.size() / OCTETS_PAR_PART);
  if (parts < 2) return utf8_valide_sur_un_fil(o);
  // Parts cut before a byte that begins a character: the text is well-formed exactly when
  // every part is (a character cut at a part's end leaves that part ill-formed).
  std::vector<std::size_t> coupes(parts + 1, o.size());
  coupes[0] = 0;
  for (std::size_t k = 1; k < parts; ++k) {
    std::size_t i = std::max(coupes[k - 1], o.size() / parts * k);
    while (i < o.size() && (o[i] & 0xC0) == 0x80) ++i;
    coupes[k] = i;
  }
  std::atomic<bool> valide{true};
  par_tranches(parts, parts, [&](std::size_t, std::size_t debut, std::size_t fin) {
    for (std::size_t k = debut; k < fin; ++k)
      if (!utf8_valide_sur_un_fil(o.subspan(coupes[k], coupes[k + 1] - coupes[k]))) valide = false;
  });
  return valide;
}

namespace {

// The plaintext decrypted in the file's own buffer, wiped whatever way the reading ends; a
// large one in parts side by side.
struct EffacementClair {
  std::span<uint8_t> clair;
  ~EffacementClair() {
    constexpr std::size_t OCTETS_PAR_PART = std::size_t{1} << 20;
    const std::size_t parts = std::min(nombre_fils_de_calcul(), clair.size() / OCTETS_PAR_PART);
    if (parts < 2) {
      if (!clair.empty()) sodium_memzero(clair.data(), clair.size());
      return;
    }
    par_tranches(clair.size(), parts, [this](std::size_t, std::size_t debut, std::size_t fin) {
      sodium_memzero(clair.data() + debut, fin - debut);
    });
  }
};

// The dossier read from the decrypted text, which must be UTF-8 and hold nothing after the
// dossier but blanks.
Resultat<Dossier> lire_texte_dechiffre(std::span<const uint8_t> clair) {
  if (!est_utf8_valide(clair)) return echec(afficher_erreur_coffre({ErreurCoffre::FichierAbime}));
  const std::string_view texte(reinterpret_cast<const char*>(clair.data()), clair.size());
  std::size_t pos = 0;
  auto lu = lire_dossier_json(texte, pos);
  if (!lu) return echec("Dossier illisible : " + lu.erreur());
  while (pos < texte.size() &&
         (texte[pos] == ' ' || texte[pos] == '\t' || texte[pos] == '\n' || texte[pos] == '\r'))
    ++pos;
  if (pos < texte.size()) {
    std::size_t ligne = 1;
    std::size_t debut_ligne = 0;
    for (std::size_t i = 0; i < pos; ++i)
      if (texte[i] == '\n') {
        ++ligne;
        debut_ligne = i + 1;
      }
    return echec("Dossier illisible : trailing characters at line " + std::to_string(ligne) +
                 " column " + std::to_string(pos - debut_ligne + 1));
  }
  if (lu->format >= 2)
    return echec("Ce dossier a été créé par une version plus récente de Dozar Kavel (format " +
                 std::to_string(lu->format) + "). Mettez l'application à jour.");
  return lu;
}

}  // namespace

Resultat<Dossier> dechiffrer_avec_cle(std::span<uint8_t> fichier, const EnteteCoffre& e, const CleDossier& cle) {
  if (fichier.size() < TAILLE_MIN_COFFRE) return echec(afficher_erreur_coffre({ErreurCoffre::FichierAbime}));
  const std::size_t n = fichier.size() - TAILLE_MIN_COFFRE;
  uint8_t* corps = fichier.data() + TAILLE_ENTETE_COFFRE;
  // The stream is XORed byte for byte, so the plaintext may take the ciphertext's place: no
  // second buffer of the dossier's size. The tag is verified first.
  if (!dechiffrer_corps(corps, fichier, e.nonce, cle.cle_chiffrement))
    return echec(afficher_erreur_coffre({ErreurCoffre::FichierAbime}));
  const EffacementClair garde{std::span<uint8_t>(corps, n)};
  return lire_texte_dechiffre(garde.clair);
}

Resultat<DossierDechiffre> dechiffrer_dossier_sur_place(std::span<uint8_t> fichier, std::string_view code) {
  // The checks and their order are those of `ouvrir_coffre`; only the plaintext's place differs.
  auto entete = lire_entete_coffre(fichier);
  if (!entete) return echec(afficher_erreur_coffre(entete.erreur()));
  const EnteteCoffre& e = *entete;
  auto d = deriver_octets(code, e.sel, e.cout_memoire_kio, e.cout_temps, e.parallelisme);
  if (!d) return echec(afficher_erreur_coffre({ErreurCoffre::FichierAbime}));
  if (!egal_16(d->octets.data() + 32, e.temoin.data()))
    return echec(afficher_erreur_coffre({ErreurCoffre::CodeIncorrect}));
  CleDossier cle = cle_depuis_octets(*d, e.sel, {e.cout_memoire_kio, e.cout_temps, e.parallelisme});
  auto lu = dechiffrer_avec_cle(fichier, e, cle);
  // On a failing path the key is wiped by its destructor.
  if (!lu) return echec(std::move(lu).erreur());
  return DossierDechiffre{std::move(cle), std::move(lu).valeur()};
}

Resultat<DossierDechiffre> dechiffrer_dossier(std::span<const uint8_t> fichier, std::string_view code) {
  std::vector<uint8_t> copie(fichier.begin(), fichier.end());
  return dechiffrer_dossier_sur_place(copie, code);
}

std::span<const uint8_t> chiffrer_dossier_dans(ZoneSecrete& zone, const Dossier& dossier, const CleDossier& cle,
                                               const Nonce& nonce, std::size_t taille_prevue) {
  zone.effacer();
  try {
    // Room for the header first, the text right after it, and the tag at the end: the file is
    // made where the text is written, with no second buffer.
    zone.reserver(TAILLE_MIN_COFFRE + std::max<std::size_t>(128, taille_prevue));
    zone.redimensionner(TAILLE_ENTETE_COFFRE);
    ecrire_dossier_json(dossier, zone);
    const std::size_t n = zone.size() - TAILLE_ENTETE_COFFRE;
    zone.redimensionner(TAILLE_MIN_COFFRE + n);
    sceller_sur_place(zone.data(), n, cle, nonce);
  } catch (...) {
    zone.effacer();
    throw;
  }
  // Only the file's bytes are left: the text was encrypted where it lay.
  return zone.octets();
}

std::vector<uint8_t> chiffrer_dossier(const Dossier& dossier, const CleDossier& cle, const Nonce& nonce,
                                      std::size_t taille_prevue) {
  TexteSecret json;
  // Growing a large text step by step costs far more than the writing itself (every step
  // copies, then wipes the old buffer): start near the expected size when it is known.
  json.reserve(std::max<std::size_t>(128, taille_prevue));
  ecrire_dossier_json(dossier, json);
  return sceller_coffre(
      cle, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(json.data()), json.size()),
      nonce);
}
