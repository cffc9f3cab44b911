#pragma once

// A font as the font registry offers it: a system font or an SHX single-line
// font, with its kind, favourite and hidden flags.

#include "model/shapes/shxfont.h"

#include <QFont>
#include <QMetaType>
#include <QString>

#include <cstdint>

// Copies are whole and independent (the SHX glyph data is shared
// copy-on-write).
class FontEntry
{
public:
    static constexpr uint32_t Shx = 2;
    static constexpr uint32_t SingleLineSystem = 4; // family starts with "SLF-"
    static constexpr uint32_t Favourite = 128;
    static constexpr uint32_t Hidden = 256;

    FontEntry() = default;
    FontEntry(const FontEntry &) = default;
    FontEntry &operator=(const FontEntry &) = default;
    ~FontEntry() = default;

    bool isShx() const { return (flags & Shx) != 0; }

    // System fonts only: weight 700 or 400.
    void setBold(bool bold);
    // Both kinds carry the SHX flag, so a later change of kind keeps it.
    void setItalic(bool italic);
    void setLetterSpacing(QFont::SpacingType type, double spacing);
    void setPixelSize(int size);

    uint32_t flags = 0;
    QString displayName;
    QString family; // the registry key
    QFont font;
    ShxFont shx;
};

// One font for the font lists and signals: the same kind flags and the
// identical family. The display name and the QFont do not count.
inline bool operator==(const FontEntry &a, const FontEntry &b)
{
    return a.flags == b.flags && a.family == b.family;
}
inline bool operator!=(const FontEntry &a, const FontEntry &b)
{
    return !(a == b);
}
// The lists' order: by family without regard to case.
inline bool operator<(const FontEntry &a, const FontEntry &b)
{
    return a.family.compare(b.family, Qt::CaseInsensitive) < 0;
}

Q_DECLARE_METATYPE(FontEntry)
