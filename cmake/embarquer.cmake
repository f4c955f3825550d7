# Turns files (fonts, icon, the documents' style sheet) into C++ arrays compiled into the
# program, so that it needs no file beside it. Each entry `nom=chemin` gives a function
# `std::span<const unsigned char> ressource_nom()`, declared in the header ENTETE (a path from
# the project root). Run in script mode by the build:
#   cmake -DSORTIE=<file.cpp> -DENTETE=<header> -DENTREES=<nom=chemin;nom=chemin…> -P embarquer.cmake
set(contenu "// Generated at build time: do not edit.\n#include \"${ENTETE}\"\n\n")
foreach(entree IN LISTS ENTREES)
  string(REPLACE "=" ";" paire "${entree}")
  list(GET paire 0 nom)
  list(GET paire 1 chemin)
  file(READ "${chemin}" hex HEX)
  string(LENGTH "${hex}" longueur)
  math(EXPR taille "${longueur} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," octets "${hex}")
  string(REGEX REPLACE "((0x..,){24})" "\\1\n  " octets "${octets}")
  string(APPEND contenu "static const unsigned char octets_${nom}[${taille}] = {\n  ${octets}\n};\n")
  string(APPEND contenu "std::span<const unsigned char> ressource_${nom}() { return {octets_${nom}, ${taille}}; }\n\n")
endforeach()
file(WRITE "${SORTIE}.tmp" "${contenu}")
file(COPY_FILE "${SORTIE}.tmp" "${SORTIE}" ONLY_IF_DIFFERENT)
file(REMOVE "${SORTIE}.tmp")
