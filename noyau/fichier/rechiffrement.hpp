#pragma once
// The record of a change of code not yet carried to every backup. A change of code rewrites the
// dossier under the new key, then seals each backup again; a change stopped between the two (the
// program killed, the machine stopped) would leave backups that open with the old code for ever,
// never re-encrypted nor rotated, since nothing would tell them from another dossier's. The
// record, written beside the dossier before it is rewritten and removed once the backups are
// done, lets the next opening with the new code finish the work.
//
// Layout (little-endian, no padding):
//   0  magic "KAVELRCH" 8 | 8 version u16 | 10 n u16
//   12 n replaced keys' marks, 44 bytes each: memory KiB u32, passes u32, lanes u32, salt 16,
//      verifier 16 (what the header of every file sealed under that key shows anyway)
//   12+44n CRC-32 of the bytes before it
//   16+44n a dossier-file seal under the new key whose plaintext is the n replaced keys, 76 bytes
//      each: the mark again, then the 32 bytes of the key
// The clear marks tell, without any code, whether the dossier itself is still under a replaced
// key (the change never reached it). The replaced keys open only with the new one: whoever holds
// the new code may open every backup anyway once they are re-encrypted, and nobody else learns
// anything. Neither code is kept.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "noyau/base/resultat.hpp"
#include "noyau/fichier/coffre.hpp"

inline constexpr std::array<uint8_t, 8> MAGIQUE_RECHIFFREMENT = {'K', 'A', 'V', 'E', 'L', 'R', 'C', 'H'};
inline constexpr uint16_t VERSION_RECHIFFREMENT = 1;
inline constexpr std::size_t TAILLE_EMPREINTE_CLE = 44;

// What the header of a file shows of the key it was sealed under: its costs, salt and verifier.
struct EmpreinteCle {
  ParametresDerivation parametres{};
  Sel sel{};
  std::array<uint8_t, 16> temoin{};
  friend bool operator==(const EmpreinteCle& a, const EmpreinteCle& b) {
    return a.parametres.cout_memoire_kio == b.parametres.cout_memoire_kio &&
           a.parametres.cout_temps == b.parametres.cout_temps &&
           a.parametres.parallelisme == b.parametres.parallelisme && a.sel == b.sel && a.temoin == b.temoin;
  }
};

EmpreinteCle empreinte_cle(const CleDossier& cle);

// The mark of the key the file (its first TAILLE_MIN_COFFRE bytes are enough) was sealed under,
// when its header reads.
Resultat<EmpreinteCle, ErreurCoffre> empreinte_du_fichier(std::span<const uint8_t> fichier);

// The record's bytes: the replaced keys, sealed under the new key with the nonce.
std::vector<uint8_t> ecrire_rechiffrement(std::span<const CleDossier> anciennes, const CleDossier& nouvelle,
                                          const Nonce& nonce);

// The marks of the replaced keys, read without any key; FichierAbime when the record is damaged,
// PasUnDossier when it is not one.
Resultat<std::vector<EmpreinteCle>, ErreurCoffre> lire_empreintes_rechiffrement(std::span<const uint8_t> octets);

// The replaced keys, when the record was sealed under `cle` (CodeIncorrect otherwise).
Resultat<std::vector<CleDossier>, ErreurCoffre> ouvrir_rechiffrement(std::span<const uint8_t> octets,
                                                                     const CleDossier& cle);
