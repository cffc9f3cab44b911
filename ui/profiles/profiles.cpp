// The default profile record and the read of profiles.json; the profile
// manager and the preferences transfer do nothing until the service lands.

#include "ui/profiles.h"

#include "app/core/settingsfolders.h"
#include "app/core/statictables.h"

#include <QDebug>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

ActiveProfile &activeProfile()
{
    static ActiveProfile profile;
    return profile;
}

bool loadProfilesConfig(QVariantMap &config, QString &error)
{
    config.clear();
    QFile f(profilesJsonPath());
    if (!f.exists())
        return true;
    if (!f.open(QIODevice::ReadOnly)) {
        error = f.errorString();
        return false;
    }
    const QJsonDocument doc = QJsonDocument::fromJson(f.readAll());
    if (!doc.isObject()) {
        error = QStringLiteral("Profile config is malformed");
        return false;
    }
    config = doc.object().toVariantMap();
    return true;
}

bool resolveActiveProfile(ActiveProfile &profile)
{
    profile.key = defaultProfileKey();
    profile.displayName = defaultProfileName();
    profile.iconName = defaultProfileIcon();
    profile.isDefault = true;
    QVariantMap config;
    QString error;
    if (!loadProfilesConfig(config, error)) {
        qDebug() << "Error loading profiles:";
        qDebug() << error;
        return false;
    }
    qDebug() << "Using the core prefs dir";
    return true;
}

bool execProfileManager(bool atStartup)
{
    (void)atStartup;
    return false;
}

void checkPreferencesTransfer()
{
}
