# What a test file may leave at file scope when it is compiled joined to others in a unit
# (tests/CMakeLists.txt, dk_unites): whatever it declares there reaches every file after it in the
# unit, and a file that uses it unseen compiles only there. Two things are refused:
# - an anonymous namespace, which every file of a unit shares;
# - a `using namespace` outside any namespace, which brings its names into every later file.
#
# The rule reads lines starting at column 0, with no C++ parser: braces inside strings, character
# literals, comments and macros would make any counting of braces as fragile as the check is meant
# to be simple. It leans on the test files' layout instead: their content is not indented inside
# their namespace, a function's body is, and each namespace opened at column 0 with
# `namespace nom {` is closed by a line `}  // namespace nom`. So:
# - an anonymous namespace is `namespace` at column 0 followed, past blanks, line ends and
#   comments, by `{` (the brace on its own line too), at any depth;
# - a namespace's depth is counted on those opening and closing lines alone, and a
#   `using namespace` at column 0 is refused where that depth is 0; one written in a function or
#   indented is left alone, since it ends with its block;
# - a file whose openings and closings do not pair is refused too, since its depth could not be
#   trusted.
#
# dk_portee_essai(<source> <variable>): sets the variable to the message for the first thing the
# file must change, or to nothing when it may be joined to others. Tried by tests/unites/essai.cmake.
function(dk_portee_essai source sortie)
  file(READ ${source} texte)
  set(blancs "([ \t\r\n]|//[^\n]*\n|/\\*([^*]|\\*+[^*/])*\\*+/)*")
  if(texte MATCHES "(^|\n)(inline[ \t]+)?namespace${blancs}\\{")
    set(${sortie} "${source} : ses aides vont dans un espace de noms nommé d'après le fichier, pas dans un espace anonyme." PARENT_SCOPE)
    return()
  endif()
  file(STRINGS ${source} lignes REGEX "^(inline[ \t]+)?namespace[ \t]|^\\}|^using[ \t]+namespace")
  set(profondeur 0)
  set(message "")
  foreach(ligne IN LISTS lignes)
    if(ligne MATCHES "^(inline[ \t]+)?namespace[ \t]+[A-Za-z_][A-Za-z0-9_:]*[ \t]*\\{[ \t]*(//.*)?$")
      math(EXPR profondeur "${profondeur} + 1")
    elseif(ligne MATCHES "^\\}[ \t]*//[ \t]*namespace([ \t]|$)")
      math(EXPR profondeur "${profondeur} - 1")
      if(profondeur LESS 0)
        break()
      endif()
    elseif(ligne MATCHES "^using[ \t]+namespace([ \t]|$)" AND profondeur EQUAL 0)
      set(message "${source} : sa directive « ${ligne} » va dans l'espace de noms nommé d'après le fichier (ou dans une fonction), pas hors de tout espace de noms, d'où elle atteindrait les fichiers suivants de l'unité.")
      break()
    endif()
  endforeach()
  if(message STREQUAL "" AND NOT profondeur EQUAL 0)
    set(message "${source} : chaque espace de noms ouvert en début de ligne par « namespace nom { » se ferme par une ligne « }  // namespace nom », sur laquelle compte la vérification des unités.")
  endif()
  set(${sortie} "${message}" PARENT_SCOPE)
endfunction()
