"""Keys reach a screen reader before the program, over the accessibility bus (AT-SPI).

Run by scripts/lecteur-ecran inside a private D-Bus session where the accessibility bus runs
and the program was started. A reader's keystroke listeners (pyatspi, as Orca registers them)
must hear every key typed in the program's window (by xdotool, as a person types: each press
then its release), with its keysym, its X keycode, its text and its modifiers; a key that a
listener consumes must never reach the program; and when the registry stops answering, or is
gone, the program must still take the keys after a bounded wait.
  touches_lecteur.py <dossier file, unused>
Exit status 0 when every step holds, 77 when xdotool is missing.
"""

import os
import shutil
import signal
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
from lecteur_ecran import Echec, Saute, application, attendre, iterer, statut_accessibilite, tourner  # noqa: E402

CLASSE_FENETRE = "fr.velbrune.suivi-kavel"


def commande(*arguments):
    """A command run while the bus keeps being served (a synchronous listener answers from here)."""
    p = subprocess.Popen(list(arguments), stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    while p.poll() is None:
        iterer()
        time.sleep(0.005)
    if p.returncode != 0:
        raise Echec("%s a échoué (%d)" % (" ".join(arguments), p.returncode))
    return p.stdout.read()


def parcourir(o, sortie=None):
    if sortie is None:
        sortie = []
    sortie.append(o)
    for i in range(o.childCount):
        c = o.getChildAtIndex(i)
        if c is not None:
            parcourir(c, sortie)
    return sortie


def trouver(racine, role, nom):
    for o in parcourir(racine):
        if o.getRoleName() == role and o.name == nom:
            return o
    return None


def texte(o):
    return o.queryText().getText(0, -1)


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


def main():
    if shutil.which("xdotool") is None:
        raise Saute("xdotool absent (paquet xdotool)")
    entendues = []  # (pressed, keysym, X keycode, text, modifiers)
    consommer = {"x"}

    def ecouter(e):
        entendues.append((e.type == pyatspi.KEY_PRESSED_EVENT, e.id, e.hw_code, e.event_string, e.modifiers))
        # A reader's own command: the key is kept from the program.
        return e.event_string in consommer

    # 1. The program on the bus once a screen reader runs.
    statut_accessibilite(True)
    app = attendre(application, "le programme sur le bus", delai=60.0)
    fen = attendre(lambda: app.getChildAtIndex(0) if app.childCount else None, "la fenêtre")
    nom = attendre(lambda: trouver(fen, "entry", "Nom de la structure"), "le champ du nom")

    # 2. A listener as a reader registers one (Orca's is so): every key, whatever the modifiers,
    #    heard synchronously, with the right to consume it.
    tous = pyatspi.allModifiers()
    genres = (pyatspi.KEY_PRESSED_EVENT, pyatspi.KEY_RELEASED_EVENT)
    pyatspi.Registry.registerKeystrokeListener(ecouter, mask=tous, kind=genres, synchronous=True, preemptive=True)
    tourner(0.3)

    fenetre_x = commande("xdotool", "search", "--sync", "--class", CLASSE_FENETRE).split()[0]
    commande("xdotool", "windowfocus", "--sync", fenetre_x)
    nom.queryComponent().grabFocus()
    attendre(lambda: nom.getState().contains(pyatspi.STATE_FOCUSED), "le focus dans le champ du nom")

    # 3. Typed as a person types; the reader hears every press and release, keeps "x".
    commande("xdotool", "type", "--delay", "120", "Laxc")
    attendre(lambda: texte(nom) == "Lac", "« Lac » dans le champ (lu : %r)" % texte(nom))
    commande("xdotool", "key", "--delay", "120", "Tab")
    code = attendre(lambda: trouver(fen, "password text", "Code de la structure"), "le champ du code")
    attendre(lambda: code.getState().contains(pyatspi.STATE_FOCUSED), "le focus sur le code après Tab")
    tourner(0.3)
    appuis = [(k, c, t) for (p, k, c, t, m) in entendues if p]
    relachements = [(k, c, t) for (p, k, c, t, m) in entendues if not p]
    # L typed with Shift: the keysym of the capital, the text "L", the Shift mask held.
    attendus = [(0x4C, 46, "L"), (0x61, 38, "a"), (0x78, 53, "x"), (0x63, 54, "c"), (0xFF09, 23, "Tab")]
    for a in attendus:
        if a not in appuis:
            raise Echec("appui non entendu : %r (entendus : %r)" % (a, appuis))
        if not any(r[1] == a[1] for r in relachements):
            raise Echec("relâchement non entendu : %r (entendus : %r)" % (a, relachements))
    majuscule = [m for (p, k, c, t, m) in entendues if p and t == "L"]
    if not majuscule or not majuscule[0] & (1 << pyatspi.MODIFIER_SHIFT):
        raise Echec("« L » sans la touche Maj : %r" % majuscule)

    # 4. The registry stopped (a reader that hangs): the first key waits for the bridge's limit
    #    (half a second), then keys go straight to the program for a while.
    registre = pid_registre()
    if registre is None:
        raise Echec("registre de l'accessibilité introuvable")
    nom.queryComponent().grabFocus()
    attendre(lambda: nom.getState().contains(pyatspi.STATE_FOCUSED), "le focus revenu au nom")
    os.kill(registre, signal.SIGSTOP)
    try:
        debut = time.monotonic()
        commande("xdotool", "type", "--delay", "120", "123456")
        attendre(lambda: texte(nom).endswith("123456"),
                 "les touches prises, registre arrêté (lu : %r)" % texte(nom), delai=60)
        duree = time.monotonic() - debut
    finally:
        os.kill(registre, signal.SIGCONT)
    # Six keys typed in 0.7 s: one wait of half a second, not twelve (six seconds).
    if duree > 4.5:
        raise Echec("registre arrêté : six touches prises en %.1f s" % duree)
    print("registre arrêté : six touches prises en %.1f s" % duree)

    # 5. Some seconds later the registry is asked again: the reader hears the keys anew.
    tourner(11.0)
    avant = len(entendues)
    commande("xdotool", "type", "--delay", "120", "9")
    attendre(lambda: texte(nom).endswith("9"), "« 9 » dans le champ")
    attendre(lambda: any(t == "9" for (p, k, c, t, m) in entendues[avant:]), "« 9 » entendu de nouveau")

    # 6. The registry gone: the keys still reach the program, without waiting long.
    os.kill(registre, signal.SIGKILL)
    debut = time.monotonic()
    commande("xdotool", "type", "--delay", "120", "78")
    attendre(lambda: texte(nom).endswith("78"), "les touches prises, registre disparu (lu : %r)" % texte(nom),
             delai=60)
    duree = time.monotonic() - debut
    if duree > 4.5:
        raise Echec("registre disparu : deux touches prises en %.1f s" % duree)
    print("registre disparu : deux touches prises en %.1f s" % duree)
    print("touches entendues : %d" % len(entendues))


if __name__ == "__main__":
    try:
        main()
    except Saute as e:
        print("%s : parcours des touches sauté." % e)
        sys.exit(77)
    except Echec as e:
        print("échec : %s" % e)
        sys.exit(1)
