// Builds and unpacks the support data report; credential-like preference
// values are masked so a report can be passed on as it is.

#include "app/program/supportdata.h"

#include "app/core/appversion.h"

#include <QDebug>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QScreen>
#include <QSysInfo>

namespace {

QString g_supportData;

bool isCredentialKey(const QString &key)
{
    static const QRegularExpression re(
        QStringLiteral("password|passwd|passphrase|secret|token|api_?key|credential"),
        QRegularExpression::CaseInsensitiveOption);
    return re.match(key).hasMatch();
}

QJsonValue maskValue(const QJsonValue &v);

QJsonArray maskArray(const QJsonArray &a)
{
    QJsonArray out;
    for (const QJsonValue &v : a)
        out.append(maskValue(v));
    return out;
}

QJsonValue maskValue(const QJsonValue &v)
{
    if (v.isObject())
        return maskCredentials(v.toObject());
    if (v.isArray())
        return maskArray(v.toArray());
    return v;
}

} // namespace

QJsonObject maskCredentials(const QJsonObject &prefs)
{
    QJsonObject out;
    for (auto it = prefs.begin(); it != prefs.end(); ++it) {
        const QJsonValue v = it.value();
        if (isCredentialKey(it.key()) && !v.isObject() && !v.isArray() && !v.isNull()
            && !v.isBool() && !(v.isString() && v.toString().isEmpty()))
            out.insert(it.key(), QStringLiteral("********"));
        else
            out.insert(it.key(), maskValue(v));
    }
    return out;
}

QString buildSupportData(const QString &versionText, const QJsonObject &prefs)
{
    QJsonObject build;
    build.insert(QStringLiteral("version"), versionText);
    build.insert(QStringLiteral("build_hash"), appBuildHash());
    build.insert(QStringLiteral("date"), appBuildDateText());
    build.insert(QStringLiteral("build_type"), appChannelName());

    QJsonArray screens;
    for (const QScreen *screen : QGuiApplication::screens()) {
        const QRect g = screen->geometry();
        QJsonObject s;
        s.insert(QStringLiteral("PosX"), g.x());
        s.insert(QStringLiteral("PosY"), g.y());
        s.insert(QStringLiteral("SizeX"), g.width());
        s.insert(QStringLiteral("SizeY"), g.height());
        screens.append(s);
    }
    QJsonObject system;
    system.insert(QStringLiteral("build_arch"), QSysInfo::buildCpuArchitecture());
    system.insert(QStringLiteral("arch"), QSysInfo::currentCpuArchitecture());
    system.insert(QStringLiteral("kernel"), QSysInfo::kernelType());
    system.insert(QStringLiteral("kernel_version"), QSysInfo::kernelVersion());
    system.insert(QStringLiteral("name"), QSysInfo::prettyProductName());
    system.insert(QStringLiteral("type"), QSysInfo::productType());
    system.insert(QStringLiteral("os_version"), QSysInfo::productVersion());
    system.insert(QStringLiteral("screens"), screens);

    QJsonObject top;
    top.insert(QStringLiteral("build"), build);
    top.insert(QStringLiteral("prefs"), maskCredentials(prefs));
    top.insert(QStringLiteral("system"), system);

    const QByteArray json = QJsonDocument(top).toJson(QJsonDocument::Compact);
    return QString::fromLatin1(qCompress(json).toBase64());
}

QString supportDataText()
{
    return g_supportData;
}

void setSupportDataText(const QString &text)
{
    g_supportData = text;
}
