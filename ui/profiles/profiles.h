#pragma once

// Stand-ins for the settings-profile service until it lands: the active
// profile and the profile calls start-up makes.

#include <QString>
#include <QVariantMap>

// The active settings profile, one program-wide record.
struct ActiveProfile {
    QString key;
    QString displayName;
    QString iconName;
    bool isDefault = false;
};
ActiveProfile &activeProfile();

// Fills the record with the default profile; false when the profile
// configuration cannot be read.
bool resolveActiveProfile(ActiveProfile &profile);

// Reads "profiles.json" of the configuration folder. A missing file gives an
// empty configuration.
bool loadProfilesConfig(QVariantMap &config, QString &error);

// The profile manager at start-up; true when this process must end.
bool execProfileManager(bool atStartup);

// Offers to copy release preferences into a pre-release build; nothing in
// the Release channel.
void checkPreferencesTransfer();
