#pragma once
// Random bytes from the system's cryptographic generator, for salts and nonces. When no source
// answers the program stops: a weak salt or a repeated nonce would be worse than no file.
#include <cstddef>
#include <cstdint>

#include "noyau/fichier/coffre.hpp"

// Fills the buffer, or stops the program with "générateur aléatoire du système".
void remplir_aleatoire(uint8_t* octets, std::size_t n);

// 16 random bytes: the salt of a new key.
Sel octets_aleatoires();
// 24 random bytes: the nonce of one sealing.
Nonce generer_nonce();
