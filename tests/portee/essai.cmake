# cmake/portee_essais.cmake tried on small test files: each that must be refused is, with the
# message of its fault, and each that may be joined to others passes.
#   cmake -DRACINE=<source folder> -DDOSSIER=<scratch folder> -P essai.cmake
include(${RACINE}/cmake/portee_essais.cmake)
set(fichier ${DOSSIER}/test_essai.cpp)
file(MAKE_DIRECTORY ${DOSSIER})
set(echecs 0)
set(cas 0)

# The file of the case (`contenu`) checked: the message in `refus`.
macro(verifier)
  file(WRITE ${fichier} "${contenu}")
  dk_portee_essai(${fichier} refus)
endmacro()

# The case counted, and its failure when `erreur` tells one.
macro(compter)
  if(NOT erreur STREQUAL "")
    message("${erreur}\n${contenu}\nmessage : « ${refus} »\n")
    math(EXPR echecs "${echecs} + 1")
    set(echecs ${echecs} PARENT_SCOPE)
  endif()
  math(EXPR cas "${cas} + 1")
  set(cas ${cas} PARENT_SCOPE)
endmacro()

# refuse(<content> <words of the message>): the file is refused with that message.
function(refuse contenu attendu)
  verifier()
  string(FIND "${refus}" "${attendu}" position)
  set(erreur "")
  if(position EQUAL -1)
    set(erreur "Non refusé comme attendu (« ${attendu} ») :")
  endif()
  compter()
endfunction()

# laisse(<content>): the file passes.
function(laisse contenu)
  verifier()
  set(erreur "")
  if(NOT refus STREQUAL "")
    set(erreur "Refusé à tort :")
  endif()
  compter()
endfunction()

set(anonyme "pas dans un espace anonyme")
refuse("namespace {\nint un() { return 1; }\n}  // namespace\n" "${anonyme}")
refuse("#include <string>\n\nnamespace{\nint un() { return 1; }\n}\n" "${anonyme}")
refuse("#include <string>\nnamespace\t{\n}\n" "${anonyme}")
refuse("#include <string>\nnamespace   {\n}\n" "${anonyme}")
refuse("#include <string>\nnamespace\n{\n}\n" "${anonyme}")
refuse("#include <string>\nnamespace\r\n\r\n{\r\n}\r\n" "${anonyme}")
refuse("#include <string>\nnamespace  // les aides\n{\n}\n" "${anonyme}")
refuse("#include <string>\nnamespace /* les aides */ {\n}\n" "${anonyme}")
refuse("#include <string>\ninline namespace {\n}\n" "${anonyme}")
refuse("namespace test_essai {\nnamespace {\n}\n}  // namespace test_essai\n" "${anonyme}")

set(directive "va dans l'espace de noms nommé d'après le fichier")
refuse("#include <string>\nusing namespace std;\nnamespace test_essai {\n}  // namespace test_essai\n" "« using namespace std; » ${directive}")
refuse("namespace test_essai {\n}  // namespace test_essai\nusing namespace std;\n" "${directive}")
refuse("using  namespace\tstd;\n" "${directive}")
refuse("namespace test_essai {\n}  // namespace test_essai\nusing namespace std;\nnamespace test_essai {\n}  // namespace test_essai\n" "${directive}")
refuse("namespace test_essai {\nnamespace detail {\n}  // namespace detail\n}  // namespace test_essai\nusing namespace std;\n" "${directive}")

set(paires "se ferme par une ligne « }  // namespace nom »")
refuse("namespace test_essai {\nusing namespace std;\n}\n" "${paires}")
refuse("namespace test_essai {\n}\nusing namespace std;\n" "${paires}")
refuse("}  // namespace test_essai\nnamespace test_essai {\n" "${paires}")
refuse("namespace test_essai\n{\n}  // namespace test_essai\n" "${paires}")

laisse("#include <string>\n\nnamespace test_essai {\n\nusing namespace std;\nnamespace fs = std::filesystem;\n\nint un() { return 1; }\n\n}  // namespace test_essai\n")
laisse("namespace test_essai {\nvoid f() {\n  using namespace std::chrono;\n}\n}  // namespace test_essai\n\nTEST(Essai, Rien) {\n  using namespace std;\n}\n")
laisse("namespace test_essai {\nnamespace detail {\nusing namespace std;\n}  // namespace detail\nusing namespace std::chrono;\n}  // namespace test_essai\n")
laisse("namespace outils::essai {\nusing namespace std;\n}  // namespace outils::essai\n")
laisse("namespace test_essai {\n  namespace {\n  }\n}  // namespace test_essai\n")
laisse("namespace test_essai { struct Chose; }\n// namespace {\nconst char* texte = \"namespace {\";\n")
laisse("#include <string>\nnamespace_x();\n")

if(echecs GREATER 0)
  message(FATAL_ERROR "${echecs} cas sur ${cas} en échec.")
endif()
message("${cas} cas vérifiés.")
