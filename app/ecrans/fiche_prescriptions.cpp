/*
 * Draws one card of a person's record in two halves: the prescriptions with their entry form, then
 * the choice of a document for a prescriber. Drawing is immediate mode, so what must last between
 * frames sits in `EtatFiche`: the open form, its last refusal, the id awaiting confirmation, and
 * the document's kind, recipient, signatory and text. The rows leave that state alone and fill a
 * `DemandesPrescription`, which `partie_prescriptions` applies once they are drawn. The halves are
 * linked by `destinataire_a_recalculer`: a successful save raises it, and the second half, drawn
 * later in the frame, picks the default recipient again. Saving and removing change the `Dossier`
 * here, while preparing a document just leaves a `DemandeCourrier` in `requete`.
 */
#include "app/ecrans/fiche_prescriptions.hpp"

#include <imgui.h>
#include <imgui_internal.h>
#include <imgui_stdlib.h>

#include <array>

#include "app/kit/disposition.hpp"
#include "app/kit/clavier.hpp"
#include "app/kit/outils.hpp"
#include "app/kit/theme.hpp"
#include "noyau/affichage/format.hpp"
#include "noyau/texte/unicode.hpp"

namespace {

// Order of the radio buttons. The empty value is a real choice, the report ("compte rendu"), as
// opposed to the three letters; `courrier_type` uses the same convention.
constexpr std::array<std::optional<TypeCourrier>, 4> TYPES_COURRIER = {
    std::nullopt, TypeCourrier::CourrierAccueil, TypeCourrier::CourrierRenouvellement,
    TypeCourrier::CourrierFinDeParcours};

// The next item on this line when it fits, else on the next one.
void suivant_sur_la_ligne(float largeur) {
  // The item is not drawn yet, so its width comes from the caller, who must measure it with the
  // font the item will use.
  ImGui::SameLine(0.f, 10.f);
  meme_ligne_si_place(largeur);
}

// Estimate made before the link exists: its text at 13 px plus 8 px of margin. It serves the
// wrapping decision and does not size the link.
float largeur_lien(std::string_view texte) {
  return taille_texte(police(Famille::Proportionnelle, 13.f), 13.f, texte).x + 8.f;
}

// A line of the body text that stays on the line of what follows.
void texte_en_ligne(std::string_view texte, ImU32 couleur, ImFont* f = nullptr) {
  // Lowers the text to the baseline of framed widgets, so that it lines up with the buttons and
  // links sharing its line.
  ImGui::AlignTextToFramePadding();
  texte_sur_une_ligne(texte, f ? f : police(StyleTexte::Corps), couleur);
}

// Records the click and changes no prescription. "Modifier" copies the whole prescription to
// prefill the form, while "Supprimer" needs just the id. The labels are the same on each row, so
// the caller must have pushed an id of its own for the prescription.
void liens_modifier_supprimer(const Prescription& prescription, DemandesPrescription& demandes) {
  suivant_sur_la_ligne(largeur_lien("Modifier"));
  if (bouton_lien("Modifier").clique) {
    demandes.modifier = prescription;
    // The zone names here and below must stay equal to those of the `ZoneClavier` objects opened
    // by `partie_prescriptions` and `confirmer_suppression_prescription`, or the focus would not
    // reach what the click opens.
    focaliser_zone("saisie-prescription");
  }
  suivant_sur_la_ligne(largeur_lien("Supprimer"));
  if (bouton_lien("Supprimer").clique) {
    demandes.supprimer = prescription.id;
    focaliser_zone("suppression-prescription");
  }
}

}  // namespace

// ---- Prescriptions ----------------------------------------------------------------------

void bloc_prescription(const Personne& personne, const Dossier& dossier, const Prescription& derniere,
                       const Droits& droits, DemandesPrescription& demandes) {
  const Palette& p = palette();
  pousser_id("prescription-", derniere.id);
  // A person with an exit date has no current prescription any more, so the same data gets another
  // title.
  texte_en_ligne(personne.date_sortie ? "Dernière prescription" : "Prescription en cours", p.encre,
                 police(Famille::Gras, 15.f));
  const std::string texte = texte_prescription_courante(dossier, derniere);
  // Measured with the body font because that is what `texte_en_ligne` falls back to on the next
  // line.
  suivant_sur_la_ligne(taille_texte(police(StyleTexte::Corps), police(StyleTexte::Corps)->FontSize, texte).x);
  texte_en_ligne(texte, p.encre);
  const EtatFinPrescription fin = etat_fin_prescription(derniere.fin, droits.aujourdhui);
  suivant_sur_la_ligne(taille_texte(police(Famille::Proportionnelle, 13.f), 13.f, fin.texte).x + 20.f);
  if (fin.pastille) {
    // Centres the badge, 12.5 + 8 = 20.5 px high, on the frame height of the line: with a 32 px
    // frame it goes down by 5.75 px. The maximum keeps it from moving up when the frame is lower
    // than the badge.
    ImGui::SetCursorPosY(ImGui::GetCursorPosY() + std::max(0.f, (ImGui::GetFrameHeight() - (12.5f + 8.f)) * 0.5f));
    pastille(fin.texte, p.fond_alerte, p.texte_alerte);
  } else {
    texte_en_ligne(fin.texte, p.encre_douce, police(Famille::Proportionnelle, 13.f));
  }
  liens_modifier_supprimer(derniere, demandes);
  ImGui::PopID();
}

void ligne_prescription(const Prescription& prescription, const Dossier& dossier, std::size_t rang,
                        DemandesPrescription& demandes) {
  const Palette& p = palette();
  pousser_id("prescription-", prescription.id);
  texte_en_ligne(texte_ligne_prescription(dossier, prescription), p.encre);
  // Rank 0 is the person's first prescription; those after it renew an earlier one.
  if (rang != 0) {
    suivant_sur_la_ligne(largeur_lien("renouvellement"));
    texte_en_ligne("renouvellement", p.encre_douce, police(Famille::Proportionnelle, 13.f));
  }
  liens_modifier_supprimer(prescription, demandes);
  ImGui::PopID();
}

void lignes_prescriptions_precedentes(uint32_t personne, std::span<const Prescription> triees, const Dossier& dossier,
                                      DemandesPrescription& demandes) {
  // ImGui derives the id from "###" onwards, so the section stays open or folded when the count in
  // its title changes, and each person has a separate state. `triees` must not be empty, since
  // `size() - 1` is unsigned; the caller asks for at least two.
  const std::string titre =
      titre_prescriptions_precedentes(triees.size() - 1) + "###prescriptions-precedentes-" + std::to_string(personne);
  if (!en_tete_repliable(titre.c_str())) return;
  // Walks back from the last but one. With three prescriptions, `i` starts at 2, the test lowers
  // it to 1, then to 0, and the loop stops; index 2 is already shown by `bloc_prescription`.
  // Decrementing inside the test avoids `i >= 0`, which would hold forever for an unsigned index.
  for (std::size_t i = triees.size() - 1; i-- > 0;) ligne_prescription(triees[i], dossier, i, demandes);
}

void confirmer_suppression_prescription(const Prescription& prescription, Dossier& dossier, EtatFiche& etat) {
  const Palette& p = palette();
  ZoneClavier zone("suppression-prescription");
  ImGui::PushID("suppression-prescription");
  const std::string question = "Supprimer la prescription du " + format_date(prescription.date) + " ?";
  texte_en_ligne(question, p.encre);
  suivant_sur_la_ligne(largeur_bouton(police(StyleTexte::Bouton), "Confirmer la suppression"));
  // The error colour is popped before "Annuler" is drawn, so that it marks the destructive button
  // alone.
  ImGui::PushStyleColor(ImGuiCol_Text, p.erreur);
  const bool confirmer = bouton("Confirmer la suppression");
  ImGui::PopStyleColor();
  suivant_sur_la_ligne(largeur_bouton(police(StyleTexte::Bouton), "Annuler"));
  const bool annuler = bouton_secondaire("Annuler").clique;
  ImGui::PopID();
  if (confirmer) {
    // Copied first, because the id is still needed after the removal and a caller could pass a
    // reference into the very list being changed.
    const uint32_t id = prescription.id;
    supprimer_prescription(dossier.prescriptions, id);
    etat.prescription_a_supprimer.reset();
    // A form left open on the removed prescription would modify something that no longer exists. A
    // form for a new prescription, or for another one, stays open.
    if (etat.prescription && etat.prescription->modifiee == id) etat.prescription.reset();
  } else if (annuler) {
    etat.prescription_a_supprimer.reset();
  }
}

// ---- Prescription form ------------------------------------------------------------------

void choix_prescripteur(std::span<const Prescripteur* const> offerts, FormulairePrescription& f) {
  for (const Prescripteur* p : offerts) {
    // While a new prescriber is being typed, `f.nouveau` wins over `f.prescripteur`, so no
    // existing entry shows as chosen. Picking an existing one drops what was typed.
    if (ligne_choix_saisie(p->id, texte_choix_prescripteur(*p), !f.nouveau && f.prescripteur == p->id)) {
      f.prescripteur = p->id;
      f.nouveau.reset();
    }
  }
  // The entry is drawn first and the state tested after. Without the `!f.nouveau` test, clicking
  // the entry again would replace the names already typed with an empty prescriber.
  // `f.prescripteur` keeps its value meanwhile.
  if (ligne_choix("Nouveau prescripteur\u2026", f.nouveau.has_value()) && !f.nouveau) f.nouveau = Prescripteur{};
}

void champs_nouveau_prescripteur(std::string& nom, std::string& prenom, const std::optional<std::string>& refus) {
  champ_texte_indice("prenom", prenom, 150.f, "Prénom");
  ImGui::SameLine();
  // Applies to the next field drawn, so it has to stay between the two: the refusal is about the
  // surname, not the given name.
  if (refus == MESSAGE_NOM_NOUVEAU_PRESCRIPTEUR) refuser_champ_suivant(*refus);
  champ_texte_indice("nom", nom, 180.f, "Nom");
}

// `refus`: the refusal of the last save, drawn on the field it is about (the focus goes there).
void formulaire_prescription(const Dossier& dossier, FormulairePrescription& f, uint32_t personne,
                             const std::optional<std::string>& refus) {
  ligne_grille("Prescripteur");
  {
    // Preview by priority: the prescriber being typed, then the stored one, which may have been
    // withdrawn, else the invitation to choose.
    std::string apercu = "Choisir\u2026";
    if (f.nouveau) {
      apercu = "Nouveau prescripteur\u2026";
    } else if (f.prescripteur) {
      apercu = libelle_prescripteur_ou_retire(dossier, *f.prescripteur);
    }
    ImGui::PushID("prescription-prescripteur");
    pousser_id("personne-", personne);
    ImGui::SetNextItemWidth(320.f);
    const bool ouverte = debut_liste_saisie("##prescripteur", apercu);
    // Unlike the text and date fields, the chooser is marked after it is drawn, and not while its
    // list is open.
    if (refus == MESSAGE_CHOISIR_PRESCRIPTEUR && !ouverte) noter_champ_refuse();
    if (ouverte) {
      choix_prescripteur(prescripteurs_offerts(dossier.prescripteurs, f.prescripteur), f);
      fin_liste();
    }
    ImGui::PopID();
    ImGui::PopID();
  }
  // Tested after the list, so a choice made there shows or hides these rows in the same frame.
  if (f.nouveau) {
    ligne_grille("Prénom et nom");
    champs_nouveau_prescripteur(f.nouveau->nom, f.nouveau->prenom, refus);
    ligne_grille("Profession");
    ImGui::PushID("nouveau-prescripteur-profession");
    pousser_id("personne-", personne);
    ImGui::SetNextItemWidth(260.f);
    // Owned copy, since `debut_liste` takes a null-terminated string and a view does not promise
    // one.
    const std::string profession(libelle_profession(f.nouveau->profession));
    if (debut_liste("##profession", profession.c_str())) {
      static constexpr auto valeurs = toutes_variantes<Profession>();
      liste_choix_code(std::span<const Profession>(valeurs), f.nouveau->profession, libelle_profession);
      fin_liste();
    }
    ImGui::PopID();
    ImGui::PopID();
    ligne_grille("Commune");
    champ_texte_indice("commune", f.nouveau->commune, 220.f, "Le reste se complète dans l'écran Prescripteurs");
  }
  // Both dates are always present: a field emptied keeps the stored date.
  ligne_grille("Date de la prescription");
  // The field edits a copy. The form changes through `changer_date_prescription` alone, which thus
  // receives the form with its old date and the new one beside it; the end of validity below works
  // the same way.
  Date date = f.date;
  if (champ_date("prescription-date", personne, f.modifiee, date, "Date de la prescription", PriseDate::EnTapant,
                 Portee::Ecran).change) {
    changer_date_prescription(f, date);
  }
  ligne_grille("Fin de validité");
  // Read after the date field, so that whatever the change of date did to the end is shown at
  // once.
  Date fin = f.fin;
  if (refus == MESSAGE_FIN_AVANT_DATE) refuser_champ_suivant(*refus);
  if (champ_date("prescription-fin", personne, f.modifiee, fin, "Fin de validité", PriseDate::EnTapant, Portee::Ecran).change) {
    changer_fin_prescription(f, fin);
  }
}

void enregistrer_prescription(const FormulairePrescription& f, Dossier& dossier, Personne& personne, bool& garder,
                              std::optional<std::string>& erreur, bool& revoir_destinataire) {
  if (bouton_principal("Enregistrer la prescription").clique) {
    // Calls the three-argument overload, which does the saving. On success the form closes and the
    // letter's recipient is to be chosen again. On refusal `garder` stays true, so the input is
    // kept, and the message tells the next drawing which field to mark.
    const Resultat<void> r = enregistrer_prescription(f, dossier, personne);
    if (r) {
      garder = false;
      erreur.reset();
      revoir_destinataire = true;
    } else {
      erreur = r.erreur();
      focaliser_champ_refuse();
    }
  }
  ImGui::SameLine();
  if (bouton_secondaire("Annuler").clique) {
    garder = false;
    // Otherwise the old refusal would still be there when a form is next open.
    erreur.reset();
  }
}

// ---- Letters ----------------------------------------------------------------------------

bool choix_type_courrier(bool disponible, std::optional<TypeCourrier> courant, std::optional<TypeCourrier> type) {
  const std::string texte(libelle_choix_courrier(type));
  // An explicit size limits the entry to its text; with a zero width a selectable fills the rest
  // of the line and the choices could not sit side by side.
  const ImVec2 taille = ImGui::CalcTextSize(texte.c_str());
  // Comparing the optionals also covers the report: two empty values are equal, so it shows as
  // chosen when no letter is.
  return ligne_choix(texte.c_str(), courant == type, disponible ? 0 : ImGuiSelectableFlags_Disabled, taille);
}

void selecteur_type_courrier(const Dossier& dossier, uint32_t personne, const Droits& droits, EtatFiche& etat) {
  ImGui::PushID("types-courrier");
  // One document among four: a group of radio buttons, one stop of Tab, the arrows choosing.
  GroupeRadio groupe("Document à préparer");
  bool premier = true;
  for (const std::optional<TypeCourrier>& type : TYPES_COURRIER) {
    // The report has no condition to meet, so only the letters are asked for a reason why they
    // can't be prepared.
    const std::optional<std::string_view> motif =
        type ? motif_courrier_impossible(dossier, personne, *type, droits.aujourdhui) : std::nullopt;
    if (!premier) suivant_sur_la_ligne(ImGui::CalcTextSize(std::string(libelle_choix_courrier(type)).c_str()).x);
    premier = false;
    const bool clique = choix_type_courrier(!motif, etat.courrier_type, type);
    // ImGui reports a disabled item as not hovered unless this flag is given, and the disabled
    // entries are the ones with something to explain.
    if (motif && ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled)) {
      ImGui::SetTooltip("%s", std::string(*motif).c_str());
    }
    // Choosing the current kind again changes nothing, which preserves a recipient picked by hand
    // and the ticked box.
    if (clique && !motif && etat.courrier_type != type) {
      etat.courrier_type = type;
      // Consumed in the next frame, because `partie_courriers` looks at this flag before it draws
      // the selector.
      etat.destinataire_a_recalculer = true;
      // The box is shown for the renewal letter alone; a tick made there must not follow the user
      // to another kind, where it would be invisible.
      etat.joindre_compte_rendu = false;
    }
  }
  ImGui::PopID();
}

void choix_destinataire_courrier(std::span<const Prescripteur* const> offerts, bool avec_vide,
                                 std::optional<uint32_t>& destinataire, const char* vide) {
  // The empty entry is neither drawn nor tested without `avec_vide`. It is offered for the report,
  // whose recipient is optional.
  if (avec_vide && ligne_choix(vide, !destinataire)) destinataire.reset();
  for (const Prescripteur* p : offerts) {
    if (ligne_choix_saisie(p->id, libelle_prescripteur(*p), destinataire == p->id)) destinataire = p->id;
  }
}

void selecteur_destinataire_courrier(const Dossier& dossier, uint32_t personne, EtatFiche& etat) {
  const bool compte_rendu = !etat.courrier_type;
  ImGui::PushID("courrier");
  pousser_id("personne-", personne);
  if (debut_grille("grille")) {
    ligne_grille("Destinataire");
    // Null both when nothing is chosen and when the stored id is not found; the preview then falls
    // back to the wording for no choice.
    const Prescripteur* choisi =
        etat.courrier_destinataire ? trouver_prescripteur(dossier.prescripteurs, *etat.courrier_destinataire) : nullptr;
    const std::string apercu = choisi ? libelle_prescripteur(*choisi)
                                      : std::string(compte_rendu ? "Aucun (facultatif)" : "Choisir\u2026");
    ImGui::PushID("courrier-destinataire");
    pousser_id("personne-", personne);
    ImGui::SetNextItemWidth(320.f);
    if (debut_liste_saisie("##destinataire", apercu)) {
      choix_destinataire_courrier(prescripteurs_offerts(dossier.prescripteurs, etat.courrier_destinataire),
                                  compte_rendu, etat.courrier_destinataire, "Aucun (facultatif)");
      fin_liste();
    }
    ImGui::PopID();
    ImGui::PopID();
    ligne_grille("Établi par");
    // The field edits a string in place, so one must exist. `partie_courriers` has already put the
    // default there; this covers a call without it.
    if (!etat.courrier_signataire) etat.courrier_signataire.emplace();
    champ_texte_indice("signataire", *etat.courrier_signataire, 320.f, "Nom et fonction");
    ImGui::EndTable();
  }
  ImGui::PopID();
  ImGui::PopID();
}

void ligne_mssante_destinataire(std::string_view adresse) {
  texte_en_ligne("MSSanté du destinataire :", palette().encre_douce, police(Famille::Proportionnelle, 13.f));
  ImFont* corps = police(StyleTexte::Corps);
  // Text plus the padding on both sides and 4 px to spare, so that the address is not cut or
  // scrolled inside its field.
  const float largeur = taille_texte(corps, corps->FontSize, adresse).x + 2.f * ImGui::GetStyle().FramePadding.x + 4.f;
  suivant_sur_la_ligne(largeur);
  // A read-only field without frame: the address can be selected and copied.
  std::string texte(adresse);
  ImGui::PushStyleColor(ImGuiCol_FrameBg, IM_COL32(0, 0, 0, 0));
  ImGui::SetNextItemWidth(largeur);
  // Works on a local copy rebuilt each frame, which loses nothing because the field is read-only.
  champ_saisie("##mssante", texte, ImGuiInputTextFlags_ReadOnly);
  ImGui::PopStyleColor();
}

namespace {

// The multi-line free text with its hint drawn while it is empty.
void texte_libre(std::string& texte, std::string_view indice, std::string_view nom) {
  // Takes the remaining width and three lines of text plus the top and bottom padding: 20 px lines
  // with 6 px of padding give 72 px.
  const ImVec2 taille(ImGui::GetContentRegionAvail().x, ImGui::GetTextLineHeight() * 3.f +
                                                            2.f * ImGui::GetStyle().FramePadding.y);
  texte_multiligne("##texte-libre", texte, taille, indice, {}, nom);
}

void partie_prescriptions(Dossier& dossier, Personne& personne, const Droits& droits, EtatFiche& etat) {
  // Copies for the frame: what the rows change shows from the next one.
  std::vector<Prescription> triees;
  // The copies also keep the references passed to the rows and to the confirmation valid while a
  // removal changes `dossier.prescriptions`. The order puts the latest last, which `triees.back()`
  // relies on.
  for (const Prescription* p : prescriptions_de(dossier.prescriptions, personne.id)) triees.push_back(*p);
  DemandesPrescription demandes;
  if (triees.empty()) {
    libelle("Aucune prescription enregistrée.");
  } else {
    bloc_prescription(personne, dossier, triees.back(), droits, demandes);
    if (triees.size() >= 2) lignes_prescriptions_precedentes(personne.id, triees, dossier, demandes);
  }
  if (demandes.modifier) {
    // Replaces whatever form was open, and the refusal below goes with it since it concerned the
    // former input.
    etat.prescription = formulaire_modification_prescription(*demandes.modifier);
    etat.prescription_erreur.reset();
  }
  if (demandes.supprimer) etat.prescription_a_supprimer = demandes.supprimer;
  // The request lasts over several frames, so the id is looked up again in each one. If the
  // prescription has gone, the request is dropped rather than left pending.
  if (etat.prescription_a_supprimer) {
    const auto it = std::find_if(triees.begin(), triees.end(),
                                 [&](const Prescription& p) { return p.id == *etat.prescription_a_supprimer; });
    if (it == triees.end()) {
      etat.prescription_a_supprimer.reset();
    } else {
      confirmer_suppression_prescription(*it, dossier, etat);
    }
  }
  espace(6);

  if (!etat.prescription) {
    // Shown in place of the form: one of the two is drawn, never both. The form opened here
    // appears from the next frame, because of the return below.
    if (bouton_secondaire(triees.empty() ? "Ajouter une prescription" : "Ajouter le renouvellement").clique) {
      etat.prescription = formulaire_nouvelle_prescription(dossier, personne.id, droits.aujourdhui);
      etat.prescription_erreur.reset();
      focaliser_zone("saisie-prescription");
    }
    return;
  }
  // Taken out of the state for the frame and put back at the end if `garder` is still true. The
  // explicit reset is needed because a moved-from optional still holds a value.
  FormulairePrescription formulaire = std::move(*etat.prescription);
  etat.prescription.reset();
  bool garder = true;
  ZoneClavier zone("saisie-prescription");
  panneau(palette().fond_doux, [&] {
    texte_colore(formulaire.modifiee ? "Modifier la prescription" : "Nouvelle prescription", palette().encre,
                 police(Famille::Gras, 15.f));
    ImGui::PushID("saisie-prescription");
    pousser_id("personne-", personne.id);
    if (debut_grille("grille")) {
      formulaire_prescription(dossier, formulaire, personne.id, etat.prescription_erreur);
      ImGui::EndTable();
    }
    ImGui::PopID();
    ImGui::PopID();
    espace(6);
    ImGui::PushID("boutons-prescription");
    // Passes the recipient flag itself as `revoir_destinataire`, so a save is seen by the letters
    // drawn further down in this frame.
    enregistrer_prescription(formulaire, dossier, personne, garder, etat.prescription_erreur,
                             etat.destinataire_a_recalculer);
    ImGui::PopID();
    // Read after the buttons, so a refusal shows its message at once; the field it concerns, drawn
    // earlier, is marked from the next frame.
    if (etat.prescription_erreur) {
      message_refus(*etat.prescription_erreur, police(Famille::Proportionnelle, 12.5f));
    }
  });
  if (garder) etat.prescription = std::move(formulaire);
}

void partie_courriers(const Dossier& dossier, const Personne& personne, const Droits& droits, EtatFiche& etat,
                      std::optional<ActionFiche>& requete) {
  espace(12);
  titre_section("Courriers");
  // A kind chosen earlier can become impossible when the record changes. It falls back to the
  // report, and this must precede the test of the flag so that the recipient follows in the same
  // frame.
  if (etat.courrier_type &&
      motif_courrier_impossible(dossier, personne.id, *etat.courrier_type, droits.aujourdhui)) {
    etat.courrier_type.reset();
    etat.destinataire_a_recalculer = true;
  }
  if (etat.destinataire_a_recalculer) {
    etat.destinataire_a_recalculer = false;
    // Overwrites a recipient picked by hand, hence the flag: without it the user's choice would be
    // lost at each frame.
    etat.courrier_destinataire = destinataire_par_defaut(dossier, personne.id, etat.courrier_type);
  }
  selecteur_type_courrier(dossier, personne.id, droits, etat);
  espace(6);
  // Filled once, when absent. A field the user has emptied holds an empty string, which counts as
  // present, so the default does not come back while they type.
  if (!etat.courrier_signataire) etat.courrier_signataire = signataire_par_defaut(dossier, personne.id);
  // Read after the selector, so that the labels and the button below match a kind chosen in this
  // frame.
  const bool lettre = etat.courrier_type.has_value();
  selecteur_destinataire_courrier(dossier, personne.id, etat);

  espace(6);
  const char* titre_texte =
      lettre ? "Mot personnel (facultatif, non enregistré)" : "Observations (facultatif, non enregistrées)";
  libelle(titre_texte);
  ImGui::PushID("courrier-texte");
  pousser_id("personne-", personne.id);
  texte_libre(etat.courrier_texte,
              lettre ? "Ajouté après le texte du courrier. Une ligne vide sépare deux paragraphes."
                     : "Progrès constatés, freins, suite proposée\u2026 Une ligne vide sépare deux paragraphes.",
              titre_texte);
  ImGui::PopID();
  ImGui::PopID();
  avertir_texte_libre(etat.courrier_texte);
  if (etat.courrier_type == TypeCourrier::CourrierRenouvellement) {
    case_a_cocher("Joindre le compte rendu de bilan", &etat.joindre_compte_rendu);
  }

  espace(6);
  // A letter needs a recipient, whereas the report can be prepared without one.
  const bool sans_destinataire = lettre && !etat.courrier_destinataire;
  ImGui::BeginDisabled(sans_destinataire);
  const bool clique = bouton_principal(lettre ? "Préparer le courrier" : "Préparer le compte rendu").clique;
  ImGui::EndDisabled();
  // Tested after `EndDisabled`, so that the tooltip giving the reason is not itself drawn as
  // disabled.
  if (sans_destinataire && ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled)) {
    ImGui::SetTooltip("%s", std::string(MESSAGE_CHOISIR_DESTINATAIRE).c_str());
  }
  if (clique && !sans_destinataire) {
    DemandeCourrier demande;
    // The signatory is present here, having been filled above. The signatory and the text are
    // copied into the request, so the fields keep their content after the click.
    demande.signataire = std::string(sans_espaces_autour(*etat.courrier_signataire));
    demande.texte = etat.courrier_texte;
    demande.prescripteur = etat.courrier_destinataire;
    demande.personne = personne.id;
    demande.joindre_compte_rendu = etat.joindre_compte_rendu;
    demande.type_courrier = etat.courrier_type;
    requete = ActionFiche{std::move(demande)};
  }

  if (etat.courrier_destinataire) {
    if (const Prescripteur* p = trouver_prescripteur(dossier.prescripteurs, *etat.courrier_destinataire)) {
      // Trimmed before the test, so an address made of spaces shows no line at all.
      const std::string_view adresse = sans_espaces_autour(p->mssante);
      if (!adresse.empty()) {
        espace(6);
        ligne_mssante_destinataire(adresse);
      }
    }
  }
}

}  // namespace

void bloc_prescriptions_courriers(Dossier& dossier, Personne& personne, const Droits& droits, EtatFiche& etat,
                                  std::optional<ActionFiche>& requete) {
  // The module governs the whole card, letters included; when it is off, `etat` and `requete` are
  // left as they are.
  if (!droits.module_actif(Module::Prescripteurs)) return;
  carte("Prescription et courriers",
        "Prescription d'activité physique adaptée et renouvellements ; courriers et compte rendu à remettre à la "
        "personne ou à envoyer par messagerie sécurisée de santé (MSSanté), jamais par courriel ordinaire.",
        [&] {
          ImGui::PushID("prescriptions");
          pousser_id("personne-", personne.id);
          // Must run before `partie_courriers`, which reads the prescriptions and the flag this
          // half may have just changed.
          partie_prescriptions(dossier, personne, droits, etat);
          ImGui::PopID();
          ImGui::PopID();
          partie_courriers(dossier, personne, droits, etat, requete);
        });
}
