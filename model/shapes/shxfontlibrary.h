#pragma once

// The SHX fonts of the preferences' folder, loaded by a scan of it and found
// by file base name.

#include "model/shapes/shxfont.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

// One font file of the SHX folder.
class ShxFontFile
{
public:
    QString displayName; // the font's own name
    QString path;
    QString baseName;    // file name without folder and last suffix
    ShxFont font;
    float lineHeight = 0.0f; // (capHeight + descent) × scale when loaded
};

// baseName -> font, and the same records in load order. Starts empty; the
// main window clears and fills it.
class ShxFontLibrary
{
public:
    ShxFontLibrary() = default;
    ~ShxFontLibrary();
    ShxFontLibrary(const ShxFontLibrary &) = delete;
    ShxFontLibrary &operator=(const ShxFontLibrary &) = delete;

    void clear();
    // Loads every "*.shx" below the folders, in sorted path order. Symbolic
    // links are neither listed nor followed, so a link loop cannot trap the
    // scan.
    void scanFolders(const QStringList &folders);
    // Keeps the font when it parses and has a line height; drops it silently
    // otherwise.
    void loadFont(const QString &path);

    QMap<QString, ShxFontFile *> index; // a later file of the same base name wins
    QList<ShxFontFile *> fonts;          // owns the records
};

// The one instance, built before the entry.
ShxFontLibrary &shxFontLibrary();
