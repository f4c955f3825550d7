#include "noyau/reprise/web_conversion.hpp"

#include <algorithm>
#include <optional>
#include <unordered_map>
#include <utility>

#include "noyau/affichage/format.hpp"
#include "noyau/modele/noms.hpp"
#include "noyau/reprise/libelles.hpp"
#include "noyau/texte/unicode.hpp"

namespace {

constexpr std::string_view SANS_IDENTIFIANT = "Personne sans identifiant";
constexpr auto PATHOLOGIES = toutes_variantes<Pathologie>();

using Avertissements = std::vector<std::string>;

void avertir(Avertissements& a, std::string_view personne, std::string_view fait) {
  std::string ligne(personne);
  ligne += " : ";
  ligne += fait;
  a.push_back(std::move(ligne));
}

// A date as the web edition writes it, a time stamp read as its day: the text is cut after its
// tenth byte when a character ends there.
std::optional<Date> lire_date_web(std::string_view t) {
  if (t.size() > 10 && (static_cast<unsigned char>(t[10]) & 0xC0) != 0x80) t = t.substr(0, 10);
  const auto d = lire_date_iso(t);
  if (!d) return std::nullopt;
  return *d;
}

std::optional<Date> lire_date_web(const std::optional<std::string>& champ) {
  return champ ? lire_date_web(std::string_view(*champ)) : std::nullopt;
}

std::string texte_nettoye(const std::optional<std::string>& champ) {
  return champ ? std::string(sans_espaces_autour(*champ)) : std::string();
}

Reglages convertir_reglages(const std::optional<ReglagesWeb>& web) {
  Reglages r;
  if (!web) return r;
  if (web->modele == "ars-aura") {
    r.modele = ModeleParcours::ZorAvad;
  } else if (web->modele == "personnalise") {
    r.modele = ModeleParcours::Personnalise;
  }
  if (web->relances) {
    r.relances = Relances{web->relances->m3, web->relances->m6, web->relances->m12};
  } else if (r.modele == ModeleParcours::ZorAvad) {
    r.relances = Relances{true, true, true};
  }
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
  if (t.size() == 4) {
    if (const auto annee = lire_annee_quatre_caracteres(t)) n = Naissance::annee_seule(*annee);
  } else if (const auto d = lire_date_web(t)) {
    n = Naissance::complete(*d);
  }
  if (!n) avertir(a, personne, "naissance" + citation_web(t) + " illisible, laissée vide.");
  return n;
}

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

class Conversion {
 public:
  Conversion(BaseWeb base, std::string_view nom_structure) : base_(std::move(base)) {
    d_.structure.nom = nom_structure;
  }

  ConversionWeb faire() && {
    d_.reglages = convertir_reglages(base_.reglages);
    personnes();
    bilans();
    programmes();
    inscriptions();
    seances();
    orientations();
    return ConversionWeb{std::move(d_), std::move(a_)};
  }

 private:
  // Codes replaced because they hold a social-security number take the next free code over
  // every other code of the backup and those already given.
  void preparer_codes() {
    codes_.reserver(base_.personnes.size());
    for (const PersonneWeb& p : base_.personnes) {
      const std::string_view code = sans_espaces_autour(p.code);
      if (!contient_numero_secu(code)) codes_.ajouter(code);
    }
  }

  void personnes() {
    preparer_codes();
    personnes_.reserve(base_.personnes.size());
    for (const PersonneWeb& web : base_.personnes) {
      std::string code(sans_espaces_autour(web.code));
      if (contient_numero_secu(code)) {
        code = codes_.prendre_suivant();
        avertir(a_, code, "identifiant remplacé, la sauvegarde donnait un numéro de sécurité sociale.");
      }
      const std::string_view libelle = code.empty() ? SANS_IDENTIFIANT : std::string_view(code);

      const auto accueil = lire_date_web(web.date_accueil);
      if (!accueil) {
        avertir(a_, libelle, "pas de date d'accueil lisible, personne non reprise.");
        continue;
      }
      Personne p;
      p.naissance = lire_naissance_web(web.naissance, libelle, a_);
      p.pathologies = lire_pathologies_web(web.pathologies, libelle, a_);
      p.ald = lire_ald_web(web.ald, libelle, a_);
      p.id = static_cast<uint32_t>(d_.personnes.size() + 1);
      personnes_.insert_or_assign(std::string_view(web.id), d_.personnes.size());
      p.nom = sans_espaces_autour(web.nom);
      p.prenom = sans_espaces_autour(web.prenom);
      p.sexe = lire_libelle_web(web.sexe, lire_sexe, "sexe", libelle, a_);
      p.origine = lire_libelle_web(web.origine, lire_origine, "origine", libelle, a_);
      p.date_sortie = lire_date_web(web.date_sortie);
      p.motif_sortie = lire_libelle_web(web.motif_sortie, lire_motif_sortie, "motif de sortie", libelle, a_);
      p.relance_3 = lire_relance_web(web.suivi3, "relance à 3 mois", libelle, a_);
      p.relance_6 = lire_relance_web(web.suivi6, "relance à 6 mois", libelle, a_);
      p.relance_12 = lire_relance_web(web.suivi12, "relance à 12 mois", libelle, a_);
      p.date_accueil = *accueil;
      p.code = std::move(code);
      d_.personnes.push_back(std::move(p));
    }
  }

  // The person a record refers to, taken over: its place in the dossier.
  std::optional<std::size_t> personne(const std::string& id_web) const {
    const auto it = personnes_.find(std::string_view(id_web));
    if (it == personnes_.end()) return std::nullopt;
    return it->second;
  }

  std::optional<uint32_t> programme(const std::string& id_web) const {
    const auto it = programmes_.find(std::string_view(id_web));
    if (it == programmes_.end()) return std::nullopt;
    return it->second;
  }

  void bilans() {
    for (const BilanWeb& web : base_.bilans) {
      const auto i = personne(web.personne_id);
      if (!i) continue;
      const Personne& p = d_.personnes[*i];
      const auto type = lire_libelle_web(web.type, lire_type_bilan, "type de bilan", p.code, a_);
      const auto date = lire_date_web(web.date);
      if (!type || !date) {
        avertir(a_, p.code, "bilan sans type ou sans date lisible, non repris.");
        continue;
      }
      Bilan b;
      for (const auto& [nom, valeur] : web.valeurs) {
        if (!valeur) continue;
        if (const auto mesure = variante_nommee<Mesure>(nom)) {
          b.valeurs.insert_or_assign(*mesure, *valeur);
        } else {
          avertir(a_, p.code, "mesure" + citation_web(nom) + " inconnue, non reprise.");
        }
      }
      b.intervenant = texte_nettoye(web.intervenant);
      b.id = static_cast<uint32_t>(d_.bilans.size() + 1);
      b.personne = p.id;
      b.type_bilan = *type;
      b.date = *date;
      d_.bilans.push_back(std::move(b));
    }
  }

  void programmes() {
    for (const ProgrammeWeb& web : base_.programmes) {
      Programme p;
      p.id = static_cast<uint32_t>(d_.programmes.size() + 1);
      programmes_.insert_or_assign(std::string_view(web.id), p.id);
      p.nom = sans_espaces_autour(web.nom);
      if (p.nom.empty()) p.nom = "Programme " + std::to_string(p.id);
      p.creneau = texte_nettoye(web.creneau);
      p.lieu = texte_nettoye(web.lieu);
      p.intervenant = texte_nettoye(web.intervenant);
      p.actif = web.actif.value_or(true);
      d_.programmes.push_back(std::move(p));
    }
  }

  void inscriptions() {
    for (const InscriptionWeb& web : base_.inscriptions) {
      const auto i = personne(web.personne_id);
      const auto prog = programme(web.programme_id);
      if (!i || !prog) continue;
      const Personne& p = d_.personnes[*i];
      const auto debut = lire_date_web(web.date_debut);
      if (!debut) {
        avertir(a_, p.code, "inscription sans date de début lisible, non reprise.");
        continue;
      }
      Inscription ins;
      ins.id = static_cast<uint32_t>(d_.inscriptions.size() + 1);
      ins.personne = p.id;
      ins.programme = *prog;
      ins.debut = *debut;
      ins.fin = lire_date_web(web.date_fin);
      if (web.historique) ins.historique = Historique{web.historique->prevues, web.historique->suivies};
      d_.inscriptions.push_back(ins);
    }
  }

  void seances() {
    for (const SeanceWeb& web : base_.seances) {
      const auto prog = programme(web.programme_id);
      if (!prog) continue;
      const auto date = lire_date_web(web.date);
      if (!date) continue;
      Seance s;
      s.presents.reserve(web.presents.size());
      for (const std::string& present : web.presents) {
        if (const auto i = personne(present)) s.presents.push_back(d_.personnes[*i].id);
      }
      std::sort(s.presents.begin(), s.presents.end());
      s.presents.erase(std::unique(s.presents.begin(), s.presents.end()), s.presents.end());
      s.id = static_cast<uint32_t>(d_.seances.size() + 1);
      s.programme = *prog;
      s.date = *date;
      d_.seances.push_back(std::move(s));
    }
  }

  void orientations() {
    for (const OrientationWeb& web : base_.orientations) {
      const auto i = personne(web.personne_id);
      if (!i) continue;
      const Personne& p = d_.personnes[*i];
      const auto type = lire_libelle_web(web.type, lire_type_orientation, "type d'orientation", p.code, a_);
      const auto date = lire_date_web(web.date);
      if (!type || !date) {
        avertir(a_, p.code, "orientation sans type ou sans date lisible, non reprise.");
        continue;
      }
      Orientation o;
      o.id = static_cast<uint32_t>(d_.orientations.size() + 1);
      o.personne = p.id;
      o.date = *date;
      o.type_orientation = *type;
      o.partenaire = texte_nettoye(web.partenaire);
      // Exactly as the web edition writes it: no trimming, case counts.
      if (web.retour == "Oui") o.retour = true;
      if (web.retour == "Non") o.retour = false;
      d_.orientations.push_back(std::move(o));
    }
  }

  BaseWeb base_;
  Dossier d_;
  Avertissements a_;
  CodesPris codes_;
  // Web identifier → place of the person in the dossier, id of the programme. The keys are
  // views of the base's identifier texts, which stay in place for the whole conversion.
  std::unordered_map<std::string_view, std::size_t> personnes_;
  std::unordered_map<std::string_view, uint32_t> programmes_;
};

}  // namespace

ConversionWeb convertir_base_web(BaseWeb base, std::string_view nom_structure) {
  return Conversion(std::move(base), nom_structure).faire();
}
