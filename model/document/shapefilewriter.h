#pragma once

// The shape writer's installing at start-up (and in tests), and the font text
// that its text elements carry.

#include <QString>

class QFont;

// The font text of a system font in project files: family, point size, pixel
// size, style hint, weight (Qt's 1..1000 scale), style, underline,
// strike-out, fixed pitch and a closing "0", separated by commas.
QString fontToString(const QFont &font);

// Makes the project file write shape elements (done once the application
// object exists; tests call it again after clearing the hooks).
void installShapeFileWriter();
