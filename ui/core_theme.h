#pragma once

// Stand-ins for the theme record and the style-sheet registry until the
// theming service lands, and the lookup of the theme file start-up applies.

#include <QJsonObject>
#include <QString>

// Reads a theme document and remembers its name and colour scheme.
class Core_Theme
{
public:
    Core_Theme() = default;

    // False for an empty path or a file that is missing or not a JSON object.
    bool loadFile(const QString &path);
    // The built-in dark or light theme.
    bool loadDefault(bool dark);
    void apply();
    bool isApplied() const { return m_applied; }
    void setName(const QString &name);
    QString name() const { return m_name; }
    // 0 light, 1 dark.
    int colorScheme() const { return m_colorScheme; }

private:
    QJsonObject m_theme;
    QString m_name;
    int m_colorScheme = 0;
    bool m_applied = false;
};

// Remembers the theme it styles with.
class StyleSheets
{
public:
    void setTheme(Core_Theme *theme) { m_theme = theme; }
    Core_Theme *theme() const { return m_theme; }

private:
    Core_Theme *m_theme = nullptr;
};

// The theme file named by "themes/theme.ini" in the settings folder; empty
// when there is none (a theme.ini that names no existing file is removed).
QString currentThemeFile(const QString &settingsFolder);
