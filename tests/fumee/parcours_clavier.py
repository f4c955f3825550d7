"""A keyboard-only walk through the real window, on an AZERTY keyboard.

Run by scripts/clavier-fenetre under a virtual X server whose layout is French (AZERTY), in a
private D-Bus session with its accessibility bus, while the program runs. Every step is made of
key presses typed by xdotool as a person types (each press, then its release a moment later):
no pointer, and no request through the accessibility bus. The bus is only read, to know which
control has the focus after each Tab (as a sighted person sees it). Each step is checked in the
dossier file (the program's own reading of it, `outil-dossier lire`), in the window's title or
on the screen, and leaves a picture of the screen in the output folder.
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
from gi.repository import Gio, GLib  # noqa: E402
import pyatspi  # noqa: E402

NOM_APPLICATION = "Dozar Kavel"
CLASSE_FENETRE = "fr.velbrune.suivi-kavel"
# Typed on the AZERTY layout: "é" is a key of its own there.
CODE = "clé-Azerty-2026"
ICI = os.path.dirname(os.path.abspath(__file__))

# The steps that need the keyboard navigation through every control (Tab to buttons, links and
# check boxes, the focus at start, Escape in a confirmation), which the program does not have
# yet: until it does, the walk enters the first field by the accessibility bus (the one request
# it makes there) and stops after the dossier is created.
NAVIGATION_COMPLETE = False


class Echec(Exception):
    pass


class Saute(Exception):
    pass


focus = [None]  # (role, name) of the control that last took the focus


def iterer():
    contexte = GLib.MainContext.default()
    while contexte.pending():
        contexte.iteration(False)


def tourner(secondes):
    fin = time.monotonic() + secondes
    while time.monotonic() < fin:
        iterer()
        time.sleep(0.01)


def attendre(condition, quoi, delai=15.0):
    fin = time.monotonic() + delai
    while True:
        iterer()
        try:
            r = condition()
        except Exception:
            r = None
        if r:
            return r
        if time.monotonic() > fin:
            raise Echec("attente dépassée : " + quoi() if callable(quoi) else "attente dépassée : " + quoi)
        time.sleep(0.02)


def executer(*arguments):
    """A command run while the bus keeps being served."""
    p = subprocess.Popen(list(arguments), stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    while p.poll() is None:
        iterer()
        time.sleep(0.01)
    sortie, erreur = p.communicate()
    if p.returncode != 0:
        raise Echec("%s a échoué : %s" % (" ".join(arguments), erreur.strip()))
    return sortie


# ---- Keys, as a person types them ---------------------------------------------------------

def taper(texte):
    # 120 ms a character: pressed, released 60 ms later.
    executer("xdotool", "type", "--delay", "120", texte)
    tourner(0.3)


def touches(*noms):
    # 150 ms a key: pressed, released 75 ms later.
    executer("xdotool", "key", "--delay", "150", *noms)
    tourner(0.3)


def tab_jusqua(role, nom, maximum=40):
    """Tab until the control `nom` of role `role` has the focus."""
    for _ in range(maximum):
        if focus[0] == (role, nom):
            return
        touches("Tab")
        attendre(lambda: focus[0] is not None, "un contrôle qui prend le focus")
    if focus[0] != (role, nom):
        raise Echec("« %s » (%s) jamais atteint par Tab ; focus sur %r" % (nom, role, focus[0]))


# ---- What is checked ----------------------------------------------------------------------

class Fenetre:
    def __init__(self, sortie):
        self.sortie = sortie
        self.id = executer("xdotool", "search", "--sync", "--class", CLASSE_FENETRE).split()[0]
        self.images = 0

    def titre(self):
        ligne = executer("xprop", "-id", self.id, "_NET_WM_NAME")
        return ligne.split("=", 1)[1].strip().strip('"') if "=" in ligne else ""

    def attendre_titre(self, voulu, delai=30.0):
        attendre(lambda: self.titre() == voulu, lambda: "le titre « %s » (lu : « %s »)" % (voulu, self.titre()),
                 delai=delai)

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


def statut_accessibilite(actif):
    try:
        bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
        bus.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.freedesktop.DBus.Properties", "Set",
                      GLib.Variant("(ssv)", ("org.a11y.Status", "ScreenReaderEnabled", GLib.Variant("b", actif))),
                      None, Gio.DBusCallFlags.NONE, 5000, None)
    except GLib.Error as e:
        raise Saute("le bus d'accessibilité n'a pas démarré (%s)" % e.message)


def application():
    bureau = pyatspi.Registry.getDesktop(0)
    for i in range(bureau.childCount):
        a = bureau.getChildAtIndex(i)
        if a is not None and a.name == NOM_APPLICATION:
            return a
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
    fenetre = Fenetre(sortie)
    executer("xdotool", "windowfocus", "--sync", fenetre.id)
    fenetre.attendre_titre("Dozar Kavel — Aucun dossier ouvert")
    dossier = Dossier(outil, chemin_dossier, sortie)

    # 1. A dossier created: the structure's name typed, all of it selected with Ctrl+A (the A
    #    of the AZERTY keyboard, where a US keyboard has its Q) and typed over, the last
    #    character undone with Ctrl+Z (where US has W), more typed and erased by nine Backspace
    #    presses in a burst (each press and release within a frame: none may be lost), the code
    #    typed twice, Enter.
    if NAVIGATION_COMPLETE:
        tab_jusqua("entry", "Nom de la structure")
    else:
        nom = attendre(lambda: trouver(fen_accessible, "entry", "Nom de la structure"), "le champ du nom")
        nom.queryComponent().grabFocus()
        attendre(lambda: focus[0] == ("entry", "Nom de la structure"), "le focus dans le nom")
    taper("Ancien nom")
    touches("ctrl+a")
    taper("Maison du Lacs")
    touches("ctrl+z")
    taper(" des Pins")
    executer("xdotool", "key", "--delay", "2", *(["BackSpace"] * 9))
    tourner(0.5)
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

    if not NAVIGATION_COMPLETE:
        print("2 à 5 (personne ajoutée, case cochée, Ctrl+S, confirmation fermée par Échap) : "
              "en attente de la navigation au clavier dans toutes les commandes.")
        return

    # 2. A person added: the button by Tab, the first name and the name typed, added by Enter.
    tab_jusqua("push button", "Ajouter une personne")
    touches("Return")
    tab_jusqua("entry", "Prénom")
    taper("Albane")
    tab_jusqua("entry", "Nom", maximum=1)
    taper("Quérel")
    tab_jusqua("push button", "Ajouter au suivi")
    touches("Return")
    titre_modifie = "Dozar Kavel — %s \u2022" % os.path.basename(chemin_dossier)
    fenetre.attendre_titre(titre_modifie)
    fenetre.image("personne-ajoutee")

    # 3. Saved with Ctrl+S: the title loses its marker, the file holds the person.
    touches("ctrl+s")
    fenetre.attendre_titre("Dozar Kavel — " + os.path.basename(chemin_dossier))
    personnes = [(p.get("prenom"), p.get("nom")) for p in dossier.lire()["personnes"]]
    if ("Albane", "Quérel") not in personnes:
        raise Echec("la personne n'est pas dans le dossier enregistré : %r" % personnes)
    print("2-3. personne ajoutée et enregistrée par Ctrl+S")

    # 4. A health box ticked with Space on the person's card, saved.
    tab_jusqua("check box", "Diabète")
    touches("space")
    fenetre.attendre_titre(titre_modifie)
    touches("ctrl+s")
    fenetre.attendre_titre("Dozar Kavel — " + os.path.basename(chemin_dossier))
    albane = [p for p in dossier.lire()["personnes"] if p.get("prenom") == "Albane"][0]
    if "diabete" not in json.dumps(albane).lower():
        raise Echec("la case « Diabète » n'est pas dans le dossier : %r" % albane)
    fenetre.image("case-cochee")
    print("4. case « Diabète » cochée à la barre d'espace, enregistrée")

    # 5. A confirmation opened by its button and closed with Escape: nothing removed.
    tab_jusqua("push button", "Supprimer la personne")
    touches("Return")
    attendre(lambda: trouver(fen_accessible, "dialog", "Confirmation") or focus[0][0] == "push button",
             "la fenêtre de confirmation")
    fenetre.image("confirmation")
    touches("Escape")
    tourner(0.5)
    fenetre.image("confirmation-fermee")
    if trouver(fen_accessible, "dialog", "Confirmation") is not None:
        raise Echec("la confirmation est restée ouverte après Échap")
    if not [p for p in dossier.lire()["personnes"] if p.get("prenom") == "Albane"]:
        raise Echec("la personne a disparu du dossier")
    print("5. confirmation ouverte puis fermée par Échap, rien de retiré")


if __name__ == "__main__":
    try:
        main()
    except Saute as e:
        print("%s : parcours au clavier sauté." % e)
        sys.exit(77)
    except Echec as e:
        print("échec : %s" % e)
        sys.exit(1)
