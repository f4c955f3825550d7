/*
 * Converts a Dossier to JSON text and back. To write, one function per record type drives an
 * Ecrivain, which fills a window of memory lent by a sink and asks the sink for a new window when
 * the current one is full; the output is first given room from an estimate of the length. To read,
 * each record has a table of member names, and the index of the name met selects the field to
 * fill. A large text first has its lists cut into parts read on several threads and joined; the
 * ordinary reading then runs over the whole dossier and takes a joined list only where its opening
 * bracket matches. The writer's literals, the name tables and the switch cases describe the same
 * format, so they have to change together.
 */
#include "noyau/modele/json.hpp"

#include <sodium.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <iterator>
#include <utility>
#include <vector>

#include "noyau/base/ouvriers.hpp"
#include "noyau/modele/json_lecteur.hpp"
#include "noyau/modele/json_nombres.hpp"
#include "noyau/texte/unicode.hpp"

// =============================================================================================
// Writing
// =============================================================================================

namespace {

// Byte classes for writing a text: 0 written as it is, 1 escaped, 2 part of a multi-byte
// character (checked, so that an ill-formed text still gives a readable string).
struct ClassesEcriture {
  uint8_t c[256];
  // Filled at compile time. Bytes 0x20 to 0x7F other than the quote and the backslash keep class
  // 0, so 0x7F is written as it is.
  constexpr ClassesEcriture() : c{} {
    for (int i = 0; i < 0x20; ++i) c[i] = 1;
    c[static_cast<int>('"')] = 1;
    c[static_cast<int>('\\')] = 1;
    for (int i = 0x80; i < 0x100; ++i) c[i] = 2;
  }
};
constexpr ClassesEcriture CLASSES_ECRITURE;

// The two digits of a value v from 0 to 99 stand at offset 2 * v: 7 gives offset 14 and "07". A
// value of 100 or more would read past the digits.
constexpr char PAIRES[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Where the writer's text goes. The writer fills a window of memory [debut, fin) directly;
// when the window is full, the sink takes what was written and opens a new one.
//
// A string (std::string, TexteSecret): a buffer of the writer's own, handed over in large
// pieces and wiped once the writing is done.
template <class S>
class VersChaine {
 public:
  // 16384 bytes. It has to be at least as large as any size given to Ecrivain::place, because
  // vider always offers the whole buffer and ignores the size asked for. Longer texts go through
  // Ecrivain::copier, which splits them.
  static constexpr std::size_t TAILLE = 1 << 14;
  explicit VersChaine(S& s) : s_(s) {}
  // The Ecrivain keeps pointers into tampon_; a copied sink would have another buffer while those
  // pointers still led to the first.
  VersChaine(const VersChaine&) = delete;
  VersChaine& operator=(const VersChaine&) = delete;
  // The whole buffer is wiped and not only the current window, since text from earlier, fuller
  // windows remains beyond the current write position. sodium_memzero is used because a plain
  // memset on a dying object may be optimised away.
  ~VersChaine() { sodium_memzero(tampon_, sizeof tampon_); }
  char* debut() { return tampon_; }
  char* fin() { return tampon_ + TAILLE; }
  // Hands over [debut, p); the new window is the whole buffer (no piece asks for more).
  char* vider(char* p, std::size_t, char*& fin) {
    s_.append(tampon_, static_cast<std::size_t>(p - tampon_));
    fin = tampon_ + TAILLE;
    return tampon_;
  }
  // Hands over the last, partly filled window; without this call the end of the text would stay in
  // tampon_.
  void terminer(char* p) { s_.append(tampon_, static_cast<std::size_t>(p - tampon_)); }
  // After a failure the current window is dropped, while the pieces vider already handed over stay
  // in the string.
  void abandonner(char*) {}

 private:
  S& s_;
  char tampon_[TAILLE];
};

// A zone: the text goes straight into it, after what it already holds, with no copy on the
// way; a full zone grows.
class VersZone {
 public:
  explicit VersZone(ZoneSecrete& z) : z_(z) {}
  // Writing starts after the bytes the zone already counts, so existing content is kept and the
  // new text is appended.
  char* debut() { return base() + z_.size(); }
  char* fin() { return base() + z_.capacite(); }
  char* vider(char* p, std::size_t n, char*& fin) {
    // The bytes written so far count before the zone moves, so that they are carried over
    // (and wiped with the old mapping).
    z_.redimensionner(static_cast<std::size_t>(p - base()));
    // Grows by at least what is asked, otherwise by a quarter of the size plus 4096: a zone
    // holding 40000 bytes asks for 14096 more. Growth in proportion to the size keeps the number
    // of moves low on a long text.
    z_.reserver(z_.size() + std::max(n, z_.size() / 4 + 4096));
    // Both ends of the window are computed again from base(), as the zone may have moved while
    // growing and the old pointers would then be stale.
    fin = base() + z_.capacite();
    return base() + z_.size();
  }
  // The writer stores bytes behind the zone's back, so its size is only brought up to date here
  // and in vider.
  void terminer(char* p) { z_.redimensionner(static_cast<std::size_t>(p - base())); }
  // On a failure half-way, what was written still counts, so that the next wipe reaches it.
  void abandonner(char* p) { terminer(p); }

 private:
  char* base() { return reinterpret_cast<char*>(z_.data()); }
  ZoneSecrete& z_;
};

// The write position p_ stays within the sink's window, at or before fin_. Methods that store
// bytes directly call place first with an upper bound of what they write; texts of unbounded
// length go through copier. A new method has to follow one of these two ways.
template <class Puits>
class Ecrivain {
 public:
  template <class S>
  explicit Ecrivain(S& sortie) : puits_(sortie), p_(puits_.debut()), fin_(puits_.fin()) {}
  Ecrivain(const Ecrivain&) = delete;
  Ecrivain& operator=(const Ecrivain&) = delete;
  // termine_ is still false when an exception cut the writing short, and the sink then settles
  // what was written. date_ is wiped over its capacity because clear() leaves the characters of
  // earlier, longer dates in memory.
  ~Ecrivain() {
    if (!termine_) puits_.abandonner(p_);
    if (date_.capacity() != 0) sodium_memzero(date_.data(), date_.capacity());
  }
  // To be called once, after the last write. The flag is set after the sink's own terminer, so an
  // exception thrown there still leads the destructor to abandonner.
  void terminer() {
    puits_.terminer(p_);
    termine_ = true;
  }

  void car(char c) {
    place(1);
    *p_++ = c;
  }
  // Literal pieces: their size is known here, so the copy compiles to a few moves.
  template <std::size_t N>
  void lit(const char (&s)[N]) {
    // N counts the literal's terminating zero, which must not reach the text: "null" has N = 5 and
    // 4 bytes are copied.
    place(N - 1);
    std::memcpy(p_, s, N - 1);
    p_ += N - 1;
  }
  void u32(uint32_t v) {
    // 20 characters hold any 64-bit integer in decimal, sign included: both 18446744073709551615
    // and -9223372036854775808 take exactly 20. A uint32_t needs 10 at most.
    place(20);
    p_ += formater_u64(v, p_);
  }
  void i32(int32_t v) {
    place(20);
    p_ += formater_i64(v, p_);
  }
  void f64(double v) {
    // The formatter writes straight into the window and returns the length used, so the room for
    // its longest result has to be there beforehand.
    place(TAILLE_F64_JSON);
    p_ += formater_f64_json(v, p_);
  }
  void booleen(bool v) {
    if (v) {
      lit("true");
    } else {
      lit("false");
    }
  }
  // Writes a quoted ISO date. For years 0 to 9999 it fills 12 bytes in place: 2024-03-07 takes the
  // pairs at offsets 2 * 20, 2 * 24, 2 * 3 and 2 * 7 of PAIRES, giving "20", "24", "03" and "07"
  // around the two hyphens.
  void date(Date d) {
    const Amj j = d.amj();
    if (j.annee < 0 || j.annee > 9999) {
      // Years of other than four digits keep the calendar's own written form.
      date_.clear();
      // date_ is a member so that its storage serves again for the next such date; the destructor
      // wipes it.
      ecrire_date_iso(date_, d);
      place(date_.size() + 2);
      *p_++ = '"';
      std::memcpy(p_, date_.data(), date_.size());
      p_ += date_.size();
      *p_++ = '"';
      return;
    }
    // Ten characters of date and two quotes. The fixed offsets below fill all 12 bytes, so p_
    // moves once at the end.
    place(12);
    const auto annee = static_cast<unsigned>(j.annee);
    p_[0] = '"';
    std::memcpy(p_ + 1, PAIRES + 2 * (annee / 100), 2);
    std::memcpy(p_ + 3, PAIRES + 2 * (annee % 100), 2);
    p_[5] = '-';
    std::memcpy(p_ + 6, PAIRES + 2 * j.mois, 2);
    p_[8] = '-';
    std::memcpy(p_ + 9, PAIRES + 2 * j.jour, 2);
    p_[11] = '"';
    p_ += 12;
  }
  template <class E>
  void variante(E e) {
    // An out-of-range value cannot come from the model; write the first name rather than
    // read outside the table.
    const auto& noms = NomsVariantes<E>::noms;
    // The enumerator's numeric value is its index in the table of names, and lire_enum casts the
    // index back. The order of the enumerators and that of the names therefore have to agree.
    const std::size_t i = static_cast<std::size_t>(e);
    const std::string_view nom = noms[i < noms.size() ? i : 0];
    // The name is copied without escaping, unlike in texte, so the tables of names must hold no
    // quote, backslash or control character.
    place(nom.size() + 2);
    *p_++ = '"';
    std::memcpy(p_, nom.data(), nom.size());
    p_ += nom.size();
    *p_++ = '"';
  }

  // Alternates between runs of plain bytes, copied in one go, and single characters needing care.
  // For the three characters a"b it copies a, writes a backslash and a quote, then copies b. An
  // empty text gives two quotes.
  void texte(std::string_view t) {
    car('"');
    const auto* s = reinterpret_cast<const unsigned char*>(t.data());
    const auto* const base = s;
    const auto* const f = s + t.size();
    while (s != f) {
      const auto* d = s;
      while (s != f && CLASSES_ECRITURE.c[*s] == 0) ++s;
      if (s != d) copier(reinterpret_cast<const char*>(d), static_cast<std::size_t>(s - d));
      // The run may have ended because the text did; *s must not be read then.
      if (s == f) break;
      const unsigned char c = *s;
      if (c < 0x80) {
        ++s;
        place(6);
        *p_++ = '\\';
        switch (c) {
          case '"': *p_++ = '"'; break;
          case '\\': *p_++ = '\\'; break;
          case '\b': *p_++ = 'b'; break;
          case '\t': *p_++ = 't'; break;
          case '\n': *p_++ = 'n'; break;
          case '\f': *p_++ = 'f'; break;
          case '\r': *p_++ = 'r'; break;
          default: {
            static constexpr char HEXA[] = "0123456789abcdef";
            *p_++ = 'u';
            *p_++ = '0';
            *p_++ = '0';
            *p_++ = HEXA[c >> 4];
            *p_++ = HEXA[c & 0xF];
          }
        }
        continue;
      }
      // The decoder takes the whole text and an index, which it moves past the character read; s
      // is turned into that index and back again. The loop relies on pos moving forward to make
      // progress.
      std::size_t pos = static_cast<std::size_t>(s - base);
      const char32_t u = decoder_utf8(t, pos);
      const auto* suite = base + pos;
      // U+FFFD stands for an ill-formed sequence, whose bytes are replaced by the replacement
      // character's own encoding. A genuine U+FFFD in the text takes the same branch and comes out
      // unchanged.
      if (u == 0xFFFD) {
        copier("\xEF\xBF\xBD", 3);
      } else {
        // A well-formed character is copied from its original bytes, with no need to encode it
        // again.
        copier(reinterpret_cast<const char*>(s), static_cast<std::size_t>(suite - s));
      }
      s = suite;
    }
    car('"');
  }

 private:
  // After this call at least n bytes are free at p_. It may move both p_ and fin_, so no pointer
  // into the window may be kept across it.
  void place(std::size_t n) {
    if (static_cast<std::size_t>(fin_ - p_) < n) p_ = puits_.vider(p_, n, fin_);
  }
  // Copies a text of any length, filling each window to its end before asking for the next. With
  // VersChaine and an empty window, 40000 bytes go out as 16384, 16384 and 7232. With VersZone the
  // remaining length n is passed on, so a single growth makes enough room.
  void copier(const char* s, std::size_t n) {
    for (;;) {
      const std::size_t libre = static_cast<std::size_t>(fin_ - p_);
      if (n <= libre) {
        std::memcpy(p_, s, n);
        p_ += n;
        return;
      }
      std::memcpy(p_, s, libre);
      p_ += libre;
      s += libre;
      n -= libre;
      p_ = puits_.vider(p_, n, fin_);
    }
  }

  // Has to stay declared before p_ and fin_: members are initialised in order of declaration, and
  // both pointers are taken from the sink.
  Puits puits_;
  char* p_;
  char* fin_;
  bool termine_ = false;
  std::string date_;
};

// An absent value is written as null and its member name is kept, since the caller has already
// written the name. lire_option turns the null back into an empty optional.
template <class S>
void ecrire_date_opt(Ecrivain<S>& e, const std::optional<Date>& d) {
  if (d) {
    e.date(*d);
  } else {
    e.lit("null");
  }
}

template <class S, class E>
void ecrire_variante_opt(Ecrivain<S>& e, const std::optional<E>& v) {
  if (v) {
    e.variante(*v);
  } else {
    e.lit("null");
  }
}

template <class S>
void ecrire_booleen_opt(Ecrivain<S>& e, const std::optional<bool>& v) {
  if (v) {
    e.booleen(*v);
  } else {
    e.lit("null");
  }
}

// The comma goes before every element but the first, so an empty list gives [] and no comma
// trails. Here `un` writes one element and nothing around it.
template <class S, class T, class F>
void ecrire_liste(Ecrivain<S>& e, const std::vector<T>& liste, F&& un) {
  e.car('[');
  bool premier = true;
  for (const T& x : liste) {
    if (!premier) e.car(',');
    premier = false;
    un(x);
  }
  e.car(']');
}

// The first three members are always written, the last three only when they hold text. Leaving out
// an empty one loses nothing, as the field is already empty in the fresh Dossier the reader fills.
template <class S>
void ecrire_structure(Ecrivain<S>& e, const Structure& s) {
  e.lit("{\"nom\":");
  e.texte(s.nom);
  e.lit(",\"commune\":");
  e.texte(s.commune);
  e.lit(",\"redacteur\":");
  e.texte(s.redacteur);
  if (!s.adresse.empty()) {
    e.lit(",\"adresse\":");
    e.texte(s.adresse);
  }
  if (!s.telephone.empty()) {
    e.lit(",\"telephone\":");
    e.texte(s.telephone);
  }
  if (!s.courriel.empty()) {
    e.lit(",\"courriel\":");
    e.texte(s.courriel);
  }
  e.car('}');
}

template <class S>
void ecrire_personne(Ecrivain<S>& e, const Personne& p) {
  e.lit("{\"id\":");
  e.u32(p.id);
  e.lit(",\"code\":");
  e.texte(p.code);
  e.lit(",\"nom\":");
  e.texte(p.nom);
  e.lit(",\"prenom\":");
  e.texte(p.prenom);
  e.lit(",\"naissance\":");
  // A birth is an object with a single member whose name tells the kind, such as {"Annee":1950} or
  // {"Date":"1950-04-12"}. These two literals have to match the names lire_naissance looks up in
  // NomsVariantes<GenreNaissance>.
  if (!p.naissance) {
    e.lit("null");
  } else if (p.naissance->genre == GenreNaissance::Annee) {
    e.lit("{\"Annee\":");
    e.i32(p.naissance->annee);
    e.car('}');
  } else {
    e.lit("{\"Date\":");
    e.date(p.naissance->date);
    e.car('}');
  }
  e.lit(",\"sexe\":");
  ecrire_variante_opt(e, p.sexe);
  e.lit(",\"date_accueil\":");
  e.date(p.date_accueil);
  e.lit(",\"origine\":");
  ecrire_variante_opt(e, p.origine);
  e.lit(",\"pathologies\":");
  ecrire_liste(e, p.pathologies, [&](Pathologie x) { e.variante(x); });
  e.lit(",\"ald\":");
  ecrire_booleen_opt(e, p.ald);
  e.lit(",\"date_sortie\":");
  ecrire_date_opt(e, p.date_sortie);
  e.lit(",\"motif_sortie\":");
  ecrire_variante_opt(e, p.motif_sortie);
  e.lit(",\"relance_3\":");
  ecrire_variante_opt(e, p.relance_3);
  e.lit(",\"relance_6\":");
  ecrire_variante_opt(e, p.relance_6);
  e.lit(",\"relance_12\":");
  ecrire_variante_opt(e, p.relance_12);
  e.car('}');
}

template <class S>
void ecrire_bilan(Ecrivain<S>& e, const Bilan& b) {
  e.lit("{\"id\":");
  e.u32(b.id);
  e.lit(",\"personne\":");
  e.u32(b.personne);
  e.lit(",\"type_bilan\":");
  e.variante(b.type_bilan);
  e.lit(",\"date\":");
  e.date(b.date);
  e.lit(",\"intervenant\":");
  e.texte(b.intervenant);
  // The measures form an object and not a list: each key is the quoted name written by variante,
  // each value a number. lire_valeurs reads this form back.
  e.lit(",\"valeurs\":{");
  bool premier = true;
  for (const auto& [mesure, valeur] : b.valeurs) {
    if (!premier) e.car(',');
    premier = false;
    e.variante(mesure);
    e.car(':');
    e.f64(valeur);
  }
  // Closes the measures, then the record.
  e.lit("}}");
}

template <class S>
void ecrire_programme(Ecrivain<S>& e, const Programme& p) {
  e.lit("{\"id\":");
  e.u32(p.id);
  e.lit(",\"nom\":");
  e.texte(p.nom);
  e.lit(",\"creneau\":");
  e.texte(p.creneau);
  e.lit(",\"lieu\":");
  e.texte(p.lieu);
  e.lit(",\"intervenant\":");
  e.texte(p.intervenant);
  e.lit(",\"actif\":");
  e.booleen(p.actif);
  e.car('}');
}

template <class S>
void ecrire_inscription(Ecrivain<S>& e, const Inscription& i) {
  e.lit("{\"id\":");
  e.u32(i.id);
  e.lit(",\"personne\":");
  e.u32(i.personne);
  e.lit(",\"programme\":");
  e.u32(i.programme);
  e.lit(",\"debut\":");
  e.date(i.debut);
  e.lit(",\"fin\":");
  ecrire_date_opt(e, i.fin);
  e.lit(",\"historique\":");
  // The two counts come together or not at all: either an object holding both or null.
  if (i.historique) {
    e.lit("{\"prevues\":");
    e.u32(i.historique->prevues);
    e.lit(",\"suivies\":");
    e.u32(i.historique->suivies);
    e.car('}');
  } else {
    e.lit("null");
  }
  e.car('}');
}

template <class S>
void ecrire_seance(Ecrivain<S>& e, const Seance& s) {
  e.lit("{\"id\":");
  e.u32(s.id);
  e.lit(",\"programme\":");
  e.u32(s.programme);
  e.lit(",\"date\":");
  e.date(s.date);
  e.lit(",\"presents\":");
  // Only the identifiers of the persons present are written, as plain numbers.
  ecrire_liste(e, s.presents, [&](uint32_t id) { e.u32(id); });
  e.car('}');
}

template <class S>
void ecrire_orientation(Ecrivain<S>& e, const Orientation& o) {
  e.lit("{\"id\":");
  e.u32(o.id);
  e.lit(",\"personne\":");
  e.u32(o.personne);
  e.lit(",\"date\":");
  e.date(o.date);
  e.lit(",\"type_orientation\":");
  e.variante(o.type_orientation);
  e.lit(",\"partenaire\":");
  e.texte(o.partenaire);
  e.lit(",\"retour\":");
  ecrire_booleen_opt(e, o.retour);
  e.car('}');
}

template <class S>
void ecrire_reglages(Ecrivain<S>& e, const Reglages& r) {
  e.lit("{\"modele\":");
  e.variante(r.modele);
  e.lit(",\"relances\":{\"m3\":");
  e.booleen(r.relances.m3);
  e.lit(",\"m6\":");
  e.booleen(r.relances.m6);
  e.lit(",\"m12\":");
  e.booleen(r.relances.m12);
  e.lit("},\"delai_bilan_initial_jours\":");
  e.u32(r.delai_bilan_initial_jours);
  e.lit(",\"duree_parcours_semaines\":");
  e.u32(r.duree_parcours_semaines);
  e.lit(",\"seances_parcours\":");
  if (r.seances_parcours) {
    e.u32(*r.seances_parcours);
  } else {
    e.lit("null");
  }
  e.car('}');
}

template <class S>
void ecrire_parametres(Ecrivain<S>& e, const Parametres& p) {
  e.lit("{\"lieu_signature\":");
  e.texte(p.lieu_signature);
  // The member is left out when no module is turned off; the reader then leaves the list empty, as
  // it was built.
  if (!p.modules_desactives.empty()) {
    e.lit(",\"modules_desactives\":");
    ecrire_liste(e, p.modules_desactives, [&](const std::string& m) { e.texte(m); });
  }
  e.lit(",\"verrouillage_minutes\":");
  e.u32(p.verrouillage_minutes);
  e.car('}');
}

template <class S>
void ecrire_financeurs(Ecrivain<S>& e, const Financeurs& f) {
  e.lit("{\"porteur\":");
  e.texte(f.porteur);
  e.lit(",\"representant\":");
  e.texte(f.representant);
  e.lit(",\"fin_habilitation\":");
  ecrire_date_opt(e, f.fin_habilitation);
  e.lit(",\"subventions\":");
  ecrire_liste(e, f.subventions, [&](const Subvention& s) {
    e.lit("{\"id\":");
    e.u32(s.id);
    e.lit(",\"financeur\":");
    e.variante(s.financeur);
    e.lit(",\"precision\":");
    e.texte(s.precision);
    e.lit(",\"objet\":");
    e.texte(s.objet);
    e.lit(",\"exercice\":");
    e.i32(s.exercice);
    e.lit(",\"montant_accorde\":");
    e.f64(s.montant_accorde);
    e.lit(",\"montant_verse\":");
    e.f64(s.montant_verse);
    e.lit(",\"date_convention\":");
    ecrire_date_opt(e, s.date_convention);
    e.lit(",\"compte_rendu_du\":");
    ecrire_date_opt(e, s.compte_rendu_du);
    e.car('}');
  });
  e.lit(",\"echeances\":");
  ecrire_liste(e, f.echeances, [&](const Echeance& x) {
    e.lit("{\"id\":");
    e.u32(x.id);
    e.lit(",\"libelle\":");
    e.texte(x.libelle);
    e.lit(",\"date\":");
    e.date(x.date);
    e.lit(",\"pour\":");
    e.texte(x.pour);
    e.lit(",\"annuelle\":");
    e.booleen(x.annuelle);
    e.car('}');
  });
  // suivi is written as an object keyed by text. The keys pass through texte and so are escaped,
  // unlike the names of variants.
  e.lit(",\"suivi\":{");
  bool premier = true;
  for (const auto& [cle, s] : f.suivi) {
    if (!premier) e.car(',');
    premier = false;
    e.texte(cle);
    e.lit(":{\"date\":");
    ecrire_date_opt(e, s.date);
    e.lit(",\"faite_le\":");
    ecrire_date_opt(e, s.faite_le);
    e.lit(",\"sans_objet\":");
    e.booleen(s.sans_objet);
    e.lit(",\"note\":");
    e.texte(s.note);
    e.car('}');
  }
  e.lit("},\"preparation\":{");
  // The flag serves a second object and has to be set again; otherwise the first key of
  // preparation would follow a comma whenever suivi had entries.
  premier = true;
  for (const auto& [cle, zones] : f.preparation) {
    if (!premier) e.car(',');
    premier = false;
    e.texte(cle);
    e.lit(":{");
    // preparation holds an object within an object, so the inner one has a comma flag of its own
    // and leaves the outer flag alone.
    bool premiere_zone = true;
    for (const auto& [zone, texte] : zones) {
      if (!premiere_zone) e.car(',');
      premiere_zone = false;
      e.texte(zone);
      e.car(':');
      e.texte(texte);
    }
    e.car('}');
  }
  e.lit("}}");
}

template <class S>
void ecrire_prescripteur(Ecrivain<S>& e, const Prescripteur& p) {
  e.lit("{\"id\":");
  e.u32(p.id);
  e.lit(",\"civilite\":");
  ecrire_variante_opt(e, p.civilite);
  e.lit(",\"nom\":");
  e.texte(p.nom);
  e.lit(",\"prenom\":");
  e.texte(p.prenom);
  e.lit(",\"profession\":");
  e.variante(p.profession);
  e.lit(",\"specialite\":");
  e.texte(p.specialite);
  e.lit(",\"lieu_exercice\":");
  e.texte(p.lieu_exercice);
  e.lit(",\"adresse\":");
  e.texte(p.adresse);
  e.lit(",\"code_postal\":");
  e.texte(p.code_postal);
  e.lit(",\"commune\":");
  e.texte(p.commune);
  e.lit(",\"telephone\":");
  e.texte(p.telephone);
  e.lit(",\"mssante\":");
  e.texte(p.mssante);
  e.lit(",\"inactif\":");
  e.booleen(p.inactif);
  e.car('}');
}

template <class S>
void ecrire_prescription(Ecrivain<S>& e, const Prescription& p) {
  e.lit("{\"id\":");
  e.u32(p.id);
  e.lit(",\"personne\":");
  e.u32(p.personne);
  e.lit(",\"prescripteur\":");
  e.u32(p.prescripteur);
  e.lit(",\"date\":");
  e.date(p.date);
  e.lit(",\"fin\":");
  e.date(p.fin);
  e.car('}');
}

// An upper bound of the length of the text (texts needing escapes aside), so that the output
// grows once rather than by repeated doubling, each of which copies (and for a wiping buffer
// also wipes) what was written so far. Each record counts its member names and punctuation,
// the widest form of its numbers, dates and names of variants, and the length of its texts.
std::size_t taille_estimee(const Dossier& d) {
  std::size_t n = 700 + d.structure.nom.size() + d.structure.commune.size() + d.structure.redacteur.size() +
                  d.structure.adresse.size() + d.structure.telephone.size() + d.structure.courriel.size() +
                  d.parametres.lieu_signature.size();
  // Two quotes and a comma around each name.
  for (const std::string& m : d.parametres.modules_desactives) n += 3 + m.size();
  // A person whose code, name and first name take 4, 6 and 5 bytes and who has two pathologies
  // counts for 325 + 15 + 2 * 19 = 378.
  for (const Personne& p : d.personnes) n += 325 + p.code.size() + p.nom.size() + p.prenom.size() + 19 * p.pathologies.size();
  for (const Bilan& b : d.bilans) n += 120 + b.intervenant.size() + 39 * b.valeurs.size();
  for (const Programme& p : d.programmes) n += 81 + p.nom.size() + p.creneau.size() + p.lieu.size() + p.intervenant.size();
  n += 160 * d.inscriptions.size();
  // An identifier takes up to 10 digits and a comma, hence 11. The 75 covers member names and
  // punctuation, two numbers of 10 digits and a date of 12 bytes with its quotes. A member added
  // to ecrire_seance has to be added to this figure, and likewise for the other records.
  for (const Seance& s : d.seances) n += 75 + 11 * s.presents.size();
  for (const Orientation& o : d.orientations) n += 127 + o.partenaire.size();
  for (const Prescripteur& p : d.prescripteurs) {
    n += 217 + p.nom.size() + p.prenom.size() + p.specialite.size() + p.lieu_exercice.size() + p.adresse.size() +
         p.code_postal.size() + p.commune.size() + p.telephone.size() + p.mssante.size();
  }
  // A prescription has no free text, so its bound is a constant: 51 bytes of names and punctuation
  // with the separating comma, three numbers of 10 digits and two quoted dates of 12 bytes, 51 +
  // 30 + 24 = 105.
  n += 105 * d.prescriptions.size();
  for (const auto& [annee, texte] : d.faits_marquants) n += 16 + texte.size();
  const Financeurs& f = d.financeurs;
  n += f.porteur.size() + f.representant.size();
  for (const Subvention& s : f.subventions) n += 248 + s.precision.size() + s.objet.size();
  for (const Echeance& e : f.echeances) n += 78 + e.libelle.size() + e.pour.size();
  for (const auto& [cle, suivi] : f.suivi) n += 78 + cle.size() + suivi.note.size();
  for (const auto& [cle, zones] : f.preparation) {
    n += 6 + cle.size();
    // Four quotes, a colon and a comma around the two texts.
    for (const auto& [zone, texte] : zones) n += 6 + zone.size() + texte.size();
  }
  return n;
}

// With an estimate of 90000, free room of 60000 or more is left alone; below that, room for the
// full 90000 is reserved after the present content. A text longer than the estimate still comes
// out whole, the sink growing as it goes.
template <class S>
void reserver_pour(S& sortie, std::size_t estimation) {
  if (sortie.capacity() - sortie.size() < estimation / 3 * 2) sortie.reserve(sortie.size() + estimation);
}
// The same rule for a zone, whose methods have other names. Being an ordinary function with an
// exact match, it is preferred to the template above.
void reserver_pour(ZoneSecrete& sortie, std::size_t estimation) {
  if (sortie.capacite() - sortie.size() < estimation / 3 * 2) sortie.reserver(sortie.size() + estimation);
}

template <class Puits, class Sortie>
void ecrire_dossier(const Dossier& d, Sortie& sortie) {
  // The bound is about a third above usual texts: room the caller already made for at least
  // two thirds of it (the size of the last save, say) is left as it is.
  reserver_pour(sortie, taille_estimee(d));
  // Built only after the reservation: with VersZone the constructor takes pointers into the zone,
  // and a reservation made later could move the memory under them.
  Ecrivain<Puits> e(sortie);
  e.lit("{\"format\":");
  e.u32(d.format);
  e.lit(",\"structure\":");
  ecrire_structure(e, d.structure);
  e.lit(",\"personnes\":");
  // The lists follow the order of MEMBRES_LISTES. chercher_listes looks for them in that order, so
  // a list moved here without changing that table would no longer be found for the side-by-side
  // reading, though the usual reading would still take it.
  ecrire_liste(e, d.personnes, [&](const Personne& x) { ecrire_personne(e, x); });
  e.lit(",\"bilans\":");
  ecrire_liste(e, d.bilans, [&](const Bilan& x) { ecrire_bilan(e, x); });
  e.lit(",\"programmes\":");
  ecrire_liste(e, d.programmes, [&](const Programme& x) { ecrire_programme(e, x); });
  e.lit(",\"inscriptions\":");
  ecrire_liste(e, d.inscriptions, [&](const Inscription& x) { ecrire_inscription(e, x); });
  e.lit(",\"seances\":");
  ecrire_liste(e, d.seances, [&](const Seance& x) { ecrire_seance(e, x); });
  e.lit(",\"orientations\":");
  ecrire_liste(e, d.orientations, [&](const Orientation& x) { ecrire_orientation(e, x); });
  e.lit(",\"reglages\":");
  ecrire_reglages(e, d.reglages);
  e.lit(",\"parametres\":");
  ecrire_parametres(e, d.parametres);
  // This member and the three after it are left out when they have nothing to hold.
  if (!d.faits_marquants.empty()) {
    e.lit(",\"faits_marquants\":{");
    bool premier = true;
    for (const auto& [annee, texte] : d.faits_marquants) {
      if (!premier) e.car(',');
      premier = false;
      // JSON keys have to be strings, so the year is put between quotes, as in "2024":"...".
      // lire_faits_marquants reads it back with lire_cle_i32.
      e.car('"');
      e.i32(annee);
      e.lit("\":");
      e.texte(texte);
    }
    e.car('}');
  }
  if (!financeurs_vides(d.financeurs)) {
    e.lit(",\"financeurs\":");
    ecrire_financeurs(e, d.financeurs);
  }
  if (!d.prescripteurs.empty()) {
    e.lit(",\"prescripteurs\":");
    ecrire_liste(e, d.prescripteurs, [&](const Prescripteur& x) { ecrire_prescripteur(e, x); });
  }
  if (!d.prescriptions.empty()) {
    e.lit(",\"prescriptions\":");
    ecrire_liste(e, d.prescriptions, [&](const Prescription& x) { ecrire_prescription(e, x); });
  }
  e.car('}');
  // Has to come last: it hands over the final window of a string or sets the final size of a zone.
  // Without it the destructor would treat the writing as abandoned.
  e.terminer();
}

}  // namespace

// The text is appended to what `sortie` already holds. If an exception interrupts the writing, the
// string may keep the pieces already handed over.
void ecrire_dossier_json(const Dossier& dossier, std::string& sortie) {
  ecrire_dossier<VersChaine<std::string>>(dossier, sortie);
}

void ecrire_dossier_json(const Dossier& dossier, TexteSecret& sortie) {
  ecrire_dossier<VersChaine<TexteSecret>>(dossier, sortie);
}

// Here the text is written into the zone itself, so no intermediate buffer holds a copy of it.
void ecrire_dossier_json(const Dossier& dossier, ZoneSecrete& sortie) { ecrire_dossier<VersZone>(dossier, sortie); }

// =============================================================================================
// Reading
// =============================================================================================

namespace {

using L = LecteurJson;

// The inverse of Ecrivain::variante: the index found in the table of names is cast to the
// enumeration. On a failure `e` is left as it was.
template <class E>
bool lire_enum(L& l, E& e) {
  std::size_t i = 0;
  if (!l.lire_variante(NomsVariantes<E>::noms, i)) return false;
  e = static_cast<E>(i);
  return true;
}

// An optional value: `null` or the value read by `lire`.
template <class T, class F>
bool lire_option(L& l, std::optional<T>& v, F&& lire) {
  bool nul = false;
  // Two results are told apart: the call returns false on a reading error, while `nul` says
  // whether a null was there.
  if (!l.lire_nul(nul)) return false;
  if (nul) {
    v.reset();
    return true;
  }
  // The value is read into a fresh object, so `v` keeps its former content when the reading fails
  // half-way.
  T x{};
  if (!lire(x)) return false;
  v = std::move(x);
  return true;
}

template <class E>
bool lire_enum_opt(L& l, std::optional<E>& v) {
  return lire_option(l, v, [&](E& x) { return lire_enum(l, x); });
}

bool lire_date_opt(L& l, std::optional<Date>& v) {
  return lire_option(l, v, [&](Date& x) { return l.lire_date(x); });
}

bool lire_booleen_opt(L& l, std::optional<bool>& v) {
  return lire_option(l, v, [&](bool& x) { return l.lire_booleen(x); });
}

template <class T, class F>
bool lire_liste(L& l, std::vector<T>& v, F&& un) {
  // The list is emptied first, so reading into one that already has elements replaces them rather
  // than adding to them.
  v.clear();
  return l.lire_sequence([&] {
    // The element is built in the vector and filled in place. When its reading fails it remains
    // there half filled, which does no harm as lire_avec then discards the whole dossier.
    v.emplace_back();
    return un(v.back());
  });
}

// ---- Structure and settings

constexpr std::string_view NOMS_STRUCTURE[] = {"nom", "commune", "redacteur", "adresse", "telephone", "courriel"};
// The index given to the callback is the position of the name in NOMS_STRUCTURE, so this table and
// the cases of lire_structure have to keep the same order. The same holds for each table of names
// and its reading function below.
constexpr L::Enregistrement ENR_STRUCTURE{"struct Structure", NOMS_STRUCTURE};

bool lire_structure(L& l, Structure& s) {
  return l.lire_enregistrement(ENR_STRUCTURE, [&](std::size_t i) {
    switch (i) {
      case 0: return l.lire_texte(s.nom);
      case 1: return l.lire_texte(s.commune);
      case 2: return l.lire_texte(s.redacteur);
      case 3: return l.lire_texte(s.adresse);
      case 4: return l.lire_texte(s.telephone);
      // The last name of the table falls to `default`, as in the other records. A name added at
      // the end needs its own branch, or its value would be read into this field.
      default: return l.lire_texte(s.courriel);
    }
  });
}

constexpr std::string_view NOMS_RELANCES[] = {"m3", "m6", "m12"};
constexpr L::Enregistrement ENR_RELANCES{"struct Relances", NOMS_RELANCES, 0b111};

bool lire_relances(L& l, Relances& r) {
  return l.lire_enregistrement(ENR_RELANCES, [&](std::size_t i) {
    switch (i) {
      case 0: return l.lire_booleen(r.m3);
      case 1: return l.lire_booleen(r.m6);
      default: return l.lire_booleen(r.m12);
    }
  });
}

constexpr std::string_view NOMS_REGLAGES[] = {"modele", "relances", "delai_bilan_initial_jours",
                                              "duree_parcours_semaines", "seances_parcours"};
constexpr L::Enregistrement ENR_REGLAGES{"struct Reglages", NOMS_REGLAGES};

bool lire_reglages(L& l, Reglages& r) {
  return l.lire_enregistrement(ENR_REGLAGES, [&](std::size_t i) {
    switch (i) {
      case 0: return lire_enum(l, r.modele);
      case 1: return lire_relances(l, r.relances);
      case 2: return l.lire_u32(r.delai_bilan_initial_jours);
      case 3: return l.lire_u32(r.duree_parcours_semaines);
      // A null leaves the number of sessions absent, which differs from a count of zero.
      default: return lire_option(l, r.seances_parcours, [&](uint32_t& x) { return l.lire_u32(x); });
    }
  });
}

constexpr std::string_view NOMS_PARAMETRES[] = {"lieu_signature", "modules_desactives", "verrouillage_minutes"};
constexpr L::Enregistrement ENR_PARAMETRES{"struct Parametres", NOMS_PARAMETRES};

bool lire_parametres(L& l, Parametres& p) {
  return l.lire_enregistrement(ENR_PARAMETRES, [&](std::size_t i) {
    switch (i) {
      case 0: return l.lire_texte(p.lieu_signature);
      case 1: return lire_liste(l, p.modules_desactives, [&](std::string& m) { return l.lire_texte(m); });
      default: return l.lire_u32(p.verrouillage_minutes);
    }
  });
}

// ---- Persons

bool lire_naissance(L& l, std::optional<Naissance>& v) {
  return lire_option(l, v, [&](Naissance& n) {
    return l.lire_variante_avec_donnee(NomsVariantes<GenreNaissance>::noms, [&](std::size_t i) {
      // The index of the variant sets the kind first, and the kind then decides how the data is
      // read: a date for GenreNaissance::Date, otherwise a whole number taken as the year. Only
      // the field that goes with the kind is filled.
      n.genre = static_cast<GenreNaissance>(i);
      return n.genre == GenreNaissance::Date ? l.lire_date(n.date) : l.lire_i32(n.annee);
    });
  });
}

constexpr std::string_view NOMS_PERSONNE[] = {
    "id",  "code",        "nom",          "prenom",    "naissance", "sexe",      "date_accueil", "origine",
    "pathologies", "ald", "date_sortie", "motif_sortie", "relance_3", "relance_6", "relance_12"};
constexpr L::Enregistrement ENR_PERSONNE{"struct Personne", NOMS_PERSONNE};

bool lire_personne(L& l, Personne& p) {
  return l.lire_enregistrement(ENR_PERSONNE, [&](std::size_t i) {
    switch (i) {
      case 0: return l.lire_u32(p.id);
      case 1: return l.lire_texte(p.code);
      case 2: return l.lire_texte(p.nom);
      case 3: return l.lire_texte(p.prenom);
      case 4: return lire_naissance(l, p.naissance);
      case 5: return lire_enum_opt(l, p.sexe);
      case 6: return l.lire_date(p.date_accueil);
      case 7: return lire_enum_opt(l, p.origine);
      // Each name is looked up in the table of Pathologie; one that cannot be read makes the whole
      // list, and so the person, fail.
      case 8: return lire_liste(l, p.pathologies, [&](Pathologie& x) { return lire_enum(l, x); });
      case 9: return lire_booleen_opt(l, p.ald);
      case 10: return lire_date_opt(l, p.date_sortie);
      case 11: return lire_enum_opt(l, p.motif_sortie);
      case 12: return lire_enum_opt(l, p.relance_3);
      case 13: return lire_enum_opt(l, p.relance_6);
      default: return lire_enum_opt(l, p.relance_12);
    }
  });
}

// ---- Assessments

bool lire_valeurs(L& l, Valeurs& v) {
  v.clear();
  return l.lire_map([&] {
    std::size_t i = 0;
    double x = 0.0;
    // Key, colon and value are read in this order, and the short-circuit stops at the first that
    // fails, before anything is put into the map.
    if (!l.lire_cle_variante(NomsVariantes<Mesure>::noms, i) || !l.lire_deux_points() || !l.lire_f64(x))
      return false;
    v.insert_or_assign(static_cast<Mesure>(i), x);  // a repeated key keeps the later value
    return true;
  });
}

constexpr std::string_view NOMS_BILAN[] = {"id", "personne", "type_bilan", "date", "intervenant", "valeurs"};
constexpr L::Enregistrement ENR_BILAN{"struct Bilan", NOMS_BILAN};

bool lire_bilan(L& l, Bilan& b) {
  return l.lire_enregistrement(ENR_BILAN, [&](std::size_t i) {
    switch (i) {
      case 0: return l.lire_u32(b.id);
      case 1: return l.lire_u32(b.personne);
      case 2: return lire_enum(l, b.type_bilan);
      case 3: return l.lire_date(b.date);
      case 4: return l.lire_texte(b.intervenant);
      default: return lire_valeurs(l, b.valeurs);
    }
  });
}

// ---- Programmes, enrolments, sessions

constexpr std::string_view NOMS_PROGRAMME[] = {"id", "nom", "creneau", "lieu", "intervenant", "actif"};
constexpr L::Enregistrement ENR_PROGRAMME{"struct Programme", NOMS_PROGRAMME};

bool lire_programme(L& l, Programme& p) {
  return l.lire_enregistrement(ENR_PROGRAMME, [&](std::size_t i) {
    switch (i) {
      case 0: return l.lire_u32(p.id);
      case 1: return l.lire_texte(p.nom);
      case 2: return l.lire_texte(p.creneau);
      case 3: return l.lire_texte(p.lieu);
      case 4: return l.lire_texte(p.intervenant);
      default: return l.lire_booleen(p.actif);
    }
  });
}

constexpr std::string_view NOMS_HISTORIQUE[] = {"prevues", "suivies"};
constexpr L::Enregistrement ENR_HISTORIQUE{"struct Historique", NOMS_HISTORIQUE, 0b11};

bool lire_historique(L& l, std::optional<Historique>& v) {
  return lire_option(l, v, [&](Historique& h) {
    return l.lire_enregistrement(ENR_HISTORIQUE, [&](std::size_t i) {
      // The table has two names, so any index other than 0 means "suivies".
      return i == 0 ? l.lire_u32(h.prevues) : l.lire_u32(h.suivies);
    });
  });
}

constexpr std::string_view NOMS_INSCRIPTION[] = {"id", "personne", "programme", "debut", "fin", "historique"};
constexpr L::Enregistrement ENR_INSCRIPTION{"struct Inscription", NOMS_INSCRIPTION};

bool lire_inscription(L& l, Inscription& x) {
  return l.lire_enregistrement(ENR_INSCRIPTION, [&](std::size_t i) {
    switch (i) {
      case 0: return l.lire_u32(x.id);
      case 1: return l.lire_u32(x.personne);
      case 2: return l.lire_u32(x.programme);
      case 3: return l.lire_date(x.debut);
      case 4: return lire_date_opt(l, x.fin);
      default: return lire_historique(l, x.historique);
    }
  });
}

constexpr std::string_view NOMS_SEANCE[] = {"id", "programme", "date", "presents"};
constexpr L::Enregistrement ENR_SEANCE{"struct Seance", NOMS_SEANCE};

bool lire_seance(L& l, Seance& s) {
  return l.lire_enregistrement(ENR_SEANCE, [&](std::size_t i) {
    switch (i) {
      case 0: return l.lire_u32(s.id);
      case 1: return l.lire_u32(s.programme);
      case 2: return l.lire_date(s.date);
      default: return lire_liste(l, s.presents, [&](uint32_t& id) { return l.lire_u32(id); });
    }
  });
}

// ---- Orientations

constexpr std::string_view NOMS_ORIENTATION[] = {"id", "personne", "date", "type_orientation", "partenaire", "retour"};
constexpr L::Enregistrement ENR_ORIENTATION{"struct Orientation", NOMS_ORIENTATION};

bool lire_orientation(L& l, Orientation& o) {
  return l.lire_enregistrement(ENR_ORIENTATION, [&](std::size_t i) {
    switch (i) {
      case 0: return l.lire_u32(o.id);
      case 1: return l.lire_u32(o.personne);
      case 2: return l.lire_date(o.date);
      case 3: return lire_enum(l, o.type_orientation);
      case 4: return l.lire_texte(o.partenaire);
      default: return lire_booleen_opt(l, o.retour);
    }
  });
}

// ---- Prescribers and prescriptions

constexpr std::string_view NOMS_PRESCRIPTEUR[] = {
    "id",      "civilite",    "nom",     "prenom",    "profession", "specialite", "lieu_exercice",
    "adresse", "code_postal", "commune", "telephone", "mssante",    "inactif"};
constexpr L::Enregistrement ENR_PRESCRIPTEUR{"struct Prescripteur", NOMS_PRESCRIPTEUR};

bool lire_prescripteur(L& l, Prescripteur& p) {
  return l.lire_enregistrement(ENR_PRESCRIPTEUR, [&](std::size_t i) {
    switch (i) {
      case 0: return l.lire_u32(p.id);
      case 1: return lire_enum_opt(l, p.civilite);
      case 2: return l.lire_texte(p.nom);
      case 3: return l.lire_texte(p.prenom);
      case 4: return lire_enum(l, p.profession);
      case 5: return l.lire_texte(p.specialite);
      case 6: return l.lire_texte(p.lieu_exercice);
      case 7: return l.lire_texte(p.adresse);
      case 8: return l.lire_texte(p.code_postal);
      case 9: return l.lire_texte(p.commune);
      case 10: return l.lire_texte(p.telephone);
      case 11: return l.lire_texte(p.mssante);
      default: return l.lire_booleen(p.inactif);
    }
  });
}

constexpr std::string_view NOMS_PRESCRIPTION[] = {"id", "personne", "prescripteur", "date", "fin"};
constexpr L::Enregistrement ENR_PRESCRIPTION{"struct Prescription", NOMS_PRESCRIPTION};

bool lire_prescription(L& l, Prescription& p) {
  return l.lire_enregistrement(ENR_PRESCRIPTION, [&](std::size_t i) {
    switch (i) {
      case 0: return l.lire_u32(p.id);
      case 1: return l.lire_u32(p.personne);
      case 2: return l.lire_u32(p.prescripteur);
      case 3: return l.lire_date(p.date);
      default: return l.lire_date(p.fin);
    }
  });
}

// ---- Funders

constexpr std::string_view NOMS_SUBVENTION[] = {"id",       "financeur",       "precision",     "objet",
                                                "exercice", "montant_accorde", "montant_verse", "date_convention",
                                                "compte_rendu_du"};
constexpr L::Enregistrement ENR_SUBVENTION{"struct Subvention", NOMS_SUBVENTION};

bool lire_subvention(L& l, Subvention& s) {
  return l.lire_enregistrement(ENR_SUBVENTION, [&](std::size_t i) {
    switch (i) {
      case 0: return l.lire_u32(s.id);
      case 1: return lire_enum(l, s.financeur);
      case 2: return l.lire_texte(s.precision);
      case 3: return l.lire_texte(s.objet);
      case 4: return l.lire_i32(s.exercice);
      case 5: return l.lire_f64(s.montant_accorde);
      case 6: return l.lire_f64(s.montant_verse);
      case 7: return lire_date_opt(l, s.date_convention);
      default: return lire_date_opt(l, s.compte_rendu_du);
    }
  });
}

constexpr std::string_view NOMS_ECHEANCE[] = {"id", "libelle", "date", "pour", "annuelle"};
constexpr L::Enregistrement ENR_ECHEANCE{"struct Echeance", NOMS_ECHEANCE};

bool lire_echeance(L& l, Echeance& x) {
  return l.lire_enregistrement(ENR_ECHEANCE, [&](std::size_t i) {
    switch (i) {
      case 0: return l.lire_u32(x.id);
      case 1: return l.lire_texte(x.libelle);
      case 2: return l.lire_date(x.date);
      case 3: return l.lire_texte(x.pour);
      default: return l.lire_booleen(x.annuelle);
    }
  });
}

constexpr std::string_view NOMS_SUIVI[] = {"date", "faite_le", "sans_objet", "note"};
constexpr L::Enregistrement ENR_SUIVI{"struct SuiviEcheance", NOMS_SUIVI};

bool lire_suivi_echeance(L& l, SuiviEcheance& s) {
  return l.lire_enregistrement(ENR_SUIVI, [&](std::size_t i) {
    switch (i) {
      case 0: return lire_date_opt(l, s.date);
      case 1: return lire_date_opt(l, s.faite_le);
      case 2: return l.lire_booleen(s.sans_objet);
      default: return l.lire_texte(s.note);
    }
  });
}

// A map keyed by texts; a key that comes twice keeps the later value.
template <class V, class F>
bool lire_map_textes(L& l, std::map<std::string, V>& m, F&& lire_valeur) {
  m.clear();
  return l.lire_map([&] {
    std::string_view vue;
    if (!l.lire_cle_texte(vue)) return false;
    std::string cle(vue);  // the view does not outlive the next string read
    // A fresh value for each entry, so that members absent from one entry do not inherit what the
    // previous entry held.
    V valeur{};
    if (!l.lire_deux_points() || !lire_valeur(valeur)) return false;
    m.insert_or_assign(std::move(cle), std::move(valeur));
    return true;
  });
}

constexpr std::string_view NOMS_FINANCEURS[] = {"porteur",   "representant", "fin_habilitation", "subventions",
                                                "echeances", "suivi",        "preparation"};
constexpr L::Enregistrement ENR_FINANCEURS{"struct Financeurs", NOMS_FINANCEURS};

bool lire_financeurs(L& l, Financeurs& f) {
  return l.lire_enregistrement(ENR_FINANCEURS, [&](std::size_t i) {
    switch (i) {
      case 0: return l.lire_texte(f.porteur);
      case 1: return l.lire_texte(f.representant);
      case 2: return lire_date_opt(l, f.fin_habilitation);
      case 3: return lire_liste(l, f.subventions, [&](Subvention& s) { return lire_subvention(l, s); });
      case 4: return lire_liste(l, f.echeances, [&](Echeance& x) { return lire_echeance(l, x); });
      case 5: return lire_map_textes(l, f.suivi, [&](SuiviEcheance& s) { return lire_suivi_echeance(l, s); });
      default:
        // The outer map's value is itself a map keyed by texts, so the same function reads both
        // levels, each clearing its own map.
        return lire_map_textes(l, f.preparation, [&](std::map<std::string, std::string>& zones) {
          return lire_map_textes(l, zones, [&](std::string& t) { return l.lire_texte(t); });
        });
    }
  });
}

// ---- The dossier

bool lire_faits_marquants(L& l, std::map<int32_t, std::string>& m) {
  m.clear();
  return l.lire_map([&] {
    int32_t annee = 0;
    std::string texte;
    // The year comes from a quoted key, as ecrire_dossier writes it. The map is touched only once
    // key, colon and text have all been read.
    if (!l.lire_cle_i32(annee) || !l.lire_deux_points() || !l.lire_texte(texte)) return false;
    m.insert_or_assign(annee, std::move(texte));
    return true;
  });
}

constexpr std::string_view NOMS_DOSSIER[] = {"format",       "structure",    "personnes",       "bilans",
                                             "programmes",   "inscriptions", "seances",         "orientations",
                                             "reglages",     "parametres",   "faits_marquants", "financeurs",
                                             "prescripteurs", "prescriptions"};
// The positions in NOMS_DOSSIER are used in two more places: the cases of lire_dossier and the
// numbers in MEMBRES_LISTES. A name inserted in the middle shifts both.
constexpr L::Enregistrement ENR_DOSSIER{"struct Dossier", NOMS_DOSSIER};

// ---- The large lists read side by side
//
// A large dossier's text is mostly its lists, written one after the other. They are read in
// parts on the computation threads, then the dossier is read as usual, each list read
// beforehand being taken as it stands when the usual reading meets its opening bracket at the
// very place the part began. So the dossier is exactly the one the usual reading gives, and
// any refusal comes from the usual reading itself: a list whose parts did not all read, or
// did not join, is read again there, and its message is the usual one.
//
// Where a list begins is looked for in the text (`"bilans":[` as the writer puts it) and where a
// part begins is guessed at an element boundary (`},{`); both may be wrong (the same bytes in a
// string, a list written with blanks). A part ends where the next one begins only when its
// reading, element after element, lands exactly there; a guess that was wrong is thereby
// found, and that list is read the usual way.

// A part of a list: from `debut` (the opening bracket for the first part, else the first byte
// of an element) up to the element that begins at `borne`, or to the list's closing bracket.
template <class T>
struct TrancheLue {
  std::size_t debut = 0;
  // The last part keeps npos: no position reaches it, so that part can only succeed by meeting the
  // closing bracket.
  std::size_t borne = std::string_view::npos;
  std::size_t fin = 0;  // where its reading stopped
  std::size_t limite = 0;  // where the list seems to end, for reserving room
  // Refusee is the starting state, so each early return in lire_tranche refuses the part without
  // having to say so.
  enum Etat : uint8_t { Refusee, AlaBorne, FinDeListe } etat = Refusee;
  std::vector<T> elements;
};

// A list read beforehand: its elements, from its opening bracket at `debut` to `fin`, after its
// closing bracket.
template <class T>
struct ListeLue {
  // Set by joindre once the parts fit together and cleared when the elements are taken, so a list
  // already moved away is not handed out again.
  bool lue = false;
  std::size_t debut = 0;
  std::size_t fin = 0;
  std::vector<T> elements;
  // The tasks hold references to these elements: the vector must be neither resized nor cleared
  // between preparer_liste and the end of en_parallele.
  std::vector<TrancheLue<T>> tranches;
};

constexpr std::size_t LONGUEUR_MIN_ESTIMEE = 64;

// The elements of a part, read the way `lire_sequence` reads them. Inside the dossier's object
// and the list's array: two levels already open.
template <class T, class F>
void lire_tranche(std::string_view texte, TrancheLue<T>& t, bool premiere, F&& un) {
  // Each part has a reader of its own over the shared text, which is only read, and stores its
  // results in its own `t`. The tasks can thus run together without a lock.
  L l(texte, t.debut, 2);
  if (premiere) {
    if (l.regarder() != '[') return;
    l.avancer();
    // An empty list has to be settled before the loop, which begins by reading an element. It
    // counts as a complete part with no elements.
    if (l.blancs() == ']') {
      l.avancer();
      t.fin = l.position();
      t.etat = TrancheLue<T>::FinDeListe;
      return;
    }
  }
  for (;;) {
    const std::size_t avant = l.position();
    t.elements.emplace_back();
    // The half-read element stays in the part, but joindre takes no elements from a refused part.
    if (!un(l, t.elements.back())) return;
    if (t.elements.size() == 1) {
      // Room for as many elements as the first one's length says the part holds, and a little
      // more, rather than growing the list step by step. A first element shorter than any the
      // writer makes says nothing of the others: no more room than for elements of that length.
      const std::size_t longueur = std::max<std::size_t>(LONGUEUR_MIN_ESTIMEE, l.position() - avant);
      // The bytes from the part's start to its end. For the last part `borne` is npos, so `limite`
      // is the one that counts.
      const std::size_t etendue = std::min(t.borne, t.limite) - std::min(t.debut, t.limite);
      // A span of 65536 bytes with a first element of 300 gives 218 + 27 + 2 = 247 places. This is
      // only a guess: longer elements leave places unused and shorter ones make the vector grow as
      // usual.
      t.elements.reserve(etendue / longueur + etendue / longueur / 8 + 2);
    }
    int c = l.blancs();
    if (c == ']') {
      l.avancer();
      t.fin = l.position();
      t.etat = TrancheLue<T>::FinDeListe;
      return;
    }
    if (c != ',') return;
    l.avancer();
    c = l.blancs();
    // A comma followed by the closing bracket or by the end of the text is an error. The part is
    // refused and the usual reading meets the same place and words the message.
    if (c == ']' || c == -1) return;
    const std::size_t p = l.position();
    // `p` is the first byte of the next element. With `borne` at 5000, arriving at 5000 proves
    // that the guess was a true boundary; arriving at 5040 shows that 5000 lay inside an element,
    // and the part stays refused.
    if (p >= t.borne) {
      t.fin = p;
      if (p == t.borne) t.etat = TrancheLue<T>::AlaBorne;
      return;
    }
  }
}

// The parts of one list, its opening bracket at `debut` and the next list (or the end) at
// `limite`; each part becomes one task.
template <class T, class F>
void preparer_liste(std::string_view texte, ListeLue<T>& liste, std::size_t debut, std::size_t limite,
                    std::size_t octets_par_tranche, std::vector<std::function<void()>>& taches, F un) {
  liste.debut = debut;
  const std::size_t etendue = limite - debut;
  // An extent of 1000000 bytes in parts of 300000 gives 3 parts, aimed at 0, 333333 and 666666.
  // The inner max prevents a division by zero, the outer one keeps a single part for a short list.
  const std::size_t parts = std::max<std::size_t>(1, etendue / std::max<std::size_t>(1, octets_par_tranche));
  std::vector<std::size_t> debuts{debut};
  for (std::size_t k = 1; k < parts; ++k) {
    // The search goes on at least one byte after the previous start, so the starts strictly
    // increase even when one element is longer than the distance aimed at.
    const std::size_t vise = std::max(debuts.back() + 1, debut + etendue / parts * k);
    if (vise >= limite) break;
    const std::string_view reste = texte.substr(vise, limite - vise);
    // The search stays before `limite`, so no part is made to begin in the next list's extent.
    const std::size_t j = reste.find("},{");
    // With no boundary left the list simply gets fewer parts, the last one running on to the end.
    if (j == std::string_view::npos) break;
    // Skips the closing brace and the comma: a match at 400 makes the part begin at 402, on the
    // opening brace of the next element.
    debuts.push_back(vise + j + 2);
  }
  // Sized once, before any task is made, because each task captures a reference to its element and
  // a later resize would leave it dangling.
  liste.tranches.resize(debuts.size());
  for (std::size_t k = 0; k < debuts.size(); ++k) {
    TrancheLue<T>& t = liste.tranches[k];
    t.debut = debuts[k];
    t.limite = limite;
    if (k + 1 < debuts.size()) t.borne = debuts[k + 1];
    // The view, the flag and `un` are captured by value, as they are local to this function; only
    // `t` is a reference, into `liste`, which has to outlive the tasks.
    taches.emplace_back([texte, &t, premiere = k == 0, un] { lire_tranche(texte, t, premiere, un); });
  }
}

// The parts joined: the list is read when each part ends where the next begins and one of them
// reaches the closing bracket.
template <class T>
void joindre(ListeLue<T>& liste) {
  // Follows the chain from the first part. When parts 0 and 1 end in AlaBorne and FinDeListe, the
  // list is these two, and a part 2 is ignored whatever its state, since it began beyond the
  // closing bracket. Each part having ended exactly where the next began, the elements are those
  // of one continuous reading.
  std::size_t total = 0;
  for (std::size_t k = 0; k < liste.tranches.size(); ++k) {
    const TrancheLue<T>& t = liste.tranches[k];
    total += t.elements.size();
    if (t.etat == TrancheLue<T>::FinDeListe) {
      liste.fin = t.fin;
      // The first part's vector is taken over whole and the others are moved in behind it in
      // order, so the list keeps the order of the text.
      liste.elements = std::move(liste.tranches[0].elements);
      liste.elements.reserve(total);
      for (std::size_t j = 1; j <= k; ++j) {
        auto& e = liste.tranches[j].elements;
        std::move(e.begin(), e.end(), std::back_inserter(liste.elements));
      }
      liste.lue = true;
      break;
    }
    // A part that neither reached its bound nor closed the list breaks the chain. `lue` stays
    // false and the usual reading takes the list from its beginning.
    if (t.etat != TrancheLue<T>::AlaBorne) break;
  }
  // The parts are of no more use whether or not they joined, and their memory is given back before
  // the dossier is read.
  liste.tranches.clear();
}

// lire_listes pairs these members with the ranks 0 to 7 of MEMBRES_LISTES.
struct ListesLues {
  ListeLue<Personne> personnes;
  ListeLue<Bilan> bilans;
  ListeLue<Programme> programmes;
  ListeLue<Inscription> inscriptions;
  ListeLue<Seance> seances;
  ListeLue<Orientation> orientations;
  ListeLue<Prescripteur> prescripteurs;
  ListeLue<Prescription> prescriptions;
};

// The lists, in the order the writer puts them, with the dossier's member each one is.
constexpr std::size_t MEMBRES_LISTES[] = {2, 3, 4, 5, 6, 7, 12, 13};
constexpr std::size_t NOMBRE_LISTES = std::size(MEMBRES_LISTES);

// Where each list seems to begin: the first `"nom":[` after the previous list's, found in
// parts of the text side by side.
std::array<std::size_t, NOMBRE_LISTES> chercher_listes(std::string_view texte, std::size_t depuis) {
  constexpr std::size_t npos = std::string_view::npos;
  // Needs `depuis` to be no greater than the size of the text, or the unsigned subtraction would
  // wrap round. lire_dossier_json_en_parties checks this before calling.
  const std::size_t n = texte.size() - depuis;
  // One part for each 65536 bytes, but no more than the number of threads: 200000 bytes give at
  // most 3. A shorter text gives 0 here, raised to 1.
  const std::size_t parts = std::max<std::size_t>(1, std::min(nombre_fils_de_calcul(), n >> 16));
  // Each part of the search adds to its own vector of pairs, the bracket's position and the list's
  // rank, so the threads share no container they both modify.
  std::vector<std::vector<std::pair<std::size_t, std::size_t>>> trouves(parts);
  par_tranches(n, parts, [&](std::size_t k, std::size_t a, std::size_t b) {
    const char* const base = texte.data();
    const char* p = base + depuis + a;
    const char* const fin = base + depuis + b;
    while (p < fin) {
      // Looks for the bracket and then checks the bytes before it, rather than comparing each
      // position with eight names.
      const void* q = std::memchr(p, '[', static_cast<std::size_t>(fin - p));
      if (q == nullptr) break;
      const char* crochet = static_cast<const char*>(q);
      p = crochet + 1;
      const std::size_t i = static_cast<std::size_t>(crochet - base);
      // The test on i keeps the look-back inside the text. Looking back may leave this part of the
      // search, which is fine since the whole text is readable, and so a name cut by the edge
      // between two parts is still found.
      if (i < 3 || crochet[-1] != ':' || crochet[-2] != '"') continue;
      for (std::size_t l = 0; l < NOMBRE_LISTES; ++l) {
        const std::string_view nom = NOMS_DOSSIER[MEMBRES_LISTES[l]];
        // For "bilans":[ with the bracket at 100, the colon is at 99, the closing quote at 98, the
        // name from 92 to 97 and the opening quote at 91, that is 100 - 3 - 6. Checking the
        // opening quote rejects a longer name that merely ends the same way.
        if (i >= nom.size() + 3 && crochet[-3 - static_cast<std::ptrdiff_t>(nom.size())] == '"' &&
            texte.substr(i - 2 - nom.size(), nom.size()) == nom) {
          trouves[k].emplace_back(i, l);
          break;
        }
      }
    }
  });
  std::array<std::size_t, NOMBRE_LISTES> debuts;
  debuts.fill(npos);
  std::size_t dernier = depuis, suivante = 0;
  for (const auto& t : trouves) {
    for (const auto& [i, l] : t) {
      // Keeps the first hit for a list and only in the writer's order: once "seances" has been
      // kept, a later hit for "bilans" is passed over. A false hit for a late list therefore makes
      // earlier ones go unfound, which costs time only, as those are read the usual way.
      if (l < suivante || i < dernier) continue;
      debuts[l] = i;
      dernier = i;
      suivante = l + 1;
    }
  }
  return debuts;
}

// The lists read side by side; those that could not be are left for the usual reading.
void lire_listes(std::string_view texte, std::size_t depuis, std::size_t octets_par_tranche, ListesLues& lues) {
  constexpr std::size_t npos = std::string_view::npos;
  const auto debuts = chercher_listes(texte, depuis);
  // A list's extent: up to the next list found, or the end of the text.
  std::array<std::size_t, NOMBRE_LISTES> limites;
  std::size_t total = 0;
  for (std::size_t l = 0; l < NOMBRE_LISTES; ++l) {
    // The limit of a list that was not found stays unset; the lambda `preparer` tests the same
    // condition before it uses one.
    if (debuts[l] == npos) continue;
    limites[l] = texte.size();
    // Stops at the nearest list found after this one, whatever lies between. The extent may thus
    // include other members, such as the settings after the orientations, so it is a bound and not
    // the list's end.
    for (std::size_t m = l + 1; m < NOMBRE_LISTES; ++m) {
      if (debuts[m] != npos) {
        limites[l] = debuts[m];
        break;
      }
    }
    total += limites[l] - debuts[l];
  }
  // A size of 0 leaves the choice to this function. With 8 threads and 8000000 bytes of lists the
  // aim is 250001 bytes for a part, unless OCTETS_MIN_PAR_TRANCHE is larger.
  if (octets_par_tranche == 0) {
    // A few parts per thread, so that the threads finish together.
    octets_par_tranche = std::max<std::size_t>(OCTETS_MIN_PAR_TRANCHE, total / (4 * nombre_fils_de_calcul()) + 1);
  }
  std::vector<std::function<void()>> taches;
  // The reading functions passed here take the reader as an argument, since each part has its own,
  // whereas those in lire_dossier capture the single reader of the usual reading.
  const auto preparer = [&](std::size_t l, auto& liste, auto un) {
    if (debuts[l] != npos) preparer_liste(texte, liste, debuts[l], limites[l], octets_par_tranche, taches, un);
  };
  // The first argument is the rank in MEMBRES_LISTES and has to go with the member and the reading
  // function beside it.
  preparer(0, lues.personnes, [](L& l, Personne& x) { return lire_personne(l, x); });
  preparer(1, lues.bilans, [](L& l, Bilan& x) { return lire_bilan(l, x); });
  preparer(2, lues.programmes, [](L& l, Programme& x) { return lire_programme(l, x); });
  preparer(3, lues.inscriptions, [](L& l, Inscription& x) { return lire_inscription(l, x); });
  preparer(4, lues.seances, [](L& l, Seance& x) { return lire_seance(l, x); });
  preparer(5, lues.orientations, [](L& l, Orientation& x) { return lire_orientation(l, x); });
  preparer(6, lues.prescripteurs, [](L& l, Prescripteur& x) { return lire_prescripteur(l, x); });
  preparer(7, lues.prescriptions, [](L& l, Prescription& x) { return lire_prescription(l, x); });
  // The tasks of all the lists run as one batch, so a long list can occupy several threads. They
  // must have ended before the joining below, which moves and clears what they write to.
  en_parallele(taches);
  joindre(lues.personnes);
  joindre(lues.bilans);
  joindre(lues.programmes);
  joindre(lues.inscriptions);
  joindre(lues.seances);
  joindre(lues.orientations);
  joindre(lues.prescripteurs);
  joindre(lues.prescriptions);
}

// A list member: the list read beforehand when its opening bracket is where that reading
// began, else read here.
template <class T, class F>
bool lire_liste_ou_reprendre(L& l, std::vector<T>& v, ListeLue<T>* lue, F&& un) {
  // The blanks are skipped before the position is compared, as `debut` is that of the bracket
  // itself. If anything differs, nothing has been consumed beyond blanks and the list is read in
  // full below.
  if (lue != nullptr && lue->lue && l.blancs() == '[' && l.position() == lue->debut) {
    v = std::move(lue->elements);
    lue->lue = false;
    // Takes the reader past the closing bracket, where it would be had it read the list itself.
    l.aller_a(lue->fin);
    return true;
  }
  return lire_liste(l, v, un);
}

// `lues` is null in a purely sequential reading, and each list is then read in place. The members
// other than the eight lists are read here in both cases.
bool lire_dossier(L& l, Dossier& d, ListesLues* lues) {
  return l.lire_enregistrement(ENR_DOSSIER, [&](std::size_t i) {
    switch (i) {
      case 0: return l.lire_u32(d.format);
      case 1: return lire_structure(l, d.structure);
      case 2:
        return lire_liste_ou_reprendre(l, d.personnes, lues ? &lues->personnes : nullptr,
                                       [&](Personne& p) { return lire_personne(l, p); });
      case 3:
        return lire_liste_ou_reprendre(l, d.bilans, lues ? &lues->bilans : nullptr,
                                       [&](Bilan& b) { return lire_bilan(l, b); });
      case 4:
        return lire_liste_ou_reprendre(l, d.programmes, lues ? &lues->programmes : nullptr,
                                       [&](Programme& p) { return lire_programme(l, p); });
      case 5:
        return lire_liste_ou_reprendre(l, d.inscriptions, lues ? &lues->inscriptions : nullptr,
                                       [&](Inscription& x) { return lire_inscription(l, x); });
      case 6:
        return lire_liste_ou_reprendre(l, d.seances, lues ? &lues->seances : nullptr,
                                       [&](Seance& s) { return lire_seance(l, s); });
      case 7:
        return lire_liste_ou_reprendre(l, d.orientations, lues ? &lues->orientations : nullptr,
                                       [&](Orientation& o) { return lire_orientation(l, o); });
      case 8: return lire_reglages(l, d.reglages);
      case 9: return lire_parametres(l, d.parametres);
      case 10: return lire_faits_marquants(l, d.faits_marquants);
      case 11: return lire_financeurs(l, d.financeurs);
      case 12:
        return lire_liste_ou_reprendre(l, d.prescripteurs, lues ? &lues->prescripteurs : nullptr,
                                       [&](Prescripteur& p) { return lire_prescripteur(l, p); });
      default:
        return lire_liste_ou_reprendre(l, d.prescriptions, lues ? &lues->prescriptions : nullptr,
                                       [&](Prescription& p) { return lire_prescription(l, p); });
    }
  });
}

Resultat<Dossier> lire_avec(std::string_view texte, std::size_t& position, ListesLues* lues) {
  LecteurJson lecteur(texte, position);
  Dossier dossier;
  if (!lire_dossier(lecteur, dossier, lues)) return echec(lecteur.message_erreur());
  // Moved only on success, to just after the dossier; on a failure the caller's position stays
  // where it was. Text that follows the dossier is not examined here, so it is for the caller to
  // look at.
  position = lecteur.position();
  return dossier;
}

}  // namespace

// The plain reading on the calling thread, whatever the size of the text.
Resultat<Dossier> lire_dossier_json_sequentiel(std::string_view texte, std::size_t& position) {
  return lire_avec(texte, position, nullptr);
}

Resultat<Dossier> lire_dossier_json_en_parties(std::string_view texte, std::size_t& position,
                                               std::size_t octets_par_tranche) {
  // Nothing is left to search at or past the end, and chercher_listes needs a position inside the
  // text. The usual reading is still run so that the refusal has its usual message.
  if (position >= texte.size()) return lire_avec(texte, position, nullptr);
  // Lives until lire_avec returns, which moves the joined lists out of it into the dossier.
  ListesLues lues;
  lire_listes(texte, position, octets_par_tranche, lues);
  return lire_avec(texte, position, &lues);
}

// Chooses the way of reading; the dossier obtained is the same either way. Reading in parts needs
// text for at least two parts of the minimum size and at least two threads. The position is tested
// first, so the subtraction after it cannot wrap round.
Resultat<Dossier> lire_dossier_json(std::string_view texte, std::size_t& position) {
  if (position >= texte.size() || texte.size() - position < 2 * OCTETS_MIN_PAR_TRANCHE || nombre_fils_de_calcul() < 2)
    return lire_avec(texte, position, nullptr);
  return lire_dossier_json_en_parties(texte, position, 0);
}
