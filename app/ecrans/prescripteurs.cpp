/*
 * Draws, for one frame, either the directory or the page of one prescriber, and writes edits
 * straight into the dossier. etat.selection picks the view: table rows and a successful creation
 * set it through etat.montrer, while the back link and a deletion clear it. EtatPrescripteurs also
 * carries what must outlast a frame, such as the search, the record being created, a blanked name
 * and the armed deletion. Letters, moves to a person's file and errors leave through
 * action.requete instead. Tables work on pointers into dossier.prescripteurs, so adding or
 * removing a record comes after the last use of those pointers in the frame.
 */
#include "app/ecrans/prescripteurs.hpp"

#include <imgui.h>

#include <algorithm>
#include <array>

#include "app/kit/disposition.hpp"
#include "app/kit/clavier.hpp"
#include "app/kit/outils.hpp"
#include "app/kit/theme.hpp"
#include "noyau/affichage/format.hpp"
#include "noyau/modele/noms.hpp"
#include "noyau/texte/unicode.hpp"

namespace {

constexpr std::string_view MESSAGE_AUCUN_PRESCRIPTEUR =
    "Aucun prescripteur enregistré. Ajoutez les médecins qui vous adressent des personnes, puis leurs prescriptions "
    "depuis la fiche de chaque personne.";
constexpr std::string_view MESSAGE_AUCUN_RESULTAT = "Aucun prescripteur ne correspond à la recherche.";

// Linear search by id. The result points into the dossier and is not owned; null means that no
// record has this id, and the caller has to cope with it.
const Prescripteur* prescripteur_de(const Dossier& dossier, uint32_t id) {
  for (const Prescripteur& p : dossier.prescripteurs) {
    if (p.id == id) return &p;
  }
  return nullptr;
}

// A frameless button in the error colour, 13 points.
bool bouton_rouge(std::string_view texte) {
  return lien_texte(texte, police(Famille::Proportionnelle, 13.f), palette().erreur, nullptr);
}

// The hover text of the item just drawn while it is disabled.
void infobulle_desactive(const char* texte) {
  // Dear ImGui reports a disabled item as not hovered unless AllowWhenDisabled is given. The "%s"
  // keeps a percent sign in the text from being read as a format.
  if (ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled)) ImGui::SetTooltip("%s", texte);
}

}  // namespace

std::string message_nom_garde(std::string_view nom) {
  return "Indiquez le nom : « " + std::string(nom) + " » est gardé en attendant.";
}

// With en_tout 12, adressees_annee 3, prescriptions 15, a_renouveler 2 and annee 2025 this gives
// "12 adressée(s), dont 3 en 2025 · 15 prescription(s) · 2 à renouveler". The "(s)" endings are
// fixed, so no count needs its own wording.
std::string texte_chiffres_prescripteur(const StatistiquesPrescripteur& s, int32_t annee) {
  return std::to_string(s.en_tout) + " adressée(s), dont " + std::to_string(s.adressees_annee) + " en " +
         std::to_string(annee) + " · " + std::to_string(s.prescriptions) + " prescription(s) · " +
         std::to_string(s.a_renouveler) + " à renouveler";
}

bool supprimer_prescripteur(Dossier& dossier, EtatPrescripteurs& etat, uint32_t prescripteur) {
  // Disarmed whatever the outcome, so a refused deletion goes back to the first of the two
  // buttons.
  etat.confirmer_suppression = false;
  const bool prescrit = std::any_of(dossier.prescriptions.begin(), dossier.prescriptions.end(),
                                    [&](const Prescription& p) { return p.prescripteur == prescripteur; });
  if (prescrit) {
    etat.message_suppression = std::string(MESSAGE_PRESCRIPTEUR_AVEC_PRESCRIPTIONS);
    return false;
  }
  // Removal can move or destroy the records that callers refer to: after a true result, no
  // reference or pointer taken earlier into dossier.prescripteurs may be used.
  std::erase_if(dossier.prescripteurs, [&](const Prescripteur& p) { return p.id == prescripteur; });
  etat.montrer(std::nullopt);
  return true;
}

// ---- Prescriber form --------------------------------------------------------------------

void options_civilite(std::optional<Civilite>& civilite) {
  // The dash stands for no civility: it shows as chosen while the optional is empty, and picking
  // it empties the optional again.
  if (ligne_choix("\u2014", !civilite)) civilite.reset();
  static constexpr auto valeurs = toutes_variantes<Civilite>();
  liste_choix_code(std::span<const Civilite>(valeurs), civilite, libelle_civilite);
}

// Two fields share the single grid cell opened by the caller's ligne_grille, hence SameLine and no
// second label.
void champs_code_postal_commune(Prescripteur& p) {
  champ_texte_indice("code-postal", p.code_postal, 80.f, "Code");
  ImGui::SameLine();
  champ_texte_indice("commune", p.commune, 260.f, "Commune");
}

void champs_prescripteur(Prescripteur& p) {
  ligne_grille("Civilité");
  ImGui::SetNextItemWidth(160.f);
  // The closed list shows the current value, or a dash when there is none. The copy gives
  // debut_liste a terminated string that lives through the call.
  const std::string civilite = p.civilite ? std::string(libelle_civilite(*p.civilite)) : std::string(TIRET_CADRATIN);
  // fin_liste belongs inside the branch: it is called only when debut_liste returned true, as with
  // BeginCombo and EndCombo.
  if (debut_liste("##civilite", civilite.c_str())) {
    options_civilite(p.civilite);
    fin_liste();
  }
  ligne_grille("Nom");
  champ_texte_indice("nom", p.nom, 260.f, "Nom");
  ligne_grille("Prénom");
  champ_texte_indice("prenom", p.prenom, 260.f, "Prénom");
  ligne_grille("Profession");
  ImGui::SetNextItemWidth(260.f);
  const std::string profession(libelle_profession(p.profession));
  if (debut_liste("##profession", profession.c_str())) {
    static constexpr auto valeurs = toutes_variantes<Profession>();
    liste_choix_code(std::span<const Profession>(valeurs), p.profession, libelle_profession);
    fin_liste();
  }
  ligne_grille("Spécialité");
  champ_texte_indice("specialite", p.specialite, 260.f, "Cardiologie, médecine du sport… (facultatif)");
  ligne_grille("Lieu d'exercice");
  champ_texte_indice("lieu", p.lieu_exercice, 360.f, "Cabinet, maison de santé, service hospitalier");
  ligne_grille("Adresse");
  champ_texte_indice("adresse", p.adresse, 360.f, "Numéro et rue");
  ligne_grille("Code postal et commune");
  champs_code_postal_commune(p);
  ligne_grille("Téléphone");
  champ_texte_indice("telephone", p.telephone, 200.f, "Facultatif");
  ligne_grille("MSSanté");
  champ_texte_indice("mssante", p.mssante, 360.f, "Adresse de messagerie sécurisée de santé");
}

void grille_prescripteur(const std::string& id, Prescripteur& p) {
  // When the grid does not open, neither the fields nor EndTable may run, because EndTable must
  // answer a table that was really begun.
  if (!debut_grille(id.c_str())) return;
  champs_prescripteur(p);
  ImGui::EndTable();
}

void formulaire_prescripteur(Prescripteur& p, EtatPrescripteurs& etat) {
  // The name never becomes blank in the dossier: while the field is blank it shows what the
  // user left there, and the stored name stays.
  std::string garde = p.nom;
  // Puts the blank text back for the time of the drawing, otherwise the stored name would reappear
  // in the field the user has just emptied. The id test keeps a blank left on one prescriber from
  // showing on another.
  if (etat.nom_saisi.texte && etat.nom_saisi.prescripteur == p.id) p.nom = *etat.nom_saisi.texte;
  grille_prescripteur("prescripteur-" + std::to_string(p.id), p);
  // Spaces alone count as blank. Example: "Durand" is erased, so nom_saisi takes "" and the
  // dossier gets "Durand" back; next frame the field still shows "", and typing "M" makes the name
  // non-blank, clears nom_saisi and leaves "M" stored.
  if (!sans_espaces_autour(p.nom).empty()) {
    etat.nom_saisi.texte.reset();
  } else {
    etat.nom_saisi = NomSaisi{p.id, p.nom};
    // From the swap above until this line the record may hold a blank name, so nothing that reads
    // the dossier's names should be put in between. The message comes after, since it quotes the
    // restored name.
    p.nom = std::move(garde);
    message_refus(message_nom_garde(p.nom));
  }
  espace(4);
  // Edits the flag in the dossier directly; annuaire reads it to choose between the main table and
  // the folded one.
  case_a_cocher("N'exerce plus", &p.inactif);
  infobulle("Gardé pour l'historique, hors de la liste et des lettres pour tous");
}

// ---- Directory --------------------------------------------------------------------------

void recherche_prescripteurs(EtatPrescripteurs& etat) {
  champ_texte_indice("recherche", etat.recherche, 300.f, "Rechercher un nom ou une commune");
  // While a creation is under way the button is left out, since a second click would replace the
  // record being typed with an empty one.
  if (etat.nouveau) return;
  meme_ligne_si_place(largeur_bouton(police(StyleTexte::Bouton), "Ajouter un prescripteur"), 12.f);
  if (bouton_secondaire("Ajouter un prescripteur").clique) {
    etat.nouveau = Prescripteur{};
    // The card is drawn later in this same frame by annuaire; the name must stay identical to the
    // one given to its ZoneClavier.
    focaliser_zone("nouveau-prescripteur");
  }
}

void boutons_nouveau_prescripteur(Dossier& dossier, EtatPrescripteurs& etat, ActionPrescripteurs& action) {
  // etat.nouveau must hold a value here: annuaire draws these buttons only inside its test of it.
  const bool nomme = !sans_espaces_autour(etat.nouveau->nom).empty();
  ImGui::BeginDisabled(!nomme);
  const bool ajouter = bouton_principal("Ajouter").clique;
  ImGui::EndDisabled();
  // Has to follow the button directly, because the hover test concerns the last item drawn.
  if (!nomme) infobulle_desactive("Indiquez le nom");
  ImGui::SameLine();
  // Cancelling is handled before adding and returns at once, as etat.nouveau is empty from here on
  // and must not be dereferenced below.
  if (bouton_secondaire("Annuler").clique) {
    etat.nouveau.reset();
    return;
  }
  if (!ajouter || !nomme) return;
  const Resultat<uint32_t> id = ajouter_prescripteur(dossier, *etat.nouveau);
  if (!id) {
    // Nothing added; what was typed stays in the card.
    action.requete = ActionPrescripteurs::Erreur{id.erreur()};
    return;
  }
  // The typed record is dropped only once the dossier has its copy; then the new prescriber is
  // selected, and its page appears at the next frame because the view was already chosen for this
  // one.
  etat.nouveau.reset();
  etat.montrer(*id);
}

namespace {

// The label (a frameless button) over its speciality line.
float hauteur_ligne_prescripteur() {
  // GetFrameHeight depends on the current font, so the label's font is pushed just to measure it.
  // The 12.5 is the size of the speciality line in ligne_prescripteur; a change to that row's
  // fonts must be repeated here, since the grid is given this height for its rows.
  ImGui::PushFont(police(StyleTexte::Bouton));
  const float lien = ImGui::GetFrameHeight();
  ImGui::PopFont();
  return lien + ImGui::GetStyle().ItemSpacing.y + 12.5f;
}

// Fills the six columns in the order declared by tableau_prescripteurs. Opening a prescriber only
// changes the state, so the remaining rows are still drawn and the page comes at the next frame.
void ligne_prescripteur(const Prescripteur& p, const StatistiquesPrescripteur& s, EtatPrescripteurs& etat) {
  const Palette& pal = palette();
  // The table is one stop of Tab: the label opens the prescriber, the arrows go along the row and
  // from row to row, and Enter on any of its cells opens the row's prescriber.
  const auto cellule = [&] {
    ImGui::TableNextColumn();
    if (cellule_focalisable()) etat.montrer(p.id);
  };
  ImGui::TableNextColumn();
  const std::string libelle_p = libelle_prescripteur(p);
  if (lien_saisi(p.id, libelle_p, police(StyleTexte::Bouton), pal.lien, nullptr, ImGui::GetContentRegionAvail().x)
          .clique) {
    etat.montrer(p.id);
  }
  // A speciality of spaces alone counts as missing, and the profession is shown in its place.
  const std::string_view specialite = sans_espaces_autour(p.specialite);
  texte_une_ligne(specialite.empty() ? libelle_profession(p.profession) : specialite, pal.encre_douce,
                  police(Famille::Proportionnelle, 12.5f));
  cellule();
  ImGui::AlignTextToFramePadding();
  texte_une_ligne(sans_espaces_autour(p.commune), pal.encre);
  // This order must match the headings: the year's referrals, the total, then the prescriptions.
  for (const uint64_t n : {s.adressees_annee, s.en_tout, s.prescriptions}) {
    cellule();
    ImGui::AlignTextToFramePadding();
    texte_une_ligne(std::to_string(n), pal.encre);
  }
  cellule();
  // Zero becomes a pale dash, so that the coloured pill stands out only where there is something
  // to renew.
  if (s.a_renouveler == 0) {
    ImGui::AlignTextToFramePadding();
    texte_une_ligne(TIRET_CADRATIN, pal.encre_douce);
  } else {
    // Centres the pill, counted as 12.5 + 8 = 20.5 high, on the frame height used by the other
    // cells. A frame of 30 moves it down by (30 - 20.5) / 2 = 4.75; a frame smaller than the pill
    // moves it by 0 rather than upwards.
    ImGui::SetCursorPosY(ImGui::GetCursorPosY() + std::max(0.f, (ImGui::GetFrameHeight() - (12.5f + 8.f)) * 0.5f));
    pastille(std::to_string(s.a_renouveler), pal.fond_alerte, pal.texte_alerte);
  }
}

void lignes_tableau_prescripteurs(GrilleDefilante& grille, std::span<const Prescripteur* const> prescripteurs,
                                  const StatistiquesParPrescripteur& stats,
                                  EtatPrescripteurs& etat) {
  grille.entete();
  ImGuiListClipper clipper;
  // The clipper yields only the range of rows in view, so a long directory does not cost a full
  // drawing each frame. It relies on rows of equal height.
  decouper_lignes(clipper, prescripteurs.size());
  while (clipper.Step()) {
    for (int i = clipper.DisplayStart; i < clipper.DisplayEnd; ++i) {
      const Prescripteur& p = *prescripteurs[static_cast<std::size_t>(i)];
      grille.ligne();
      ligne_prescripteur(p, stats.de(p.id), etat);
    }
  }
}

}  // namespace

// Shared by the active and inactive tables. Both use "zone" inside, so the caller's id is what
// keeps their scrolling and focus apart.
void tableau_prescripteurs(const char* id, std::span<const Prescripteur* const> prescripteurs,
                           const StatistiquesParPrescripteur& stats, const Droits& droits,
                           EtatPrescripteurs& etat) {
  // Named rather than built in place, because the column keeps only a pointer to its characters
  // and the grid reads it later.
  const std::string adressees = "Adressées en " + std::to_string(droits.aujourdhui.annee());
  const ColonneGrille colonnes[] = {{"Prescripteur", 2.6f, 170.f},  {"Commune", 1.4f, 90.f},
                                    {adressees.c_str(), 1.1f, 90.f}, {"En tout", 0.8f, 60.f},
                                    {"Prescriptions", 0.9f, 85.f},   {"À renouveler", 1.f, 85.f}};
  ImGui::PushID(id);
  {
    // The inner block destroys the grid before PopID, so it closes under the same identifier it
    // was opened with.
    GrilleDefilante grille("zone", id, colonnes, prescripteurs.size(), hauteur_ligne_prescripteur());
    if (grille) lignes_tableau_prescripteurs(grille, prescripteurs, stats, etat);
  }
  ImGui::PopID();
}

void liste_prescripteurs_inactifs(std::span<const Prescripteur* const> prescripteurs,
                                  const StatistiquesParPrescripteur& stats,
                                  const Droits& droits, EtatPrescripteurs& etat) {
  tableau_prescripteurs("prescripteurs-inactifs-liste", prescripteurs, stats, droits, etat);
}

// ---- Presentation letter ----------------------------------------------------------------

void champs_lettre_presentation(EtatPrescripteurs& etat) {
  // Makes the dereference below valid even when the caller has not filled in a signatory.
  if (!etat.signataire) etat.signataire.emplace();
  ImGui::AlignTextToFramePadding();
  libelle("Signée par");
  ImGui::SameLine();
  champ_texte_indice("signataire", *etat.signataire, 300.f, "Nom et fonction");
}

void ligne_lettre_presentation(std::vector<uint32_t> prescripteurs, std::string_view libelle_bouton,
                               EtatPrescripteurs& etat, ActionPrescripteurs& action) {
  champs_lettre_presentation(etat);
  // The signatory field is drawn before this test, so it stays in place when there is nobody to
  // write to.
  if (prescripteurs.empty()) {
    texte_discret("Aucun prescripteur en exercice : ajoutez-en un, ou décochez « N'exerce plus » dans sa fiche.");
    return;
  }
  meme_ligne_si_place(largeur_bouton(police(Famille::Gras, 15.f), libelle_bouton), 12.f);
  if (bouton_principal(libelle_bouton).clique) {
    // The ids are moved into the request, so the local vector must not be read after this.
    action.requete = ActionPrescripteurs::LettrePresentation{std::move(prescripteurs),
                                                             std::string(sans_espaces_autour(*etat.signataire))};
  }
}

// ---- A prescriber's page ----------------------------------------------------------------

void patients_prescripteur(const Dossier& dossier, const Prescripteur& prescripteur,
                           std::span<const PatientPrescripteur> patients, const Droits& droits,
                           ActionPrescripteurs& action) {
  // Draws one row per person. The rows carry pointers to the person and to the latest
  // prescription, both read without a null test, so the caller must supply them and keep them
  // alive during the call.
  const Palette& pal = palette();
  ImFont* corps = police(StyleTexte::Corps);
  // A sample date gives the column its width in the body font, so it follows a change of font or
  // size. The link column is measured the same way, plus 8.
  const float date = taille_texte(corps, corps->FontSize, "00/00/0000").x;
  const float ouvrir = taille_texte(police(Famille::Proportionnelle, 13.f), 13.f, "Ouvrir la fiche").x + 8.f;
  const ColonneGrille colonnes[] = {
      {"Personne", 2.f, 140.f}, {"Première prescription", 1.3f, date}, {"Prescription en cours", 3.f, 200.f},
      {"##Fiche", 1.f, ouvrir}};
  ImGui::PushID("prescripteur-patients");
  // The grid's own names are the same for every prescriber; the id added here separates the state
  // of one page from that of another.
  pousser_id("prescripteur-", prescripteur.id);
  {
    GrilleDefilante grille("zone", "grille", colonnes, patients.size(), ImGui::GetFrameHeight());
    if (grille) {
      grille.entete();
      ImGuiListClipper clipper;
      decouper_lignes(clipper, patients.size());
      while (clipper.Step()) {
        for (int i = clipper.DisplayStart; i < clipper.DisplayEnd; ++i) {
          const PatientPrescripteur& patient = patients[static_cast<std::size_t>(i)];
          // Every row has the same link label, so the person's id keeps the items distinct. It is
          // popped at the end of each row.
          pousser_id("personne-", patient.personne->id);
          grille.ligne();
          // One stop of Tab: the arrows along the row and from row to row, to "Ouvrir la fiche"
          // too; Enter on a cell opens the row's person.
          const auto cellule = [&] {
            ImGui::TableNextColumn();
            if (cellule_focalisable()) action.requete = Aller{Aller::Fiche{patient.personne->id}};
          };
          cellule();
          ImGui::AlignTextToFramePadding();
          texte_une_ligne(civilite_nom(*patient.personne), pal.encre);
          cellule();
          ImGui::AlignTextToFramePadding();
          texte_une_ligne(format_date(patient.premiere), pal.encre);
          cellule();
          ImGui::AlignTextToFramePadding();
          // Another prescriber is passed on only when the latest prescription is not from the one
          // on this page. On the page of id 4, a prescription by 4 gives null and one by 7 gives
          // the record of 7, or null again if 7 is not in the directory.
          const Prescripteur* autre = patient.derniere->prescripteur == prescripteur.id
                                          ? nullptr
                                          : prescripteur_de(dossier, patient.derniere->prescripteur);
          texte_une_ligne(texte_prescription_en_cours(*patient.derniere, autre, droits.aujourdhui), pal.encre);
          ImGui::TableNextColumn();
          ActionsPortantSur patient_de_la_ligne([&] { return civilite_nom(*patient.personne); });
          if (bouton_lien("Ouvrir la fiche").clique) {
            action.requete = Aller{Aller::Fiche{patient.personne->id}};
          }
          ImGui::PopID();
        }
      }
    }
  }
  ImGui::PopID();
  ImGui::PopID();
}

// Deletion takes two clicks in two different frames: the first arms the flag and returns, so the
// confirming button cannot receive that same click. Arming also clears the message of an earlier
// refusal.
void confirmation_suppression_prescripteur(Dossier& dossier, uint32_t prescripteur, EtatPrescripteurs& etat) {
  if (!etat.confirmer_suppression) {
    if (bouton_rouge("Supprimer le prescripteur")) {
      etat.confirmer_suppression = true;
      etat.message_suppression.reset();
    }
    return;
  }
  if (bouton_rouge("Confirmer la suppression")) supprimer_prescripteur(dossier, etat, prescripteur);
}

namespace {

// p refers to a record inside the dossier, which the last step of this page may erase.
void page_prescripteur(Dossier& dossier, Prescripteur& p, EtatPrescripteurs& etat, const Droits& droits,
                       ActionPrescripteurs& action) {
  if (bouton_lien("\u2039 Tous les prescripteurs").clique) {
    etat.montrer(std::nullopt);
    return;
  }
  // Taken once, before the form: the same figures serve the summary and the decision at the bottom
  // on whether deletion is offered.
  const StatistiquesPrescripteur s = statistiques_prescripteurs(dossier, droits.aujourdhui).de(p.id);
  // A copy made before the form is drawn, so typing in the name field changes the title at the
  // next frame and not halfway through the card.
  const std::string titre = libelle_prescripteur(p);
  // The page says whose it is as it opens, with the prescriber's figures.
  nommer_ecran_accessible(titre);
  carte(titre.empty() ? std::string_view("Prescripteur") : std::string_view(titre), std::nullopt, [&] {
    {
      ResumeDuGroupe resume;
      texte_discret(texte_chiffres_prescripteur(s, droits.aujourdhui.annee()));
    }
    espace(6);
    formulaire_prescripteur(p, etat);
  });

  // The two-argument overload gathers the rows; the longer one, defined above, draws them.
  const std::vector<PatientPrescripteur> patients = patients_prescripteur(dossier, p.id);
  carte("Patients (" + std::to_string(patients.size()) + ")", std::nullopt, [&] {
    if (patients.empty()) {
      libelle("Aucune prescription de ce prescripteur. Les prescriptions se saisissent depuis la fiche de chaque "
              "personne.");
    } else {
      patients_prescripteur(dossier, p, patients, droits, action);
    }
  });

  // A list of one id, sent whether or not the prescriber is marked inactive, unlike the letter for
  // all.
  carte("Lettre de présentation",
        "La structure, ses programmes et comment vous adresser un patient. Aucune donnée de santé.",
        [&] { ligne_lettre_presentation({p.id}, "Préparer la lettre de présentation", etat, action); });

  // With at least one prescription the page explains why deletion is not possible and stops, so
  // the button never appears. supprimer_prescripteur makes its own check all the same.
  if (s.prescriptions != 0) {
    texte_discret("Ce prescripteur a des prescriptions : il ne peut pas être supprimé. Cochez « N'exerce plus » pour "
                  "le retirer de la liste et des lettres pour tous.");
    return;
  }
  // Last on the page: a removal leaves nothing below to draw with the record gone.
  const uint32_t id = p.id;
  confirmation_suppression_prescripteur(dossier, id, etat);
  // Reads only the state: p may no longer exist at this point.
  if (etat.message_suppression) message_refus(*etat.message_suppression);
}

void annuaire(Dossier& dossier, EtatPrescripteurs& etat, const Droits& droits, ActionPrescripteurs& action) {
  // Pointers into dossier.prescripteurs, good for this frame as long as no record is added or
  // removed; the two filtered lists below share them.
  const std::vector<const Prescripteur*> tous = annuaire_prescripteurs(dossier.prescripteurs);
  carte("Lettre de présentation",
        "Une lettre par prescripteur en exercice : la structure, ses programmes et comment vous adresser un patient. "
        "Aucune donnée de santé.",
        [&] {
          // Built from tous and not from the filtered lists, so a search in progress does not
          // change who gets a letter.
          ligne_lettre_presentation(prescripteurs_en_exercice(tous), "Préparer la lettre de présentation pour tous",
                                    etat, action);
        });

  // Read before the search field is drawn further down, so a letter typed now filters the tables
  // from the next frame.
  const std::string forme = forme_recherche_prescripteurs(etat.recherche);
  std::string tampon;
  std::vector<const Prescripteur*> actifs;
  std::vector<const Prescripteur*> inactifs;
  for (const Prescripteur* p : tous) {
    if (!prescripteur_correspond(*p, forme, tampon)) continue;
    (p->inactif ? inactifs : actifs).push_back(p);
  }

  carte("Annuaire", std::nullopt, [&] {
    recherche_prescripteurs(etat);
    espace(8);
    // An empty dossier and a search without a match get different messages. Both leave at the
    // return below, before any statistics are computed.
    if (dossier.prescripteurs.empty()) {
      libelle(MESSAGE_AUCUN_PRESCRIPTEUR);
    } else if (actifs.empty() && inactifs.empty()) {
      libelle(MESSAGE_AUCUN_RESULTAT);
    }
    if (actifs.empty() && inactifs.empty()) return;
    // Computed once and shared by both tables, rather than once for each.
    const auto stats = statistiques_prescripteurs(dossier, droits.aujourdhui);
    if (!actifs.empty()) tableau_prescripteurs("prescripteurs-actifs", actifs, stats, droits, etat);
    if (!inactifs.empty()) {
      espace(6);
      // In Dear ImGui the identifier comes from what follows "###", so the heading stays folded or
      // open when the count goes from, say, (3) to (4).
      const std::string titre = "N'exercent plus (" + std::to_string(inactifs.size()) + ")###prescripteurs-inactifs";
      if (en_tete_repliable(titre.c_str())) liste_prescripteurs_inactifs(inactifs, stats, droits, etat);
    }
  });

  // Drawn last because "Ajouter" can insert into dossier.prescripteurs while tous, actifs and
  // inactifs still point into it. Tested after the directory card, so a click on its button opens
  // this card in the same frame.
  if (etat.nouveau) {
    ZoneClavier zone("nouveau-prescripteur");
    carte("Nouveau prescripteur", std::nullopt, [&] {
      grille_prescripteur("nouveau-prescripteur", *etat.nouveau);
      espace(8);
      boutons_nouveau_prescripteur(dossier, etat, action);
    });
  }
}

}  // namespace

ActionPrescripteurs ecran_prescripteurs(Dossier& dossier, EtatPrescripteurs& etat, const Droits& droits) {
  ActionPrescripteurs action;
  entete_page("annuaire des prescripteurs", "Prescripteurs");
  texte_discret("Médecins et professionnels de santé qui vous adressent des personnes : prescriptions, "
                "renouvellements et courriers. Les lettres s'ouvrent dans le navigateur : imprimez-les ou "
                "enregistrez-les en PDF.");
  espace(10);
  // Proposes the structure's writer only while no value exists. A field the user empties holds "",
  // which is a value, so the proposal does not come back over it.
  if (!etat.signataire) etat.signataire = std::string(sans_espaces_autour(dossier.structure.redacteur));
  if (etat.selection) {
    for (Prescripteur& p : dossier.prescripteurs) {
      if (p.id == *etat.selection) {
        page_prescripteur(dossier, p, etat, droits, action);
        // Must leave at once: the page may have erased p, which would break the loop, and may have
        // emptied etat.selection, which the loop's test dereferences.
        return action;
      }
    }
    // The prescriber is gone: the directory, in this same frame.
    etat.montrer(std::nullopt);
  }
  annuaire(dossier, etat, droits, action);
  return action;
}
