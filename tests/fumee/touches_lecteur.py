"""Keys reach a screen reader before the program, over the accessibility bus (AT-SPI).

Run by scripts/lecteur-ecran inside a private D-Bus session where the accessibility bus runs
and the program was started, under an AZERTY layout. A reader's keystroke listener (pyatspi, as
Orca registers its own), run in a process of its own so that it can be stopped, must hear every
key typed in the program's window (by xdotool, as a person types: each press then its release),
with its keysym, its X keycode, its text and its modifiers; a key it consumes must never reach
the program, and a key it leaves must act in the program, however slowly it answers while the
registry still waits for it (up to the registry's 3 s); once the registry gave up on it, a key
it may still act on does nothing in the program (the message bar names it, each time) while
what is typed meanwhile all arrives, in order, straight to the program; a reader late on every
key costs one key and one wait, not one each key, until the keyboard rests, while the reader's
own commands (the keypad's Enter) still go to it alone, never to the program; once it stops
answering altogether, the keys reach the program without it after one wait, and it hears them
again once it runs and the keyboard rested; its modifier released while the program's bridge
was off is not held afterwards; the same when the registry itself stops, and the keys still
reach the program once the registry is gone.
  touches_lecteur.py <dossier file: its folder holds the program's output, programme.log>
  touches_lecteur.py --ecouteur <record of the keys heard> <settings (JSON)>
Exit status 0 when every step holds, 77 when xdotool or xmodmap is missing.
"""

import json
import os
import re
import shutil
import signal
import subprocess
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Gio, GLib  # noqa: E402
import pyatspi  # noqa: E402

sys.dont_write_bytecode = True  # nothing written beside the sources
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
# The bus served, waits, the accessibility switch and the program on the bus: shared with the
# screen reader's walk; the layout's keys and the logs: the harness of the window tests.
from lecteur_ecran import (Echec, Saute, application, attendre, iterer, parcourir, saisir,  # noqa: E402
                           statut_accessibilite, trouver)
from harnais import Journal, disposition, executer, fenetre_x, taper, touches  # noqa: E402

ATTENTE = re.compile(r" en (\d+,\d) s\)")


def attente(ligne):
    """The wait the program tells when it passes the readers by (its own measure)."""
    m = ATTENTE.search(ligne)
    return m.group(1) + " s" if m else "?"

# The figures (README, "Screen readers"): the registry waits 3 s for a reader; the program waits
# for the registry's answer, and takes a "not consumed" that comes at or after 3 s as uncertain.
# Slow readers that the registry still waits for: slower than the bridge's own limit (half a
# second) and than 1.5 s, up to close to the registry's 3 s.
LENTS = (0.6, 2.0, 2.8)
# A reader that answers each key in the last half-second of the registry's wait.
DERNIER_MOMENT = 2.7
# A reader that answers after the registry gave up on it.
TARDIF = 4.0
# A reader late on every key, a little past the registry's wait.
EN_RETARD = 3.4

MUET = r"^Lecteur d'écran sans réponse"
REVENU = r"^Lecteur d'écran de nouveau à l'écoute"
# How long the program says the keyboard must rest before the readers have the keys again.
REPOS = re.compile(r"au repos (\d+) s")
# The message of a key dropped, which names it: "Touche ignorée (Entrée) : …".
TOUCHE_IGNOREE = "le lecteur d'écran a tardé à répondre et a pu s'en servir lui-même"
IGNOREE_ENTREE_PAVE = "Touche ignorée (Entrée du pavé numérique) : " + TOUCHE_IGNOREE
# Said once when the keys go straight to the program, until they go to the reader again, which
# is told too.
LECTEUR_LENT = ("Lecteur d'écran trop lent : les touches vont pour l'instant directement au programme ; les "
                "commandes du lecteur lui restent.")
MESSAGE_REVENU = "Lecteur d'écran de nouveau à l'écoute : les touches lui sont d'abord transmises."
REFUS_NOM = "Indiquez le nom de la structure."
REFUS_CODE = "Le code doit compter au moins 8 caractères."


# ---- The reader: a keystroke listener in a process of its own ------------------------------

def ecouteur(chemin_journal, chemin_reglages):
    """Hears every key as Orca does (synchronously, with the right to consume it), writes each
    one (pressed, keysym, keycode, text, modifiers, consumed) as a line of JSON, after waiting
    the settings' `retard`; consumes the texts of the settings' `consommer`."""
    journal = open(chemin_journal, "a", encoding="utf-8", buffering=1)

    def ecouter(e):
        with open(chemin_reglages, encoding="utf-8") as f:
            reglages = json.load(f)
        if reglages["retard"]:
            # From the key's making (the program's monotonic clock in milliseconds, as this
            # one), so that the answer reaches the program `retard` after it, however long the
            # key took to come here on a busy machine.
            ecoule = ((int(time.monotonic() * 1000) - e.timestamp) & 0xFFFFFFFF) / 1000.0
            time.sleep(max(0.0, reglages["retard"] - (ecoule if ecoule < 60.0 else 0.0)))
        garde = e.event_string in reglages["consommer"]
        journal.write(json.dumps([e.type == pyatspi.KEY_PRESSED_EVENT, e.id, e.hw_code, e.event_string, e.modifiers,
                                  garde]) + "\n")
        return garde

    genres = (pyatspi.KEY_PRESSED_EVENT, pyatspi.KEY_RELEASED_EVENT)
    pyatspi.Registry.registerKeystrokeListener(ecouter, mask=pyatspi.allModifiers(), kind=genres, synchronous=True,
                                               preemptive=True)
    journal.write('"prêt"\n')
    pyatspi.Registry.start()  # until the test ends it


class Lecteur:
    """The listener's process, its settings and what it heard."""

    def __init__(self, dossier):
        self.reglages = os.path.join(dossier, "ecouteur-reglages.json")
        self.regler(0, ["x"])
        chemin = os.path.join(dossier, "ecouteur.txt")
        self.journal = Journal(chemin)
        self.processus = subprocess.Popen([sys.executable, os.path.abspath(__file__), "--ecouteur", chemin,
                                           self.reglages])
        self.journal.attendre(r'^"prêt"$', "le lecteur à l'écoute", delai=60.0)

    def regler(self, retard, consommer):
        """Written whole before a key is typed: the listener reads it at each key."""
        provisoire = self.reglages + ".tmp"
        with open(provisoire, "w", encoding="utf-8") as f:
            json.dump({"retard": retard, "consommer": consommer}, f)
        os.replace(provisoire, self.reglages)

    def entendues(self):
        self.journal.nouvelles()
        return [tuple(json.loads(l)) for l in self.journal.lues if l.startswith("[")]

    def attendre(self, condition, quoi, delai=60.0):
        return attendre(lambda: condition(self.entendues()), quoi, delai=delai)

    def arreter(self, sig):
        os.kill(self.processus.pid, sig)

    def finir(self):
        self.processus.terminate()
        try:
            self.processus.wait(10)
        except subprocess.TimeoutExpired:
            self.processus.kill()


def textes(entendues, appui=True):
    return "".join(t for (a, k, c, t, m, g) in entendues if a == appui and len(t) == 1)


# ---- The walk -----------------------------------------------------------------------------

def pid_registre():
    """The registry's process on this private bus."""
    sortie = subprocess.run(["pgrep", "-u", str(os.getuid()), "-f", "at-spi2-registryd"], capture_output=True,
                            text=True).stdout.split()
    bus = os.environ.get("DBUS_SESSION_BUS_ADDRESS", "")
    for pid in sortie:
        try:
            with open("/proc/%s/environ" % pid, "rb") as f:
                env = f.read().split(b"\0")
        except OSError:
            continue
        # Started by this session's accessibility bus: it lives under the same session bus.
        if ("DBUS_SESSION_BUS_ADDRESS=" + bus).encode() in env:
            return int(pid)
    return None


def texte(o):
    return o.queryText().getText(0, -1)


def assistance_desactivee():
    """Every assistive technology switched off (org.a11y.Status: the screen reader's switch and
    the general one, which the bus turned on with it): the program's bridge stops serving."""
    statut_accessibilite(False)
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    bus.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.freedesktop.DBus.Properties", "Set",
                  GLib.Variant("(ssv)", ("org.a11y.Status", "IsEnabled", GLib.Variant("b", False))), None,
                  Gio.DBusCallFlags.NONE, 5000, None)


def main():
    for outil, paquet in (("xdotool", "xdotool"), ("xmodmap", "x11-xserver-utils")):
        if shutil.which(outil) is None:
            raise Saute("%s absent (paquet %s)" % (outil, paquet))
    dossier = os.path.dirname(os.path.abspath(sys.argv[1]))
    programme = Journal(os.path.join(dossier, "programme.log"))

    # 1. The program on the bus once a screen reader runs; the reader's listener registered.
    statut_accessibilite(True)
    app = attendre(application, "le programme sur le bus", delai=60.0)
    fen = attendre(lambda: app.getChildAtIndex(0) if app.childCount else None, "la fenêtre")
    nom = attendre(lambda: trouver(fen, "entry", "Nom de la structure"), "le champ du nom")
    lecteur = Lecteur(dossier)
    try:
        marcher(fen, nom, lecteur, programme)
    finally:
        lecteur.finir()


def ecouter_annonces():
    """The texts of the notifications shown from now on (the message bar is one)."""
    annonces = []

    def sur_notification(e):
        try:
            if e.detail1 == 1 and e.source.getRoleName() == "notification":
                enfants = [e.source.getChildAtIndex(i) for i in range(e.source.childCount)]
                annonces.append(" ".join(o.name for o in enfants if o.getRoleName() == "label"))
        except Exception:  # a record gone since the event was sent
            pass

    pyatspi.Registry.registerEventListener(sur_notification, "object:state-changed:showing")
    return annonces


def vider(champ, lecteur):
    """The focused field emptied (Ctrl+A, Backspace), the reader answering at once."""
    lecteur.regler(0, ["x"])
    if texte(champ):
        touches("ctrl+a", "BackSpace")
        attendre(lambda: texte(champ) == "", lambda: "le champ vidé (lu : %r)" % texte(champ))


def reposer(secondes):
    """The keyboard left alone (what the step plays, as a person pausing), the bus served."""
    fin = time.monotonic() + secondes
    while time.monotonic() < fin:
        iterer()
        time.sleep(0.05)


def ecouter_de_nouveau(programme, lecteur, champ):
    """Once the readers were passed by: the keyboard rests as long as the program last said (and
    two seconds more), then "a" is typed into `champ`, which has the focus, and taken out again,
    the listener answering at once. Typed again after a new rest until the program says it gives
    the readers the keys again at it: a loaded program may read a key late, and a rest end later
    than the test's. Returns how many tries it took."""
    lecteur.regler(0, ["x"])
    revenus = programme.compter(REVENU)
    avant = texte(champ)
    for essai in range(1, 4):
        ligne = [l for l in programme.lues if re.search(MUET, l)][-1]
        reposer(int(REPOS.search(ligne).group(1)) + 2.0)
        taper("a")
        attendre(lambda: len(texte(champ)) == len(avant) + 1 and "a" in texte(champ),
                 lambda: "« a » tapé après le repos (lu : %r)" % texte(champ))
        touches("BackSpace")
        attendre(lambda: texte(champ) == avant, lambda: "« a » retiré (lu : %r)" % texte(champ))
        if programme.compter(REVENU) > revenus:
            return essai
    raise Echec("le lecteur jamais de nouveau à l'écoute après le repos du clavier")


def focaliser(fen, o, quoi):
    o.queryComponent().grabFocus()
    attendre(lambda: o.getState().contains(pyatspi.STATE_FOCUSED), "le focus sur " + quoi)


def remplir(nom, structure):
    """The name field's text set as a reader sets it, the focus put there first (a refused form
    left it in the field refused, a field being edited, which a text set elsewhere does not
    take it from): both awaited there, so that the focus put elsewhere next is not read from a
    state that predates the request (when the text was already that one)."""
    nom.queryComponent().grabFocus()
    attendre(lambda: nom.getState().contains(pyatspi.STATE_FOCUSED), "le focus sur le champ du nom")
    saisir(nom, structure)
    attendre(lambda: texte(nom) == structure and nom.getState().contains(pyatspi.STATE_FOCUSED),
             lambda: "%r dans le champ du nom, qui a le focus (lu : %r)" % (structure, texte(nom)))


def refus_et_son_champ(fen, refus, attendu, quoi):
    """The form refused with `attendu` shown, and the focus on the field refused (the name for
    the name's refusal, the code for the code's), where the refusal puts it: awaited there, so
    that what the walk does next is not undone by that move."""
    attendre(lambda: refus() == {attendu}, lambda: "%s : « %s » attendu (vus : %r)" % (quoi(), attendu, refus()))
    champ = ("entry", "Nom de la structure") if attendu == REFUS_NOM else ("password text", "Code de la structure")
    attendre(lambda: (lambda o: o is not None and o.getState().contains(pyatspi.STATE_FOCUSED))(trouver(fen, *champ)),
             lambda: "%s : le focus sur le champ refusé, « %s »" % (quoi(), champ[1]))


def marcher(fen, nom, lecteur, programme):
    executer("xdotool", "windowfocus", "--sync", fenetre_x())
    focaliser(fen, nom, "le champ du nom")
    clavier = disposition()

    # 2. Typed as a person types; the reader hears every press and release with the key's
    #    keysym, keycode, text and modifiers (the Shift of the capital), and keeps "x".
    taper("Laxc")
    attendre(lambda: texte(nom) == "Lac", lambda: "« Lac » dans le champ (lu : %r)" % texte(nom))
    taper("\t")
    code = attendre(lambda: trouver(fen, "password text", "Code de la structure"), "le champ du code")
    attendre(lambda: code.getState().contains(pyatspi.STATE_FOCUSED), "le focus sur le code après Tab")
    attendus = [clavier.touche(c)[:2] + (t,) for c, t in (("L", "L"), ("a", "a"), ("x", "x"), ("c", "c"),
                                                           ("\t", "Tab"))]
    def tous_entendus(entendues):
        appuis = [(k, c, t) for (a, k, c, t, m, g) in entendues if a]
        relachements = [c for (a, k, c, t, m, g) in entendues if not a]
        return all(a in appuis and a[1] in relachements for a in attendus)
    lecteur.attendre(tous_entendus, lambda: "chaque appui et chaque relâchement entendus : %r (entendus : %r)"
                     % (attendus, lecteur.entendues()))
    entendues = lecteur.entendues()
    majuscule = [m for (a, k, c, t, m, g) in entendues if a and t == "L"]
    if not majuscule or not majuscule[0] & (1 << pyatspi.MODIFIER_SHIFT):
        raise Echec("« L » sans la touche Maj : %r" % majuscule)

    # 3. Slow readers, that the registry still waits for (up to its 3 s): every key waits for
    #    the registry's answer, and the one the reader keeps never reaches the program.
    focaliser(fen, nom, "le champ du nom")
    for lent in LENTS:
        vider(nom, lecteur)
        lecteur.regler(lent, ["x"])
        avant = len(lecteur.entendues())
        debut = time.monotonic()
        taper("mxn")
        attendre(lambda: texte(nom) == "mn", lambda: "« mn » avec un lecteur lent de %.1f s (lu : %r)"
                 % (lent, texte(nom)))
        lecteur.attendre(lambda e: len(e) - avant >= 6, "les six événements entendus par le lecteur lent")
        duree = time.monotonic() - debut
        if programme.compter(MUET):
            raise Echec("un lecteur lent (%.1f s par touche) a été pris pour muet" % lent)
        if textes(lecteur.entendues()[avant:]) != "mxn":
            raise Echec("lecteur lent : appuis entendus %r" % lecteur.entendues()[avant:])
        print("lecteur lent (%.1f s par touche) : trois touches entendues, « x » gardé, en %.1f s" % (lent, duree))

    # A reader answering each press and release in the last half-second before the registry
    # gives up, keeping none: its answers are the registry's own, and each keypad Enter presses
    # "Créer le dossier…". Each press shows: with a name (given by the bus, no key) the form is
    # refused for the code, with the name empty for the name instead.
    vider(nom, lecteur)
    creer = attendre(lambda: trouver(fen, "push button", "Créer le dossier…"), "le bouton « Créer le dossier… »")

    def refus():
        return {o.name for o in parcourir(fen)} & {REFUS_NOM, REFUS_CODE}

    if refus():
        raise Echec("refus déjà affiché avant tout appui : %r" % refus())
    lecteur.regler(DERNIER_MOMENT, [])
    avant = len(lecteur.entendues())
    debut = time.monotonic()
    for i, structure in enumerate(("Lac", "", "Lac")):
        attendu = REFUS_CODE if structure else REFUS_NOM
        remplir(nom, structure)
        focaliser(fen, creer, "le bouton de création")
        touches("KP_Enter")
        refus_et_son_champ(fen, refus, attendu, lambda: "l'appui n° %d de l'Entrée du pavé, lecteur répondant en %.1f s"
                           % (i + 1, DERNIER_MOMENT))
        lecteur.attendre(lambda e: len(e) - avant >= 2 * (i + 1), "l'appui et le relâchement n° %d entendus" % (i + 1))
    duree = time.monotonic() - debut
    suite = [(a, t, g) for (a, k, c, t, m, g) in lecteur.entendues()[avant:]]
    if suite != [(True, "KP_Enter", False), (False, "KP_Enter", False)] * 3:
        raise Echec("lecteur en %.1f s : trois appuis et relâchements attendus, aucun gardé : %r"
                    % (DERNIER_MOMENT, suite))
    if programme.compter(MUET):
        raise Echec("un lecteur répondant en %.1f s a été pris pour muet" % DERNIER_MOMENT)
    lecteur.regler(0, ["x"])
    focaliser(fen, nom, "le champ du nom")
    print("lecteur en %.1f s par touche : trois Entrées du pavé, « Créer le dossier… » pressé trois fois, en %.1f s"
          % (DERNIER_MOMENT, duree))

    # 4. A reader late on every key (a little past the registry's 3 s), keeping nothing, its
    #    pings answered at once: a keypad Enter on "Créer le dossier…" waits for the registry,
    #    which gives up on the reader: dropped, named in the message bar, with the keys now going
    #    straight to the program and the reader's commands kept for it. A Space then presses the
    #    button at once and never reaches the reader; a keypad Enter (Orca's where-am-I) still
    #    goes to the reader alone, late again: dropped and named again. The reader answering in
    #    time again and keeping the keypad's Enter, three of them never press the button, each
    #    heard and kept; the reader is heard again, and the user told so. None is acted on by
    #    both. With the name empty a press shows the name's refusal, with a name the code's (shown
    #    now).
    annonces = ecouter_annonces()

    def ignorees():
        return [a for a in annonces if TOUCHE_IGNOREE in a]

    lecteur.regler(EN_RETARD, [])
    avant = len(lecteur.entendues())
    muets = programme.compter(MUET)
    revenus = programme.compter(REVENU)
    debut = time.monotonic()
    remplir(nom, "")
    focaliser(fen, creer, "le bouton de création")
    touches("KP_Enter")
    programme.attendre(MUET, "le programme passant outre le lecteur en retard", nombre=muets + 1)
    attendre(lambda: ignorees(), lambda: "la touche ignorée annoncée (annoncés : %r)" % annonces)
    attente_touche = time.monotonic() - debut
    if refus() != {REFUS_CODE}:
        raise Echec("l'Entrée du pavé laissée incertaine a appuyé sur « Créer le dossier… » (%r)" % refus())
    lecteur.attendre(lambda e: len(e) > avant, "l'Entrée du pavé entendue par le lecteur en retard")
    # Space, straight to the program.
    debut = time.monotonic()
    touches("space")
    refus_et_son_champ(fen, refus, REFUS_NOM, lambda: "Espace, le lecteur passé outre")
    duree_espace = time.monotonic() - debut
    # The reader's command, to the reader still late: dropped and named again.
    remplir(nom, "Lac")
    focaliser(fen, creer, "le bouton de création")
    dites = len(ignorees())
    touches("KP_Enter")
    programme.attendre(MUET, "l'Entrée du pavé, commande du lecteur, en retard de nouveau", nombre=muets + 2)
    attendre(lambda: len(ignorees()) > dites, lambda: "la commande ignorée annoncée (annoncés : %r)" % annonces)
    lecteur.attendre(lambda e: len(e) > avant + 1, "la deuxième Entrée du pavé entendue par le lecteur en retard")
    # In time again, keeping the keypad's Enter.
    lecteur.regler(0, ["KP_Enter"])
    for i in range(3):
        n = len(lecteur.entendues())
        touches("KP_Enter")
        lecteur.attendre(lambda e: [(a, t, g) for (a, k, c, t, m, g) in e[n:]] == [(True, "KP_Enter", True),
                                                                                   (False, "KP_Enter", True)],
                         lambda: "l'Entrée du pavé n° %d entendue et gardée (entendus : %r)"
                         % (i + 1, lecteur.entendues()[n:]))
    # Tab moves the focus once the keys before it are done: none pressed the button.
    touches("Tab")
    attendre(lambda: not creer.getState().contains(pyatspi.STATE_FOCUSED), "le focus quittant le bouton après Tab")
    if REFUS_CODE in refus():
        raise Echec("une Entrée du pavé, commande du lecteur, a appuyé sur « Créer le dossier… » (%r)" % refus())
    if programme.compter(REVENU) == revenus:
        focaliser(fen, nom, "le champ du nom")
        ecouter_de_nouveau(programme, lecteur, nom)
    attendre(lambda: any(MESSAGE_REVENU in a for a in annonces),
             lambda: "le retour du lecteur annoncé (annoncés : %r)" % annonces)
    if ignorees()[:2] != [IGNOREE_ENTREE_PAVE + ". Appuyez de nouveau si besoin. " + LECTEUR_LENT,
                          IGNOREE_ENTREE_PAVE + ". Appuyez de nouveau si besoin."]:
        raise Echec("les Entrées du pavé ignorées, la première avec les touches allant au programme, attendues : %r"
                    % ignorees())
    if sum(LECTEUR_LENT in a for a in annonces) != 1 or sum(MESSAGE_REVENU in a for a in annonces) != 1:
        raise Echec("le lecteur passé outre et de nouveau à l'écoute, dits une fois chacun : %r" % annonces)
    # What the reader heard up to Tab: the two keypad Enters left late, then the three it kept,
    # press and release; never the Space.
    suite = lecteur.entendues()[avant:]
    suite = [(a, t, g) for (a, k, c, t, m, g) in suite[:min([i for i, e in enumerate(suite) if e[3] == "Tab"]
                                                             + [len(suite)])]]
    if suite != [(True, "KP_Enter", False)] * 2 + [(True, "KP_Enter", True), (False, "KP_Enter", True)] * 3:
        raise Echec("lecteur en retard puis à l'heure : entendus %r" % suite)
    print("lecteur en retard de %.1f s puis à l'heure : la première Entrée du pavé ignorée et dite (attente %.1f s), "
          "Espace a pressé « Créer le dossier… » en %.1f s, les Entrées du pavé toutes au lecteur, aucune au "
          "programme ; de nouveau à l'écoute, dit" % (EN_RETARD, attente_touche, duree_espace))
    # The code's refusal shown again (Space, with a name), as the next step expects.
    lecteur.regler(0, ["x"])
    remplir(nom, "Lac")
    focaliser(fen, creer, "le bouton de création")
    touches("space")
    refus_et_son_champ(fen, refus, REFUS_CODE, lambda: "Espace avec un nom")
    focaliser(fen, nom, "le champ du nom")

    # 5. A reader that answers after the registry gave up on it, and keeps the keypad's Enter (as
    #    Orca's where-am-I): the focused button is not pressed by it (with the name empty, it
    #    would refuse the form at once), the message bar names it again, and what is typed
    #    meanwhile (back to the name with Shift+Tab) all arrives, in order, straight to the
    #    program; the reader passed by until it answers again and the keyboard rested.
    vider(nom, lecteur)
    creer = attendre(lambda: trouver(fen, "push button", "Créer le dossier…"), "le bouton « Créer le dossier… »")
    focaliser(fen, creer, "le bouton de création")
    lecteur.regler(TARDIF, ["KP_Enter"])
    avant = len(lecteur.entendues())
    muets = programme.compter(MUET)
    dites = len(ignorees())
    debut = time.monotonic()
    touches("KP_Enter", "shift+Tab", "shift+Tab", "shift+Tab")
    taper("lac")
    attendre(lambda: texte(nom) == "lac", lambda: "« lac » tapé pendant l'attente (lu : %r)" % texte(nom))
    duree = time.monotonic() - debut
    programme.attendre(MUET, "le programme passant outre le lecteur que le registre a cessé d'attendre",
                       nombre=muets + 1)
    if REFUS_NOM in refus():
        raise Echec("l'Entrée du pavé gardée par le lecteur a appuyé sur « Créer le dossier… »")
    attendre(lambda: len(ignorees()) > dites, lambda: "le message de la touche ignorée (annoncés : %r)" % annonces)
    # A new stall: the same text as the first, told again by the key's name, not as a count (as
    # when a reader stops now and then, minutes apart).
    if ignorees()[-1] != ignorees()[0]:
        raise Echec("la touche ignorée d'une nouvelle attente dite autrement que la première : %r" % ignorees())
    lecteur.attendre(lambda e: len(e) > avant, "l'Entrée du pavé entendue par le lecteur tardif")
    ecouter_de_nouveau(programme, lecteur, nom)
    # What it heard up to the "a" that brought it back: the keypad's Enter alone, kept.
    suite = lecteur.entendues()[avant:]
    suite = suite[:min([i for i, e in enumerate(suite) if e[0] and e[3] == "a"] + [len(suite)])]
    if [(a, t, g) for (a, k, c, t, m, g) in suite] != [(True, "KP_Enter", True)]:
        raise Echec("lecteur tardif : il devait entendre l'Entrée du pavé seule, et la garder : %r" % suite)
    print("lecteur tardif (%.1f s) : Entrée du pavé sans effet, message affiché, « lac » tapé en %.1f s"
          % (TARDIF, duree))
    # The check above would have seen a press: the keypad's Enter given to the program refuses
    # the form with the name empty.
    vider(nom, lecteur)
    focaliser(fen, creer, "le bouton de création")
    touches("KP_Enter")
    attendre(lambda: any(o.name == REFUS_NOM for o in parcourir(fen)), "« %s » après l'Entrée du pavé" % REFUS_NOM)

    # 6. The reader's own modifier (Insert, which it keeps) pressed while it listens, released
    #    while the program's bridge is off (the screen reader switched off: no reader's key
    #    listener in the program then). The release is noted all the same: once the bridge
    #    serves again, a letter the late reader leaves uncertain types into the field, instead of
    #    being dropped as if Insert were still held.
    focaliser(fen, nom, "le champ du nom")
    vider(nom, lecteur)
    lecteur.regler(0, ["Insert"])
    avant = len(lecteur.entendues())
    executer("xdotool", "keydown", "Insert")
    lecteur.attendre(lambda e: any(a and t == "Insert" for (a, k, c, t, m, g) in e[avant:]), "Inser entendue")
    assistance_desactivee()
    attendre(lambda: application() is None, "le programme retiré du bus une fois le lecteur d'écran désactivé")
    executer("xdotool", "keyup", "Insert")
    statut_accessibilite(True)
    app = attendre(application, "le programme de nouveau sur le bus", delai=60.0)
    fen = attendre(lambda: app.getChildAtIndex(0) if app.childCount else None, "la fenêtre de nouveau")
    nom = attendre(lambda: trouver(fen, "entry", "Nom de la structure"), "le champ du nom de nouveau")
    focaliser(fen, nom, "le champ du nom")
    muets = programme.compter(MUET)
    lecteur.regler(TARDIF, [])
    avant = len(lecteur.entendues())
    taper("x")
    attendre(lambda: texte(nom) == "x",
             lambda: "« x » tapé après Inser relâchée hors du lecteur (lu : %r)" % texte(nom))
    programme.attendre(MUET, "le lecteur tardif passé outre après Inser", nombre=muets + 1)
    lecteur.attendre(lambda e: any(a and t == "x" for (a, k, c, t, m, g) in e[avant:]), "« x » entendu par le lecteur")
    ecouter_de_nouveau(programme, lecteur, nom)
    print("Inser relâchée pendant que le programme ne servait pas : pas tenue, « x » incertain tapé")

    # 7. The reader stopped: the first key waits for it (the registry's 3 s), then the program
    #    takes the keys without it; the reader hears none of those (it would act on them too
    #    once it runs again).
    focaliser(fen, nom, "le champ du nom")
    avant = len(lecteur.entendues())
    muets = programme.compter(MUET)
    lecteur.arreter(signal.SIGSTOP)
    try:
        debut = time.monotonic()
        taper("123456")
        attendre(lambda: texte(nom).endswith("123456"),
                 lambda: "les touches prises, lecteur arrêté (lu : %r)" % texte(nom), delai=120.0)
        duree = time.monotonic() - debut
        ligne = programme.attendre(MUET, "le programme passant outre le lecteur arrêté", nombre=muets + 1)
    finally:
        lecteur.arreter(signal.SIGCONT)
    # 8. It runs again: the program hears it answer, and once the keyboard rested hands it the
    #    keys again. The reader hears what reached it while it was stopped before these (in the
    #    order it was sent).
    ecouter_de_nouveau(programme, lecteur, nom)
    taper("x9")
    attendre(lambda: texte(nom).endswith("1234569"), lambda: "« 9 » dans le champ (lu : %r)" % texte(nom))
    lecteur.attendre(lambda e: textes(e[avant:]).endswith("x9"), "« x » et « 9 » entendus de nouveau")
    suite = lecteur.entendues()[avant:]
    pendant = suite[:min(i for i, e in enumerate(suite) if e[0] and e[3] in ("a", "x"))]
    if len(pendant) > 1:
        raise Echec("lecteur arrêté : %d événements lui sont parvenus (un seul attendu) : %r" % (len(pendant), pendant))
    print("lecteur arrêté : passé outre après lui avoir transmis %d événement (attente de la première touche : %s, "
          "six touches en %.1f s), entendu de nouveau à sa reprise" % (len(pendant), attente(ligne), duree))

    # 9. The registry stopped (every reader then hangs): the same, and the readers are heard again
    #    once it runs again and the keyboard rested.
    registre = pid_registre()
    if registre is None:
        raise Echec("registre de l'accessibilité introuvable")
    muets = programme.compter(MUET)
    os.kill(registre, signal.SIGSTOP)
    try:
        taper("78")
        attendre(lambda: texte(nom).endswith("78"), lambda: "les touches prises, registre arrêté (lu : %r)"
                 % texte(nom), delai=120.0)
        ligne = programme.attendre(MUET, "le programme passant outre le registre arrêté", nombre=muets + 1)
    finally:
        os.kill(registre, signal.SIGCONT)
    ecouter_de_nouveau(programme, lecteur, nom)
    avant = len(lecteur.entendues())
    taper("x5")
    attendre(lambda: texte(nom).endswith("785"), lambda: "« 5 » dans le champ (lu : %r)" % texte(nom))
    lecteur.attendre(lambda e: textes(e[avant:]).endswith("x5"), "« x » et « 5 » entendus de nouveau")

    # 10. The registry gone: the keys still reach the program.
    os.kill(registre, signal.SIGKILL)
    taper("0")
    attendre(lambda: texte(nom).endswith("7850"), lambda: "« 0 » pris, registre disparu (lu : %r)" % texte(nom),
             delai=120.0)
    print("registre arrêté (attente de la première touche : %s) puis disparu : touches prises par le programme ; "
          "%d touches entendues en tout" % (attente(ligne), len(lecteur.entendues())))


if __name__ == "__main__":
    if sys.argv[1:2] == ["--ecouteur"]:
        ecouteur(sys.argv[2], sys.argv[3])
        sys.exit(0)
    try:
        main()
    except Saute as e:
        print("%s : parcours des touches sauté." % e)
        sys.exit(77)
    except Echec as e:
        print("échec : %s" % e)
        sys.exit(1)
