// The constants this build is stamped with, kept together so a release changes
// only these lines, and the parser that makes version texts comparable.

#include "app/core/appversion.h"
#include "app/core/onlineaddresses.h"
#include "app/core/statictables.h"

#include <QDateTime>
#include <QDebug>
#include <QRegularExpression>
#include <QStringList>

#include <tuple>

namespace {

const char kVersionText[] = "2.0.02";
const char kVersionSuffix[] = "";
const char kBuildHash[] = "c0bf210";
const char kChannelName[] = "Release";
constexpr qint64 kBuildTime = 1752850650;

constexpr int kReleaseChannel = 5;

auto fields(const AppVersion &v)
{
    return std::tie(v.major, v.minor, v.patch, v.channel, v.build);
}

} // namespace

QString appVersionText()
{
    // One process-wide copy, built on first use so that static initialisers
    // of other files may already read it.
    static const QString copy = QString::fromLatin1(kVersionText);
    return copy;
}

QString appVersionSuffix()
{
    return QString::fromLatin1(kVersionSuffix);
}

QString programTitle()
{
    return productName() + QLatin1Char(' ') + appVersionText() + appVersionSuffix();
}

QString appBuildHash()
{
    return QString::fromLatin1(kBuildHash);
}

QString appChannelName()
{
    return QString::fromLatin1(kChannelName);
}

qint64 appBuildTime()
{
    return kBuildTime;
}

QString appBuildDateText()
{
    // toString with a format uses English day names whatever the locale.
    return QDateTime::fromSecsSinceEpoch(kBuildTime)
        .toLocalTime()
        .toString(QStringLiteral("ddd yyyy-MM-dd @ hh:mm"));
}

const QMap<QString, int> &releaseChannels()
{
    static const QMap<QString, int> channels{
        {QStringLiteral("Dev"), 0},  {QStringLiteral("Nightly"), 1}, {QStringLiteral("Alpha"), 2},
        {QStringLiteral("Beta"), 3}, {QStringLiteral("RC"), 4},      {QStringLiteral("Release"), 5},
    };
    return channels;
}

QUrl updateInfoUrl()
{
    const QString path = QStringLiteral("/%1/cv_private/%2.json")
                             .arg(productName(), appChannelName());
    // The server is configuration (onlineaddresses.h); the path under it is fixed.
    return QUrl(onlineAddresses().releaseServer + path);
}

AppVersion::AppVersion(const QString &versionText) : text(versionText)
{
    const QMap<QString, int> &channels = releaseChannels();
    // QMap keys are already in ascending UTF-16 order: Alpha|Beta|Dev|...
    const QString names = channels.keys().join(QLatin1Char('|'));
    // The dots are deliberately unescaped: "1x2y3" reads as 1.2.3.
    const QRegularExpression pattern(QStringLiteral("(\\d+).(\\d+).(\\d+)[-]?\\b(") + names
                                     + QStringLiteral(")?[-]?(\\d*)"));
    if (!pattern.isValid()) {
        qDebug().noquote() << QStringLiteral("Error parsing ") + versionText;
        return;
    }
    const QStringList caps = pattern.match(versionText).capturedTexts();
    auto capture = [&caps](int i, const QString &fallback) {
        return caps.size() > i ? caps.at(i) : fallback;
    };
    const QString zero = QStringLiteral("0");
    major = capture(1, zero).toInt(nullptr, 10);
    minor = capture(2, zero).toInt(nullptr, 10);
    patch = capture(3, zero).toInt(nullptr, 10);
    channel = channels.value(capture(4, QStringLiteral("Release")), kReleaseChannel);
    build = capture(5, zero).toDouble();
    valid = true;
}

AppVersion AppVersion::current()
{
    return AppVersion(appVersionText() + appVersionSuffix());
}

bool AppVersion::operator==(const AppVersion &o) const
{
    return fields(*this) == fields(o);
}

bool AppVersion::operator<(const AppVersion &o) const
{
    return fields(*this) < fields(o);
}

bool AppVersion::operator>(const AppVersion &o) const
{
    return fields(o) < fields(*this);
}
