// Theme loading for start-up: a theme file or the built-in light or dark one,
// and the settings folder's theme.ini choice (removed once it goes stale).

#include "ui/core_theme.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>

// The members are assigned after the last check, so a failed load leaves the previous theme, name
// and scheme in place.
bool Core_Theme::loadFile(const QString &path)
{
    if (path.isEmpty())
        return false;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QJsonDocument doc = QJsonDocument::fromJson(f.readAll());
    // Text that fails to parse gives a null document, so this one test also covers broken JSON.
    if (!doc.isObject())
        return false;
    m_theme = doc.object();
    m_name = m_theme.value(QStringLiteral("name")).toString();
    // Anything but the number 1 counts as light: a missing key, a 2 or a string all give 0.
    m_colorScheme = m_theme.value(QStringLiteral("colorScheme")).toInt() == 1 ? 1 : 0;
    return true;
}

bool Core_Theme::loadDefault(bool dark)
{
    return loadFile(dark ? QStringLiteral(":/res/themes/default_dark.json")
                         : QStringLiteral(":/res/themes/default_light.json"));
}

void Core_Theme::apply()
{
    m_applied = true;
}

void Core_Theme::setName(const QString &name)
{
    // Overrides the name read from the file until the next successful load; the loaded JSON keeps
    // its own.
    m_name = name;
}

QString currentThemeFile(const QString &settingsFolder)
{
    const QString themes = settingsFolder + QStringLiteral("/themes");
    QDir().mkpath(themes);
    QFile ini(themes + QStringLiteral("/theme.ini"));
    if (!ini.open(QIODevice::ReadOnly))
        return {};
    const QString content = QString::fromUtf8(ini.readAll());
    ini.close();
    // The whole content is taken as the path, untrimmed, so even a single trailing line break
    // makes the file count as stale.
    if (content.contains(QLatin1Char('\n')) || content.isEmpty() || !QFile::exists(content)) {
        ini.remove();
        return {};
    }
    return content;
}
