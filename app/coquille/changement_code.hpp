#pragma once
// The change-of-code window: the current code and the new one twice. Submitting hands the
// three codes to the change of code (the file rewritten under the new key, today's backup,
// every older backup re-encrypted); a refusal keeps the window open with its reason.
#include "app/appli.hpp"

struct ReponseChangementCode {
  bool soumis = false;
  bool annule = false;
};

// The window's content for one frame.
ReponseChangementCode dialogue_changer_code(ChangementCode& changement);

// The modal window, while `changement_code` is present; carries out its answer.
void fenetre_changement_code(Appli& appli);
