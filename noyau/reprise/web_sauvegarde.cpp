#include "noyau/reprise/web_sauvegarde.hpp"

#include <string>

#include "noyau/modele/json_nombres.hpp"

namespace {

constexpr std::string_view FORMAT_SAUVEGARDE = "rapport-kavel/sauvegarde";
constexpr std::string_view FORMAT_BASE = "rapport-kavel/suivi";
constexpr const char* PAS_WEB = "Ce fichier n'est pas une sauvegarde de la version web de Dozar Kavel.";

// The version as the message names it: a whole number of zero or more as written, 0 for
// anything else (absent, negative, 1.0, a string…).
std::string version_citee(const ValeurJson* version) {
  const NombreJson* n = version != nullptr ? version->nombre() : nullptr;
  if (n == nullptr || n->genre != NombreJson::NonSigne) return "0";
  char tampon[24];
  return std::string(tampon, formater_u64(n->u, tampon));
}

}  // namespace

Resultat<BaseWeb> decoder_sauvegarde_web(std::string_view texte) {
  const auto document = lire_valeur_json(texte);
  if (!document) return echec("Ce fichier n'est pas une sauvegarde de Dozar Kavel (JSON illisible).");

  const ValeurJson* format = document->membre("format");
  const std::string* tag = format != nullptr ? format->texte() : nullptr;
  if (tag == nullptr || (*tag != FORMAT_SAUVEGARDE && *tag != FORMAT_BASE)) return echec(PAS_WEB);

  const ValeurJson* base = &*document;
  if (*tag == FORMAT_SAUVEGARDE) {
    const ValeurJson* version = document->membre("version");
    const NombreJson* n = version != nullptr ? version->nombre() : nullptr;
    if (n == nullptr || n->genre != NombreJson::NonSigne || n->u != 1) {
      return echec("Sauvegarde de la version web au format " + version_citee(version) +
                   " : seul le format 1 est repris.");
    }
    base = document->membre("base");
    if (base == nullptr) return echec("Sauvegarde sans données de suivi.");
  }

  auto lue = lire_base_web_json(*base);
  if (!lue) return echec("Sauvegarde illisible : " + lue.erreur() + ".");
  if (lue->format != FORMAT_BASE) return echec(PAS_WEB);
  return lue;
}

Resultat<ConversionWeb> lire_sauvegarde_web(std::string_view texte, std::string_view nom_structure) {
  auto base = decoder_sauvegarde_web(texte);
  if (!base) return echec(std::move(base).erreur());
  return convertir_base_web(std::move(base).valeur(), nom_structure);
}
