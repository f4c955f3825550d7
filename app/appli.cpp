#include "app/appli.hpp"

#include <utility>

void afficher_info(Appli& appli, std::string texte) {
  appli.avis = Avis{Avis::Info, std::move(texte)};
}

void afficher_erreur(Appli& appli, std::string texte) {
  appli.avis = Avis{Avis::Erreur, std::move(texte)};
}

void afficher_resultat(Appli& appli, std::string texte, std::optional<std::string> extra) {
  if (!extra) {
    afficher_info(appli, std::move(texte));
    return;
  }
  std::string message = std::move(*extra);
  message += ' ';
  message += texte;
  afficher_erreur(appli, std::move(message));
}
