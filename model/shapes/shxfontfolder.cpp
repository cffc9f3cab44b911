// The SHX folder reload: clear, scan, register, or leave everything as it
// is when the folder has gone missing.

#include "model/shapes/shxfontfolder.h"

#include "model/shapes/fontentry.h"
#include "model/shapes/fontregistry.h"
#include "model/shapes/shxfontlibrary.h"

#include <QFileInfo>

ShxFolderResult reloadShxFontFolder(const QString &folder, ShxFontLibrary &library,
                                    FontRegistry &registry)
{
    if (folder.isEmpty()) {
        library.clear();
        registry.clearShxFonts();
        return ShxFolderResult::Cleared;
    }
    // A folder on a drive that is not mounted keeps the fonts of the last
    // scan, so texts drawn with them keep their outlines.
    if (!QFileInfo(folder).isDir())
        return ShxFolderResult::Missing;
    library.clear();
    registry.clearShxFonts();
    library.scanFolders({folder});
    for (const ShxFontFile *file : std::as_const(library.fonts)) {
        FontEntry entry;
        entry.flags = FontEntry::Shx;
        entry.displayName = file->displayName.isEmpty() ? file->baseName : file->displayName;
        entry.family = file->baseName;
        entry.shx = file->font;
        registry.addFont(entry);
    }
    return ShxFolderResult::Loaded;
}

ShxFolderResult reloadShxFontFolder(const QString &folder)
{
    return reloadShxFontFolder(folder, shxFontLibrary(), fontRegistry());
}
