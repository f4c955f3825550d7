#pragma once
// Hands a written document, or a link such as "mailto:…", to the system so that it opens it
// with its default program: "explorer" on Windows, `xdg-open` elsewhere. The opener is started
// as a child process given an argument vector (never through a shell) and is not waited for;
// only its failure to start comes back.
//
// Tests replace the opener with a hook (`definir_navigateur`) that sees every request.
#include <functional>
#include <string>

#include "noyau/base/resultat.hpp"

// A path (UTF-8 text) or a link. A relative path is made absolute first, so that the opener
// never reads it as one of its options. Fails with the system's text when the opener cannot
// be started; what the opened program does afterwards is not known.
Resultat<void> ouvrir_dans_le_navigateur(const std::string& cible);

// Installs a hook answering every opening in place of the system; an empty function gives
// the system back.
using Navigateur = std::function<Resultat<void>(const std::string&)>;
void definir_navigateur(Navigateur navigateur);
