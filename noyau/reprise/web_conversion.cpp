/*
 * Turns the records of a web backup into a Dossier, with a list of French warnings about what was
 * replaced, left blank or not taken over. Conversion does the work over one of two interchangeable
 * sources: SourceBase walks records already decoded, while SourceTexte reads them one at a time
 * from the JSON text. Persons and programmes must come before the records that refer to them,
 * because they fill the tables that translate web identifiers into those of the dossier. A bad
 * record is skipped or trimmed and the walk goes on; a callback answers false only when the memory
 * budget is exceeded, and that abandons the whole conversion.
 */
#include "noyau/reprise/web_conversion.hpp"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <unordered_map>
#include <utility>

#include "noyau/affichage/format.hpp"
#include "noyau/modele/noms.hpp"
#include "noyau/reprise/libelles.hpp"
#include "noyau/texte/unicode.hpp"

namespace {

// Heads the warnings made while converting a person whose code is blank. It goes into the warnings
// only: the code stored in the dossier stays empty.
constexpr std::string_view SANS_IDENTIFIANT = "Personne sans identifiant";
// Built at compile time; lire_pathologies_web searches it in this order and the first label that
// matches wins.
constexpr auto PATHOLOGIES = toutes_variantes<Pathologie>();

using Avertissements = std::vector<std::string>;

// Gives lines such as "P012 : bilan sans type ou sans date lisible, non repris." Nothing is
// counted here: inside Conversion, the caller makes room with place_dans first and counts the new
// texts with compter_avertissements afterwards.
void avertir(Avertissements& a, std::string_view personne, std::string_view fait) {
  std::string ligne(personne);
  ligne += " : ";
  ligne += fait;
  a.push_back(std::move(ligne));
}

// A date as the web edition writes it, a time stamp read as its day: the text is cut after its
// tenth byte when a character ends there.
std::optional<Date> lire_date_web(std::string_view t) {
  // "2024-03-05T10:00:00Z" has 20 bytes and 'T' at index 10, so "2024-03-05" is left. A byte of
  // the form 10xxxxxx at index 10 continues a UTF-8 character; cutting there would split it, so
  // the text then goes whole to the date reader.
  if (t.size() > 10 && (static_cast<unsigned char>(t[10]) & 0xC0) != 0x80) t = t.substr(0, 10);
  const auto d = lire_date_iso(t);
  if (!d) return std::nullopt;
  return *d;
}

// The explicit view selects the overload above. A plain std::string would convert equally well to
// either parameter type and the call would be ambiguous.
std::optional<Date> lire_date_web(const std::optional<std::string>& champ) {
  return champ ? lire_date_web(std::string_view(*champ)) : std::nullopt;
}

// An absent field, a null and a blank text all end as the empty string, so the dossier does not
// tell them apart.
std::string texte_nettoye(const std::optional<std::string>& champ) {
  return champ ? std::string(sans_espaces_autour(*champ)) : std::string();
}

// Starts from the defaults of Reglages and overwrites only what the backup gives. An absent or
// unknown model name keeps the default model, without a warning.
Reglages convertir_reglages(const std::optional<ReglagesWeb>& web) {
  Reglages r;
  if (!web) return r;
  if (web->modele == "ars-aura") {
    r.modele = ModeleParcours::ZorAvad;
  } else if (web->modele == "personnalise") {
    r.modele = ModeleParcours::Personnalise;
  }
  // Reminders written in the backup win over the model, even when all three are false. Without
  // them, the test below looks at the converted model in `r`, so a default model counts as much as
  // one that was named.
  if (web->relances) {
    r.relances = Relances{web->relances->m3, web->relances->m6, web->relances->m12};
  } else if (r.modele == ModeleParcours::ZorAvad) {
    r.relances = Relances{true, true, true};
  }
  // Out-of-range numbers are brought to the nearest bound without a warning: a duration of 0 weeks
  // becomes 1 and 200 becomes 104. The initial delay has only an upper bound, so 0 days is kept.
  if (web->delai_bilan_initial_jours) r.delai_bilan_initial_jours = std::min(*web->delai_bilan_initial_jours, 180u);
  if (web->duree_parcours_semaines) r.duree_parcours_semaines = std::clamp(*web->duree_parcours_semaines, 1u, 104u);
  if (web->seances_parcours) r.seances_parcours = std::clamp(*web->seances_parcours, 1u, 500u);
  return r;
}

// A birth: a year on four characters, or a date; blank gives none.
std::optional<Naissance> lire_naissance_web(const std::optional<std::string>& champ, std::string_view personne,
                                            Avertissements& a) {
  if (!champ) return std::nullopt;
  const std::string_view t = sans_espaces_autour(*champ);
  if (t.empty()) return std::nullopt;
  std::optional<Naissance> n;
  // The length is in bytes, after trimming. A text of four bytes is tried as a year only: if that
  // fails it goes straight to the warning and is not tried as a date.
  if (t.size() == 4) {
    if (const auto annee = lire_annee_quatre_caracteres(t)) n = Naissance::annee_seule(*annee);
  } else if (const auto d = lire_date_web(t)) {
    n = Naissance::complete(*d);
  }
  // Reached only for a text that is not blank. The person is still taken over, with no birth.
  if (!n) avertir(a, personne, "naissance" + citation_web(t) + " illisible, laissée vide.");
  return n;
}

// Keeps the order of first appearance and drops repeats silently. A known label, an unknown one,
// then the first again give one pathology and one warning. There is at most one warning for each
// text, which is the bound personnes() reserves room for.
std::vector<Pathologie> lire_pathologies_web(const std::vector<std::string>& textes, std::string_view personne,
                                             Avertissements& a) {
  std::vector<Pathologie> lues;
  for (const std::string& texte : textes) {
    const auto trouvee = std::find_if(PATHOLOGIES.begin(), PATHOLOGIES.end(),
                                      [&](Pathologie p) { return est_libelle(texte, libelle_pathologie(p)); });
    if (trouvee == PATHOLOGIES.end()) {
      avertir(a, personne, "pathologie" + citation_web(sans_espaces_autour(texte)) + " inconnue, non reprise.");
    } else if (std::find(lues.begin(), lues.end(), *trouvee) == lues.end()) {
      lues.push_back(*trouvee);
    }
  }
  return lues;
}

// Surrounding spaces are ignored but case counts: " Oui " gives true, "oui" gives a warning and no
// value.
std::optional<bool> lire_ald_web(const std::optional<std::string>& champ, std::string_view personne,
                                 Avertissements& a) {
  if (!champ) return std::nullopt;
  const std::string_view t = sans_espaces_autour(*champ);
  if (t.empty()) return std::nullopt;
  if (t == "Oui") return true;
  if (t == "Non") return false;
  avertir(a, personne, "ALD" + citation_web(t) + " inconnue, laissée vide.");
  return std::nullopt;
}

// The records of the decoded base.
class SourceBase {
 public:
  // Takes the base over whole, so the records stay in memory for the length of the conversion.
  explicit SourceBase(BaseWeb base) : base_(std::move(base)) {}
  const std::optional<ReglagesWeb>& reglages() const { return base_.reglages; }
  // These methods have the same shape as those of SourceTexte, so that Conversion can use either.
  // The room argument is left unnamed and unused because the records are already in memory.
  template <class Place, class F>
  bool personnes(Place&&, F&& f) const { return chaque(base_.personnes, f); }
  template <class Place, class F>
  bool bilans(Place&&, F&& f) const { return chaque(base_.bilans, f); }
  template <class Place, class F>
  bool programmes(Place&&, F&& f) const { return chaque(base_.programmes, f); }
  template <class Place, class F>
  bool inscriptions(Place&&, F&& f) const { return chaque(base_.inscriptions, f); }
  template <class Place, class F>
  bool seances(Place&&, F&& f) const { return chaque(base_.seances, f); }
  template <class Place, class F>
  bool orientations(Place&&, F&& f) const { return chaque(base_.orientations, f); }

 private:
  template <class T, class F>
  static bool chaque(const std::vector<T>& liste, F& f) {
    // The first false from the callback ends the walk and is handed back; an empty list counts as
    // success.
    for (const T& r : liste)
      if (!f(r)) return false;
    return true;
  }
  BaseWeb base_;
};

// The records still in the text of a base already checked, each read when its turn comes and
// dropped once converted, when the memory it may take (`place`) allows.
class SourceTexte {
 public:
  // The lists are views into the text of the base, which must therefore outlive this object. The
  // settings are read at once, without asking for room; if they are refused, reglages_ stays empty
  // and the defaults apply.
  explicit SourceTexte(const ValeurJson& base) : listes_(listes_base_web(base)) {
    if (listes_.reglages) {
      if (auto r = lire_base_reglages(*listes_.reglages)) reglages_ = std::move(*r);
    }
  }
  const std::optional<ReglagesWeb>& reglages() const { return reglages_; }
  template <class Place, class F>
  bool personnes(Place&& place, F&& f) const { return chaque(listes_.personnes, lire_personne_web_json, place, f); }
  template <class Place, class F>
  bool bilans(Place&& place, F&& f) const { return chaque(listes_.bilans, lire_bilan_web_json, place, f); }
  template <class Place, class F>
  bool programmes(Place&& place, F&& f) const { return chaque(listes_.programmes, lire_programme_web_json, place, f); }
  template <class Place, class F>
  bool inscriptions(Place&& place, F&& f) const {
    return chaque(listes_.inscriptions, lire_inscription_web_json, place, f);
  }
  template <class Place, class F>
  bool seances(Place&& place, F&& f) const { return chaque(listes_.seances, lire_seance_web_json, place, f); }
  template <class Place, class F>
  bool orientations(Place&& place, F&& f) const {
    return chaque(listes_.orientations, lire_orientation_web_json, place, f);
  }

 private:
  // The settings: null gives none.
  static std::optional<std::optional<ReglagesWeb>> lire_base_reglages(const ValeurJson& v) {
    // Two levels of optional: the outer one is empty when reading fails, the inner one when the
    // settings are null.
    if (v.est_nul()) return std::optional<ReglagesWeb>();
    auto r = lire_reglages_web_json(v);
    if (!r) return std::nullopt;
    return std::optional<ReglagesWeb>(std::move(r).valeur());
  }
  // T is deduced from the reader passed in, which ties the size used in the estimate to the type
  // of record being read.
  template <class T, class Place, class F>
  static bool chaque(const std::optional<ValeurJson>& liste, Resultat<T> (*lire)(const ValeurJson&), Place& place,
                     F& f) {
    // An absent list is an empty one, not a failure.
    if (!liste) return true;
    return liste->pour_chaque_element([&](const ValeurJson& e) {
      // The room is asked for but not added to the running total, since the record is gone before
      // the next one is read. At sixteen bytes for each byte of text, a record of 1,000 bytes
      // needs at least 16,000 still free, even if what is kept from it is small.
      if (!place(memoire_enregistrement_web(e, sizeof(T)))) return false;
      const auto r = lire(e);
      return !r || f(*r);  // the base was checked: every record reads
    });
  }
  ListesBaseWeb listes_;
  std::optional<ReglagesWeb> reglages_;
};

// The memory a text holds beyond its own record (a short text lies inside it), as the allocator
// hands it out: with its header, by steps of 16 bytes.
uint64_t tas(const std::string& t) { return t.capacity() > 15 ? (t.capacity() + 1 + 8 + 15) / 16 * 16 : 0; }

// What one more entry of a hash table keyed by a text takes: its node (the text's own record
// inside it) and its bucket.
constexpr uint64_t ENTREE_TABLE = 72;

// Builds the dossier in d_ and the warnings in a_, keeping in tenus_ an account of the memory they
// and the tables hold. Each list has its own method, which passes a callback to the source; the
// callback returns true to go on, even after skipping a record, and false to give up.
template <class Source>
class Conversion {
 public:
  // `budget`: the bytes the dossier, its warnings and the tables of the conversion may take.
  Conversion(Source source, std::string_view nom_structure, uint64_t budget)
      : source_(std::move(source)), budget_(budget) {
    d_.structure.nom = nom_structure;
  }

  // The dossier and its warnings; nothing when they would take more than the budget.
  std::optional<ConversionWeb> faire() && {
    // The order matters: bilans, inscriptions, seances and orientations look up persons, and
    // inscriptions and seances look up programmes. Run earlier, they would find empty tables and
    // drop their records without a word. The results are moved out, hence the && on the method: it
    // serves once.
    d_.reglages = convertir_reglages(source_.reglages());
    if (!personnes() || !bilans() || !programmes() || !inscriptions() || !seances() || !orientations())
      return std::nullopt;
    return ConversionWeb{std::move(d_), std::move(a_)};
  }

 private:
  // Whether `octets` more may be taken.
  bool place(uint64_t octets) const { return octets <= budget_ && tenus_ <= budget_ - octets; }
  // Records memory already taken, where place() asks beforehand without recording. With a budget
  // of 1,000 and 900 held, place(100) holds and place(101) does not. A false here means the budget
  // is already passed, so the caller must stop.
  bool prendre(uint64_t octets) {
    tenus_ += octets;
    return tenus_ <= budget_;
  }
  // Room for `n` more elements in the list, its growth counted before it happens: while the list
  // moves, its old and its new buffers are both held.
  template <class T>
  bool place_dans(std::vector<T>& liste, std::size_t n) {
    if (liste.capacity() - liste.size() >= n) return true;
    // Doubling keeps repeated appends cheap; a larger request is met exactly. With size and
    // capacity 4, one more element gives max(5, 8) = 8, and twenty more give 24.
    const std::size_t nouvelle = std::max(liste.size() + n, 2 * liste.capacity());
    // The whole new buffer is tested, because the old one is still in tenus_ while the elements
    // move. Only the difference is recorded afterwards: for elements of 32 bytes going from 4 to
    // 8, 256 bytes must be free but 128 are added.
    if (!place(nouvelle * sizeof(T))) return false;
    const std::size_t avant = liste.capacity();
    liste.reserve(nouvelle);
    return prendre((liste.capacity() - avant) * sizeof(T));
  }
  // A record appended to a list of the dossier, with what it holds beyond its own room.
  template <class T>
  bool ajouter(std::vector<T>& liste, T element, uint64_t tas_element) {
    // `tas_element` must be worked out before the element is moved into the call, since the order
    // in which arguments are evaluated is not fixed.
    if (!place_dans(liste, 1)) return false;
    liste.push_back(std::move(element));
    return prendre(tas_element);
  }
  // A warning, counted as it is made.
  bool noter(std::string_view personne, std::string_view fait) {
    // For a warning made outside a block that has already reserved its room, as in inscriptions().
    // True means the caller may go on to the next record.
    if (!place_dans(a_, 1)) return false;
    const std::size_t avant = a_.size();
    avertir(a_, personne, fait);
    return compter_avertissements(avant);
  }
  // The texts of the warnings made since the list held `avant` of them (the readers of labels and
  // values add theirs, in the room made beforehand by `place_dans`).
  bool compter_avertissements(std::size_t avant) {
    uint64_t t = 0;
    // Only the texts are added, as the list's own buffer was counted by place_dans. A text of
    // capacity 40 counts for (40 + 24) / 16 * 16 = 64 bytes, one of capacity 15 for nothing.
    for (std::size_t i = avant; i < a_.size(); ++i) t += tas(a_[i]);
    return prendre(t);
  }
  // Codes replaced because they hold a social-security number take the next free code over
  // every other code of the backup and those already given.
  bool preparer_codes() {
    // A separate pass over all the persons, before any code is replaced: otherwise a replacement
    // could take a code that appears further on in the backup. Persons later refused for want of
    // an arrival date have their codes set aside too.
    return source_.personnes(place_, [&](const PersonneWeb& p) {
      const std::string_view code = sans_espaces_autour(p.code);
      if (contient_numero_secu(code)) return true;
      // Comparing the size before and after tells whether the code was new, so that a repeated
      // code is not counted twice.
      const std::size_t avant = codes_.taille();
      codes_.ajouter(code);
      // A code already taken takes nothing more.
      return codes_.taille() == avant || prendre(ENTREE_TABLE + (code.size() > 15 ? code.size() + 1 : 0));
    });
  }

  bool personnes() {
    if (!preparer_codes()) return false;
    return source_.personnes(place_, [&](const PersonneWeb& web) {
      // At most one warning for each of its fields, and one for each pathology.
      if (!place_dans(a_, 15 + web.pathologies.size())) return false;
      const std::size_t avant = a_.size();
      std::string code(sans_espaces_autour(web.code));
      if (contient_numero_secu(code)) {
        // The warning is headed by the new code and its text does not cite the old one, so the
        // number itself is not repeated there.
        code = codes_.prendre_suivant();
        avertir(a_, code, "identifiant remplacé, la sauvegarde donnait un numéro de sécurité sociale.");
      }
      // A view into `code`, used by the readers below: `code` must not be changed or moved while
      // they still need it.
      const std::string_view libelle = code.empty() ? SANS_IDENTIFIANT : std::string_view(code);

      const auto accueil = lire_date_web(web.date_accueil);
      // The arrival date is the one field a person cannot do without. Testing it first avoids
      // warnings about the other fields of someone who is not kept, and leaves the web identifier
      // out of the table, so records that refer to it are skipped later.
      if (!accueil) {
        avertir(a_, libelle, "pas de date d'accueil lisible, personne non reprise.");
        return compter_avertissements(avant);
      }
      Personne p;
      p.naissance = lire_naissance_web(web.naissance, libelle, a_);
      p.pathologies = lire_pathologies_web(web.pathologies, libelle, a_);
      p.ald = lire_ald_web(web.ald, libelle, a_);
      // Numbers follow the list, from 1 and without gaps: if the first person is refused, the
      // second gets id 1 at place 0.
      p.id = static_cast<uint32_t>(d_.personnes.size() + 1);
      // The place is the one the person will have once appended at the end of this callback. When
      // two persons share a web identifier, both are kept and later records go to the last; the
      // key is counted only the first time.
      const auto [entree, nouvelle] = personnes_.insert_or_assign(web.id, d_.personnes.size());
      if (nouvelle && !prendre(ENTREE_TABLE + tas(entree->first))) return false;
      p.nom = sans_espaces_autour(web.nom);
      p.prenom = sans_espaces_autour(web.prenom);
      p.sexe = lire_libelle_web(web.sexe, lire_sexe, "sexe", libelle, a_);
      p.origine = lire_libelle_web(web.origine, lire_origine, "origine", libelle, a_);
      // An unreadable exit date is left empty without a warning, unlike the labels around it.
      p.date_sortie = lire_date_web(web.date_sortie);
      p.motif_sortie = lire_libelle_web(web.motif_sortie, lire_motif_sortie, "motif de sortie", libelle, a_);
      p.relance_3 = lire_relance_web(web.suivi3, "relance à 3 mois", libelle, a_);
      p.relance_6 = lire_relance_web(web.suivi6, "relance à 6 mois", libelle, a_);
      p.relance_12 = lire_relance_web(web.suivi12, "relance à 12 mois", libelle, a_);
      p.date_accueil = *accueil;
      // Moved last, because `libelle` may still point into `code` until the readers above are
      // done.
      p.code = std::move(code);
      // Computed while `p` still holds its texts; the call below moves them away.
      const uint64_t t = tas(p.code) + tas(p.nom) + tas(p.prenom) + p.pathologies.capacity() * sizeof(Pathologie);
      return compter_avertissements(avant) && ajouter(d_.personnes, std::move(p), t);
    });
  }

  // The person a record refers to, taken over: its place in the dossier.
  std::optional<std::size_t> personne(const std::string& id_web) const {
    // The identifier is compared exactly as written, without trimming. Nothing is found for an
    // unknown person or one who was refused.
    const auto it = personnes_.find(id_web);
    if (it == personnes_.end()) return std::nullopt;
    return it->second;
  }

  // Gives the programme's id in the dossier directly, where personne() gives a place in the list.
  std::optional<uint32_t> programme(const std::string& id_web) const {
    const auto it = programmes_.find(id_web);
    if (it == programmes_.end()) return std::nullopt;
    return it->second;
  }

  bool bilans() {
    return source_.bilans(place_, [&](const BilanWeb& web) {
      const auto i = personne(web.personne_id);
      // A record whose person was not taken over is passed over without a warning; true keeps the
      // walk going.
      if (!i) return true;
      // One warning for the type label, one for the refusal of the record, and one for each
      // measure.
      if (!place_dans(a_, 2 + web.valeurs.size())) return false;
      const std::size_t avant = a_.size();
      // The reference holds because d_.personnes no longer grows once personnes() has finished.
      const Personne& p = d_.personnes[*i];
      const auto type = lire_libelle_web(web.type, lire_type_bilan, "type de bilan", p.code, a_);
      const auto date = lire_date_web(web.date);
      if (!type || !date) {
        avertir(a_, p.code, "bilan sans type ou sans date lisible, non repris.");
        return compter_avertissements(avant);
      }
      Bilan b;
      for (const auto& [nom, valeur] : web.valeurs) {
        // A null measure is dropped before its name is looked up, so an unknown name with no value
        // gives no warning.
        if (!valeur) continue;
        if (const auto mesure = variante_nommee<Mesure>(nom)) {
          b.valeurs.insert_or_assign(*mesure, *valeur);
        } else {
          avertir(a_, p.code, "mesure" + citation_web(nom) + " inconnue, non reprise.");
          // Counts just the warning added on the line above.
          if (!compter_avertissements(a_.size() - 1)) return false;
        }
      }
      b.intervenant = texte_nettoye(web.intervenant);
      b.id = static_cast<uint32_t>(d_.bilans.size() + 1);
      b.personne = p.id;
      b.type_bilan = *type;
      b.date = *date;
      const uint64_t t = tas(b.intervenant);
      return ajouter(d_.bilans, std::move(b), t);
    });
  }

  bool programmes() {
    return source_.programmes(place_, [&](const ProgrammeWeb& web) {
      Programme p;
      p.id = static_cast<uint32_t>(d_.programmes.size() + 1);
      // Every programme is kept, even under a repeated web identifier; references then go to the
      // last one.
      const auto [entree, nouvelle] = programmes_.insert_or_assign(web.id, p.id);
      if (nouvelle && !prendre(ENTREE_TABLE + tas(entree->first))) return false;
      p.nom = sans_espaces_autour(web.nom);
      // The third programme, if its name is blank, becomes "Programme 3".
      if (p.nom.empty()) p.nom = "Programme " + std::to_string(p.id);
      p.creneau = texte_nettoye(web.creneau);
      p.lieu = texte_nettoye(web.lieu);
      p.intervenant = texte_nettoye(web.intervenant);
      // A programme is active unless the backup says false; absent and null both give true.
      p.actif = web.actif.value_or(true);
      const uint64_t t = tas(p.nom) + tas(p.creneau) + tas(p.lieu) + tas(p.intervenant);
      return ajouter(d_.programmes, std::move(p), t);
    });
  }

  bool inscriptions() {
    return source_.inscriptions(place_, [&](const InscriptionWeb& web) {
      const auto i = personne(web.personne_id);
      const auto prog = programme(web.programme_id);
      // Either reference missing drops the enrolment silently. Only an unreadable start date,
      // tested next, earns a warning.
      if (!i || !prog) return true;
      const Personne& p = d_.personnes[*i];
      const auto debut = lire_date_web(web.date_debut);
      if (!debut) return noter(p.code, "inscription sans date de début lisible, non reprise.");
      Inscription ins;
      ins.id = static_cast<uint32_t>(d_.inscriptions.size() + 1);
      ins.personne = p.id;
      ins.programme = *prog;
      ins.debut = *debut;
      // An unreadable end date is treated as no end date, without a warning.
      ins.fin = lire_date_web(web.date_fin);
      if (web.historique) ins.historique = Historique{web.historique->prevues, web.historique->suivies};
      return ajouter(d_.inscriptions, ins, 0);
    });
  }

  bool seances() {
    return source_.seances(place_, [&](const SeanceWeb& web) {
      const auto prog = programme(web.programme_id);
      // Sessions give no warnings at all: an unknown programme or an unreadable date just drops
      // the record.
      if (!prog) return true;
      const auto date = lire_date_web(web.date);
      if (!date) return true;
      Seance s;
      for (const std::string& present : web.presents) {
        // Unknown attendees are left out one by one; the session is kept even if none remains.
        if (const auto i = personne(present)) s.presents.push_back(d_.personnes[*i].id);
      }
      // std::unique removes only equal neighbours, so the sort must come first: 3, 1, 3 becomes 1,
      // 3, 3, then 1, 3. Repeats also arise when two web identifiers are written twice in the same
      // record.
      std::sort(s.presents.begin(), s.presents.end());
      s.presents.erase(std::unique(s.presents.begin(), s.presents.end()), s.presents.end());
      // Gives back spare room before it is counted. The request is not binding on the library,
      // which is why the capacity, not the size, is counted below.
      s.presents.shrink_to_fit();
      s.id = static_cast<uint32_t>(d_.seances.size() + 1);
      s.programme = *prog;
      s.date = *date;
      const uint64_t t = s.presents.capacity() * sizeof(uint32_t);
      return ajouter(d_.seances, std::move(s), t);
    });
  }

  bool orientations() {
    return source_.orientations(place_, [&](const OrientationWeb& web) {
      const auto i = personne(web.personne_id);
      if (!i) return true;
      // Two at most: one for the type label and one for the refusal of the record.
      if (!place_dans(a_, 2)) return false;
      const std::size_t avant = a_.size();
      const Personne& p = d_.personnes[*i];
      const auto type = lire_libelle_web(web.type, lire_type_orientation, "type d'orientation", p.code, a_);
      const auto date = lire_date_web(web.date);
      if (!type || !date) {
        avertir(a_, p.code, "orientation sans type ou sans date lisible, non reprise.");
        return compter_avertissements(avant);
      }
      Orientation o;
      o.id = static_cast<uint32_t>(d_.orientations.size() + 1);
      o.personne = p.id;
      o.date = *date;
      o.type_orientation = *type;
      o.partenaire = texte_nettoye(web.partenaire);
      // Exactly as the web edition writes it: no trimming, case counts.
      if (web.retour == "Oui") o.retour = true;
      // With any other text, such as "oui" or " Non", neither test matches and the field keeps its
      // initial value, without a warning.
      if (web.retour == "Non") o.retour = false;
      const uint64_t t = tas(o.partenaire);
      return compter_avertissements(avant) && ajouter(d_.orientations, std::move(o), t);
    });
  }

  Source source_;
  uint64_t budget_;
  // Only ever grows: temporary needs, such as a record being read or a list being moved, are
  // tested with place() but not added.
  uint64_t tenus_ = 0;
  // Lets the sources ask for room without seeing the class. The closure holds `this`, so a
  // Conversion must stay where it was built: a copy or a moved object would still query the first
  // one.
  std::function<bool(uint64_t)> place_ = [this](uint64_t octets) { return place(octets); };
  Dossier d_;
  Avertissements a_;
  // Filled by preparer_codes() before personnes() draws replacements from it.
  CodesPris codes_;
  // Web identifier → place of the person in the dossier, id of the programme.
  std::unordered_map<std::string, std::size_t> personnes_;
  std::unordered_map<std::string, uint32_t> programmes_;
};

}  // namespace

// With UINT64_MAX as budget no real amount of memory is refused, so faire() has a result and it is
// taken without a test.
ConversionWeb convertir_base_web(BaseWeb base, std::string_view nom_structure) {
  auto r = Conversion<SourceBase>(SourceBase(std::move(base)), nom_structure, UINT64_MAX).faire();
  return std::move(*r);
}

// Expects a base that has already passed the check, since a record that fails to read is skipped
// here without a warning. An empty result means the budget was too small, either for what is kept
// or for reading one record.
std::optional<ConversionWeb> convertir_base_web(const ValeurJson& base, std::string_view nom_structure,
                                                uint64_t budget) {
  return Conversion<SourceTexte>(SourceTexte(base), nom_structure, budget).faire();
}
