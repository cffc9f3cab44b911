// The font entry's style setters, each sent to the QFont or the SHX font
// that the entry's kind says is in use.

#include "model/shapes/fontentry.h"

void FontEntry::setBold(bool bold)
{
    if (!isShx())
        font.setWeight(QFont::Weight(bold ? 700 : 400));
}

void FontEntry::setItalic(bool italic)
{
    if (!isShx())
        font.setStyle(italic ? QFont::StyleItalic : QFont::StyleNormal);
    shx.setItalic(italic);
}

void FontEntry::setLetterSpacing(QFont::SpacingType type, double spacing)
{
    if (!isShx())
        font.setLetterSpacing(type, spacing);
    shx.setLetterSpacing(float(spacing));
}

void FontEntry::setPixelSize(int size)
{
    if (isShx())
        shx.setPixelSize(size);
    else
        font.setPixelSize(size);
}
