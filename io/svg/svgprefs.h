#pragma once

// The preferences (and the bed height) the SVG import reads, one place for
// all its readers; a missing preferences record counts as all defaults.

#include "app/core/appstate.h"
#include "model/document/appprefs.h"

#include <QString>

inline bool prefSvg96dpi() { return !appState().prefs || appState().prefs->svg96dpi; }
inline bool prefSvgAutoDpi() { return !appState().prefs || appState().prefs->svgAutoDpi; }
inline bool prefMirrorX() { return appState().prefs && appState().prefs->mirrorX; }
inline bool prefMirrorY() { return appState().prefs && appState().prefs->mirrorY; }
// The current device's bed height in mm (0 before a device is chosen).
inline float prefBedHeight() { return appState().workspace.bedSize.y; }
inline QString prefDefaultFontName()
{
    return appState().prefs ? appState().prefs->defaultFontName : QStringLiteral("Arial");
}
