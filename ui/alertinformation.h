#pragma once

// Puts the information boxes that operations below the widget layer ask for
// up as message boxes over the main window.

// Installs the hook of showAlertInformation (geometry/misc/alertinformation.h).
void installAlertInformation();
