#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include "app/ecrans/fiche.hpp"
#include "app/kit/clavier.hpp"
#include "app/kit/outils.hpp"
#include "noyau/suivi/fiche.hpp"
#include "tests/app/banc_ecrans.hpp"

namespace test_fiche_identite {

Date d(int32_t a, uint32_t m, uint32_t j) { return *Date::depuis_amj(a, m, j); }

TEST(FicheIdentite, LigneDEntete) {
  Personne p;
  p.id = 4;
  p.date_accueil = d(2026, 1, 5);
  EXPECT_EQ(texte_entete_fiche(p, d(2026, 6, 14)), "accueil le 05/01/2026 · en parcours");
  p.naissance = Naissance::complete(d(1957, 6, 15));
  EXPECT_EQ(texte_entete_fiche(p, d(2026, 6, 14)), "68 ans · accueil le 05/01/2026 · en parcours");
  EXPECT_EQ(texte_entete_fiche(p, d(2026, 6, 15)), "69 ans · accueil le 05/01/2026 · en parcours");
  p.date_sortie = d(2026, 9, 1);  // later than today: shown the same way
  EXPECT_EQ(texte_entete_fiche(p, d(2026, 6, 15)), "69 ans · accueil le 05/01/2026 · sortie le 01/09/2026");
  p.motif_sortie = MotifSortie::Demenagement;
  p.naissance = Naissance::annee_seule(1957);
  EXPECT_EQ(texte_entete_fiche(p, d(2026, 1, 2)), "69 ans · accueil le 05/01/2026 · sortie le 01/09/2026 (Déménagement)");
}

// The birth field of the card, typed in as a user types: a date or a year, by the rule of every
// date field.
TEST(FicheIdentite, SaisieDeLaNaissance) {
  Droits droits;
  droits.aujourdhui = d(2026, 6, 14);
  Banc banc;
  std::optional<Naissance> n;
  const auto trame = [&](int fois = 1) {
    for (int i = 0; i < fois; ++i) {
      banc.trame([&] {
        dessiner_dans_fenetre("##w", [&] {
          champ_naissance(4, n, droits);
          bouton("Après");
        });
      });
    }
  };
  const ImGuiID champ = Banc::id({"##w", "naissance", "personne-4", "##naissance"});
  const auto texte = [&] { return texte_du_champ(champ).value_or("(non dessiné)"); };
  const auto taper = [&](std::string_view t) {
    if (banc.id_actif() != champ) {
      banc.activer(champ);
      trame(2);
    }
    banc.appuyer(GLFW_KEY_A, /*ctrl=*/true);
    trame(2);
    if (t.empty()) banc.appuyer(GLFW_KEY_DELETE);
    else banc.frapper(t);
    trame(2);
  };
  struct Cas {
    const char* tape;
    std::optional<Naissance> avant;
    std::optional<Naissance> apres;
  };
  const auto n1957 = Naissance::annee_seule(1957);
  const auto date = Naissance::complete(d(1957, 6, 15));
  const Cas cas[] = {
      {"1957", {}, n1957},
      {" 15/06/1957 ", {}, date},
      {"1957-06-15", n1957, date},
      {"1899", n1957, n1957},  // out of range: drawn in red, nothing changes
      {"2027", n1957, n1957},
      {"31/02/1990", n1957, n1957},  // a date that does not exist, said so
      {"", n1957, std::nullopt},  // erasing clears
      {"  ", date, std::nullopt},
  };
  for (const Cas& c : cas) {
    n = c.avant;
    trame(2);
    taper(c.tape);
    EXPECT_EQ(n, c.apres) << c.tape;
    EXPECT_EQ(texte(), c.tape) << c.tape;
    // A text that does not read is a typing under way, the dossier's, with why it does not read.
    const SaisieEnCours* s = saisie_du_champ(champ);
    EXPECT_EQ(s != nullptr, c.apres == c.avant && c.avant.has_value()) << c.tape;
    if (s != nullptr) {
      EXPECT_TRUE(s->donnee) << c.tape;
      if (std::string_view(c.tape) == "31/02/1990") {
        EXPECT_EQ(s->raison, "cette date n'existe pas");
      }
    }
    banc.appuyer(GLFW_KEY_TAB);
    trame(2);
  }

  // Leaving the field while its text did not read brings back the stored birth, told.
  n = n1957;
  trame(2);
  (void)prendre_saisies_rejetees();
  taper("1899");
  banc.appuyer(GLFW_KEY_TAB);
  trame(2);
  EXPECT_EQ(texte(), "1957");
  EXPECT_EQ(n, n1957);
  EXPECT_EQ(message_saisies_rejetees(prendre_saisies_rejetees()),
            "Naissance : « 1899 » n'a pas été pris en compte (forme attendue : jj/mm/aaaa, ou l'année seule).");

  // The typed text is kept while the birth is the one it was typed for; a birth changed elsewhere
  // replaces it.
  taper("1957-06-15");
  EXPECT_EQ(texte(), "1957-06-15");
  n = n1957;
  trame(2);
  EXPECT_EQ(texte(), "1957");
  EXPECT_TRUE(banc.affiche("1957")) << banc.texte();
  EXPECT_FALSE(banc.affiche("1957-06-15")) << banc.texte();
}

TEST(FicheIdentite, EtatRemisAZeroQuandLaPersonneChange) {
  const Date auj = d(2026, 6, 15);
  Personne quatre;
  quatre.id = 4;
  Personne cinq;
  cinq.id = 5;
  EtatFiche etat;
  preparer_etat_fiche(etat, quatre, false, auj);
  EXPECT_EQ(etat.personne, 4u);
  etat.inscription_debut = d(2026, 1, 1);
  etat.courrier_texte = "brouillon";
  etat.orientation = Orientation{};
  etat.destinataire_a_recalculer = false;

  preparer_etat_fiche(etat, quatre, false, auj);  // same person: kept
  EXPECT_EQ(etat.courrier_texte, "brouillon");

  preparer_etat_fiche(etat, cinq, false, auj);
  EXPECT_EQ(etat.personne, 5u);
  EXPECT_EQ(etat.inscription_debut, auj);
  EXPECT_TRUE(etat.courrier_texte.empty());
  EXPECT_FALSE(etat.orientation);
  EXPECT_TRUE(etat.destinataire_a_recalculer);

  // A person being created starts afresh at every frame.
  Personne nouvelle;
  etat.courrier_texte = "x";
  preparer_etat_fiche(etat, nouvelle, true, auj);
  EXPECT_EQ(etat.personne, 0u);
  EXPECT_TRUE(etat.courrier_texte.empty());
  etat.courrier_texte = "x";
  preparer_etat_fiche(etat, nouvelle, true, auj);
  EXPECT_TRUE(etat.courrier_texte.empty());
}

// ---- Drawn in the application -----------------------------------------------------------

class FicheAppli : public BancEcrans {
 protected:
  void SetUp() override {
    BancEcrans::SetUp();
    Dossier dossier;
    Personne jeanne;
    jeanne.id = 3;
    jeanne.code = "B-0003";
    jeanne.prenom = "Jeanne";
    jeanne.nom = "Martin";
    jeanne.date_accueil = d(2026, 1, 5);
    Personne paul = jeanne;
    paul.id = 7;
    paul.code = "B-0007";
    paul.prenom = "Paul";
    paul.nom = "Durand";
    dossier.personnes = {jeanne, paul};
    dossier.bilans.push_back(Bilan{1, 3, TypeBilan::Initial, d(2026, 1, 10), "", {}});
    dossier.bilans.push_back(Bilan{2, 7, TypeBilan::Initial, d(2026, 1, 11), "", {}});
    dossier.programmes.push_back(Programme{5, "Marche nordique", "", "", "", true});
    dossier.inscriptions.push_back(Inscription{1, 3, 5, d(2026, 1, 12), {}, {}});
    dossier.inscriptions.push_back(Inscription{2, 7, 5, d(2026, 1, 12), {}, {}});
    dossier.seances.push_back(Seance{1, 5, d(2026, 2, 3), {3, 7}});
    dossier.orientations.push_back(Orientation{1, 3, d(2026, 2, 1), TypeOrientation::Club, "Club de marche", {}});
    dossier.prescriptions.push_back(Prescription{1, 3, 9, d(2026, 1, 2), d(2026, 7, 2)});
    const fs::path p = racine / "Centre.kvld";
    poser_dossier(p, dossier, cle_essai("code-du-centre"));
    ouvrir(p, "code-du-centre");
  }

  Chemin grille(uint32_t personne) const {
    const std::string p = "personne-" + std::to_string(personne);
    return centre() / "identite" / p / "grille";
  }
};

TEST_F(FicheAppli, AjouterUnePersonne) {
  appliquer_navigation(appli, Aller{Aller::NouvellePersonne{}});
  trame();
  ASSERT_TRUE(banc.affiche("Nouvelle personne"));
  saisir(grille(0) / "##prenom", "Léa");
  saisir(grille(0) / "##nom", "Dupont");
  banc.activer(grille(0) / "##code");
  trame(2);
  banc.appuyer(GLFW_KEY_A, true);
  trame();
  banc.taper("   ");
  trame();
  cliquer(centre() / "Ajouter au suivi");
  ASSERT_TRUE(appli.avis);
  EXPECT_EQ(appli.avis->texte, "L'identifiant est vide.");
  ASSERT_TRUE(appli.personne_nouvelle);  // everything typed is kept
  EXPECT_EQ(appli.personne_nouvelle->prenom, "Léa");
  EXPECT_EQ(appli.personne_nouvelle->code, "   ");
  EXPECT_EQ(appli.dossier.personnes.size(), 2u);

  appli.personne_nouvelle->code = " B-0008 ";
  trame();
  cliquer(centre() / "Ajouter au suivi");
  ASSERT_EQ(appli.dossier.personnes.size(), 3u);
  const Personne& ajoutee = appli.dossier.personnes.back();
  EXPECT_EQ(ajoutee.id, 8u);           // the largest id plus one
  EXPECT_EQ(ajoutee.code, " B-0008 ");  // as typed
  EXPECT_EQ(ajoutee.nom, "Dupont");
  EXPECT_FALSE(appli.personne_nouvelle);
  EXPECT_EQ(appli.ecran, Ecran::Fiche);
  EXPECT_EQ(appli.personne_choisie, 8u);
  EXPECT_EQ(appli.avis->texte, "Léa Dupont est ajouté(e) au suivi.");

  // "Annuler" drops the person being created; the next one starts afresh.
  appliquer_navigation(appli, Aller{Aller::NouvellePersonne{}});
  trame();
  saisir(grille(0) / "##prenom", "Zoé");
  cliquer(centre() / "Annuler");
  EXPECT_EQ(appli.ecran, Ecran::Beneficiaires);
  EXPECT_FALSE(appli.personne_nouvelle);
  appliquer_navigation(appli, Aller{Aller::NouvellePersonne{}});
  EXPECT_TRUE(appli.personne_nouvelle->prenom.empty());
}

TEST_F(FicheAppli, ModifierLIdentite) {
  appliquer_navigation(appli, Aller{Aller::Fiche{3}});
  trame();
  EXPECT_TRUE(banc.affiche("accueil le 05/01/2026 · en parcours"));
  saisir(grille(3) / "##nom", "Martin-Roux");
  EXPECT_EQ(appli.dossier.personnes[0].nom, "Martin-Roux");  // in the dossier at once

  const Chemin naissance = grille(3) / "naissance" / "personne-3" / "##naissance";
  saisir(naissance, "1957");
  ASSERT_TRUE(appli.dossier.personnes[0].naissance);
  EXPECT_EQ(*appli.dossier.personnes[0].naissance, Naissance::annee_seule(1957));
  trame();
  EXPECT_TRUE(banc.affiche("69 ans · accueil le 05/01/2026"));

  // A year out of range is refused: the birth goes back at once to where the typing started, here
  // the year confirmed by Return, and leaving the field shows it again.
  banc.appuyer(GLFW_KEY_BACKSPACE);
  trame();
  banc.taper("9");
  trame();  // 1959 is accepted
  banc.appuyer(GLFW_KEY_ENTER);
  trame();
  banc.activer(naissance);
  trame(2);
  banc.appuyer(GLFW_KEY_A, true);
  trame();
  banc.taper("18");
  trame();
  ASSERT_TRUE(appli.dossier.personnes[0].naissance);
  EXPECT_EQ(*appli.dossier.personnes[0].naissance, Naissance::annee_seule(1959)) << "« 18 » n'est pas une naissance";
  banc.taper("99");
  trame();
  ASSERT_TRUE(appli.dossier.personnes[0].naissance);
  EXPECT_EQ(*appli.dossier.personnes[0].naissance, Naissance::annee_seule(1959));
  cliquer(centre() / "Bilans");  // the field loses the focus; the request leaves the card
  EXPECT_EQ(appli.ecran, Ecran::Bilans);
  appli.ecran = Ecran::Fiche;
  trame();
  EXPECT_TRUE(banc.affiche("Naissance\t1959"));
  EXPECT_TRUE(banc.affiche("Naissance : « 1899 » n'a pas été pris en compte"));
}

TEST_F(FicheAppli, AccueilSexeEtNaissanceEffacee) {
  appliquer_navigation(appli, Aller{Aller::Fiche{3}});
  trame();
  const Personne& jeanne = appli.dossier.personnes[0];

  // Erasing the intake date leaves it as it was; a date typed replaces it once its typing ends
  // (the header says the intake date: never a date on its way, "12/01/2" being the year 2).
  const Chemin accueil = grille(3) / "accueil" / 3 / "champ-date" / "##date";
  banc.activer(accueil);
  trame(2);
  banc.appuyer(GLFW_KEY_A, true);
  trame();
  banc.appuyer(GLFW_KEY_BACKSPACE);
  trame(2);
  EXPECT_EQ(jeanne.date_accueil, d(2026, 1, 5));
  banc.taper("12/01/2");
  trame(2);
  EXPECT_EQ(jeanne.date_accueil, d(2026, 1, 5));
  EXPECT_TRUE(banc.affiche("accueil le 05/01/2026"));
  banc.taper("026");
  trame(2);
  EXPECT_EQ(jeanne.date_accueil, d(2026, 1, 5));
  banc.appuyer(GLFW_KEY_ENTER);
  trame(2);
  EXPECT_EQ(jeanne.date_accueil, d(2026, 1, 12));
  EXPECT_TRUE(banc.affiche("accueil le 12/01/2026"));

  // The sex from its list, then back to none with the empty entry.
  const Chemin sexe = grille(3) / "sexe" / "personne-3" / "##choix";
  cliquer(sexe);
  trame();
  cliquer(fenetre("##Combo_00") / 0 / "Femme");
  EXPECT_EQ(jeanne.sexe, Sexe::Femme);
  cliquer(sexe);
  trame();
  cliquer(fenetre("##Combo_00") / "\u2014");
  EXPECT_FALSE(jeanne.sexe);

  // A birth erased takes the age out of the header line.
  appli.dossier.personnes[0].naissance = Naissance::annee_seule(1957);
  trame();
  EXPECT_TRUE(banc.affiche("69 ans · accueil le"));
  const Chemin naissance = grille(3) / "naissance" / "personne-3" / "##naissance";
  banc.activer(naissance);
  trame(2);
  banc.appuyer(GLFW_KEY_A, true);
  trame();
  banc.appuyer(GLFW_KEY_BACKSPACE);
  trame(2);
  EXPECT_FALSE(jeanne.naissance);
  EXPECT_FALSE(banc.affiche("ans · accueil le"));
}

TEST_F(FicheAppli, SupprimerAvecConfirmation) {
  appliquer_navigation(appli, Aller{Aller::Fiche{3}});
  trame();
  cliquer(centre() / "Supprimer cette personne et toutes ses données");
  ASSERT_EQ(appli.confirmation, Confirmation::SupprimerPersonne);
  EXPECT_EQ(appli.cible_confirmation, 3u);
  EXPECT_EQ(appli.dossier.personnes.size(), 2u);  // nothing removed before the answer
  trame();
  cliquer(fenetre("##confirmation") / "Supprimer");
  EXPECT_FALSE(appli.confirmation);
  ASSERT_EQ(appli.dossier.personnes.size(), 1u);
  EXPECT_EQ(appli.dossier.personnes[0].id, 7u);
  EXPECT_EQ(appli.dossier.bilans.size(), 1u);
  EXPECT_EQ(appli.dossier.inscriptions.size(), 1u);
  EXPECT_TRUE(appli.dossier.orientations.empty());
  EXPECT_TRUE(appli.dossier.prescriptions.empty());
  EXPECT_EQ(appli.dossier.seances[0].presents, (std::vector<uint32_t>{7}));
  EXPECT_EQ(appli.ecran, Ecran::Beneficiaires);
  EXPECT_EQ(appli.avis->texte, "Jeanne Martin a été retiré(e) du suivi avec toutes ses données.");
  EXPECT_FALSE(appli.etat_fiche.personne);  // the card's state went with the person
}

TEST_F(FicheAppli, LaPremiereTrameMontreLaGrilleDIdentiteEntiere) {
  // A card opened from the list: the toolkit sizes the identity grid from the frames after
  // its first one; the window draws them at once, so the card the user sees has its widths.
  appli.ecran = Ecran::Beneficiaires;
  trame(2);
  const auto nom = banc.rectangle_du_texte("Paul Durand");
  ASSERT_TRUE(nom) << banc.texte();
  banc.cliquer_en(nom->GetCenter());  // pressed at the next frame, released at the one after
  trame();
  trames_d_une_entree();  // the frames of the release, where the card opens
  ASSERT_EQ(appli.ecran, Ecran::Fiche);
  for (const char* libelle : {"Prénom", "Identifiant", "Date d'accueil", "Origine"}) {
    EXPECT_TRUE(banc.affiche(libelle)) << libelle << "\n" << banc.texte();
  }
  EXPECT_TRUE(banc.affiche("Prénom\tPaul\tNom\tDurand")) << banc.texte();
}

TEST_F(FicheAppli, UneNaissanceIllisibleEstNommeeQuandLaPersonneEstAjouteeSansElle) {
  appliquer_navigation(appli, Aller{Aller::NouvellePersonne{}});
  trame();
  saisir(grille(0) / "##prenom", "Léa");
  saisir(grille(0) / "##nom", "Dupont");
  saisir(grille(0) / "naissance" / "personne-0" / "##naissance", "31/02/1957");
  trame();
  EXPECT_TRUE(banc.affiche("Cette date n'existe pas")) << banc.texte();
  // The click on the button leaves the field (its text goes back) then adds the person.
  cliquer_sur("Ajouter au suivi");
  ASSERT_EQ(appli.dossier.personnes.size(), 3u) << banc.texte();
  EXPECT_FALSE(appli.dossier.personnes.back().naissance);
  ASSERT_TRUE(appli.avis);
  EXPECT_EQ(appli.avis->texte,
            "Léa Dupont est ajouté(e) au suivi. Naissance : « 31/02/1957 » n'a pas été pris en compte (cette "
            "date n'existe pas).");

  // On an existing card, leaving the field says so at once.
  appliquer_navigation(appli, Aller{Aller::Fiche{3}});
  trame();
  saisir(grille(3) / "naissance" / "personne-3" / "##naissance", "2027");
  banc.appuyer(GLFW_KEY_ENTER);
  trame(2);
  ASSERT_TRUE(appli.avis);
  EXPECT_EQ(appli.avis->genre, Avis::Erreur);
  EXPECT_EQ(appli.avis->texte,
            "Naissance : « 2027 » n'a pas été pris en compte (forme attendue : jj/mm/aaaa, ou l'année seule).");
  EXPECT_FALSE(appli.dossier.personnes[0].naissance);
}

// The record of that name and role in the tree published last.
uint32_t noeud_nomme(std::string_view nom, RoleAccessible role) {
  const ArbreAccessible& a = arbre_publie();
  for (const NoeudAccessible& n : a.noeuds()) {
    if (n.role == role && a.nom(n) == nom) return n.id;
  }
  return 0;
}

// A new person's exit typed before the intake and not left, then "Ajouter au suivi" pressed at
// once, by a reader (the keyboard's focus staying in the field) or by one click (whose press ends
// the typing, and whose refusal shows under the field and moves the button down before the
// release): refused with its message at the first press, the date typed kept, nothing added; never
// the person added with a date nobody typed.
TEST_F(FicheAppli, UneSortieAvantLAccueilEstRefuseeAuPremierAppui) {
  activer_accessibilite(true);
  for (const bool lecteur : {true, false}) {
    SCOPED_TRACE(lecteur ? "pressé par un lecteur" : "un clic");
    appli.avis.reset();
    appliquer_navigation(appli, Aller{Aller::NouvellePersonne{}});
    trame(2);
    saisir(grille(0) / "##code", "B-0100");
    cliquer_sur("La personne a quitté le parcours");
    const uint32_t champ = noeud_nomme("Date de sortie", RoleAccessible::ChampTexte);
    ASSERT_NE(champ, 0u) << banc.texte();
    banc.activer(champ);
    trame(2);
    banc.appuyer(GLFW_KEY_A, true);
    trame();
    banc.taper("01/01/2020");
    trame();
    ASSERT_EQ(controle_focalise(), champ);
    if (lecteur) {
      ASSERT_TRUE(demander_action(noeud_nomme("Ajouter au suivi", RoleAccessible::Bouton), GenreAction::Appuyer));
      trames_d_une_entree();
    } else {
      cliquer_sur("Ajouter au suivi");
    }
    EXPECT_EQ(appli.dossier.personnes.size(), 2u);
    ASSERT_TRUE(appli.avis) << banc.texte();
    EXPECT_EQ(appli.avis->texte, MESSAGE_SORTIE_AVANT_ACCUEIL);
    ASSERT_TRUE(appli.personne_nouvelle);
    EXPECT_EQ(appli.personne_nouvelle->date_sortie, Date::depuis_amj(2020, 1, 1));
    appli.personne_nouvelle.reset();
  }
  activer_accessibilite(false);
}

}  // namespace test_fiche_identite
