// Resolving the style-sheet templates: workspace colours, then palette
// colours of the Active group, then font sizes.

#include "ui/theme/stylesheets.h"

#include "ui/theme/core_theme.h"

#include <QColor>

namespace {

// Turns style-sheet templates into finished sheets for the bound theme and caches them by name. A
// request compares the theme's content hash with the one noted at the last build or binding, and
// rebuilds when they differ or nothing is cached. A rebuild makes the font fragments first,
// because resolving the templates reads them. The theme is only pointed to, so it must outlive its
// binding.
QString rgbaText(const QColor &c)
{
    return QStringLiteral("rgba( %1, %2, %3, %4 )").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
}

QString placeholder(const QString &name)
{
    return QLatin1Char('$') + name + QLatin1Char('$');
}

} // namespace

void StyleSheets::setTheme(Core_Theme *theme)
{
    m_theme = theme;
    m_builtHash = 0;
    if (!theme)
        return;
    if (!theme->isHashValid())
        theme->updateHash();
    m_builtHash = theme->hash();
}

QString StyleSheets::get(const QString &name)
{
    if (!m_theme)
        return QString();
    // Skipped while nothing is cached, because the rebuild that follows refreshes the hash itself.
    if (!m_resolved.isEmpty() && !m_theme->isHashValid())
        m_theme->updateHash();
    if (m_resolved.isEmpty() || m_builtHash != m_theme->hash())
        rebuild();
    return m_resolved[name];
}

void StyleSheets::setBaseFontSize(float size)
{
    if (size < kMinimumBaseFontSize)
        size = kFallbackBaseFontSize;
    const float previous = m_baseFontSize;
    m_baseFontSize = size;
    // Without a theme the rebuild returns at once; the stored size is used by the next one that
    // has a theme.
    if (size != previous)
        rebuild();
}

void StyleSheets::rebuild()
{
    if (!m_theme)
        return;
    if (m_templates.isEmpty())
        m_templates = styleSheetTemplates();

    m_builtFontSize = m_baseFontSize;
    m_fontStyles.clear();
    m_fontStyles.insert(QStringLiteral("Normal"), QString());
    const struct
    {
        const char *name;
        float factor;
        bool bold;
    } sizes[] = {
        {"Title", 2.5f, true}, {"H1", 2.0f, true}, {"H2", 1.75f, true},
        {"H3", 1.5f, true},    {"H4", 1.2f, true}, {"H5", 1.1f, false},
    };
    for (const auto &s : sizes) {
        // Multiplied in single precision, as the size is kept.
        const float px = m_builtFontSize * s.factor;
        // With a base size of 12, H3 gives "font-size: 18px; font-weight: bold;" and H5
        // "font-size: 13.2px;".
        const QString fragment = s.bold ? QStringLiteral("font-size: %1px; font-weight: bold;")
                                        : QStringLiteral("font-size: %1px;");
        m_fontStyles.insert(QString::fromLatin1(s.name), fragment.arg(QString::number(double(px), 'g', 6)));
    }

    m_resolved.clear();
    for (auto it = m_templates.cbegin(); it != m_templates.cend(); ++it)
        m_resolved.insert(it.key(), resolve(it.value()));

    if (!m_theme->isHashValid())
        m_theme->updateHash();
    m_builtHash = m_theme->hash();
}

// Names match only between their dollar signs, so "$Window$" leaves "$WindowText$" alone. Each
// pass is skipped once no dollar sign is left, and a placeholder no table knows stays in the text.
QString StyleSheets::resolve(const QString &source) const
{
    const QChar dollar = QLatin1Char('$');
    QString text = source;
    if (text.contains(dollar))
        for (int i = 0; i < kWorkspaceRoleCount; ++i)
            text.replace(placeholder(workspaceRoleNames()[size_t(i)]), rgbaText(m_theme->workspaceColor(i)));
    if (text.contains(dollar))
        for (int i = 0; i < kPaletteRoleCount; ++i)
            text.replace(placeholder(paletteRoleNames()[size_t(i)]),
                         rgbaText(m_theme->paletteColor(i, QPalette::Active)));
    if (text.contains(dollar))
        for (auto it = m_fontStyles.cbegin(); it != m_fontStyles.cend(); ++it)
            text.replace(placeholder(it.key()), QLatin1Char(' ') + it.value() + QLatin1Char(' '));
    return text;
}
