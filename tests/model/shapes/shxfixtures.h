#pragma once

// SHX files built byte by byte, in the three layouts the font reader knows.

#include <QByteArray>
#include <QList>

#include <cstdint>

struct ShxDef
{
    uint16_t code;
    QByteArray bytes; // the definition as stored: name, NUL, byte codes
};

inline void putU16(QByteArray &a, uint32_t v)
{
    a.append(char(v & 0xff));
    a.append(char((v >> 8) & 0xff));
}

inline void putU32(QByteArray &a, uint32_t v)
{
    putU16(a, v & 0xffff);
    putU16(a, v >> 16);
}

inline QByteArray bytesOf(std::initializer_list<int> values)
{
    QByteArray a;
    for (int v : values)
        a.append(char(uint8_t(v)));
    return a;
}

// A named definition: name, NUL, then the codes.
inline QByteArray namedDef(const char *name, std::initializer_list<int> codes)
{
    QByteArray a(name);
    a.append('\0');
    a.append(bytesOf(codes));
    return a;
}

// X: two strokes over a 6 × 8 box, advance 8. j: descends to -3, advance 4.
inline QList<ShxDef> basicGlyphs()
{
    return {
        {'X', namedDef("X", {1, 8, 6, 8, 2, 8, -6, 0, 1, 8, 6, -8, 2, 8, 2, 0, 0})},
        {'j', namedDef("j", {2, 8, 1, 2, 1, 8, 0, -5, 2, 8, 3, 3, 0})},
    };
}

// A shapes file: optional font-information entry (code 0) first.
inline QByteArray shapesFile(const QList<ShxDef> &defs, const char *fontName = "Test Simplex",
                             const char *version = "1.0")
{
    QByteArray f("AutoCAD-86 shapes ");
    f.append(version);
    f.append("\r\n\x1a", 3);
    putU16(f, 0); // first and last code: not read
    putU16(f, 0);
    const int count = int(defs.size()) + (fontName ? 1 : 0);
    putU16(f, uint32_t(count));
    QByteArray info;
    if (fontName) {
        info = QByteArray(fontName);
        info.append('\0');
        info.append(bytesOf({8, 3, 0, 0}));
        putU16(f, 0);
        putU16(f, uint32_t(info.size()));
    }
    for (const ShxDef &d : defs) {
        putU16(f, d.code);
        putU16(f, uint32_t(d.bytes.size()));
    }
    f.append(info);
    for (const ShxDef &d : defs)
        f.append(d.bytes);
    return f;
}

// A big font with the given escape ranges; its first entry is the font
// information, its unused entries are all zero.
inline QByteArray bigFontFile(const QList<ShxDef> &defs, int ranges = 1, int emptyEntries = 1)
{
    QByteArray f("AutoCAD-86 bigfont 1.0\r\n\x1a", 25);
    const int entries = int(defs.size()) + 1 + emptyEntries;
    putU16(f, uint32_t(entries)); // index size: not read
    putU16(f, uint32_t(defs.size() + 1));
    putU16(f, uint32_t(ranges));
    for (int i = 0; i < ranges; ++i) {
        putU16(f, 0x81);
        putU16(f, 0x9f);
    }
    const QByteArray info = namedDef("bigfont info", {8, 3, 0, 0});
    uint32_t offset = uint32_t(f.size() + 8 * entries);
    QByteArray body;
    auto entry = [&](uint16_t code, const QByteArray &bytes) {
        putU16(f, code);
        putU16(f, uint32_t(bytes.size()));
        putU32(f, offset);
        offset += uint32_t(bytes.size());
        body.append(bytes);
    };
    entry(0, info);
    for (const ShxDef &d : defs)
        entry(d.code, d.bytes);
    for (int i = 0; i < emptyEntries; ++i)
        f.append(QByteArray(8, '\0'));
    f.append(body);
    return f;
}

inline QByteArray uniFontFile(const QList<ShxDef> &defs, const char *fontName = "Uni Test")
{
    QByteArray f("AutoCAD-86 unifont 1.0\r\n\x1a", 25);
    putU32(f, uint32_t(defs.size() + 1));
    QByteArray info(fontName);
    info.append('\0');
    putU16(f, uint32_t(info.size() + 6));
    f.append(info);
    f.append(bytesOf({8, 3, 2, 0, 0, 0}));
    for (const ShxDef &d : defs) {
        putU16(f, d.code);
        putU16(f, uint32_t(d.bytes.size()));
        f.append(d.bytes);
    }
    return f;
}
