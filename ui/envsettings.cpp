// Writes the default env.json on first start and reads it back; start-up sets
// the result before the application object exists, so Qt sees the variables.

#include "ui/envsettings.h"

#include "app/core/settingsfolders.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

EnvSettings::EnvSettings()
{
    const QMap<QString, QString> defaults = {
        {QStringLiteral("QT_ENABLE_HIGHDPI_SCALING"), QStringLiteral("0")},
        {QStringLiteral("QT_SCALE_FACTOR_ROUNDING_POLICY"), QStringLiteral("Passthrough")},
        {QStringLiteral("QT_AUTO_SCREEN_SCALE_FACTOR"), QStringLiteral("0")},
        {QStringLiteral("QT_SCREEN_SCALE_FACTORS"), QStringLiteral("1")},
    };
    m_values = defaults;
    const QString folder = homeDotFolder();
    m_path = folder + QStringLiteral("/env.json");

    if (!QFile::exists(m_path)) {
        QDir().mkpath(folder);
        QJsonObject o;
        for (auto it = defaults.begin(); it != defaults.end(); ++it)
            o.insert(it.key(), it.value());
        QSaveFile out(m_path);
        if (out.open(QIODevice::WriteOnly)) {
            out.write(QJsonDocument(o).toJson());
            out.commit();
        }
    }

    QFile in(m_path);
    if (!in.open(QIODevice::ReadOnly))
        return;
    const QJsonDocument doc = QJsonDocument::fromJson(in.readAll());
    if (!doc.isObject())
        return;
    // The file is the active map; a damaged file leaves the defaults.
    m_values.clear();
    const QJsonObject o = doc.object();
    for (auto it = o.begin(); it != o.end(); ++it)
        if (it.value().isString())
            m_values.insert(it.key(), it.value().toString());
}

void EnvSettings::apply() const
{
    for (auto it = m_values.begin(); it != m_values.end(); ++it)
        qputenv(it.key().toLatin1().constData(), it.value().toLatin1());
}
