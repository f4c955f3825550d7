#pragma once
// The stored JSON form of a whole dossier: the text every dossier file and backup holds.
//
// The writer appends one compact line (members in their stored order, skip rules applied,
// maps in key order) straight into the caller's buffer; the reader builds the records straight
// from the text. Neither goes through a tree of JSON values.
#include <cstddef>
#include <string>
#include <string_view>

#include "noyau/modele/modele.hpp"
#include "noyau/base/resultat.hpp"
#include "noyau/base/secret.hpp"

// Appends the stored text of the dossier. Writing cannot fail, and whatever is in memory the
// text reads back with `lire_dossier_json`: a non-finite number is written as 0.0 and a text
// that is not well-formed UTF-8 has each ill-formed sequence written as U+FFFD.
void ecrire_dossier_json(const Dossier& dossier, std::string& sortie);
// The same into a buffer that wipes what it held (the decrypted form of a dossier file);
// every intermediate buffer of the writer is wiped too.
void ecrire_dossier_json(const Dossier& dossier, TexteSecret& sortie);
// The same straight into a zone, after what it holds: no buffer in between (the save writes
// the text where it is then sealed).
void ecrire_dossier_json(const Dossier& dossier, ZoneSecrete& sortie);

// Reads one dossier from `position` on (after optional blanks) and, on success, leaves
// `position` right after its closing bracket; what follows is the caller's to check. A
// refusal gives the message and its place ("... at line L column C") and leaves `position`
// as it was; no part of the dossier read so far is kept.
//
// A large text is read in parts side by side on the computation threads (its lists, cut at
// element boundaries): the dossier read and any refusal's message are exactly those of the
// reading in one pass, which a text that cannot be cut so falls back on.
Resultat<Dossier> lire_dossier_json(std::string_view texte, std::size_t& position);

// The reading in one pass, on the calling thread.
Resultat<Dossier> lire_dossier_json_sequentiel(std::string_view texte, std::size_t& position);
// The reading in parts whatever the text's size, each list cut into parts of about
// `octets_par_tranche` bytes (0: parts sized for the threads, none under
// `OCTETS_MIN_PAR_TRANCHE`).
inline constexpr std::size_t OCTETS_MIN_PAR_TRANCHE = std::size_t{1} << 18;
Resultat<Dossier> lire_dossier_json_en_parties(std::string_view texte, std::size_t& position,
                                               std::size_t octets_par_tranche);
