// The canvas's view of the preferences.

#include "ui/canvas/canvasprefs.h"

#include "app/core/appstate.h"
#include "model/document/appprefs.h"

AppPrefs &canvasPrefs()
{
    if (AppPrefs *prefs = appState().prefs)
        return *prefs;
    static AppPrefs defaults;
    return defaults;
}

bool canvasUnitsAreInches()
{
    // Modes 2 to 5 show lengths in inches.
    return canvasPrefs().defaultUnits() > 1;
}
