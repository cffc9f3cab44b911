#pragma once

// A TrueType font of a few hundred bytes under a chosen family name, so a
// benchmark can install thousands of families without thousands of real
// font files: printable ASCII all maps to one square glyph.

#include <QByteArray>
#include <QString>

QByteArray tinyTrueTypeFont(const QString &family);
