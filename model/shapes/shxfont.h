#pragma once

// One parsed SHX font (shapes, bigfont or unifont file) and its glyph
// interpreter, which draws the single-line strokes that text shapes engrave.

#include "app/core/point2.h"

#include <QByteArray>
#include <QChar>
#include <QList>
#include <QMap>
#include <QString>

#include <cstdint>

class PathShape;

// One glyph of an SHX font.
struct ShxGlyph
{
    uint32_t code = 0; // 0 is the font-information entry
    int32_t length = 0;
    QString name;
    QByteArray bytes;
};

// A value type: copies share the glyph list, the code index and the position
// stack until one side changes them.
//
// The files come from wherever the user points the preferences, so every read
// is checked against the file size and the glyph interpreter bounds what a
// definition can make it do (subshape depth, work per glyph, scale factors).
class ShxFont
{
public:
    ShxFont() = default;
    ShxFont(const ShxFont &) = default;
    ShxFont &operator=(const ShxFont &) = default;
    ~ShxFont() = default;

    // Recognises the header and parses; false leaves the font without glyphs.
    bool parse(const QByteArray &bytes);
    // Reads the whole file and parses it.
    bool loadFile(const QString &path);

    // The glyph strokes of the text in design units (new, owned by the caller).
    PathShape *textToPath(const QString &text);
    // Advance of the characters that have a glyph, each followed by
    // letterSpacing ÷ scale, times scale: the spacing itself is not scaled.
    float textWidth(const QString &text);
    // Advance of one glyph times scale; 0 without a glyph.
    float charWidth(QChar c);
    // Draws glyph number index (into glyphs) at the pen; a null path only
    // moves the pen, which is all that measuring needs.
    void drawGlyph(int index, PathShape *path);

    void setItalic(bool on) { italic = on ? 1 : 0; }
    void setLetterSpacing(float spacing) { letterSpacing = spacing; }
    // n <= 0 is ignored; scale becomes n ÷ capHeight (1 without a cap height).
    void setPixelSize(int n);

    // Parse state: the bytes being read and the read position (parsing only;
    // data is null outside parse).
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

    // Larger files are not read; the biggest real fonts are a few megabytes.
    static constexpr qint64 MaxFileSize = 64 * 1024 * 1024;
    // Subshape nesting that is still drawn; deeper references are ignored,
    // which ends self-referring glyphs.
    static constexpr int MaxSubshapeDepth = 16;
    // Definition bytes one glyph may make the interpreter read, subshapes
    // included; bounds fonts whose subshapes fan out.
    static constexpr int MaxBytesPerGlyph = 1 << 16;
    // Code 3 and 4 changes that would leave this range are ignored: the factor
    // lives through a whole text, and outside it coordinates or the scale
    // computed from the cap height would overflow.
    static constexpr float MinVectorScale = 1.0f / 65536.0f;
    static constexpr float MaxVectorScale = 65536.0f;
    // Pushes beyond this many saved positions are ignored; real fonts nest a
    // handful, and the stack lives through a whole text.
    static constexpr int MaxPositionStack = 1024;

private:
    struct DrawBudget
    {
        int bytesLeft = MaxBytesPerGlyph;
        bool stopped = false;
    };

    bool parseShapes();
    bool parseBigFont();
    bool parseUniFont();
    void takeGlyphName(ShxGlyph &glyph);
    void computeMetrics();
    void resetGlyphs();

    bool readU8(uint8_t &v);
    bool readU16(uint16_t &v);
    bool readU32(uint32_t &v);
    bool readCString(QByteArray &out);
    bool readBytes(int32_t count, QByteArray &out);

    void drawGlyph(int index, PathShape *path, int depth, DrawBudget &budget);
    // Moves the pen by d, drawing a line while the pen is down.
    bool move(const Point2 &d, PathShape *path);
};
