/*
 * Reads a JSON value into the records of the web base, or gives the message of the first refusal.
 * Overloads of `lire` do the work, by kind of field and by record; records go through
 * lire_enregistrement, with a table of names whose positions match the cases of a switch. One walk
 * over the base serves two ends: lire_base_web_json stores the records, while
 * controler_base_web_json reads and drops them one by one, stopping at the first that is too
 * large. listes_base_web only locates the parts of a base and leaves their reading to the caller.
 */
#include "noyau/reprise/web_base.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <string_view>

namespace {

// Every reader below returns false on the first refusal, its message then in `erreur`.

bool lire(const ValeurJson& v, BaseWeb& r, std::string& erreur);
// The templates for optionals and lists call `lire` on record types and find what is declared
// before them, because argument-dependent lookup does not search an unnamed namespace. A new
// record held in an optional or a list needs its declaration here.
bool lire(const ValeurJson& v, PersonneWeb& r, std::string& erreur);
bool lire(const ValeurJson& v, BilanWeb& r, std::string& erreur);
bool lire(const ValeurJson& v, ProgrammeWeb& r, std::string& erreur);
bool lire(const ValeurJson& v, InscriptionWeb& r, std::string& erreur);
bool lire(const ValeurJson& v, HistoriqueWeb& r, std::string& erreur);
bool lire(const ValeurJson& v, SeanceWeb& r, std::string& erreur);
bool lire(const ValeurJson& v, OrientationWeb& r, std::string& erreur);
bool lire(const ValeurJson& v, ReglagesWeb& r, std::string& erreur);
bool lire(const ValeurJson& v, RelancesWeb& r, std::string& erreur);

// A number that is not whole as the messages show it: its shortest decimal form, in plain
// notation, a whole value with ".0" (24.0, 0.0000001, 18446744073709552000.0).
std::string decimal_le_plus_court(double x) {
  // The shortest scientific form of a double takes at most 24 characters, so the buffer cannot run
  // out.
  char tampon[64];
  const auto fin = std::to_chars(tampon, tampon + sizeof tampon, x, std::chars_format::scientific).ptr;
  const std::string_view t(tampon, static_cast<std::size_t>(fin - tampon));
  const std::size_t e = t.find('e');
  std::string_view mantisse = t.substr(0, e);
  std::string s;
  // The sign is set aside so that the zeros added later go after it: -0.05 is "-5e-02", written as
  // "-", "0.", one zero, then "5".
  if (!mantisse.empty() && mantisse.front() == '-') {
    s.push_back('-');
    mantisse.remove_prefix(1);
  }
  std::string chiffres;
  for (const char c : mantisse)
    if (c != '.') chiffres.push_back(c);
  int exposant = 0;
  std::string_view ex = t.substr(e + 1);
  // std::from_chars accepts a minus sign but not a plus; with the "+" left in, the exponent would
  // stay 0.
  if (!ex.empty() && ex.front() == '+') ex.remove_prefix(1);
  std::from_chars(ex.data(), ex.data() + ex.size(), exposant);
  // The digits are d.ddd × 10^exposant: `avant` of them stand before the point.
  const long avant = long{exposant} + 1;
  // 150.5 gives the digits 1505 and exponent 2, so 3 digits stand before the point: "150.5". 24
  // gives the digits 24 with avant = 2 = n, hence "24" and ".0".
  const auto n = static_cast<long>(chiffres.size());
  if (avant <= 0) {
    s += "0.";
    s.append(static_cast<std::size_t>(-avant), '0');
    s += chiffres;
  } else if (avant >= n) {
    s += chiffres;
    s.append(static_cast<std::size_t>(avant - n), '0');
    s += ".0";
  } else {
    s.append(chiffres, 0, static_cast<std::size_t>(avant));
    s.push_back('.');
    s.append(chiffres, static_cast<std::size_t>(avant));
  }
  return s;
}

// Floating values are written here so that a whole one keeps its ".0" and cannot be mistaken for
// an integer in a message.
std::string decrire_nombre(const NombreJson& n) {
  if (n.genre == NombreJson::Flottant) return "floating point `" + decimal_le_plus_court(n.f) + "`";
  return messages_json::nombre(n);
}

// Each dereference relies on sorte() having just named that kind. An object leaves the switch and
// is described by the return after it.
std::string decrire(const ValeurJson& v) {
  switch (v.sorte()) {
    case ValeurJson::Sorte::Nul: return "null";
    case ValeurJson::Sorte::Booleen: return *v.booleen() ? "boolean `true`" : "boolean `false`";
    case ValeurJson::Sorte::Nombre: return decrire_nombre(*v.nombre());
    case ValeurJson::Sorte::Texte: return messages_json::chaine(*v.texte());
    case ValeurJson::Sorte::Tableau: return "sequence";
    case ValeurJson::Sorte::Objet: break;
  }
  return "map";
}

// Returns false in every case, so that a reader can set the message and refuse in a single return
// statement.
bool type_invalide(const ValeurJson& v, std::string_view attendu, std::string& erreur) {
  erreur = messages_json::type_invalide(decrire(v), attendu);
  return false;
}

// ---- Kinds of field

bool lire(const ValeurJson& v, std::string& r, std::string& erreur) {
  auto t = v.texte();
  if (!t) return type_invalide(v, "a string", erreur);
  r = std::move(*t);
  return true;
}

bool lire(const ValeurJson& v, bool& r, std::string& erreur) {
  const auto b = v.booleen();
  if (!b) return type_invalide(v, "a boolean", erreur);
  r = *b;
  return true;
}

bool lire(const ValeurJson& v, uint32_t& r, std::string& erreur) {
  const auto n = v.nombre();
  if (!n) return type_invalide(v, "u32", erreur);
  // A value held as floating is refused even when it is whole: 24.0 is reported as floating point
  // `24.0`. Other numbers go to nombre_en_u32, which receives `erreur` for its own refusals.
  if (n->genre == NombreJson::Flottant) {
    erreur = messages_json::type_invalide(decrire_nombre(*n), "u32");
    return false;
  }
  return nombre_en_u32(*n, r, erreur);
}

// A null member keeps its name with no number beside it; a value that is neither a number nor null
// refuses the whole map. After a refusal `r` holds the members read before it.
bool lire(const ValeurJson& v, ValeursWeb& r, std::string& erreur) {
  if (v.sorte() != ValeurJson::Sorte::Objet) return type_invalide(v, "a map", erreur);
  auto membres = v.membres();
  r.clear();
  r.reserve(membres.size());
  for (auto& [nom, valeur] : membres) {
    std::optional<double> x;
    if (const auto n = valeur.nombre()) {
      x = n->en_f64();
    } else if (!valeur.est_nul()) {
      return type_invalide(valeur, "f64", erreur);
    }
    r.emplace_back(std::move(nom), x);
  }
  return true;
}

template <class T>
bool lire(const ValeurJson& v, std::optional<T>& r, std::string& erreur) {
  if (v.est_nul()) {
    r.reset();
    return true;
  }
  // The value is built in place and then read into. On a refusal the optional therefore stays
  // filled with a partly read value, which lire_seul discards with the rest.
  return lire(v, r.emplace(), erreur);
}

template <class T>
bool lire(const ValeurJson& v, std::vector<T>& r, std::string& erreur) {
  if (v.sorte() != ValeurJson::Sorte::Tableau) return type_invalide(v, "a sequence", erreur);
  r.clear();
  r.reserve(v.nombre_elements());
  // Each element is added with its defaults before being read, so after a refusal the last one may
  // be incomplete. The first refusal ends the walk.
  return v.pour_chaque_element([&](const ValeurJson& element) { return lire(element, r.emplace_back(), erreur); });
}

// ---- Records

struct Champ {
  // The index in a table of Champ is both the position in the array form and the number given to
  // `lire_champ`. Moving a name changes the array form accepted and must go with the same change
  // in the switch.
  std::string_view nom;
  bool par_nom = true;  // false: a position of the array form that no member name reaches
};

// An object (its known members in name order), or an array (its elements by position), read
// into `r`, which holds the defaults beforehand; `lire_champ(i, valeur)` reads field i.
template <std::size_t N, class F>
bool lire_enregistrement(const ValeurJson& v, std::string_view attendu, const Champ (&champs)[N],
                         std::string& erreur, F&& lire_champ) {
  if (v.sorte() == ValeurJson::Sorte::Objet) {
    // The last occurrence of each known name, the others skipped; then the fields in the byte
    // order of their names.
    std::array<std::optional<ValeurJson>, N> valeurs;
    v.pour_chaque_membre([&](std::string_view nom, const ValeurJson& x) {
      // An unknown name matches no entry and is ignored. As a repeated name overwrites the value
      // kept before it, a wrong value in an earlier occurrence is never read nor reported.
      for (std::size_t i = 0; i < N; ++i)
        if (champs[i].par_nom && champs[i].nom == nom) valeurs[i] = x;
      return true;
    });
    // Sorting indices leaves the table in its positional order. It also settles which refusal is
    // reported: with errors in both "personnes" and "bilans", the message is about "bilans",
    // wherever they stand in the text.
    std::array<std::size_t, N> ordre;
    for (std::size_t i = 0; i < N; ++i) ordre[i] = i;
    std::sort(ordre.begin(), ordre.end(), [&](std::size_t a, std::size_t b) { return champs[a].nom < champs[b].nom; });
    // An absent member is not an error: its field keeps the default that `r` held on entry.
    for (const std::size_t i : ordre)
      if (valeurs[i] && !lire_champ(i, *valeurs[i])) return false;
    return true;
  }
  if (v.sorte() == ValeurJson::Sorte::Tableau) {
    std::size_t total = 0;
    const bool lu = v.pour_chaque_element([&](const ValeurJson& x) {
      // Elements past the last field are counted without being read, so that the message can give
      // the real length. A shorter array is accepted and its remaining fields keep their defaults.
      const std::size_t i = total++;
      return i >= N || lire_champ(i, x);
    });
    if (!lu) return false;
    if (total > N) {
      erreur = messages_json::longueur_invalide(total, attendu, N);
      return false;
    }
    return true;
  }
  return type_invalide(v, attendu, erreur);
}

// Position 7 exists only in the array form, where lire_base expects a boolean. listes_base_web
// keeps a parallel table of destinations, so a change of order here must be made there too.
constexpr Champ CHAMPS_BASE[] = {{"format"},      {"personnes"},    {"bilans"},
                                 {"programmes"},  {"inscriptions"}, {"seances"},
                                 {"orientations"}, {"", false},     {"reglages"}};

// A list of the base: each record read once its text is found to fit (`recevoir.place`), then
// handed to `recevoir`.
template <class T, class Recevoir>
bool lire_liste(const ValeurJson& v, std::string& erreur, Recevoir& recevoir) {
  if (v.sorte() != ValeurJson::Sorte::Tableau) return type_invalide(v, "a sequence", erreur);
  return v.pour_chaque_element([&](const ValeurJson& element) {
    // Asked before reading, so a record that is too large is never built. `erreur` stays untouched
    // in that case; the receiver has to remember the reason.
    if (!recevoir.place(memoire_enregistrement_web(element, sizeof(T)))) return false;
    // A new record each turn, so that fields absent from one element take their defaults and not
    // the values of the element before.
    T r;
    if (!lire(element, r, erreur)) return false;
    recevoir(std::move(r));
    return true;
  });
}

// The format and the settings are passed separately from the lists because the checking path has
// no BaseWeb to fill.
template <class Recevoir>
bool lire_base(const ValeurJson& v, std::string& format, std::optional<ReglagesWeb>& reglages, std::string& erreur,
               Recevoir& recevoir) {
  return lire_enregistrement(v, "struct BaseWeb", CHAMPS_BASE, erreur, [&](std::size_t i, const ValeurJson& x) {
    switch (i) {
      case 0: return lire(x, format, erreur);
      case 1: return lire_liste<PersonneWeb>(x, erreur, recevoir);
      case 2: return lire_liste<BilanWeb>(x, erreur, recevoir);
      case 3: return lire_liste<ProgrammeWeb>(x, erreur, recevoir);
      case 4: return lire_liste<InscriptionWeb>(x, erreur, recevoir);
      case 5: return lire_liste<SeanceWeb>(x, erreur, recevoir);
      case 6: return lire_liste<OrientationWeb>(x, erreur, recevoir);
      case 7: {
        // The value must be a boolean for the array to be accepted, but it is stored nowhere.
        bool inutile = false;
        return lire(x, inutile, erreur);
      }
      default: return lire(x, reglages, erreur);
    }
  });
}

// The records kept in their lists.
struct RangerDansLaBase {
  // A reference to the caller's base, which must outlive this object. The type of the record picks
  // the list it is added to.
  BaseWeb& base;
  bool place(uint64_t) const { return true; }
  void operator()(PersonneWeb&& r) { base.personnes.push_back(std::move(r)); }
  void operator()(BilanWeb&& r) { base.bilans.push_back(std::move(r)); }
  void operator()(ProgrammeWeb&& r) { base.programmes.push_back(std::move(r)); }
  void operator()(InscriptionWeb&& r) { base.inscriptions.push_back(std::move(r)); }
  void operator()(SeanceWeb&& r) { base.seances.push_back(std::move(r)); }
  void operator()(OrientationWeb&& r) { base.orientations.push_back(std::move(r)); }
};

// The records dropped once read, each read only when it fits in `place` bytes.
struct Controler {
  // The limit applies to each record taken alone; sizes are not added up from one record to the
  // next.
  uint64_t place_max;
  bool trop = false;
  bool place(uint64_t octets) {
    // Set again for each record. As lire_liste stops at the first one that does not fit, the value
    // left at the end is true only if size caused the stop.
    trop = octets > place_max;
    return !trop;
  }
  // Nothing is moved out of the record, which ends with its turn in lire_liste: the check holds
  // one record at a time however long the list is.
  template <class T>
  void operator()(T&&) const {}
};

bool lire(const ValeurJson& v, BaseWeb& r, std::string& erreur) {
  // Lists are appended to and not cleared, unlike those read by the vector template, so `r` must
  // start empty, as the new one made by lire_seul does.
  RangerDansLaBase ranger{r};
  return lire_base(v, r.format, r.reglages, erreur, ranger);
}

// Listed by position in the array form. In an object they are read in byte order instead, where
// "suivi12" comes before "suivi3" because '1' sorts before '3'.
constexpr Champ CHAMPS_PERSONNE[] = {
    {"id"},  {"code"},       {"nom"},         {"prenom"}, {"naissance"}, {"sexe"},   {"dateAccueil"}, {"origine"},
    {"pathologies"}, {"ald"}, {"dateSortie"}, {"motifSortie"}, {"suivi3"}, {"suivi6"}, {"suivi12"}};

bool lire(const ValeurJson& v, PersonneWeb& r, std::string& erreur) {
  return lire_enregistrement(v, "struct PersonneWeb", CHAMPS_PERSONNE, erreur,
                             [&](std::size_t i, const ValeurJson& x) {
                               switch (i) {
                                 // The declared type of the field picks the overload: making a
                                 // field optional in PersonneWeb makes null acceptable here with
                                 // no change to this switch.
                                 case 0: return lire(x, r.id, erreur);
                                 case 1: return lire(x, r.code, erreur);
                                 case 2: return lire(x, r.nom, erreur);
                                 case 3: return lire(x, r.prenom, erreur);
                                 case 4: return lire(x, r.naissance, erreur);
                                 case 5: return lire(x, r.sexe, erreur);
                                 case 6: return lire(x, r.date_accueil, erreur);
                                 case 7: return lire(x, r.origine, erreur);
                                 case 8: return lire(x, r.pathologies, erreur);
                                 case 9: return lire(x, r.ald, erreur);
                                 case 10: return lire(x, r.date_sortie, erreur);
                                 case 11: return lire(x, r.motif_sortie, erreur);
                                 case 12: return lire(x, r.suivi3, erreur);
                                 case 13: return lire(x, r.suivi6, erreur);
                                 // Stands for position 14, the last one. A name added after it
                                 // needs a case of its own, or its value would be read into
                                 // suivi12 as well.
                                 default: return lire(x, r.suivi12, erreur);
                               }
                             });
}

constexpr Champ CHAMPS_BILAN[] = {{"personneId"}, {"type"}, {"date"}, {"intervenant"}, {"valeurs"}};

bool lire(const ValeurJson& v, BilanWeb& r, std::string& erreur) {
  return lire_enregistrement(v, "struct BilanWeb", CHAMPS_BILAN, erreur, [&](std::size_t i, const ValeurJson& x) {
    switch (i) {
      case 0: return lire(x, r.personne_id, erreur);
      case 1: return lire(x, r.type, erreur);
      case 2: return lire(x, r.date, erreur);
      case 3: return lire(x, r.intervenant, erreur);
      default: return lire(x, r.valeurs, erreur);
    }
  });
}

constexpr Champ CHAMPS_PROGRAMME[] = {{"id"}, {"nom"}, {"creneau"}, {"lieu"}, {"intervenant"}, {"actif"}};

bool lire(const ValeurJson& v, ProgrammeWeb& r, std::string& erreur) {
  return lire_enregistrement(v, "struct ProgrammeWeb", CHAMPS_PROGRAMME, erreur,
                             [&](std::size_t i, const ValeurJson& x) {
                               switch (i) {
                                 case 0: return lire(x, r.id, erreur);
                                 case 1: return lire(x, r.nom, erreur);
                                 case 2: return lire(x, r.creneau, erreur);
                                 case 3: return lire(x, r.lieu, erreur);
                                 case 4: return lire(x, r.intervenant, erreur);
                                 default: return lire(x, r.actif, erreur);
                               }
                             });
}

constexpr Champ CHAMPS_INSCRIPTION[] = {{"personneId"}, {"programmeId"}, {"dateDebut"}, {"dateFin"}, {"historique"}};

bool lire(const ValeurJson& v, InscriptionWeb& r, std::string& erreur) {
  return lire_enregistrement(v, "struct InscriptionWeb", CHAMPS_INSCRIPTION, erreur,
                             [&](std::size_t i, const ValeurJson& x) {
                               switch (i) {
                                 case 0: return lire(x, r.personne_id, erreur);
                                 case 1: return lire(x, r.programme_id, erreur);
                                 case 2: return lire(x, r.date_debut, erreur);
                                 case 3: return lire(x, r.date_fin, erreur);
                                 default: return lire(x, r.historique, erreur);
                               }
                             });
}

constexpr Champ CHAMPS_HISTORIQUE[] = {{"prevues"}, {"suivies"}};

bool lire(const ValeurJson& v, HistoriqueWeb& r, std::string& erreur) {
  return lire_enregistrement(v, "struct HistoriqueWeb", CHAMPS_HISTORIQUE, erreur,
                             [&](std::size_t i, const ValeurJson& x) {
                               // A conditional can replace the switch only because both fields
                               // have the same type, which lets it yield the field itself for
                               // `lire` to fill.
                               return lire(x, i == 0 ? r.prevues : r.suivies, erreur);
                             });
}

constexpr Champ CHAMPS_SEANCE[] = {{"programmeId"}, {"date"}, {"presents"}};

bool lire(const ValeurJson& v, SeanceWeb& r, std::string& erreur) {
  return lire_enregistrement(v, "struct SeanceWeb", CHAMPS_SEANCE, erreur, [&](std::size_t i, const ValeurJson& x) {
    switch (i) {
      case 0: return lire(x, r.programme_id, erreur);
      case 1: return lire(x, r.date, erreur);
      default: return lire(x, r.presents, erreur);
    }
  });
}

// The date comes before the type here, while CHAMPS_BILAN has the type first: the array forms of
// the two records are not interchangeable.
constexpr Champ CHAMPS_ORIENTATION[] = {{"personneId"}, {"date"}, {"type"}, {"partenaire"}, {"retour"}};

bool lire(const ValeurJson& v, OrientationWeb& r, std::string& erreur) {
  return lire_enregistrement(v, "struct OrientationWeb", CHAMPS_ORIENTATION, erreur,
                             [&](std::size_t i, const ValeurJson& x) {
                               switch (i) {
                                 case 0: return lire(x, r.personne_id, erreur);
                                 case 1: return lire(x, r.date, erreur);
                                 case 2: return lire(x, r.type, erreur);
                                 case 3: return lire(x, r.partenaire, erreur);
                                 default: return lire(x, r.retour, erreur);
                               }
                             });
}

constexpr Champ CHAMPS_REGLAGES[] = {
    {"modele"}, {"relances"}, {"delaiBilanInitialJours"}, {"dureeParcoursSemaines"}, {"seancesParcours"}};

bool lire(const ValeurJson& v, ReglagesWeb& r, std::string& erreur) {
  return lire_enregistrement(v, "struct ReglagesWeb", CHAMPS_REGLAGES, erreur,
                             [&](std::size_t i, const ValeurJson& x) {
                               switch (i) {
                                 case 0: return lire(x, r.modele, erreur);
                                 case 1: return lire(x, r.relances, erreur);
                                 case 2: return lire(x, r.delai_bilan_initial_jours, erreur);
                                 case 3: return lire(x, r.duree_parcours_semaines, erreur);
                                 default: return lire(x, r.seances_parcours, erreur);
                               }
                             });
}

constexpr Champ CHAMPS_RELANCES[] = {{"m3"}, {"m6"}, {"m12"}};

bool lire(const ValeurJson& v, RelancesWeb& r, std::string& erreur) {
  return lire_enregistrement(v, "struct RelancesWeb", CHAMPS_RELANCES, erreur,
                             [&](std::size_t i, const ValeurJson& x) {
                               // Position 0 is m3, 1 is m6 and the last m12; in an object the byte
                               // order of the names makes it m12, m3, m6.
                               return lire(x, i == 0 ? r.m3 : i == 1 ? r.m6 : r.m12, erreur);
                             });
}

// Starts from a default record, which supplies the absent fields. On a refusal the partly read
// record is dropped and only the message leaves.
template <class R>
Resultat<R> lire_seul(const ValeurJson& v) {
  R r;
  std::string erreur;
  if (!lire(v, r, erreur)) return echec(std::move(erreur));
  return r;
}

}  // namespace

Resultat<BaseWeb> lire_base_web_json(const ValeurJson& v) { return lire_seul<BaseWeb>(v); }
// The readers of single records apply no size limit. They can be used on one element of a list
// found by listes_base_web, without reading the whole base.
Resultat<PersonneWeb> lire_personne_web_json(const ValeurJson& v) { return lire_seul<PersonneWeb>(v); }
Resultat<BilanWeb> lire_bilan_web_json(const ValeurJson& v) { return lire_seul<BilanWeb>(v); }
Resultat<ProgrammeWeb> lire_programme_web_json(const ValeurJson& v) { return lire_seul<ProgrammeWeb>(v); }
Resultat<InscriptionWeb> lire_inscription_web_json(const ValeurJson& v) { return lire_seul<InscriptionWeb>(v); }
Resultat<HistoriqueWeb> lire_historique_web_json(const ValeurJson& v) { return lire_seul<HistoriqueWeb>(v); }
Resultat<SeanceWeb> lire_seance_web_json(const ValeurJson& v) { return lire_seul<SeanceWeb>(v); }
Resultat<OrientationWeb> lire_orientation_web_json(const ValeurJson& v) { return lire_seul<OrientationWeb>(v); }
Resultat<ReglagesWeb> lire_reglages_web_json(const ValeurJson& v) { return lire_seul<ReglagesWeb>(v); }
Resultat<RelancesWeb> lire_relances_web_json(const ValeurJson& v) { return lire_seul<RelancesWeb>(v); }

uint64_t memoire_enregistrement_web(const ValeurJson& enregistrement, std::size_t taille) {
  // An estimate made from the length of the record's JSON text, before any field is read: a
  // `taille` of 400 and 250 bytes of text give 400 + 16 × 250 = 4400. The product is computed in
  // 64 bits.
  return taille + 16 * uint64_t{enregistrement.texte_json().size()};
}

ControleBaseWeb controler_base_web_json(const ValeurJson& v, uint64_t place) {
  ControleBaseWeb c;
  Controler controler{place};
  // Read so that wrong settings are refused like the rest, then dropped; the format is the one
  // value kept in the result.
  std::optional<ReglagesWeb> reglages;
  if (!lire_base(v, c.format, reglages, c.erreur, controler)) {
    c.trop_volumineuse = controler.trop;
    // A record that is too large leaves the message empty and is told by its flag. Another refusal
    // without a message gets this one, so that it cannot pass for a success.
    if (c.erreur.empty() && !c.trop_volumineuse) c.erreur = "invalid base";
  }
  return c;
}

ListesBaseWeb listes_base_web(const ValeurJson& base) {
  ListesBaseWeb l;
  // Same order and length as CHAMPS_BASE. The null entries are the format and the unnamed
  // position, which are not handed back.
  std::optional<ValeurJson>* places[] = {nullptr,     &l.personnes, &l.bilans,       &l.programmes, &l.inscriptions,
                                         &l.seances, &l.orientations, nullptr,        &l.reglages};
  if (base.sorte() == ValeurJson::Sorte::Objet) {
    base.pour_chaque_membre([&](std::string_view nom, const ValeurJson& x) {
      // A repeated name overwrites the earlier value, as in lire_enregistrement, so both ways of
      // reading a base settle on the same occurrence.
      for (std::size_t i = 0; i < std::size(CHAMPS_BASE); ++i)
        if (places[i] && CHAMPS_BASE[i].par_nom && CHAMPS_BASE[i].nom == nom) *places[i] = x;
      return true;
    });
  } else {
    std::size_t i = 0;
    base.pour_chaque_element([&](const ValeurJson& x) {
      if (i < std::size(places) && places[i]) *places[i] = x;
      // Stops after the last known position: extra elements are ignored here, whereas
      // lire_enregistrement refuses them.
      return ++i < std::size(places);
    });
  }
  // A part that was not found stays without a value. Those found have not been checked, not even
  // for being a list.
  return l;
}
