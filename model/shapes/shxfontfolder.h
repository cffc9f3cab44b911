#pragma once

// Loading the SHX font folder of the preferences into the program's SHX font
// library and font registry: at start-up and whenever the folder changes.

#include <QString>

class FontRegistry;
class ShxFontLibrary;

enum class ShxFolderResult {
    Cleared, // no folder set: every SHX font is gone
    Loaded,  // the folder's fonts replaced the old ones
    Missing, // the folder does not exist: nothing changed
};

// Each font is registered with the SHX flag, its own name as display name
// (the file's base name when it names none) and the base name as family.
ShxFolderResult reloadShxFontFolder(const QString &folder, ShxFontLibrary &library,
                                    FontRegistry &registry);
// The same on the program-wide library and registry.
ShxFolderResult reloadShxFontFolder(const QString &folder);
