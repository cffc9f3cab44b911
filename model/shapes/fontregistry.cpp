// Font lookup by lower-cased family, system fonts before SHX ones, and the
// flag changes that keep the display list in step with the maps.

#include "model/shapes/fontregistry.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>

#include <algorithm>

void FontRegistry::addFont(const FontEntry &entry)
{
    const QString key = entry.family.toLower();
    if (entry.isShx())
        shxFonts[key] = entry;
    else
        systemFonts[key] = entry;
    fonts.append(entry);
}

FontEntry FontRegistry::findFont(const QString &name) const
{
    const QString key = name.toLower();
    const auto sys = systemFonts.constFind(key);
    if (sys != systemFonts.cend())
        return sys.value();
    return shxFonts.value(key);
}

FontEntry FontRegistry::systemFont(const QString &name) const
{
    return systemFonts.value(name.toLower());
}

FontEntry FontRegistry::shxFont(const QString &name) const
{
    return shxFonts.value(name.toLower());
}

bool FontRegistry::contains(const QString &name) const
{
    return hasSystemFont(name) || hasShxFont(name);
}

bool FontRegistry::hasSystemFont(const QString &name) const
{
    return systemFonts.contains(name.toLower());
}

bool FontRegistry::hasShxFont(const QString &name) const
{
    return shxFonts.contains(name.toLower());
}

FontEntry FontRegistry::systemFontEntry(const QString &family)
{
    FontEntry entry;
    entry.family = entry.displayName = family;
    entry.font = QFont(family);
    if (family.startsWith(QLatin1String("SLF-")))
        entry.flags = FontEntry::SingleLineSystem;
    return entry;
}

FontEntry FontRegistry::renderedSystemFont(const QString &name) const
{
    if (hasSystemFont(name) || !qGuiApp)
        return systemFont(name);
    // QFontInfo asks fontconfig which installed family stands in.
    const QString family = QFontInfo(QFont(name)).family();
    if (hasSystemFont(family))
        return systemFont(family);
    return systemFontEntry(family);
}

FontEntry FontRegistry::fontOrStandIn(const QString &name) const
{
    return contains(name) ? findFont(name) : renderedSystemFont(name);
}

void FontRegistry::loadSystemFonts()
{
    clearSystemFonts();
    if (!qGuiApp)
        return;
    for (const QString &family : QFontDatabase::families()) {
        if (QFontDatabase::isPrivateFamily(family) || !QFontDatabase::isSmoothlyScalable(family))
            continue;
        addFont(systemFontEntry(family));
    }
    sortFonts();
}

void FontRegistry::clearShxFonts()
{
    fonts.clear();
    shxFonts.clear();
    for (const FontEntry &e : std::as_const(systemFonts))
        fonts.append(e);
}

void FontRegistry::clearSystemFonts()
{
    fonts.clear();
    systemFonts.clear();
    for (const FontEntry &e : std::as_const(shxFonts))
        fonts.append(e);
}

void FontRegistry::sortFonts()
{
    std::sort(fonts.begin(), fonts.end(), [](const FontEntry &a, const FontEntry &b) {
        return QString::compare(a.family, b.family, Qt::CaseInsensitive) < 0;
    });
}

void FontRegistry::changeFlag(const QString &family, bool isShx, uint32_t bit, bool set)
{
    QMap<QString, FontEntry> &map = isShx ? shxFonts : systemFonts;
    const auto it = map.find(family.toLower());
    if (it == map.end())
        return;
    auto apply = [&](FontEntry &e) {
        if (set)
            e.flags |= bit;
        else
            e.flags &= ~bit;
    };
    apply(it.value());
    for (FontEntry &e : fonts) {
        if (e.isShx() == isShx && QString::compare(e.family, family, Qt::CaseInsensitive) == 0) {
            apply(e);
            break;
        }
    }
}

void FontRegistry::addFavorite(const QString &family, bool isShx)
{
    changeFlag(family, isShx, FontEntry::Favourite, true);
}

void FontRegistry::removeFavorite(const QString &family, bool isShx)
{
    changeFlag(family, isShx, FontEntry::Favourite, false);
}

void FontRegistry::setFontHidden(const QString &family, bool isShx)
{
    changeFlag(family, isShx, FontEntry::Hidden, true);
}

void FontRegistry::clearFontHidden(const QString &family, bool isShx)
{
    changeFlag(family, isShx, FontEntry::Hidden, false);
}
