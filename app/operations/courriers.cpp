/*
 * Turns a request for a letter, a report or a presentation letter into an HTML page and hands it
 * to the shared saving flow. Each function first has the page data prepared from the open dossier
 * and today's date, then passes a description of the page with a callback that renders it. The
 * data stays in a local variable here, so rendering waits until a destination has been chosen.
 */
#include "app/operations/courriers.hpp"

#include <type_traits>
#include <utility>
#include <variant>

#include "app/appli.hpp"
#include "app/operations/documents.hpp"
#include "noyau/documents/html.hpp"
#include "noyau/documents/lettres.hpp"

void enregistrer_courrier_prescripteur(Appli& appli, DemandeCourrier demande) {
  CourrierPrepare prepare = preparer_courrier_prescripteur(appli.dossier, demande, appli.aujourdhui);
  std::visit(
      [&](auto& r) {
        using R = std::decay_t<decltype(r)>;
        // A result matching none of these branches falls through with no dialog and no message.
        if constexpr (std::is_same_v<R, RefusCourrier>) {
          afficher_erreur(appli, std::move(r.message));
        } else if constexpr (std::is_same_v<R, DocumentRapport>) {
          const PageAEnregistrer page{
              r.fichier, "Le compte rendu est ouvert dans le navigateur : imprimez-le ou enregistrez-le en PDF.",
              "le compte rendu", true};
          // Capturing by reference is sound because the callback runs before this call returns,
          // while `prepare` still holds the page.
          enregistrer_page_html(appli, page, [&r] { return rendre_page_rapport(r); });
        } else if constexpr (std::is_same_v<R, PageCourriers>) {
          const PageAEnregistrer page{
              r.fichier, "Le courrier est ouvert dans le navigateur : imprimez-le ou enregistrez-le en PDF.",
              "le courrier", true};
          enregistrer_page_html(appli, page, [&r] { return rendre_page_courriers(r); });
        }
      },
      prepare);
}

void enregistrer_lettre_presentation(Appli& appli, std::vector<uint32_t> prescripteurs, std::string signataire) {
  const std::optional<PageCourriers> lettres =
      preparer_lettre_presentation(appli.dossier, prescripteurs, signataire, appli.aujourdhui);
  // Leaving here comes before any dialog is shown.
  if (!lettres) return;
  const PageAEnregistrer page{
      lettres->fichier,
      "La lettre de présentation est ouverte dans le navigateur : imprimez-la ou enregistrez-la en PDF.",
      "la lettre de présentation", false};
  enregistrer_page_html(appli, page, [&lettres] { return rendre_page_courriers(*lettres); });
}
