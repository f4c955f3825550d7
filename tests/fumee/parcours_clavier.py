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
The program's process id is in the environment's PID_PROGRAMME (a step pins it to one processor), its
path in PROGRAMME: a step ends it as a session ends and starts it again, as first thing in a day,
writing the new process's id in pid-programme in the output folder (the walk ends that process as it
finishes, the script if the walk was cut short).
Exit status 0 when every step holds; the first failure is printed and ends the walk.
"""

import datetime
import json
import os
import signal
import subprocess
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402
import pyatspi  # noqa: E402

sys.dont_write_bytecode = True  # nothing written beside the sources
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
# The bus served, waits, the accessibility switch and the program on the bus: shared with the
# screen reader's walk.
from lecteur_ecran import Echec, Saute, application, attendre, statut_accessibilite  # noqa: E402
# Commands run while the bus is served, keys on the layout, held within one call.
import harnais  # noqa: E402
import image_xwd  # noqa: E402
from harnais import executer  # noqa: E402

# Typed on the AZERTY layout: "é" is a key of its own there.
CODE = "clé-Azerty-2026"
# The persons of the large dossier opened at the end: the size at which a frame of the Rapport
# takes several times the interval between two keys typed.
PERSONNES_GRAND = 100000
ICI = os.path.dirname(os.path.abspath(__file__))


# The focus each key brings, as the program tells it (`harnais.SuiviFocus`): `focus[0]` is
# (role, name) of the control that has the focus once the last key that moves it has brought it,
# None while it is on its way. Made once the bus is served.
focus = [None]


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
    focus: they are sent once the focus of the keys before them is settled, and the next look
    at the focus (`focus[0]`, `focus.attendre()`) waits for the one they bring."""
    if focus_bouge:
        focus.avant_touche(ATTENTE)
    noter("touches : %s" % " ".join(noms))
    harnais.touches(*noms, delai=150)


def texte_de(o):
    return o.queryText().getText(0, -1)


objet_focalise = harnais.objet_focalise


def focalise(racine):
    """(role, name) of the control that has the focus, read in the tree (when no focus event told
    it)."""
    o = objet_focalise(racine)
    try:
        return (o.getRoleName(), o.name) if o is not None else None
    except GLib.Error:
        return None


def noter(texte):
    """The walk's transcript (parcours.txt in the output folder)."""
    with open(os.path.join(sortie_du_parcours[0], "parcours.txt"), "a", encoding="utf-8") as f:
        f.write("%8.2f  %s\n" % (time.monotonic() - debut_du_parcours, texte))


def tab_jusqua(role, nom, maximum=40, touche="Tab"):
    """Tab (or `touche`: "shift+Tab") until the control `nom` of role `role` has the focus. After
    each key, waits for the focus it brings (on a loaded machine the frame that moves it comes
    late)."""
    noter("%s jusqu'à %s « %s »" % (touche, role, nom))
    actuel = None
    for i in range(maximum + 1):
        actuel = focus.attendre(ATTENTE)
        noter("    focus : %r" % (actuel,))
        if actuel == (role, nom):
            return
        if i == maximum:
            break
        touches(touche, focus_bouge=True)
    raise Echec("« %s » (%s) jamais atteint par %s ; focus sur %r" % (nom, role, touche, actuel))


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

    def capture(self):
        """The screen as it is now, read (not kept as a picture)."""
        brute = os.path.join(self.sortie, "ecran.xwd")
        with open(brute, "wb") as f:
            subprocess.run(["xwd", "-root", "-silent"], stdout=f, check=True)
        return image_xwd.lire(brute)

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


def premier_controle(panneau):
    """The first control of a panel that can take the focus, in reading order."""
    pile = [panneau]
    while pile:
        o = pile.pop(0)
        enfants = [c for c in (o.getChildAtIndex(i) for i in range(o.childCount)) if c is not None]
        for c in enfants:
            if c.getState().contains(pyatspi.STATE_FOCUSABLE):
                return c
        pile[:0] = enfants
    return None


def attendre_focus_dans_formulaire(panneau, apres):
    """Waits until the focus is on the first control of the panel named `panneau` (a form just
    opened by an action); returns (role, name) of that control."""
    def sur_le_premier():
        p = trouver(fenetre_accessible[0], "panel", panneau)
        c = premier_controle(p) if p is not None else None
        return (c.getRoleName(), c.name) if c is not None and c.getState().contains(pyatspi.STATE_FOCUSED) else None
    try:
        return attendre(sur_le_premier, "", delai=ATTENTE)
    except Echec:
        raise Echec("après %s, le focus est sur %r et non sur le premier contrôle du formulaire « %s »"
                    % (apres, focalise(fenetre_accessible[0]), panneau))


def aller_a(ecran):
    """The screen `ecran` opened from the navigation: Shift+Tab to it (one stop, entered on the
    current screen's entry), the arrows to `ecran`'s entry, Enter."""
    noter("vers l'écran « %s »" % ecran)
    for i in range(60):
        entree = tab_jusqua_navigation()
        noms = [entree.parent.getChildAtIndex(j).name for j in range(entree.parent.childCount)]
        if ecran not in noms or entree.name not in noms:
            raise Echec("« %s » absent de la navigation : %r" % (ecran, noms))
        if entree.name == ecran:
            break
        touches("Down" if noms.index(ecran) > noms.index(entree.name) else "Up", focus_bouge=True)
    touches("Return", focus_bouge=True)
    attendre(lambda: titre_commence(fenetre_accessible[0], ecran), "l'écran « %s »" % ecran, delai=ATTENTE)
    # The new screen gives the focus to its first control (after its region, for readers).
    actuel = focus.attendre(ATTENTE)
    if dans_la_navigation(focus.objet()):
        raise Echec("le focus est resté dans la navigation sur %r après « %s »" % (actuel, ecran))
    return actuel


def titre_commence(racine, debut):
    pile = [racine]
    while pile:
        o = pile.pop()
        if o.getRoleName() == "heading" and o.name.startswith(debut):
            return o
        pile.extend(c for c in (o.getChildAtIndex(i) for i in range(o.childCount)) if c is not None)
    return None


def verifier_en_vue(o, fenetre, quand):
    """`o` lies within the window's visible area."""
    e = o.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    f = fenetre.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    if not (f.x <= e.x and e.x + e.width <= f.x + f.width and f.y <= e.y and e.y + e.height <= f.y + f.height):
        raise Echec("%s, %s « %s » a le focus hors de la fenêtre : %r dans %r"
                    % (quand, o.getRoleName(), o.name, (e.x, e.y, e.width, e.height), (f.x, f.y, f.width, f.height)))


def controle_focalise(racine, voulu=None):
    """The control that has the focus (not a screen's panel), when it is `voulu` (role, name)."""
    o = objet_focalise(racine)
    if o is None or o.getRoleName() == "panel":
        return None
    return o if voulu is None or (o.getRoleName(), o.name) == voulu else None


def anneau_visible(fenetre, o, nom):
    """A focus ring (the accent's blue) drawn on the border of `o` or just outside it, in a picture
    of the screen named `nom`."""
    return anneau_sur(image_xwd.lire(fenetre.image(nom)), o)


def anneau_sur(image, o, dehors=False):
    """The same in a screen read (`Fenetre.capture`). `dehors`: only just outside `o` (a control
    filled with the accent's blue, such as a main button, shows it on its border anyway)."""
    e = o.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    x = e.x + e.width // 2
    if dehors:
        rangees = list(range(e.y - 7, e.y - 1)) + list(range(e.y + e.height + 1, e.y + e.height + 7))
    else:
        # (A table cell's ring runs along its row's edges, a few points above and below the text
        # the cell's record spans.)
        rangees = list(range(e.y - 12, e.y + 3)) + list(range(e.y + e.height - 3, e.y + e.height + 12))
    for y in rangees:
        r, g, b = image_xwd.couleur(image, x, y)
        if b > 150 and b > r + 80:
            return True
    return False


def tab_puis_taper(champ, texte):
    """From the control before the field `champ` (role, name), Tab and `texte` in one burst, 80 ms
    a key: the field takes all of it. Returns the field."""
    tab_jusqua(*champ)
    o = trouver(fenetre_accessible[0], *champ)
    touches("shift+Tab", focus_bouge=True)
    attendre(lambda: focus[0] is not None and focus[0] != champ, "le focus avant %r" % (champ,), delai=ATTENTE)
    noter("touches : Tab puis %s à 80 ms" % texte)
    harnais.touches("Tab", *harnais.disposition().sequence(texte), delai=80)
    fin = time.monotonic()
    attendre(lambda: texte_de(o) == texte, lambda: "« %s » tapé après Tab dans %r (lu : « %s »)"
             % (texte, champ, texte_de(o)), delai=ATTENTE)
    noter("    « %s » lu %.2f s après la dernière touche" % (texte, time.monotonic() - fin))
    return o


def dans_la_navigation(o):
    while o is not None:
        if o.getRoleName() == "panel" and o.name == "Navigation":
            return True
        o = o.parent
    return False


def tab_jusqua_navigation(maximum=200):
    """Shift+Tab until an entry of the navigation has the focus (backwards from a screen, the top
    bar's few buttons lie between); returns it. Each Shift+Tab waits for the focus it brings."""
    actuel = None
    for i in range(maximum + 1):
        actuel = focus.attendre(ATTENTE)
        noter("    focus : %r" % (actuel,))
        if actuel[0] == "list item":
            o = focus.objet()
            if o is not None and dans_la_navigation(o):
                return o
        touches("shift+Tab", focus_bouge=True)
    raise Echec("la navigation jamais atteinte par Maj+Tab ; focus sur %r" % (actuel,))


# ---- A code retyped while it is checked ------------------------------------------------------

def vue_du_champ_code(image, champ):
    """(stars, caret) a code field shows in a picture of the screen, from the columns inside its
    frame drawn in another colour than its background: a column drawn over most of the line's
    height is the caret, drawn only while the field has the keyboard; the stars, drawn side by
    side and often touching, are told by their middles (the columns drawn highest, one run a star)
    and counted by where the caret stands after them, their pitch taken between those middles."""
    e = champ.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    haut, bas = e.y + 4, e.y + e.height - 4
    fond = image_xwd.couleur(image, e.x + 3, e.y + e.height // 2)
    traces = []
    for x in range(e.x + 3, e.x + e.width - 3):
        traces.append(sum(1 for y in range(haut, bas)
                          if sum(abs(a - b) for a, b in zip(image_xwd.couleur(image, x, y), fond)) > 90))
    grand = (bas - haut) // 2
    curseurs = [i for i, n in enumerate(traces) if n >= grand]
    etoiles = [n if n < grand else 0 for n in traces]
    sommet = max(etoiles)
    if sommet == 0:
        return (0, bool(curseurs))
    milieux, debut = [], None
    for i, n in enumerate(etoiles + [0]):
        if n == sommet and debut is None:
            debut = i
        elif n != sommet and debut is not None:
            milieux.append((debut + i - 1) / 2)
            debut = None
    if not curseurs or len(milieux) < 2:
        return (len(milieux), bool(curseurs))
    pas = (milieux[-1] - milieux[0]) / (len(milieux) - 1)
    return (int((curseurs[0] - milieux[0]) / pas + 0.5 + 0.5), True)


def attendre_etoiles(fenetre, champ, voulu, quand):
    """Waits until the code field shows `voulu` stars and its caret; the focus still on it."""
    vu = [None]

    def lu():
        vu[0] = vue_du_champ_code(fenetre.capture(), champ)
        return vu[0] == (voulu, True)
    try:
        attendre(lu, lambda: "%s : %d étoile(s) voulue(s) avec le curseur, vu %r (étoiles, curseur)"
                 % (quand, voulu, vu[0]), delai=ATTENTE)
    except Echec:
        fenetre.image("champ-du-code")
        raise
    if controle_focalise(fenetre_accessible[0], ("password text", "Code de la structure")) is None:
        raise Echec("%s : le focus a quitté le champ du code (%r)" % (quand, focalise(fenetre_accessible[0])))


class Charge:
    """The program's threads and two busy loops on one processor: the window's frames slow, as on a
    busy office computer. Ended (the loops stopped, the program given back its processors) on
    leaving."""

    def __init__(self, pid):
        self.pid = pid
        self.avant = sorted(os.sched_getaffinity(pid))
        self.processeur = self.avant[-1]
        self.boucles = []

    def __enter__(self):
        executer("taskset", "-a", "-p", "-c", str(self.processeur), str(self.pid))
        for _ in range(2):
            self.boucles.append(subprocess.Popen(["taskset", "-c", str(self.processeur), "/bin/sh", "-c",
                                                  "while :; do :; done"]))
        return self

    def __exit__(self, *_):
        for b in self.boucles:
            b.kill()
            b.wait()
        executer("taskset", "-a", "-p", "-c", ",".join(str(c) for c in self.avant), str(self.pid))


def code_retape_pendant_la_verification(fenetre, nom_fichier, rondes=10):
    """On the opening screen of a dossier opened before, whose first field is its code, the window
    sharing one processor with two busy loops: a wrong code ("abc" after what the field holds),
    Return, then "xyz" 50 ms later, as a user retypes at once; the check (the key's derivation)
    holds the window meanwhile. Each round leaves the field with the focus and its caret, showing
    three stars. Then three Backspaces empty it and the right code opens the dossier: the field
    held what it showed."""
    champ = attendre(lambda: controle_focalise(fenetre_accessible[0], ("password text", "Code de la structure")),
                     "le focus sur le code de l'écran d'ouverture", delai=ATTENTE)
    tenus = 0
    with Charge(programme[0]) as charge:
        noter("charge : le programme et deux boucles sur le processeur %d" % charge.processeur)
        for ronde in range(1, rondes + 1):
            taper("abc")
            attendre_etoiles(fenetre, champ, tenus + 3, "ronde %d, « abc » tapé" % ronde)
            noter("touches : Entrée puis xyz à 50 ms")
            harnais.touches("Return", *harnais.disposition().sequence("xyz"), delai=50)
            attendre_etoiles(fenetre, champ, 3, "ronde %d, « xyz » tapé 50 ms après Entrée" % ronde)
            tenus = 3
            if not [o for o in pyatspi.findAllDescendants(fenetre_accessible[0], lambda o: "Code incorrect." in o.name)]:
                raise Echec("ronde %d : « Code incorrect. » n'est pas dit" % ronde)
    fenetre.image("code-retape-pendant-la-verification")
    touches("BackSpace", "BackSpace", "BackSpace")
    attendre(lambda: vue_du_champ_code(fenetre.capture(), champ)[0] == 0, "le champ vidé par trois retours arrière",
             delai=ATTENTE)
    taper(CODE)
    touches("Return", focus_bouge=True)
    fenetre.attendre_titre("Dozar Kavel — " + nom_fichier, delai=120.0)


# ---- The program started again ---------------------------------------------------------------

# The program's process id, and the process the walk started in its place (None before).
programme = [int(os.environ["PID_PROGRAMME"]), None]


def vivant(pid):
    """The process runs (neither gone nor a zombie waiting for its parent)."""
    try:
        with open("/proc/%d/stat" % pid, encoding="utf-8") as f:
            return f.read().rsplit(")", 1)[1].split()[0] != "Z"
    except (OSError, IndexError):
        return False


def relancer(fenetre):
    """The program ended as a session ends (SIGTERM: it saves what it must and quits), then
    started again with the same environment; its window given the keyboard, as a desktop does.
    Returns the new window's accessible object."""
    os.kill(programme[0], signal.SIGTERM)
    attendre(lambda: not vivant(programme[0]), "la fin du programme", delai=ATTENTE)
    with open(os.path.join(sortie_du_parcours[0], "programme.log"), "a", encoding="utf-8") as journal:
        nouveau = subprocess.Popen([os.environ["PROGRAMME"]], stdout=journal, stderr=subprocess.STDOUT)
    programme[:] = [nouveau.pid, nouveau]
    with open(os.path.join(sortie_du_parcours[0], "pid-programme"), "w", encoding="utf-8") as f:
        f.write("%d\n" % nouveau.pid)
    noter("programme relancé : processus %d" % nouveau.pid)
    app = attendre(lambda: (lambda a: a if a is not None and a.get_process_id() == nouveau.pid else None)(
        application()), "le programme relancé sur le bus", delai=ATTENTE)
    fen = attendre(lambda: app.getChildAtIndex(0) if app.childCount else None, "la fenêtre du programme relancé",
                   delai=ATTENTE)
    fenetre_accessible[0] = fen
    fenetre.id = harnais.fenetre_x()
    executer("xdotool", "windowfocus", "--sync", fenetre.id)
    return fen


def arreter_le_programme_relance():
    p = programme[1]
    if p is None or p.poll() is not None:
        return
    p.terminate()
    try:
        p.wait(timeout=10)
    except subprocess.TimeoutExpired:
        p.kill()
        p.wait()


def premier_matin(fenetre, nom_fichier):
    """The program, ended with the dossier open, started again as first thing in a day: the opening
    screen offers that dossier, its code field focused from the start (the keyboard used nowhere
    yet); the code typed and Return open it (`entree_apres_l_ouverture`: then Return alone acts);
    then the dossier is closed. Returns the new window's accessible object."""
    fen = relancer(fenetre)
    fenetre.attendre_titre("Dozar Kavel — Aucun dossier ouvert", delai=ATTENTE)
    champ = ("password text", "Code de la structure")
    focus[0] = attendre(lambda: focalise(fen) == champ and champ, "le focus sur le code au départ", delai=ATTENTE)
    taper(CODE)
    touches("Return", focus_bouge=True)
    fenetre.attendre_titre("Dozar Kavel — " + nom_fichier, delai=120.0)
    entree_apres_l_ouverture(fenetre)
    tab_jusqua("push button", "Fermer le dossier", maximum=60)
    touches("Return", focus_bouge=True)
    fenetre.attendre_titre("Dozar Kavel — Aucun dossier ouvert")
    return fen


def entree_apres_l_ouverture(fenetre):
    """The dossier just opened by its code and Return shows "À faire", the focus on its first
    control, "Faire l'émargement", with its ring; Return alone, the first key since, opens
    "Séances"."""
    fen = fenetre_accessible[0]
    attendre(lambda: titre_commence(fen, "À faire"), "l'écran « À faire » à l'ouverture", delai=ATTENTE)
    bouton = attendre(lambda: controle_focalise(fen, ("push button", "Faire l'émargement")),
                      lambda: "le focus sur « Faire l'émargement » à l'ouverture (focus : %r)" % (focalise(fen),),
                      delai=ATTENTE)
    try:
        attendre(lambda: anneau_sur(fenetre.capture(), bouton, dehors=True),
                 "l'anneau de focus de « Faire l'émargement » à l'ouverture", delai=ATTENTE)
    finally:
        fenetre.image("a-faire-ouvert")
    touches("Return", focus_bouge=True)
    attendre(lambda: titre_commence(fen, "Séances"), "« Séances » ouvert par Entrée, la première touche après "
             "l'ouverture", delai=ATTENTE)
    fenetre.image("seances-par-entree")


# ---- Tables ------------------------------------------------------------------------------

def signature(o):
    """What tells a focused object from another: its role, its name and where it is."""
    try:
        e = o.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        return (o.getRoleName(), o.name, e.x, e.y, e.width, e.height)
    except (GLib.Error, AttributeError):
        return None


def touche_puis_focus(nom, voulu=None, quoi=""):
    """A key that moves the focus, then the control it moved it to, read in the tree once it is
    not the one before the key any more (a late event of an earlier key is not taken for it);
    with `voulu`, once `voulu(object)` holds as well."""
    avant = signature(objet_focalise(fenetre_accessible[0]))
    touches(nom, focus_bouge=True)

    def arrive():
        o = controle_focalise(fenetre_accessible[0])
        s = signature(o) if o is not None else None
        return o if s is not None and s != avant and (voulu is None or voulu(o)) else None
    return attendre(arrive, lambda: "%s après %s (focus : %r)" % (quoi or "le focus déplacé", nom, focus[0]),
                    delai=ATTENTE)


def grand_tableau(o, lignes=1000):
    """The table around `o`, when it has at least `lignes` rows (a long list, drawn only in view)."""
    while o is not None:
        try:
            if o.getRoleName() == "table":
                return o if o.queryTable().nRows >= lignes else None
            o = o.parent
        except GLib.Error:
            return None
    return None


def ligne_de(o):
    """The row of the table cell around `o` (the header row is 0)."""
    return place_de(o)[0]


def place_de(o):
    """(row, column) of the table cell around `o`, or (None, None)."""
    while o is not None and o.getRoleName() != "table cell":
        o = o.parent
    return tuple(Atspi.TableCell.get_position(o))[-2:] if o is not None else (None, None)


def tab_dans_un_grand_tableau(maximum=40):
    """Tab until the focus is in a long list (a table of a thousand rows or more)."""
    o = controle_focalise(fenetre_accessible[0])
    for i in range(maximum):
        if grand_tableau(o) is not None:
            return o
        o = touche_puis_focus("Tab")
    raise Echec("aucun long tableau atteint par Tab ; focus sur %r" % (focus[0],))


def annuaire_un_arret(fenetre):
    """The prescribers' directory of the large dossier (thousands of rows, drawn only in view): one
    stop of Tab, whichever way it is crossed."""
    aller_a("Prescripteurs")
    o = tab_dans_un_grand_tableau()
    lignes = grand_tableau(o).queryTable().nRows
    hors = lambda o: grand_tableau(o) is None  # noqa: E731
    touche_puis_focus("Tab", hors, "un contrôle après l'annuaire (un second arrêt de Tab dedans ?)")
    touche_puis_focus("shift+Tab", lambda o: not hors(o), "le retour dans l'annuaire par Maj+Tab")
    touche_puis_focus("shift+Tab", hors, "un contrôle avant l'annuaire (un second arrêt de Maj+Tab dedans ?)")
    fenetre.image("annuaire-un-arret")
    print("13. l'annuaire des prescripteurs (%d lignes) est un seul arrêt de Tab, dans les deux sens" % lignes)


def retour_sur_la_ligne(fenetre, descente=30):
    """A person opened from far down the list of the large dossier (Down `descente` times from its
    first row, past the screen's first page), and her card closed by "‹ Tous les bénéficiaires":
    the focus is back on her row, in view."""
    aller_a("Bénéficiaires")
    recherche = trouver(fenetre_accessible[0], "entry", "Rechercher un nom ou un identifiant")
    if recherche is not None and texte_de(recherche):
        tab_jusqua("entry", "Rechercher un nom ou un identifiant")
        touches("ctrl+a")
        touches("BackSpace")
        attendre(lambda: texte_de(recherche) == "", "la recherche vidée", delai=ATTENTE)
    o = tab_dans_un_grand_tableau()
    depart = ligne_de(o)
    noter("touches : %d × Down" % descente)
    harnais.touches(*(["Down"] * descente), delai=150)
    o = attendre(lambda: (lambda f: f if f is not None and ligne_de(f) == depart + descente and f.name else None)(
        controle_focalise(fenetre_accessible[0])),
        lambda: "la ligne %d après %d flèches Bas (focus : %r)" % (depart + descente, descente, focus[0]), delai=ATTENTE)
    nom = o.name
    verifier_en_vue(o, fenetre_accessible[0], "sur la ligne %d" % ligne_de(o))
    touches("Return", focus_bouge=True)
    attendre(lambda: titre_commence(fenetre_accessible[0], nom), "la fiche de « %s »" % nom, delai=ATTENTE)
    attendre(lambda: controle_focalise(fenetre_accessible[0], ("link", "\u2039 Tous les bénéficiaires")),
             "le focus sur « ‹ Tous les bénéficiaires »", delai=ATTENTE)
    touches("Return", focus_bouge=True)
    attendre(lambda: titre_commence(fenetre_accessible[0], "Bénéficiaires"), "la liste des personnes", delai=ATTENTE)
    o = attendre(lambda: (lambda f: f if f is not None and ligne_de(f) == depart + descente else None)(
        controle_focalise(fenetre_accessible[0])),
        lambda: "le focus sur la ligne %d de « %s » au retour (focus : %r)" % (depart + descente, nom, focus[0]),
        delai=ATTENTE)
    if (o.getRoleName(), o.name) != ("link", nom) or grand_tableau(o) is None:
        raise Echec("au retour, le focus est sur %s « %s » et non sur le lien « %s » de la liste"
                    % (o.getRoleName(), o.name, nom))
    verifier_en_vue(o, fenetre_accessible[0], "au retour de la fiche")
    fenetre.image("retour-sur-la-ligne")
    print("14. fiche ouverte depuis la ligne %d de la liste (« %s ») puis fermée : le focus revient sur sa ligne, "
          "en vue" % (depart + descente, nom))


def colonne_et_bords(fenetre):
    """In the persons' list of the large dossier, from a row's second cell: Down keeps the column
    (the code's, not the name's link the toolkit's own arrows would take, the nearest); Ctrl+Home
    goes to the first row in that column, and again to the page's top, out of the list."""
    o = controle_focalise(fenetre_accessible[0])
    if grand_tableau(o) is None:
        raise Echec("le focus n'est plus dans la liste des personnes : %r" % (focus[0],))
    if place_de(o)[1] != 1:
        o = touche_puis_focus("Right", lambda f: place_de(f)[1] == 1, "la cellule du code (colonne 2)")
    depart = ligne_de(o)
    for i in (1, 2):
        o = touche_puis_focus("Down", lambda f: ligne_de(f) == depart + i,
                              "la ligne %d après %d flèche(s) Bas" % (depart + i, i))
        if place_de(o)[1] != 1:
            raise Echec("flèche Bas : colonne %d au lieu de la colonne du code (%s « %s »)"
                        % (place_de(o)[1] + 1, o.getRoleName(), o.name))
    verifier_en_vue(o, fenetre_accessible[0], "après les flèches Bas")
    premiere = touche_puis_focus("ctrl+Home", lambda f: grand_tableau(f) is not None and ligne_de(f) == 1,
                                 "la première ligne par Ctrl+Début")
    if place_de(premiere)[1] != 1:
        raise Echec("Ctrl+Début : colonne %d au lieu de celle du code" % (place_de(premiere)[1] + 1))
    haut = touche_puis_focus("ctrl+Home", lambda f: grand_tableau(f) is None,
                             "le haut de la page par un second Ctrl+Début")
    verifier_en_vue(haut, fenetre_accessible[0], "après le second Ctrl+Début")
    fenetre.image("colonne-et-haut-de-page")
    print("15. la liste des personnes : la flèche Bas garde la colonne du code, Ctrl+Début mène à la première "
          "ligne, un second au haut de la page (%s « %s »)" % (haut.getRoleName(), haut.name))


def programme_rouvert(fenetre):
    """A programme's page of the large dossier left at its end (Ctrl+End), left by Tab forward into
    the navigation and "Séances", then opened again from its card: the page opens where it was
    left (its link back far above the window), the focus on a control in view with its ring."""
    fen = fenetre_accessible[0]
    aller_a("Séances")
    tab_jusqua("push button", "Inscriptions et séances", maximum=60)
    nom = focus.objet().description
    touches("Return", focus_bouge=True)
    attendre(lambda: titre_commence(fen, nom), "la page du programme « %s »" % nom, delai=ATTENTE)
    focus.attendre(ATTENTE)
    touches("ctrl+End", focus_bouge=True)
    focus.attendre(ATTENTE)
    retour = trouver(fen, "link", "\u2039 Tous les programmes")
    haut = fen.queryComponent().getExtents(pyatspi.DESKTOP_COORDS).y
    if retour is None or retour.queryComponent().getExtents(pyatspi.DESKTOP_COORDS).y > haut - 1000:
        raise Echec("Ctrl+Fin n'a pas mené au bout de la page du programme « %s »" % nom)
    fenetre.image("programme-au-bout")
    for i in range(60):
        touches("Tab", focus_bouge=True)
        actuel = focus.attendre(ATTENTE)
        noter("    focus : %r" % (actuel,))
        if actuel == ("list item", "Séances") and dans_la_navigation(focus.objet()):
            break
    else:
        raise Echec("la navigation jamais atteinte par Tab depuis le bout de la page ; focus sur %r" % (focus[0],))
    touches("Return", focus_bouge=True)
    attendre(lambda: titre_commence(fen, "Séances"), "la liste des programmes", delai=ATTENTE)
    focus.attendre(ATTENTE)
    # Its card's button (each card has one, told with its programme).
    for i in range(20):
        tab_jusqua("push button", "Inscriptions et séances", maximum=60)
        if focus.objet().description == nom:
            break
        touches("Tab", focus_bouge=True)
    else:
        raise Echec("« Inscriptions et séances » du programme « %s » jamais atteint par Tab" % nom)
    touches("Return", focus_bouge=True)
    attendre(lambda: titre_commence(fen, nom), "la page du programme « %s » rouverte" % nom, delai=ATTENTE)
    o = attendre(lambda: controle_focalise(fen), "un contrôle focalisé sur la page rouverte", delai=ATTENTE)
    retour = trouver(fen, "link", "\u2039 Tous les programmes")
    if retour.queryComponent().getExtents(pyatspi.DESKTOP_COORDS).y > haut - 1000:
        raise Echec("la page du programme n'a pas gardé sa place (rouverte en haut)")
    verifier_en_vue(o, fen, "sur la page du programme rouverte")
    if not anneau_visible(fenetre, o, "programme-rouvert"):
        e = o.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        raise Echec("sur la page du programme rouverte, %s « %s » (%d, %d, %d × %d) a le focus sans anneau visible"
                    % (o.getRoleName(), o.name, e.x, e.y, e.width, e.height))
    print("16. page du programme « %s » laissée au bout par Ctrl+Fin, quittée par Tab et « Séances », rouverte : "
          "à sa place, le focus sur %s « %s », en vue avec son anneau" % (nom, o.getRoleName(), o.name))


JOURS = ("lundi", "mardi", "mercredi", "jeudi", "vendredi", "samedi", "dimanche")
MOIS = ("janvier", "février", "mars", "avril", "mai", "juin", "juillet", "août", "septembre", "octobre", "novembre",
        "décembre")


def titre_de_seance(jour):
    """The attendance view's title for a day: "Séance du jeudi 10 décembre 2026"."""
    return "Séance du %s %s %s %d" % (JOURS[jour.weekday()], "1er" if jour.day == 1 else str(jour.day),
                                      MOIS[jour.month - 1], jour.year)


def date_de_seance(fenetre):
    """A programme's "Faire l'émargement" (its card on "Séances"), Tab to "Date de la séance", Ctrl+A
    and a past date typed key by key, at 120 ms then 30 ms a key: the field keeps the focus and
    takes every key (a date read from the text on its way, "10/12/2" of "10/12/2026", moves
    nothing); Return shows that session, the focus in its date field, which holds the date."""
    aujourdhui = datetime.date.today()
    lus = []
    for delai, recul in ((120, 7), (30, 10)):
        aller_a("Séances")
        tab_jusqua("push button", "Faire l'émargement", maximum=80)
        touches("Return", focus_bouge=True)
        attendre(lambda: titre_commence(fenetre_accessible[0], titre_de_seance(aujourdhui)),
                 "l'émargement du jour", delai=ATTENTE)
        tab_jusqua("entry", "Date de la séance", maximum=10)
        champ = trouver(fenetre_accessible[0], "entry", "Date de la séance")
        jour = aujourdhui - datetime.timedelta(days=recul)
        texte = jour.strftime("%d/%m/%Y")
        touches("ctrl+a")
        noter("tapé à %d ms : %s" % (delai, texte))
        harnais.taper(texte, delai=delai)
        def lu():
            try:
                return texte_de(champ)
            except (GLib.Error, NotImplementedError):  # gone: another view's field took its place
                return None
        attendre(lambda: lu() == texte,
                 lambda: "« %s » tapé dans « Date de la séance » (lu : %s ; focus sur %r)"
                 % (texte, "le champ parti" if lu() is None else "« %s »" % lu(), focalise(fenetre_accessible[0])),
                 delai=ATTENTE)
        if controle_focalise(fenetre_accessible[0], ("entry", "Date de la séance")) is None:
            raise Echec("« %s » tapé : le focus a quitté « Date de la séance » pour %r"
                        % (texte, focalise(fenetre_accessible[0])))
        touches("Return", focus_bouge=True)
        attendre(lambda: titre_commence(fenetre_accessible[0], titre_de_seance(jour)),
                 "la séance du %s après Entrée" % texte, delai=ATTENTE)
        if focus.attendre(ATTENTE) != ("entry", "Date de la séance"):
            raise Echec("après Entrée sur « %s », le focus est sur %r" % (texte, focus[0]))
        lu = texte_de(focus.objet())
        if lu != texte:
            raise Echec("après Entrée, « Date de la séance » tient « %s » au lieu de « %s »" % (lu, texte))
        verifier_en_vue(focus.objet(), fenetre_accessible[0], "après Entrée dans « Date de la séance »")
        fenetre.image("date-de-seance-%d-ms" % delai)
        lus.append("%s à %d ms" % (texte, delai))
    print("17. « Date de la séance » tapée touche par touche (%s) : la vue sur cette séance, le focus dans son "
          "champ, qui la tient" % ", ".join(lus))


# ---- The inactivity lock -----------------------------------------------------------------------

def verrou_par_inactivite(fenetre, nom_fichier):
    """No key pressed, the wall clock moved on as if the machine had slept an hour (the program adds
    the seconds written in the file that DOZAR_KAVEL_AVANCE_HORLOGE names; never lowered, since a
    clock that goes back locks too): the lock screen comes at the program's next wake-up, its code
    field has the focus on the bus, with its ring, and the first Tab brings "Déverrouiller" alone
    (not the field first). Shift+Tab back, the code and Return open the dossier again."""
    fen = fenetre_accessible[0]
    with open(os.environ["DOZAR_KAVEL_AVANCE_HORLOGE"], "w", encoding="utf-8") as f:
        f.write("3600\n")
    noter("horloge avancée d'une heure")
    champ = attendre(lambda: controle_focalise(fen, ("password text", "Code de la structure")),
                     lambda: "le focus sur le code de l'écran de verrouillage après le délai (focus : %r)"
                     % (focalise(fen),), delai=ATTENTE)
    focus[0] = ("password text", "Code de la structure")
    attendre(lambda: anneau_sur(fenetre.capture(), champ), "l'anneau du code de l'écran de verrouillage après le délai",
             delai=ATTENTE)
    fenetre.image("verrou-inactivite")
    avant = focus.numero
    touches("Tab", focus_bouge=True)
    arrive = focus.attendre(ATTENTE)
    if arrive != ("push button", "Déverrouiller") or focus.numero != avant + 1:
        raise Echec("le premier Tab après le délai : %d focus dits, le dernier %r (attendu : « Déverrouiller » seul)"
                    % (focus.numero - avant, arrive))
    touches("shift+Tab", focus_bouge=True)
    if focus.attendre(ATTENTE) != ("password text", "Code de la structure"):
        raise Echec("Maj+Tab ne revient pas au code de l'écran de verrouillage")
    taper(CODE)
    touches("Return", focus_bouge=True)
    fenetre.attendre_titre("Dozar Kavel — " + nom_fichier, delai=120.0)
    attendre(lambda: trouver_role(fen, "password text") is None, "le dossier rouvert après le délai", delai=120.0)


# ---- A date typed and not left, then saved or the window closed -------------------------------

def cliquer(o):
    """A click of the mouse's left button at the middle of `o`, as a person points and clicks: the
    pointer moved there, a moment, the click."""
    e = o.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    x, y = e.x + e.width // 2, e.y + e.height // 2
    noter("clic en (%d, %d) sur « %s »" % (x, y, o.name))
    executer("xdotool", "mousemove", str(x), str(y), "sleep", "0.3", "click", "1")


def trouver_texte(racine, debut):
    """The first object whose name or text begins with `debut`."""
    trouves = textes_commencant(racine, debut, premier=True)
    return trouves[0] if trouves else None


def textes_commencant(racine, debut, premier=False):
    """The objects whose name begins with `debut` (the first one alone with `premier`)."""
    trouves = []
    a_voir = [racine]
    while a_voir:
        o = a_voir.pop()
        try:
            if (o.name or "").startswith(debut):
                trouves.append(o)
                if premier:
                    break
            a_voir.extend(o[i] for i in range(o.childCount))
        except GLib.Error:
            continue
    return trouves


def message_nouveau(fen, debut, avant, quoi):
    """Waits for a message of the bar beginning with `debut` that is not one of `avant` (the bus
    paths of those shown before, `chemins_des_messages`): a message made anew, even one saying what
    the bar said already (each message is a record of its own for readers). Returns it."""
    def nouveau():
        for o in textes_commencant(fen, debut):
            if o.path not in avant:
                return o
        return None
    return attendre(nouveau, quoi, delai=ATTENTE)


def chemins_des_messages(fen, debut):
    return {o.path for o in textes_commencant(fen, debut)}


def demander_fermeture(fenetre_id):
    """The window's close request as a window manager sends it: a WM_DELETE_WINDOW message."""
    import ctypes

    x11 = ctypes.CDLL("libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
    x11.XFlush.argtypes = [ctypes.c_void_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]

    class ClientMessage(ctypes.Structure):
        _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                    ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                    ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]

    class Evenement(ctypes.Union):
        _fields_ = [("client", ClientMessage), ("pad", ctypes.c_long * 24)]

    affichage = x11.XOpenDisplay(None)
    if not affichage:
        raise Echec("pas d'accès à l'affichage pour demander la fermeture")
    try:
        e = Evenement()
        e.client.type = 33  # ClientMessage
        e.client.window = int(str(fenetre_id), 0)
        e.client.message_type = x11.XInternAtom(affichage, b"WM_PROTOCOLS", 0)
        e.client.format = 32
        e.client.data[0] = x11.XInternAtom(affichage, b"WM_DELETE_WINDOW", 0)
        e.client.data[1] = 0  # CurrentTime
        x11.XSendEvent(affichage, int(str(fenetre_id), 0), 0, 0, ctypes.byref(e))
        x11.XFlush(affichage)
    finally:
        x11.XCloseDisplay(affichage)


def date_de_sortie_du_fichier(dossier):
    """The walk's person's exit date as the file holds it."""
    return [p for p in dossier.lire()["personnes"] if p.get("prenom") == "Albane"][0].get("date_sortie")


def sortie_tapee_sans_quitter_le_champ(fenetre, dossier, nom_fichier):
    """On the card, the exit ticked and a date typed in "Date de sortie", the focus left in the
    field: the title shows it unsaved; Ctrl+S writes that date in the file; another typed, then the
    window's close request: the program asks before quitting, the date in the dossier. Escape; a
    date that does not read, refused when "Enregistrer" is clicked, then when "Fermer le dossier" is
    (`sortie_illisible_puis_fermer_clique`); the exit unticked and saved: the card as it was."""
    fen = fenetre_accessible[0]
    titre = "Dozar Kavel — " + nom_fichier
    tab_jusqua("check box", "La personne a quitté le parcours", maximum=60)
    touches("space")
    fenetre.attendre_titre(titre + " \u2022")
    touches("ctrl+s")
    fenetre.attendre_titre(titre)
    tab_jusqua("entry", "Date de sortie", maximum=3)
    champ = trouver(fen, "entry", "Date de sortie")
    jours = [datetime.date.today() + datetime.timedelta(days=n) for n in (3, 5)]
    textes = [j.strftime("%d/%m/%Y") for j in jours]
    touches("ctrl+a")
    taper(textes[0], champ, textes[0])
    fenetre.attendre_titre(titre + " \u2022")
    touches("ctrl+s")
    fenetre.attendre_titre(titre)
    sortie = date_de_sortie_du_fichier(dossier)
    if sortie != jours[0].isoformat():
        raise Echec("Ctrl+S dans « Date de sortie » : le fichier tient %r au lieu de %s" % (sortie, jours[0].isoformat()))
    controle_focalise(fen, ("entry", "Date de sortie")) or attendre(
        lambda: controle_focalise(fen, ("entry", "Date de sortie")), "le focus resté dans « Date de sortie »")
    touches("ctrl+a")
    taper(textes[1], champ, textes[1])
    demander_fermeture(fenetre.id)
    attendre(lambda: trouver_role(fen, "dialog"), "la question avant de quitter, la date tapée en attente",
             delai=ATTENTE)
    fenetre.image("sortie-tapee-fermeture")
    touches("Escape")
    attendre(lambda: trouver_role(fen, "dialog") is None, "la question fermée par Échap")
    fenetre.attendre_titre(titre + " \u2022")
    attendre(lambda: texte_de(champ) == textes[1], lambda: "« Date de sortie » après Échap (lu : « %s »)" % texte_de(champ),
             delai=ATTENTE)
    # The mouse: a date that does not read typed, then a click on the top bar's "Enregistrer": the
    # click asks the save, which refuses it, told; nothing written, the text kept in its field, the
    # focus back in it.
    avant = date_de_sortie_du_fichier(dossier)
    touches("ctrl+a")
    taper("31/13/2026", champ, "31/13/2026")
    cliquer(trouver(fen, "push button", "Enregistrer"))
    attendre(lambda: trouver_texte(fen, "Enregistrement impossible : « 31/13/2026 »") is not None,
             "le refus d'« Enregistrer » cliqué, dit dans la barre", delai=ATTENTE)
    attendre(lambda: controle_focalise(fen, ("entry", "Date de sortie")), "le focus revenu dans « Date de sortie »",
             delai=ATTENTE)
    if texte_de(champ) != "31/13/2026":
        raise Echec("« Enregistrer » cliqué : « Date de sortie » tient « %s »" % texte_de(champ))
    apres = date_de_sortie_du_fichier(dossier)
    if apres != avant:
        raise Echec("« Enregistrer » cliqué sur une date illisible : le fichier tient %r (avant : %r)" % (apres, avant))
    fenetre.image("sortie-illisible-enregistrer-clique")
    print("4 bis. « Date de sortie » tapée sans quitter le champ : Ctrl+S l'enregistre (%s dans le fichier) ; une "
          "autre tapée, la demande de fermeture de la fenêtre demande avant de quitter ; « 31/13/2026 » tapé puis "
          "« Enregistrer » cliqué à la souris : refusé, dit, rien d'écrit, le texte gardé" % textes[0])
    sortie_illisible_puis_fermer_clique(fenetre, dossier, champ, titre)
    touches("ctrl+a")
    taper(textes[1], champ, textes[1])
    # Back as the walk found it: the exit unticked, saved.
    touches("shift+Tab", focus_bouge=True)
    attendre(lambda: focus[0] == ("check box", "La personne a quitté le parcours"),
             lambda: "Maj+Tab vers la case de sortie (%r)" % (focus[0],), delai=ATTENTE)
    touches("space")
    touches("ctrl+s")
    fenetre.attendre_titre(titre)
    sortie = date_de_sortie_du_fichier(dossier)
    if sortie is not None:
        raise Echec("la sortie décochée est encore dans le fichier : %r" % sortie)


def sortie_illisible_puis_fermer_clique(fenetre, dossier, champ, titre):
    """"Date de sortie" holding a date of the dossier not saved yet: "31/13/2026" typed over it,
    Ctrl+S refused, then a click of the mouse on the top bar's "Fermer le dossier". The text does
    not read, yet it is a typing under way all the same: the question comes, the field still
    showing it (a press of the mouse away from the field does not drop it); Escape leaves it; a
    Ctrl+S then is refused again, told anew, the focus in the field, and the file holds the exit
    date saved before, never the one the dossier holds behind the text."""
    fen = fenetre_accessible[0]
    illisible = "31/13/2026"
    refus = "Enregistrement impossible : « %s »" % illisible
    avant = date_de_sortie_du_fichier(dossier)
    touches("ctrl+a")
    taper(illisible, champ, illisible)
    # Typed again, the text is no longer the one refused before: its refusal has gone.
    attendre(lambda: trouver_texte(fen, refus) is None, "le refus d'avant parti de la barre, le texte retapé",
             delai=ATTENTE)
    touches("ctrl+s")
    attendre(lambda: trouver_texte(fen, refus) is not None, "le refus de Ctrl+S dit dans la barre", delai=ATTENTE)
    attendre(lambda: controle_focalise(fen, ("entry", "Date de sortie")), "le focus resté dans « Date de sortie »",
             delai=ATTENTE)
    if date_de_sortie_du_fichier(dossier) != avant:
        raise Echec("Ctrl+S refusé sur « %s » : le fichier tient %r (avant : %r)"
                    % (illisible, date_de_sortie_du_fichier(dossier), avant))
    haut = trouver(fen, "panel", "Dossier")
    cliquer(trouver(haut, "push button", "Fermer le dossier"))
    attendre(lambda: trouver_role(fen, "dialog"), "la question avant de fermer le dossier", delai=ATTENTE)
    fenetre.image("sortie-illisible-fermer-clique")
    if texte_de(champ) != illisible:
        raise Echec("« Fermer le dossier » cliqué : « Date de sortie » tient « %s » au lieu de « %s »"
                    % (texte_de(champ), illisible))
    touches("Escape")
    attendre(lambda: trouver_role(fen, "dialog") is None, "la question fermée par Échap", delai=ATTENTE)
    if texte_de(champ) != illisible:
        raise Echec("la question fermée par Échap : « Date de sortie » tient « %s » au lieu de « %s »"
                    % (texte_de(champ), illisible))
    fenetre.attendre_titre(titre + " \u2022")
    # The refusal of the Ctrl+S before is still shown (the field shows that text): the second one is
    # another message of the bar, with the same words.
    deja = chemins_des_messages(fen, refus)
    touches("ctrl+s")
    message_nouveau(fen, refus, deja, "le refus du second Ctrl+S dit de nouveau dans la barre")
    attendre(lambda: controle_focalise(fen, ("entry", "Date de sortie")), "le focus dans « Date de sortie » après "
             "le second Ctrl+S", delai=ATTENTE)
    if texte_de(champ) != illisible:
        raise Echec("second Ctrl+S : « Date de sortie » tient « %s » au lieu de « %s »" % (texte_de(champ), illisible))
    apres = date_de_sortie_du_fichier(dossier)
    if apres != avant:
        raise Echec("second Ctrl+S refusé : le fichier tient %r (avant : %r)" % (apres, avant))
    fenetre.attendre_titre(titre + " \u2022")
    fenetre.image("sortie-illisible-apres-fermer-clique")
    print("4 ter. « %s » dans « Date de sortie », Ctrl+S refusé, puis « Fermer le dossier » cliqué à la souris : la "
          "question vient, le champ tient toujours le texte ; Échap le garde ; Ctrl+S refusé de nouveau, dit, le "
          "fichier inchangé (%s)" % (illisible, avant))


# ---- A subsidy's typings that stop reading ---------------------------------------------------

def subvention_du_fichier(dossier):
    """The walk's subsidy as the file holds it (the only one), or None."""
    subventions = (dossier.lire().get("financeurs") or {}).get("subventions") or []
    return subventions[0] if subventions else None


def subvention_ouverte(fenetre, dossier, titre):
    """The walk's subsidy opened by Return on its row of "Subventions" (Financeurs), added first as
    a user adds one ("Ajouter une subvention", which opens it) and its "Convention du" given a date
    saved: that date, which the file holds, is returned."""
    fen = fenetre_accessible[0]
    aller_a("Financeurs")
    if subvention_du_fichier(dossier) is None:
        tab_jusqua("push button", "Ajouter une subvention", maximum=150)
        touches("Return", focus_bouge=True)
        if focus.attendre(ATTENTE) != ("combo box", "Financeur"):
            raise Echec("« Ajouter une subvention » : le focus est sur %r et non sur « Financeur »" % (focus[0],))
        fenetre.attendre_titre(titre + " \u2022")
        tab_jusqua("entry", "Convention du", maximum=12)
        champ = trouver(fen, "entry", "Convention du")
        touches("ctrl+a")
        taper("15/01/2026", champ, "15/01/2026")
        touches("Tab", focus_bouge=True)
        touches("ctrl+s")
        fenetre.attendre_titre(titre)
        # Closed, back to the list: the focus on the button that opened it.
        tab_jusqua("push button", "Fermer", maximum=30)
        touches("Return", focus_bouge=True)
        attendre(lambda: trouver(fen, "entry", "Convention du") is None, "la subvention fermée", delai=ATTENTE)
    s = subvention_du_fichier(dossier)
    if s is None or s.get("date_convention") is None:
        raise Echec("la subvention et sa date de convention ne sont pas dans le fichier : %r" % (s,))
    # Its row: the table is the stop of Tab before "Ajouter une subvention".
    tab_jusqua("push button", "Ajouter une subvention", maximum=150)
    ligne = touche_puis_focus("shift+Tab", lambda o: place_de(o)[0] is not None,
                              "une cellule des « Subventions » par Maj+Tab")
    noter("    sur la ligne : %s « %s »" % (ligne.getRoleName(), ligne.name))
    touches("Return", focus_bouge=True)
    if focus.attendre(ATTENTE) != ("combo box", "Financeur"):
        raise Echec("Entrée sur la ligne de la subvention : le focus est sur %r et non sur « Financeur »" % (focus[0],))
    attendre(lambda: trouver(fen, "entry", "Convention du"), "la subvention ouverte par Entrée sur sa ligne",
             delai=ATTENTE)
    return s["date_convention"]


def illisible_quitte_puis_enregistre(fenetre, champ, illisible, montre, suivant, titre, image):
    """`illisible`, a text that does not read, typed over what the field `champ` shows, then Tab to
    the field `suivant` and Ctrl+S: the field shows `montre` again, the message bar says the text
    was not taken, and the dossier is saved (a new "Enregistré : …", the title unmarked)."""
    fen = fenetre_accessible[0]
    nom = champ.name
    touches("ctrl+a")
    taper(illisible, champ, illisible)
    touches("Tab", focus_bouge=True)
    if focus.attendre(ATTENTE) != ("entry", suivant):
        raise Echec("Tab depuis « %s » : le focus est sur %r et non sur « %s »" % (nom, focus[0], suivant))
    attendre(lambda: texte_de(champ) == montre, lambda: "« %s » quitté : « %s » de nouveau (lu : « %s »)"
             % (nom, montre, texte_de(champ)), delai=ATTENTE)
    pas_pris = "%s : « %s » n'a pas été pris en compte" % (nom, illisible)
    attendre(lambda: trouver_texte(fen, pas_pris) is not None, "« %s … » dans la barre" % pas_pris, delai=ATTENTE)
    fenetre.image(image)
    deja = chemins_des_messages(fen, "Enregistré : ")
    touches("ctrl+s")
    message_nouveau(fen, "Enregistré : ", deja, "« Enregistré : … » après Ctrl+S")
    fenetre.attendre_titre(titre)


def convention_illisible(fenetre, dossier, titre, avant):
    """The subsidy's "Convention du" typed "31/12/2O26" key by key (a letter O for the zero), at a
    person's pace: on its way "31/12/2" reads as 31 December of year 2, which the dossier holds no
    longer once "31/12/2O" stops reading. Tab: the field shows the date of before again, the
    message bar says the text was not taken; Ctrl+S: the file holds the date of before (`avant`),
    never year 2."""
    tab_jusqua("entry", "Convention du", maximum=12)
    champ = trouver(fenetre_accessible[0], "entry", "Convention du")
    montre = texte_de(champ)
    illisible = "31/12/2O26"
    illisible_quitte_puis_enregistre(fenetre, champ, illisible, montre, "Compte rendu dû le", titre,
                                     "convention-illisible-quittee")
    lue = subvention_du_fichier(dossier).get("date_convention")
    if lue != avant:
        raise Echec("« %s » tapé dans « Convention du », Tab, Ctrl+S : le fichier tient %r au lieu de %r%s"
                    % (illisible, lue, avant, " (l'an 2 de « 31/12/2 »)" if lue == "0002-12-31" else ""))
    print("8 bis. « %s » tapé touche par touche dans « Convention du » d'une subvention, Tab, Ctrl+S : le champ "
          "montre « %s » de nouveau, la barre dit le texte non pris en compte, le fichier tient %s (jamais l'an 2)"
          % (illisible, montre, lue))


def montant_repris_apres_entree(fenetre, dossier, titre):
    """The same subsidy's "Montant accordé": "555" and Return take it, and make it the start of the
    next typing; "12,,5" typed over it (its "12" reads on the way) then Tab: the field shows 555
    again, the bar says the text was not taken, and Ctrl+S writes 555, never the amount the field
    held before 555."""
    fen = fenetre_accessible[0]
    avant = subvention_du_fichier(dossier).get("montant_accorde")
    if avant == 555:
        raise Echec("le fichier tient déjà 555 dans « Montant accordé » : l'étape ne dirait rien")
    tab_jusqua("entry", "Montant accordé", maximum=6, touche="shift+Tab")
    champ = trouver(fen, "entry", "Montant accordé")
    touches("ctrl+a")
    taper("555", champ, "555")
    touches("Return")
    pris = "555\u00a0€"
    attendre(lambda: texte_de(champ) == pris, lambda: "« %s » après Entrée (lu : « %s »)" % (pris, texte_de(champ)),
             delai=ATTENTE)
    if controle_focalise(fen, ("entry", "Montant accordé")) is None:
        raise Echec("Entrée dans « Montant accordé » : le focus est sur %r" % (focalise(fen),))
    illisible = "12,,5"
    illisible_quitte_puis_enregistre(fenetre, champ, illisible, pris, "Montant versé", titre, "montant-illisible-quitte")
    lu = subvention_du_fichier(dossier).get("montant_accorde")
    if lu != 555:
        raise Echec("« 555 », Entrée, « %s », Tab, Ctrl+S dans « Montant accordé » : le fichier tient %r au lieu de "
                    "555%s" % (illisible, lu, " (le montant d'avant 555)" if lu == avant else ""))
    print("8 ter. « 555 », Entrée, puis « %s » tapé par-dessus et Tab dans « Montant accordé » : le champ montre "
          "« %s » de nouveau, la barre dit le texte non pris en compte, et Ctrl+S enregistre 555 (le fichier tenait "
          "%r)" % (illisible, pris, avant))


def main():
    outil, chemin_dossier, sortie = sys.argv[1], sys.argv[2], sys.argv[3]
    chemin_grand = os.path.join(sortie, "Grand centre.kvld")
    sortie_du_parcours[0] = sortie

    # A question to the program is answered between two of its frames: at 100,000 persons on a
    # loaded machine a frame takes seconds, more than the bus library's 0.8 s for an answer, after
    # which a read fails. A read waits for the answer instead (each wait of the walk keeps its own
    # bound).
    Atspi.set_timeout(20000, 60000)
    global focus
    focus = harnais.SuiviFocus(lambda: fenetre_accessible[0], noter)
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
    # The opening screen's first field has the focus from the start, with its ring.
    cible = ("entry", "Nom de la structure")
    focus[0] = attendre(lambda: focalise(fen_accessible) == cible and cible, "le focus sur le nom, au départ",
                        delai=ATTENTE)
    nom = trouver(fen_accessible, *cible)
    # Its caret says where typing goes, its ring that it has the focus, before any key.
    attendre(lambda: anneau_sur(fenetre.capture(), nom), "l'anneau de focus du champ du nom, au départ", delai=ATTENTE)
    fenetre.image("nom-au-depart")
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
    print("1. dossier créé au clavier AZERTY : « %s » (le champ du nom avec son anneau de focus dès le départ, "
          "Ctrl+A et Ctrl+Z par leur lettre, neuf retours arrière rapides)" % d["structure"]["nom"])

    # 2. A person added: the button by Tab, the first name and the name typed, added by Enter.
    #    Escape in the middle of the first name takes back nothing typed: the field keeps it and
    #    the rest goes on after it.
    tab_jusqua("push button", "Ajouter une personne")
    touches("Return", focus_bouge=True)
    tab_jusqua("entry", "Prénom")
    prenom = trouver(fen_accessible, "entry", "Prénom")
    taper("Alba", prenom, "Alba")
    touches("Escape")
    taper("ne", prenom, "Albane")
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
    print("2-3. personne ajoutée au clavier (Échap au milieu du prénom n'en reprend rien) et enregistrée par Ctrl+S")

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
    sortie_tapee_sans_quitter_le_champ(fenetre, dossier, nom_fichier)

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

    # The large dossier the walk opens later, written meanwhile.
    ecriture_grand = subprocess.Popen([outil, "grand", chemin_grand, CODE, str(PERSONNES_GRAND)],
                                      stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)

    # 6. Her assessments: "Nouveau bilan" puts the focus on the first control of the form it
    #    opens; a field reached by Tab, Return in it, then "99" typed: the field takes them.
    tab_jusqua("push button", "Bilans", maximum=120)
    touches("Return", focus_bouge=True)
    tab_jusqua("push button", "Nouveau bilan", maximum=60)
    touches("Return", focus_bouge=True)
    attendre_focus_dans_formulaire("Nouveau bilan", "« Nouveau bilan »")
    fenetre.image("nouveau-bilan")
    tab_jusqua("entry", "Poids (kg)", maximum=6)
    champ = trouver(fen_accessible, "entry", "Poids (kg)")
    touches("Return")
    taper("99", champ, "99")
    print("6. « Nouveau bilan » : focus sur le premier contrôle du formulaire ; « 99 » tapé après Entrée "
          "dans un champ atteint par Tab : lu « %s »" % texte_de(champ))
    tab_jusqua("push button", "Annuler", maximum=20)
    touches("Return", focus_bouge=True)

    # 7. A prescriber added: "Ajouter un prescripteur" puts the focus on the first control of its
    #    form; once added, the control that has the focus is in view.
    aller_a("Prescripteurs")
    tab_jusqua("push button", "Ajouter un prescripteur")
    touches("Return", focus_bouge=True)
    civilite = attendre_focus_dans_formulaire("Nouveau prescripteur", "« Ajouter un prescripteur »")
    tab_jusqua("entry", "Nom", maximum=3)
    taper("Morvan", trouver(fen_accessible, "entry", "Nom"), "Morvan")
    tab_jusqua("push button", "Ajouter", maximum=30)
    touches("Return", focus_bouge=True)
    fenetre.attendre_titre(titre_modifie)
    attendre(lambda: trouver(fen_accessible, "panel", "Nouveau prescripteur") is None, "le formulaire refermé")
    apres = attendre(lambda: controle_focalise(fen_accessible), "un contrôle focalisé après l'ajout", delai=ATTENTE)
    verifier_en_vue(apres, fen_accessible, "après l'ajout du prescripteur")
    fenetre.image("prescripteur-ajoute")
    print("7. « Ajouter un prescripteur » : focus sur %r ; après l'ajout, %s « %s » focalisé et en vue"
          % (civilite, apres.getRoleName(), apres.name))

    # 8. Locked from the top bar: the code field of the lock screen has the focus and its ring;
    #    the code typed and Enter open the dossier again.
    touches("ctrl+s")
    fenetre.attendre_titre("Dozar Kavel — " + nom_fichier)
    prescripteurs = dossier.lire().get("prescripteurs", [])
    if "Morvan" not in json.dumps(prescripteurs, ensure_ascii=False):
        raise Echec("le prescripteur n'est pas dans le dossier enregistré : %r" % prescripteurs)
    tab_jusqua("push button", "Verrouiller", maximum=60)
    touches("Return", focus_bouge=True)
    champ_code = attendre(lambda: controle_focalise(fen_accessible, ("password text", "Code de la structure")),
                          "le focus sur le code de l'écran de verrouillage", delai=ATTENTE)
    if not anneau_visible(fenetre, champ_code, "verrou"):
        raise Echec("le champ du code de l'écran de verrouillage n'a pas d'anneau de focus")
    taper(CODE)
    touches("Return", focus_bouge=True)
    fenetre.attendre_titre("Dozar Kavel — " + nom_fichier, delai=120.0)
    attendre(lambda: trouver(fen_accessible, "heading", "Prescripteurs"), "le dossier rouvert", delai=120.0)
    print("8. verrouillé au clavier : le code a le focus et son anneau ; déverrouillé par le code et Entrée")
    verrou_par_inactivite(fenetre, nom_fichier)
    print("8. verrouillé par le délai sans activité : le code a le focus sur le bus et son anneau, le premier Tab "
          "va à « Déverrouiller » seul ; déverrouillé par le code et Entrée")

    # 8 bis, 8 ter. A subsidy's date and amount typed until they stop reading, then left by Tab and
    #     saved: the file holds what the field showed before the typing, never the beginning of
    #     the text nor an older value.
    titre = "Dozar Kavel — " + nom_fichier
    convention = subvention_ouverte(fenetre, dossier, titre)
    convention_illisible(fenetre, dossier, titre, convention)
    montant_repris_apres_entree(fenetre, dossier, titre)

    # 9. The dossier closed, its code retyped at once after a wrong one on a loaded machine
    #    (`code_retape_pendant_la_verification`); then the large one opened from the opening
    #    screen by "Ouvrir un autre fichier…" (the stand-in dialog answers its path): the focus
    #    goes to its code field.
    tab_jusqua("push button", "Fermer le dossier", maximum=60)
    touches("Return", focus_bouge=True)
    fenetre.attendre_titre("Dozar Kavel — Aucun dossier ouvert")
    code_retape_pendant_la_verification(fenetre, nom_fichier)
    print("9. « abc », Entrée, « xyz » 50 ms après, la fenêtre partageant un processeur avec deux boucles : "
          "dix fois sur dix « xyz » dans le champ du code, qui garde le focus et montre trois étoiles ; le bon "
          "code tapé après trois retours arrière ouvre le dossier")
    # The program ended and started again, the dossier opened by its code and Return at once.
    fen_accessible = premier_matin(fenetre, nom_fichier)
    print("9. le programme relancé, le dossier ouvert par son code et Entrée : « À faire », « Faire "
          "l'émargement » focalisé avec son anneau, et Entrée seule ouvre « Séances »")
    attendre(lambda: ecriture_grand.poll() is not None, "le grand dossier écrit", delai=300.0)
    sortie_grand = ecriture_grand.stdout.read()
    if ecriture_grand.returncode != 0:
        raise Echec("le grand dossier n'a pas pu être écrit : %s" % sortie_grand)
    with open(os.path.join(sortie, "outils", "reponse-zenity"), "w", encoding="utf-8") as f:
        f.write(chemin_grand + "\n")
    tab_jusqua("link", "Ouvrir un autre fichier…", maximum=30)
    touches("Return", focus_bouge=True)
    nom_grand = os.path.basename(chemin_grand)
    attendre(lambda: trouver(fen_accessible, "label", nom_grand), "le fichier choisi sur l'écran d'ouverture",
             delai=ATTENTE)
    attendre(lambda: controle_focalise(fen_accessible, ("password text", "Code de la structure")),
             "le focus sur le code du fichier choisi", delai=ATTENTE)
    taper(CODE)
    touches("Return", focus_bouge=True)
    debut = time.monotonic()
    fenetre.attendre_titre("Dozar Kavel — " + nom_grand, delai=240.0)
    print("9. « Ouvrir un autre fichier… » : focus sur le code ; le dossier de %d personnes ouvert en %.0f s"
          % (PERSONNES_GRAND, time.monotonic() - debut))

    # 10. Tab then typing at once, 80 ms a key, in a large dossier whose frames are slow: the
    #     persons' search, then the Rapport's "Rédigé par", take every letter.
    aller_a("Bénéficiaires")
    lu_recherche = texte_de(tab_puis_taper(("entry", "Rechercher un nom ou un identifiant"), "dup"))
    annee = aller_a("Rapport")
    redacteur = tab_puis_taper(("entry", "Rédigé par"), "xyz")
    fenetre.image("tab-puis-lettres")
    # A key's way to the screen on this dossier: one letter more, until it shows.
    debut = time.monotonic()
    taper("w", redacteur, "xyzw")
    frappe = time.monotonic() - debut
    touches("BackSpace")
    attendre(lambda: texte_de(redacteur) == "xyz", "« xyz » après le retour arrière", delai=ATTENTE)
    print("10. Tab puis « dup » et « xyz » à 80 ms sur le grand dossier : lus « %s » et « %s » (une lettre "
          "seule s'y affiche en %.2f s)" % (lu_recherche, texte_de(redacteur), frappe))

    # 11. Back to the Rapport's first control, then six Tabs 0.12 s apart, End and a letter in one
    #     burst: each acts once the one before has, so End moves the caret of the field the Tabs
    #     reached and the letter is added there, the page unmoved.
    for i in range(6):
        touches("shift+Tab", focus_bouge=True)
        attendre(lambda: focus[0] is not None, "le focus après Maj+Tab", delai=ATTENTE)
    if focus[0] != annee:
        raise Echec("six Maj+Tab depuis « Rédigé par » mènent à %r et non à %r" % (focus[0], annee))
    y_avant = redacteur.queryComponent().getExtents(pyatspi.DESKTOP_COORDS).y
    noter("touches : 6 × Tab à 120 ms, Fin, a")
    harnais.touches(*(["Tab"] * 6), "End", *harnais.disposition().sequence("a"), delai=120)
    attendre(lambda: texte_de(redacteur) == "xyza",
             lambda: "la lettre après Fin au bout de « Rédigé par » (lu : « %s »)" % texte_de(redacteur), delai=ATTENTE)
    attendre(lambda: controle_focalise(fen_accessible, ("entry", "Rédigé par")), "le focus sur « Rédigé par »")
    y_apres = redacteur.queryComponent().getExtents(pyatspi.DESKTOP_COORDS).y
    if y_apres != y_avant:
        raise Echec("la page a bougé avec Fin : « Rédigé par » passé de y=%d à y=%d" % (y_avant, y_apres))
    fenetre.image("tabs-puis-fin")
    print("11. six Tab, Fin et une lettre d'un trait : « %s », la page immobile" % texte_de(redacteur))

    # 12. A tab button of the Rapport pressed with Enter keeps the focus; PageDown from "Faits
    #     marquants" scrolls the page.
    for onglet in ("Qualité des données", "Rapport"):
        while not (focus[0] and focus[0][0] == "page tab" and focus[0][1].startswith(onglet)):
            touches("shift+Tab", focus_bouge=True)
            attendre(lambda: focus[0] is not None, "le focus après Maj+Tab", delai=ATTENTE)
        bouton = focus[0]
        touches("Return")
        attendre(lambda: (trouver(fen_accessible, "entry", "Rédigé par") is None) == (onglet != "Rapport"),
                 "l'onglet « %s » affiché" % onglet, delai=ATTENTE)
        attendre(lambda: controle_focalise(fen_accessible, bouton), "le focus resté sur %r" % (bouton,), delai=ATTENTE)
        focus[0] = bouton
    # From the "Rapport" tab, three Tabs (not the six from "Année").
    tab_jusqua("entry", "Rédigé par", maximum=3)
    redacteur = trouver(fen_accessible, "entry", "Rédigé par")
    touches("Tab", focus_bouge=True)
    attendre(lambda: focus[0] is not None and focus[0][1].startswith("Faits marquants"),
             lambda: "le focus sur « Faits marquants » (%r)" % (focus[0],), delai=ATTENTE)
    y_avant = redacteur.queryComponent().getExtents(pyatspi.DESKTOP_COORDS).y
    touches("Next")
    attendre(lambda: redacteur.queryComponent().getExtents(pyatspi.DESKTOP_COORDS).y < y_avant - 100,
             "la page du Rapport descendue par Page suivante", delai=ATTENTE)
    fenetre.image("page-suivante")
    print("12. onglets du Rapport : Entrée garde le focus ; Page suivante depuis « Faits marquants » fait "
          "défiler la page")

    # 13-15. Tables of the large dossier: the prescribers' directory one stop of Tab; back from a
    #     person's card on the row that opened it; the column kept, the page's top from the list.
    annuaire_un_arret(fenetre)
    retour_sur_la_ligne(fenetre)
    # 15. Up and Down keep the column; Ctrl+Home twice reaches the page's top from the list.
    colonne_et_bords(fenetre)
    # 16. A programme's page left at its end and opened again shows its focus.
    programme_rouvert(fenetre)
    # 17. A session's date typed key by key in the attendance view.
    date_de_seance(fenetre)


if __name__ == "__main__":
    try:
        try:
            main()
        finally:
            arreter_le_programme_relance()
    except Saute as e:
        print("%s : parcours au clavier sauté." % e)
        sys.exit(77)
    except Echec as e:
        print("échec : %s" % e)
        sys.exit(1)
