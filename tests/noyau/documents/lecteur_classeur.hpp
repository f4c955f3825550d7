#pragma once
// Reads a workbook back with an independent reader (openpyxl under the system Python) and
// describes it as JSON: for each sheet in tab order its name, state (visible, hidden…), frozen
// cell, filter range, column widths in pixels, the columns' widths in characters and formats,
// row heights, the cell notes, the data validations and every cell with its kind, value,
// number format and style.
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
import zipfile
wb = openpyxl.load_workbook(sys.argv[1])
# This reader decodes the "_xHHHH_" escapes of shared strings, not those of inline ones.
with zipfile.ZipFile(sys.argv[1]) as z:
    textes_en_ligne = "xl/sharedStrings.xml" not in z.namelist()
feuilles = []
for ws in wb.worksheets:
    largeurs = {}
    colonnes = {}
    for lettre, dim in ws.column_dimensions.items():
        for c in range(dim.min or 1, (dim.max or dim.min or 1) + 1):
            if dim.width:
                largeurs[get_column_letter(c)] = round(dim.width * 7)
            # A spreadsheet shows a width of n characters as 7n + 5 pixels.
            colonnes[get_column_letter(c)] = {
                "largeur": round((round(dim.width * 7) - 5) / 7, 2) if dim.width else None,
                "format": dim.number_format}
    hauteurs = {str(i): d.ht for i, d in ws.row_dimensions.items() if d.ht is not None}
    notes = {}
    validations = []
    for dv in ws.data_validations.dataValidation:
        validations.append({"plage": str(dv.sqref), "type": dv.type, "source": dv.formula1,
                            "titre": dv.errorTitle, "message": dv.error, "style": dv.errorStyle or "stop",  # stop when absent
                            "titre_saisie": dv.promptTitle, "saisie": dv.prompt,
                            "vides": bool(dv.allow_blank), "alerte": bool(dv.showErrorMessage),
                            "fleche_masquee": bool(dv.showDropDown)})
    lignes = []
    for row in ws.iter_rows():
        ligne = []
        for c in row:
            if c.comment is not None:
                notes[c.coordinate] = {"auteur": c.comment.author, "texte": c.comment.text}
            if c.value is None:
                ligne.append(None)
                continue
            if c.is_date:
                genre, valeur = "date", c.value.strftime("%Y-%m-%d")
            elif c.data_type == "n":
                genre, valeur = "nombre", c.value
            else:
                # Inline texts keep their "_xHHHH_" escapes in this reader, where a
                # spreadsheet program decodes them.
                genre, valeur = "texte", unescape(c.value) if textes_en_ligne else c.value
            ligne.append({"genre": genre, "valeur": valeur, "format": c.number_format,
                          "gras": bool(c.font.b), "fond": c.fill.fill_type == "solid" and c.fill.fgColor.rgb or "",
                          "couleur": c.font.color is not None and c.font.color.type == "rgb" and c.font.color.rgb or "",
                          "taille": c.font.sz, "retour": bool(c.alignment.wrap_text)})
        lignes.append(ligne)
    feuilles.append({"nom": ws.title, "etat": ws.sheet_state, "gel": ws.freeze_panes,
                     "filtre": ws.auto_filter.ref, "largeurs": largeurs, "colonnes": colonnes,
                     "hauteurs": hauteurs, "notes": notes, "validations": validations, "lignes": lignes})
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
