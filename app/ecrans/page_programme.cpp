/*
 * Draws a programme's page in three parts: its enrolments with the form to add one, its recorded
 * sessions with a date to record, and its printable attendance sheet. The first two work out their
 * rows from the Dossier each frame and draw them in a clipped grid; navigation, messages and
 * deletions of sessions leave through `requete`, while the choices kept between frames are in
 * EtatSeances. Enrolments are changed here directly: row actions once the table is drawn, a new
 * enrolment on the click. An inactive programme keeps its lists but loses the enrolment form and
 * the date chooser.
 */
#include "app/ecrans/page_programme.hpp"

#include <imgui.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "app/kit/disposition.hpp"
#include "app/ecrans/inscriptions.hpp"
#include "app/kit/clavier.hpp"
#include "app/kit/outils.hpp"
#include "app/kit/theme.hpp"
#include "noyau/affichage/format.hpp"
#include "noyau/modele/noms.hpp"

namespace {

// A cell of a table of records, which takes the focus (the table is one stop of Tab); true when
// Enter was pressed on it.
bool cellule_texte(std::string_view texte) {
  ImGui::TableNextColumn();
  // Called before the text, so that the focus belongs to the cell and not to what is drawn in it;
  // the answer is handed back once the text is there.
  const bool entree = cellule_focalisable();
  ImGui::AlignTextToFramePadding();
  texte_une_ligne(texte, palette().encre);
  return entree;
}

// A link's frame adds the padding above and below its text: with a vertical padding of 6, text of
// 13 takes 25.
float hauteur_lien(float taille) { return taille + 2.f * ImGui::GetStyle().FramePadding.y; }

// The width of the row actions "Terminer" and "Retirer" side by side.
float largeur_actions_inscription() {
  // Has to match what actions_inscription draws: the labels, the spacing and the 12.5 size. A
  // label changed there and not here would leave the column too narrow or too wide. Rows without
  // "Terminer" simply use less of it.
  return largeur_bouton(police(StyleTexte::Bouton), "Terminer") + ImGui::GetStyle().ItemSpacing.x +
         taille_texte(police(Famille::Proportionnelle, 12.5f), 12.5f, "Retirer").x;
}

}  // namespace

// ---- Enrolments -------------------------------------------------------------------------

void tableau_inscriptions_programme(std::span<const LigneInscriptionProgramme> lignes,
                                    std::span<const PrevuesSuivies> comptes, std::optional<ActionSeances>& requete,
                                    std::optional<ActionInscription>& action) {
  // The period and the attendance whole, the row's buttons; a long name ends with "…".
  ImFont* corps = police(StyleTexte::Corps);
  // The zeros are a sample with the shape of a full period; measuring it in the font of the cells
  // makes the column follow a change of font.
  const float periode = taille_texte(corps, corps->FontSize, "du 00/00/0000 au 00/00/0000").x;
  // Room for counts of up to three digits on both sides.
  const float presences = taille_texte(corps, corps->FontSize, "000 sur 000").x;
  const ColonneGrille colonnes[] = {{"Personne", 2.f, 120.f},
                                    {"Période", 2.2f, periode},
                                    {"Présences", 1.3f, presences},
                                    {"##Actions", 1.6f, largeur_actions_inscription()}};
  GrilleDefilante grille("zone", "grille", colonnes, lignes.size(), HAUTEUR_LIGNE_INSCRIPTION);
  if (!grille) return;
  grille.entete();
  // A large programme lists hundreds of enrolments: only the rows in view are drawn.
  ImGuiListClipper clipper;
  decouper_lignes(clipper, lignes.size());
  // The clipper may hand out several ranges, so the rows are drawn inside the loop over its steps;
  // indexes outside those ranges are never touched.
  while (clipper.Step()) {
    for (int k = clipper.DisplayStart; k < clipper.DisplayEnd; ++k) {
      const LigneInscriptionProgramme& l = lignes[static_cast<std::size_t>(k)];
      // The identity comes from the enrolment and not from the row number, so that focus and
      // clicks stay with the same enrolment when a row above disappears.
      pousser_id("inscription-", l.inscription.id);
      grille.ligne();
      // One stop of Tab: the arrows along the row, to its buttons, and from row to row; Enter on
      // a cell opens the row's person, as the name does.
      const auto ouvrir = [&] { requete = ActionSeances{Aller{Aller::Fiche{l.inscription.personne}}}; };
      ImGui::TableNextColumn();
      // The cursor is lowered by half of what the link leaves free in the row; the height given
      // includes its padding, otherwise the name would sit too low.
      centrer_dans_ligne_inscription(hauteur_lien(13.f));
      // The person's name is typed text: shown whole under the person's id, so that two
      // persons of the same name keep a link each.
      if (lien_saisi(l.inscription.personne, l.nom, police(Famille::Proportionnelle, 13.f), palette().lien, nullptr,
                     ImGui::GetContentRegionAvail().x)
              .clique) {
        ouvrir();
      }
      if (cellule_texte(texte_periode(l.inscription))) ouvrir();
      // `comptes` is read at the index of the row, so it must hold one entry per line, in the same
      // order; inscriptions_programme builds it that way.
      if (cellule_texte(texte_presences(comptes[static_cast<std::size_t>(k)]))) ouvrir();
      ImGui::TableNextColumn();
      // A person may be enrolled twice (one enrolment ended): the row is the person and the period.
      ActionsPortantSur ligne([&] { return l.nom + ", " + texte_periode(l.inscription); });
      actions_inscription(l.inscription, action);
      ImGui::PopID();
    }
  }
}

void formulaire_inscription_programme(std::optional<uint32_t>& personne, Date& debut,
                                      std::vector<const Personne*>& candidats, const Programme& programme,
                                      Dossier& dossier, std::optional<ActionSeances>& requete) {
  // Gives null both when nobody is chosen and when the chosen identifier is not among the
  // candidates, so callers need a single test. The pointer is one of `candidats`, not a copy of
  // the person.
  const auto choisi = [&]() -> const Personne* {
    if (!personne) return nullptr;
    for (const Personne* p : candidats) {
      if (p->id == *personne) return p;
    }
    return nullptr;
  };
  ImGui::AlignTextToFramePadding();
  libelle("Inscrire");
  ImGui::SameLine();
  ImGui::PushID("inscrire");
  pousser_id("programme-", programme.id);
  ImGui::SetNextItemWidth(240.f);
  // Read before the list is drawn: a person picked in this frame appears in the preview on the
  // next one.
  const Personne* courant = choisi();
  const std::string apercu = courant ? nom_affiche(*courant) : std::string("Choisir une personne");
  // Taken while both identifiers are pushed, as the list itself is; the same call after the two
  // PopID would give another value, and the focus requests below would miss the list.
  const ImGuiID choix = ImGui::GetID("##personne");
  if (debut_liste_saisie("##personne", apercu)) {
    // Sorting waits until the list is open, the one place where the order shows. It moves
    // pointers, not the persons of the dossier.
    trier_personnes_par_nom(candidats);
    std::vector<OptionChoix> options;
    options.reserve(candidats.size());
    for (const Personne* p : candidats) options.push_back({p->id, nom_affiche(*p)});
    options_par_identifiant(options, personne);
    fin_liste();
  }
  ImGui::PopID();
  ImGui::PopID();

  champ_debut_inscription("debut", programme.id, debut);

  meme_ligne_si_place(largeur_bouton(police(Famille::Gras, 15.f), "Inscrire"));
  if (!bouton_principal("Inscrire").clique) return;
  // Looked up again, since the list drawn above may have changed the choice after `courant` was
  // read.
  const Personne* p = choisi();
  if (!p) {
    requete = ActionSeances{ActionSeances::Erreur{std::string(MESSAGE_CHOISIR_PERSONNE)}};
    // The chooser left empty is what to fill.
    focaliser_controle_en_vue(choix);
    return;
  }
  const std::string nom = nom_affiche(*p);
  // The enrolment is written at once, without passing through `requete`, which carries just the
  // message. On a refusal the function returns before the reset below, so the person and the date
  // stay in the form for another try.
  const auto r = inscrire(dossier.inscriptions, p->id, programme.id, debut);
  if (!r) {
    requete = ActionSeances{ActionSeances::Erreur{message_refus_inscription_programme(r.erreur(), nom)}};
    return;
  }
  requete = ActionSeances{ActionSeances::Info{message_inscription_programme(nom, programme.nom),
                                              ConstatAvis{ConstatAvis::PersonneInscrite, programme.id, p->id}}};
  // The date is kept on purpose of the next entry: several persons can be enrolled in a row from
  // the same start.
  personne.reset();
  // By the enrolment, to enrol the next person.
  focaliser_controle_en_vue(choix);
}

void inscriptions_programme(Dossier& dossier, const Programme& programme, Date aujourdhui, EtatSeances& etat,
                            std::optional<ActionSeances>& requete) {
  {
    // These rows are computed anew each frame and live in a block of their own, so they are gone
    // before the form below can add an enrolment.
    const std::vector<LigneInscriptionProgramme> lignes =
        lignes_inscriptions_programme(dossier, programme.id, aujourdhui);
    if (lignes.empty()) {
      libelle("Personne n'est inscrit à ce programme.");
    } else {
      // Copied in the order of `lignes`, which is what lets the table pair a row with its count by
      // index.
      std::vector<Inscription> inscriptions;
      inscriptions.reserve(lignes.size());
      for (const LigneInscriptionProgramme& l : lignes) inscriptions.push_back(l.inscription);
      // Only this programme's sessions count for its enrolments.
      std::vector<Seance> seances;
      for (const Seance& s : dossier.seances) {
        if (s.programme == programme.id) seances.push_back(s);
      }
      std::vector<PrevuesSuivies> comptes;
      prevues_suivies_par_inscription(seances, inscriptions, aujourdhui, comptes);
      std::optional<ActionInscription> action;
      ImGui::PushID("inscriptions");
      pousser_id("", programme.id);
      tableau_inscriptions_programme(lignes, comptes, requete, action);
      ImGui::PopID();
      ImGui::PopID();
      // Applied after the table is finished, so no row is drawn from a list that changed halfway.
      // The rows just drawn are copies; the next frame shows the result.
      if (action) appliquer_action_inscription(dossier.inscriptions, *action, aujourdhui);
    }
  }
  // An inactive programme still shows who is enrolled and lets rows be ended or removed, but takes
  // no new enrolment.
  if (!programme.actif) return;
  espace(10);
  // Asked for after the row action was applied, so the persons offered reflect it in the same
  // frame.
  std::vector<const Personne*> candidats = personnes_offertes(dossier, programme.id, aujourdhui);
  // The choice outlives the frame while the candidates do not: someone who is no longer offered,
  // for instance after a change of programme, is dropped here. Otherwise the identifier would
  // linger unseen and come back with the person.
  if (etat.inscription_personne &&
      std::none_of(candidats.begin(), candidats.end(), [&](const Personne* p) { return p->id == *etat.inscription_personne; })) {
    etat.inscription_personne.reset();
  }
  if (candidats.empty()) {
    texte_discret("Toutes les personnes en parcours sont inscrites à ce programme.");
    return;
  }
  formulaire_inscription_programme(etat.inscription_personne, etat.inscription_debut, candidats, programme, dossier,
                                   requete);
}

// ---- Recorded sessions ------------------------------------------------------------------

void actions_seance_emargee(const Seance& seance, EtatSeances& etat, std::optional<ActionSeances>& requete) {
  ActionsPortantSur seance_de_la_ligne([&] { return "Séance du " + format_date(seance.date); });
  // Correcting changes just what the screen shows, so it acts on `etat` directly; deleting changes
  // the dossier and goes out as a request.
  if (bouton_secondaire("Corriger").clique) montrer_seance(etat, seance.programme, seance.date);
  ImGui::SameLine();
  LienALaHauteurDeLigne hauteur(12.5f);
  if (lien_texte("Supprimer", police(Famille::Proportionnelle, 12.5f), palette().erreur, nullptr)) {
    requete = ActionSeances{ActionSeances::SupprimerSeance{seance.id}};
  }
}

void liste_seances_programme(std::span<const SeanceEmargee> seances, uint32_t programme, EtatSeances& etat,
                             std::optional<ActionSeances>& requete) {
  if (seances.empty()) {
    libelle("Aucune séance émargée pour le moment.");
    return;
  }
  ImGui::PushID("seances");
  pousser_id("", programme);
  ImFont* corps = police(StyleTexte::Corps);
  // The same labels, size and spacing as actions_seance_emargee draws; the two have to change
  // together.
  const float actions = largeur_bouton(police(StyleTexte::Bouton), "Corriger") + ImGui::GetStyle().ItemSpacing.x +
                        taille_texte(police(Famille::Proportionnelle, 12.5f), 12.5f, "Supprimer").x;
  const ColonneGrille colonnes[] = {{"", 1.f, taille_texte(corps, corps->FontSize, "00/00/0000").x},
                                    {"", 2.f, taille_texte(corps, corps->FontSize, "000 présents sur 000 inscrits").x},
                                    {"", 1.6f, actions}};
  {
    // The block closes the grid before the two PopID below, so that what was opened last is ended
    // first, as ImGui's stacks require.
    GrilleDefilante grille("zone", "grille", colonnes, seances.size(), HAUTEUR_LIGNE_INSCRIPTION, ImGuiTableFlags_None);
    if (grille) {
      // No captions for the eye (a date, its count, its buttons speak for themselves); readers
      // get a header row all the same, to say each row with its number.
      constexpr std::string_view LEGENDES[] = {"Date", "Présences", "Actions"};
      entete_pour_lecteurs(LEGENDES);
      ImGuiListClipper clipper;
      decouper_lignes(clipper, seances.size());
      while (clipper.Step()) {
        for (int k = clipper.DisplayStart; k < clipper.DisplayEnd; ++k) {
          const SeanceEmargee& s = seances[static_cast<std::size_t>(k)];
          pousser_id("seance-", s.seance->id);
          grille.ligne();
          // One stop of Tab: the arrows along the row, to "Corriger" and "Supprimer", and from
          // row to row; Enter on a cell corrects the session, as "Corriger" does.
          bool corriger = cellule_texte(format_date(s.seance->date));
          // The call stands on the left of `||` so that it always runs. The other way round, Enter
          // on the date would skip it, and the attendance cell would be missing for that frame.
          corriger = cellule_texte(texte_seance_emargee(s)) || corriger;
          if (corriger) montrer_seance(etat, s.seance->programme, s.seance->date);
          ImGui::TableNextColumn();
          actions_seance_emargee(*s.seance, etat, requete);
          ImGui::PopID();
        }
      }
    }
  }
  ImGui::PopID();
  ImGui::PopID();
}

void choix_date_emargement(uint32_t programme, EtatSeances& etat, Date aujourdhui,
                           std::optional<ActionSeances>& requete) {
  ImGui::AlignTextToFramePadding();
  libelle("Émarger la séance du");
  ImGui::SameLine();
  champ_date("autre-date", etat.date_autre, "Émarger la séance du", PriseDate::EnTapant, Portee::Ecran);
  meme_ligne_si_place(largeur_bouton(police(StyleTexte::Bouton), "Émarger cette séance"));
  if (!bouton_secondaire("Émarger cette séance").clique) return;
  // Today is accepted and tomorrow is not: the comparison is strict. On a refusal the date stays
  // in its field to be corrected.
  if (etat.date_autre > aujourdhui) {
    requete = ActionSeances{ActionSeances::Erreur{std::string(MESSAGE_SEANCE_A_L_AVANCE)}};
    return;
  }
  montrer_seance(etat, programme, etat.date_autre);
}

void seances_programme(const Dossier& dossier, const Programme& programme, Date aujourdhui, EtatSeances& etat,
                       std::optional<ActionSeances>& requete) {
  const std::vector<SeanceEmargee> seances = seances_emargees(dossier, programme.id);
  liste_seances_programme(seances, programme.id, etat, requete);
  if (!programme.actif) return;
  espace(8);
  choix_date_emargement(programme.id, etat, aujourdhui, requete);
}

// ---- Attendance sheet -------------------------------------------------------------------

void case_premiere_seance(uint32_t programme, bool& dates, Date& premiere) {
  // This button and "Dates à remplir à la main" share one flag, lit here when it is true and there
  // when it is false, so exactly one of them is on.
  if (bouton_radio("Une séance par semaine à partir du", dates)) dates = true;
  ImGui::SameLine();
  // An erased or unreadable text leaves the first date as it was.
  champ_date("premiere", programme, premiere, "Première séance", PriseDate::EnTapant, Portee::Ecran);
}

void options_feuille_emargement(uint32_t& seances, uint32_t& lignes_vides) {
  ImGui::AlignTextToFramePadding();
  libelle("Séances");
  ImGui::SameLine();
  champ_entier("seances", seances, 0, SEANCES_FEUILLE_MAX, 80.f, "Séances", Portee::Ecran);
  ImGui::SameLine(0.f, 12.f);
  ImGui::AlignTextToFramePadding();
  libelle("Lignes vides");
  ImGui::SameLine();
  champ_entier("lignes-vides", lignes_vides, 0, LIGNES_VIDES_FEUILLE_MAX, 80.f, "Lignes vides", Portee::Ecran);
  constexpr std::string_view RAPPEL = "pour les personnes qui arrivent en cours de route";
  // Measured at the size the reminder is meant to have, to decide whether it still fits on the
  // line or goes below.
  meme_ligne_si_place(taille_texte(police(Famille::Proportionnelle, 13.f), 13.f, RAPPEL).x);
  ImGui::AlignTextToFramePadding();
  rattacher_texte_suivant(SuiteDuControle::Description);
  texte_discret(RAPPEL);
}

DemandeEmargement demande_feuille_emargement(const EtatSeances& etat, Date aujourdhui) {
  DemandeEmargement d;
  d.date = aujourdhui;
  // With dates to be filled in by hand, `premiere` keeps its default value; the date in the state
  // is not lost and returns with the other option.
  if (etat.feuille_dates) d.premiere = etat.feuille_premiere;
  // The field accepts 0, but a sheet needs at least one session: 0 becomes 1 and 5 stays 5. The
  // state is left alone, so the field goes on showing what was typed. Empty lines may really be 0
  // and pass unchanged.
  d.seances = etat.feuille_seances == 0 ? 1 : etat.feuille_seances;
  d.lignes_vides = etat.feuille_lignes_vides;
  return d;
}

void feuille_emargement_programme(const Programme& programme, Date aujourdhui, EtatSeances& etat,
                                  std::optional<ActionSeances>& requete) {
  ImGui::PushID("feuille");
  pousser_id("", programme.id);
  {
    // The group covers the two date options and ends with the block, so the number fields below
    // are not announced as part of it.
    GroupeRadio groupe("Dates de la feuille");
    case_premiere_seance(programme.id, etat.feuille_dates, etat.feuille_premiere);
    if (bouton_radio("Dates à remplir à la main", !etat.feuille_dates)) etat.feuille_dates = false;
  }
  options_feuille_emargement(etat.feuille_seances, etat.feuille_lignes_vides);
  espace(8);
  // Tested after the options were drawn, so the request is built from the values as they stand
  // after this frame's input.
  if (bouton_principal("Préparer la feuille").clique) {
    requete = ActionSeances{ActionSeances::PreparerFeuille{programme.id, demande_feuille_emargement(etat, aujourdhui)}};
  }
  texte_discret(
      "La feuille est enregistrée en page web, non chiffrée : elle contient les noms des personnes. Supprimez-la "
      "après l'impression.");
  ImGui::PopID();
  ImGui::PopID();
}
