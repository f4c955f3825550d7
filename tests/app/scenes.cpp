#include "tests/app/scenes.hpp"

#include <imgui.h>
#include <imgui_internal.h>

#include <cstring>
#include <string>

#include "app/coquille/confirmation.hpp"
#include "app/coquille/ecrans.hpp"
#include "app/coquille/verrou.hpp"
#include "app/kit/clavier.hpp"
#include "noyau/fichier/coffre.hpp"
#include "noyau/modele/copie.hpp"
#include "noyau/rapport/preparation.hpp"
#include "noyau/reprise/reconnaissance.hpp"
#include "noyau/suivi/bilans.hpp"
#include "tests/app/banc.hpp"
#include "tests/app/dossier_exemple.hpp"
#include "tests/noyau/reprise/feuilles_essai.hpp"

namespace {

// A dossier open with a key of the smallest costs (the scenes never write it).
void ouvrir_dossier_de_demonstration(Appli& appli) {
  appli.dossier.structure.nom = "Maison Sport-Santé du Lac";
  appli.dossier_enregistre = cloner_dossier(appli.dossier);
  appli.dossier_ouvert = true;
  Sel sel{};
  auto octets = deriver_octets("code-de-demonstration", sel, 8, 1, 1);
  appli.cle_dossier = cle_depuis_octets(*octets, sel, ParametresDerivation{8, 1, 1});
  appli.chemin_dossier = "/tmp/Centre 2024.kvld";
  appli.ecran = Ecran::AFaire;
  appli.derniere_activite = temps_systeme_100ns();
}


// The example dossier open on the screen `ecran`.
void exemple_sur(Appli& appli, Ecran ecran) {
  ouvrir_dossier_de_demonstration(appli);
  appli.dossier = dossier_exemple(appli.aujourdhui);
  appli.dossier_enregistre = cloner_dossier(appli.dossier);
  appli.ecran = ecran;
}

// A dossier with unsaved changes under a long file name: the top bar's worst case.
void barre_haute_chargee(Appli& appli) {
  ouvrir_dossier_de_demonstration(appli);
  appli.dossier = dossier_exemple(appli.aujourdhui);
  appli.dossier_enregistre = cloner_dossier(appli.dossier);
  appli.dossier.structure.commune = "Annecy";  // "• modifié"
  appli.chemin_dossier =
      "/home/secretariat/Documents/Maison Sport-Santé du Lac - suivi des bénéficiaires 2024-2026.kvld";
  appli.filtre_beneficiaires = FiltreBeneficiaires::Tous;
  appli.ecran = Ecran::Beneficiaires;
}

// The list with a name longer than its column.
void liste_nom_long(Appli& appli) {
  ouvrir_dossier_de_demonstration(appli);
  appli.dossier = dossier_exemple(appli.aujourdhui);
  Personne& p = appli.dossier.personnes.front();
  p.prenom = "Anne-Sophie";
  p.nom = "de La Tour d'Auvergne-Lauraguais de Saint-Aubin";
  appli.dossier_enregistre = cloner_dossier(appli.dossier);
  appli.filtre_beneficiaires = FiltreBeneficiaires::Tous;
  appli.ecran = Ecran::Beneficiaires;
}

// The assessments screen on a person with an initial and a final assessment.
void montrer_bilans_de_demonstration(Appli& appli) {
  ouvrir_dossier_de_demonstration(appli);
  appli.aujourdhui = *Date::depuis_amj(2026, 3, 10);
  Personne p;
  p.id = 1;
  p.code = "B-0001";
  p.prenom = "Léa";
  p.nom = "Martin";
  p.date_accueil = *Date::depuis_amj(2026, 1, 5);
  appli.dossier.personnes.push_back(p);
  Bilan initial;
  initial.id = 1;
  initial.personne = 1;
  initial.date = *Date::depuis_amj(2026, 1, 12);
  initial.intervenant = "CB";
  initial.valeurs = {{Mesure::Poids, 82.5},  {Mesure::Taille, 168},      {Mesure::TourTaille, 100},
                     {Mesure::Marche6, 400}, {Mesure::AssisDebout, 12}, {Mesure::Equilibre, 18},
                     {Mesure::TempsAssis, 9}};
  Bilan final = initial;
  final.id = 2;
  final.type_bilan = TypeBilan::Final;
  final.date = *Date::depuis_amj(2026, 3, 2);
  final.valeurs = {{Mesure::Poids, 80},        {Mesure::TourTaille, 135},    {Mesure::Marche6, 420},
                   {Mesure::AssisDebout, 12}, {Mesure::Equilibre, 17.25}, {Mesure::TempsAssis, 7}};
  appli.dossier.bilans = {initial, final};
  appli.dossier_enregistre = cloner_dossier(appli.dossier);
  appli.ecran = Ecran::Bilans;
  appli.etat_bilans.personne = 1;
}

// The funders screen on the sample dossier: a carrier whose accreditation ends within the
// year, subsidies of last year and this one, deadlines retained, done and set aside.
void financeurs_de_demonstration(Appli& appli) {
  ouvrir_dossier_de_demonstration(appli);
  appli.dossier = dossier_exemple(appli.aujourdhui);
  const int32_t annee = appli.aujourdhui.annee();
  Financeurs& f = appli.dossier.financeurs;
  f.porteur = "Association Sport-Santé du Lac";
  f.representant = "Mme Hélène Garnier, présidente";
  f.fin_habilitation = Date::depuis_amj(annee, 11, 30);
  const auto subvention = [&](uint32_t id, Financeur financeur, std::string precision, int32_t exercice,
                              double accorde, double verse) {
    Subvention s;
    s.id = id;
    s.financeur = financeur;
    s.precision = std::move(precision);
    s.objet = "Parcours d'activité physique adaptée";
    s.exercice = exercice;
    s.montant_accorde = accorde;
    s.montant_verse = verse;
    s.date_convention = Date::depuis_amj(exercice, 3, 15);
    f.subventions.push_back(s);
  };
  subvention(1, Financeur::Ars, "", annee - 1, 24000, 24000);
  subvention(2, Financeur::Commune, "Communauté de communes du Lac", annee - 1, 4500.5, 3000);
  subvention(3, Financeur::ConferenceFinanceurs, "", annee, 12000, 6000);
  f.subventions[1].compte_rendu_du = Date::depuis_amj(annee, 4, 30);
  f.suivi["ag-" + std::to_string(annee)].date = Date::depuis_amj(annee, 6, 12);
  f.suivi["rapport-" + std::to_string(annee - 1)].faite_le = appli.aujourdhui.plus_jours(-3);
  f.suivi["enquete-" + std::to_string(annee)].sans_objet = true;
  f.preparation["subvention-1"] = {
      {"actions", "Deux créneaux hebdomadaires de marche nordique et un de renforcement musculaire, au parc du "
                  "Lac et au gymnase Jean-Moulin, avec le club d'aviron comme partenaire."},
      {"resultats", "Deux tiers des bénéficiaires améliorent leur test de marche ; une personne orientée par "
                    "son médecin a repris une activité en club."}};
  appli.dossier_enregistre = cloner_dossier(appli.dossier);
  appliquer_navigation(appli, Aller{Aller::Financeurs{}});
}

// The report screen on the example dossier, on one of its tabs, with two points to verify
// typed in (an exit before the intake, a reason of exit without exit) and a highlight.
void montrer_rapport(Appli& appli, OngletRapport onglet) {
  ouvrir_dossier_de_demonstration(appli);
  appli.dossier = dossier_exemple(appli.aujourdhui);
  appli.dossier.structure.redacteur = "Claire Dumas, coordinatrice";
  Personne& premiere = appli.dossier.personnes.front();
  premiere.date_sortie = *premiere.date_accueil.plus_jours(-3);
  appli.dossier.personnes[1].motif_sortie = MotifSortie{};
  appli.dossier_enregistre = cloner_dossier(appli.dossier);
  appliquer_navigation(appli, Aller{Aller::Rapport{appli.aujourdhui.annee()}});
  appli.dossier.faits_marquants[appli.aujourdhui.annee()] =
      "Ouverture d'un créneau de marche nordique au parc du Lac.\nPartenariat avec le club d'aviron.";
  appli.etat_rapport.onglet = onglet;
  if (onglet == OngletRapport::QualiteDonnees) {
    const RapportCalcule r = preparer_rapport(appli.dossier, appli.etat_rapport.annee, appli.aujourdhui);
    for (const LigneCompletude& l : r.indicateurs.completude) {
      if (!l.manquants.empty()) {
        appli.etat_rapport.deplies.push_back(l.code);
        break;
      }
    }
  }
}

// The example dossier with a few more prescribers: a cardiologist who prescribed twice, one
// who no longer practises, and a renewal by another prescriber.
void prescripteurs_de_demonstration(Appli& appli) {
  ouvrir_dossier_de_demonstration(appli);
  appli.dossier = dossier_exemple(appli.aujourdhui);
  const auto jour = [&](int64_t decalage) { return *appli.aujourdhui.plus_jours(decalage); };
  Prescripteur cardiologue;
  cardiologue.id = 3;
  cardiologue.civilite = Civilite::Madame;
  cardiologue.prenom = "Hélène";
  cardiologue.nom = "Durand-Lefort";
  cardiologue.profession = Profession::MedecinSpecialiste;
  cardiologue.specialite = "Cardiologie";
  cardiologue.commune = "Annecy-le-Vieux";
  Prescripteur retraite;
  retraite.id = 4;
  retraite.prenom = "Marc";
  retraite.nom = "Bernier";
  retraite.commune = "Seynod";
  retraite.inactif = true;
  appli.dossier.prescripteurs.push_back(cardiologue);
  appli.dossier.prescripteurs.push_back(retraite);
  appli.dossier.prescriptions.push_back(Prescription{4, 6, 3, jour(-230), jour(10)});
  appli.dossier.prescriptions.push_back(Prescription{5, 11, 3, jour(-90), jour(90)});
  appli.dossier.prescriptions.push_back(Prescription{6, 1, 3, jour(-19), jour(160)});
  appli.dossier_enregistre = cloner_dossier(appli.dossier);
}

// A workbook loaded in the Excel takeover card, scrolled down to it: its Bilans sheet lacks
// the type column, so that section opens with its grid and the callout shows; one assessment
// names nobody and two pathologies are interpreted.
void reprise_excel_chargee(Appli& appli) {
  using namespace essai_feuilles;
  appli.aujourdhui = *Date::depuis_amj(2026, 3, 10);
  RepriseExcel r;
  r.fichier = "Suivi Maison du Lac 2025.xlsx";
  r.classeur.feuilles = {
      feuille("Patients", {{t("Suivi de la Maison du Lac")},
                           entetes({"Identifiant", "Nom", "Prénom", "Date de naissance", "Sexe", "Date d'accueil",
                                    "Pathologie"}),
                           {t("B-0001"), t("Martin"), t("Léa"), d(1957, 4, 2), t("F"), d(2025, 1, 6), t("diabétique")},
                           {t("B-0002"), t("Durand"), t("Paul"), n(1962), t("Homme"), d(2025, 2, 3), t("HTA")},
                           {t("B-0003"), t("Petit"), t("Anne"), vide, t("F"), d(2025, 3, 10), t("diabétique")}}),
      feuille("Bilans", {entetes({"Identifiant bénéficiaire", "Date", "Poids", "Taille", "Intervenant"}),
                         {t("B-0001"), d(2025, 1, 13), n(82.5), n(168), t("CB")},
                         {t("B-0009"), d(2025, 2, 11), n(70), n(172), t("CB")}}),
      feuille("Ancienne liste", {entetes({"Identifiant", "Date d'accueil"})}, false),
  };
  r.plan = plan_automatique(r.classeur.feuilles);
  r.resultat = reprendre_classeur(r.classeur, r.plan, appli.aujourdhui);
  appli.ouverture.reprise_excel = std::move(r);
  appli.ouverture.nom_structure = "Maison Sport-Santé du Lac";
}

// A web backup loaded in its takeover card, with the warnings of its conversion.
void reprise_web_chargee(Appli& appli) {
  RepriseWeb r;
  r.fichier = "sauvegarde-maison-du-lac-2025-05-01.json";
  r.dossier.personnes.resize(3);
  r.dossier.programmes.resize(1);
  r.avertissements = {
      "B-0007 : pas de date d'accueil lisible, personne non reprise.",
      "B-0012 : pathologie « asthme sévère » inconnue, non reprise.",
      "B-0012 : bilan sans type ou sans date lisible, non repris.",
      "B-0019 : orientation sans type ou sans date lisible, non reprise.",
  };
  appli.ouverture.reprise_web = std::move(r);
  appli.ouverture.nom_structure = "Maison Sport-Santé du Lac";
}

// Opens the warnings' section as a click on its header would.
void ouvrir_avertissements_web(Appli& appli) {
  const ImGuiID centre = Banc::id_enfant("##centre", cle_defilement(appli));
  if (ImGuiWindow* w = ImGui::FindWindowByID(centre)) w->StateStorage.SetInt(ImHashStr("web-avertissements", 0, centre), 1);
}

const Scene SCENES[] = {
    {"reprise-web", reprise_web_chargee, 1500, 0, ouvrir_avertissements_web},
    {"reprise-excel", reprise_excel_chargee, 2300},  // down to the bottom of the card
    {"ouverture", [](Appli&) {}},
    // Down to the Excel card, its link to the template and a failed save's message.
    {"modele-excel",
     [](Appli& appli) {
       appli.ouverture.erreur_reprise_excel =
           "Le modèle n'a pas pu être enregistré : No space left on device (os error 28)";
     },
     1500},
    {"a-faire", [](Appli& appli) { exemple_sur(appli, Ecran::AFaire); }},
    {"beneficiaires",
     [](Appli& appli) {
       ouvrir_dossier_de_demonstration(appli);
       appli.dossier = dossier_exemple(appli.aujourdhui);
       appli.dossier_enregistre = cloner_dossier(appli.dossier);
       appli.filtre_beneficiaires = FiltreBeneficiaires::Tous;
       appli.ecran = Ecran::Beneficiaires;
     }},
    {"fiche",
     [](Appli& appli) {
       ouvrir_dossier_de_demonstration(appli);
       appli.dossier = dossier_exemple(appli.aujourdhui);
       appli.dossier_enregistre = cloner_dossier(appli.dossier);
       appli.personne_choisie = 4;
       appli.ecran = Ecran::Fiche;
     }},
    // A new person's card before it is added: its dates and birth are the form's.
    {"fiche-nouvelle",
     [](Appli& appli) {
       exemple_sur(appli, Ecran::Beneficiaires);
       appliquer_navigation(appli, Aller{Aller::NouvellePersonne{}});
       appli.personne_nouvelle->prenom = "Lucie";
       appli.personne_nouvelle->nom = "Perrot";
     }},
    {"fiche-complete",
     [](Appli& appli) {
       ouvrir_dossier_de_demonstration(appli);
       appli.dossier = dossier_exemple(appli.aujourdhui);
       const Date auj = appli.aujourdhui;
       Personne& p = appli.dossier.personnes[3];
       p.pathologies = {Pathologie::Surpoids, Pathologie::Hypertension, Pathologie::PerteAutonomie};
       p.ald = true;
       p.motif_sortie = MotifSortie::Termine;
       p.relance_3 = Reponse::Oui;
       const Date sortie = *p.date_sortie;
       const auto inscrire = [&](uint32_t id, uint32_t programme, Date debut, std::optional<Date> fin) {
         Inscription i;
         i.id = id;
         i.personne = p.id;
         i.programme = programme;
         i.debut = debut;
         i.fin = fin;
         appli.dossier.inscriptions.push_back(i);
       };
       inscrire(100, 3, *p.date_accueil.plus_jours(20), sortie);
       inscrire(101, 2, *p.date_accueil.plus_jours(40), *sortie.plus_jours(-30));
       const auto orienter = [&](uint32_t id, Date date, TypeOrientation type, std::string partenaire,
                                 std::optional<bool> retour) {
         Orientation o;
         o.id = id;
         o.personne = p.id;
         o.date = date;
         o.type_orientation = type;
         o.partenaire = std::move(partenaire);
         o.retour = retour;
         appli.dossier.orientations.push_back(o);
       };
       orienter(1, *sortie.plus_jours(-10), TypeOrientation::Club, "Marche nordique du Lac", true);
       orienter(2, *sortie.plus_jours(-3), TypeOrientation::Professionnel, "Kinésithérapeute de quartier",
                std::nullopt);
       appli.dossier_enregistre = cloner_dossier(appli.dossier);
       appli.personne_choisie = p.id;
       appli.ecran = Ecran::Fiche;
       // The new-orientation form open, with a partner typed and a date after today.
       appli.etat_fiche = EtatFiche::initial(p.id, auj);
       Orientation f;
       f.personne = p.id;
       f.date = *auj.plus_jours(3);
       f.type_orientation = TypeOrientation::AutreStructure;
       f.partenaire = "Centre social, né le 3 mai";
       appli.etat_fiche.orientation = f;
     },
     2300},
    {"verrou",
     [](Appli& appli) {
       ouvrir_dossier_de_demonstration(appli);
       verrouiller(appli);
       appli.erreur_deverrouillage = "Code incorrect.";
     }},
    // The code being checked (the check itself never comes: the scene shows the frame before it).
    {"verrou-verification",
     [](Appli& appli) {
       ouvrir_dossier_de_demonstration(appli);
       verrouiller(appli);
       appli.erreur_deverrouillage = "Code incorrect.";
       appli.travail_code = TravailCode{[](Appli&) {}, -1000};
     }},
    // The opening screen as the program starts with a dossier opened before: its code field has
    // the focus, to type the code at once.
    {"ouverture-code", [](Appli& appli) { appli.dernier_chemin = "/tmp/Centre 2024.kvld"; }},
    {"ouverture-verification",
     [](Appli& appli) {
       appli.dernier_chemin = "/tmp/Centre 2024.kvld";
       appli.ouverture.travail = TravailOuverture::Ouvrir;
       appli.travail_code = TravailCode{[](Appli&) {}, -1000};
     }},
    {"parametres",
     [](Appli& appli) {
       ouvrir_dossier_de_demonstration(appli);
       appli.dossier.structure.commune = "Annecy";
       appli.ecran = Ecran::Parametres;
     },
     2300},  // the whole screen, down to the version line
    {"confirmation",
     [](Appli& appli) {
       ouvrir_dossier_de_demonstration(appli);
       Personne p;
       p.id = 7;
       p.code = "B-0007";
       p.prenom = "Jeanne";
       p.nom = "Martin";
       appli.dossier.personnes.push_back(p);
       appli.ecran = Ecran::Parametres;
       demander_confirmation(appli, Confirmation::SupprimerPersonne, 7);
     }},
    {"seances",
     [](Appli& appli) {
       ouvrir_dossier_de_demonstration(appli);
       appli.dossier = dossier_exemple(appli.aujourdhui);
       appli.dossier_enregistre = cloner_dossier(appli.dossier);
       appliquer_navigation(appli, Aller{Aller::Seances{}});
     },
     1100},
    {"programme",
     [](Appli& appli) {
       ouvrir_dossier_de_demonstration(appli);
       appli.dossier = dossier_exemple(appli.aujourdhui);
       // An instructor typed with a diagnosis word: the warning under the fields.
       appli.dossier.programmes[0].lieu = "Parc du Lac";
       appli.dossier.programmes[0].intervenant = "C. Dumas, atteinte de diabète";
       appli.dossier_enregistre = cloner_dossier(appli.dossier);
       appliquer_navigation(appli, Aller{Aller::Programme{1}});
     },
     2000},
    {"feuille-emargement",
     [](Appli& appli) {
       ouvrir_dossier_de_demonstration(appli);
       appli.dossier = dossier_exemple(appli.aujourdhui);
       // The sheet card with dates to write by hand and its counts changed; a programme name
       // and a person's name that a toolkit label would mangle.
       appli.dossier.programmes[0].nom = "Marche ## nordique %d";
       appli.dossier.personnes[0].prenom = "Zoé ##";
       appli.dossier.personnes[0].nom = "%s Martin";
       appli.dossier_enregistre = cloner_dossier(appli.dossier);
       appliquer_navigation(appli, Aller{Aller::Programme{1}});
       appli.etat_seances.feuille_dates = false;
       appli.etat_seances.feuille_seances = 12;
       appli.etat_seances.feuille_lignes_vides = 6;
     },
     2200},
    {"emargement",
     [](Appli& appli) {
       ouvrir_dossier_de_demonstration(appli);
       appli.dossier = dossier_exemple(appli.aujourdhui);
       // Last Tuesday's session of "Marche nordique", recorded; Chantal Moreau, ticked then,
       // left the programme since (her enrolment shortened to the day before).
       const Seance& s = appli.dossier.seances[appli.dossier.seances.size() - 3];
       const Date jour = s.date;
       for (Inscription& i : appli.dossier.inscriptions) {
         if (i.personne == 4 && i.programme == 1) i.fin = *jour.plus_jours(-1);
       }
       appli.dossier.seances[appli.dossier.seances.size() - 3].presents.push_back(4);
       appli.dossier_enregistre = cloner_dossier(appli.dossier);
       appliquer_navigation(appli, Aller{Aller::Seance{1, jour}});
     },
     1000},
    {"prescripteurs",
     [](Appli& appli) {
       prescripteurs_de_demonstration(appli);
       appliquer_navigation(appli, Aller{Aller::Prescripteur{std::nullopt}});
     }},
    {"prescripteur",
     [](Appli& appli) {
       prescripteurs_de_demonstration(appli);
       appliquer_navigation(appli, Aller{Aller::Prescripteur{1}});
     },
     1200},
    {"fiche-prescriptions",
     [](Appli& appli) {
       // Person 3's card: a prescription by the physiotherapist ending in two weeks after two
       // earlier ones, the renewal form open with a prescriber being typed, the renewal
       // request chosen.
       prescripteurs_de_demonstration(appli);
       const auto jour = [&](int64_t decalage) { return *appli.aujourdhui.plus_jours(decalage); };
       appli.dossier.prescriptions.push_back(Prescription{7, 3, 1, jour(-520), jour(-340)});
       appli.dossier.prescriptions.push_back(Prescription{8, 3, 3, jour(-340), jour(-160)});
       appli.dossier_enregistre = cloner_dossier(appli.dossier);
       appli.personne_choisie = 3;
       appli.ecran = Ecran::Fiche;
       appli.etat_fiche = EtatFiche::initial(3, appli.aujourdhui);
       FormulairePrescription f = formulaire_nouvelle_prescription(appli.dossier, 3, appli.aujourdhui);
       f.nouveau = Prescripteur{};
       f.nouveau->prenom = "Claire";
       f.nouveau->nom = "Dubois";
       f.nouveau->commune = "Annecy";
       appli.etat_fiche.prescription = f;
       appli.etat_fiche.courrier_type = TypeCourrier::CourrierRenouvellement;
       appli.etat_fiche.joindre_compte_rendu = true;
       appli.etat_fiche.courrier_texte = "Reprise progressive de la marche, très régulière aux séances.";
     },
     2600},
    {"bilans", montrer_bilans_de_demonstration},
    // The assessments screen with no person chosen: the latest assessments and the initial
    // assessments awaited, two tables of records.
    {"bilans-liste", [](Appli& appli) { exemple_sur(appli, Ecran::Bilans); }, 1400},
    {"financeurs", financeurs_de_demonstration, 2300},
    // "Année précédente" reached with the keyboard: its hover text, over the deadlines of the year
    // after next (the first one's date not set yet).
    {"financeurs-infobulle",
     [](Appli& appli) {
       financeurs_de_demonstration(appli);
       appli.etat_financeurs.annee = appli.aujourdhui.annee() + 2;
     },
     0, 0,
     [](Appli& appli) {
       const ImGuiID centre = Banc::id_enfant("##centre", cle_defilement(appli));
       GImGui->NavDisableHighlight = false;
       focaliser_controle(ImHashStr("‹", 0, ImHashStr("navigation-annee", 0, ImHashStr("echeances", 0, centre))));
     }},
    {"financeurs-subvention",
     [](Appli& appli) {
       financeurs_de_demonstration(appli);
       ouvrir_subvention(appli.etat_financeurs, 1);
     },
     1400},
    // The persons' filters reached with the keyboard: the focus on the chosen one.
    {"filtres-clavier",
     [](Appli& appli) {
       ouvrir_dossier_de_demonstration(appli);
       appli.dossier = dossier_exemple(appli.aujourdhui);
       appli.dossier_enregistre = cloner_dossier(appli.dossier);
       appli.filtre_beneficiaires = FiltreBeneficiaires::Tous;
       appli.ecran = Ecran::Beneficiaires;
     },
     0, 0,
     [](Appli& appli) {
       GImGui->NavDisableHighlight = false;
       focaliser_controle(ImHashStr("Tous", 0, Banc::id_enfant("##centre", cle_defilement(appli))));
     }},
    {"barre-haute", barre_haute_chargee},
    {"barre-haute-980", barre_haute_chargee, 640, 980},
    {"liste-nom-long", liste_nom_long},
    {"liste-nom-long-980", liste_nom_long, 640, 980},
    {"fiche-ouverte", liste_nom_long, 0, 0,
     [](Appli& appli) { appliquer_navigation(appli, Aller{Aller::Fiche{appli.dossier.personnes[1].id}}); }},
    {"bilans-formulaire",
     [](Appli& appli) {
       montrer_bilans_de_demonstration(appli);
       // A third assessment being typed and refused once: the messages beside three measures
       // and under the grids.
       FormulaireBilan f = nouveau_formulaire_bilan(appli.dossier, 1, appli.aujourdhui);
       f.textes[0] = "79,5";
       f.textes[2] = "abc";
       f.textes[3] = "1 050";
       f.textes[4] = "12,5";
       f.textes[9] = "6";
       enregistrer_bilan(f, appli.aujourdhui, appli.dossier);
       appli.etat_bilans.formulaire = f;
     },
     1300},
    // The keyboard's focus ring on the screen's first control, as after a Tab.
    {"focus-clavier",
     [](Appli& appli) {
       ouvrir_dossier_de_demonstration(appli);
       appli.dossier = dossier_exemple(appli.aujourdhui);
       appli.dossier_enregistre = cloner_dossier(appli.dossier);
       appli.ecran = Ecran::AFaire;
     },
     0, 0,
     [](Appli&) {
       GImGui->NavDisableHighlight = false;
       focaliser_premier_controle();
     }},
    {"rapport", [](Appli& appli) { montrer_rapport(appli, OngletRapport::Rapport); }, 2600},
    {"rapport-qualite", [](Appli& appli) { montrer_rapport(appli, OngletRapport::QualiteDonnees); }, 1800},
    {"rapport-synthese", [](Appli& appli) { montrer_rapport(appli, OngletRapport::SyntheseCodee); }, 2600},
};

}  // namespace

std::span<const Scene> scenes() { return SCENES; }

const Scene* scene_nommee(std::string_view nom) {
  for (const Scene& s : SCENES)
    if (nom == s.nom) return &s;
  return nullptr;
}

std::vector<const char*> noms_des_scenes() {
  std::vector<const char*> noms;
  for (const Scene& s : scenes()) noms.push_back(s.nom);
  return noms;
}

std::string nom_de_test(std::string_view scene) {
  std::string nom(scene);
  for (char& c : nom) {
    if (c == '-') c = '_';
  }
  return nom;
}
