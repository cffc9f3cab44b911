// The SHX folder scan: every "*.shx" below the folders in sorted order, links
// not followed, fonts without a line height dropped.

#include "model/shapes/shxfontlibrary.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

#include <algorithm>
#include <memory>

// Each file is loaded into a record of its own, which a unique_ptr holds until the font has parsed
// and shown a usable height. The list then takes ownership, while the index borrows the same
// pointer, so clearing empties both together.
ShxFontLibrary::~ShxFontLibrary()
{
    clear();
}

void ShxFontLibrary::clear()
{
    index.clear();
    qDeleteAll(fonts);
    fonts.clear();
}

void ShxFontLibrary::scanFolders(const QStringList &folders)
{
    QStringList paths;
    for (const QString &folder : folders) {
        QDirIterator it(folder, {QStringLiteral("*.shx")},
                        QDir::Dirs | QDir::Files | QDir::Drives | QDir::NoSymLinks
                            | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            paths.append(it.next());
    }
    // Directory iteration has no guaranteed order. Sorting makes it repeatable which of two files
    // with the same base name the index ends up with.
    std::sort(paths.begin(), paths.end());
    for (const QString &path : std::as_const(paths))
        loadFont(path);
}

void ShxFontLibrary::loadFont(const QString &path)
{
    auto file = std::make_unique<ShxFontFile>();
    file->path = path;
    file->baseName = QFileInfo(path).completeBaseName();
    if (!file->font.loadFile(path))
        return;
    file->displayName = file->font.fontName;
    file->lineHeight = (file->font.capHeight + file->font.descent) * file->font.scale;
    // The negated comparison also drops a NaN height, which "<= 0" would let through.
    if (!(file->lineHeight > 0.0f))
        return;
    index.insert(file->baseName, file.get());
    fonts.append(file.release());
}
