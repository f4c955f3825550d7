#pragma once
// Texts handed to the workbook writer: the Excel export and the takeover template write the
// same way, so that a reader shows each text exactly as stored; and what both need to know of
// the writer's failures.
#include <string>
#include <string_view>

// The text as the workbook must receive it so that a reader shows it exactly as stored:
// ill-formed UTF-8 becomes U+FFFD, characters XML cannot carry and any literal text that
// looks like the file format's own "_xHHHH_" escape are escaped. Returns `texte` itself
// when nothing needs changing (the usual case), else `tampon` filled.
// `tampon` is given the room the whole text needs at once: it never grows while being filled
// (a buffer that grows leaves what it held in the block it gives back), and a smaller buffer it
// replaces is wiped first.
std::string_view texte_pour_classeur(std::string_view texte, std::string& tampon);

// The length of the text as the spreadsheet counts it against the limit of a cell: UTF-16 units
// of the text the cell shows (a character beyond U+FFFF counts two, ill-formed UTF-8 one per
// U+FFFD it becomes), whatever escaping its writing needs.
std::size_t longueur_dans_la_cellule(std::string_view texte);

// Closes the writer's workbook (serialising it into its file, then freeing it) and gives the
// writer's error code. When the writer failed on the file itself (creating it, its temporary
// files, its zip layer) and `erreur_c` is given, that receives the C library's error number the
// writer met (a full disk), so that the caller can give the system's words; 0 otherwise.
int fermer_classeur(void* classeur, int* erreur_c);
