#include "noyau/reprise/web_base.hpp"

#include <algorithm>
#include <span>
#include <string_view>

namespace {

// Every reader below returns false on the first refusal, its message then in `erreur`.

bool lire(const ValeurJson& v, BaseWeb& r, std::string& erreur);
bool lire(const ValeurJson& v, PersonneWeb& r, std::string& erreur);
bool lire(const ValeurJson& v, BilanWeb& r, std::string& erreur);
bool lire(const ValeurJson& v, ProgrammeWeb& r, std::string& erreur);
bool lire(const ValeurJson& v, InscriptionWeb& r, std::string& erreur);
bool lire(const ValeurJson& v, HistoriqueWeb& r, std::string& erreur);
bool lire(const ValeurJson& v, SeanceWeb& r, std::string& erreur);
bool lire(const ValeurJson& v, OrientationWeb& r, std::string& erreur);
bool lire(const ValeurJson& v, ReglagesWeb& r, std::string& erreur);
bool lire(const ValeurJson& v, RelancesWeb& r, std::string& erreur);

std::string decrire(const ValeurJson& v) {
  if (v.est_nul()) return "null";
  if (const bool* b = v.booleen()) return *b ? "boolean `true`" : "boolean `false`";
  if (const NombreJson* n = v.nombre()) return messages_json::nombre(*n);
  if (const std::string* t = v.texte()) return messages_json::chaine(*t);
  return v.tableau() != nullptr ? "sequence" : "map";
}

bool type_invalide(const ValeurJson& v, std::string_view attendu, std::string& erreur) {
  erreur = messages_json::type_invalide(decrire(v), attendu);
  return false;
}

// ---- Kinds of field

bool lire(const ValeurJson& v, std::string& r, std::string& erreur) {
  const std::string* t = v.texte();
  if (t == nullptr) return type_invalide(v, "a string", erreur);
  r = *t;
  return true;
}

bool lire(const ValeurJson& v, bool& r, std::string& erreur) {
  const bool* b = v.booleen();
  if (b == nullptr) return type_invalide(v, "a boolean", erreur);
  r = *b;
  return true;
}

bool lire(const ValeurJson& v, uint32_t& r, std::string& erreur) {
  const NombreJson* n = v.nombre();
  if (n == nullptr) return type_invalide(v, "u32", erreur);
  return nombre_en_u32(*n, r, erreur);
}

bool lire(const ValeurJson& v, ValeursWeb& r, std::string& erreur) {
  const ValeurJson::Objet* objet = v.objet();
  if (objet == nullptr) return type_invalide(v, "a map", erreur);
  r.clear();
  r.reserve(objet->size());
  for (const MembreJson& m : *objet) {
    std::optional<double> valeur;
    if (const NombreJson* n = m.valeur.nombre()) {
      valeur = n->en_f64();
    } else if (!m.valeur.est_nul()) {
      return type_invalide(m.valeur, "f64", erreur);
    }
    r.emplace_back(m.nom, valeur);
  }
  return true;
}

template <class T>
bool lire(const ValeurJson& v, std::optional<T>& r, std::string& erreur) {
  if (v.est_nul()) {
    r.reset();
    return true;
  }
  return lire(v, r.emplace(), erreur);
}

template <class T>
bool lire(const ValeurJson& v, std::vector<T>& r, std::string& erreur) {
  const ValeurJson::Tableau* tableau = v.tableau();
  if (tableau == nullptr) return type_invalide(v, "a sequence", erreur);
  r.clear();
  r.reserve(tableau->size());
  for (const ValeurJson& element : *tableau) {
    if (!lire(element, r.emplace_back(), erreur)) return false;
  }
  return true;
}

// ---- Records

struct Champ {
  std::string_view nom;
  bool par_nom = true;  // false: a position of the array form that no member name reaches
};

// An object (its known members in name order), or an array (its elements by position), read
// into `r`, which holds the defaults beforehand; `lire_champ(i, valeur)` reads field i.
template <class F>
bool lire_enregistrement(const ValeurJson& v, std::string_view attendu, std::span<const Champ> champs,
                         std::string& erreur, F&& lire_champ) {
  if (const ValeurJson::Objet* objet = v.objet()) {
    for (const MembreJson& m : *objet) {
      const auto c = std::find_if(champs.begin(), champs.end(),
                                  [&](const Champ& c) { return c.par_nom && c.nom == m.nom; });
      if (c != champs.end() && !lire_champ(static_cast<std::size_t>(c - champs.begin()), m.valeur)) return false;
    }
    return true;
  }
  if (const ValeurJson::Tableau* tableau = v.tableau()) {
    const std::size_t n = std::min(tableau->size(), champs.size());
    for (std::size_t i = 0; i < n; ++i) {
      if (!lire_champ(i, (*tableau)[i])) return false;
    }
    if (tableau->size() > champs.size()) {
      erreur = messages_json::longueur_invalide(tableau->size(), attendu, champs.size());
      return false;
    }
    return true;
  }
  return type_invalide(v, attendu, erreur);
}

constexpr Champ CHAMPS_BASE[] = {{"format"},      {"personnes"},    {"bilans"},
                                 {"programmes"},  {"inscriptions"}, {"seances"},
                                 {"orientations"}, {"", false},     {"reglages"}};

bool lire(const ValeurJson& v, BaseWeb& r, std::string& erreur) {
  return lire_enregistrement(v, "struct BaseWeb", CHAMPS_BASE, erreur, [&](std::size_t i, const ValeurJson& x) {
    switch (i) {
      case 0: return lire(x, r.format, erreur);
      case 1: return lire(x, r.personnes, erreur);
      case 2: return lire(x, r.bilans, erreur);
      case 3: return lire(x, r.programmes, erreur);
      case 4: return lire(x, r.inscriptions, erreur);
      case 5: return lire(x, r.seances, erreur);
      case 6: return lire(x, r.orientations, erreur);
      case 7: {
        bool inutile = false;
        return lire(x, inutile, erreur);
      }
      default: return lire(x, r.reglages, erreur);
    }
  });
}

constexpr Champ CHAMPS_PERSONNE[] = {
    {"id"},  {"code"},       {"nom"},         {"prenom"}, {"naissance"}, {"sexe"},   {"dateAccueil"}, {"origine"},
    {"pathologies"}, {"ald"}, {"dateSortie"}, {"motifSortie"}, {"suivi3"}, {"suivi6"}, {"suivi12"}};

bool lire(const ValeurJson& v, PersonneWeb& r, std::string& erreur) {
  return lire_enregistrement(v, "struct PersonneWeb", CHAMPS_PERSONNE, erreur,
                             [&](std::size_t i, const ValeurJson& x) {
                               switch (i) {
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
                               return lire(x, i == 0 ? r.m3 : i == 1 ? r.m6 : r.m12, erreur);
                             });
}

template <class R>
Resultat<R> lire_seul(const ValeurJson& v) {
  R r;
  std::string erreur;
  if (!lire(v, r, erreur)) return echec(std::move(erreur));
  return r;
}

}  // namespace

Resultat<BaseWeb> lire_base_web_json(const ValeurJson& v) { return lire_seul<BaseWeb>(v); }
Resultat<PersonneWeb> lire_personne_web_json(const ValeurJson& v) { return lire_seul<PersonneWeb>(v); }
Resultat<BilanWeb> lire_bilan_web_json(const ValeurJson& v) { return lire_seul<BilanWeb>(v); }
Resultat<ProgrammeWeb> lire_programme_web_json(const ValeurJson& v) { return lire_seul<ProgrammeWeb>(v); }
Resultat<InscriptionWeb> lire_inscription_web_json(const ValeurJson& v) { return lire_seul<InscriptionWeb>(v); }
Resultat<HistoriqueWeb> lire_historique_web_json(const ValeurJson& v) { return lire_seul<HistoriqueWeb>(v); }
Resultat<SeanceWeb> lire_seance_web_json(const ValeurJson& v) { return lire_seul<SeanceWeb>(v); }
Resultat<OrientationWeb> lire_orientation_web_json(const ValeurJson& v) { return lire_seul<OrientationWeb>(v); }
Resultat<ReglagesWeb> lire_reglages_web_json(const ValeurJson& v) { return lire_seul<ReglagesWeb>(v); }
Resultat<RelancesWeb> lire_relances_web_json(const ValeurJson& v) { return lire_seul<RelancesWeb>(v); }
