#pragma once

// The per-user folders the program writes to or reads from: documents (the
// debug log), desktop (the crash log), settings, and the env.json folder.

#include <QString>
#include <QStringList>

// The writable documents folder; an "<untitled>" segment is replaced by the
// product name.
QString defaultDocumentsFolder();

// The user's desktop folder, or the home folder when there is none.
QString desktopFolder();

// The settings folder: the value after "--prefsdir", else VT_SETTINGSFOLDER,
// else the per-user configuration folder of the product.
QString settingsRootFolder(const QStringList &arguments);
// The same for the running application's arguments.
QString settingsRootFolder();

// The folder that holds "env.json": a dot and the product name in the home folder.
QString envSettingsFolder();
