"""Pictures of the virtual screen for the walks in the real window, without an image library.

`xwd -root -silent` writes the screen in the X Window Dump format; this reads it (24- and
32-bit TrueColor, as Xvfb gives) and
  image_xwd.py png <dump> <image.png>          writes it as a PNG image, to be looked at;
  image_xwd.py pixel <dump> <x> <y>            prints the colour at (x, y) as RRGGBB.
"""

import struct
import sys
import zlib


def lire(chemin):
    with open(chemin, "rb") as f:
        donnees = f.read()
    entete = struct.unpack(">25I", donnees[:100])
    taille_entete, version = entete[0], entete[1]
    if version != 7:
        raise ValueError("pas un fichier XWD (version %d)" % version)
    largeur, hauteur = entete[4], entete[5]
    ordre_octets = entete[7]
    bits_par_pixel = entete[11]
    octets_par_ligne = entete[12]
    masques = entete[14:17]
    nb_couleurs = entete[19]
    debut = taille_entete + nb_couleurs * 12
    if bits_par_pixel not in (24, 32):
        raise ValueError("profondeur non prise en charge : %d bits" % bits_par_pixel)
    return {
        "largeur": largeur,
        "hauteur": hauteur,
        "pixels": donnees[debut:],
        "ligne": octets_par_ligne,
        "octets": bits_par_pixel // 8,
        "petit_boutiste": ordre_octets == 0,
        "masques": masques,
    }


def decalage(masque):
    d = 0
    while masque and not masque & 1:
        masque >>= 1
        d += 1
    return d


def couleur(image, x, y):
    n = image["octets"]
    i = y * image["ligne"] + x * n
    octets = image["pixels"][i:i + n]
    v = int.from_bytes(octets, "little" if image["petit_boutiste"] else "big")
    return tuple((v & m) >> decalage(m) for m in image["masques"])


def ligne_rgb(image, y):
    """One row as RGB bytes."""
    n, l = image["octets"], image["largeur"]
    brute = image["pixels"][y * image["ligne"]:y * image["ligne"] + l * n]
    # The usual cases, Xvfb's 24-bit TrueColor on 32 or 24 bits: blue, green, red (and a pad
    # byte), taken by slices: a loop over the pixels takes seconds a picture.
    if n in (3, 4) and image["petit_boutiste"] and tuple(image["masques"]) == (0xFF0000, 0xFF00, 0xFF):
        rgb = bytearray(3 * l)
        rgb[0::3], rgb[1::3], rgb[2::3] = brute[2::n], brute[1::n], brute[0::n]
        return rgb
    rgb = bytearray()
    for x in range(l):
        rgb.extend(couleur(image, x, y))
    return rgb


def png(image, chemin):
    lignes = bytearray()
    for y in range(image["hauteur"]):
        lignes.append(0)
        lignes.extend(ligne_rgb(image, y))

    def bloc(genre, contenu):
        return (struct.pack(">I", len(contenu)) + genre + contenu +
                struct.pack(">I", zlib.crc32(genre + contenu) & 0xFFFFFFFF))

    with open(chemin, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(bloc(b"IHDR", struct.pack(">IIBBBBB", image["largeur"], image["hauteur"], 8, 2, 0, 0, 0)))
        f.write(bloc(b"IDAT", zlib.compress(bytes(lignes), 6)))
        f.write(bloc(b"IEND", b""))


def main():
    if len(sys.argv) == 4 and sys.argv[1] == "png":
        png(lire(sys.argv[2]), sys.argv[3])
    elif len(sys.argv) == 5 and sys.argv[1] == "pixel":
        r, g, b = couleur(lire(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4]))
        print("%02X%02X%02X" % (r, g, b))
    else:
        print(__doc__, file=sys.stderr)
        sys.exit(2)


if __name__ == "__main__":
    main()
