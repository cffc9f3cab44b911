#pragma once

// One colour theme: name and flags, the widget palette, the icon colours
// and the workspace's colour tables, read from a theme document (JSON),
// applied to the running application, and summed up in a 64-bit content
// hash by which the style sheets notice a change.

#include "ui/theme/icontheme.h"
#include "ui/theme/themenames.h"

#include <QByteArray>
#include <QColor>
#include <QPalette>
#include <QString>

#include <array>

class StyleSheets;

class Core_Theme
{
public:
    // Classic Light. The scheme of the system is not asked for here: the
    // instance may be built before the application object, and start-up
    // picks the built-in theme by the scheme afterwards.
    Core_Theme();
    // The document at path, or Classic Light when it does not load.
    explicit Core_Theme(const QString &path);

    static QString lightResource() { return QStringLiteral(":/res/themes/classic_light.json"); }
    static QString darkResource() { return QStringLiteral(":/res/themes/classic_dark.json"); }

    // False for an empty path or a file that is missing, unreadable or no
    // valid theme document.
    bool loadFromFile(const QString &path);
    bool loadBuiltIn(bool dark);
    // Reads one document. The header fields are taken as they are read, so
    // a document that fails later leaves them changed; the palette, icon
    // colours and colour tables change only when the whole document reads.
    bool _deserializeTheme(const QByteArray &bytes);

    // Refreshes the hash and makes the palette the application's.
    void apply();
    // The content hash (name, version, scheme and every colour); marks the
    // hash valid but does not store it.
    quint64 computeHash();
    // hash = computeHash().
    void updateHash();

    // Keeps the name's letters, digits and "_-.()" and trims spaces and full
    // stops from both ends; an empty text changes nothing.
    void setName(const QString &text);
    static QString sanitizeName(const QString &text);

    QString name() const { return m_name; }
    QString description() const { return m_description; }
    qint32 version() const { return m_version; }
    // 0 light, 1 dark.
    qint32 colorScheme() const { return m_colorScheme; }
    bool isReadOnly() const { return m_readOnly; }
    bool isFlatStyle() const { return m_flatStyle; }
    bool isLoaded() const { return m_loaded; }
    bool isApplied() const { return m_applied; }
    bool isHashValid() const { return m_hashValid; }
    quint64 hash() const { return m_hash; }

    const QPalette &palette() const { return m_palette; }
    // Role 0-20 and group 0-2 (Qt's order); an invalid colour out of range.
    QColor paletteColor(int role, int group) const;
    const IconTheme &iconColors() const { return m_iconColors; }
    // Index 0-66; an invalid colour out of range.
    QColor workspaceColor(int index) const;
    const std::array<QColor, kThemeLayerCount> &layerColors() const { return m_layerColors; }
    const std::array<QColor, kThemeLayerCount> &layerTextColors() const { return m_layerTextColors; }

    // The reader's step-by-step diagnostics on the debug log; off unless a
    // diagnosis asks for them.
    void setVerbose(bool on) { m_verbose = on; }

private:
    void initialise();
    void diagnose(const QString &line) const;

    bool m_verbose = false;
    qint32 m_version = 1;
    QString m_name;
    QString m_description;
    bool m_loaded = false;
    bool m_readOnly = false;
    bool m_flatStyle = false;
    bool m_applied = false;
    bool m_hashValid = false;
    quint64 m_hash = 0;
    QPalette m_palette;
    IconTheme m_iconColors;
    qint32 m_colorScheme = 0;
    std::array<QColor, kWorkspaceRoleCount> m_workspaceColors{};
    std::array<QColor, kThemeLayerCount> m_layerColors{};
    std::array<QColor, kThemeLayerCount> m_layerTextColors{};
};

// Start-up's theme, once the application object and its "fusion" style
// exist: the document theme.ini names, when it loads; otherwise the built-in
// theme of the system's scheme (dark unless reported light), named
// "System". Then the style sheets are bound to it.
void applyStartupTheme(Core_Theme &theme, StyleSheets &styleSheets, bool systemDark);

// Hands the preferences' theme list its readers: the name of a theme
// document and that of the program's theme (AppState::theme) while applied.
void installThemeListReaders();
