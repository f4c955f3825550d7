"""A keyboard-only walk through the real window, on an AZERTY keyboard.

Run by scripts/clavier-fenetre under a virtual X server whose layout is French (AZERTY) and
which does not repeat held keys, in a private D-Bus session with its accessibility bus, while
the program runs. Every step is made of key presses typed by xdotool as a person types (each
press, then its release a moment later, within one call), on the keys of the layout: no
pointer, and no request through the accessibility bus. The bus is only read, to know which
control has the focus after each Tab (as a sighted person sees the focus ring) and what a
field shows. Each step waits for what it expects (a focus, a field's text, the window's title, a
colour of the screen) and is checked in the dossier file (the program's own reading of it,
`outil-dossier lire`), in the window's title or on the screen, and leaves a picture of the
screen in the output folder.
  parcours_clavier.py <outil-dossier> <dossier file the save dialog answers> <output folder>
Exit status 0 when every step holds; the first failure is printed and ends the walk.
"""

import json
import os
import subprocess
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import GLib  # noqa: E402
import pyatspi  # noqa: E402

sys.dont_write_bytecode = True  # nothing written beside the sources
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
# The bus served, waits, the accessibility switch and the program on the bus: shared with the
# screen reader's walk.
from lecteur_ecran import Echec, Saute, application, attendre, statut_accessibilite  # noqa: E402
# Commands run while the bus is served, keys on the layout, held within one call.
import harnais  # noqa: E402
from harnais import executer  # noqa: E402

# Typed on the AZERTY layout: "é" is a key of its own there.
CODE = "clé-Azerty-2026"
ICI = os.path.dirname(os.path.abspath(__file__))


focus = [None]  # (role, name) of the control that last took the focus


# ---- Keys, as a person types them ---------------------------------------------------------

# How long a step may take on a loaded machine: a bound, not a pause.
ATTENTE = 60.0


def taper(texte, champ=None, attendu=None):
    """Text typed on the layout's keys, 120 ms a character (pressed, released 60 ms later); with
    `champ` (a field whose text can be read), waits until it shows `attendu`."""
    noter("tapé : %s" % ("*" * len(texte) if texte == CODE else texte))
    harnais.taper(texte, delai=120)
    if champ is not None:
        attendre(lambda: texte_de(champ) == attendu,
                 lambda: "« %s » dans le champ (lu : « %s »)" % (attendu, texte_de(champ)), delai=ATTENTE)


def touches(*noms, focus_bouge=False):
    """Keys by name, 150 ms a key (pressed, released 75 ms later). `focus_bouge`: they move the
    focus, which the next look waits for."""
    noter("touches : %s" % " ".join(noms))
    if focus_bouge:
        focus[0] = None
    harnais.touches(*noms, delai=150)


def texte_de(o):
    return o.queryText().getText(0, -1)


def focalise(racine):
    """The control that has the focus, read in the tree (when no focus event told it)."""
    pile = [racine]
    while pile:
        o = pile.pop()
        try:
            if o.getState().contains(pyatspi.STATE_FOCUSED):
                return (o.getRoleName(), o.name)
            pile.extend(c for c in (o.getChildAtIndex(i) for i in range(o.childCount)) if c is not None)
        except GLib.Error:
            pass
    return None


def noter(texte):
    """The walk's transcript (parcours.txt in the output folder)."""
    with open(os.path.join(sortie_du_parcours[0], "parcours.txt"), "a", encoding="utf-8") as f:
        f.write("%8.2f  %s\n" % (time.monotonic() - debut_du_parcours, texte))


def tab_jusqua(role, nom, maximum=40):
    """Tab until the control `nom` of role `role` has the focus. After each key that moves the
    focus, waits for the focus event (on a loaded machine the frame that moves it comes late);
    without one, the tree tells."""
    noter("Tab jusqu'à %s « %s »" % (role, nom))
    for i in range(maximum + 1):
        if focus[0] is None:
            try:
                attendre(lambda: focus[0] is not None, "", delai=ATTENTE / 2)
                noter("    focus : %r" % (focus[0],))
            except Echec:
                focus[0] = focalise(fenetre_accessible[0])
                noter("    focus lu dans l'arbre : %r" % (focus[0],))
        else:
            noter("    focus : %r" % (focus[0],))
        if focus[0] == (role, nom):
            return
        if i == maximum:
            break
        touches("Tab", focus_bouge=True)
    raise Echec("« %s » (%s) jamais atteint par Tab ; focus sur %r" % (nom, role, focus[0]))


fenetre_accessible = [None]
sortie_du_parcours = [None]
debut_du_parcours = time.monotonic()


# ---- What is checked ----------------------------------------------------------------------

class Fenetre:
    def __init__(self, sortie):
        self.sortie = sortie
        self.id = harnais.fenetre_x()
        self.images = 0

    def titre(self):
        ligne = executer("xprop", "-id", self.id, "_NET_WM_NAME")
        return ligne.split("=", 1)[1].strip().strip('"') if "=" in ligne else ""

    def attendre_titre(self, voulu, delai=30.0):
        attendre(lambda: self.titre() == voulu, lambda: "le titre « %s » (lu : « %s »)" % (voulu, self.titre()),
                 delai=delai)

    def pixel(self, x, y):
        brute = os.path.join(self.sortie, "ecran.xwd")
        with open(brute, "wb") as f:
            subprocess.run(["xwd", "-root", "-silent"], stdout=f, check=True)
        return executer("/usr/bin/python3", os.path.join(ICI, "image_xwd.py"), "pixel", brute, str(x), str(y)).strip()

    def image(self, nom):
        """A picture of the screen, to be looked at; the colour at a few places, to be checked."""
        self.images += 1
        brute = os.path.join(self.sortie, "ecran.xwd")
        with open(brute, "wb") as f:
            subprocess.run(["xwd", "-root", "-silent"], stdout=f, check=True)
        executer("/usr/bin/python3", os.path.join(ICI, "image_xwd.py"), "png", brute,
                 os.path.join(self.sortie, "%02d-%s.png" % (self.images, nom)))
        return brute


class Dossier:
    def __init__(self, outil, chemin, sortie):
        self.outil, self.chemin, self.json = outil, chemin, os.path.join(sortie, "dossier.json")

    def lire(self):
        executer(self.outil, "lire", self.chemin, CODE, self.json)
        with open(self.json, encoding="utf-8") as f:
            return json.load(f)


def trouver_role(racine, role):
    pile = [racine]
    while pile:
        o = pile.pop()
        if o.getRoleName() == role:
            return o
        pile.extend(c for c in (o.getChildAtIndex(i) for i in range(o.childCount)) if c is not None)
    return None


def trouver(racine, role, nom):
    pile = [racine]
    while pile:
        o = pile.pop()
        if o.getRoleName() == role and o.name == nom:
            return o
        pile.extend(c for c in (o.getChildAtIndex(i) for i in range(o.childCount)) if c is not None)
    return None


def main():
    outil, chemin_dossier, sortie = sys.argv[1], sys.argv[2], sys.argv[3]
    sortie_du_parcours[0] = sortie

    def sur_focus(e):
        if e.detail1 == 1:
            try:
                focus[0] = (e.source.getRoleName(), e.source.name)
            except GLib.Error:
                pass

    pyatspi.Registry.registerEventListener(sur_focus, "object:state-changed:focused")
    statut_accessibilite(True)
    # Generous waits: on a loaded machine the program takes its time to start, and the code's
    # derivation (made to be slow) more.
    app = attendre(application, "le programme sur le bus", delai=60.0)
    fen_accessible = attendre(lambda: app.getChildAtIndex(0) if app.childCount else None, "la fenêtre")
    fenetre_accessible[0] = fen_accessible
    fenetre = Fenetre(sortie)
    executer("xdotool", "windowfocus", "--sync", fenetre.id)
    fenetre.attendre_titre("Dozar Kavel — Aucun dossier ouvert")
    dossier = Dossier(outil, chemin_dossier, sortie)

    # 1. A dossier created: the structure's name typed, all of it selected with Ctrl+A (the A
    #    of the AZERTY keyboard, where a US keyboard has its Q) and typed over, the last
    #    character undone with Ctrl+Z (where US has W), more typed and erased by nine Backspace
    #    presses in a burst (each press and release within a frame: none may be lost), the code
    #    typed twice, Enter.
    # The opening screen's first field has the focus from the start.
    cible = ("entry", "Nom de la structure")
    focus[0] = attendre(lambda: focalise(fen_accessible) == cible and cible, "le focus sur le nom, au départ",
                        delai=ATTENTE)
    nom = trouver(fen_accessible, *cible)
    taper("Ancien nom", nom, "Ancien nom")
    touches("ctrl+a")
    taper("Maison du Lacs", nom, "Maison du Lacs")
    touches("ctrl+z")
    attendre(lambda: texte_de(nom) == "Maison du Lac", lambda: "Ctrl+Z (lu : « %s »)" % texte_de(nom), delai=ATTENTE)
    taper(" des Pins", nom, "Maison du Lac des Pins")
    noter("touches : 9 × BackSpace en rafale")
    harnais.touches(*(["BackSpace"] * 9), delai=2)
    attendre(lambda: texte_de(nom) == "Maison du Lac", lambda: "neuf retours arrière (lu : « %s »)" % texte_de(nom),
             delai=ATTENTE)
    tab_jusqua("password text", "Code de la structure", maximum=1)
    taper(CODE)
    tab_jusqua("password text", "Code, une seconde fois", maximum=1)
    taper(CODE)
    fenetre.image("formulaire-rempli")
    touches("Return")
    fenetre.attendre_titre("Dozar Kavel — " + os.path.basename(chemin_dossier), delai=120.0)
    attendre(lambda: os.path.exists(chemin_dossier), "le fichier du dossier")
    d = dossier.lire()
    if d["structure"]["nom"] != "Maison du Lac":
        raise Echec("nom de la structure : « %s » au lieu de « Maison du Lac »" % d["structure"]["nom"])
    fenetre.image("dossier-cree")
    print("1. dossier créé au clavier AZERTY : « %s » (Ctrl+A et Ctrl+Z par leur lettre, neuf retours "
          "arrière rapides)" % d["structure"]["nom"])

    # 2. A person added: the button by Tab, the first name and the name typed, added by Enter.
    tab_jusqua("push button", "Ajouter une personne")
    touches("Return", focus_bouge=True)
    tab_jusqua("entry", "Prénom")
    taper("Albane", trouver(fen_accessible, "entry", "Prénom"), "Albane")
    tab_jusqua("entry", "Nom", maximum=3)
    taper("Quérel", trouver(fen_accessible, "entry", "Nom"), "Quérel")
    tab_jusqua("push button", "Ajouter au suivi", maximum=80)
    touches("Return", focus_bouge=True)
    nom_fichier = os.path.basename(chemin_dossier)
    titre_modifie = "Dozar Kavel — %s \u2022" % nom_fichier
    fenetre.attendre_titre(titre_modifie)
    fenetre.image("personne-ajoutee")

    # 3. Saved with Ctrl+S (the S of the AZERTY keyboard): the title loses its marker, the file
    #    holds the person.
    touches("ctrl+s")
    fenetre.attendre_titre("Dozar Kavel — " + nom_fichier)
    personnes = [(p.get("prenom"), p.get("nom")) for p in dossier.lire()["personnes"]]
    if ("Albane", "Quérel") not in personnes:
        raise Echec("la personne n'est pas dans le dossier enregistré : %r" % personnes)
    print("2-3. personne ajoutée au clavier et enregistrée par Ctrl+S")

    # 4. A health box of her card ticked with Space, saved.
    try:
        tab_jusqua("check box", "Diabète", maximum=120)
    except Echec:
        # The card is not on the screen: the list of persons, then her name.
        tab_jusqua("list item", "Bénéficiaires", maximum=120)
        touches("Return", focus_bouge=True)
        tab_jusqua("link", "Albane Quérel", maximum=120)
        touches("Return", focus_bouge=True)
        tab_jusqua("check box", "Diabète", maximum=120)
    touches("space")
    fenetre.attendre_titre(titre_modifie)
    touches("ctrl+s")
    fenetre.attendre_titre("Dozar Kavel — " + nom_fichier)
    albane = [p for p in dossier.lire()["personnes"] if p.get("prenom") == "Albane"][0]
    if "diabete" not in json.dumps(albane).lower():
        raise Echec("la case « Diabète » n'est pas dans le dossier : %r" % albane)
    fenetre.image("case-cochee")
    print("4. case « Diabète » cochée à la barre d'espace, enregistrée")

    # 5. A confirmation opened from the keyboard (the removal of the person) and closed with
    #    Escape: the window dims behind it, then comes back as it was; nothing is removed.
    avant = fenetre.pixel(100, 800)
    tab_jusqua("push button", "Supprimer cette personne et toutes ses données", maximum=120)
    touches("Return")
    attendre(lambda: trouver_role(fen_accessible, "dialog"), "la fenêtre de confirmation")
    attendre(lambda: fenetre.pixel(100, 800) != avant, "le fond assombri derrière la confirmation")
    fenetre.image("confirmation")
    touches("Escape")
    attendre(lambda: trouver_role(fen_accessible, "dialog") is None, "la confirmation fermée par Échap")
    attendre(lambda: fenetre.pixel(100, 800) == avant, "le fond revenu après la confirmation")
    fenetre.image("confirmation-fermee")
    if fenetre.titre() != "Dozar Kavel — " + nom_fichier:
        raise Echec("le dossier a changé après Échap : titre « %s »" % fenetre.titre())
    if not [p for p in dossier.lire()["personnes"] if p.get("prenom") == "Albane"]:
        raise Echec("la personne a disparu du dossier")
    print("5. confirmation ouverte au clavier puis fermée par Échap, rien de retiré")

if __name__ == "__main__":
    try:
        main()
    except Saute as e:
        print("%s : parcours au clavier sauté." % e)
        sys.exit(77)
    except Echec as e:
        print("échec : %s" % e)
        sys.exit(1)
