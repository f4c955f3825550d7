#include "app/kit/boutons.hpp"

#include <cstdio>
#include <string>

#include "app/kit/interne.hpp"
#include "app/kit/textes.hpp"
#include "app/kit/theme.hpp"

using namespace kit_interne;

Interaction bouton_principal(std::string_view texte) {
  const Palette& p = palette();
  return bouton_plein(texte, police(Famille::Gras, 15.f), p.accent, p.sur_accent, 34.f);
}

Interaction bouton_secondaire(std::string_view texte) {
  const Palette& p = palette();
  return bouton_plein(texte, police(StyleTexte::Bouton), p.fond_accent, p.lien, 32.f);
}

Interaction bouton_sans_cadre(std::string_view texte, ImFont* police, ImU32 encre) {
  AvecPolice p(police);
  const std::string etiquette(texte);
  const char* debut = etiquette.c_str();
  const char* fin = ImGui::FindRenderedTextEnd(debut);
  const float largeur = ImGui::CalcTextSize(debut, fin).x;
  return lien_dessine(ImGui::GetID(debut), std::string_view(debut, static_cast<std::size_t>(fin - debut)), largeur,
                      encre);
}

Interaction bouton_lien(std::string_view texte) {
  return bouton_sans_cadre(texte, police(Famille::Proportionnelle, 13.f), palette().lien);
}

bool bouton_retirer_ligne() {
  const Interaction r = bouton_sans_cadre("Retirer", police(Famille::Proportionnelle, 12.5f), palette().erreur);
  if (r.survole) ImGui::SetTooltip("Retirer cette ligne");
  return r.clique;
}

Interaction lien_saisi(uint32_t id, std::string_view texte, ImFont* f, ImU32 couleur, const char* infobulle,
                       float largeur_max) {
  AvecPolice avec(f);
  ImFont* police_en_cours = ImGui::GetFont();
  const float taille = ImGui::GetFontSize();
  const std::string montre = largeur_max > 0.f ? texte_coupe(texte, police_en_cours, taille, largeur_max)
                                               : std::string(texte);
  char nom[24];
  std::snprintf(nom, sizeof nom, "saisi-%u", id);
  Interaction r = lien_dessine(ImGui::GetID(nom), montre, largeur_texte(police_en_cours, taille, montre), couleur);
  if (r.survole) {
    if (montre.size() != texte.size()) {
      infobulle_texte_entier(texte, infobulle);
    } else if (infobulle) {
      ImGui::SetTooltip("%s", infobulle);
    }
  }
  return r;
}
