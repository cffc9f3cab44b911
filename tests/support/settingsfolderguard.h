#pragma once

#include "app/core/appstate.h"

#include <QString>

// The settings folder the folder functions answer for one scope: the cache
// in AppState is set (it is filled once per process otherwise) and put back.
struct ScopedSettingsFolder
{
    explicit ScopedSettingsFolder(const QString &folder) : before(appState().settingsFolder)
    {
        appState().settingsFolder = folder;
    }
    ~ScopedSettingsFolder() { appState().settingsFolder = before; }
    ScopedSettingsFolder(const ScopedSettingsFolder &) = delete;
    ScopedSettingsFolder &operator=(const ScopedSettingsFolder &) = delete;
    QString before;
};
