"""A blind user's walk through the program with Orca, by the keyboard alone.

Run by scripts/lecteur-orca inside a private D-Bus session where the accessibility bus, Orca
(speaking through a speech server that plays nothing, its debug log written line by line) and
the program run, on an AZERTY keyboard:
  parcours_orca.py <dossier file the save dialog answers> <Orca's log> <transcript> [<outil-dossier>]
Keys are typed with xdotool at a person's speed on the keys of the layout (each press held, then
released, within one call); what Orca received (`PROCESS ATSPI_KEY_PRESSED_EVENT`) and what it
said (`SPEECH OUTPUT`) are read back from its log. After each key the walk waits for Orca's
answer: what the step expects it to say, or else its presentation of the new focus, with a
generous bound; never a fixed time. A step that does not hear what a user must hear is a
failure, written in the transcript with everything Orca said meanwhile, and when the walk cannot
go on from there by the keyboard, the program is brought to the step's end through the
accessibility interface (as the test lecteur_ecran acts), so that the following screens are
still listened to. Exit status 0 when every step was heard and no character of the code appears
anywhere (Orca's whole log, the tree's names, values and texts); 1 otherwise; 77 when the session
cannot be set up.

To extend the walk: `Marcheur.touche(key, attendu=pattern)` presses a key and waits for Orca to
say `pattern` (a list: each of them, as a screen's name then its first control) and to present
the new focus; `aller(m, from, entry, screen)` goes to another screen by the navigation; `Marcheur.taper(text)` types text on
the layout's keys and waits for Orca to receive every key; `Marcheur.jusqu_a(pattern)` presses
Tab until Orca says it; `Marcheur.resultat` records what was heard.
"""

import datetime
import os
import re
import subprocess
import sys
import time

sys.dont_write_bytecode = True  # nothing written beside the sources
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harnais  # noqa: E402  (keys on the layout, held within one call)
import lecteur_ecran as bus  # noqa: E402  (the same roles-and-names search over the bus)
import pyatspi  # noqa: E402

# Characters no text of the program uses: any of them seen anywhere would come from the code.
# Typed on AZERTY keys (with AltGr).
CODE = bus.CODE
STRUCTURE = "Maison Sport-Santé de l'Essai"
# A code refused for being too short, on keys no text of the code uses.
COURT = "court"
PRENOM = "Albane"
NOM = "Quérel"

# A key held as a hand holds it; text typed at a person's speed (ms a key).
APPUI = 0.3
FRAPPE = 180
# How long Orca may take to answer a key on a loaded machine: a bound, not a pause (the walk
# goes on as soon as Orca has answered).
ATTENTE_REPONSE = 30.0
FOCUS = "object:state-changed:focused"


class Transcription:
    def __init__(self, chemin):
        self.fichier = open(chemin, "w", encoding="utf-8", buffering=1)

    def ecrire(self, texte=""):
        self.fichier.write(texte + "\n")


class JournalOrca:
    """What Orca wrote in its log since the last look: the keys it received, what it said, what
    it echoed of the keys typed (its key echo, logged with a blank before the voice), and the start
    and end of each event it processed (the end with the event's first detail: 1 for a focus
    gained)."""

    DEBUT = re.compile(r"^\d\d:\d\d:\d\d\.\d+ - ")
    CLE = re.compile(r"^vvvvv PROCESS ATSPI_KEY_PRESSED_EVENT: (.*) vvvvv$")
    OBJET = re.compile(r"^OBJECT EVENT: ([\w:-]+) \((-?\d+),")
    SOURCE = re.compile(r" name='(.*?)' role='(.*?)'\n")
    FIN = re.compile(r"^\^\^\^\^\^ PROCESS (?:OBJECT EVENT )?([\w:-]+)")
    BLOC = re.compile(r"^vvvvv PROCESS ")
    # The voice follows the text: "{…}", or "[{…}]" for Orca's messages.
    PAROLE = re.compile(r"SPEECH OUTPUT: '(.*)'(?P<voix> voice=[\w-]+)?(?P<echo> )?(\[?\{.*\}\]?)?\s*$", re.S)

    def __init__(self, chemin):
        self.lignes = harnais.Journal(chemin, garder=False)
        self.enregistrement = None
        self.detail = None  # the first detail of the object event being processed
        self.source = None  # (role, name) of that event's object

    def _enregistrements(self):
        """The complete records added to the log (a record's further lines are indented by
        18 blanks or more; a record is complete once the next one starts)."""
        lignes = self.lignes.nouvelles()
        sortie = []
        for ligne in lignes:
            if ligne.startswith(" " * 18) and self.enregistrement is not None:
                self.enregistrement += "\n" + ligne[18:]
                continue
            if self.enregistrement is not None:
                sortie.append(self.enregistrement)
            self.enregistrement = ligne
        # A record that cannot go on (a speech record ended by its voice, an event's end) is not
        # held back until the next one.
        e = self.enregistrement
        if e is not None and ((self._parole(e) is not None and e.rstrip("]").endswith("}")) or e.startswith("^^^^^")):
            sortie.append(e)
            self.enregistrement = None
        return sortie

    def _parole(self, enregistrement):
        """("parole" | "echo", text, Orca's time of day in seconds or None)."""
        corps = self.DEBUT.sub("", enregistrement, count=1)
        if not corps.startswith("SPEECH OUTPUT: '"):
            return None
        h = re.match(r"^(\d\d):(\d\d):(\d\d\.\d+) - ", enregistrement)
        heure = int(h.group(1)) * 3600 + int(h.group(2)) * 60 + float(h.group(3)) if h else None
        m = self.PAROLE.match(corps)
        if m is None:
            return ("parole", corps[len("SPEECH OUTPUT: '"):], heure)
        return ("echo" if m.group("echo") else "parole", m.group(1), heure)

    def lire(self):
        """[("touche", data) | ("parole", text, time) | ("echo", text, time) | ("debut", None) |
        ("fin", event, detail, (role, name) of its object)] in the order Orca logged them: the start and the end of each event
        Orca processed (what it says outside of them, a command it runs once sure that the key
        was pressed once, stands alone)."""
        evenements = []
        for e in self._enregistrements():
            if self.BLOC.match(e):
                evenements.append(("debut", None))
            m = self.CLE.match(e)
            if m:
                # "'Tab' (23)": the key's text and its hardware code, or "(obscured)".
                cle = re.match(r"'(.*)' \(\d+\)$", m.group(1))
                evenements.append(("touche", cle.group(1) if cle else m.group(1)))
                continue
            m = self.OBJET.match(self.DEBUT.sub("", e, count=1))
            if m:
                self.detail = int(m.group(2))
                s = self.SOURCE.search(e + "\n")
                self.source = (s.group(2), s.group(1)) if s else None
                continue
            m = self.FIN.match(e)
            if m:
                evenements.append(("fin", m.group(1), self.detail, self.source))
                self.detail = None
                self.source = None
                continue
            if "is zombie" in e:
                evenements.append(("zombie", self.DEBUT.sub("", e, count=1)))
                continue
            p = self._parole(e)
            if p is not None:
                evenements.append(p)
        return evenements


class Marcheur:
    """Types keys, listens to Orca, writes the transcript, keeps the results of the steps."""

    def __init__(self, journal, transcription):
        self.orca = journal
        self.t = transcription
        self.entendu = []  # every utterance of the walk
        self.touches_tapees = 0
        self.touches_recues = 0
        self.resultats = []  # (step, heard: bool, detail)
        self.focus = None  # (role, name) of the last focus Orca presented
        self.echos = []  # every key echo of the walk
        self.zombies = []  # Orca's complaints of objects the program has removed
        self.paroles = []  # (Orca's time of day, text) of every utterance
        # For each utterance, (event, (role, name) of its object) of the event Orca said it in,
        # once that event's end is read; None for what it said outside of one.
        self.raisons = []
        self.debut_evenement = None  # the index in `paroles` where the event being processed began
        # What Orca logged after an answer, in the same read: for the next answer, never dropped
        # (said after a key's answer, it is still said: a late notification counts).
        self.reste = []

    def reponse(self, attendu=None, focus=True, appuis=0, delai=ATTENTE_REPONSE):
        """What Orca says in answer to what was just done, written in the transcript (the keys it
        received, then its echo of them, each on one line before what it said next); the
        utterances are returned, echo left out. Waits until Orca has received `appuis` key
        presses, then, when `attendu` is given (a pattern, or a list of patterns each of which
        must be said), until it says something matching it, and, with `focus`, until it has
        presented a new focus; in either case until the end of the event it says it in. At most
        `delai` seconds. What Orca says before it has received the keys answers what came
        before them (a focus that arrives late): written, never taken as the answer. The object
        of the last focus Orca was told of is kept in `focus`."""
        motifs = [] if attendu is None else ([attendu] if isinstance(attendu, str) else list(attendu))
        dites = []
        touches, echos = [], []
        recues = 0
        restants = list(motifs)
        focus_vu = False
        dans_un_evenement = False

        def ecrire_touches():
            if touches:
                self.t.ecrire("      Orca reçoit : %s" % " ".join(touches))
            if echos:
                self.t.ecrire("      Orca répète : %s" % " · ".join(echos))
            del touches[:], echos[:]

        fin = time.monotonic() + delai
        fini = False
        while not fini and time.monotonic() < fin:
            # What the previous answer left of its last read first: every utterance is heard once.
            evenements = self.reste + self.orca.lire()
            self.reste = []
            for i, evenement in enumerate(evenements):
                genre, texte = evenement[0], evenement[1]
                if genre == "touche":
                    self.touches_recues += 1
                    recues += 1
                    touches.append(texte)
                elif genre == "echo":
                    echos.append(texte.strip())
                    self.echos.append(texte.strip())
                elif genre == "zombie":
                    self.zombies.append(texte)
                    self.t.ecrire("      (journal d'Orca : %s)" % texte)
                elif genre == "parole":
                    ecrire_touches()
                    self.entendu.append(texte)
                    self.paroles.append((evenement[2], texte))
                    self.raisons.append(None)
                    if recues < appuis:
                        self.t.ecrire("      Orca dit, avant la touche : « %s »" % texte)
                        continue
                    dites.append(texte)
                    self.t.ecrire("      Orca dit : « %s »" % texte)
                    restants = [r for r in restants if re.search(r, texte, re.S) is None]
                    # Said outside of an event: nothing more comes with it.
                    fini = bool(motifs) and not restants and not dans_un_evenement and (not focus or focus_vu)
                elif genre == "debut":
                    dans_un_evenement = True
                    self.debut_evenement = len(self.paroles)
                else:  # the end of an event
                    dans_un_evenement = False
                    if self.debut_evenement is not None:
                        for k in range(self.debut_evenement, len(self.paroles)):
                            self.raisons[k] = (texte, evenement[3])
                        self.debut_evenement = None
                    gagne = texte == FOCUS and evenement[2] == 1
                    if gagne:
                        self.focus = evenement[3]
                    if recues >= appuis:
                        focus_vu = focus_vu or gagne
                        fini = not restants and (not focus or focus_vu)
                if fini:
                    self.reste = evenements[i + 1:]
                    break
            if not motifs and not focus and recues >= appuis:
                fini = True
            if not fini:
                time.sleep(0.02)
        ecrire_touches()
        if not dites:
            self.t.ecrire("      (Orca ne dit rien)")
        if not fini:
            self.t.ecrire("      (attente de %.0f s dépassée)" % delai)
        return dites

    def touche(self, nom, attendu=None, focus=True, delai=ATTENTE_REPONSE):
        """One key (an xdotool key name, with modifiers as "shift+Tab"), pressed, held, released,
        then Orca's answer (see `reponse`)."""
        self.t.ecrire("  touche %s" % nom)
        self.touches_tapees += 1
        harnais.tenir(nom, APPUI)
        return self.reponse(attendu, focus, appuis=nom.count("+") + 1, delai=delai)

    def taper(self, texte, montre=None):
        """Text typed on the layout's keys at a person's speed; waits for Orca to receive every
        key press (the modifiers' included)."""
        self.t.ecrire("  tape « %s »" % (montre if montre is not None else texte))
        self.touches_tapees += len(texte)
        sequence = harnais.disposition().sequence(texte)
        harnais.executer("xdotool", "key", "--delay", str(FRAPPE), *sequence)
        return self.reponse(focus=False, appuis=sum(t.count("+") + 1 for t in sequence))

    def ecouter(self, delai):
        """What Orca says for `delai` seconds: only where nothing in particular is awaited (what
        happens when the walk had to help itself through the accessibility interface)."""
        return self.reponse(focus=False, delai=delai, attendu=r"(?!)")

    def jusqu_a(self, motif, touche="Tab", maximum=20, deja=(), retours=3):
        """Presses `touche` until Orca says something matching `motif`: what it said then (all
        its utterances for that key, joined), or None. Nothing is pressed when `deja`, what Orca
        said last, already matches (the focus is there). Gives up after `maximum` presses, after
        three presses in a row that Orca does not speak about (the focus goes nowhere it can
        tell), or once the same utterance has come back `retours` times (the focus goes round; a
        screen of cards alike says their same texts again and again)."""
        if entendu_dans(deja, motif):
            return " | ".join(deja)
        silences = 0
        vus = {}
        for _ in range(maximum):
            dites = self.touche(touche)
            if entendu_dans(dites, motif):
                return " | ".join(dites)
            silences = 0 if dites else silences + 1
            # (Counted once a key: a table's row entered is said cell by cell, "—" several times.)
            for d in set(dites):
                vus[d] = vus.get(d, 0) + 1
            if silences >= 3 or any(n >= retours for n in vus.values()):
                self.t.ecrire("      (abandon : %s)" % ("trois touches sans rien dire" if silences >= 3
                                                          else "le focus tourne en rond"))
                return None
        return None

    def resultat(self, etape, entendu, attendu):
        self.resultats.append((etape, entendu, attendu))
        self.t.ecrire("  => %s (attendu : %s)" % ("ENTENDU" if entendu else "ÉCHEC", attendu))

    def etape(self, titre):
        self.t.ecrire()
        self.t.ecrire("== %s ==" % titre)


def entendu_dans(dites, motif):
    return any(re.search(motif, d, re.S) for d in dites)


def fois_dit(dites, motif):
    """How many times Orca said `motif` in `dites`."""
    return sum(len(re.findall(motif, d, re.S)) for d in dites)


def fenetre_racine():
    """The X server's root window, which takes the focus when no window has it."""
    r = subprocess.run(["xwininfo", "-root"], capture_output=True, text=True, check=True)
    return int(re.search(r"Window id: (0x[0-9a-f]+)", r.stdout).group(1), 16)


def focus_actuel(fen):
    """The object that has the focus, as the tree says, or None."""
    for o in bus.parcourir(fen):
        try:
            if o.getState().contains(pyatspi.STATE_FOCUSED):
                return o
        except Exception:
            pass
    return None


def lire_texte(o):
    try:
        return o.queryText().getText(0, -1)
    except NotImplementedError:
        return ""


def vrai_dans(condition, delai=15.0):
    try:
        bus.attendre(condition, "", delai=delai)
        return True
    except bus.Echec:
        return False


def remplir(m, fen, champs, deja):
    """Fields filled by the keyboard in their tab order, each (role, name, text typed, text
    written in the transcript in its place): the first one reached with Tab, or given the focus
    through the accessibility interface when Tab does not get there; each next one with one
    Tab, which Orca must name with its role. `deja`: what Orca said last."""
    for i, (role, nom, texte, montre) in enumerate(champs):
        attendu = "%s %s" % (nom, role)
        ok = m.jusqu_a(re.escape(nom) + ".*" + re.escape(role), maximum=15 if i == 0 else 1,
                       deja=deja if i == 0 else ()) is not None
        m.resultat("Tab jusqu'au champ « %s »" % nom, ok, "« %s »" % attendu)
        if not ok and i == 0:
            m.t.ecrire("  [secours par l'interface d'accessibilité : le focus donné à « %s »]" % nom)
            bus.trouver(fen, role, nom).queryComponent().grabFocus()
            m.reponse()
        elif not ok:
            return
        m.taper(texte, montre)


def assurer(m, condition, quoi, action):
    """When `condition` does not come true within a while (the keyboard did not get there),
    brings the program to that state through the accessibility interface."""
    try:
        bus.attendre(condition, quoi, delai=15.0)
        return
    except bus.Echec:
        pass
    m.t.ecrire("  [secours par l'interface d'accessibilité : %s]" % quoi)
    action()
    m.ecouter(2.0)


# The navigation's entries with a dossier open, in their order.
ENTREES = ["À faire", "Bénéficiaires", "Séances", "Bilans", "Rapport", "Prescripteurs", "Financeurs", "Paramètres"]
CHOISI = r"(?<!not )(?:selected|checked)"


def entree_dite(entree):
    return r"(?:^|\| )%s\." % re.escape(entree)


def aller(m, depuis, entree, ecran):
    """To another screen by the navigation, as a user does: Shift+Tab to it (one stop, entered on
    the current screen's entry `depuis`), the arrows to `entree`, Enter; Orca must then say what
    `ecran` names (a pattern or a list: the screen's name, its first control). What Orca said
    last, or None when the keyboard did not get there."""
    dites = m.jusqu_a(r"List with \d+ items", touche="shift+Tab", maximum=40)
    courante = [e for e in ENTREES if dites is not None and re.search(entree_dite(e), dites)]
    m.resultat("Maj+Tab dans la navigation, sur l'entrée de l'écran courant « %s »" % depuis,
               courante == [depuis], "« List with … items », « %s. »" % depuis)
    if dites is None:
        return None
    if courante[-1:] != [entree]:
        avant = bool(courante) and ENTREES.index(courante[-1]) > ENTREES.index(entree)
        if m.jusqu_a(entree_dite(entree), touche="Up" if avant else "Down", maximum=8) is None:
            m.resultat("les flèches jusqu'à l'entrée « %s »" % entree, False, "« %s. »" % entree)
            return None
    motifs = [ecran] if isinstance(ecran, str) else ecran
    dites = m.touche("Return", attendu=motifs)
    m.resultat("Entrée sur « %s » : l'écran nommé, puis son premier contrôle" % entree,
               all(entendu_dans(dites, e) for e in motifs), " puis ".join("« %s »" % e for e in motifs))
    return dites


def code_refuse(m, fen):
    """The creation asked by Enter in the second code field, with a code too short: the focus on
    the first code field, heard with the message as its error, the error said once, and invalid
    (Orca 43 says the invalid state of an entry, never of a password text: the state is read in
    the tree); the code typed again in both fields."""
    trop_court = r"Le code doit compter au moins 8 caractères\."
    champ = r"Code de la structure password text"
    dites = m.touche("Return", attendu=[trop_court, champ])
    # The field said, then its error (after the message's notification).
    entendu = " | ".join(dites)

    def invalide():
        o = bus.trouver(fen, "password text", "Code de la structure")
        return o is not None and bus.etats(o).contains(pyatspi.STATE_INVALID_ENTRY)
    m.resultat("le code trop court refusé : le focus sur son champ, invalide, entendu avec son erreur, une fois",
               m.focus == ("password text", "Code de la structure") and vrai_dans(invalide)
               and re.search(r"%s.*\| %s" % (champ, trop_court), entendu) is not None
               and fois_dit(dites, trop_court) == 1,
               "« Code de la structure password text », puis « Le code doit compter au moins 8 caractères. », "
               "une fois, le champ invalide")
    for i, nom in enumerate(("Code de la structure", "Code, une seconde fois")):
        if i > 0 and m.jusqu_a(re.escape(nom) + " password text", maximum=1) is None:
            return
        m.touche("ctrl+a", focus=False)
        m.taper(CODE, "<le code>")


def identifiant_refuse(m, fen):
    """On a new person's form, the identifier erased: refused as it is, its error said once; Tab
    to "Ajouter au suivi" and Return: refused, the focus back on the identifier, heard with its
    error, said once (the message bar says it too, for the eye); the identifier typed again."""
    m.etape("5b. Un identifiant effacé, puis « Ajouter au suivi » refusé")
    vide = r"L'identifiant est vide\."
    if m.jusqu_a(r"Identifiant entry", maximum=2) is None:
        m.resultat("Tab jusqu'au champ « Identifiant »", False, "« Identifiant entry »")
        return
    identifiant = lire_texte(bus.trouver(fen, "entry", "Identifiant"))
    m.touche("ctrl+a", focus=False)
    dites = m.touche("BackSpace", attendu=vide, focus=False)
    m.resultat("l'identifiant effacé : refusé, son erreur dite une fois", fois_dit(dites, vide) == 1,
               "« L'identifiant est vide. », une fois")
    if m.jusqu_a(r"Ajouter au suivi push button", maximum=30) is None:
        m.resultat("Tab jusqu'à « Ajouter au suivi »", False, "« Ajouter au suivi push button »")
        return
    dites = m.touche("Return", attendu=[r"Identifiant entry", vide])
    m.resultat("« Ajouter au suivi » refusé : le focus sur l'identifiant, son erreur dite une fois, avec lui",
               m.focus == ("entry", "Identifiant") and fois_dit(dites, vide) == 1,
               "« Identifiant entry », « L'identifiant est vide. », une fois")
    if m.focus == ("entry", "Identifiant"):
        m.taper(identifiant)
    champ = lambda: bus.trouver(fen, "entry", "Identifiant")  # noqa: E731
    assurer(m, lambda: lire_texte(champ()) == identifiant, "l'identifiant tapé de nouveau",
            lambda: bus.saisir(champ(), identifiant))


def refus_repondu(m, fen):
    """On the card, a date that does not read typed in "Date d'accueil" and not left, Ctrl+S: the save
    refused, said once; the date typed back as it was and taken with Return: the refusal gone from
    the message bar, not said again."""
    m.etape("6a. Une date illisible refusée par Ctrl+S, dite une fois, puis répondue")
    champ = lambda: bus.trouver(fen, "entry", "Date d'accueil")  # noqa: E731
    if m.jusqu_a(r"Date d.accueil entry", maximum=20) is None or champ() is None:
        m.resultat("Tab jusqu'au champ « Date d'accueil »", False, "« Date d'accueil entry »")
        return
    avant = lire_texte(champ())
    m.touche("ctrl+a", focus=False)
    m.taper("31/13/2026")
    refus = r"Enregistrement impossible"
    dites = m.touche("ctrl+s", attendu=refus, focus=False)
    m.resultat("le refus de l'enregistrement dit une fois", fois_dit(dites, refus) == 1,
               "« Enregistrement impossible : « 31/13/2026 » ne se lit pas dans « Date d'accueil » … », une fois")
    affiche = lambda: any("Enregistrement impossible" in (o.name or "") for o in bus.parcourir(fen))  # noqa: E731
    m.resultat("le refus dans la barre des messages", affiche(), "« Enregistrement impossible … » affiché")
    m.touche("ctrl+a", focus=False)
    m.taper(avant)
    dites = m.touche("Return", focus=False)
    parti = vrai_dans(lambda: not affiche())
    m.resultat("la date reprise : le refus parti, pas redit", parti and fois_dit(dites, refus) == 0,
               "plus de « Enregistrement impossible » dans la fenêtre ni dans ce qu'Orca dit")
    assurer(m, lambda: lire_texte(champ()) == avant, "la date d'accueil telle qu'elle était",
            lambda: bus.saisir(champ(), avant))


def verrou_par_inactivite(m, fen, deja):
    """No key pressed, the program's wall clock moved on an hour (it adds the seconds written in the
    file DOZAR_KAVEL_AVANCE_HORLOGE names; never lowered, since a clock that goes back locks too):
    at its next wake-up the dossier locks, and Orca is told the code field focused, in the lock
    screen's panel; the first Tab says "Déverrouiller" alone (not the field first); Shift+Tab, the
    code and Return open the dossier again. `deja`: what Orca said last. Returns what Orca said
    last."""
    m.etape("8a. Verrouillé par le délai sans activité")
    with open(os.environ["DOZAR_KAVEL_AVANCE_HORLOGE"], "w", encoding="utf-8") as f:
        f.write("3600\n")
    m.t.ecrire("  (l'horloge du programme avancée d'une heure, sans une touche)")
    champ = r"Code de la structure password text"
    dites = m.reponse(attendu=[champ, r"Dossier verrouillé"])
    code = lambda: bus.trouver(fen, "password text", "Code de la structure")  # noqa: E731

    def dans_le_verrou():
        o = code()
        while o is not None and bus.role(o) != "panel":
            o = o.parent
        return o is not None and o.name == "Dossier verrouillé"
    m.resultat("le verrou dit : « Dossier verrouillé », le champ du code focalisé, dit, dans son panneau",
               m.focus == ("password text", "Code de la structure") and entendu_dans(dites, champ) and dans_le_verrou()
               and entendu_dans(dites, r"Dossier verrouillé"),
               "« Dossier verrouillé », « Code de la structure password text », le champ dans « Dossier verrouillé »")
    assurer(m, code, "l'écran de verrouillage", lambda: None)
    if code() is None:
        return deja
    dites = m.touche("Tab", attendu=r"Déverrouiller push button")
    m.resultat("le premier Tab : « Déverrouiller » seul",
               entendu_dans(dites, r"Déverrouiller push button") and not entendu_dans(dites, champ),
               "« Déverrouiller push button », sans le champ du code avant")
    if m.jusqu_a(champ, touche="shift+Tab", maximum=2) is not None:
        m.taper(CODE, "<le code>")
        dites = m.touche("Return", attendu=r"Fermer le dossier push button", delai=120.0)
        m.resultat("déverrouillé par le code et Entrée, le focus rendu", entendu_dans(dites, r"Fermer le dossier push button"),
                   "« Fermer le dossier push button »")

    def deverrouiller():
        bus.saisir(code(), CODE)
        bus.agir(bus.trouver(fen, "push button", "Déverrouiller"), "click")
    assurer(m, lambda: code() is None, "le dossier déverrouillé (le code saisi, « Déverrouiller » pressé)", deverrouiller)
    return dites


def sauvegarde_choisie(m, fen, deja):
    """The dossier saved (Ctrl+S), twice, each save told, then closed from the top bar: the opening screen offers its one
    backup of the day in "Sauvegarde à restaurer", none chosen; Tab into the group, Down chooses it,
    heard chosen, as the arrows' choice is in any group. `deja`: what Orca said last."""
    m.etape("8b. La seule sauvegarde choisie par la flèche Bas")
    enregistre = r"Enregistré"
    dites = m.touche("ctrl+s", attendu=enregistre, focus=False)
    m.resultat("Ctrl+S : le dossier enregistré", entendu_dans(dites, enregistre), "« Enregistré : … »")
    # Saved again: the message is the one the bar shows already, and each save is told.
    dites = m.touche("ctrl+s", attendu=enregistre, focus=False)
    m.resultat("Ctrl+S encore : dit de nouveau", entendu_dans(dites, enregistre), "« Enregistré : … » une seconde fois")
    ok = m.jusqu_a(r"Fermer le dossier push button", touche="shift+Tab", maximum=60, deja=deja) is not None
    m.resultat("jusqu'à « Fermer le dossier »", ok, "« Fermer le dossier push button »")
    if ok:
        dites = m.touche("Return", attendu=r"Dossier fermé")
        m.resultat("le dossier fermé", entendu_dans(dites, r"Dossier fermé"), "« Dossier fermé : … »")
    assurer(m, lambda: bus.trouver(fen, "heading", "Ouvrir le suivi"), "le dossier fermé",
            lambda: bus.agir(bus.trouver(fen, "push button", "Fermer le dossier"), "click"))
    dites = m.jusqu_a(r"radio button", maximum=15)
    m.resultat("Tab dans le groupe « Sauvegarde à restaurer », sur sa seule sauvegarde, pas choisie",
               dites is not None and re.search(r"Sauvegarde à restaurer", dites) is not None
               and re.search(CHOISI, dites) is None,
               "« Sauvegarde à restaurer panel », « … not selected radio button »")
    if dites is None:
        return

    def choisie():
        groupe = bus.trouver(fen, "panel", "Sauvegarde à restaurer")
        boutons = [o for o in bus.parcourir(groupe)] if groupe else []
        return any(bus.role(o) == "radio button" and bus.etats(o).contains(pyatspi.STATE_CHECKED) for o in boutons)
    dites = m.touche("Down", attendu=CHOISI)
    m.resultat("flèche Bas : la sauvegarde choisie, dite choisie", vrai_dans(choisie) and entendu_dans(dites, CHOISI),
               "la sauvegarde cochée, Orca dit « selected radio button »")


def groupe_radio(m, fen):
    """On a person's card: Tab into the group of answers of a question; Orca says the group's
    name and lands on the chosen answer; the arrow down chooses the next one, said chosen."""
    m.etape("6b. Un groupe de boutons radio : son nom, la réponse choisie, les flèches")
    dites = m.jusqu_a(r"radio button", maximum=30)
    m.resultat("Tab dans le groupe « ALD » : son nom, puis la réponse choisie",
               dites is not None and re.search(r"Affection de longue durée \(ALD\) panel", dites) is not None
               and re.search(entree_dite("Non renseigné"), dites) is not None and re.search(CHOISI, dites) is not None,
               "« Affection de longue durée (ALD) panel », « Non renseigné. », « selected radio button »")
    if dites is None:
        return
    dites = m.touche("Down", attendu=r"(?:^|\| )Oui\b")

    def oui_choisi():
        groupe = bus.trouver(fen, "panel", "Affection de longue durée (ALD)")
        oui = groupe and bus.trouver(groupe, "radio button", "Oui")
        return oui and bus.etats(oui).contains(pyatspi.STATE_CHECKED)
    m.resultat("flèche Bas : « Oui » choisi (la réponse suivante), dit choisi",
               vrai_dans(oui_choisi) and entendu_dans(dites, r"(?:^|\| )Oui\b") and entendu_dans(dites, CHOISI),
               "« Oui » coché, Orca dit « Oui » et « selected »")


def bilan_refuse(m, fen):
    """From the card, the assessments of the person, a new one: the focus in its first field; a
    measure that is no number refused and heard (the message, the field invalid with its error);
    corrected, the assessment saved and heard."""
    m.etape("6c. Un bilan refusé, puis enregistré")
    ok = m.jusqu_a(r"Saisir le bilan initial push button", maximum=12) is not None
    m.resultat("Tab jusqu'à « Saisir le bilan initial »", ok, "« Saisir le bilan initial push button »")
    if not ok:
        return
    dites = m.touche("Return", attendu=[r"Bilans.*panel", r"Personne combo box"])
    m.resultat("Entrée : l'écran des bilans nommé, puis son premier contrôle",
               entendu_dans(dites, r"Bilans.*panel") and entendu_dans(dites, r"Personne combo box"),
               "« Bilans … panel », puis « Personne combo box »")
    ok = m.jusqu_a(r"Nouveau bilan push button", maximum=15, deja=dites) is not None
    m.resultat("Tab jusqu'à « Nouveau bilan »", ok, "« Nouveau bilan push button »")
    if not ok:
        return
    dites = m.touche("Return", attendu=r"combo box|entry")
    m.resultat("Entrée sur « Nouveau bilan » : le premier champ du formulaire",
               entendu_dans(dites, r"Type combo box") and m.focus == ("combo box", "Type"), "« Type combo box »")
    if m.jusqu_a(r"Poids \(kg\) entry", maximum=20, deja=dites) is None:
        m.resultat("Tab jusqu'au champ « Poids (kg) »", False, "« Poids (kg) entry »")
        return
    m.taper("abc")
    enregistrer = r"Enregistrer le bilan push button"
    ok = m.jusqu_a(enregistrer, maximum=20) is not None
    refus = r"Corrigez les mesures signalées\."
    champ = r"Poids \(kg\) entry"
    dites = m.touche("Return", attendu=[refus, champ]) if ok else []
    m.resultat("le refus entendu", entendu_dans(dites, refus), "« Corrigez les mesures signalées. »")
    # The save refused puts the focus on the first field refused, heard with its error.
    entendu = " | ".join(dites)
    m.resultat("le focus sur le champ refusé, entendu invalide avec son erreur",
               m.focus == ("entry", "Poids (kg)") and re.search(champ, entendu) is not None
               and re.search(r"invalid", entendu) is not None and "Nombre attendu" in entendu,
               "« Poids (kg) entry … invalid … Nombre attendu »")
    if m.focus != ("entry", "Poids (kg)"):
        return
    m.touche("ctrl+a", focus=False)
    m.taper("82")
    poids = lambda: bus.trouver(fen, "entry", "Poids (kg)")  # noqa: E731
    m.resultat("le poids corrigé au clavier", vrai_dans(lambda: poids() and lire_texte(poids()) == "82"),
               "« 82 » dans le champ")
    ok = m.jusqu_a(enregistrer, maximum=20) is not None
    enregistre = r"Bilan initial du .* enregistré\."
    dites = m.touche("Return", attendu=enregistre, focus=False) if ok else []
    m.resultat("l'enregistrement entendu", entendu_dans(dites, enregistre), "« Bilan initial du … enregistré. »")


def ajouter_personne(m, prenom, nom, deja):
    """From the persons' list, a person added by the keyboard; back to the list by the card's
    link. What Orca said last when the keyboard got there, else None."""
    if m.jusqu_a(r"Ajouter une personne push button", maximum=10, deja=deja) is None:
        return None
    m.touche("Return", attendu=[r"Nouvelle personne", r"Prénom entry"])
    m.taper(prenom)
    if m.jusqu_a(r"Nom entry", maximum=1) is None:
        return None
    m.taper(nom)
    if m.jusqu_a(r"Ajouter au suivi push button", maximum=30) is None:
        return None
    dites = m.touche("Return", attendu=[r"%s %s est ajouté\(e\) au suivi" % (prenom, nom), r"Tous les bénéficiaires link"])
    if not entendu_dans(dites, r"est ajouté\(e\) au suivi"):
        return None
    dites = m.touche("Return", attendu=[r"Bénéficiaires.*panel", r"Ajouter une personne push button"])
    return dites if entendu_dans(dites, r"Ajouter une personne push button") else None


def lignes_dites(m, deja):
    """Two more persons added, then the persons' list entered with Tab and walked down: Orca
    says each row's number, one more at each Down."""
    m.etape("6d. Les lignes de la liste des personnes")
    dites = ajouter_personne(m, "Bastien", "Morel", deja)
    dites = dites and ajouter_personne(m, "Chloé", "Vidal", dites)
    m.resultat("deux personnes de plus ajoutées au clavier", dites is not None, "les messages d'ajout, puis la liste")
    # The list's filters: one choice among three, a group of radio buttons, the one shown checked.
    dites = m.jusqu_a(r"En parcours", maximum=12, deja=dites or ())
    m.resultat("les filtres de la liste : un groupe de boutons radio, celui montré choisi",
               dites is not None and re.search(r"Afficher panel", dites) is not None
               and re.search(r"(?<!not )selected radio button", dites) is not None,
               "« Afficher panel », « En parcours. », « selected radio button »")
    if dites is not None:
        # One stop of Tab, the arrows choosing: Down chooses the next filter, Up the one before.
        bas = m.touche("Down", attendu=entree_dite("Parcours terminé"))
        m.resultat("flèche Bas sur le filtre : « Parcours terminé » choisi, dit choisi",
                   entendu_dans(bas, entree_dite("Parcours terminé")) and entendu_dans(bas, CHOISI),
                   "« Parcours terminé. », « selected radio button »")
        haut = m.touche("Up", attendu=entree_dite("En parcours"))
        m.resultat("flèche Haut : « En parcours » choisi de nouveau",
                   entendu_dans(haut, entree_dite("En parcours")) and entendu_dans(haut, CHOISI),
                   "« En parcours. », « selected radio button »")
        dites = m.touche("Tab", attendu=r"table with")
        m.resultat("Tab depuis le filtre choisi : la liste des personnes, sans passer par les autres filtres",
                   entendu_dans(dites, r"table with"), "« table with … rows »")
    dites = m.jusqu_a(r"table with", maximum=12, deja=dites or ())
    m.resultat("Tab jusqu'à la liste des personnes", dites is not None, "« table with … rows »")
    if dites is None:
        return
    lignes = []
    for _ in range(2):
        dites = m.touche("Down", attendu=r"row \d+")
        n = [int(x) for x in re.findall(r"row (\d+)", " | ".join(dites))]
        lignes.append(n[-1] if n else None)
    m.resultat("flèche Bas : le numéro de ligne dit, un de plus à chaque fois",
               None not in lignes and lignes[1] == lignes[0] + 1, "« row n », puis « row n+1 » ; entendu : %r" % lignes)


# ---- The persons' list of a large dossier ------------------------------------------------------

# (Another size by hand: DOZAR_KAVEL_ORCA_PERSONNES=100000, to measure the delays at that size.)
PERSONNES_GRANDE_LISTE = int(os.environ.get("DOZAR_KAVEL_ORCA_PERSONNES", "10000"))
BAS_UN_A_UN = 40    # Downs, each one once Orca has answered the one before
BAS_RAPIDES = 40    # Downs in a burst, FRAPPE_RAPIDE ms apart
FRAPPE_RAPIDE = 60
# What Orca says of a focus only when it enters another window, panel or table.
CONTEXTE = r"Dozar Kavel|panel|table with"


def heure_du_jour():
    """Now, in seconds since midnight of the local clock (Orca's log's clock)."""
    t = time.time()
    h = time.localtime(t)
    return h.tm_hour * 3600 + h.tm_min * 60 + h.tm_sec + (t % 1.0)


def delai_parole(m, depuis, heure, motif):
    """Seconds from `heure` (time of day) to Orca's first utterance matching `motif` among those
    of the walk from `depuis` on, or None."""
    for quand, texte in m.paroles[depuis:]:
        if quand is not None and re.search(motif, texte):
            return quand - heure
    return None


def mediane(valeurs):
    v = sorted(valeurs)
    return (v[(len(v) - 1) // 2] + v[len(v) // 2]) / 2 if v else float("nan")


def ouvrir_grand_dossier(m, fen, chemin_dossier, outil):
    """A dossier of 10,000 persons written by outil-dossier (the walk's code), then opened from
    the opening screen as a user opens a file: "Ouvrir un autre fichier…" (the stand-in dialog
    answers its path), its code typed, Enter. The walk's own dossier is closed first through the
    accessibility interface (not what is listened to here). True once it is open."""
    m.etape("Grande liste : un dossier de %d personnes ouvert au clavier" % PERSONNES_GRANDE_LISTE)
    sortie = os.path.dirname(chemin_dossier)
    chemin = os.path.join(sortie, "Grande liste.kvld")
    if os.path.exists(chemin):
        os.remove(chemin)
    ecrit = subprocess.run([outil, "grand", chemin, CODE, str(PERSONNES_GRANDE_LISTE)], capture_output=True, text=True)
    m.resultat("le grand dossier écrit", ecrit.returncode == 0, "outil-dossier grand ; sortie : %s" % ecrit.stderr.strip())
    if ecrit.returncode != 0:
        return False
    with open(os.path.join(sortie, "outils", "reponse-zenity"), "w", encoding="utf-8") as f:
        f.write(chemin + "\n")
    if bus.trouver(fen, "push button", "Fermer le dossier") is not None:
        m.t.ecrire("  [le dossier du parcours fermé par l'interface d'accessibilité]")
        bus.agir(bus.trouver(fen, "push button", "Fermer le dossier"), "click")
        bus.agir(bus.attendre(lambda: bus.trouver(fen, "push button", "Fermer sans enregistrer"),
                              "la confirmation de fermeture"), "click")
        bus.attendre(lambda: bus.trouver(fen, "heading", "Ouvrir le suivi"), "l'écran d'ouverture", delai=60.0)
        m.ecouter(1.0)
    ok = m.jusqu_a(r"Ouvrir un autre fichier… link|Choisir un fichier de suivi… push button", maximum=30) is not None
    m.resultat("Tab jusqu'à « Ouvrir un autre fichier… »", ok, "« Ouvrir un autre fichier… link »")
    if not ok:
        return False
    dites = m.touche("Return", attendu=r"Code de la structure")
    m.resultat("le fichier choisi : le focus sur son code", entendu_dans(dites, r"Code de la structure"),
               "« Code de la structure password text »")
    m.taper(CODE, "<le code>")
    nom = os.path.basename(chemin)
    m.touche("Return", focus=False)
    ouvert = vrai_dans(lambda: nom in (fen.name or ""), 240.0)
    m.resultat("le dossier de %d personnes ouvert" % PERSONNES_GRANDE_LISTE, ouvert, "« Dozar Kavel — %s »" % nom)
    m.ecouter(1.0)
    return ouvert


def ecran_courant(fen):
    """The navigation's selected entry, or None."""
    for o in bus.parcourir(fen):
        try:
            if bus.role(o) == "list item" and o.name in ENTREES and bus.etats(o).contains(pyatspi.STATE_SELECTED):
                return o.name
        except Exception:
            pass
    return None


def grande_liste(m, fen, chemin_dossier, outil):
    """At 10,000 persons, the persons' list as a table that keeps still while it scrolls: Down
    said as the row and its cell alone (never the window, the panel or the table again), the
    delay from each key to what Orca says written down; a burst of quick Downs ends on the row
    reached, said; Ctrl+End lands on the last row, and Up on the one before it; Ctrl+Home back
    on the first, in the table."""
    if not ouvrir_grand_dossier(m, fen, chemin_dossier, outil):
        return
    m.etape("Grande liste : une ligne dite par flèche Bas, seule, et son délai")
    depuis = ecran_courant(fen)
    dites = aller(m, depuis, "Bénéficiaires", [r"Bénéficiaires.*panel", r"Ajouter une personne push button"])
    dites = m.jusqu_a(r"table with", maximum=12, deja=dites or ())
    # The persons in their course (the list's filter at first), with the header row: thousands.
    n = re.search(r"table with (\d+) rows", dites or "")
    lignes_table = int(n.group(1)) if n else 0
    m.resultat("Tab jusqu'à la liste, dite avec toutes ses lignes", lignes_table > PERSONNES_GRANDE_LISTE // 4,
               "« table with … rows », plus de %d" % (PERSONNES_GRANDE_LISTE // 4))
    if not lignes_table:
        return
    zombies = len(m.zombies)
    lignes, delais, seules = [], [], 0
    for _ in range(BAS_UN_A_UN):
        n = len(m.paroles)
        heure = heure_du_jour()
        dites = m.touche("Down", attendu=r"row \d+")
        r = [int(x) for x in re.findall(r"row (\d+)", " | ".join(dites))]
        lignes.append(r[-1] if r else None)
        d = delai_parole(m, n, heure, r"row \d+")
        if d is not None:
            delais.append(d)
            m.t.ecrire("      délai de la touche à la ligne dite : %.2f s" % d)
        seules += bool(r) and not entendu_dans(dites, CONTEXTE)
    suite = None not in lignes and all(b == a + 1 for a, b in zip(lignes, lignes[1:]))
    m.t.ecrire("  délais de %d flèches Bas, de la touche à la ligne dite : médiane %.2f s, maximum %.2f s"
               % (len(delais), mediane(delais), max(delais, default=float("nan"))))
    m.resultat("flèche Bas : une ligne de plus à chaque fois, la liste défilant",
               suite and lignes[-1] > 30, "« row n », « row n+1 »… au-delà de la ligne 30 ; entendu : %r" % lignes)
    m.resultat("flèche Bas : la ligne et sa cellule seules, sans la fenêtre, le panneau ni le tableau",
               seules == BAS_UN_A_UN, "%d sur %d" % (seules, BAS_UN_A_UN))
    if not suite:
        return
    # A burst of quick Downs: the row reached is said, however far behind Orca was.
    cible = lignes[-1] + BAS_RAPIDES
    m.etape("Grande liste : %d flèches Bas rapides (%d ms entre deux)" % (BAS_RAPIDES, FRAPPE_RAPIDE))
    n = len(m.paroles)
    harnais.touches(*["Down"] * BAS_RAPIDES, delai=FRAPPE_RAPIDE)
    heure = heure_du_jour()
    dites = m.reponse(attendu=r"\brow %d\b" % cible, focus=False, appuis=BAS_RAPIDES)
    d = delai_parole(m, n, heure, r"\brow %d\b" % cible)
    m.t.ecrire("  délai de la dernière touche à la ligne atteinte dite : %s"
               % ("%.2f s" % d if d is not None else "jamais dite"))
    m.resultat("la ligne atteinte dite après les flèches rapides", entendu_dans(dites, r"\brow %d\b" % cible),
               "« row %d »" % cible)
    def saut(touche, motif):
        """A jump's key, what Orca said, and the delay from the key to the row said written down."""
        n = len(m.paroles)
        heure = heure_du_jour()
        dites = m.touche(touche, attendu=motif)
        d = delai_parole(m, n, heure, motif)
        m.t.ecrire("      délai de la touche à la ligne dite : %s" % ("%.2f s" % d if d is not None else "jamais dite"))
        return dites

    m.etape("Grande liste : Page suivante, Ctrl+Fin, Haut, Ctrl+Début")
    dites = saut("Next", r"\brow \d+")
    r = [int(x) for x in re.findall(r"\brow (\d+)", " | ".join(dites))]
    m.resultat("Page suivante : la ligne une vue plus bas dite seule", bool(r) and r[-1] > cible + 5
               and not entendu_dans(dites, CONTEXTE), "« row n » au-delà de la ligne %d ; entendu : %r" % (cible + 5, dites))
    dites = saut("ctrl+End", r"\brow %d\b" % lignes_table)
    o = focus_actuel(fen)
    m.t.ecrire("  (focus sur : %s)" % ("rien" if o is None else "%s « %s »" % (bus.role(o), o.name)))
    m.resultat("Ctrl+Fin : la dernière ligne dite", entendu_dans(dites, r"\brow %d\b" % lignes_table),
               "« row %d »" % lignes_table)
    dites = m.touche("Up", attendu=r"\brow %d\b" % (lignes_table - 1))
    m.resultat("puis Haut : la ligne d'avant dite", entendu_dans(dites, r"\brow %d\b" % (lignes_table - 1)),
               "« row %d »" % (lignes_table - 1))
    dites = saut("ctrl+Home", r"\brow 2\b")
    o = focus_actuel(fen)
    m.resultat("Ctrl+Début : la première ligne dite, le focus dans le tableau",
               entendu_dans(dites, r"\brow 2\b") and o is not None and bus.role(o) in ("link", "table cell"),
               "« row 2 », le focus sur un lien ou une cellule")
    m.resultat("Orca ne tient aucun objet retiré de la grande liste", len(m.zombies) == zombies,
               "aucun « is zombie » ; vus : %d" % (len(m.zombies) - zombies))


def retour_de_fiche_dit(m, fen):
    """From the row the focus is on in the persons' list, Enter opens the row's person; the card's
    link back ("‹ Tous les bénéficiaires", its first control) closes it: the focus is back on that
    row, which Orca says with the person's name."""
    m.etape("6d bis. Retour d'une fiche sur la ligne qui l'a ouverte")

    def ligne(o):
        while o is not None and bus.role(o) != "table cell":
            o = o.parent
        if o is None:
            return None, None
        rang = tuple(bus.Atspi.TableCell.get_position(o))[-2]
        return rang, bus.Atspi.TableCell.get_table(o).queryTable().getAccessibleAt(rang, 0).name
    rang, nom = ligne(focus_actuel(fen))
    m.resultat("le focus sur une ligne de la liste", rang is not None and bool(nom), "une cellule de la liste")
    if rang is None or not nom:
        return
    dites = m.touche("Return", attendu=[re.escape(nom), r"Tous les bénéficiaires link"])
    m.resultat("Entrée : la fiche de la personne de la ligne", entendu_dans(dites, r"Tous les bénéficiaires link"),
               "« %s », « ‹ Tous les bénéficiaires link »" % nom)
    dites = m.touche("Return", attendu=[r"row \d+", re.escape(nom)])
    rang_retour, nom_retour = ligne(focus_actuel(fen))
    m.resultat("« ‹ Tous les bénéficiaires » : le focus revenu sur la ligne ouverte, dite avec son nom",
               (rang_retour, nom_retour) == (rang, nom) and entendu_dans(dites, r"row \d+")
               and entendu_dans(dites, re.escape(nom)),
               "la ligne %d, « row … » et « %s » ; focus sur la ligne %r (« %s »)" % (rang, nom, rang_retour, nom_retour))


def nouveau_programme(m, fen, deja):
    """The form that takes the place of its button: the focus in its first field, each field
    said with its role, what is typed echoed and written, the button back on Annuler."""
    m.etape("6e. Le formulaire « Nouveau programme »")
    ok = m.jusqu_a(r"Nouveau programme push button", maximum=15, deja=deja) is not None
    m.resultat("Tab jusqu'à « Nouveau programme »", ok, "« Nouveau programme push button »")
    if not ok:
        return
    dites = m.touche("Return", attendu=r"Nom du programme entry")
    m.resultat("Entrée : le premier champ du formulaire dit avec son rôle", entendu_dans(dites, r"Nom du programme entry"),
               "« Nom du programme entry »")
    echos = len(m.echos)
    m.taper("Marche")
    champ = lambda: bus.trouver(fen, "entry", "Nom du programme")  # noqa: E731
    m.resultat("la frappe répétée par Orca et écrite dans le champ",
               [e for e in m.echos[echos:] if e != "left shift"] == list("Marche")
               and vrai_dans(lambda: champ() and lire_texte(champ()) == "Marche"),
               "M · a · r · c · h · e répétés, « Marche » dans le champ")
    dites = m.touche("Tab", attendu=r"Jour et horaire entry")
    m.resultat("Tab : le champ suivant dit avec son rôle", entendu_dans(dites, r"Jour et horaire entry"),
               "« Jour et horaire entry »")
    ok = m.jusqu_a(r"Annuler push button", maximum=8) is not None
    dites = m.touche("Return", attendu=r"Nouveau programme push button") if ok else []
    m.resultat("Annuler : le focus revenu sur « Nouveau programme »",
               entendu_dans(dites, r"Nouveau programme push button"), "« Nouveau programme push button »")



def appui_depuis_un_champ(m, fen):
    """A reader's press on an entry of the navigation (the accessibility interface's action, as a
    reader's command to press an object) while a field is typed in, the name of a new programme:
    the new screen has a focus, its first control, which Orca says after the screen's name. The
    walk is left on that screen ("Bilans"); the entry it is on is returned."""
    m.etape("6g. Un appui de lecteur sur « Bilans » depuis le champ « Nom du programme »")
    ok = m.jusqu_a(r"Nouveau programme push button", touche="shift+Tab", maximum=15) is not None
    dites = m.touche("Return", attendu=r"Nom du programme entry") if ok else []
    ok = entendu_dans(dites, r"Nom du programme entry")
    m.resultat("le champ « Nom du programme » atteint au clavier", ok, "« Nom du programme entry »")
    if not ok:
        m.t.ecrire("  [secours par l'interface d'accessibilité : le formulaire ouvert, son champ focalisé]")
        bus.agir(bus.attendre(lambda: bus.trouver(fen, "push button", "Nouveau programme"), "« Nouveau programme »"), "click")
        bus.attendre(lambda: bus.trouver(fen, "entry", "Nom du programme"), "le champ « Nom du programme »") \
            .queryComponent().grabFocus()
        m.reponse()
    m.taper("Yoga")
    _, bilans = appui_sur_bilans(m, fen)
    m.resultat("l'écran « Bilans » nommé, puis son premier contrôle, qui a le focus", bilans,
               "« Bilans panel », puis « Personne combo box », focalisé")
    return ecran_courant(fen) or "Séances"


def appui_sur_bilans(m, fen):
    """A reader's press on the navigation's entry "Bilans" (the accessibility interface's action):
    what Orca says, and whether it said the screen "Bilans", then (later) its first control, which
    has the focus."""
    m.t.ecrire("  appui du lecteur sur l'entrée « Bilans »")
    bus.agir(bus.trouver(fen, "list item", "Bilans"), "click")
    dites = m.reponse(attendu=[r"Bilans.*panel", r"Personne combo box"])
    focus = focus_actuel(fen)
    rangs = [next((i for i, d in enumerate(dites) if re.search(motif, d)), None)
             for motif in (r"Bilans.*panel", r"Personne combo box")]
    return dites, (None not in rangs and rangs[0] < rangs[1] and focus is not None and focus.name == "Personne")


def champ_d_un_programme(m, fen, depuis, bouton, ouvert, nom, maximum):
    """From the screen `depuis`, "Séances" by the navigation, Tab to the first programme card's
    `bouton` and Return: Orca says what opens (`ouvert`: its pattern, what it is, what is expected
    to be heard); then Tab to its field `nom` (`maximum` keys at most), given the focus through the
    accessibility interface when the keyboard does not get there. The field (a function finding
    it), or None when the screen has none."""
    motif, quoi, attendu = ouvert
    champ = lambda: bus.trouver(fen, "entry", nom)  # noqa: E731
    dites = aller(m, depuis, "Séances", r"panel")
    ok = m.jusqu_a(re.escape(bouton) + r" push button", maximum=40, deja=dites or ()) is not None
    m.resultat("Tab jusqu'au « %s » d'un programme" % bouton, ok, "« %s push button »" % bouton)
    dites = m.touche("Return", attendu=motif) if ok else []
    m.resultat("Entrée : %s" % quoi, entendu_dans(dites, motif), "« %s »" % attendu)
    assurer(m, champ, "« %s » pressé sur la carte d'un programme" % bouton,
            lambda: bus.agir(bus.trouver(fen, "push button", bouton), "click"))
    ok = m.jusqu_a(re.escape(nom) + r" entry", maximum=maximum, deja=dites) is not None
    m.resultat("Tab jusqu'au champ « %s »" % nom, ok, "« %s entry »" % nom)
    if not ok:
        if champ() is None:
            return None
        m.t.ecrire("  [secours par l'interface d'accessibilité : le focus donné à « %s »]" % nom)
        champ().queryComponent().grabFocus()
        m.reponse()
    return champ


# What a reader's press is refused with when a field of the dossier holds a text that does not read.
NE_SE_LIT_PAS = r"ne se lit pas"


def appui_apres_un_texte_de_l_ecran(m, fen, depuis):
    """A programme's page (its card's "Inscriptions et séances" on "Séances"), "abc" typed in
    "Lignes vides" of its attendance sheet, a field of the screen's own, then a reader's press on
    the navigation's "Bilans" (the accessibility interface's action): the field, ended first as if
    left, never stops the press: "Bilans" said, then its first control, which has the focus; nothing
    says the text does not read. `depuis`: the screen the walk is on. Returns the screen it is left
    on."""
    m.etape("6g bis. « abc » dans « Lignes vides » d'une feuille d'émargement, puis un appui de lecteur sur « Bilans »")
    champ = champ_d_un_programme(m, fen, depuis, "Inscriptions et séances",
                                 (r"Tous les programmes", "la page du programme", "‹ Tous les programmes link"),
                                 "Lignes vides", 40)
    if champ is None:
        return ecran_courant(fen) or depuis
    avant = lire_texte(champ())
    m.touche("ctrl+a", focus=False)
    m.taper("abc")

    def illisible():
        o = champ()
        return o is not None and lire_texte(o) == "abc" and bus.etats(o).contains(pyatspi.STATE_INVALID_ENTRY)
    m.resultat("« abc » dans « Lignes vides », qui ne le lit pas", vrai_dans(illisible, 30.0),
               "« abc » dans le champ, invalide ; lu : %r" % (lire_texte(champ()) if champ() else None))
    n = len(m.paroles)
    dites, bilans = appui_sur_bilans(m, fen)
    m.resultat("l'appui passe : l'écran « Bilans » nommé, puis son premier contrôle, qui a le focus", bilans,
               "« Bilans panel », puis « Personne combo box », focalisé ; entendu : %r" % (dites,))
    # Orca's where-am-I, answered once everything told before it has been said.
    m.touche("KP_Enter", attendu=r"Personne", focus=False)
    dits = [t for _, t in m.paroles[n:]]
    m.resultat("rien ne dit le texte illisible de « Lignes vides », ni n'arrête l'appui",
               not entendu_dans(dits, NE_SE_LIT_PAS),
               "aucun « … ne se lit pas … » ; entendu : %r" % [t for t in dits if re.search(NE_SE_LIT_PAS, t)])
    m.t.ecrire("  (« Lignes vides » tenait « %s » avant « abc » ; ce qu'Orca a dit du texte non pris : %r)"
               % (avant, [t for t in dits if "pris en compte" in t]))
    return ecran_courant(fen) or "Bilans"


def appui_refuse_par_une_date(m, fen):
    """On the card, "31/13/2026" typed in "Date d'accueil", a field of the dossier, and not left, then
    a reader's press on the navigation's "Bilans": the press refused, the refusal said once, the card
    staying with the text in its field; the date typed back as it was and taken with Return."""
    m.etape("6a bis. Une date illisible de la fiche, puis un appui de lecteur sur « Bilans » : refusé, dit une fois")
    champ = lambda: bus.trouver(fen, "entry", "Date d'accueil")  # noqa: E731
    focalise = lambda: (lambda o: o is not None and o.name == "Date d'accueil")(focus_actuel(fen))  # noqa: E731
    if champ() is None or not focalise():
        m.resultat("le focus dans « Date d'accueil »", False, "« Date d'accueil entry » focalisé")
        return
    avant = lire_texte(champ())
    m.touche("ctrl+a", focus=False)
    m.taper("31/13/2026")
    n = len(m.paroles)
    m.t.ecrire("  appui du lecteur sur l'entrée « Bilans »")
    bus.agir(bus.trouver(fen, "list item", "Bilans"), "click")
    refus = r"« 31/13/2026 » ne se lit pas dans « Date d.accueil ».*Corrigez ou effacez ce texte d'abord\."
    dites = m.reponse(attendu=refus, focus=False)
    # Orca's where-am-I, answered once everything told before it has been said.
    m.touche("KP_Enter", attendu=r"Date d.accueil", focus=False)
    dits = [t for _, t in m.paroles[n:]]
    o = champ()
    m.resultat("l'appui refusé, le refus dit une fois", entendu_dans(dites, refus) and fois_dit(dits, NE_SE_LIT_PAS) == 1,
               "« « 31/13/2026 » ne se lit pas dans « Date d'accueil » … Corrigez ou effacez ce texte d'abord. », une "
               "fois ; entendu : %r" % [t for t in dits if re.search(NE_SE_LIT_PAS, t)])
    m.resultat("la fiche reste, le texte dans son champ focalisé",
               bus.trouver(fen, "heading", "%s %s" % (PRENOM, NOM)) is not None
               and bus.trouver(fen, "combo box", "Personne") is None
               and o is not None and lire_texte(o) == "31/13/2026" and focalise(),
               "la fiche de %s %s, « 31/13/2026 » dans « Date d'accueil », focalisé" % (PRENOM, NOM))
    m.touche("ctrl+a", focus=False)
    m.taper(avant)
    m.touche("Return", focus=False)
    assurer(m, lambda: lire_texte(champ()) == avant, "la date d'accueil telle qu'elle était",
            lambda: bus.saisir(champ(), avant))


JOURS = ("lundi", "mardi", "mercredi", "jeudi", "vendredi", "samedi", "dimanche")
MOIS = ("janvier", "février", "mars", "avril", "mai", "juin", "juillet", "août", "septembre", "octobre", "novembre",
        "décembre")
A_L_AVANCE = re.escape("Une séance s'émarge le jour même ou après coup, pas à l'avance.")


def titre_de_seance(jour):
    """The attendance view's title for a day: "Séance du jeudi 10 décembre 2026"."""
    return "Séance du %s %s %s %d" % (JOURS[jour.weekday()], "1er" if jour.day == 1 else str(jour.day),
                                      MOIS[jour.month - 1], jour.year)


def seance_a_l_avance(m, fen, depuis):
    """A programme's attendance ("Faire l'émargement" of its card on "Séances"): a date after today
    typed in "Date de la séance" (the program reads the real date) and Return: refused, the field
    keeping the date, invalid, its error its new description, which Orca says, once (the message
    bar shows it for the eye, never as a notification); Ctrl+A and the first character of a past
    date: the bar no longer shows the refusal, the rest of the date and Return: that session shown,
    the focus in its field. From the refusal to that session, Orca never says the refusal again
    (the first key of the correction must not have the bar tell it anew). `depuis`: the screen
    the walk is on. Returns the screen it is left on."""
    m.etape("6h. Une date de séance à venir refusée, dite une fois par son champ, puis corrigée sans être redite")
    aujourdhui = datetime.date.today()
    future = (aujourdhui + datetime.timedelta(days=7)).strftime("%d/%m/%Y")
    passee = aujourdhui - datetime.timedelta(days=3)
    correcte = passee.strftime("%d/%m/%Y")
    jour = titre_de_seance(aujourdhui)
    champ = champ_d_un_programme(m, fen, depuis, "Faire l'émargement", (re.escape(jour), "l'émargement du jour", jour),
                                 "Date de la séance", 10)
    if champ is None:
        return ecran_courant(fen) or depuis

    def sur_la_barre():
        barres = [o for o in bus.parcourir(fen) if o.name == "Message" and bus.role(o) in ("notification", "panel")]
        return any(re.search(A_L_AVANCE, (o.name or "") + " " + lire_texte(o))
                   for b in barres for o in bus.parcourir(b))

    # Everything Orca says from the refusal's key to the corrected session.
    depuis_le_refus = len(m.paroles)
    m.touche("ctrl+a", focus=False)
    m.taper(future)
    n = len(m.paroles)
    dites = m.touche("Return", attendu=A_L_AVANCE, focus=False)
    # Said by the field: as Orca presents its new description, not a notification of the bar.
    raisons = [r for (_, t), r in zip(m.paroles[n:], m.raisons[n:]) if re.search(A_L_AVANCE, t)]
    par_le_champ = raisons == [("object:property-change:accessible-description", ("entry", "Date de la séance"))]

    def refusee():
        o = champ()
        return o is not None and bus.etats(o).contains(pyatspi.STATE_INVALID_ENTRY) \
            and lire_texte(o) == future and re.match(A_L_AVANCE, o.description or "") is not None
    m.resultat("Entrée sur le %s : refusé, le champ garde la date, invalide, l'erreur sa description, dite une fois"
               % future, fois_dit(dites, A_L_AVANCE) == 1 and par_le_champ and vrai_dans(refusee, 30.0),
               "« Une séance s'émarge le jour même ou après coup, pas à l'avance. » dit une fois, comme la nouvelle "
               "description du champ ; le champ invalide avec ce texte pour description, « %s » dedans ; "
               "entendu : %r, dit dans : %r" % (future, dites, raisons))
    m.resultat("le refus dans la barre des messages", vrai_dans(sur_la_barre, 30.0),
               "« Une séance s'émarge … » dans « Message »")
    m.touche("ctrl+a", focus=False)
    m.taper(correcte[0])
    m.resultat("la première touche de la correction : le refus parti de la barre", vrai_dans(lambda: not sur_la_barre(), 30.0),
               "plus de « Une séance s'émarge … » dans « Message »")
    m.taper(correcte[1:])
    seance = titre_de_seance(passee)
    dites = m.touche("Return", attendu=[re.escape(seance), r"Date de la séance entry"])
    o = champ()
    m.resultat("Entrée sur le %s : la séance montrée, le focus dans son champ, qui la tient" % correcte,
               entendu_dans(dites, re.escape(seance)) and m.focus == ("entry", "Date de la séance")
               and o is not None and lire_texte(o) == correcte
               and not bus.etats(o).contains(pyatspi.STATE_INVALID_ENTRY),
               "« %s », « Date de la séance entry », « %s » dans le champ valide" % (seance, correcte))
    redits = [(t, r) for (_, t), r in zip(m.paroles[depuis_le_refus:], m.raisons[depuis_le_refus:])
              if re.search(A_L_AVANCE, t)]
    m.resultat("le refus dit une seule fois, du refus à la séance corrigée",
               fois_dit([t for t, _ in redits], A_L_AVANCE) == 1,
               "une fois ; dit %d fois, dans : %r" % (fois_dit([t for t, _ in redits], A_L_AVANCE), [r for _, r in redits]))
    return ecran_courant(fen) or depuis


# The programmes the walk creates for the cards of the sessions' screen, in their order.
PROGRAMMES = ["Gym douce", "Marche active"]


def boutons_des_programmes(m, fen):
    """Several programmes on the sessions' screen, each card with the same two buttons: Tab to
    the second card's "Faire l'émargement", which Orca says with its programme (the card a panel
    named by it, entered once, the button described by it), and Orca's where-am-I on it giving
    the programme too. The programmes are created through the accessibility interface (what is
    listened to here is the cards, not their creation), and the walk is left on the list."""
    m.etape("6f. Les boutons des cartes de programme, dits avec leur programme")
    for nom in PROGRAMMES:
        def creer(nom=nom):
            bus.agir(bus.attendre(lambda: bus.trouver(fen, "push button", "Nouveau programme"), "« Nouveau programme »"),
                     "click")
            champ = bus.attendre(lambda: bus.trouver(fen, "entry", "Nom du programme"), "le champ « Nom du programme »")
            bus.saisir(champ, nom)
            bus.attendre(lambda: lire_texte(bus.trouver(fen, "entry", "Nom du programme")) == nom, "le nom saisi")
            bus.agir(bus.trouver(fen, "push button", "Créer le programme"), "click")
            bus.attendre(lambda: bus.trouver(fen, "heading", nom), "la page du programme « %s »" % nom)
            bus.agir(bus.attendre(lambda: bus.trouver(fen, "link", "\u2039 Tous les programmes"), "« ‹ Tous les programmes »"),
                     "click")
            # (A card's name for readers goes on with its own lines: "Gym douce. Créneau…".)
            bus.attendre(lambda: any(bus.role(o) == "panel" and (o.name or "").startswith(nom + ". ")
                                     for o in bus.parcourir(fen)), "la carte « %s »" % nom)
        m.t.ecrire("  [programme « %s » créé par l'interface d'accessibilité]" % nom)
        creer()
        m.ecouter(2.0)
    dites = m.jusqu_a(r"Faire l'émargement push button", maximum=40)
    # The card says its name, then its own lines: its schedule and its attendance.
    lignes = r"%s\. Créneau, lieu et intervenant à préciser\. 0 inscrit · 0 séance émargée · — d'assiduité\. " \
             r"Aucune séance émargée\.? panel" % re.escape(PROGRAMMES[0])
    m.resultat("la carte d'un programme dit son créneau et son assiduité avec son nom",
               dites is not None and re.search(lignes, dites) is not None,
               "« %s. Créneau, lieu et intervenant à préciser. 0 inscrit · 0 séance émargée · — d'assiduité. "
               "Aucune séance émargée. panel »" % PROGRAMMES[0])
    premier = dites is not None and PROGRAMMES[0] in dites
    m.resultat("Tab jusqu'au premier « Faire l'émargement », dit avec son programme", premier,
               "« %s panel », « Faire l'émargement push button », « %s »" % (PROGRAMMES[0], PROGRAMMES[0]))
    if dites is None:
        return
    dites = m.jusqu_a(r"Faire l'émargement push button", maximum=4)
    second = dites is not None and re.search(r"%s\b[^|]*panel" % re.escape(PROGRAMMES[1]), dites) is not None \
        and re.search(r"Faire l'émargement push button.*%s" % re.escape(PROGRAMMES[1]), dites, re.S) is not None
    m.resultat("Tab jusqu'au « Faire l'émargement » de la carte suivante : sa carte, puis le bouton avec son programme",
               second, "« %s panel », « Faire l'émargement push button », « %s »" % (PROGRAMMES[1], PROGRAMMES[1]))
    if dites is None:
        return
    dites = m.touche("KP_Enter", attendu=re.escape(PROGRAMMES[1]), focus=False)
    m.resultat("« où suis-je » d'Orca sur le bouton : son programme avec lui",
               entendu_dans([" ".join(dites)], r"Faire l'émargement.*%s" % re.escape(PROGRAMMES[1])),
               "« Faire l'émargement push button » et « %s »" % PROGRAMMES[1])


def tour(m, fen, titre):
    """Every control that takes the focus on the screen shown, given the focus in turn through
    the accessibility interface, with what Orca says each time: what a user moving through the
    screen would hear, whether or not the keyboard gets there yet."""
    m.etape("Tour : " + titre)
    m.ecouter(1.0)
    objets = []
    for o in bus.parcourir(fen):
        try:
            e = o.getState()
            if e.contains(pyatspi.STATE_FOCUSABLE) and e.contains(pyatspi.STATE_SHOWING):
                objets.append(o)
        except Exception:
            pass
    m.t.ecrire("  %d contrôles qui prennent le focus" % len(objets))
    for o in objets[:80]:
        try:
            m.t.ecrire("  focus sur %s « %s »" % (bus.role(o), o.name))
            o.queryComponent().grabFocus()
        except Exception as e:
            m.t.ecrire("      (refusé : %s)" % e)
            continue
        m.reponse(delai=5.0)
    if len(objets) > 80:
        m.t.ecrire("  (%d autres non visités)" % (len(objets) - 80))


def tours(m, fen):
    """Each screen of the walk toured, by hand only (PARCOURS_ORCA_TOUR=1): the report, the
    programmes' cards, a programme's page, the settings, the to-do list, the beneficiaries, the
    person card, the confirmation, the opening screen."""
    def aller(role, nom):
        bus.agir(bus.attendre(lambda: bus.trouver(fen, role, nom), "%s « %s »" % (role, nom)), "click")
        m.reponse(delai=10.0)
    tour(m, fen, "Rapport")
    for role, nom, titre in (("list item", "Séances", "Séances, les cartes des programmes"),
                             ("push button", "Inscriptions et séances", "la page d'un programme"),
                             ("list item", "Paramètres", "Paramètres")):
        aller(role, nom)
        tour(m, fen, titre)
    aller("list item", "À faire")
    tour(m, fen, "À faire")
    aller("list item", "Bénéficiaires")
    tour(m, fen, "Bénéficiaires")
    aller("link", "%s %s" % (PRENOM, NOM))
    tour(m, fen, "la fiche de la personne")
    aller("push button", "Fermer le dossier")
    tour(m, fen, "la confirmation « Fermer sans enregistrer ? »")
    aller("push button", "Fermer sans enregistrer")
    bus.attendre(lambda: bus.trouver(fen, "heading", "Ouvrir le suivi"), "l'écran d'ouverture")
    tour(m, fen, "l'écran d'ouverture, le dossier fermé")


def pid_orca():
    """The process of this session's Orca (by its session bus), or None."""
    bus_session = os.environ.get("DBUS_SESSION_BUS_ADDRESS", "")
    for pid in subprocess.run(["pgrep", "-u", str(os.getuid()), "-f", "outils/orca "], capture_output=True,
                              text=True).stdout.split():
        try:
            with open("/proc/%s/environ" % pid, "rb") as f:
                if ("DBUS_SESSION_BUS_ADDRESS=" + bus_session).encode() in f.read().split(b"\0"):
                    return int(pid)
        except OSError:
            pass
    return None


class OrcaAuRepos:
    """Whether Orca has answered every key so far, each release included (by its key code, read
    in its whole log): Orca is stopped only then, for stopped earlier, the registry would wait for
    it on a release, and the key the step plays would come after the registry gave up, straight
    to the program (Orca never hearing it)."""

    def __init__(self, m, depuis_maintenant=False):
        self.journal = harnais.Journal(m.orca.lignes.chemin, garder=False)
        self.tenues = set()
        if depuis_maintenant:
            # The keys of the steps before left aside (a release the readers never got, passed
            # by, would be awaited for ever).
            self.journal.nouvelles()

    def __call__(self):
        for ligne in self.journal.nouvelles():
            c = re.match(r"\^\^\^\^\^ PROCESS ATSPI_KEY_(PRESSED|RELEASED)_EVENT: .* \((\d+)\) \^\^\^\^\^$", ligne)
            if c:
                (self.tenues.add if c.group(1) == "PRESSED" else self.tenues.discard)(c.group(2))
        return not self.tenues

    def attendre(self, m):
        if not vrai_dans(self, 30.0):
            m.t.ecrire("  (Orca n'a pas traité le relâchement des touches %s)" % " ".join(sorted(self.tenues)))


def arreter_orca(orca, arret, touche, ensuite=None):
    """Orca stopped `arret` seconds, as a loaded machine stops it, around `touche` held as a hand
    holds it; `ensuite`, what the user does next meanwhile."""
    import signal
    os.kill(orca, signal.SIGSTOP)
    debut = time.monotonic()
    try:
        harnais.tenir(touche, APPUI)
        if ensuite is not None:
            ensuite()
        # How long Orca stays stopped: what the step plays, not a wait for an answer.
        time.sleep(max(0.0, arret - (time.monotonic() - debut)))
    finally:
        os.kill(orca, signal.SIGCONT)


def reposer_le_clavier(m):
    """Once the readers were passed by, the keys go straight to the program until the keyboard
    rests as long as the program says (its error output): rested here, as a person pausing, so
    that the walk's next keys reach Orca first again."""
    with open(os.path.join(os.path.dirname(sys.argv[1]), "programme.log"), encoding="utf-8", errors="replace") as f:
        repos = re.findall(r"au repos (\d+) s", f.read())
    if repos:
        m.t.ecrire("  (clavier au repos %s s)" % repos[-1])
        time.sleep(int(repos[-1]) + 2.0)


def ou_suis_je_orca_arrete(m, fen):
    """Orca's where-am-I (the keypad's Enter) on the focused "Ajouter une personne" while Orca is
    stopped, as a loaded machine stops it: for 2 s, within the registry's 3 s wait for a reader,
    the program waits for Orca's answer and never presses the button; for 4 s, past that wait,
    the registry answers for Orca, which still acts on the key once it runs again: the program
    does not press the button either, and says why in the message bar, which Orca reads. True
    once the focus is back on the button."""
    orca = pid_orca()
    m.resultat("Orca trouvé parmi les processus de la session", orca is not None, "son numéro de processus")
    if orca is None:
        return True
    au_repos = OrcaAuRepos(m)
    ignoree = r"Touche ignorée \(Entrée du pavé numérique\) : le lecteur d'écran a tardé"
    for arret, message in ((2.0, False), (4.0, True)):
        au_repos.attendre(m)
        m.t.ecrire("  (Orca arrêté %.0f s pendant l'Entrée du pavé numérique)" % arret)
        m.t.ecrire("  touche KP_Enter")
        arreter_orca(orca, arret, "KP_Enter")
        attendus = [r"Ajouter une personne"] + ([ignoree] if message else [])
        dites = m.reponse(attendu=attendus, focus=False, appuis=1)
        m.resultat("« où suis-je » d'Orca arrêté %.0f s entendu" % arret, entendu_dans(dites, r"Ajouter une personne"),
                   "« Ajouter une personne push button »")
        if message:
            m.resultat("la touche ignorée dite, Orca arrêté %.0f s" % arret, entendu_dans(dites, ignoree),
                       "« Touche ignorée (Entrée du pavé numérique) : le lecteur d'écran a tardé à répondre… »")
            # Passed by since.
            reposer_le_clavier(m)
        # The keys that follow reach the program after it: once Tab has moved the focus, a press
        # of the button would show (a new person's form).
        m.touche("Tab")
        m.resultat("« où suis-je », Orca arrêté %.0f s, n'a pas pressé le bouton" % arret,
                   bus.trouver(fen, "entry", "Prénom") is None, "pas de fiche de nouvelle personne ouverte")
        if m.jusqu_a(r"Ajouter une personne push button", touche="shift+Tab", maximum=3) is None:
            return False
    return True


def verr_num():
    """The X server's Num Lock is on."""
    return re.search(r"Num Lock:\s+on\b", harnais.executer("xset", "q")) is not None


# Keypad keys by what they give without Num Lock (End, Down, Page Down, Begin, Delete), and what
# they type with Num Lock on; typed while Orca is stopped, then once it runs again.
PAVE_PENDANT_L_ARRET = [(0xFF9C, "1"), (0xFF99, "2")]
PAVE_APRES_L_ARRET = [(0xFF9B, "3"), (0xFF9F, "."), (0xFF9D, "5")]
# The message of keys dropped: "Touche ignorée (…)", "2 touches ignorées (…)".
IGNOREES = re.compile(r"[Tt]ouches? ignorées? \(")


def chiffres_du_pave_orca_arrete(m, fen):
    """A measure typed on the keypad, Num Lock on, in the persons' search field while Orca is
    stopped a moment around one key, as a loaded machine stops it, and at once after it runs
    again: the readers are passed by, and the keypad's digits and decimal point, which Orca leaves
    to the program with Num Lock on (it only echoes them), all land in the field, none dropped
    nor named as ignored (no such message said by Orca). The field is emptied and Num Lock put
    back as it was, then the keyboard rests so that the walk's next keys reach Orca first again.
    True once the focus is back on "Ajouter une personne"."""
    m.etape("5 bis. Des chiffres tapés au pavé numérique pendant et juste après un arrêt d'Orca")
    orca = pid_orca()
    if orca is None:
        return True
    au_repos = OrcaAuRepos(m, depuis_maintenant=True)
    recherche = "Rechercher un nom ou un identifiant"
    dites = m.touche("Tab", attendu=re.escape(recherche) + r" entry")
    ok = entendu_dans(dites, re.escape(recherche) + r" entry")
    m.resultat("Tab jusqu'au champ de recherche des personnes", ok, "« %s entry »" % recherche)
    if not ok:
        return m.jusqu_a(r"Ajouter une personne push button", touche="shift+Tab", maximum=3) is not None
    champ = lambda: bus.trouver(fen, "entry", recherche)  # noqa: E731
    texte = lambda: lire_texte(champ()) if champ() is not None else None  # noqa: E731
    attendu = "".join(c for _, c in PAVE_PENDANT_L_ARRET + PAVE_APRES_L_ARRET)
    # Each key by its code: the server's Num Lock makes it type its digit.
    codes = lambda touches: [str(harnais.disposition().touches[k][0]) for k, _ in touches]  # noqa: E731
    entendus = len(m.entendu)
    allume = verr_num()
    try:
        if not allume:
            m.touche("Num_Lock", focus=False)
        m.resultat("Verr. num. allumé", vrai_dans(verr_num), "« Num Lock: on » (xset q)")
        au_repos.attendre(m)
        pendant = "".join(c for _, c in PAVE_PENDANT_L_ARRET)
        m.t.ecrire("  (Orca arrêté 4 s pendant la touche Fin, puis « %s » tapé au pavé numérique)" % pendant)
        m.t.ecrire("  touche End, tape « %s »" % pendant)
        arreter_orca(orca, 4.0, "End",
                     lambda: harnais.executer("xdotool", "key", "--delay", str(FRAPPE), *codes(PAVE_PENDANT_L_ARRET)))
        # Orca runs again; the readers are passed by.
        apres = "".join(c for _, c in PAVE_APRES_L_ARRET)
        m.t.ecrire("  tape « %s » au pavé numérique, Orca reparti" % apres)
        harnais.executer("xdotool", "key", "--delay", str(FRAPPE), *codes(PAVE_APRES_L_ARRET))
        m.resultat("les chiffres du pavé tous dans le champ", vrai_dans(lambda: texte() == attendu, 30.0),
                   "« %s » ; lu : %r" % (attendu, texte()))
    finally:
        # Passed by still: these go straight to the program.
        harnais.touches("ctrl+a", "BackSpace")
        if not vrai_dans(lambda: texte() == ""):
            m.t.ecrire("  [secours par l'interface d'accessibilité : le champ de recherche vidé]")
            bus.saisir(champ(), "")
        if not allume and verr_num():
            harnais.touches("Num_Lock")
            vrai_dans(lambda: not verr_num())
    reposer_le_clavier(m)
    dites = m.touche("shift+Tab", attendu=r"Ajouter une personne push button")
    m.resultat("Verr. num. remis comme avant", verr_num() == allume, "« Num Lock: %s »" % ("on" if allume else "off"))
    # Every message of the bar is a notification Orca says as it shows, one soon replaced too.
    ignorees = [t for t in m.entendu[entendus:] if IGNOREES.search(t)]
    m.resultat("aucune touche dite ignorée", not ignorees, "aucune ; dites par Orca : %r" % ignorees)
    return entendu_dans(dites, r"Ajouter une personne push button") or \
        m.jusqu_a(r"Ajouter une personne push button", touche="shift+Tab", maximum=3) is not None


# ---- Tables whose cells take the focus ---------------------------------------------------------

# What Orca says when the focus leaves a table or comes back into it: never heard at its edges.
HORS_DU_TABLEAU = r"push button|combo box|\btable with\b|\bpanel\b"


def cellule_focalisee(fen):
    """(row, text) of the focus in a table cell as the tree says (the cell's row counted from 1,
    the header row first, as Orca counts; the focus's text), or (None, None)."""
    o = focus_actuel(fen)
    cellule = o
    while cellule is not None and bus.role(cellule) not in ("table cell", "table"):
        cellule = cellule.parent
    if o is None or cellule is None or bus.role(cellule) != "table cell":
        return None, None
    rang = tuple(bus.Atspi.TableCell.get_position(cellule))[-2]
    return rang + 1, (o.name or lire_texte(o) or "").strip()


def lignes_du_tableau(m, fen, nom, bas, premiere=2):
    """The focus in the table `nom` (Tab until Orca says it, its first row's cell then focused):
    Up on its first row stays in it; each of `bas` Downs reaches the next row, which Orca says
    with its number and the focus's text (Orca 43 says a row's number for a focus inside a cell,
    never for a focused cell); Right says the next cell of the row; Ctrl+End reaches the last row,
    and Down there stays in it. No fixed wait: an edge key is followed by a
    key that must be heard (the row beside), and nothing said in between may tell of a focus
    outside the table. The rows heard, or None."""
    # (A screen of many cards alike says the same texts again and again on the way; Orca names a
    # table and tells its size in two utterances.)
    dites = None
    for _ in range(4):
        dites = m.jusqu_a(r"table with \d+ rows", maximum=300, retours=100)
        if dites is None or re.search(r"%s.*table with \d+ rows" % re.escape(nom), dites, re.S):
            break
        dites = None
    m.resultat("Tab jusqu'au tableau « %s »" % nom, dites is not None, "« %s … table with … rows »" % nom)
    if dites is None:
        return None
    n = re.search(r"table with (\d+) rows", dites)
    total = int(n.group(1))
    rang, texte = cellule_focalisee(fen)
    m.t.ecrire("  (focus sur la ligne %r : « %s »)" % (rang, texte))

    def ligne(touche, attendue):
        """`touche` and Orca's presentation of the focus it moves: the cell reached (as the tree
        says) in the row `attendue`, its text among what Orca said."""
        dites = m.touche(touche)
        rang, texte = cellule_focalisee(fen)
        numero = entendu_dans(dites, r"\brow %d\b" % attendue)
        m.t.ecrire("  (focus sur la ligne %r : « %s » ; numéro de ligne dit : %s)" % (rang, texte, "oui" if numero else "non"))
        return rang == attendue and bool(texte) and texte in " | ".join(dites) and numero, dites, texte

    # Up on the first row of data: the focus stays; the Down after it is heard as the second row.
    depuis = len(m.paroles)
    m.touche("Up", focus=False)
    ok, dites, texte = ligne("Down", premiere + 1)
    apres_haut = [t for _, t in m.paroles[depuis:]]
    m.resultat("« %s » : Haut sur la première ligne reste dans le tableau, Bas dit la ligne suivante" % nom,
               ok and not entendu_dans(apres_haut, HORS_DU_TABLEAU),
               "la ligne %d et « %s », rien d'un focus hors du tableau ; entendu : %r" % (premiere + 1, texte, apres_haut))
    entendues = [premiere + 1] if ok else []
    # Right: the next cell of the same row, said without the row again.
    dites = m.touche("Right")
    rang, voisine = cellule_focalisee(fen)
    m.resultat("« %s » : flèche Droite dit la cellule suivante de la ligne" % nom,
               rang == premiere + 1 and bool(voisine) and voisine != texte and voisine in " | ".join(dites)
               and not entendu_dans(dites, r"\brow \d+"),
               "la ligne %d, « %s » sans « row … » ; entendu : %r" % (premiere + 1, voisine, dites))
    m.touche("Left")
    for k in range(bas):
        attendue = premiere + 2 + k
        if attendue > total:
            break
        ok, dites, texte = ligne("Down", attendue)
        m.resultat("« %s » : flèche Bas dite « row %d » et sa cellule" % (nom, attendue), ok,
                   "la ligne %d et « %s » ; entendu : %r" % (attendue, texte, dites))
        if not ok:
            break
        entendues.append(attendue)
    # The last row, then Down there: the focus stays; the Up after it is heard as the row before.
    # (Ctrl+End moves nothing from the last row: a short table may be there already.)
    if cellule_focalisee(fen)[0] != total:
        ok, dites, texte = ligne("ctrl+End", total)
        m.resultat("« %s » : Ctrl+Fin dit la dernière ligne" % nom, ok, "la ligne %d et « %s »" % (total, texte))
    depuis = len(m.paroles)
    m.touche("Down", focus=False)
    ok, dites, texte = ligne("Up", total - 1)
    apres_bas = [t for _, t in m.paroles[depuis:]]
    m.resultat("« %s » : Bas sur la dernière ligne reste dans le tableau, Haut dit la ligne d'avant" % nom,
               ok and not entendu_dans(apres_bas, HORS_DU_TABLEAU),
               "la ligne %d et « %s », rien d'un focus hors du tableau ; entendu : %r" % (total - 1, texte, apres_bas))
    return entendues


def tableau_nomme(fen, debut):
    """The table named `debut…`, or filling a card or panel of that name (a table is named by its
    card, which readers say just before it), or None."""
    for o in bus.parcourir(fen):
        if bus.role(o) != "table":
            continue
        if (o.name or "").startswith(debut) or (not o.name and o.parent is not None
                                                and (o.parent.name or "").startswith(debut)):
            return o
    return None


def orientations_preparees(m, fen, voulues=3):
    """The card shown has at least `voulues` orientations, those missing added through the
    accessibility interface (what is listened to is the table, not their making)."""
    def lignes():
        o = tableau_nomme(fen, "Orientations")
        return o.queryTable().nRows - 1 if o is not None else 0
    for i in range(lignes(), voulues):
        m.t.ecrire("  [orientation %d ajoutée par l'interface d'accessibilité]" % (i + 1))
        bus.agir(bus.attendre(lambda: bus.trouver(fen, "push button", "Ajouter une orientation"),
                              "« Ajouter une orientation »"), "click")
        champ = bus.attendre(lambda: bus.trouver(fen, "entry", "Partenaire"), "le champ « Partenaire »")
        bus.saisir(champ, "Club %d" % (i + 1))
        bus.attendre(lambda: lire_texte(bus.trouver(fen, "entry", "Partenaire")) == "Club %d" % (i + 1), "le partenaire saisi")
        bus.agir(bus.trouver(fen, "push button", "Ajouter l'orientation"), "click")
        bus.attendre(lambda: lignes() > i, "l'orientation %d dans le tableau" % (i + 1))
        m.ecouter(1.0)
    return lignes() >= voulues


def sauts_dans_le_tableau(m, fen, nom, total):
    """In a table whose rows scroll out of view, entered on its first row: a few Downs, then
    Ctrl+End and Ctrl+Home said as a Down is, "row N" of the row reached and its cell, never the
    window, its panels or the table again. What Orca said for Ctrl+Home (on the first row)."""
    for _ in range(3):
        m.touche("Down", attendu=r"row \d+")
    dites = []
    for touche, ligne in (("ctrl+End", total), ("ctrl+Home", 2)):
        dites = m.touche(touche, attendu=r"\brow %d\b" % ligne)
        rang, texte = cellule_focalisee(fen)
        m.resultat("%s : %s dit « row %d » et la cellule seules" % (nom, touche, ligne),
                   entendu_dans(dites, r"\brow %d\b" % ligne) and rang == ligne and bool(texte)
                   and texte in " | ".join(dites) and not entendu_dans(dites, CONTEXTE),
                   "« row %d », « %s », rien de « Dozar Kavel », « panel » ni « table with » ; entendu : %r"
                   % (ligne, texte, dites))
    return dites


def tableaux_d_un_programme(m, fen):
    """The page of the first programme (the large dossier open): in its enrolments and its
    recorded sessions, Ctrl+End and Ctrl+Home after a few Downs say the row reached; Orca's
    where-am-I on a cell says its column's header, its row and column and the table's size."""
    m.etape("Tableaux : les inscriptions et les séances émargées d'un programme")
    m.t.ecrire("  [« Séances » choisi par l'interface d'accessibilité]")
    bus.agir(bus.attendre(lambda: bus.trouver(fen, "list item", "Séances"), "l'entrée « Séances »"), "click")
    m.reponse(attendu=r"Séances")
    if m.jusqu_a(r"Inscriptions et séances push button", maximum=12) is None:
        m.resultat("Tab jusqu'à « Inscriptions et séances »", False, "« Inscriptions et séances push button »")
        return
    m.touche("Return", attendu=r"Tous les programmes")
    for carte, entete in (("Inscriptions", "Personne"), ("Séances émargées", "Date")):
        dites = m.jusqu_a(r"table with \d+ rows", maximum=30, retours=20)
        m.resultat("Tab jusqu'au tableau « %s »" % carte,
                   dites is not None and re.search(r"%s panel.*table with" % re.escape(carte), dites, re.S) is not None,
                   "« %s panel », « table with … rows »" % carte)
        if dites is None:
            return
        sauts_dans_le_tableau(m, fen, "« %s »" % carte, int(re.search(r"table with (\d+) rows", dites).group(1)))
    # Where-am-I on the first row's cell: its column, its row, the table's size.
    dites = m.touche("KP_Enter", attendu=[r"\b%s\b" % entete, r"\brow 2 of \d+"], focus=False)
    m.resultat("« où suis-je » d'Orca sur une cellule : l'en-tête de sa colonne, sa ligne et sa colonne",
               entendu_dans(dites, r"\b%s\b" % entete) and entendu_dans(dites, r"column 1 of \d+ row 2 of \d+"),
               "« %s », « column 1 of … row 2 of … » ; entendu : %r" % (entete, dites))


def tableaux_dits(m, fen):
    """In the tables whose cells take the focus (the large dossier open): Financeurs' "Subventions",
    a prescriber's "Patients" and a card's "Orientations", each row heard with its number and its
    cell, and the arrows staying in the table at its edges."""
    m.etape("Tableaux : « Subventions » des financeurs")
    dites = aller(m, ecran_courant(fen), "Financeurs", [r"Financeurs"])
    # "Année suivante" shows the next year's deadlines: the new year is heard.
    dites = m.jusqu_a(r"Année suivante push button", maximum=20, deja=dites or ())
    annee = re.search(r"Échéances (\d{4})", dites or "")
    suivante = r"Échéances %d" % (int(annee.group(1)) + 1) if annee else r"(?!)"
    dites = m.touche("Return", attendu=suivante, focus=False) if annee else []
    m.resultat("« Année suivante » : la nouvelle année entendue", entendu_dans(dites, suivante),
               "« %s »" % suivante.replace("\\", ""))
    lignes_du_tableau(m, fen, "Subventions", 5)

    m.etape("Tableaux : « Patients » d'un prescripteur")
    # (From the bottom of a long screen, Shift+Tab back to the navigation takes more keys than a
    # walk gives: the screen is changed through the accessibility interface.)
    m.t.ecrire("  [« Prescripteurs » choisi par l'interface d'accessibilité]")
    bus.agir(bus.attendre(lambda: bus.trouver(fen, "list item", "Prescripteurs"), "l'entrée « Prescripteurs »"), "click")
    m.reponse(attendu=r"Prescripteurs")
    dites = m.jusqu_a(r"table with \d+ rows", maximum=60, retours=20)
    m.resultat("Tab jusqu'à l'annuaire des prescripteurs", dites is not None, "« table with … rows »")
    if dites is None:
        return
    dans_l_annuaire = sauts_dans_le_tableau(m, fen, "l'annuaire",
                                            int(re.search(r"table with (\d+) rows", dites).group(1)))
    page_dite = False
    # The directory's rows until a prescriber with three patients or more.
    for _ in range(12):
        dites = m.touche("Return", attendu=r"Tous les prescripteurs|Patients")
        if not page_dite:
            # The page opened says whose it is, with the prescriber's figures.
            page_dite = True
            nom = re.findall(r"(?:^|\| )([^|]+?) link\.", " | ".join(dans_l_annuaire))
            m.resultat("une fiche de prescripteur ouverte : son nom et sa ligne de chiffres",
                       bool(nom) and entendu_dans(dites, r"%s\. \d+ adressée\(s\), dont \d+ en \d+ · \d+ "
                                                            r"prescription\(s\) · \d+ à renouveler\.? panel"
                                                  % re.escape(nom[-1])),
                       "« %s. … adressée(s), dont … en … · … prescription(s) · … à renouveler panel »"
                       % (nom[-1] if nom else "?"))
        patients = tableau_nomme(fen, "Patients")
        if patients is not None and patients.queryTable().nRows >= 4:
            break
        if not vrai_dans(lambda: bus.trouver(fen, "link", "\u2039 Tous les prescripteurs")):
            break
        bus.agir(bus.trouver(fen, "link", "\u2039 Tous les prescripteurs"), "click")
        m.reponse(attendu=r"row \d+")
        m.touche("Down", attendu=r"row \d+")
    nom = (patients.name or patients.parent.name) if patients is not None else "Patients"
    lignes_du_tableau(m, fen, nom, 3)

    m.etape("Tableaux : « Orientations » d'une fiche")
    m.touche("ctrl+Home", attendu=r"\brow 2\b")
    dites = m.touche("Return", attendu=r"Tous les bénéficiaires link")
    m.resultat("Entrée sur un patient : sa fiche", entendu_dans(dites, r"Tous les bénéficiaires link"),
               "« ‹ Tous les bénéficiaires link »")
    if not orientations_preparees(m, fen):
        m.resultat("trois orientations sur la fiche", False, "le tableau « Orientations » de trois lignes")
        return
    lignes_du_tableau(m, fen, "Orientations", 1)


def main():
    chemin_dossier, chemin_journal, chemin_transcription = sys.argv[1:4]
    t = Transcription(chemin_transcription)
    m = Marcheur(JournalOrca(chemin_journal), t)
    t.ecrire("Parcours au clavier avec Orca %s (parole muette, ce qu'il dit lu dans son journal)."
             % subprocess.run(["/usr/bin/orca", "--version"], capture_output=True, text=True).stdout.strip())
    t.ecrire("Touches tapées avec xdotool sur un clavier AZERTY, chaque appui tenu %.1f s." % APPUI)
    debut = time.monotonic()

    app = bus.attendre(bus.application, "le programme sur le bus d'accessibilité", delai=120.0)
    fen = bus.attendre(lambda: bus.fenetre(app), "la fenêtre", delai=60.0)
    bus.attendre(lambda: bus.trouver(fen, "heading", "Ouvrir le suivi"), "le titre « Ouvrir le suivi »", delai=60.0)
    m.orca.lire()  # what Orca logged before the window was there

    # 1. The window activated, as a desktop does when it appears: Orca names it and what has
    #    the focus.
    m.etape("1. L'écran d'ouverture : la fenêtre activée")
    x = harnais.fenetre_x()
    t.ecrire("  (fenêtre activée par xdotool windowfocus, comme le ferait le bureau)")
    annonce = r"Dozar Kavel|Ouvrir le suivi"
    harnais.executer("xdotool", "windowfocus", x)
    dites = m.reponse(attendu=annonce)
    m.resultat("écran d'ouverture annoncé", entendu_dans(dites, annonce), "le nom de la fenêtre ou « Ouvrir le suivi »")
    if not entendu_dans(dites, annonce):
        # What a user does when a new window says nothing: go to another window and come back.
        t.ecrire("  (focus donné à la fenêtre racine, puis rendu au programme, comme Alt+Tab aller et retour)")
        harnais.executer("xdotool", "windowfocus", str(fenetre_racine()))
        m.ecouter(2.0)
        harnais.executer("xdotool", "windowfocus", x)
        dites = m.reponse(attendu=annonce)
        m.resultat("écran annoncé au retour dans la fenêtre", entendu_dans(dites, annonce),
                   "le nom de la fenêtre ou « Ouvrir le suivi »")

    # Only the tables of the large dossier (PARCOURS_ORCA_TABLEAUX=1, by hand, with outil-dossier).
    if os.environ.get("PARCOURS_ORCA_TABLEAUX") and len(sys.argv) > 4:
        if ouvrir_grand_dossier(m, fen, chemin_dossier, sys.argv[4]):
            tableaux_d_un_programme(m, fen)
            tableaux_dits(m, fen)
        return conclure(m, debut)

    # 2. The new-dossier form filled by the keyboard, a code too short first: refused, the focus
    #    on its field, heard invalid with its error; the code typed again.
    m.etape("2. Le formulaire de création, au clavier")
    remplir(m, fen, [("entry", "Nom de la structure", STRUCTURE, None),
                     ("password text", "Code de la structure", COURT, "<un code trop court>"),
                     ("password text", "Code, une seconde fois", COURT, "<un code trop court>")], dites)
    code_refuse(m, fen)

    # 3. Tab to the creation button, heard as a push button.
    m.etape("3. Tab jusqu'à « Créer le dossier… »")
    bouton = m.jusqu_a(r"Créer le dossier… push button", maximum=6) is not None
    m.resultat("« Créer le dossier… » entendu comme un bouton", bouton, "« Créer le dossier… push button »")

    # 4. The dossier created by Enter on the button; the message heard, then the new screen.
    m.etape("4. Création du dossier")
    # The code's derivation is made to be slow: a loaded machine takes its time.
    # Then the focus on the new screen's first control.
    dites = m.touche("Return", attendu=[r"Dossier créé, chiffré", r"Ajouter une personne push button"],
                     delai=300.0) if bouton else []
    m.resultat("dossier créé au clavier", vrai_dans(lambda: os.path.exists(chemin_dossier), 60.0),
               "le fichier du dossier écrit")
    m.resultat("message de création entendu", entendu_dans(dites, r"Dossier créé, chiffré"),
               "« Dossier créé, chiffré : … »")

    def creer():
        bus.saisir(bus.trouver(fen, "entry", "Nom de la structure"), STRUCTURE)
        bus.saisir(bus.trouver(fen, "password text", "Code de la structure"), CODE)
        bus.saisir(bus.trouver(fen, "password text", "Code, une seconde fois"), CODE)
        bus.attendre(lambda: lire_texte(bus.trouver(fen, "entry", "Nom de la structure")) == STRUCTURE, "le nom saisi")
        bus.agir(bus.trouver(fen, "push button", "Créer le dossier…"), "click")
        bus.attendre(lambda: os.path.exists(chemin_dossier), "le fichier du dossier", delai=30.0)
    assurer(m, lambda: os.path.exists(chemin_dossier), "le dossier créé (noms et codes saisis, bouton pressé)", creer)
    titres = lambda: [o.name for o in bus.parcourir(fen) if bus.role(o) == "heading"]  # noqa: E731
    t.ecrire("  (titres à l'écran : %s)" % " ; ".join(titres()))

    # 5. A person added; the message heard. First, Orca's where-am-I (the keypad's Enter) on the
    #    focused button: Orca says where the focus is, and the key, Orca's own, never presses the
    #    button.
    m.etape("5. Ajouter une personne")
    ok = m.jusqu_a(r"Ajouter une personne push button", maximum=30, deja=dites) is not None
    m.resultat("Tab jusqu'à « Ajouter une personne »", ok, "« Ajouter une personne push button »")
    if ok:
        dites = m.touche("KP_Enter", attendu=r"Ajouter une personne", focus=False)
        m.resultat("« où suis-je » d'Orca (Entrée du pavé numérique) entendu", entendu_dans(dites, r"Ajouter une personne"),
                   "« Ajouter une personne push button »")
        # The keys that follow reach the program after it: once Tab has moved the focus, a press
        # of the button by the keypad's Enter would show (a new person's form).
        m.touche("Tab")
        m.resultat("« où suis-je » n'a pas pressé le bouton", bus.trouver(fen, "entry", "Prénom") is None,
                   "pas de fiche de nouvelle personne ouverte")
        ok = m.jusqu_a(r"Ajouter une personne push button", touche="shift+Tab", maximum=3) is not None
    ok = ok and ou_suis_je_orca_arrete(m, fen)
    ok = ok and chiffres_du_pave_orca_arrete(m, fen)
    if ok:
        # The screen's name, then its first field once the focus has got there.
        dites = m.touche("Return", attendu=[r"Nouvelle personne", r"Prénom entry"])
        m.resultat("la fiche nouvelle annoncée, puis son premier champ",
                   entendu_dans(dites, r"Nouvelle personne") and entendu_dans(dites, r"Prénom entry"),
                   "« Nouvelle personne », puis « Prénom entry »")
    else:
        dites = []
    assurer(m, lambda: bus.trouver(fen, "entry", "Prénom"), "la fiche d'une nouvelle personne ouverte",
            lambda: bus.agir(bus.trouver(fen, "push button", "Ajouter une personne"), "click"))
    remplir(m, fen, [("entry", "Prénom", PRENOM, None), ("entry", "Nom", NOM, None)], dites)
    identifiant_refuse(m, fen)
    ajoute = r"%s %s est ajouté\(e\) au suivi" % (PRENOM, NOM)
    ok = m.jusqu_a(r"Ajouter au suivi push button", maximum=30) is not None
    m.resultat("Tab jusqu'à « Ajouter au suivi »", ok, "« Ajouter au suivi push button »")
    # The message, then the card with the focus on its first control.
    dites = m.touche("Return", attendu=[ajoute, r"Tous les bénéficiaires link"], delai=60.0) if ok else []
    m.resultat("message d'ajout entendu", entendu_dans(dites, ajoute), "« %s %s est ajouté(e) au suivi. »" % (PRENOM, NOM))

    def ajouter():
        bus.saisir(bus.trouver(fen, "entry", "Prénom"), PRENOM)
        bus.saisir(bus.trouver(fen, "entry", "Nom"), NOM)
        bus.attendre(lambda: lire_texte(bus.trouver(fen, "entry", "Nom")) == NOM, "le nom saisi")
        bus.agir(bus.trouver(fen, "push button", "Ajouter au suivi"), "click")
        bus.attendre(lambda: bus.trouver(fen, "heading", "%s %s" % (PRENOM, NOM)), "la fiche de la personne")
    assurer(m, lambda: bus.trouver(fen, "heading", "%s %s" % (PRENOM, NOM)),
            "la personne ajoutée (prénom et nom saisis, « Ajouter au suivi » pressé)", ajouter)
    t.ecrire("  (titres à l'écran : %s)" % " ; ".join(titres()))

    # 6. A field's value read back: the first name, as the focus comes back to its field.
    m.etape("6. Lire la valeur d'un champ")
    dites = m.jusqu_a(r"Prénom.*entry", maximum=60, deja=dites)
    m.resultat("la valeur du champ « Prénom » entendue", dites is not None and PRENOM in dites,
               "« Prénom entry %s »" % PRENOM)
    # Orca's flat review: the line under review (the keypad's 8), which starts where the focus is.
    dites = m.touche("KP_Up", attendu=PRENOM, focus=False)
    m.resultat("la revue à plat d'Orca lit la ligne du champ", entendu_dans(dites, PRENOM),
               "la ligne lue, avec « %s »" % PRENOM)

    # 6a–6e. A typed date refused by a save, then answered; the card's radio group, an assessment
    #    refused then saved, the persons' list, the new-programme form (from which on Orca must
    #    never hold an object the program removed).
    refus_repondu(m, fen)
    appui_refuse_par_une_date(m, fen)
    groupe_radio(m, fen)
    bilan_refuse(m, fen)
    dites = aller(m, "Bilans", "Bénéficiaires", [r"Bénéficiaires.*panel", r"Ajouter une personne push button"])
    lignes_dites(m, dites or ())
    retour_de_fiche_dit(m, fen)
    m.etape("Vers les séances")
    dites = aller(m, "Bénéficiaires", "Séances", r"panel")
    zombies = len(m.zombies)
    nouveau_programme(m, fen, dites or ())
    boutons_des_programmes(m, fen)
    depuis = appui_depuis_un_champ(m, fen)
    depuis = appui_apres_un_texte_de_l_ecran(m, fen, depuis)
    depuis = seance_a_l_avance(m, fen, depuis)

    # 7. A cell of a table of the report, with its column header.
    m.etape("7. Une cellule d'un tableau du rapport, avec l'en-tête de sa colonne")
    aller(m, depuis, "Rapport", [r"Rapport.*panel", r"Année combo box"])
    # The report's titles are found by name whatever their role.
    assurer(m, lambda: any(o.name == "Bilans réalisés" for o in bus.parcourir(fen)), "l'écran « Rapport »",
            lambda: bus.agir(bus.trouver(fen, "list item", "Rapport"), "click"))
    t.ecrire("  (titres à l'écran : %s)" % " ; ".join(titres()))
    # Heard: the focus on a cell (as the tree says), and Orca saying the cell's text with the
    # header of its column. A cell of the first column, then the one beside it or under it.
    def cellule_entendue(dites):
        o = focus_actuel(fen)
        if o is None or cellule_focalisee(fen)[0] is None or not dites:
            return False
        texte = o.name or lire_texte(o)
        return bool(texte) and texte in dites and re.search(r"Type de bilan|Nombre", dites) is not None
    dites = m.jusqu_a(r"Type de bilan|Initial|Intermédiaire|Final", maximum=40)
    entendue = cellule_entendue(dites)
    if dites is not None and not entendue:
        for touche in ("Right", "Down"):
            entendue = entendue or cellule_entendue(" | ".join(m.touche(touche)))
    o = focus_actuel(fen)
    t.ecrire("  (focus sur : %s)" % ("rien" if o is None else "%s « %s »" % (bus.role(o), o.name)))
    m.resultat("une cellule du tableau « Bilans réalisés » avec l'en-tête de sa colonne", entendue,
               "le focus sur une cellule, dite avec l'en-tête de sa colonne (« Type de bilan … Initial »)")

    # 8. A confirmation opened and closed with Escape.
    m.etape("8. Une confirmation ouverte, puis fermée par Échap")
    ok = m.jusqu_a(r"Fermer le dossier push button", touche="shift+Tab", maximum=60) is not None
    m.resultat("Maj+Tab jusqu'à « Fermer le dossier »", ok, "« Fermer le dossier push button »")
    question = r"Fermer sans enregistrer \?"
    if ok:
        dites = m.touche("Return", attendu=question)
        m.resultat("la confirmation annoncée", entendu_dans(dites, question), "« Fermer sans enregistrer ? » et son texte")
    ouverte = lambda: bus.trouver(fen, "push button", "Fermer sans enregistrer")  # noqa: E731
    assurer(m, ouverte, "la confirmation « Fermer sans enregistrer ? » ouverte",
            lambda: bus.agir(bus.trouver(fen, "push button", "Fermer le dossier"), "click"))
    dites = m.touche("Escape", attendu=r"Fermer le dossier")
    fermee = vrai_dans(lambda: ouverte() is None)
    m.resultat("Échap ferme la confirmation", fermee, "la confirmation fermée")
    m.resultat("le retour du focus entendu", fermee and entendu_dans(dites, r"Fermer le dossier"),
               "« Fermer le dossier push button »")
    assurer(m, lambda: ouverte() is None, "la confirmation fermée (« Annuler » pressé)",
            lambda: bus.agir(bus.trouver(fen, "push button", "Annuler"), "click"))
    dites = verrou_par_inactivite(m, fen, dites)
    sauvegarde_choisie(m, fen, dites)

    if os.environ.get("PARCOURS_ORCA_TOUR"):
        tours(m, fen)

    # 9. No character of the code anywhere: Orca's whole log, the tree's names, values and texts.
    m.etape("9. Aucun caractère du code")
    bus.parcourir(fen)
    with open(chemin_journal, encoding="utf-8", errors="replace") as f:
        journal = f.read()
    fuites_orca = sorted({c for c in journal if c in CODE})
    fuites_arbre = sorted({c for texte in bus.vu for c in texte if c in CODE})
    m.resultat("aucun caractère du code dans le journal d'Orca", not fuites_orca, "aucun ; trouvés : %r" % fuites_orca)
    m.resultat("aucun caractère du code dans l'arbre", not fuites_arbre, "aucun ; trouvés : %r" % fuites_arbre)
    m.resultat("Orca ne tient aucun objet retiré depuis le nouveau programme", len(m.zombies) == zombies,
               "aucun « is zombie » dans son journal ; vus : %d" % (len(m.zombies) - zombies))

    # The persons' list of a dossier of 10,000 persons (written by outil-dossier, given after the
    # other arguments), opened by the keyboard.
    if len(sys.argv) > 4:
        grande_liste(m, fen, chemin_dossier, sys.argv[4])
        tableaux_d_un_programme(m, fen)
        tableaux_dits(m, fen)

    return conclure(m, debut)


def conclure(m, debut):
    t = m.t
    duree = time.monotonic() - debut
    echecs = [r for r in m.resultats if not r[1]]
    t.ecrire()
    t.ecrire("== Bilan ==")
    t.ecrire("  %d touches tapées, %d appuis reçus par Orca (majuscules comprises) ; %d énoncés ; parcours en %.0f s."
             % (m.touches_tapees, m.touches_recues, len(m.entendu), duree))
    t.ecrire("  %d étapes entendues sur %d." % (len(m.resultats) - len(echecs), len(m.resultats)))
    for etape, _, attendu in echecs:
        t.ecrire("  ÉCHEC : %s (attendu : %s)" % (etape, attendu))
    print("parcours avec Orca : %d étapes entendues sur %d, %d touches reçues sur %d, %.0f s"
          % (len(m.resultats) - len(echecs), len(m.resultats), m.touches_recues, m.touches_tapees, duree))
    for etape, _, attendu in echecs:
        print("  échec : %s (attendu : %s)" % (etape, attendu))
    return 1 if echecs else 0


if __name__ == "__main__":
    try:
        sys.exit(main())
    except bus.Saute as e:
        print("%s : parcours avec Orca sauté." % e)
        sys.exit(77)
    except bus.Echec as e:
        print("échec : %s" % e)
        sys.exit(1)
