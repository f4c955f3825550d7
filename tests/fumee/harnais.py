"""What the real-window tests share to hold on a busy machine.

- Commands run while the accessibility bus keeps being served (`executer`): a synchronous key
  listener of the test answers from here, and events keep coming in.
- Keys typed on the keys of the X server's own layout (`Disposition`, `taper`, `touches`): a
  character is sent as the key that carries it (with Shift or AltGr), never by the remapping of
  a spare key that xdotool falls back on for a character the layout lacks, which the program
  may read before the new mapping under load. A character of no key is a failure of the test.
- Keys held within one xdotool call (`tenir`), in a server whose auto-repeat the scripts turn
  off (`xset r off`): a key held longer than the server's delay (660 ms) on a loaded machine
  does not repeat. `repetition_auto` turns it back on for a step that wants it.
- Lines awaited in a log written by another process (`Journal`): the program's own messages,
  a listener's record of what it heard.
- The focus that a key brings (`SuiviFocus`): the focus events numbered as they come, a key's
  own told apart from a late one of an earlier key.
Nothing here waits a fixed time: each wait is for something expected, with a generous bound.
"""

import os
import re
import subprocess
import time

from gi.repository import GLib
import pyatspi

from lecteur_ecran import Echec, attendre, iterer

# A key typed by xdotool: pressed, released half this later, the next one this later (ms).
DELAI_FRAPPE = 120


def executer(*arguments):
    """A command's output; the bus is served while it runs. Fails when the command fails."""
    p = subprocess.Popen(list(arguments), stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    while p.poll() is None:
        iterer()
        time.sleep(0.005)
    sortie, erreur = p.communicate()
    if p.returncode != 0:
        raise Echec("%s a échoué (%d) : %s" % (" ".join(arguments), p.returncode, erreur.strip()))
    return sortie


# ---- The layout's keys --------------------------------------------------------------------

# The columns of `xmodmap -pk` that XKB fills for the first group: its four levels (the second
# and third columns repeat the first two for a second group).
NIVEAUX = {0: (), 1: ("shift",), 4: ("ISO_Level3_Shift",), 5: ("ISO_Level3_Shift", "shift")}
# Characters whose keysym is not their code point: the keys that type control characters, and
# letters whose keysym predates the Unicode keysyms.
KEYSYMS_ANCIENS = {"\t": 0xFF09, "\n": 0xFF0D, "\b": 0xFF08, "€": 0x20AC, "Œ": 0x13BC, "œ": 0x13BD, "Ÿ": 0x13BE}


class Disposition:
    """The keys of the X server's current layout: which key, at which level, types a keysym."""

    def __init__(self):
        self.touches = {}  # keysym -> (keycode, modifiers)
        lignes = executer("xmodmap", "-pk").splitlines()
        for colonne in sorted(NIVEAUX):
            for ligne in lignes:
                champs = ligne.split(None, 1)
                if len(champs) < 2 or not champs[0].isdigit():
                    continue
                valeurs = re.findall(r"0x([0-9a-f]+) \(", champs[1])
                if colonne < len(valeurs):
                    keysym = int(valeurs[colonne], 16)
                    if keysym and keysym not in self.touches:
                        self.touches[keysym] = (int(champs[0]), NIVEAUX[colonne])

    def keysyms(self, c):
        if c in KEYSYMS_ANCIENS:
            return [KEYSYMS_ANCIENS[c]]
        return [ord(c), 0x1000000 + ord(c)] if ord(c) < 0x100 else [0x1000000 + ord(c)]

    def touche(self, c):
        """(keysym, keycode, modifiers) of the key that types `c`, or None."""
        for k in self.keysyms(c):
            if k in self.touches:
                return (k, *self.touches[k])
        return None

    def sequence(self, texte):
        """xdotool's names of the keys that type `texte` ("38", "shift+46", "ISO_Level3_Shift+33")."""
        sortie = []
        for c in texte:
            t = self.touche(c)
            if t is None:
                raise Echec("« %s » n'est sur aucune touche de la disposition du serveur X" % c)
            _, code, modificateurs = t
            sortie.append("+".join((*modificateurs, str(code))))
        return sortie


_disposition = [None]


def disposition():
    """The layout as read once (the scripts set it before the program starts)."""
    if _disposition[0] is None:
        _disposition[0] = Disposition()
    return _disposition[0]


def taper(texte, delai=DELAI_FRAPPE):
    """Text typed on the layout's keys, one key after the other, in one xdotool call."""
    if texte:
        executer("xdotool", "key", "--delay", str(delai), *disposition().sequence(texte))


def touches(*noms, delai=DELAI_FRAPPE):
    """Keys by their xdotool names ("Tab", "shift+Tab", "ctrl+s"), in one call."""
    executer("xdotool", "key", "--delay", str(delai), *noms)


def tenir(nom, secondes):
    """A key pressed, held `secondes`, released, within one xdotool call."""
    executer("xdotool", "keydown", nom, "sleep", "%.3f" % secondes, "keyup", nom)


def repetition_auto(active):
    """The X server's auto-repeat of held keys, on or off."""
    executer("xset", "r", "on" if active else "off")


def fenetre_x(classe="fr.velbrune.suivi-kavel", delai=60.0):
    """The program's X window once it is mapped."""
    return attendre(lambda: executer("xdotool", "search", "--onlyvisible", "--class", classe).split()[:1],
                    "la fenêtre X du programme", delai=delai)[0]


# ---- Logs written by other processes ------------------------------------------------------

class Journal:
    """The lines another process appends to a file, read as they come (kept in `lues` unless
    `garder` is false)."""

    def __init__(self, chemin, garder=True):
        self.chemin = chemin
        self.garder = garder
        self.position = 0
        self.reste = ""
        self.lues = []

    def nouvelles(self):
        """The complete lines added since the last look."""
        try:
            with open(self.chemin, encoding="utf-8", errors="replace") as f:
                f.seek(self.position)
                texte = f.read()
                self.position = f.tell()
        except FileNotFoundError:
            return []
        lignes = (self.reste + texte).split("\n")
        self.reste = lignes.pop()  # a line not yet ended
        if self.garder:
            self.lues.extend(lignes)
        return lignes

    def compter(self, motif):
        self.nouvelles()
        return sum(1 for l in self.lues if re.search(motif, l))

    def attendre(self, motif, quoi, nombre=1, delai=60.0):
        """Waits until `nombre` lines read so far match `motif`; returns the last of them."""
        def vu():
            self.nouvelles()
            trouvees = [l for l in self.lues if re.search(motif, l)]
            return trouvees[nombre - 1] if len(trouvees) >= nombre else None
        return attendre(vu, quoi, delai=delai)


# ---- The focus a key brings ---------------------------------------------------------------

def objet_focalise(racine):
    """The object that has the focus, read in the tree."""
    pile = [racine]
    while pile:
        o = pile.pop()
        try:
            if o.getState().contains(pyatspi.STATE_FOCUSED):
                return o
            pile.extend(c for c in (o.getChildAtIndex(i) for i in range(o.childCount)) if c is not None)
        except GLib.Error:
            pass
    return None


def region_annoncee(o, etats):
    """A screen's region, which readers are given as the focus for a moment before the control
    that has the keyboard's focus: a panel, which no key can give the focus to."""
    return o.getRoleName() == "panel" and not etats.contains(pyatspi.STATE_FOCUSABLE)


class SuiviFocus:
    """The controls that take the keyboard's focus, as the program tells readers (numbered as
    they come), and the focus that a key brings.

    A program that draws its frames late tells the focus late: a focus told after a key was sent
    may still be an earlier key's (a screen given to readers for a moment before its control, a
    frame that moved the focus drawn while the key waited). So the focus a key brings is the
    focus told after the key was sent, once it is settled: its object has the focus in the tree
    (nothing newer is on its way), it is no screen's region given to readers for a moment, and,
    after a key that moves the focus, it is another object than the one the key was sent from.
    A key that moves the focus is sent only once the focus of the keys before it is settled
    (`avant_touche`): a focus told late can then only be the last key's.

    Nothing of the object is read when its event comes: a program busy drawing a slow frame
    answers the bus late, and a question that waits too long fails (the bus's timeout is under a
    second); the role, the name and the states are read when the focus is looked at, again until
    they answer (an empty name too: no control the focus lands on is nameless).

    `suivi[0]` is the settled focus, (role, name), or None while it is on its way (as a list of
    one element, so that a wait reads `attendre(lambda: suivi[0] is not None, …)`); setting it
    tells the focus a walk read itself in the tree.
    """

    def __init__(self, racine, noter=None):
        self.racine = racine  # a function giving the window's accessible object
        self.noter = noter or (lambda texte: None)
        self.numero = 0  # focus events told so far
        self.source = None  # the object of the last one
        self.cle = None  # its (role, name)
        self.marque = None  # the number of events when the last key that moves the focus was sent
        self.chemin_avant = None  # the object that had the focus then (its path on the bus)
        self.pose = None  # (role, name, number of events) read in the tree by the walk
        self.passe = 0  # the number of the last event found not settled (passing, or not focused)
        pyatspi.Registry.registerEventListener(self._evenement, "object:state-changed:focused")

    def _evenement(self, e):
        if e.detail1 != 1:
            return
        self.numero += 1
        self.source, self.cle = e.source, None
        self.noter("    focus n° %d" % self.numero)

    def _etabli(self):
        """(role, name) of the focus once settled, else None (without waiting)."""
        if self.marque is None and self.pose is not None and self.pose[2] == self.numero:
            return self.pose[:2]
        o = self.source
        if o is None or (self.marque is not None and self.numero <= self.marque):
            return None
        if self.marque is not None and o.path == self.chemin_avant:
            return None
        # (A focus found passing, or in the tree elsewhere, stays so until the next event: the
        # program is asked again only then.)
        if self.passe == self.numero:
            return None
        try:
            etats = o.getState()
            if not etats.contains(pyatspi.STATE_FOCUSED) or region_annoncee(o, etats):
                self.passe = self.numero
                return None
            cle = (o.getRoleName(), o.name)
            if not cle[1]:
                o.clear_cache()
                cle = (cle[0], o.name)
        except GLib.Error:  # gone (a newer focus is on its way), or a late answer: looked at again
            return None
        if not cle[1]:
            return None
        if cle != self.cle:
            self.cle = cle
            self.noter("    focus n° %d : %r" % (self.numero, cle))
        self.marque = None
        return cle

    def __getitem__(self, i):
        return self._etabli()

    def __setitem__(self, i, cle):
        self.marque = None
        self.pose = (cle[0], cle[1], self.numero) if cle is not None else None

    def objet(self):
        """The object of the settled focus (the last one told, or read in the tree)."""
        if self.pose is not None and self.pose[2] == self.numero:
            return objet_focalise(self.racine())
        return self.source

    def attendre(self, delai=60.0):
        """The settled focus, (role, name), awaited up to `delai`. When no focus is told, the tree
        tells it, if it is settled; else the walk fails."""
        try:
            return attendre(self._etabli, "", delai=delai)
        except Echec:
            pass
        o = objet_focalise(self.racine())
        try:
            if o is not None and not region_annoncee(o, o.getState()) and \
                    (self.marque is None or o.path != self.chemin_avant):
                cle = (o.getRoleName(), o.name)
                self.noter("    focus lu dans l'arbre : %r" % (cle,))
                self[0] = cle
                return cle
        except GLib.Error:
            pass
        try:
            arbre = (o.getRoleName(), o.name) if o is not None else None
        except GLib.Error:
            arbre = "?"
        raise Echec("aucun focus établi après la dernière touche (focus n° %d : %r, dans l'arbre : %r)"
                    % (self.numero, self.cle, arbre))

    def avant_touche(self, delai=60.0):
        """Before a key that moves the focus: the focus of the keys before it settled, then the
        key marked, so that only a focus told after it, on another object, is its own."""
        self.attendre(delai)
        o = self.objet()
        self.chemin_avant = o.path if o is not None else None
        self.marque = self.numero
        self.pose = None
