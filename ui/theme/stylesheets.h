#pragma once

// The program's named widget style sheets: templates with placeholders for
// theme colours ("$InfoFill$", "$Window$") and font sizes ("$H3$"), resolved
// against the bound theme on demand and rebuilt when the theme's content
// hash or the base font size changes.

#include <QMap>
#include <QString>

class Core_Theme;

// The eighteen templates, by name.
const QMap<QString, QString> &styleSheetTemplates();

class StyleSheets
{
public:
    // The base font size stands in for sizes below it.
    static constexpr float kMinimumBaseFontSize = 7.0f;
    static constexpr float kFallbackBaseFontSize = 12.0f;

    StyleSheets() = default;

    // Binds the theme (not owned); resolves nothing yet.
    void setTheme(Core_Theme *theme);
    Core_Theme *theme() const { return m_theme; }

    // The resolved sheet of that name, empty without a theme. An unknown
    // name answers empty and is kept as an empty entry until the next
    // rebuild.
    QString get(const QString &name);

    // The user interface's font size in pixels; below 7 it becomes 12.
    // Rebuilds when the value changes.
    void setBaseFontSize(float size);
    float baseFontSize() const { return m_baseFontSize; }

    // Resolves every template against the bound theme.
    void rebuild();

    // The sheets and the font fragments of the last rebuild, by name.
    const QMap<QString, QString> &resolvedSheets() const { return m_resolved; }
    const QMap<QString, QString> &fontStyles() const { return m_fontStyles; }

private:
    QString resolve(const QString &text) const;

    QMap<QString, QString> m_templates;
    QMap<QString, QString> m_resolved;
    QMap<QString, QString> m_fontStyles;
    Core_Theme *m_theme = nullptr;
    quint64 m_builtHash = 0;
    float m_baseFontSize = kMinimumBaseFontSize;
    float m_builtFontSize = 0.0f;
};
