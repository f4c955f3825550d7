"""A blind user's walk through the program with Orca, by the keyboard alone.

Run by scripts/lecteur-orca inside a private D-Bus session where the accessibility bus, Orca
(speech off, its debug log written line by line) and the program run:
  parcours_orca.py <dossier file the save dialog answers> <Orca's log> <transcript>
Keys are typed with xdotool at a person's speed (each press held, then released, then a pause);
what Orca received (`PROCESS ATSPI_KEY_PRESSED_EVENT`) and what it would have said
(`SPEECH OUTPUT`) are read back from its log after each key. Each step waits for what a user
must hear; a step that does not hear it is a failure, written in the transcript with everything
Orca said meanwhile, and when the walk cannot go on from there by the keyboard, the program is
brought to the step's end through the accessibility interface (as the test lecteur_ecran acts),
so that the following screens are still listened to. Exit status 0 when every step was heard
and no character of the code appears anywhere (Orca's whole log, the tree's names, values and
texts); 1 otherwise; 77 when the session cannot be set up.
"""

import os
import re
import subprocess
import sys
import time

sys.dont_write_bytecode = True  # nothing written beside the sources
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import lecteur_ecran as bus  # noqa: E402  (the same roles-and-names search over the bus)
import pyatspi  # noqa: E402

# Characters no text of the program uses: any of them seen anywhere would come from the code.
CODE = bus.CODE
STRUCTURE = "Maison Sport-Santé de l'Essai"
PRENOM = "Albane"
NOM = "Quérel"

# A key held as a hand holds it, then a pause before looking at what Orca said.
APPUI = 0.3
# How long Orca may take to speak after a key, on a loaded machine; once it has spoken, how long
# to wait for the rest of what it says.
ATTENTE_PAROLE = 5.0
SUITE_PAROLE = 0.5


class Transcription:
    def __init__(self, chemin):
        self.fichier = open(chemin, "w", encoding="utf-8", buffering=1)

    def ecrire(self, texte=""):
        self.fichier.write(texte + "\n")


class JournalOrca:
    """What Orca wrote in its log since the last look: the keys it received, what it said, and
    what it echoed of the keys typed (its key echo, logged with a blank before the voice)."""

    DEBUT = re.compile(r"^\d\d:\d\d:\d\d\.\d+ - ")
    CLE = re.compile(r"^vvvvv PROCESS ATSPI_KEY_PRESSED_EVENT: (.*) vvvvv$")
    PAROLE = re.compile(r"SPEECH OUTPUT: '(.*)'(?P<voix> voice=[\w-]+)?(?P<echo> )?(\{.*\})?\s*$", re.S)

    def __init__(self, chemin):
        self.chemin = chemin
        self.position = 0
        self.reste = ""
        self.enregistrement = None

    def _enregistrements(self):
        """The complete records added to the log (a record's further lines are indented by
        18 blanks; a record is complete once the next one starts)."""
        try:
            with open(self.chemin, encoding="utf-8", errors="replace") as f:
                f.seek(self.position)
                nouveau = f.read()
                self.position = f.tell()
        except FileNotFoundError:
            return []
        lignes = (self.reste + nouveau).split("\n")
        self.reste = lignes.pop()  # a line not yet ended
        sortie = []
        for ligne in lignes:
            if ligne.startswith(" " * 18) and self.enregistrement is not None:
                self.enregistrement += "\n" + ligne[18:]
                continue
            if self.enregistrement is not None:
                sortie.append(self.enregistrement)
            self.enregistrement = ligne
        # A speech record already ended by its voice is not held back until the next one.
        if self.enregistrement is not None and self._parole(self.enregistrement) is not None \
                and self.enregistrement.endswith("}"):
            sortie.append(self.enregistrement)
            self.enregistrement = None
        return sortie

    def _parole(self, enregistrement):
        corps = self.DEBUT.sub("", enregistrement, count=1)
        if not corps.startswith("SPEECH OUTPUT: '"):
            return None
        m = self.PAROLE.match(corps)
        if m is None:
            return ("parole", corps[len("SPEECH OUTPUT: '"):])
        return ("echo" if m.group("echo") else "parole", m.group(1))

    def lire(self):
        """[("touche", data) | ("parole", text) | ("echo", text)] in the order Orca logged them."""
        evenements = []
        for e in self._enregistrements():
            m = self.CLE.match(e)
            if m:
                # "'Tab' (23)": the key's text and its hardware code, or "(obscured)".
                cle = re.match(r"'(.*)' \(\d+\)$", m.group(1))
                evenements.append(("touche", cle.group(1) if cle else m.group(1)))
            else:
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

    def _xdotool(self, *args):
        subprocess.run(["xdotool", *args], check=True, stdout=subprocess.DEVNULL)

    def ecouter(self, delai=ATTENTE_PAROLE):
        """What Orca said until it falls silent, waiting at most `delai` seconds for it to start;
        written in the transcript (the keys it received, then its echo of them, each on one
        line before what it said next). Returns the utterances, echo left out."""
        dites = []
        touches, echos = [], []

        def ecrire_touches():
            if touches:
                self.t.ecrire("      Orca reçoit : %s" % " ".join(touches))
            if echos:
                self.t.ecrire("      Orca répète : %s" % " · ".join(echos))
            del touches[:], echos[:]

        fin = time.monotonic() + delai
        while time.monotonic() < fin:
            for genre, texte in self.orca.lire():
                if genre == "touche":
                    self.touches_recues += 1
                    touches.append(texte)
                elif genre == "echo":
                    echos.append(texte.strip())
                else:
                    ecrire_touches()
                    dites.append(texte)
                    self.entendu.append(texte)
                    self.t.ecrire("      Orca dit : « %s »" % texte)
                    # Once Orca speaks, the rest of what it says comes close behind.
                    fin = time.monotonic() + SUITE_PAROLE
            time.sleep(0.05)
        ecrire_touches()
        if not dites:
            self.t.ecrire("      (Orca ne dit rien)")
        return dites

    def touche(self, nom):
        """One key (an xdotool key name, with modifiers as "shift+Tab"), pressed, held, released."""
        self.t.ecrire("  touche %s" % nom)
        self.touches_tapees += 1
        self._xdotool("keydown", nom)
        time.sleep(APPUI)
        self._xdotool("keyup", nom)
        return self.ecouter()

    def taper(self, texte, montre=None):
        """Text typed character by character at a person's speed."""
        self.t.ecrire("  tape « %s »" % (montre if montre is not None else texte))
        self.touches_tapees += len(texte)
        self._xdotool("type", "--delay", "180", "--", texte)
        return self.ecouter()

    def jusqu_a(self, motif, touche="Tab", maximum=20, deja=()):
        """Presses `touche` until Orca says something matching `motif`: what it said then (all
        its utterances for that key, joined), or None. Nothing is pressed when `deja`, what Orca
        said last, already matches (the focus is there). Gives up after `maximum` presses, after
        three presses in a row that Orca does not speak about (the focus goes nowhere it can
        tell), or once the same utterance has come back a third time (the focus goes round)."""
        if entendu_dans(deja, motif):
            return " | ".join(deja)
        silences = 0
        vus = {}
        for _ in range(maximum):
            dites = self.touche(touche)
            if entendu_dans(dites, motif):
                return " | ".join(dites)
            silences = 0 if dites else silences + 1
            for d in dites:
                vus[d] = vus.get(d, 0) + 1
            if silences >= 3 or any(n >= 3 for n in vus.values()):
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


def fenetre_x():
    """The program's X window, once it is mapped."""
    fin = time.monotonic() + 30
    while time.monotonic() < fin:
        r = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Dozar Kavel"],
                           capture_output=True, text=True)
        if r.stdout.split():
            return r.stdout.split()[0]
        time.sleep(0.2)
    raise bus.Echec("la fenêtre du programme n'apparaît pas")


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


def vrai_dans(condition, delai=5.0):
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
            m.ecouter(delai=2.0)
        elif not ok:
            return
        m.taper(texte, montre)


def assurer(m, condition, quoi, action):
    """When `condition` does not come true within a few seconds (the keyboard did not get
    there), brings the program to that state through the accessibility interface."""
    try:
        bus.attendre(condition, quoi, delai=4.0)
        return
    except bus.Echec:
        pass
    m.t.ecrire("  [secours par l'interface d'accessibilité : %s]" % quoi)
    action()
    m.ecouter(delai=1.5)


def tour(m, fen, titre):
    """Every control that takes the focus on the screen shown, given the focus in turn through
    the accessibility interface, with what Orca says each time: what a user moving through the
    screen would hear, whether or not the keyboard gets there yet."""
    m.etape("Tour : " + titre)
    bus.tourner(0.5)
    m.ecouter(delai=0.5)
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
        m.ecouter(delai=1.5)
    if len(objets) > 80:
        m.t.ecrire("  (%d autres non visités)" % (len(objets) - 80))


def tours(m, fen):
    """Each screen of the walk toured, by hand only (PARCOURS_ORCA_TOUR=1): the report, the
    to-do list, the beneficiaries, the person card, the confirmation, the opening screen."""
    def aller(role, nom):
        bus.agir(bus.attendre(lambda: bus.trouver(fen, role, nom), "%s « %s »" % (role, nom)), "click")
        bus.tourner(1.0)
    tour(m, fen, "Rapport")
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


def main():
    chemin_dossier, chemin_journal, chemin_transcription = sys.argv[1:4]
    t = Transcription(chemin_transcription)
    m = Marcheur(JournalOrca(chemin_journal), t)
    t.ecrire("Parcours au clavier avec Orca %s (parole coupée, ce qu'il dirait lu dans son journal)."
             % subprocess.run(["/usr/bin/orca", "--version"], capture_output=True, text=True).stdout.strip())
    t.ecrire("Touches tapées avec xdotool, chaque appui tenu %.1f s." % APPUI)
    debut = time.monotonic()

    app = bus.attendre(bus.application, "le programme sur le bus d'accessibilité", delai=30.0)
    fen = bus.attendre(lambda: bus.fenetre(app), "la fenêtre", delai=10.0)
    bus.attendre(lambda: bus.trouver(fen, "heading", "Ouvrir le suivi"), "le titre « Ouvrir le suivi »", delai=20.0)
    m.orca.lire()  # what Orca logged before the window was there

    # 1. The window activated, as a desktop does when it appears: Orca names it and what has
    #    the focus.
    m.etape("1. L'écran d'ouverture : la fenêtre activée")
    x = fenetre_x()
    t.ecrire("  (fenêtre activée par xdotool windowfocus, comme le ferait le bureau)")
    m._xdotool("windowfocus", x)
    dites = m.ecouter(delai=6.0)
    annonce = r"Dozar Kavel|Ouvrir le suivi"
    m.resultat("écran d'ouverture annoncé", entendu_dans(dites, annonce), "le nom de la fenêtre ou « Ouvrir le suivi »")
    if not entendu_dans(dites, annonce):
        # What a user does when a new window says nothing: go to another window and come back.
        t.ecrire("  (focus donné à la fenêtre racine, puis rendu au programme, comme Alt+Tab aller et retour)")
        m._xdotool("windowfocus", str(fenetre_racine()))
        m.ecouter(delai=1.5)
        m._xdotool("windowfocus", x)
        dites = m.ecouter(delai=6.0)
        m.resultat("écran annoncé au retour dans la fenêtre", entendu_dans(dites, annonce),
                   "le nom de la fenêtre ou « Ouvrir le suivi »")

    # 2. The new-dossier form filled by the keyboard.
    m.etape("2. Le formulaire de création, au clavier")
    remplir(m, fen, [("entry", "Nom de la structure", STRUCTURE, None),
                     ("password text", "Code de la structure", CODE, "<le code>"),
                     ("password text", "Code, une seconde fois", CODE, "<le code>")], dites)

    # 3. Tab to the creation button, heard as a push button.
    m.etape("3. Tab jusqu'à « Créer le dossier… »")
    bouton = m.jusqu_a(r"Créer le dossier… push button", maximum=6) is not None
    m.resultat("« Créer le dossier… » entendu comme un bouton", bouton, "« Créer le dossier… push button »")

    # 4. The dossier created by Enter on the button; the message heard, then the new screen.
    m.etape("4. Création du dossier")
    dites = m.touche("Return") + m.ecouter(delai=2.0) if bouton else []
    m.resultat("dossier créé au clavier", vrai_dans(lambda: os.path.exists(chemin_dossier)), "le fichier du dossier écrit")
    m.resultat("message de création entendu", entendu_dans(dites, r"Dossier créé, chiffré"),
               "« Dossier créé, chiffré : … »")

    def creer():
        bus.saisir(bus.trouver(fen, "entry", "Nom de la structure"), STRUCTURE)
        bus.saisir(bus.trouver(fen, "password text", "Code de la structure"), CODE)
        bus.saisir(bus.trouver(fen, "password text", "Code, une seconde fois"), CODE)
        bus.tourner(0.3)
        bus.agir(bus.trouver(fen, "push button", "Créer le dossier…"), "click")
        bus.attendre(lambda: os.path.exists(chemin_dossier), "le fichier du dossier", delai=30.0)
    assurer(m, lambda: os.path.exists(chemin_dossier), "le dossier créé (noms et codes saisis, bouton pressé)", creer)
    titres = lambda: [o.name for o in bus.parcourir(fen) if bus.role(o) == "heading"]  # noqa: E731
    t.ecrire("  (titres à l'écran : %s)" % " ; ".join(titres()))

    # 5. A person added; the message heard.
    m.etape("5. Ajouter une personne")
    ok = m.jusqu_a(r"Ajouter une personne push button", maximum=30, deja=dites) is not None
    m.resultat("Tab jusqu'à « Ajouter une personne »", ok, "« Ajouter une personne push button »")
    if ok:
        dites = m.touche("Return")
        m.resultat("la fiche nouvelle annoncée", entendu_dans(dites, r"Nouvelle personne|Prénom"),
                   "« Nouvelle personne » ou le premier champ")
    else:
        dites = []
    assurer(m, lambda: bus.trouver(fen, "entry", "Prénom"), "la fiche d'une nouvelle personne ouverte",
            lambda: bus.agir(bus.trouver(fen, "push button", "Ajouter une personne"), "click"))
    remplir(m, fen, [("entry", "Prénom", PRENOM, None), ("entry", "Nom", NOM, None)], dites)
    ajoute = r"%s %s est ajouté\(e\) au suivi" % (PRENOM, NOM)
    ok = m.jusqu_a(r"Ajouter au suivi push button", maximum=30) is not None
    m.resultat("Tab jusqu'à « Ajouter au suivi »", ok, "« Ajouter au suivi push button »")
    dites = m.touche("Return") + m.ecouter(delai=2.0) if ok else []
    m.resultat("message d'ajout entendu", entendu_dans(dites, ajoute), "« %s %s est ajouté(e) au suivi. »" % (PRENOM, NOM))

    def ajouter():
        bus.saisir(bus.trouver(fen, "entry", "Prénom"), PRENOM)
        bus.saisir(bus.trouver(fen, "entry", "Nom"), NOM)
        bus.tourner(0.3)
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

    # 7. A cell of a table of the report, with its column header.
    m.etape("7. Une cellule d'un tableau du rapport, avec l'en-tête de sa colonne")
    ok = m.jusqu_a(r"(?:^|\| )Rapport(?:\.| list item)", touche="shift+Tab", maximum=40) is not None
    m.resultat("Maj+Tab jusqu'à l'entrée « Rapport » de la navigation", ok, "« Rapport. »")
    dites = m.touche("Return") if ok else []
    # The report's titles are found by name whatever their role.
    assurer(m, lambda: any(o.name == "Bilans réalisés" for o in bus.parcourir(fen)), "l'écran « Rapport »",
            lambda: bus.agir(bus.trouver(fen, "list item", "Rapport"), "click"))
    t.ecrire("  (titres à l'écran : %s)" % " ; ".join(titres()))
    # Heard: the focus on a cell (as the tree says), and Orca saying the cell's text with the
    # header of its column. A cell of the first column, then the one beside it or under it.
    def cellule_entendue(dites):
        o = focus_actuel(fen)
        if o is None or bus.role(o) != "table cell" or not dites:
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
        dites = m.touche("Return")
        m.resultat("la confirmation annoncée", entendu_dans(dites, question), "« Fermer sans enregistrer ? » et son texte")
    ouverte = lambda: bus.trouver(fen, "push button", "Fermer sans enregistrer")  # noqa: E731
    assurer(m, ouverte, "la confirmation « Fermer sans enregistrer ? » ouverte",
            lambda: bus.agir(bus.trouver(fen, "push button", "Fermer le dossier"), "click"))
    dites = m.touche("Escape")
    fermee = ouverte() is None
    m.resultat("Échap ferme la confirmation", fermee, "la confirmation fermée")
    m.resultat("le retour du focus entendu", fermee and entendu_dans(dites, r"Fermer le dossier"),
               "« Fermer le dossier push button »")
    assurer(m, lambda: ouverte() is None, "la confirmation fermée (« Annuler » pressé)",
            lambda: bus.agir(bus.trouver(fen, "push button", "Annuler"), "click"))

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
