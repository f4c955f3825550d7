// Nothing drawn is cut: every scene of the smoke test, in both themes, in a large window and in
// the smallest one, down the whole page (rien_coupe.hpp); and again at 125 %, 150 % and 200 %.
#include <gtest/gtest.h>

#include <GLFW/glfw3.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "app/appli.hpp"
#include "app/coquille/confirmation.hpp"
#include "app/ecrans/rapport_onglets.hpp"
#include "app/kit/clavier.hpp"
#include "app/kit/outils.hpp"
#include "app/kit/infobulles.hpp"
#include "app/kit/theme.hpp"
#include "app/plateforme/arbre_accessible.hpp"
#include "noyau/rapport/document.hpp"
#include "tests/app/banc.hpp"
#include "tests/app/rien_coupe.hpp"
#include "tests/app/scenes.hpp"

namespace test_rien_coupe {

// A fixed day: what is drawn (long dates, counts of days) does not depend on the day the tests run.
const Date JOUR = *Date::depuis_amj(2026, 9, 30);

// Texts that are cut on purpose, with the reason.
struct CoupureVoulue {
  std::string_view scene;  // empty: every scene
  std::string_view texte;
  std::string_view raison;
};
constexpr CoupureVoulue COUPURES_VOULUES[] = {
    {"", "", ""},
};

bool voulue(const Defaut& d) {
  for (const CoupureVoulue& c : COUPURES_VOULUES) {
    if (c.texte.empty()) continue;
    if ((c.scene.empty() || c.scene == d.scene) && !d.barre_verticale && d.texte == c.texte) return true;
  }
  return false;
}

struct Taille {
  const char* nom;
  ImVec2 taille;
};
const Taille TAILLES[] = {{"1320 × 980", ImVec2(1320.f, 980.f)}, {"980 × 640", ImVec2(980.f, 640.f)}};

std::string caractere_de(const GlypheDessine& g) {
  char tampon[8] = {};
  return ImTextCharToUtf8(tampon, g.caractere);
}

// ---- The check itself --------------------------------------------------------------------

std::vector<Defaut> defauts_de(const std::function<void()>& dessin, float echelle = 1.f) {
  Banc banc(false, ImVec2(1320.f, 860.f), echelle);
  for (int i = 0; i < 3; ++i) banc.trame([&] { dessiner_dans_fenetre("##essai", dessin); });
  return verifier_rien_coupe(*ImGui::GetDrawData(), "essai");
}

constexpr const char* PHRASE = "Temps assis (h/j) et activité physique hebdomadaire";

TEST(VerifierRienCoupe, UnTexteCoupeEstNommeAvecSonRectangle) {
  // At every display scale too: the glyphs are then those of another atlas, in points.
  for (const float echelle : {1.f, 1.5f, 2.f}) {
    SCOPED_TRACE(echelle);
    // Cut by the edge of an area that does not scroll, and by the frame of a button.
    const auto zone = defauts_de(
        [] {
          ImGui::BeginChild("etroite", ImVec2(120.f, 60.f), false, ImGuiWindowFlags_NoScrollbar);
          ImGui::TextUnformatted(PHRASE);
          ImGui::EndChild();
        },
        echelle);
    ASSERT_EQ(zone.size(), 1u);
    EXPECT_EQ(zone[0].texte.substr(0, 11), "Temps assis");
    EXPECT_FALSE(zone[0].barre_verticale);
    EXPECT_GT(zone[0].rectangle.Max.x, zone[0].coupure.Max.x);
    EXPECT_NE(decrire(zone[0]).find("scène « essai »"), std::string::npos);

    const auto bouton = defauts_de([] { ImGui::Button(PHRASE, ImVec2(150.f, 0.f)); }, echelle);
    ASSERT_EQ(bouton.size(), 1u);
    EXPECT_EQ(bouton[0].texte.substr(0, 5), "Temps");
  }
}

TEST(VerifierRienCoupe, CeQuiNeLestPasPasse) {
  // Shortened with "…" to its width; whole lines, and lines cut by the edge of an area that
  // scrolls with its scrollbar shown (the rest is a scroll away).
  EXPECT_TRUE(defauts_de([] {
                ImGui::BeginChild("etroite", ImVec2(120.f, 60.f), false, ImGuiWindowFlags_NoScrollbar);
                texte_une_ligne(PHRASE, ImGui::GetColorU32(ImGuiCol_Text));
                ImGui::EndChild();
                ImGui::BeginChild("longue", ImVec2(600.f, 95.f));
                for (int i = 0; i < 30; ++i) ImGui::Text("Ligne %d de la liste", i);
                ImGui::EndChild();
              }).empty());
}

TEST(VerifierRienCoupe, UneZoneQuiDefileDeCoteNeMontrePasDeBarreVerticale) {
  const auto d = defauts_de([] {
    ImGui::BeginChild("zone-essai", ImVec2(0.f, 50.f), false, ImGuiWindowFlags_HorizontalScrollbar);
    for (int i = 0; i < 5; ++i) ImGui::TextUnformatted("Une ligne");
    ImGui::EndChild();
  });
  ASSERT_EQ(d.size(), 1u);
  EXPECT_TRUE(d[0].barre_verticale);
  EXPECT_EQ(d[0].texte, "zone-essai");
}

// ---- Beside the check: a row's button spacing, the report's table, short texts on one line ----

// 12 points between a text and the button after it on a row (not the usual 10), measured from the
// text's end to the button's text, 14 points (the button's margin) inside its frame; or from the
// start of a text that stands 14 points inside a frame of a known width (a field, a drop-down).
TEST(Espacements, DouzePointsAvantLeBoutonDUneRangee) {
  struct Cas {
    const char* scene;
    const char* avant;    // a text before the button
    int rang;             // its occurrence on the screen
    bool depuis_debut;    // measured from its start: the frame it stands in is this wide
    float cadre;
    const char* bouton;
  };
  const Cas cas[] = {
      {"seances", "des séances.", 0, false, 0.f, "Nouveau programme"},
      {"programme", "atteinte de diabète", 0, false, 0.f, "Faire l'émargement"},
      {"fiche", "(Parcours terminé)", 0, false, 0.f, "Bilans"},
      {"rapport", "2026", 1, true, 90.f, "Préparer le rapport à imprimer"},
      {"prescripteurs", "Rechercher un nom", 0, true, 300.f, "Ajouter un prescripteur"},
  };
  for (const Cas& c : cas) {
    Banc banc;
    dessiner_scene(banc, *scene_nommee(c.scene), JOUR, [&](Appli&, HoteBanc&) {
      const auto avant = banc.rectangle_du_texte(c.avant, c.rang);
      const auto bouton = banc.rectangle_du_texte(c.bouton);
      ASSERT_TRUE(avant && bouton) << c.scene << "\n" << banc.texte();
      if (c.depuis_debut) {
        EXPECT_NEAR(bouton->Min.x - avant->Min.x - c.cadre, 12.f, 1.f) << c.scene;
      } else {
        EXPECT_NEAR(bouton->Min.x - avant->Max.x, 12.f + 14.f, 1.f) << c.scene;
      }
    });
  }
}

// The report's table whole under its header row, its area leaving the wheel to the page; a bar of
// height 0 not drawn at all.
TEST(DocumentALEcran, TableauEntierMoletteEtBarreNulle) {
  DocumentRapport d;
  d.titre = "Rapport d'activité 2026";
  BlocTableau t;
  t.entetes = {"Type de bilan", "Nombre"};
  t.lignes = {{"Initial", "9"}, {"Intermédiaire", "1"}, {"Final", "1"}, {"Total", "11"}};
  t.numeriques = {false, true};
  d.blocs.emplace_back(t);
  Graphique g;
  g.legende = "Nouvelles personnes accueillies par mois";
  g.verticales = true;
  g.barres = {{"janv.", 0.0}, {"févr.", 4.0}};
  d.blocs.emplace_back(BlocGraphique{g});
  for (int i = 0; i < 40; ++i) d.blocs.emplace_back(BlocParagraphe{"Un paragraphe pour que la page défile.", false});

  Banc banc(false, ImVec2(700.f, 640.f));
  // A page that scrolls with its scrollbar, as the central area does.
  const auto dessiner = [&] {
    banc.trame([&] {
      ImGui::SetNextWindowPos(ImVec2(0.f, 0.f));
      ImGui::SetNextWindowSize(ImVec2(700.f, 640.f));
      ImGui::Begin("##page", nullptr, ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove);
      document_a_l_ecran(d);
      ImGui::End();
    });
  };
  for (int i = 0; i < 3; ++i) dessiner();
  EXPECT_TRUE(banc.affiche("Total\t11")) << banc.texte();
  EXPECT_TRUE(banc.affiche("Nombre"));
  for (const Defaut& defaut : verifier_rien_coupe(*ImGui::GetDrawData(), "document")) ADD_FAILURE() << decrire(defaut);

  // No rectangle of the bars' colour over the slot of January.
  const auto janvier = banc.rectangle_du_texte("janv.");
  const auto fevrier = banc.rectangle_du_texte("févr.");
  ASSERT_TRUE(janvier && fevrier);
  const float demi_creneau = (fevrier->GetCenter().x - janvier->GetCenter().x) / 2.f;
  int dans_janvier = 0, dans_fevrier = 0;
  for (int l = 0; l < ImGui::GetDrawData()->CmdListsCount; ++l) {
    for (const ImDrawVert& v : ImGui::GetDrawData()->CmdLists[l]->VtxBuffer) {
      if ((v.col | IM_COL32_A_MASK) != (palette().accent | IM_COL32_A_MASK) || (v.col & IM_COL32_A_MASK) == 0) continue;
      if (std::fabs(v.pos.x - janvier->GetCenter().x) < demi_creneau) ++dans_janvier;
      if (std::fabs(v.pos.x - fevrier->GetCenter().x) < demi_creneau) ++dans_fevrier;
    }
  }
  EXPECT_EQ(dans_janvier, 0);
  EXPECT_GT(dans_fevrier, 0);

  // The wheel over the table scrolls the page.
  const auto total = banc.rectangle_du_texte("Total");
  ASSERT_TRUE(total);
  banc.deplacer_souris(total->GetCenter());
  dessiner();
  banc.molette(-1.f);
  dessiner();
  dessiner();
  EXPECT_GT(ImGui::FindWindowByName("##page")->Scroll.y, 0.f);
}

// Short texts that a narrow window must not break over two lines: on their row when they fit
// there, else whole under it.
TEST(UneLigne, LesTextesCourtsNeSeCoupentPasEnDeuxLignes) {
  struct Cas {
    const char* scene;
    const char* texte;
  };
  const Cas cas[] = {
      {"beneficiaires", "18 personne(s)"},
  };
  for (const Cas& c : cas) {
    for (const Taille& t : TAILLES) {
      Banc banc(false, t.taille);
      dessiner_scene(banc, *scene_nommee(c.scene), JOUR,
                     [&](Appli&, HoteBanc&) { EXPECT_TRUE(banc.affiche(c.texte)) << c.scene << ", " << t.nom << "\n" << banc.texte(); });
    }
  }
}

// ---- Every scene ---------------------------------------------------------------------------

class RienCoupe : public testing::TestWithParam<const char*> {};

TEST_P(RienCoupe, DansLesDeuxThemesEtLesDeuxTailles) {
  const Scene* scene = scene_nommee(GetParam());
  ASSERT_NE(scene, nullptr);
  for (const bool sombre : {false, true}) {
    for (const Taille& t : TAILLES) {
      Banc banc(sombre, t.taille);
      for (const Defaut& d : verifier_scene(banc, *scene, JOUR)) {
        if (voulue(d)) continue;
        ADD_FAILURE() << (sombre ? "sombre" : "clair") << ", " << t.nom << " : " << decrire(d);
      }
    }
  }
}

// At the display scales of today's screens, where the fonts are baked at more pixels per point
// and measured back in points: the layout does not depend on the theme, one is enough.
TEST_P(RienCoupe, AChaqueEchelle) {
  const Scene* scene = scene_nommee(GetParam());
  ASSERT_NE(scene, nullptr);
  for (const float echelle : {1.25f, 1.5f, 2.f}) {
    for (const Taille& t : TAILLES) {
      Banc banc(false, t.taille, echelle);
      for (const Defaut& d : verifier_scene(banc, *scene, JOUR)) {
        if (voulue(d)) continue;
        ADD_FAILURE() << "à " << echelle * 100.f << " %, " << t.nom << " : " << decrire(d);
      }
    }
  }
}

// The hover texts shown on the keyboard's focus: every control of the scene reached by Tab,
// around to the first one. At the program's width they cover nothing of the panel with the
// focus; in the narrowest window, where a row of a table or a control at the window's edge may
// leave no room, they still cover nothing on their control's line.
TEST_P(RienCoupe, InfobullesAuClavier) {
  const Scene* scene = scene_nommee(GetParam());
  ASSERT_NE(scene, nullptr);
  for (const Taille& t : TAILLES) {
    const bool etroite = t.taille.x < 1000.f;
    Banc banc(false, t.taille);
    dessiner_scene(banc, *scene, JOUR, [&](Appli& appli, HoteBanc& hote) {
      std::vector<ImGuiID> vus;
      for (int i = 0; i < 300; ++i) {
        banc.appuyer(GLFW_KEY_TAB);
        for (int n = 0; n < 3 || (n < 12 && banc.a_redessiner()); ++n) banc.trame_appli(appli, hote);
        const ImGuiID focus = controle_focalise();
        if (std::find(vus.begin(), vus.end(), focus) != vus.end()) break;
        vus.push_back(focus);
        const ImRect ligne = banc.rectangle_focalise().value_or(ImRect());
        for (const Defaut& d : verifier_rien_coupe(*ImGui::GetDrawData(), scene->nom)) {
          if (!d.infobulle) continue;
          const bool meme_ligne = d.rectangle.Max.y > ligne.Min.y && d.rectangle.Min.y < ligne.Max.y;
          if (etroite && !meme_ligne) continue;
          ADD_FAILURE() << t.nom << " : " << decrire(d) << ", le focus en " << ligne.Min.x << ", " << ligne.Min.y;
        }
      }
    });
  }
}

// ---- The red line under a field whose text does not read ----------------------------------------

// A single-line field of a scene that takes the keyboard, as the tree holds it: its name, and its
// rank among the fields of that name.
// In every single-line field of the scene, in a large window and in the smallest one, the scene
// drawn anew each time: the field given the focus as a reader gives it (brought into view), a
// text that reads as nothing typed in it, then `ensuite` with its frames still to be drawn;
// `ou` names the window's size and the field.
using SuiteDuChampTape = std::function<void(Banc&, Appli&, HoteBanc&, const ChampDeScene&, const std::string& ou)>;
void taper_dans_chaque_champ_de_scene(const Scene& scene, const SuiteDuChampTape& ensuite) {
  activer_accessibilite(true);
  for (const Taille& t : TAILLES) {
    std::vector<ChampDeScene> liste;
    {
      Banc banc(false, t.taille);
      dessiner_scene(banc, scene, JOUR, [&](Appli&, HoteBanc&) {
        for (auto& [c, id] : champs_de_la_scene()) liste.push_back(c);
      });
    }
    for (const ChampDeScene& c : liste) {
      Banc banc(false, t.taille);
      dessiner_scene(banc, scene, JOUR, [&](Appli& appli, HoteBanc& hote) {
        uint32_t id = 0;
        for (auto& [autre, i] : champs_de_la_scene()) {
          if (autre.nom == c.nom && autre.rang == c.rang) id = i;
        }
        if (id == 0) return;
        // (As a reader moves the focus: the field brought into view.)
        ASSERT_TRUE(demander_action(id, GenreAction::Focaliser)) << c.nom;
        trames_d_une_saisie_de_scene(banc, appli, hote);
        banc.appuyer(GLFW_KEY_A, true);
        trames_d_une_saisie_de_scene(banc, appli, hote);
        banc.taper("x?");
        trames_d_une_saisie_de_scene(banc, appli, hote);
        ensuite(banc, appli, hote, c, std::string(t.nom) + ", « " + c.nom + " » (" + std::to_string(c.rang) + ") : ");
      });
    }
  }
  activer_accessibilite(false);
}

// Where the red lines of the last frame lie, in the order of their windows.
std::vector<ImRect> lignes_sous_champs_de_la_trame() {
  std::vector<ImRect> r;
  for (const ImGuiWindow* w : ImGui::GetCurrentContext()->Windows) {
    if (w->Active && !w->Hidden && std::string_view(w->Name).starts_with("##forme-")) r.push_back(w->Rect());
  }
  return r;
}

// The red lines the last frame shows, each checked: inside the window, over no text nor control
// of another window. Their number.
int verifier_lignes_sous_champs_de_la_trame(const std::string& ou) {
  const ImGuiContext& g = *ImGui::GetCurrentContext();
  const ImGuiViewport* vue = ImGui::GetMainViewport();
  const ImRect ecran(vue->Pos, ImVec2(vue->Pos.x + vue->Size.x, vue->Pos.y + vue->Size.y));
  int lignes = 0;
  for (const ImGuiWindow* ligne : g.Windows) {
    if (!ligne->Active || ligne->Hidden || !std::string_view(ligne->Name).starts_with("##forme-")) continue;
    ++lignes;
    const ImRect zone = ligne->Rect();
    EXPECT_TRUE(ecran.Contains(zone)) << ou << "la ligne sort de la fenêtre";
    std::string couvert;
    for (const ImGuiWindow* w : g.Windows) {
      if (w == ligne || !w->Active || w->Hidden || (w->Flags & ImGuiWindowFlags_Tooltip) ||
          std::string_view(w->Name) == kit_interne::NOM_INFOBULLE_CLAVIER)
        continue;
      for (const GlypheDessine& gl : glyphes_dessines(*w->DrawList)) {
        if (gl.commande < 0) continue;
        const ImVec4& r = w->DrawList->CmdBuffer[gl.commande].ClipRect;
        ImRect vu = gl.quad;
        vu.ClipWithFull(ImRect(r.x, r.y, r.z, r.w));
        if (vu.GetWidth() > 0.f && vu.GetHeight() > 0.f && vu.Overlaps(zone)) couvert += caractere_de(gl);
      }
    }
    for (const auto& [r, racine] : kit_interne::rectangles_des_controles()) {
      if (r.Overlaps(zone)) couvert += " (un contrôle)";
    }
    EXPECT_TRUE(couvert.empty()) << ou << "la ligne couvre « " << couvert << " »";
  }
  return lignes;
}

// The red line under a field whose text does not read (a date, a number, a birth) covers no other
// text nor control: in every single-line field of the scene, in a large window and in the smallest
// one, a text that reads as nothing is typed, and the line it shows is looked at.
TEST_P(RienCoupe, LaLigneSousUnChampNeCouvreRien) {
  const Scene* scene = scene_nommee(GetParam());
  ASSERT_NE(scene, nullptr);
  taper_dans_chaque_champ_de_scene(*scene, [](Banc&, Appli&, HoteBanc&, const ChampDeScene& c, const std::string& ou) {
    const int lignes = verifier_lignes_sous_champs_de_la_trame(ou);
    if (c.date) {
      EXPECT_EQ(lignes, 1) << ou << "aucune ligne sous le champ de date";
    }
  });
}

// Nothing of the page over a question: with a text that does not read typed in a field (every
// single-line field of the scene, in both sizes), each question that can come over that typing
// (the window's close, the dossier's close) leaves the field's red line, and whatever else the
// page draws, under its dimming in every frame it is up, from the first one; cancelled, the line
// is back as it was, over nothing.
TEST_P(RienCoupe, RienDeLaPageSurUneQuestion) {
  const Scene* scene = scene_nommee(GetParam());
  ASSERT_NE(scene, nullptr);
  taper_dans_chaque_champ_de_scene(*scene, [&](Banc& banc, Appli& appli, HoteBanc& hote, const ChampDeScene& c,
                                               const std::string& ou) {
    const int lignes = verifier_lignes_sous_champs_de_la_trame(ou);
    const std::vector<ImRect> places = lignes_sous_champs_de_la_trame();
    struct Demande {
      const char* nom;
      bool dossier;  // asked of an open dossier
      std::function<void()> demander;
    };
    const Demande demandes[] = {
        {"la fermeture de la fenêtre", false, [&] { hote.fermeture_a_la_prochaine = true; }},
        {"la fermeture du dossier", true, [&] { demander_action(appli, ActionDossier::FermerDossier); }},
    };
    for (const Demande& d : demandes) {
      if (hote.fermee || appli.confirmation || (d.dossier && !appli.dossier_ouvert)) return;
      const std::string quoi = ou + d.nom + " : ";
      d.demander();
      int trames_de_la_question = 0;
      std::vector<ImRect> sous_la_question;
      trames_d_une_saisie_de_scene(banc, appli, hote, [&] {
        const ImGuiWindow* question = ImGui::FindWindowByName("##confirmation");
        if (question == nullptr || !question->Active) return;
        ++trames_de_la_question;
        for (const Defaut& f : verifier_rien_sur_la_question(*ImGui::GetDrawData(), scene->nom, question))
          ADD_FAILURE() << quoi << decrire(f);
        sous_la_question = lignes_sous_champs_de_la_trame();
      });
      // (Nothing unsaved nor typed: the window or the dossier closes without a question.)
      if (!appli.confirmation) continue;
      EXPECT_GT(trames_de_la_question, 0) << quoi << "aucune question dessinée";
      // The page as it was under the dimming, the question up: its lines where they were, which the
      // question moved nowhere.
      EXPECT_EQ(sous_la_question.size(), places.size()) << quoi << "les lignes de la page changent sous la question";
      for (std::size_t k = 0; k < std::min(sous_la_question.size(), places.size()); ++k) {
        EXPECT_TRUE(sous_la_question[k].Min.x == places[k].Min.x && sous_la_question[k].Min.y == places[k].Min.y)
            << quoi << "la ligne bouge sous la question";
      }
      banc.appuyer(GLFW_KEY_ESCAPE);
      trames_d_une_saisie_de_scene(banc, appli, hote);
      ASSERT_FALSE(appli.confirmation) << quoi << "Échap n'annule pas la question";
      EXPECT_EQ(verifier_lignes_sous_champs_de_la_trame(quoi), lignes)
          << quoi << "la ligne sous « " << c.nom << " » ne revient pas comme avant la question";
    }
  });
}

// Where a draw list of the last frame comes in its draw data (-1: not drawn): the list of the
// window named `nom`, or of the first window whose name begins so.
int rang_dans_le_dessin(std::string_view nom, bool debut = false) {
  const ImDrawData& donnees = *ImGui::GetDrawData();
  for (int n = 0; n < donnees.CmdListsCount; ++n) {
    for (const ImGuiWindow* w : ImGui::GetCurrentContext()->Windows) {
      const std::string_view nom_w(w->Name);
      if (w->DrawList == donnees.CmdLists[n] && (debut ? nom_w.starts_with(nom) : nom_w == nom)) return n;
    }
  }
  return -1;
}

// A red line goes under what holds over its field, and over what does not: a field of the page
// under a question shows it under the question's dimming, a field of the question in front of
// the question; under a drop-down list open over it.
TEST(LigneSousChamp, SousCeQuiTientLeClavierParDessus) {
  Banc banc(false, ImVec2(980.f, 640.f));
  char page[16] = "31/02/2026", question[16] = "31/02/2026";
  const auto champ = [](const char* id, char* texte) {
    ImGui::SetNextItemWidth(200.f);
    ImGui::InputText(id, texte, 16);
    ligne_sous_champ("Cette date n'existe pas");
  };
  for (int i = 0; i < 3; ++i) {
    banc.trame([&] {
      dessiner_dans_fenetre("##page", [&] { champ("##date-page", page); });
      FenetreModale fenetre("##essai-question", 400.f, "Question");
      champ("##date-question", question);
    });
  }
  const ImGuiWindow* modale = ImGui::FindWindowByName("##essai-question");
  ASSERT_NE(modale, nullptr);
  for (const Defaut& d : verifier_rien_sur_la_question(*ImGui::GetDrawData(), "essai", modale)) ADD_FAILURE() << decrire(d);
  const int voile = rang_dans_le_dessin("##essai-question##fond");
  const int fenetre = rang_dans_le_dessin("##essai-question");
  ASSERT_GE(voile, 0);
  ASSERT_GT(fenetre, voile);
  std::vector<int> lignes;
  for (const ImGuiWindow* w : ImGui::GetCurrentContext()->Windows) {
    if (w->Active && std::string_view(w->Name).starts_with("##forme-")) lignes.push_back(rang_dans_le_dessin(w->Name));
  }
  ASSERT_EQ(lignes.size(), 2u);
  std::sort(lignes.begin(), lignes.end());
  EXPECT_LT(lignes[0], voile) << "la ligne de la page passe sur le voile";
  EXPECT_GT(lignes[1], fenetre) << "la ligne de la question passe sous elle";

  // A drop-down list open over a field of the page: the list in front of the field's line.
  Banc liste(false, ImVec2(980.f, 640.f));
  const auto dessin = [&] {
    dessiner_dans_fenetre("##page-liste", [&] {
      ImGui::SetNextItemWidth(200.f);
      if (debut_liste("Choix", "Un")) {
        for (const char* l : {"Un", "Deux", "Trois", "Quatre", "Cinq", "Six"}) ligne_choix(l, false);
        fin_liste();
      }
      champ("##date-liste", page);
    });
  };
  for (int i = 0; i < 2; ++i) liste.trame(dessin);
  liste.activer(Banc::id({"##page-liste", "Choix"}));
  for (int i = 0; i < 3; ++i) liste.trame(dessin);
  ASSERT_EQ(ImGui::GetCurrentContext()->OpenPopupStack.Size, 1);
  const ImGuiWindow* ouverte = ImGui::GetCurrentContext()->OpenPopupStack[0].Window;
  ASSERT_NE(ouverte, nullptr);
  const int rang_liste = rang_dans_le_dessin(ouverte->Name);
  const int rang_ligne = rang_dans_le_dessin("##forme-", true);
  ASSERT_GE(rang_liste, 0);
  ASSERT_GE(rang_ligne, 0);
  EXPECT_LT(rang_ligne, rang_liste) << "la ligne du champ passe sur la liste ouverte";
}

// The hover texts of the page go under a question as its lines do: the one the keyboard's focus
// shows on a control of the page ("Année précédente" on "‹") and the one of the pointer resting on
// it are not drawn over the close's question, from the frame it appears in; once it is cancelled,
// the focus back on the control shows its hover text again.
TEST(InfobulleDeLaPage, PasSurUneQuestion) {
  for (const bool clavier : {true, false}) {
    SCOPED_TRACE(clavier ? "au clavier" : "au pointeur");
    Banc banc(false, ImVec2(1320.f, 980.f));
    dessiner_scene(banc, *scene_nommee("financeurs-infobulle"), JOUR, [&](Appli& appli, HoteBanc& hote) {
      // The hover text of the keyboard's focus, or the toolkit's of the pointer.
      const auto bulle = [&] {
        for (const ImGuiWindow* w : ImGui::GetCurrentContext()->Windows) {
          const bool infobulle = clavier ? std::string_view(w->Name) == kit_interne::NOM_INFOBULLE_CLAVIER
                                         : (w->Flags & ImGuiWindowFlags_Tooltip) != 0;
          if (infobulle && w->Active && !w->Hidden) return true;
        }
        return false;
      };
      if (!clavier) {
        const auto fleche = banc.rectangle_du_texte("‹");
        ASSERT_TRUE(fleche);
        // (The pointer comes from beside it: a pointer that only appears moves nothing.)
        banc.deplacer_souris(ImVec2(fleche->Min.x - 40.f, fleche->Max.y + 40.f));
        banc.trame_appli(appli, hote);
        banc.deplacer_souris(fleche->GetCenter());
        for (int n = 0; n < 60 && !bulle(); ++n) banc.trame_appli(appli, hote);
      }
      ASSERT_TRUE(bulle()) << "aucune infobulle sur « ‹ »";
      ASSERT_TRUE(banc.affiche("Année précédente"));
      // Something to keep: the close asks.
      appli.dossier.structure.commune = "Annecy";
      hote.fermeture_a_la_prochaine = true;
      int trames = 0;
      trames_d_une_saisie_de_scene(banc, appli, hote, [&] {
        const ImGuiWindow* question = ImGui::FindWindowByName("##confirmation");
        if (question == nullptr || !question->Active) return;
        ++trames;
        for (const Defaut& d : verifier_rien_sur_la_question(*ImGui::GetDrawData(), "financeurs-infobulle", question))
          ADD_FAILURE() << "trame " << trames << " de la question : " << decrire(d);
      });
      ASSERT_GT(trames, 0);
      if (!clavier) return;
      banc.appuyer(GLFW_KEY_ESCAPE);
      trames_d_une_saisie_de_scene(banc, appli, hote);
      ASSERT_FALSE(appli.confirmation);
      EXPECT_TRUE(banc.affiche("Année précédente")) << banc.texte();
    });
  }
}

INSTANTIATE_TEST_SUITE_P(Scenes, RienCoupe, ::testing::ValuesIn(noms_des_scenes()),
                         [](const auto& i) { return nom_de_test(i.param); });

}  // namespace test_rien_coupe
