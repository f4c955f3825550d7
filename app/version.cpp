/*
 * Returns DK_VERSION, a macro expected from the build's own definitions.
 */
#include "app/version.hpp"

const char* version_programme() { return DK_VERSION; }
