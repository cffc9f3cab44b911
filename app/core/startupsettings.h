#pragma once

// The start-up record "startup.ini" in the settings folder: what the entry
// needs before the single-instance test, apart from "prefs.ini" since it is
// read before the preferences are.

#include <QString>

struct StartupSettings {
    bool reuseSingleInstance = true; // "ReuseSingleInstance"
    QString vendorKey;               // "VendorKey": selects a partner logo on the splash
};

QString startupSettingsPath(const QString &settingsFolder);
bool startupSettingsExist(const QString &settingsFolder);
// Missing keys keep the defaults above.
StartupSettings readStartupSettings(const QString &settingsFolder);
// Sets the flag in the record, keeping its other keys. The record is
// written whole to a temporary file and renamed over the old one, so a
// failed write (false) keeps the old record.
bool writeReuseSingleInstance(const QString &settingsFolder, bool reuse);
