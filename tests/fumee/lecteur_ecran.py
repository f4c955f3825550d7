"""A screen reader's walk through the program, over the accessibility bus (AT-SPI).

Run by scripts/lecteur-ecran inside a private D-Bus session where the accessibility bus
runs and the program was started; finds everything by roles and names alone, as a reader does:
  lecteur_ecran.py <dossier file the save dialog answers>
Exit status 0 when every step holds; the first failure is printed and ends the walk.
"""

import os
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, Gio, GLib  # noqa: E402
import pyatspi  # noqa: E402

# Characters no text of the program uses: any of them seen on the bus would come from the code.
CODE = "þð¤¶ßæ¥\u00a7"
STRUCTURE = "Maison Sport-Santé de l'Essai"
NOM_APPLICATION = "Dozar Kavel"

vu = []  # every text received: names, descriptions, texts, events


class Echec(Exception):
    pass


def noter(texte):
    if texte:
        vu.append(str(texte))


def iterer():
    """Delivers what the bus has waiting (events, answers to a synchronous listener)."""
    contexte = GLib.MainContext.default()
    while contexte.pending():
        contexte.iteration(False)


def tourner(secondes):
    """Lets the bus deliver (events) for a while."""
    fin = time.monotonic() + secondes
    while time.monotonic() < fin:
        iterer()
        time.sleep(0.005)


def attendre(condition, quoi, delai=60.0):
    """`condition()` once it is true, the bus served meanwhile; `quoi` (a text, or a function
    giving it) says what was awaited when it never comes."""
    fin = time.monotonic() + delai
    while True:
        iterer()
        try:
            r = condition()
        except Exception:  # a record that went away while it was read: try again
            r = None
        if r:
            return r
        if time.monotonic() > fin:
            raise Echec("attente dépassée : " + (quoi() if callable(quoi) else quoi))
        time.sleep(0.01)


def role(o):
    return o.getRoleName()


def parcourir(o, profondeur=0, sortie=None):
    """Every object under `o`, in tree order, with the texts a reader would hear."""
    if sortie is None:
        sortie = []
    sortie.append(o)
    noter(o.name)
    noter(o.description)
    try:
        t = o.queryText()
        noter(t.getText(0, -1))
    except NotImplementedError:
        pass
    for i in range(o.childCount):
        c = o.getChildAtIndex(i)
        if c is not None:
            parcourir(c, profondeur + 1, sortie)
    return sortie


def trouver(racine, role_voulu, nom, tous=False):
    """The objects of that role and name under `racine`, those that show first (as a reader finds
    them: a focus left a moment ago stays in the tree, out of view)."""
    trouves = [o for o in parcourir(racine) if role(o) == role_voulu and o.name == nom]
    trouves.sort(key=lambda o: not etats(o).contains(pyatspi.STATE_SHOWING))
    return trouves if tous else (trouves[0] if trouves else None)


def etats(o):
    return o.getState()


def application():
    bureau = pyatspi.Registry.getDesktop(0)
    for i in range(bureau.childCount):
        a = bureau.getChildAtIndex(i)
        if a is not None and a.name == NOM_APPLICATION:
            return a
    return None


def fenetre(app):
    return app.getChildAtIndex(0) if app.childCount else None


def agir(o, nom_action):
    a = o.queryAction()
    for i in range(a.nActions):
        if a.getName(i) == nom_action:
            return a.doAction(i)
    raise Echec("pas d'action « %s » sur %s « %s »" % (nom_action, role(o), o.name))


def saisir(o, texte):
    if not o.queryEditableText().setTextContents(texte):
        raise Echec("texte refusé par « %s »" % o.name)


class Saute(Exception):
    pass


def statut_accessibilite(actif):
    """The desktop's switch a screen reader turns on when it starts (org.a11y.Status)."""
    try:
        bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
        bus.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.freedesktop.DBus.Properties", "Set",
                      GLib.Variant("(ssv)", ("org.a11y.Status", "ScreenReaderEnabled", GLib.Variant("b", actif))),
                      None, Gio.DBusCallFlags.NONE, 5000, None)
    except GLib.Error as e:
        raise Saute("le bus d'accessibilité n'a pas démarré (%s)" % e.message)


def attributs_objet(o):
    return dict(a.split(":", 1) for a in o.getAttributes())


def en_place(o):
    """Whether `o` and each of its ancestors are at their place in their parent's children, as a
    reader checks before it trusts an object (Orca calls "zombie" one that is not)."""
    while o.parent is not None and role(o) != "frame":
        i = o.getIndexInParent()
        if i < 0 or o.parent.getChildAtIndex(i) != o or etats(o).contains(pyatspi.STATE_DEFUNCT):
            return False
        o = o.parent
    return True


def formulaire_nouveau_programme(fen):
    agir(attendre(lambda: trouver(fen, "list item", "Séances"), "« Séances »"), "click")
    bouton = attendre(lambda: trouver(fen, "push button", "Nouveau programme"), "« Nouveau programme »")
    panneau = bouton.parent
    parcourir(panneau)  # the screen read before the change, as a reader that was there
    agir(bouton, "click")
    champ = attendre(lambda: trouver(panneau, "entry", "Nom du programme"),
                     "le formulaire du nouveau programme dans l'écran lu avant")
    attendre(lambda: trouver(panneau, "push button", "Nouveau programme") is None, "le bouton parti")
    carte = champ.parent
    if role(carte) != "panel" or carte.name != "Nouveau programme":
        raise Echec("le champ n'est pas dans la carte : %s « %s »" % (role(carte), carte.name))
    controles = [o for o in parcourir(carte) if role(o) in ("entry", "push button")]
    noms = [(role(o), o.name) for o in controles]
    attendus = [("entry", "Nom du programme"), ("entry", "Jour et horaire"), ("entry", "Lieu"),
                ("entry", "Intervenant"), ("push button", "Créer le programme"), ("push button", "Annuler")]
    if noms != attendus:
        raise Echec("contrôles du nouveau programme : %r" % noms)
    perdus = [o.name for o in controles if not en_place(o)]
    if perdus:
        raise Echec("objets hors de leur place après le changement : %r" % perdus)
    # The example is said as one, apart from the text.
    if attributs_objet(champ).get("placeholder-text") != "exemple : Marche active" or champ.queryText().getText(0, -1):
        raise Echec("exemple du nom du programme : %r" % attributs_objet(champ))
    agir(trouver(carte, "push button", "Annuler"), "click")
    attendre(lambda: trouver(panneau, "push button", "Nouveau programme"), "le bouton revenu")
    if not en_place(trouver(panneau, "push button", "Nouveau programme")):
        raise Echec("le bouton revenu n'est pas à sa place")


def bilan_refuse_puis_enregistre(fen, annonces):
    agir(attendre(lambda: trouver(fen, "list item", "Bénéficiaires"), "« Bénéficiaires »"), "click")
    agir(attendre(lambda: trouver(fen, "link", "Albane Quérel"), "le lien de la personne"), "click")
    agir(attendre(lambda: trouver(fen, "push button", "Bilans"), "« Bilans » de la fiche"), "click")
    agir(attendre(lambda: trouver(fen, "push button", "Nouveau bilan"), "« Nouveau bilan »"), "click")
    poids = attendre(lambda: trouver(fen, "entry", "Poids (kg)"), "le champ « Poids (kg) »")
    # Its example is its placeholder, never its text; the measure's help is its description.
    if attributs_objet(poids).get("placeholder-text") != "exemple : 82,5" or poids.queryText().getText(0, -1) \
            or poids.description != "Poids en kilogrammes.":
        raise Echec("le champ vide « Poids (kg) » : %r, « %s »" % (attributs_objet(poids), poids.description))
    saisir(poids, "abc")
    attendre(lambda: poids.queryText().getText(0, -1) == "abc", "le poids saisi")
    del annonces[:]
    agir(trouver(fen, "push button", "Enregistrer le bilan"), "click")
    attendre(lambda: any("Corrigez les mesures signalées." in a for a in annonces),
             lambda: "le refus annoncé (reçu : %r)" % annonces)
    attendre(lambda: etats(poids).contains(pyatspi.STATE_INVALID_ENTRY) and poids.description.startswith("Nombre attendu"),
             lambda: "le champ refusé, avec son erreur (« %s »)" % poids.description)
    # The same refusal again: told again.
    del annonces[:]
    agir(trouver(fen, "push button", "Enregistrer le bilan"), "click")
    attendre(lambda: any("Corrigez les mesures signalées." in a for a in annonces),
             lambda: "le refus annoncé de nouveau (reçu : %r)" % annonces)
    saisir(poids, "82")
    attendre(lambda: poids.queryText().getText(0, -1) == "82", "le poids corrigé")
    del annonces[:]
    agir(trouver(fen, "push button", "Enregistrer le bilan"), "click")
    attendre(lambda: any(a.startswith("Bilan initial du ") and a.endswith(" enregistré.") for a in annonces),
             lambda: "l'enregistrement annoncé (reçu : %r)" % annonces)
    attendre(lambda: trouver(fen, "entry", "Poids (kg)") is None, "le formulaire fermé")


def main():
    chemin_dossier = sys.argv[1]
    focus = []

    def sur_evenement(e):
        if isinstance(e.any_data, str):
            noter(e.any_data)
        try:
            noter(e.source.name)
            if e.type.startswith("object:state-changed:focused") and e.detail1 == 1:
                focus.append((e.source.getRoleName(), e.source.name))
            if e.type.startswith("object:state-changed:"):
                changements.append((e.source, e.type, e.detail1))
        except GLib.Error:
            pass  # a record gone since the event was sent

    annonces = []  # the texts of the notifications shown
    changements = []  # (object, event type, detail) of every state changed

    def sur_notification(e):
        try:
            if e.detail1 == 1 and e.source.getRoleName() == "notification":
                textes = [e.source.getChildAtIndex(i).name for i in range(e.source.childCount)
                          if e.source.getChildAtIndex(i).getRoleName() == "label"]
                # A notification for readers alone (nothing shows) says it as its name.
                annonces.append(" ".join(textes) or e.source.name)
        except GLib.Error:
            pass

    pyatspi.Registry.registerEventListener(
        sur_evenement, "object:state-changed", "object:children-changed", "object:property-change",
        "object:text-changed", "object:text-caret-moved", "object:text-selection-changed")
    pyatspi.Registry.registerEventListener(sur_notification, "object:state-changed:showing")

    # 1. Nothing is served while no assistive technology is enabled; the screen reader's switch
    #    brings the program onto the bus.
    tourner(1.0)
    if application() is not None:
        raise Echec("le programme est sur le bus alors qu'aucune aide technique n'est active")
    statut_accessibilite(True)
    app = attendre(application, "le programme sur le bus")
    # A client that keeps what it read, as a screen reader does (Orca's cache): every object's
    # name, states and children are taken from the events afterwards, never read again. What
    # follows holds only if the program's events keep that copy right.
    app.setCacheMask(Atspi.Cache.DEFAULT)
    fen = attendre(lambda: fenetre(app), "la fenêtre")
    if role(fen) != "frame" or not fen.name.startswith("Dozar Kavel"):
        raise Echec("fenêtre inattendue : %s « %s »" % (role(fen), fen.name))

    # 2. The opening screen, walked.
    attendre(lambda: trouver(fen, "heading", "Ouvrir le suivi"), "le titre « Ouvrir le suivi »")
    nom = trouver(fen, "entry", "Nom de la structure")
    codes = [o for o in parcourir(fen) if role(o) == "password text"]
    code1 = trouver(fen, "password text", "Code de la structure")
    code2 = trouver(fen, "password text", "Code, une seconde fois")
    creer = trouver(fen, "push button", "Créer le dossier…")
    for o, quoi in ((nom, "le champ du nom"), (code1, "le premier code"), (code2, "le second code"),
                    (creer, "le bouton de création")):
        if o is None:
            raise Echec("écran d'ouverture : " + quoi + " introuvable")
    for carte in ("Ouvrir un dossier", "Créer un dossier de suivi", "Protection des données"):
        if trouver(fen, "panel", carte) is None:
            raise Echec("écran d'ouverture : carte « %s » introuvable" % carte)

    # 3. The first field has the focus from the start; the focus moves with Tab, and each move
    #    names the control.
    nom.queryComponent().grabFocus()
    attendre(lambda: ("entry", "Nom de la structure") in focus or etats(nom).contains(pyatspi.STATE_FOCUSED),
             "le focus sur le nom")
    for attendu in ("Code de la structure", "Code, une seconde fois"):
        del focus[:]
        # Tab (X keycode 23), pressed then released a moment later as a hand does: a press and
        # its release in one burst would reach the window within one frame, which the toolkit
        # reads as no press at all. Held 0.4 s: on a loaded machine a frame can take longer than
        # 0.1 s, and both halves then fell in one frame.
        pyatspi.Registry.generateKeyboardEvent(23, None, pyatspi.KEY_PRESS)
        tourner(0.4)
        pyatspi.Registry.generateKeyboardEvent(23, None, pyatspi.KEY_RELEASE)
        attendre(lambda: ("password text", attendu) in focus, "le focus sur « %s » après Tab (reçu : %r)" % (attendu, focus))

    # 4. The form filled by set-text requests, and the dossier created.
    saisir(nom, STRUCTURE)
    saisir(code1, CODE)
    saisir(code2, CODE)
    attendre(lambda: nom.queryText().getText(0, -1) == STRUCTURE, "le nom saisi")
    for c in codes:
        if c.queryText().getText(0, -1) != "":
            raise Echec("un champ de code montre son texte")
    agir(creer, "click")
    attendre(lambda: os.path.exists(chemin_dossier), "le fichier du dossier")
    a_faire = attendre(lambda: trouver(fen, "list item", "À faire"), "l'entrée « À faire » de la navigation")

    # 5. The to-do screen's heading.
    agir(a_faire, "click")
    attendre(lambda: trouver(fen, "heading", "À faire"), "le titre « À faire »")

    # 6. A person added, the dossier saved, the person opened, a check box toggled.
    agir(attendre(lambda: trouver(fen, "push button", "Ajouter une personne"), "« Ajouter une personne »"), "click")
    prenom = attendre(lambda: trouver(fen, "entry", "Prénom"), "le champ « Prénom »")
    saisir(prenom, "Albane")
    saisir(attendre(lambda: trouver(fen, "entry", "Nom"), "le champ « Nom »"), "Quérel")
    attendre(lambda: prenom.queryText().getText(0, -1) == "Albane", "le prénom saisi")
    agir(trouver(fen, "push button", "Ajouter au suivi"), "click")
    # The message of the message bar is announced: the notification shows with its text.
    attendre(lambda: any("ajouté(e) au suivi" in a for a in annonces),
             "l'annonce de la personne ajoutée (reçu : %r)" % annonces)
    agir(attendre(lambda: trouver(fen, "push button", "Enregistrer"), "« Enregistrer »"), "click")
    attendre(lambda: trouver(fen, "label", "• modifié") is None, "le dossier enregistré")
    attendre(lambda: any(a.startswith("Enregistré") for a in annonces), "l'annonce de l'enregistrement")
    agir(attendre(lambda: trouver(fen, "list item", "Bénéficiaires"), "« Bénéficiaires »"), "click")
    lien = attendre(lambda: trouver(fen, "link", "Albane Quérel"), "le lien de la personne")

    # 6b. The list is a table: its size, the person's cell with its row, column and header.
    cellule = lien.parent
    if role(cellule) != "table cell" or cellule.name != "Albane Quérel":
        raise Echec("le lien n'est pas dans une cellule nommée : %s « %s »" % (role(cellule), cellule.name))
    entetes = Atspi.TableCell.get_column_header_cells(cellule)
    if [h.name for h in entetes] != ["Personne"]:
        raise Echec("en-tête de colonne de la cellule : %r" % [h.name for h in entetes])
    position = Atspi.TableCell.get_position(cellule)
    tableau = Atspi.TableCell.get_table(cellule)
    t = tableau.queryTable()
    if tuple(position)[-2:] != (1, 0) or (t.nRows, t.nColumns) != (2, 7):
        raise Echec("place de la cellule %r, tableau de %d × %d" % (position, t.nRows, t.nColumns))
    # Its index in the table, which readers take its row from (its index in its row is its
    # column).
    index = attributs_objet(cellule).get("table-cell-index")
    if index is None or t.getRowAtIndex(int(index)) != 1 or t.getColumnAtIndex(int(index)) != 0:
        raise Echec("index de la cellule dans le tableau : %r" % index)
    if t.getColumnHeader(3).name != "Accueil" or t.getAccessibleAt(1, 0).name != "Albane Quérel":
        raise Echec("en-tête ou cellule du tableau inattendus")
    agir(lien, "click")
    case = attendre(lambda: trouver(fen, "check box", "Diabète"), "la case « Diabète »")

    # 6c. Tab into a filled field: its text, the caret and the whole text selected are read;
    #     the reader then places the caret.
    prenom = attendre(lambda: trouver(fen, "entry", "Prénom"), "le champ « Prénom » de la fiche")
    del focus[:]
    prenom.queryComponent().grabFocus()
    attendre(lambda: ("entry", "Prénom") in focus, "le focus sur « Prénom »")
    del focus[:]
    pyatspi.Registry.generateKeyboardEvent(23, None, pyatspi.KEY_PRESS)
    tourner(0.4)
    pyatspi.Registry.generateKeyboardEvent(23, None, pyatspi.KEY_RELEASE)
    attendre(lambda: ("entry", "Nom") in focus, "le focus sur « Nom » après Tab (reçu : %r)" % focus)
    nom_fiche = trouver(fen, "entry", "Nom")
    texte = nom_fiche.queryText()
    attendre(lambda: texte.getNSelections() == 1, "la sélection du texte après Tab")
    lu = (texte.getText(0, -1), texte.caretOffset, texte.getSelection(0))
    if lu != ("Quérel", 6, (0, 6)):
        raise Echec("champ lu après Tab : %r" % (lu,))
    attributs, debut, fin = texte.getAttributeRun(2)
    if (debut, fin) != (0, 6) or "language:fr" not in attributs:
        raise Echec("attributs du texte : %r (%d-%d)" % (attributs, debut, fin))
    x, y, largeur, hauteur = texte.getCharacterExtents(1, pyatspi.DESKTOP_COORDS)
    if largeur <= 0 or hauteur <= 0 or texte.getOffsetAtPoint(x + 1, y + 1, pyatspi.DESKTOP_COORDS) != 1:
        raise Echec("place du caractère 1 : %r" % ((x, y, largeur, hauteur),))
    texte.setCaretOffset(2)
    attendre(lambda: texte.caretOffset == 2 and texte.getNSelections() == 0, "le curseur placé par le lecteur")
    # 6c'. The answers of a question: one group named by it (a panel, from which readers name a
    #      radio group), each answer a member of it.
    groupe = trouver(fen, "panel", "Affection de longue durée (ALD)")
    oui = trouver(groupe, "radio button", "Oui") if groupe is not None else None
    if oui is None:
        raise Echec("les réponses « ALD » ne forment pas un groupe nommé par leur question")
    membres = [r for r in oui.getRelationSet() if r.getRelationType() == pyatspi.RELATION_MEMBER_OF]
    noms = sorted(membres[0].getTarget(i).name for i in range(membres[0].getNTargets())) if membres else []
    if noms != ["Non", "Non renseigné", "Oui"]:
        raise Echec("membres du groupe « ALD » : %r" % noms)
    if oui.parent != groupe:
        raise Echec("« Oui » n'est pas dans le groupe de sa question")
    if etats(case).contains(pyatspi.STATE_CHECKED):
        raise Echec("la case « Diabète » est déjà cochée")
    agir(case, "toggle")
    attendre(lambda: etats(case).contains(pyatspi.STATE_CHECKED), "la case cochée")
    attendre(lambda: trouver(fen, "label", "• modifié"), "le dossier modifié")
    avant_verrou = trouver(fen, "push button", "Ajouter un bilan") or case

    # 6d. A modal window blocks the reader as it blocks the mouse: with the confirmation open,
    #     the navigation behind it refuses to act, and the screen stays.
    agir(trouver(fen, "push button", "Fermer le dossier"), "click")
    dialogue = attendre(lambda: trouver(fen, "dialog", "Fermer sans enregistrer ?"), "la confirmation de fermeture")
    if not etats(dialogue).contains(pyatspi.STATE_MODAL):
        raise Echec("la confirmation n'est pas modale")
    # (The bridge answers an action before doing it, always with yes: the effect is what tells.)
    trouver(fen, "list item", "Bilans").queryAction().doAction(0)
    tourner(0.5)
    titres = [o.name for o in parcourir(fen) if role(o) == "heading" and "level:1" in o.getAttributes()]
    if titres != ["Albane Quérel"]:
        raise Echec("l'écran derrière la fenêtre modale a changé : titres %r" % titres)
    agir(trouver(fen, "push button", "Annuler"), "click")
    attendre(lambda: trouver(fen, "dialog", "Fermer sans enregistrer ?") is None, "la confirmation fermée")

    # 7. Locked: only the lock screen's field and button remain, and nothing else acts.
    agir(trouver(fen, "push button", "Verrouiller"), "click")
    attendre(lambda: trouver(fen, "push button", "Déverrouiller"), "l'écran de verrouillage")
    actifs = []
    for o in parcourir(fen):
        r = role(o)
        try:
            n = o.queryAction().nActions
        except NotImplementedError:
            n = 0
        if n or r in ("entry", "password text"):
            actifs.append((r, o.name))
    if sorted(actifs) != [("password text", "Code de la structure"), ("push button", "Déverrouiller")]:
        raise Echec("verrouillé, d'autres contrôles restent : %r" % actifs)
    try:
        avant_verrou.queryAction().doAction(0)
    except Exception:
        pass
    tourner(0.5)
    if trouver(fen, "push button", "Déverrouiller") is None:
        raise Echec("une action sur un contrôle caché a levé le verrou")

    # 8. The code typed again unlocks.
    champ = trouver(fen, "password text", "Code de la structure")
    saisir(champ, CODE)
    # (A reader's requests are done in the order they came: the text, then the press.)
    agir(trouver(fen, "push button", "Déverrouiller"), "click")
    attendre(lambda: trouver(fen, "check box", "Diabète"), "la fiche après déverrouillage", delai=20.0)
    tourner(0.3)
    parcourir(fen)

    # 10. Forms that take the place of their button, read by this caching client: everything in
    #     them reachable and in its place, as a reader that was there before the change sees it.
    formulaire_nouveau_programme(fen)

    # 11. An assessment refused, then saved: the refusal and the outcome heard, the refused field
    #     invalid with its error, its example never its text.
    bilan_refuse_puis_enregistre(fen, annonces)

    # 12. A focus kept a moment after its screen went, for a reader that reads the next focus
    #     late, is told gone: not visible, nor enabled. Once the dossier is closed nothing of it
    #     stays for readers, not the name a reader held.
    agir(attendre(lambda: trouver(fen, "list item", "Bénéficiaires"), "« Bénéficiaires »"), "click")
    lien = attendre(lambda: trouver(fen, "link", "Albane Quérel"), "le lien de la personne")
    del focus[:]
    lien.queryComponent().grabFocus()
    attendre(lambda: focus, "le focus sur le lien")
    del changements[:]
    agir(lien, "click")
    attendre(lambda: trouver(fen, "check box", "Diabète"), "la fiche ouverte par son lien")
    dits = lambda: {t for o, t, d in changements if o == lien and d == 0}
    attendre(lambda: {"object:state-changed:visible", "object:state-changed:enabled",
                      "object:state-changed:sensitive"} <= dits(),
             lambda: "le lien gardé dit parti (reçu : %r)" % sorted(dits()))
    # (Saved first: the dossier closes at once, the name still focused.)
    agir(attendre(lambda: trouver(fen, "push button", "Enregistrer"), "« Enregistrer »"), "click")
    attendre(lambda: trouver(fen, "label", "• modifié") is None, "le dossier enregistré")
    agir(attendre(lambda: trouver(fen, "list item", "Bénéficiaires"), "« Bénéficiaires »"), "click")
    lien = attendre(lambda: trouver(fen, "link", "Albane Quérel"), "le lien de la personne")
    del focus[:]
    lien.queryComponent().grabFocus()
    attendre(lambda: focus, "le focus sur le lien")
    agir(trouver(fen, "push button", "Fermer le dossier"), "click")
    attendre(lambda: trouver(fen, "heading", "Ouvrir le suivi"), "l'écran d'ouverture après la fermeture")
    objets = parcourir(fen)
    restes = [(role(o), o.name, o.description) for o in objets
              if any(x in (o.name or "") + (o.description or "") for x in ("Albane", "Quérel"))]
    if restes or lien in objets:
        raise Echec("le dossier fermé reste aux lecteurs : %r" % restes)

    # 9. No character of the code in anything received.
    fuites = sorted({c for t in vu for c in t if c in CODE})
    if fuites:
        raise Echec("des caractères du code sont passés sur le bus : %r" % fuites)
    print("parcours accessible : %d textes reçus, aucun caractère du code" % len(vu))


if __name__ == "__main__":
    try:
        main()
    except Saute as e:
        print("%s : parcours du lecteur d'écran sauté." % e)
        sys.exit(77)
    except Echec as e:
        print("échec : %s" % e)
        sys.exit(1)
