#include "app/ecrans/financeurs.hpp"

#include <imgui.h>

#include <optional>
#include <vector>

#include "app/kit/disposition.hpp"
#include "app/ecrans/subventions.hpp"
#include "app/kit/clavier.hpp"
#include "app/kit/outils.hpp"
#include "app/kit/theme.hpp"
#include "noyau/affichage/format.hpp"
#include "noyau/suivi/financeurs.hpp"
#include "noyau/texte/unicode.hpp"

// ---- Rules ------------------------------------------------------------------------------

int32_t annee_voisine(int32_t annee, int32_t pas) {
  const int64_t voisine = int64_t{annee} + pas;
  if (voisine < Date::ANNEE_MIN || voisine > Date::ANNEE_MAX) return annee;
  return static_cast<int32_t>(voisine);
}

std::string ligne_pour_note(const EcheanceAnnee& echeance) {
  if (echeance.pour.empty()) return echeance.note;
  if (echeance.note.empty()) return echeance.pour;
  return echeance.pour + " · " + echeance.note;
}

ActionsEcheance actions_offertes(const EcheanceAnnee& echeance) {
  using G = EtatEcheance::Genre;
  const bool ouverte = echeance.etat.genre > G::SansObjet;
  const bool habilitation = echeance.source.genre == SourceEcheance::Habilitation;
  ActionsEcheance a;
  switch (echeance.source.genre) {
    case SourceEcheance::Standard:
      a.lien = ActionsEcheance::OuvrirRapport;
      break;
    case SourceEcheance::Subvention:
      a.lien = ActionsEcheance::CompteRendu;
      break;
    case SourceEcheance::Habilitation:
      if (!echeance.date) a.lien = ActionsEcheance::FinHabilitation;
      break;
    case SourceEcheance::Structure:
      break;
  }
  a.date_retenue = ouverte && !echeance.date_propre && !habilitation;
  // The request to enter the end of the accreditation is settled by entering it.
  a.faite = ouverte && !(habilitation && !echeance.date);
  a.sans_objet = ouverte;
  a.rouvrir = !ouverte;
  return a;
}

void marquer_faite(SuiviEcheance& suivi, Date aujourdhui) { suivi.faite_le = aujourdhui; }

void marquer_sans_objet(SuiviEcheance& suivi) { suivi.sans_objet = true; }

void rouvrir(SuiviEcheance& suivi) {
  suivi.faite_le.reset();
  suivi.sans_objet = false;
}

// ---- Drawing ----------------------------------------------------------------------------

namespace {

// The actions of the renewal of the accreditation, which the deadline asking for the end of the
// accreditation becomes once that end is entered in it.
constexpr std::string_view ZONE_RENOUVELLEMENT = "renouvellement-habilitation";

// A label before a field on the same row.
void libelle_de_champ(std::string_view texte) {
  ImGui::AlignTextToFramePadding();
  libelle(texte);
  ImGui::SameLine();
}

void carte_echeances(Dossier& dossier, EtatFinanceurs& etat, Date aujourdhui, ActionFinanceurs& action) {
  // Computed before anything is drawn: a click shows from the next frame.
  const std::vector<EcheanceAnnee> echeances = calculer_echeances(dossier, etat.annee, aujourdhui);
  Financeurs& f = dossier.financeurs;
  // The same card whichever year it shows: the year buttons keep the focus as it changes.
  carte("Échéances " + std::to_string(etat.annee) + "###echeances", std::nullopt, [&] {
    ImGui::PushID("echeances");
    navigation_annee(etat);
    espace(6);
    for (std::size_t i = 0; i < echeances.size(); ++i) {
      const EcheanceAnnee& e = echeances[i];
      if (i > 0) {
        espace(6);
        filet(palette().bordure);
        espace(6);
      }
      ImGui::PushID(e.identifiant.data(), e.identifiant.data() + e.identifiant.size());
      // Each deadline is a group named by it, said with its date and its state: its "C'est fait"
      // and "Sans objet" are heard with it.
      GroupeAccessible groupe(RoleAccessible::Groupe, e.libelle);
      {
        ResumeDuGroupe resume;
        cellules_echeance(e, aujourdhui);
      }
      const std::string ligne = ligne_pour_note(e);
      if (!ligne.empty()) texte_discret(ligne);
      std::optional<ZoneClavier> renouvellement;
      if (e.source.genre == SourceEcheance::Habilitation && e.date) renouvellement.emplace(ZONE_RENOUVELLEMENT);
      actions_echeance(e, f, etat, aujourdhui, action);
      renouvellement.reset();
      groupe.fermer();
      ImGui::PopID();
    }
    ImGui::PopID();
  });
  // The entries made for the rows above, and any other left empty, are not kept: looking at
  // a year stores nothing.
  retirer_suivis_vides(f);
}

}  // namespace

void navigation_annee(EtatFinanceurs& etat) {
  ImGui::PushID("navigation-annee");
  // Both buttons are described by the year shown: a reader hears the new one as it changes.
  ActionsPortantSur annee_montree([&] { return "Échéances " + std::to_string(etat.annee); });
  const Interaction avant = bouton_secondaire("‹", "Année précédente");
  if (avant.survole) infobulle("Année précédente");
  if (avant.clique) etat.annee = annee_voisine(etat.annee, -1);
  ImGui::SameLine();
  ImGui::AlignTextToFramePadding();
  libelle(std::to_string(etat.annee));
  ImGui::SameLine();
  const Interaction apres = bouton_secondaire("›", "Année suivante");
  if (apres.survole) infobulle("Année suivante");
  if (apres.clique) etat.annee = annee_voisine(etat.annee, 1);
  ImGui::PopID();
}

void cellules_echeance(const EcheanceAnnee& echeance, Date aujourdhui) {
  const Palette& p = palette();
  texte_sur_une_ligne(echeance.date ? format_date(*echeance.date) : std::string("Date à fixer"),
                      police(Famille::Gras, 15.f), p.encre);
  ImGui::SameLine(0.f, 14.f);
  texte_colore(echeance.libelle, p.encre);
  const std::string badge = texte_pastille_relance(echeance, aujourdhui);
  meme_ligne_si_place(taille_texte(police(Famille::Proportionnelle, 12.5f), 12.5f, badge).x + 20.f);
  pastille_relance(echeance, aujourdhui);
}

void actions_echeance(const EcheanceAnnee& echeance, Financeurs& financeurs, EtatFinanceurs& etat,
                      Date aujourdhui, ActionFinanceurs& action) {
  const ActionsEcheance offertes = actions_offertes(echeance);
  // Each item follows the previous one on the row while it fits.
  bool debut = true;
  const auto placer = [&](float largeur) {
    if (!debut) meme_ligne_si_place(largeur);
    debut = false;
  };
  ImFont* police_lien = police(Famille::Proportionnelle, 13.f);
  ImFont* police_bouton = police(StyleTexte::Bouton);
  const auto largeur_champ = [](std::string_view texte) {
    return taille_texte(police(StyleTexte::Corps), police(StyleTexte::Corps)->FontSize, texte).x + 140.f;
  };

  switch (offertes.lien) {
    case ActionsEcheance::OuvrirRapport:
      // The link shows once the report screen exists.
      if (ecran_disponible(Ecran::Rapport)) {
        const int32_t annee = echeance.source.annee_activite;
        const std::string texte = "Ouvrir le rapport " + std::to_string(annee);
        placer(largeur_bouton(police_lien, texte));
        ImGui::AlignTextToFramePadding();
        if (bouton_lien(texte).clique) action.requete = Aller{Aller::Rapport{annee}};
      }
      break;
    case ActionsEcheance::CompteRendu:
      placer(largeur_bouton(police_lien, "Préparer le compte rendu"));
      ImGui::AlignTextToFramePadding();
      if (bouton_lien("Préparer le compte rendu").clique) {
        ouvrir_subvention(etat, echeance.source.subvention);
        focaliser_zone(ZONE_SUBVENTION);
      }
      break;
    case ActionsEcheance::FinHabilitation:
      placer(largeur_champ("Fin de l'habilitation"));
      libelle_de_champ("Fin de l'habilitation");
      // Taken once typed whole: the deadline dated so is no longer asked for, and moves. The
      // focus goes with it, to the renewal it becomes when that falls in the year shown (else to
      // the control drawn in the field's place).
      if (champ_date("echeance-fin-habilitation", financeurs.fin_habilitation, "Fin de l'habilitation",
                     PriseDate::FinDeSaisie)
              .change &&
          financeurs.fin_habilitation) {
        focaliser_zone(ZONE_RENOUVELLEMENT);
      }
      break;
    case ActionsEcheance::Aucun:
      break;
  }

  SuiviEcheance& suivi = financeurs.suivi[echeance.identifiant];
  if (offertes.date_retenue) {
    placer(largeur_champ("Date retenue"));
    libelle_de_champ("Date retenue");
    // Taken once typed whole: the deadlines are in the order of their dates.
    champ_date("echeance-date", suivi.date, "Date retenue", PriseDate::FinDeSaisie);
  }
  if (offertes.faite) {
    placer(largeur_bouton(police_bouton, "C'est fait"));
    if (bouton_secondaire("C'est fait").clique) marquer_faite(suivi, aujourdhui);
  }
  if (offertes.sans_objet) {
    placer(largeur_bouton(police_bouton, "Sans objet"));
    const Interaction i = bouton_secondaire("Sans objet");
    if (i.survole) infobulle("Cette échéance ne concerne pas la structure cette année");
    if (i.clique) marquer_sans_objet(suivi);
  }
  if (offertes.rouvrir) {
    placer(largeur_bouton(police_bouton, "Rouvrir"));
    if (bouton_secondaire("Rouvrir").clique) rouvrir(suivi);
  }
}

void formulaire_porteur(Financeurs& financeurs) {
  if (!debut_grille("financeurs-porteur")) return;
  ligne_grille("Porteur");
  champ_texte_indice("porteur", financeurs.porteur, 360.f, "Association, collectivité, établissement");
  ligne_grille("Représentant légal");
  champ_texte_indice("representant", financeurs.representant, 360.f, "Nom et qualité (signataire)");
  ligne_grille("Fin de l'habilitation");
  // Taken once typed whole: it adds or takes away a deadline of the card above.
  champ_date("fin-habilitation", financeurs.fin_habilitation, "Fin de l'habilitation", PriseDate::FinDeSaisie);
  ImGui::EndTable();
}

bool ligne_autre_echeance(const Echeance& echeance) {
  const Palette& p = palette();
  ImGui::AlignTextToFramePadding();
  texte_sur_une_ligne(format_date(echeance.date), police(Famille::Gras, 15.f), p.encre);
  ImGui::SameLine(0.f, 14.f);
  ImGui::AlignTextToFramePadding();
  texte_colore(echeance.libelle, p.encre);
  if (!echeance.pour.empty()) {
    ImGui::SameLine(0.f, 8.f);
    ImGui::AlignTextToFramePadding();
    texte_discret("· " + echeance.pour);
  }
  if (echeance.annuelle) {
    ImGui::SameLine(0.f, 8.f);
    ImGui::AlignTextToFramePadding();
    texte_discret("· chaque année");
  }
  ImGui::SameLine(0.f, 16.f);
  ImGui::AlignTextToFramePadding();
  ActionsPortantSur ligne([&] { return format_date(echeance.date) + ", " + echeance.libelle; });
  return bouton_retirer_ligne();
}

void formulaire_echeance(Financeurs& financeurs, EtatFinanceurs& etat, ActionFinanceurs& action) {
  Echeance& nouvelle = etat.nouvelle_echeance;
  ImGui::PushID("formulaire-echeance");
  // One row, which goes on under itself in a window too narrow for it.
  champ_texte_indice("libelle", nouvelle.libelle, 260.f, "Échéance");
  const ImGuiID champ_libelle = ImGui::GetItemID();
  meme_ligne_si_place(124.f);
  // An emptied field leaves the date as it was: a deadline always has one.
  // Named apart from the deadline's text beside it, whose hint is "Échéance".
  champ_date("nouvelle-echeance", nouvelle.date, "Date de l'échéance", PriseDate::EnTapant, Portee::Ecran);
  meme_ligne_si_place(180.f);
  champ_texte_indice("pour", nouvelle.pour, 180.f, "Pour (facultatif)");
  const ImGuiStyle& style = ImGui::GetStyle();
  meme_ligne_si_place(ImGui::GetFrameHeight() + style.ItemInnerSpacing.x + ImGui::CalcTextSize("Chaque année").x);
  case_a_cocher("Chaque année", &nouvelle.annuelle);
  meme_ligne_si_place(largeur_bouton(police(StyleTexte::Bouton), "Ajouter"));
  const bool vide = sans_espaces_autour(nouvelle.libelle).empty();
  ImGui::BeginDisabled(vide);
  const bool ajouter = bouton_secondaire("Ajouter").clique;
  ImGui::EndDisabled();
  if (ajouter && !vide) {
    const Resultat<uint32_t> id = ajouter_echeance(financeurs, nouvelle);
    if (id) {
      // The date stays for the next deadline, and the focus goes back to its name, to type it.
      nouvelle.libelle.clear();
      nouvelle.pour.clear();
      nouvelle.annuelle = false;
      focaliser_controle_en_vue(champ_libelle);
    } else {
      action.requete = ActionFinanceurs::Erreur{id.erreur()};
    }
  }
  ImGui::PopID();
}

void sections_financeurs(Financeurs& financeurs, EtatFinanceurs& etat, ActionFinanceurs& action) {
  carte_subventions(financeurs, etat, action);

  carte("Porteur et habilitation",
        "Repris dans les comptes rendus de subvention ; la fin de l'habilitation déclenche le rappel du "
        "renouvellement six mois avant.",
        [&] { formulaire_porteur(financeurs); });

  carte("Autres échéances", "Comité de pilotage, dossier d'un appel à projets, bilan d'une convention locale…", [&] {
    ImGui::PushID("autres-echeances");
    std::optional<uint32_t> a_retirer;
    for (const Echeance& e : financeurs.echeances) {
      pousser_id("echeance-", e.id);
      if (ligne_autre_echeance(e)) a_retirer = e.id;
      ImGui::PopID();
    }
    if (a_retirer) retirer_echeance(financeurs, *a_retirer);
    if (!financeurs.echeances.empty()) espace(8);
    ImGui::PopID();
    formulaire_echeance(financeurs, etat, action);
  });
}

ActionFinanceurs ecran_financeurs(Dossier& dossier, const Droits& droits, EtatFinanceurs& etat) {
  ActionFinanceurs action{ActionFinanceurs::Rien{}};
  Financeurs& f = dossier.financeurs;

  entete_page("dossier des financeurs", "Financeurs");
  texte_discret(
      "Échéances de l'année, subventions et comptes rendus. Les documents s'ouvrent dans le navigateur : "
      "imprimez-les ou enregistrez-les en PDF.");
  espace(10);

  carte_echeances(dossier, etat, droits.aujourdhui, action);

  if (etat.subvention_ouverte) {
    std::optional<std::size_t> index;
    for (std::size_t i = 0; i < f.subventions.size(); ++i) {
      if (f.subventions[i].id == *etat.subvention_ouverte) {
        index = i;
        break;
      }
    }
    if (index) {
      carte_subvention(f, *index, etat, action);
    } else {
      fermer_subvention(etat);
    }
  }

  sections_financeurs(f, etat, action);
  return action;
}
