#pragma once
// Files compiled into the core library (noyau/assets/): the documents' style sheet.
#include <span>

std::span<const unsigned char> ressource_document_css();
