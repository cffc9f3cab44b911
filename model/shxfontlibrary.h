#pragma once

#include <QList>
#include <QMap>
#include <QString>

class ShxFontFile;

// The SHX fonts of the preferences' folder: baseName -> font, and the same
// records in load order. Starts empty; the main window fills it.
class ShxFontLibrary
{
public:
    ShxFontLibrary() = default;
    ShxFontLibrary(const ShxFontLibrary &) = delete;
    ShxFontLibrary &operator=(const ShxFontLibrary &) = delete;

    QMap<QString, ShxFontFile *> index;
    QList<ShxFontFile *> fonts; // owns the records
};

// The one instance, built before the entry.
ShxFontLibrary &shxFontLibrary();
