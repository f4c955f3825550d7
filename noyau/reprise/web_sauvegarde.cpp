#include "noyau/reprise/web_sauvegarde.hpp"

#include <string>

#include "noyau/affichage/format.hpp"
#include "noyau/modele/json_nombres.hpp"

namespace {

constexpr std::string_view FORMAT_SAUVEGARDE = "rapport-kavel/sauvegarde";
constexpr std::string_view FORMAT_BASE = "rapport-kavel/suivi";
constexpr const char* PAS_WEB = "Ce fichier n'est pas une sauvegarde de la version web de Dozar Kavel.";

// The version as the message names it: a whole number of zero or more as written, 0 for
// anything else (absent, negative, 1.0, a string…).
std::string version_citee(const std::optional<ValeurJson>& version) {
  const auto n = version ? version->nombre() : std::nullopt;
  if (!n || n->genre != NombreJson::NonSigne) return "0";
  char tampon[24];
  return std::string(tampon, formater_u64(n->u, tampon));
}

// The checks of the text and of the wrapper: the base, or the message of the first that fails.
Resultat<ValeurJson> base_de_la_sauvegarde(std::string_view texte) {
  const auto document = lire_valeur_json(texte);
  if (!document) return echec("Ce fichier n'est pas une sauvegarde de Dozar Kavel (JSON illisible).");

  const auto format = document->membre("format");
  const auto tag = format ? format->texte() : std::nullopt;
  if (!tag || (*tag != FORMAT_SAUVEGARDE && *tag != FORMAT_BASE)) return echec(PAS_WEB);
  if (*tag == FORMAT_BASE) return *document;

  const auto version = document->membre("version");
  const auto n = version ? version->nombre() : std::nullopt;
  if (!n || n->genre != NombreJson::NonSigne || n->u != 1) {
    return echec("Sauvegarde de la version web au format " + version_citee(version) + " : seul le format 1 est repris.");
  }
  const auto base = document->membre("base");
  if (!base) return echec("Sauvegarde sans données de suivi.");
  return *base;
}

std::string mega_octets(uint64_t octets) {
  return format_nombre(static_cast<double>(octets) / (1024.0 * 1024.0), 1, 0) + "\u00A0Mo";
}

}  // namespace

uint64_t memoire_lecture_sauvegarde_web(uint64_t taille) { return 3 * taille + (uint64_t{64} << 20); }

std::string message_sauvegarde_trop_volumineuse(uint64_t taille) {
  return "Sauvegarde trop volumineuse pour être reprise : pour ce fichier de " + mega_octets(taille) +
         ", la lecture demanderait plus de " + mega_octets(memoire_lecture_sauvegarde_web(taille)) + " de mémoire.";
}

Resultat<BaseWeb> decoder_sauvegarde_web(std::string_view texte) {
  const auto base = base_de_la_sauvegarde(texte);
  if (!base) return echec(base.erreur());
  auto lue = lire_base_web_json(*base);
  if (!lue) return echec("Sauvegarde illisible : " + lue.erreur() + ".");
  if (lue->format != FORMAT_BASE) return echec(PAS_WEB);
  return lue;
}

Resultat<ConversionWeb> lire_sauvegarde_web(std::string_view texte, std::string_view nom_structure) {
  const auto base = base_de_la_sauvegarde(texte);
  if (!base) return echec(base.erreur());
  // The records are read twice, one at a time and never all together: once to find the first
  // that does not fit, as a reading of the whole base would, then to convert them.
  const uint64_t memoire = memoire_lecture_sauvegarde_web(texte.size());
  const ControleBaseWeb controle = controler_base_web_json(*base, memoire);
  if (controle.trop_volumineuse) return echec(message_sauvegarde_trop_volumineuse(texte.size()));
  if (!controle.erreur.empty()) return echec("Sauvegarde illisible : " + controle.erreur + ".");
  if (controle.format != FORMAT_BASE) return echec(PAS_WEB);
  auto conversion = convertir_base_web(*base, nom_structure, memoire);
  if (!conversion) return echec(message_sauvegarde_trop_volumineuse(texte.size()));
  return std::move(*conversion);
}
