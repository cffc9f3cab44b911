#pragma once

// What this build is (version, revision, channel, date) and how version texts
// compare, for the title bar, project files, the log and the support data.

#include <QMap>
#include <QString>
#include <QUrl>

#include <cstdint>

// Build constants.
QString appVersionText();   // "2.0.02"
QString appVersionSuffix(); // empty for a release build
// "Vantor 2.0.02": product name, version text and suffix.
QString programTitle();
QString appBuildHash();     // short source revision, empty when unknown
QString appChannelName();   // "Release"
// The build's date, shown in the support data.
qint64 appBuildTime();      // seconds since 1970-01-01 00:00 UTC
QString appBuildDateText(); // local time, "ddd yyyy-MM-dd @ hh:mm"

// Release channel name to number; a higher number is a more final channel.
const QMap<QString, int> &releaseChannels();

// Where the update check downloads this product's release information, on
// the release server of onlineAddresses().
QUrl updateInfoUrl();

// A parsed, comparable version text such as "1.9.05-Beta-3".
struct AppVersion
{
    QString text;
    int32_t major = 0;
    int32_t minor = 0;
    int32_t patch = 0;
    int32_t channel = 5;
    double build = 0.0;
    bool valid = false;

    AppVersion() = default;
    explicit AppVersion(const QString &versionText);

    static AppVersion current();

    // Compare the numbers, channel and build only; text and valid are ignored.
    bool operator==(const AppVersion &o) const;
    bool operator<(const AppVersion &o) const;
    bool operator>(const AppVersion &o) const;
};
