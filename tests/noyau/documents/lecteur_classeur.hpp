#pragma once
// Reads a workbook back with an independent reader (openpyxl under the system Python) and
// describes it as JSON: for each sheet in tab order its name, frozen cell, filter range,
// column widths in pixels and every cell with its kind, value, number format and header style.
// Nothing when that reader is not installed: the calling test then skips.
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "tests/noyau/documents/python.hpp"

namespace lecteur_classeur {

inline constexpr const char* SCRIPT = R"PY(
import json, sys
try:
    import openpyxl
except ImportError:
    sys.exit(3)
from openpyxl.utils import get_column_letter
from openpyxl.utils.escape import unescape
wb = openpyxl.load_workbook(sys.argv[1])
feuilles = []
for ws in wb.worksheets:
    largeurs = {}
    for lettre, dim in ws.column_dimensions.items():
        if dim.width:
            for c in range(dim.min or 1, (dim.max or dim.min or 1) + 1):
                largeurs[get_column_letter(c)] = round(dim.width * 7)
    lignes = []
    for row in ws.iter_rows():
        ligne = []
        for c in row:
            if c.value is None:
                ligne.append(None)
                continue
            if c.is_date:
                genre, valeur = "date", c.value.strftime("%Y-%m-%d")
            elif c.data_type == "n":
                genre, valeur = "nombre", c.value
            else:
                # The workbook holds its texts inline, whose "_xHHHH_" escapes this reader
                # leaves as they are where a spreadsheet program decodes them.
                genre, valeur = "texte", unescape(c.value)
            ligne.append({"genre": genre, "valeur": valeur, "format": c.number_format,
                          "gras": bool(c.font.b), "fond": c.fill.fill_type == "solid" and c.fill.fgColor.rgb or ""})
        lignes.append(ligne)
    feuilles.append({"nom": ws.title, "gel": ws.freeze_panes, "filtre": ws.auto_filter.ref,
                     "largeurs": largeurs, "lignes": lignes})
json.dump({"feuilles": feuilles}, sys.stdout)
)PY";

// The description of the workbook at `chemin`, or nothing when the reader is missing.
// A reader that fails on the file gives {"erreur": ...}.
inline std::optional<nlohmann::json> lire(const std::string& chemin) {
  const auto sortie = python::lancer(SCRIPT, {chemin});
  if (!sortie || sortie->statut == python::MODULE_ABSENT) return std::nullopt;
  if (sortie->statut != 0) return nlohmann::json{{"erreur", "le lecteur a échoué"}};
  return nlohmann::json::parse(sortie->texte, nullptr, false);
}

}  // namespace lecteur_classeur
