#pragma once
// The encrypted dossier file: its 82-byte header, the key derived from the structure's code,
// sealing a plaintext into a file and opening it again.
//
// Layout (little-endian, no padding):
//   0  magic "KAVELDOS"      8 | 8  version u16 | 10 memory KiB u32 | 14 passes u32
//   18 lanes u32 | 22 salt 16 | 38 nonce 24 | 62 verifier 16 | 78 CRC-32 of 0..77
//   82 ciphertext (n bytes) | 82+n tag 16
// The 82 header bytes are the associated data of the encryption, so nothing in them can be
// changed without the tag failing. The CRC tells a damaged header from a wrong code before
// any costly derivation; the verifier tells a wrong code from a damaged body.
//
// These functions work on byte buffers only: reading and writing files is their callers'.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "noyau/modele/modele.hpp"
#include "noyau/base/resultat.hpp"
#include "noyau/base/secret.hpp"

inline constexpr std::array<uint8_t, 8> MAGIQUE_COFFRE = {'K', 'A', 'V', 'E', 'L', 'D', 'O', 'S'};
inline constexpr uint16_t VERSION_COFFRE = 1;
inline constexpr std::size_t TAILLE_ENTETE_COFFRE = 82;
inline constexpr std::size_t TAILLE_TAG_COFFRE = 16;
inline constexpr std::size_t TAILLE_MIN_COFFRE = TAILLE_ENTETE_COFFRE + TAILLE_TAG_COFFRE;
inline constexpr std::size_t LONGUEUR_MIN_CODE = 8;
inline constexpr std::size_t LONGUEUR_SEL = 16;
inline constexpr std::size_t LONGUEUR_NONCE = 24;

// Offsets of the header fields.
inline constexpr std::size_t POS_VERSION = 8;
inline constexpr std::size_t POS_MEMOIRE = 10;
inline constexpr std::size_t POS_TEMPS = 14;
inline constexpr std::size_t POS_PARALLELISME = 18;
inline constexpr std::size_t POS_SEL = 22;
inline constexpr std::size_t POS_NONCE = 38;
inline constexpr std::size_t POS_TEMOIN = 62;
inline constexpr std::size_t POS_CRC = 78;

using Sel = std::array<uint8_t, LONGUEUR_SEL>;
using Nonce = std::array<uint8_t, LONGUEUR_NONCE>;

// Argon2id costs.
struct ParametresDerivation {
  uint32_t cout_memoire_kio;
  uint32_t cout_temps;
  uint32_t parallelisme;
};

// Costs of every key made from a code: 64 MiB, 3 passes, 1 lane.
inline constexpr ParametresDerivation PARAMETRES_NOUVELLE_CLE{65536, 3, 1};

// Bounds accepted on reading: a crafted header can demand at most 1 GiB and 16 passes.
inline constexpr uint32_t MEMOIRE_MIN_KIO = 8;
inline constexpr uint32_t MEMOIRE_MAX_KIO = 1048576;
inline constexpr uint32_t TEMPS_MAX = 16;
inline constexpr uint32_t PARALLELISME_MAX = 16;

// The key of an open dossier. A plain value, copied and moved whole; its first 48 bytes
// (key and verifier) are secret. Every copy wipes them when it is destroyed, so no copy of
// the key outlives its use even when it travels through optionals and results.
struct CleDossier {
  std::array<uint8_t, 32> cle_chiffrement{};
  std::array<uint8_t, 16> temoin{};
  Sel sel{};
  uint32_t cout_memoire_kio = 0;
  uint32_t cout_temps = 0;
  uint32_t parallelisme = 0;

  CleDossier() = default;
  CleDossier(const CleDossier&) = default;
  CleDossier& operator=(const CleDossier&) = default;
  ~CleDossier();

  ParametresDerivation parametres() const { return {cout_memoire_kio, cout_temps, parallelisme}; }
  friend bool operator==(const CleDossier&, const CleDossier&) = default;
};

// The 48 bytes of one derivation: key then verifier. Wiped when destroyed.
struct OctetsDerives {
  std::array<uint8_t, 48> octets{};
  OctetsDerives() = default;
  OctetsDerives(const OctetsDerives&) = default;
  OctetsDerives& operator=(const OctetsDerives&) = default;
  ~OctetsDerives();
};

// The header as read and kept for the decryption (magic, version and CRC are only checked).
struct EnteteCoffre {
  Sel sel{};
  std::array<uint8_t, 16> temoin{};
  Nonce nonce{};
  uint32_t cout_memoire_kio = 0;
  uint32_t cout_temps = 0;
  uint32_t parallelisme = 0;
};

// Why a dossier file cannot be opened or a key made.
struct ErreurCoffre {
  enum Genre : uint16_t {
    PasUnDossier = 0,
    VersionTropRecente = 1,  // carries the version read
    CodeIncorrect = 2,
    FichierAbime = 3,
    CodeTropCourt = 4,
  };
  Genre genre = PasUnDossier;
  uint16_t version = 0;

  friend bool operator==(const ErreurCoffre&, const ErreurCoffre&) = default;
};

std::string afficher_erreur_coffre(const ErreurCoffre& e);
// What `CodeIncorrect` says: a code refused, which its field says too.
inline constexpr std::string_view MESSAGE_CODE_INCORRECT = "Code incorrect.";

// A file opened with a code: the key found (the file's salt and costs) and the plaintext.
struct CoffreOuvert {
  CleDossier cle;
  OctetsSecrets clair;
};

// Number of characters of a code: its Unicode scalar values, counted as the bytes that are not
// UTF-8 continuation bytes. The code is neither trimmed nor normalised.
std::size_t nombre_caracteres(std::string_view code);

// The rule a new code must meet, typed twice: nothing when it is acceptable, else the message
// to show.
inline constexpr std::string_view MESSAGE_CODES_DIFFERENTS = "Les deux saisies du code ne sont pas identiques.";
std::optional<std::string> verifier_code_confirme(std::string_view code, std::string_view confirmation);

// Argon2id (version 0x13), 48-byte output, no secret, no associated data. Any refusal of the
// derivation (costs the algorithm rejects, an over-long password) is FichierAbime.
Resultat<OctetsDerives, ErreurCoffre> deriver_octets(std::string_view code, const Sel& sel,
                                                     uint32_t cout_memoire_kio, uint32_t cout_temps,
                                                     uint32_t parallelisme);

// A new key from a code with the current costs; CodeTropCourt under 8 characters.
Resultat<CleDossier, ErreurCoffre> deriver_cle(std::string_view code, const Sel& sel);

// The key made from 48 derived bytes, a salt and the costs they were derived with.
CleDossier cle_depuis_octets(const OctetsDerives& d, const Sel& sel, ParametresDerivation p);

// Checks 1 to 5 of an opening: magic, version, length, CRC, cost bounds. No derivation.
Resultat<EnteteCoffre, ErreurCoffre> lire_entete_coffre(std::span<const uint8_t> fichier);

// The file's bytes (98 + plaintext length). No error result.
std::vector<uint8_t> sceller_coffre(const CleDossier& cle, std::span<const uint8_t> clair,
                                    const Nonce& nonce);

Resultat<CoffreOuvert, ErreurCoffre> ouvrir_coffre(std::span<const uint8_t> fichier,
                                                   std::string_view code);

// Opens a file with a key already held: no derivation. A file sealed under another key of the
// same dossier (another salt) is CodeIncorrect.
Resultat<OctetsSecrets, ErreurCoffre> ouvrir_avec_cle(std::span<const uint8_t> fichier,
                                                      const CleDossier& cle);

// Authenticated decryption of the body; the tag is checked before anything is decrypted.
Resultat<OctetsSecrets, ErreurCoffre> dechiffrer_charge(const std::array<uint8_t, 32>& cle,
                                                        std::span<const uint8_t> fichier,
                                                        const EnteteCoffre& entete);

// True when the file (its first TAILLE_MIN_COFFRE bytes are enough) was sealed under this key:
// its header carries the key's salt, costs and verifier. No derivation. This is what ties a
// backup to its dossier beyond its name.
bool scelle_avec(std::span<const uint8_t> fichier, const CleDossier& cle);

// True when the code gives the key's verifier. No minimum length: a short code is only wrong.
bool verifier_code(const CleDossier& cle, std::string_view code);

// Zeroes the key and the verifier; the salt and the costs stay.
void effacer_cle(CleDossier& cle);

// CRC-32 of IEEE 802.3 (the one of ZIP, gzip and PNG).
uint32_t crc32_ieee(std::span<const uint8_t> octets);

// ---------------------------------------------------------------------------------------------
// The dossier inside the file: its stored JSON text, which never outlives these calls (every
// buffer that held it is wiped over its whole capacity before it is released).

struct DossierDechiffre {
  CleDossier cle;
  Dossier dossier;
};

// The key found and the dossier read, or the message to show: the ErreurCoffre text, the damaged
// file text for a plaintext that is not UTF-8, "Dossier illisible : …" for refused JSON, or the
// newer-format text for a `format` of 2 or more.
Resultat<DossierDechiffre> dechiffrer_dossier(std::span<const uint8_t> fichier, std::string_view code);
// The same decrypting the body where it lies in the caller's buffer (the file just read), so
// that no second buffer of the dossier's size is made: the plaintext replaces the ciphertext,
// is used only once the tag is verified, and is wiped before the call returns, whatever its
// outcome (a body whose tag fails is left as zeros).
Resultat<DossierDechiffre> dechiffrer_dossier_sur_place(std::span<uint8_t> fichier, std::string_view code);
// What follows the derivation in that opening: the body decrypted in place under the key found
// for the header, and the dossier read from it; the plaintext is wiped on return.
Resultat<Dossier> dechiffrer_avec_cle(std::span<uint8_t> fichier, const EnteteCoffre& entete, const CleDossier& cle);

// The file's bytes for the dossier sealed under the key with the nonce. `taille_prevue`, the
// expected length of the JSON text when the caller knows it (the size of the file it replaces),
// spares the growing of the text buffer.
std::vector<uint8_t> chiffrer_dossier(const Dossier& dossier, const CleDossier& cle, const Nonce& nonce,
                                      std::size_t taille_prevue = 0);

// The same built in a zone kept from one save to the next: the zone is wiped of its last use,
// the JSON text written straight into it after room for the header, encrypted where it lies and
// followed by the tag. On return the zone holds the file's bytes (returned) and no plaintext;
// should the writing fail (no memory), it is wiped and the exception passed on.
std::span<const uint8_t> chiffrer_dossier_dans(ZoneSecrete& zone, const Dossier& dossier, const CleDossier& cle,
                                               const Nonce& nonce, std::size_t taille_prevue = 0);

// Whether the bytes are well-formed UTF-8.
bool est_utf8_valide(std::span<const uint8_t> octets);
