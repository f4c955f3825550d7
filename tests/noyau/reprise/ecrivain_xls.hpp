#pragma once
// A writer of older workbooks for tests: BIFF8 records laid out exactly as a test asks (a
// text cut across continuation records, a password record...) in a compound file whose
// sectors a test can then damage.
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace essai_xls {

inline void u8(std::string& d, uint32_t v) { d.push_back(static_cast<char>(v)); }
inline void u16(std::string& d, uint32_t v) { u8(d, v & 0xFF), u8(d, (v >> 8) & 0xFF); }
inline void u32(std::string& d, uint32_t v) { u16(d, v & 0xFFFF), u16(d, v >> 16); }
inline void f64(std::string& d, double x) {
  uint64_t b;
  std::memcpy(&b, &x, 8);
  u32(d, static_cast<uint32_t>(b)), u32(d, static_cast<uint32_t>(b >> 32));
}

// Characters of a text: one byte each (U+0000 to U+00FF) or UTF-16 units.
inline std::string caracteres(std::u16string_view t, bool larges) {
  std::string d;
  for (const char16_t c : t) larges ? u16(d, c) : u8(d, c);
  return d;
}

// A text with a 16-bit length and its option byte.
inline std::string chaine(std::u16string_view t, bool larges = false) {
  std::string d;
  u16(d, static_cast<uint32_t>(t.size())), u8(d, larges ? 1 : 0);
  return d + caracteres(t, larges);
}

struct Enr {
  uint16_t type;
  std::string donnees;
};

enum : uint16_t {
  FORMULA = 0x0006, EOF_ = 0x000A, DATEMODE = 0x0022, FILEPASS = 0x002F, CONTINUE = 0x003C,
  BOUNDSHEET8 = 0x0085, MULRK = 0x00BD, MULBLANK = 0x00BE, RSTRING = 0x00D6, XF = 0x00E0, SST = 0x00FC,
  LABELSST = 0x00FD, BLANK = 0x0201, NUMBER = 0x0203, LABEL = 0x0204, BOOLERR = 0x0205, STRING = 0x0207,
  RK = 0x027E, FORMAT = 0x041E, BOF = 0x0809,
};

inline Enr bof(uint16_t genre, uint16_t version = 0x0600) {
  std::string d;
  u16(d, version), u16(d, genre), u16(d, 0), u16(d, 1997), u32(d, 0), u32(d, 6);
  return {BOF, d};
}

// The row, column and cell format that start every cell record.
inline std::string debut_cellule(uint16_t ligne, uint16_t colonne, uint16_t xf = 0) {
  std::string d;
  u16(d, ligne), u16(d, colonne), u16(d, xf);
  return d;
}

inline Enr nombre(uint16_t l, uint16_t c, double x, uint16_t xf = 0) {
  std::string d = debut_cellule(l, c, xf);
  f64(d, x);
  return {NUMBER, d};
}

inline Enr rk(uint16_t l, uint16_t c, uint32_t valeur, uint16_t xf = 0) {
  std::string d = debut_cellule(l, c, xf);
  u32(d, valeur);
  return {RK, d};
}

// A formula whose cached result is a number, or special (`genre` 0 text, 1 boolean, 2 error,
// 3 empty text; `octet` the boolean or the error).
inline Enr formule(uint16_t l, uint16_t c, double x, uint16_t xf = 0) {
  std::string d = debut_cellule(l, c, xf);
  f64(d, x), u16(d, 0), u32(d, 0), u16(d, 0);
  return {FORMULA, d};
}
inline Enr formule_speciale(uint16_t l, uint16_t c, uint8_t genre, uint8_t octet = 0) {
  std::string d = debut_cellule(l, c);
  u8(d, genre), u8(d, 0), u8(d, octet), u8(d, 0), u8(d, 0), u8(d, 0), u16(d, 0xFFFF), u16(d, 0), u32(d, 0), u16(d, 0);
  return {FORMULA, d};
}

struct Feuille {
  std::string nom;  // Latin-1 characters
  uint8_t etat = 0;
  std::vector<Enr> enregistrements;
  bool sans_fin = false;  // the substream stops without its EOF record
};

inline void ecrire_enr(std::string& flux, const Enr& e) {
  u16(flux, e.type), u16(flux, static_cast<uint32_t>(e.donnees.size()));
  flux += e.donnees;
}

// The workbook stream: the globals (BOF, the given records, one BOUNDSHEET8 per sheet, EOF),
// then each sheet's substream.
inline std::string flux(const std::vector<Enr>& globaux, const std::vector<Feuille>& feuilles) {
  std::string debut;
  ecrire_enr(debut, bof(0x0005));
  for (const auto& e : globaux) ecrire_enr(debut, e);
  std::vector<std::size_t> positions;
  for (const auto& f : feuilles) {
    positions.push_back(debut.size() + 4);
    std::string d;
    u32(d, 0), u8(d, f.etat), u8(d, 0), u8(d, static_cast<uint32_t>(f.nom.size())), u8(d, 0);
    d += f.nom;
    ecrire_enr(debut, {BOUNDSHEET8, d});
  }
  ecrire_enr(debut, {EOF_, ""});
  for (std::size_t i = 0; i < feuilles.size(); ++i) {
    const uint32_t p = static_cast<uint32_t>(debut.size());
    for (int k = 0; k < 4; ++k) debut[positions[i] + static_cast<std::size_t>(k)] = static_cast<char>(p >> (8 * k));
    ecrire_enr(debut, bof(0x0010));
    for (const auto& e : feuilles[i].enregistrements) ecrire_enr(debut, e);
    if (!feuilles[i].sans_fin) ecrire_enr(debut, {EOF_, ""});
  }
  return debut;
}

// Compound file: 512-byte sectors, one allocation-table sector (sector 0), so at most 128
// sectors. A stream of 4096 bytes or more takes sectors from 2 on (3 with `difat_separe`,
// which lists the table sector in a separate DIFAT sector 1 instead of the header); a smaller
// one sits in the mini stream.
constexpr uint32_t LIBRE = 0xFFFFFFFF, FIN = 0xFFFFFFFE, TABLE = 0xFFFFFFFD, DIFAT = 0xFFFFFFFC;

inline std::size_t position_secteur(uint32_t n) { return (std::size_t{n} + 1) * 512; }

inline std::vector<uint8_t> compose(const std::string& donnees, std::string_view nom_flux = "Workbook",
                                    bool difat_separe = false) {
  const bool mini = donnees.size() < 4096;
  const uint32_t secteur_rep = difat_separe ? 2 : 1;
  uint32_t suivant = secteur_rep + 1;
  std::vector<std::string> secteurs(suivant);
  std::vector<uint32_t> table(128, LIBRE);
  table[0] = TABLE;
  if (difat_separe) table[1] = DIFAT;
  table[secteur_rep] = FIN;
  const auto chaine = [&](const std::string& octets) {
    const uint32_t debut = suivant;
    const std::size_t n = (octets.size() + 511) / 512;
    for (std::size_t k = 0; k < n; ++k) {
      std::string s = octets.substr(k * 512, 512);
      s.resize(512, '\0');
      secteurs.push_back(s);
      table[suivant] = (k + 1 < n) ? suivant + 1 : FIN;
      ++suivant;
    }
    return n ? debut : FIN;
  };
  uint32_t debut_flux = FIN, debut_mini_flux = FIN, debut_mini_table = FIN;
  uint32_t taille_mini_flux = 0;
  if (mini) {
    const std::size_t n = (donnees.size() + 63) / 64;
    std::string mini_flux = donnees;
    mini_flux.resize(n * 64, '\0');
    std::string mini_table;
    for (std::size_t k = 0; k < 128; ++k) u32(mini_table, k < n ? (k + 1 < n ? static_cast<uint32_t>(k + 1) : FIN) : LIBRE);
    debut_mini_table = chaine(mini_table);
    debut_mini_flux = chaine(mini_flux);
    taille_mini_flux = static_cast<uint32_t>(mini_flux.size());
    debut_flux = donnees.empty() ? FIN : 0;
  } else {
    debut_flux = chaine(donnees);
  }
  // The directory: the root entry, the stream, two empty entries.
  const auto entree = [](std::u16string_view nom, uint8_t type, uint32_t enfant, uint32_t debut, uint32_t taille) {
    std::string e;
    for (std::size_t k = 0; k < 32; ++k) u16(e, k < nom.size() ? nom[k] : 0);
    u16(e, nom.empty() ? 0 : static_cast<uint32_t>(2 * (nom.size() + 1)));
    u8(e, type), u8(e, 1);
    u32(e, LIBRE), u32(e, LIBRE), u32(e, enfant);
    e.append(16 + 4 + 16, '\0');
    u32(e, debut), u32(e, taille), u32(e, 0);
    return e;
  };
  std::u16string nom16(nom_flux.begin(), nom_flux.end());
  std::string rep = entree(u"Root Entry", 5, 1, debut_mini_flux, taille_mini_flux);
  rep += entree(nom16, 2, LIBRE, debut_flux, static_cast<uint32_t>(donnees.size()));
  rep += entree(u"", 0, LIBRE, LIBRE, 0) + entree(u"", 0, LIBRE, LIBRE, 0);
  secteurs[secteur_rep] = rep;
  if (difat_separe) {
    std::string d;
    u32(d, 0);
    for (int k = 1; k < 127; ++k) u32(d, LIBRE);
    u32(d, FIN);
    secteurs[1] = d;
  }
  std::string t;
  for (const uint32_t v : table) u32(t, v);
  secteurs[0] = t;

  std::string entete("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
  entete.append(16, '\0');
  u16(entete, 0x3E), u16(entete, 3), u16(entete, 0xFFFE), u16(entete, 9), u16(entete, 6);
  entete.append(6, '\0');
  u32(entete, 0), u32(entete, 1), u32(entete, secteur_rep), u32(entete, 0), u32(entete, 4096);
  u32(entete, debut_mini_table), u32(entete, mini ? 1 : 0);
  u32(entete, difat_separe ? 1 : FIN), u32(entete, difat_separe ? 1 : 0);
  u32(entete, difat_separe ? LIBRE : 0);
  for (int k = 1; k < 109; ++k) u32(entete, LIBRE);
  std::vector<uint8_t> o(entete.begin(), entete.end());
  for (const auto& s : secteurs) o.insert(o.end(), s.begin(), s.end());
  return o;
}

inline void ecrire_u32(std::vector<uint8_t>& o, std::size_t position, uint32_t v) {
  for (int k = 0; k < 4; ++k) o[position + static_cast<std::size_t>(k)] = static_cast<uint8_t>(v >> (8 * k));
}

}  // namespace essai_xls
