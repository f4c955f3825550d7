#pragma once
// The contents of the report screen's tabs, drawn by `ecran_rapport` (rapport.cpp) with the
// figures of the frame. Internal to the screen.
#include <cstdint>
#include <optional>

#include "app/ecrans/rapport.hpp"
#include "noyau/rapport/document.hpp"

// The activity report of the year shown, in a card without title, block by block.
void document_a_l_ecran(const DocumentRapport& document);

// The card "Pour ce rapport": the author and the highlights of the year `annee`.
void carte_pour_ce_rapport(Dossier& dossier, int32_t annee);

// "Points à vérifier" and the completeness of the year; a click records a navigation request.
void onglet_qualite(const Dossier& dossier, const RapportCalcule& rapport, EtatRapport& etat,
                    std::optional<ActionRapport>& requete);

// "Synthèse codée".
void onglet_synthese(const RapportCalcule& rapport);
