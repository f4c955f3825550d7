#pragma once
// The compound file that holds an older workbook: a small file system of sectors chained by
// an allocation table, with a directory of named streams. Only reading one stream of the root
// storage is needed.
//
// A reader of our own rather than a library: the one stream wanted is read in about two hundred
// lines, every read checked against the bytes held, every chain bounded by the number of
// sectors so that a looping chain stops, with no further dependency for the Windows build.
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

// The bytes of the stream named `nom` (compared without case, ASCII) among the root storage's
// entries, or nothing when the bytes are not a compound file, the stream is missing, its
// chain is broken or it holds more than `max` bytes.
std::optional<std::vector<uint8_t>> lire_flux_compose(std::span<const uint8_t> fichier, std::string_view nom,
                                                      uint64_t max);
