#pragma once

// The preferences the SVG import reads, one place for all its readers; a
// missing preferences record counts as all defaults.

#include "app/core/appstate.h"
#include "model/document/appprefs.h"

#include <QString>

inline bool prefSvg96dpi() { return !appState().prefs || appState().prefs->svg96dpi; }
inline bool prefSvgAutoDpi() { return !appState().prefs || appState().prefs->svgAutoDpi; }
inline bool prefMirrorX() { return appState().prefs && appState().prefs->mirrorX; }
inline bool prefMirrorY() { return appState().prefs && appState().prefs->mirrorY; }
inline QString prefDefaultFontName()
{
    return appState().prefs ? appState().prefs->defaultFontName : QStringLiteral("Arial");
}
