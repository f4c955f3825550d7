#pragma once
// Reads a workbook back with an independent reader (openpyxl under the system Python) and
// describes it as JSON: for each sheet in tab order its name, frozen cell, filter range,
// column widths in pixels and every cell with its kind, value, number format and header style.
// Nothing when that reader is not installed: the calling test then skips.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace lecteur_classeur {

inline constexpr const char* PYTHON = "/usr/bin/python3";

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
  if (::access(PYTHON, X_OK) != 0) return std::nullopt;
  int tube[2];
  if (::pipe(tube) != 0) return std::nullopt;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, tube[1], 1);
  posix_spawn_file_actions_addclose(&actions, tube[0]);
  const char* argv[] = {PYTHON, "-c", SCRIPT, chemin.c_str(), nullptr};
  pid_t pid = 0;
  const int r = posix_spawn(&pid, PYTHON, &actions, nullptr, const_cast<char* const*>(argv), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(tube[1]);
  if (r != 0) {
    ::close(tube[0]);
    return std::nullopt;
  }
  std::string sortie;
  char tampon[65536];
  for (ssize_t n; (n = ::read(tube[0], tampon, sizeof tampon)) != 0;) {
    if (n < 0) {
      if (errno == EINTR) continue;
      break;
    }
    sortie.append(tampon, static_cast<std::size_t>(n));
  }
  ::close(tube[0]);
  int etat = 0;
  ::waitpid(pid, &etat, 0);
  if (WIFEXITED(etat) && WEXITSTATUS(etat) == 3) return std::nullopt;
  if (!WIFEXITED(etat) || WEXITSTATUS(etat) != 0) return nlohmann::json{{"erreur", "le lecteur a échoué"}};
  return nlohmann::json::parse(sortie, nullptr, false);
}

}  // namespace lecteur_classeur
