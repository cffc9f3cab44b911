#pragma once

#include "app/point2.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

#include <cstdint>

// One glyph of an SHX font.
struct ShxGlyph
{
    uint32_t code = 0; // 0 is the font-information entry
    int32_t length = 0;
    QString name;
    QByteArray bytes;
};

// One parsed SHX font. A value type: copies share the glyph list, the code
// index and the position stack until one side changes them.
class ShxFont
{
public:
    ShxFont() = default;
    ShxFont(const ShxFont &) = default;
    ShxFont &operator=(const ShxFont &) = default;
    ~ShxFont() = default;

    // Parse state: the bytes being read and the read position (parsing only).
    const char *data = nullptr;
    int32_t cursor = 0;
    int32_t dataSize = 0;

    QString fontName;
    QList<ShxGlyph> glyphs;
    QMap<uint16_t, int> codeIndex; // character code -> index in glyphs
    float vectorScale = 1.0f;
    QList<Point2> positionStack;
    Point2 pen;
    uint8_t penDown = 0;
    float capHeight = 0.0f;
    float descent = 0.0f;
    float xWidth = 0.0f;
    float letterSpacing = 0.0f;
    int32_t size = 100; // the pixel size last set
    float scale = 1.0f; // size / capHeight: font units to design units
    uint8_t italic = 0;
};
