#pragma once

// The per-user locations of the platform the settings and document folders
// are built on, and the desktop (the crash log).

#include <QString>

// The writable per-user configuration location of the application
// ("~/.config/<application>"), the home folder's ".config/Vantor" when the
// platform gives none.
QString configurationLocation();

// The writable documents location as the platform gives it.
QString documentsLocation();

// The user's desktop folder, or the home folder when there is none.
QString desktopFolder();
