#pragma once

#include <cerrno>

// The system's error numbers a test expects where the two systems number them apart.
#ifdef _WIN32
inline constexpr int ERREUR_DOSSIER_ABSENT = 3;  // ERROR_PATH_NOT_FOUND
inline constexpr int ERREUR_CIBLE_DOSSIER = 5;   // ERROR_ACCESS_DENIED
#else
inline constexpr int ERREUR_DOSSIER_ABSENT = ENOENT;
inline constexpr int ERREUR_CIBLE_DOSSIER = EISDIR;
#endif
