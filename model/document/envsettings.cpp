// The environment settings file. Only the four variable names are read from
// it; anything else in the file is dropped by the next save.

#include "model/document/envsettings.h"

#include "app/core/asidefile.h"
#include "app/core/atomicfile.h"
#include "app/core/settingsfolders.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace {

constexpr auto kHighDpi = "QT_ENABLE_HIGHDPI_SCALING"_L1;
constexpr auto kRounding = "QT_SCALE_FACTOR_ROUNDING_POLICY"_L1;
constexpr auto kAutoFactor = "QT_AUTO_SCREEN_SCALE_FACTOR"_L1;
constexpr auto kFactors = "QT_SCREEN_SCALE_FACTORS"_L1;

} // namespace

EnvSettings::EnvSettings()
    : m_defaults{
          {kHighDpi, u"0"_s},
          {kRounding, u"Passthrough"_s},
          {kAutoFactor, u"0"_s},
          {kFactors, u"1"_s},
      }
{
    const QString folder = homeDotFolder();
    m_path = folder + "/env.json"_L1;
    if (!QFile::exists(m_path)) {
        QDir().mkpath(folder);
        writeFile(m_defaults);
    }
    load();
}

void EnvSettings::load()
{
    QFile in(m_path);
    // A folder in the file's place is no file of the user's to keep.
    const bool isFile = QFileInfo(m_path).isFile();
    m_unreadable = isFile;
    if (!in.open(QIODevice::ReadOnly)) {
        qDebug() << "Unable to open environment variable file for reading.";
        return;
    }
    const QJsonDocument document = QJsonDocument::fromJson(in.readAll());
    m_unreadable = isFile && !document.isObject();
    const QJsonObject o = document.object();
    for (auto it = o.begin(); it != o.end(); ++it) {
        if (m_defaults.contains(it.key()))
            m_values.insert(it.key(), it.value().isString() ? it.value().toString() : QString());
    }
    for (auto it = m_defaults.cbegin(); it != m_defaults.cend(); ++it) {
        if (!m_values.contains(it.key()))
            m_values.insert(it.key(), it.value());
    }
}

bool EnvSettings::writeFile(const QMap<QString, QString> &values) const
{
    QJsonObject o;
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        o.insert(it.key(), it.value());
    QString reason;
    if (!writeFileAtomically(m_path, QJsonDocument(o).toJson(QJsonDocument::Indented), &reason)) {
        qDebug() << "Unable to open environment variable file for writing." << reason;
        return false;
    }
    return true;
}

bool EnvSettings::save()
{
    // Written over, a file that did not read would lose the user's values
    // for good: it goes aside first, and nothing is written when it cannot.
    if (m_unreadable) {
        m_keptAs = keepAsideCopy(m_path);
        if (m_keptAs.isEmpty())
            return false;
        m_unreadable = false;
    }
    return writeFile(m_values);
}

void EnvSettings::apply() const
{
    for (auto it = m_values.cbegin(); it != m_values.cend(); ++it)
        qputenv(it.key().toLatin1().constData(), it.value().toLatin1());
}

bool EnvSettings::highDpiScaling() const
{
    const auto it = m_values.constFind(kHighDpi);
    return it != m_values.cend() && it.value() == "1"_L1;
}

bool EnvSettings::scaleFactorRounding() const
{
    const auto it = m_values.constFind(kRounding);
    return it != m_values.cend() && it.value() == "Round"_L1;
}

void EnvSettings::setHighDpiScaling(bool on)
{
    m_values.insert(kHighDpi, on ? u"1"_s : u"0"_s);
    m_values.insert(kAutoFactor, on ? u"1"_s : u"0"_s);
    m_values.insert(kFactors, u"1"_s);
}

void EnvSettings::setScaleFactorRounding(bool on)
{
    m_values.insert(kRounding, on ? u"Round"_s : u"Passthrough"_s);
}
