#pragma once
// A web edition backup written from a dossier, as the web edition lays it out (the wrapper,
// every record as an object with its identifier, time stamps), for the benchmarks and the
// memory measurements of the web takeover.
#include <string>

#include "noyau/modele/modele.hpp"

// The backup's JSON text; empty when the benchmarks are built without a JSON library.
std::string sauvegarde_web(const Dossier& dossier);
