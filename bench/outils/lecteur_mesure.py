"""The screen reader of the accessibility benchmark: listens to every event and every key of the
program, as a reader does (keys synchronously, free to consume them, as Orca does), switches the desktop's screen reader status on, waits for the program on the bus,
walks its whole tree once (so that every record has its object), writes the file it was given,
then goes on receiving until it is told to stop, and prints how many events it received.
  lecteur_mesure.py <application name> <file written once the tree is walked>
"""

import signal
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Gio, GLib  # noqa: E402
import pyatspi  # noqa: E402

nom, pret = sys.argv[1], sys.argv[2]
recus = 0
touches = 0


def sur_evenement(_e):
    global recus
    recus += 1


def sur_touche(_e):
    global touches
    touches += 1
    return False


pyatspi.Registry.registerEventListener(
    sur_evenement, "object:state-changed", "object:children-changed", "object:property-change",
    "object:text-changed")
pyatspi.Registry.registerKeystrokeListener(sur_touche, mask=pyatspi.allModifiers(),
                                           kind=(pyatspi.KEY_PRESSED_EVENT, pyatspi.KEY_RELEASED_EVENT),
                                           synchronous=True, preemptive=True)
bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
bus.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.freedesktop.DBus.Properties", "Set",
              GLib.Variant("(ssv)", ("org.a11y.Status", "ScreenReaderEnabled", GLib.Variant("b", True))),
              None, Gio.DBusCallFlags.NONE, 5000, None)


def application():
    bureau = pyatspi.Registry.getDesktop(0)
    for i in range(bureau.childCount):
        a = bureau.getChildAtIndex(i)
        if a is not None and a.name == nom:
            return a
    return None


def compter(o):
    n = 1
    for i in range(o.childCount):
        c = o.getChildAtIndex(i)
        if c is not None:
            n += compter(c)
    return n


contexte = GLib.MainContext.default()
fin = time.monotonic() + 30
parcourus = 0
# The program publishes its tree once its bridge is up: walked when it holds more than its window.
while parcourus < 3 and time.monotonic() < fin:
    while contexte.pending():
        contexte.iteration(False)
    app = application()
    if app is not None and app.childCount:
        parcourus = compter(app.getChildAtIndex(0))
    time.sleep(0.05)
with open(pret, "w") as f:
    f.write("%d\n" % parcourus)

boucle = GLib.MainLoop()
GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, signal.SIGTERM, boucle.quit)
boucle.run()
print("lecteur : %d objets parcourus, %d événements et %d touches reçus" % (parcourus, recus, touches))
