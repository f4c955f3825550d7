/*
 * Extracts one named stream from a compound file already held in memory. Opening checks the
 * header, then loads the allocation table, the directory and finally the mini stream with its own
 * table. That order matters, since each step follows chains through what the previous one stored.
 * A lookup then finds the name in the directory and follows its chain, and a broken structure ends
 * in an empty result instead of an exception.
 */
#include "noyau/reprise/fichier_compose.hpp"

#include <algorithm>
#include <array>
#include <cstring>

namespace {

constexpr std::array<uint8_t, 8> SIGNATURE = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
constexpr uint32_t FIN_CHAINE = 0xFFFFFFFE;
constexpr uint32_t SECTEUR_MAX = 0xFFFFFFFA;  // larger numbers are markers, not sectors
constexpr uint32_t AUCUNE_ENTREE = 0xFFFFFFFF;
constexpr std::size_t TAILLE_ENTREE = 128;

// Little-endian: bytes 09 00 give 9. The index is not checked here, so callers first make sure the
// bytes exist.
uint16_t u16(std::span<const uint8_t> o, std::size_t i) { return static_cast<uint16_t>(o[i] | (o[i + 1] << 8)); }
uint32_t u32(std::span<const uint8_t> o, std::size_t i) {
  // Each byte is widened before its shift; a plain int shifted by 24 could reach the sign bit.
  return uint32_t{o[i]} | (uint32_t{o[i + 1]} << 8) | (uint32_t{o[i + 2]} << 16) | (uint32_t{o[i + 3]} << 24);
}

class FichierCompose {
 public:
  // Keeps a view, not a copy: the file's bytes must outlive this object.
  explicit FichierCompose(std::span<const uint8_t> f) : f_(f) {}

  // Must have returned true before `flux` is called, which reads directory entry 0 without
  // checking that it exists.
  bool ouvrir() {
    // The 512-byte minimum covers every fixed header offset read later: the last table number
    // starts at 76 + 4 × 108 = 508 and ends at 512.
    if (f_.size() < 512 || std::memcmp(f_.data(), SIGNATURE.data(), SIGNATURE.size()) != 0) return false;
    const uint16_t decalage = u16(f_, 30);
    // Sectors are 512 bytes (1 << 9) or 4096 bytes (1 << 12).
    if (decalage != 9 && decalage != 12) return false;
    taille_secteur_ = std::size_t{1} << decalage;
    version3_ = u16(f_, 26) == 3;
    const uint16_t decalage_mini = u16(f_, 32);
    if (decalage_mini > 9) return false;
    taille_mini_ = std::size_t{1} << decalage_mini;
    seuil_mini_ = u32(f_, 56);
    // Every sector the file can hold: no chain is longer, no table larger.
    nb_secteurs_ = (f_.size() + taille_secteur_ - 1) / taille_secteur_ - 1;
    if (!lire_table()) return false;
    // The header gives no length used here for the directory, so its chain is followed to the end
    // marker.
    const auto repertoire = chaine(u32(f_, 48), UINT64_MAX, false);
    if (!repertoire) return false;
    repertoire_ = std::move(*repertoire);
    if (repertoire_.size() < TAILLE_ENTREE) return false;
    // The root entry's stream is the mini stream; the mini table is a chain of the main one.
    const uint64_t taille_mini_flux = taille_entree(0);
    // A mini stream or mini table that cannot be read does not fail the opening: streams at or
    // above the threshold remain readable through the main table.
    if (auto m = chaine(u32(repertoire_, 116), taille_mini_flux, false)) mini_flux_ = std::move(*m);
    if (auto t = chaine(u32(f_, 60), UINT64_MAX, false)) {
      mini_table_.resize(t->size() / 4);
      for (std::size_t i = 0; i < mini_table_.size(); ++i) mini_table_[i] = u32(*t, 4 * i);
    }
    return true;
  }

  std::optional<std::vector<uint8_t>> flux(std::string_view nom, uint64_t max) const {
    const auto e = chercher(nom);
    if (!e) return std::nullopt;
    const uint64_t taille = taille_entree(*e);
    // Refused on the declared size, before a single byte of the stream is copied.
    if (taille > max) return std::nullopt;
    const uint32_t debut = u32(repertoire_, *e * TAILLE_ENTREE + 116);
    // With a threshold of 4096, a stream of 4095 bytes goes through the mini table and one of 4096
    // through the main one.
    return chaine(debut, taille, taille < seuil_mini_);
  }

 private:
  // The allocation table: its sectors are listed in the header, then in a chain of further
  // sectors (each ending with the number of the next one).
  bool lire_table() {
    // Capped by what the file can hold, so an inflated count in the header cannot enlarge the
    // list.
    const uint64_t nb_table = std::min<uint64_t>(u32(f_, 44), nb_secteurs_);
    std::vector<uint32_t> secteurs_table;
    for (std::size_t i = 0; i < 109 && secteurs_table.size() < nb_table; ++i) {
      const uint32_t s = u32(f_, 76 + 4 * i);
      if (s > SECTEUR_MAX) break;
      secteurs_table.push_back(s);
    }
    uint32_t suivant = u32(f_, 68);
    // The last slot of each further sector is the link: 512 bytes give 127 table numbers and one
    // link.
    const std::size_t par_secteur = taille_secteur_ / 4 - 1;
    std::vector<bool> vus(static_cast<std::size_t>(nb_secteurs_), false);
    while (secteurs_table.size() < nb_table && suivant <= SECTEUR_MAX) {
      // A sector visited twice: the chain loops.
      if (suivant >= vus.size() || vus[suivant]) return false;
      vus[suivant] = true;
      const auto s = secteur(suivant);
      if (s.size() < taille_secteur_) return false;
      for (std::size_t i = 0; i < par_secteur && secteurs_table.size() < nb_table; ++i) {
        const uint32_t n = u32(s, 4 * i);
        if (n > SECTEUR_MAX) continue;
        secteurs_table.push_back(n);
      }
      suivant = u32(s, 4 * par_secteur);
    }
    table_.reserve(secteurs_table.size() * (taille_secteur_ / 4));
    for (const uint32_t n : secteurs_table) {
      const auto s = secteur(n);
      // A missing or short table sector fails the whole reading. Skipping it would shift the
      // entries after it, and entry n must describe sector n.
      if (s.size() < taille_secteur_) return false;
      for (std::size_t i = 0; i < taille_secteur_ / 4; ++i) table_.push_back(u32(s, 4 * i));
    }
    return !table_.empty();
  }

  // A sector's bytes; the last sector of a file may be cut short.
  std::span<const uint8_t> secteur(uint32_t n) const {
    // The header takes the place of one sector, hence the + 1: with 512-byte sectors, sector 0
    // starts at byte 512. The 64-bit sum cannot wrap for large sector numbers.
    const uint64_t debut = (uint64_t{n} + 1) * taille_secteur_;
    if (debut >= f_.size()) return {};
    return f_.subspan(static_cast<std::size_t>(debut),
                      static_cast<std::size_t>(std::min<uint64_t>(taille_secteur_, f_.size() - debut)));
  }

  // The bytes of a chain, cut at `taille`. A chain that loops or leaves the file fails.
  std::optional<std::vector<uint8_t>> chaine(uint32_t debut, uint64_t taille, bool mini) const {
    const std::vector<uint32_t>& table = mini ? mini_table_ : table_;
    const std::size_t t = mini ? taille_mini_ : taille_secteur_;
    std::vector<uint8_t> octets;
    if (taille != UINT64_MAX) octets.reserve(static_cast<std::size_t>(std::min<uint64_t>(taille, f_.size())));
    // A sector met twice: the chain loops.
    std::vector<bool> vus(table.size(), false);
    uint32_t n = debut;
    // When the size is known, the loop stops once enough bytes are held, without requiring the end
    // marker. A size of zero yields an empty stream whatever the first sector.
    while (n != FIN_CHAINE && octets.size() < taille) {
      if (n > SECTEUR_MAX || n >= table.size() || vus[n]) return std::nullopt;
      vus[n] = true;
      std::span<const uint8_t> s;
      if (mini) {
        const uint64_t d = uint64_t{n} * t;
        if (d + t > mini_flux_.size()) return std::nullopt;
        s = std::span<const uint8_t>(mini_flux_).subspan(static_cast<std::size_t>(d), t);
      } else {
        s = secteur(n);
        if (s.empty()) return std::nullopt;
      }
      // A 1000-byte stream on 512-byte sectors takes 512 bytes, then 488.
      const std::size_t voulu = static_cast<std::size_t>(std::min<uint64_t>(s.size(), taille - octets.size()));
      octets.insert(octets.end(), s.begin(), s.begin() + static_cast<std::ptrdiff_t>(voulu));
      n = table[n];
    }
    // A chain that ends too early is refused, never returned truncated.
    if (taille != UINT64_MAX && octets.size() < taille) return std::nullopt;
    return octets;
  }

  uint64_t taille_entree(std::size_t e) const {
    const std::size_t i = e * TAILLE_ENTREE + 120;
    uint64_t t = u32(repertoire_, i);
    // Version 3 files may leave garbage in the high half.
    if (!version3_) t |= uint64_t{u32(repertoire_, i + 4)} << 32;
    return t;
  }

  bool nom_est(std::size_t e, std::string_view nom) const {
    const std::size_t i = e * TAILLE_ENTREE;
    const uint16_t longueur = u16(repertoire_, i + 64);  // in bytes, the final zero included
    // Names are stored on two bytes per character: an eight-letter name must announce 2 × (8 + 1)
    // = 18.
    if (longueur != 2 * (nom.size() + 1)) return false;
    for (std::size_t k = 0; k < nom.size(); ++k) {
      const uint16_t c = u16(repertoire_, i + 2 * k);
      const auto minus = [](uint16_t x) { return (x >= 'A' && x <= 'Z') ? static_cast<uint16_t>(x + 32) : x; };
      if (minus(c) != minus(static_cast<uint8_t>(nom[k]))) return false;
    }
    return true;
  }

  // The stream among the root's children: a walk of the tree of siblings, each entry visited
  // at most once.
  std::optional<std::size_t> chercher(std::string_view nom) const {
    const std::size_t nb = repertoire_.size() / TAILLE_ENTREE;
    std::vector<bool> vus(nb, false);
    std::vector<uint32_t> pile{u32(repertoire_, 76)};
    while (!pile.empty()) {
      const uint32_t e = pile.back();
      pile.pop_back();
      if (e == AUCUNE_ENTREE || e >= nb || vus[e]) continue;
      vus[e] = true;
      const std::size_t i = e * TAILLE_ENTREE;
      // Type 2 marks a stream. For other entries only the two siblings are followed, not their
      // children, so a stream of the same name inside a sub-storage is not found. Both sides are
      // pushed, so the search does not depend on the tree being sorted.
      if (repertoire_[i + 66] == 2 && nom_est(e, nom)) return e;
      pile.push_back(u32(repertoire_, i + 68));
      pile.push_back(u32(repertoire_, i + 72));
    }
    return std::nullopt;
  }

  std::span<const uint8_t> f_;
  std::size_t taille_secteur_ = 512;
  std::size_t taille_mini_ = 64;
  uint64_t seuil_mini_ = 4096;
  uint64_t nb_secteurs_ = 0;
  bool version3_ = true;
  std::vector<uint32_t> table_;
  std::vector<uint32_t> mini_table_;
  std::vector<uint8_t> repertoire_;
  std::vector<uint8_t> mini_flux_;
};

}  // namespace

std::optional<std::vector<uint8_t>> lire_flux_compose(std::span<const uint8_t> fichier, std::string_view nom,
                                                      uint64_t max) {
  FichierCompose f(fichier);
  if (!f.ouvrir()) return std::nullopt;
  return f.flux(nom, max);
}
