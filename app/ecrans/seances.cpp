/*
 * Draws one of three views according to `etat.vue`: the list of programmes with its creation form,
 * the page of one programme, or the attendance at one date. The view holds a programme's id,
 * resolved again in the dossier at each frame, so a removed programme is noticed before anything
 * is drawn. The drawing functions edit the dossier directly and share one request slot, handed
 * back to the caller at the end of the frame.
 */
#include "app/ecrans/seances.hpp"

#include <imgui.h>

#include "app/kit/disposition.hpp"
#include "app/ecrans/emargement.hpp"
#include "app/ecrans/page_programme.hpp"
#include "app/ecrans/programmes.hpp"
#include "app/kit/clavier.hpp"
#include "app/kit/outils.hpp"
#include "app/kit/theme.hpp"
#include "noyau/affichage/format.hpp"
#include "noyau/suivi/presences.hpp"
#include "noyau/suivi/programmes.hpp"
#include "noyau/texte/unicode.hpp"

std::string titre_seance(Date date) { return "Séance du " + date_longue(date); }

namespace {

// Returns a pointer into the dossier's own list, so edits made through it land in the dossier. It
// is meant for the current frame, since a change to the list could leave it dangling; null means
// that no programme has this id.
Programme* programme_de(Dossier& dossier, uint32_t id) {
  for (Programme& p : dossier.programmes) {
    if (p.id == id) return &p;
  }
  return nullptr;
}

// ---- List view --------------------------------------------------------------------------

void entete_seances(EtatSeances& etat) {
  ImGui::AlignTextToFramePadding();
  libelle("Programmes d'activité physique, inscriptions et émargement des séances.");
  // With the form open the button is hidden, so a click cannot replace a half-typed draft with a
  // blank one.
  if (etat.formulaire) return;
  meme_ligne_si_place(largeur_bouton(police(Famille::Gras, 15.f), "Nouveau programme"), 12.f);
  if (bouton_principal("Nouveau programme").clique) {
    etat.formulaire = FormulaireProgramme{};
    etat.formulaire_refuse = false;
    // The name must match the `ZoneClavier` that `vue_liste` opens around the form. The form is
    // drawn later in this same frame, as its presence is tested after this header.
    focaliser_zone("nouveau-programme");
  }
}

void vue_liste(Dossier& dossier, const Droits& droits, EtatSeances& etat, std::optional<ActionSeances>& requete) {
  entete_page("suivi", "Séances");
  entete_seances(etat);
  espace(12);

  if (etat.formulaire) {
    ZoneClavier zone("nouveau-programme");
    bool garder_ouvert = true;
    carte("Nouveau programme", "Le nom suffit ; le reste s'imprime sur la feuille d'émargement.", [&] {
      champs_programme(std::nullopt, *etat.formulaire, etat.formulaire_refuse);
      avertir_texte_libre(etat.formulaire->intervenant);
      espace(8);
      creer_programme(*etat.formulaire, dossier, etat, droits.aujourdhui, requete, garder_ouvert);
    });
    // Closing waits until the card is drawn: the lambda works on `*etat.formulaire`, which must
    // stay alive until it returns.
    if (!garder_ouvert) etat.formulaire.reset();
  }

  if (dossier.programmes.empty()) {
    if (!etat.formulaire) {
      carte("Aucun programme", std::nullopt, [] {
        libelle("Créez un premier programme (par exemple « Marche active », le mardi à 10 h) pour y inscrire des "
                "personnes et émarger les séances.");
      });
    }
    return;
  }
  liste_programmes(dossier, droits.aujourdhui, etat, requete);
}

// ---- Programme page ---------------------------------------------------------------------

void bouton_faire_emargement(const Programme& programme, Date aujourdhui, std::optional<ActionSeances>& requete) {
  const std::string description = description_programme(programme);
  // The button's width includes the 12 of spacing before it, and is 0 for an archived programme,
  // whose description may then take the full line.
  const float bouton = programme.actif ? largeur_bouton(police(Famille::Gras, 15.f), "Faire l'émargement") + 12.f : 0.f;
  if (!description.empty()) {
    // Typed texts (slot, place, instructor): a long line ends with "…" before the button and
    // shows whole on hover; in a narrow window the button goes under it.
    const float place = ImGui::GetContentRegionAvail().x;
    ImGui::AlignTextToFramePadding();
    // With 600 available and 160 for the button and its gap, the text gets 440. With 300, only 140
    // would remain, under the minimum of 200, so the text takes the full 300.
    texte_une_ligne(description, palette().encre, nullptr, place - bouton >= 200.f ? place - bouton : place);
  }
  if (!programme.actif) return;
  // Takes the gap back out of `bouton`, since the spacing is passed separately.
  if (!description.empty()) meme_ligne_si_place(bouton - 12.f, 12.f);
  if (bouton_principal("Faire l'émargement").clique) {
    requete = ActionSeances{Aller{Aller::Seance{programme.id, aujourdhui}}};
  }
}

void carte_modifier_programme(Programme& programme, std::optional<ActionSeances>& requete) {
  carte("Modifier le programme", std::nullopt, [&] {
    // The fields edit the programme itself, with no draft and no confirming button, unlike the
    // creation form.
    champs_programme(programme.id, programme, true);
    // An emptied name stays in the dossier as typed; the line says what is missing.
    if (sans_espaces_autour(programme.nom).empty()) {
      message_refus(MESSAGE_NOM_PROGRAMME);
    }
    avertir_texte_libre(programme.intervenant);
    espace(8);
    actions_archivage_programme(programme, requete);
  });
}

void page_programme(Dossier& dossier, Programme& programme, const Droits& droits, EtatSeances& etat,
                    std::optional<ActionSeances>& requete) {
  // Only the state changes here: the rest of this page is still drawn, and the list appears at the
  // next frame.
  if (bouton_lien("\u2039 Tous les programmes").clique) montrer_liste_programmes(etat);
  entete_page(programme.actif ? "programme" : "programme archivé", programme.nom);
  bouton_faire_emargement(programme, droits.aujourdhui, requete);
  espace(10);
  carte("Inscriptions", "Une personne inscrite figure sur l'émargement des séances de sa période d'inscription.",
        [&] { inscriptions_programme(dossier, programme, droits.aujourdhui, etat, requete); });
  carte("Séances émargées", std::nullopt,
        [&] { seances_programme(dossier, programme, droits.aujourdhui, etat, requete); });
  carte("Feuille d'émargement",
        "À imprimer pour les séances : une ligne par personne inscrite, une colonne par séance. Les présences se "
        "reportent ensuite ici.",
        [&] { feuille_emargement_programme(programme, droits.aujourdhui, etat, requete); });
  carte_modifier_programme(programme, requete);
}

}  // namespace

std::optional<ActionSeances> ecran_seances(Dossier& dossier, const Droits& droits, EtatSeances& etat) {
  std::optional<ActionSeances> requete;
  // A copy, because the views drawn below may change `etat.vue`: `s` points into this copy and
  // stays valid while they run.
  const VueSeances vue = etat.vue;
  Programme* programme = nullptr;
  if (const std::optional<uint32_t> id = vue.programme()) {
    programme = programme_de(dossier, *id);
    if (!programme) {
      // The programme was removed while its page or attendance was the view.
      montrer_liste_programmes(etat);
      return std::nullopt;
    }
  }
  if (const auto* s = std::get_if<VueSeances::Seance>(&vue.vue)) {
    // `programme` is not null here provided that `vue.programme()` gives an id for an attendance
    // view; an id without a match has already returned above.
    vue_emargement(dossier, *programme, s->date, droits.aujourdhui, etat, requete);
  } else if (programme) {
    page_programme(dossier, *programme, droits, etat, requete);
  } else {
    vue_liste(dossier, droits, etat, requete);
  }
  return requete;
}
