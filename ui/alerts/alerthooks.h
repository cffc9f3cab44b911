#pragma once

// The message boxes behind the hooks through which the floors below the
// widget layer ask for them: job building's questions and errors, the
// information box of the geometry commands, the protocols' plain alert and
// yes/no question, the translators' and the bitmap shapes' errors. The entry
// installs them once at start-up; tests that want scripted answers install
// their own hooks or the boxes' answering handler.
void installAlertBoxes();
