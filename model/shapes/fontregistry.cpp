// Font lookup by lower-cased family, system fonts before SHX ones, and the
// flag changes that keep the display list in step with the maps.

#include "model/shapes/fontregistry.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>

#include <algorithm>

// Keeps each font in a map keyed by lower-cased family and as a copy in the display list, and
// updates the two together. A full load clears the system part, adds the entries one by one and
// sorts at the end. Adding, clearing and sorting each drop m_systemCurrent, so refillSystemFonts
// can set it only as its last step. While it holds, an unchanged family list costs just a pass
// over the flags.
void FontRegistry::addFont(const FontEntry &entry)
{
    m_systemCurrent = false;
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
    // QFontInfo needs a QGuiApplication, so without one an unregistered name gets the default
    // entry.
    if (hasSystemFont(name) || !qGuiApp)
        return systemFont(name);
    // QFontInfo asks fontconfig which installed family stands in.
    const QString family = QFontInfo(QFont(name)).family();
    // The substitute is looked up again so that a registered family comes back with its flags.
    if (hasSystemFont(family))
        return systemFont(family);
    return systemFontEntry(family);
}

FontEntry FontRegistry::fontOrStandIn(const QString &name) const
{
    // A registered SHX font has to be caught here, since renderedSystemFont looks at system fonts
    // alone and would substitute another family for it.
    return contains(name) ? findFont(name) : renderedSystemFont(name);
}

void FontRegistry::loadSystemFonts()
{
    if (!qGuiApp) {
        clearSystemFonts();
        return;
    }
    // The empty function means that no entry gets the Hidden mark.
    refillSystemFonts(QFontDatabase::families(), {});
}

void FontRegistry::refillSystemFonts(const QStringList &families,
                                     const std::function<bool(const FontEntry &)> &hidden)
{
    // A system entry's flags as a new entry of its family gets them. The
    // hidden test sees an entry of that family and kind; one is reused, as
    // every new one would ask the application for its font.
    FontEntry asked;
    const auto flagsOf = [&hidden, &asked](const QString &family) {
        // The flags are made from the name and the hidden test alone. Favourite is not among them,
        // so it has to be set again after a refill.
        uint32_t flags = family.startsWith(QLatin1String("SLF-")) ? FontEntry::SingleLineSystem : 0;
        if (hidden) {
            asked.family = family;
            asked.flags = flags;
            if (hidden(asked))
                flags |= FontEntry::Hidden;
        }
        return flags;
    };
    if (m_systemCurrent && families == m_systemFamilies) {
        // The map entry of a system font carries the flags its list entry
        // does: only a changed one is looked up, and written only then, as a
        // write detaches a shared copy.
        for (qsizetype i = 0; i < fonts.size(); ++i) {
            const FontEntry &e = std::as_const(fonts)[i];
            if (e.isShx())
                continue;
            const uint32_t flags = flagsOf(e.family);
            if (flags == e.flags)
                continue;
            // The key is taken before the write, because fonts[i] may detach the list and leave e
            // referring to the old storage.
            const QString key = e.family.toLower();
            fonts[i].flags = flags;
            const auto it = systemFonts.find(key);
            if (it != systemFonts.end())
                it->flags = flags;
        }
        return;
    }
    clearSystemFonts();
    for (const QString &family : families) {
        if (QFontDatabase::isPrivateFamily(family) || !QFontDatabase::isSmoothlyScalable(family))
            continue;
        FontEntry entry = systemFontEntry(family);
        entry.flags = flagsOf(family);
        addFont(entry);
    }
    sortFonts();
    // The list is stored as passed in, with the families skipped above, since the next call
    // compares it with another unfiltered list.
    m_systemFamilies = families;
    m_systemCurrent = true;
}

void FontRegistry::clearShxFonts()
{
    // The mark is dropped although the system map stays, because fonts is rebuilt here; the next
    // refill then rebuilds and sorts it in full.
    m_systemCurrent = false;
    fonts.clear();
    shxFonts.clear();
    for (const FontEntry &e : std::as_const(systemFonts))
        fonts.append(e);
}

void FontRegistry::clearSystemFonts()
{
    m_systemCurrent = false;
    fonts.clear();
    systemFonts.clear();
    for (const FontEntry &e : std::as_const(shxFonts))
        fonts.append(e);
}

void FontRegistry::sortFonts()
{
    m_systemCurrent = false;
    // A system font and an SHX font of the same family compare equal, so either may come first.
    std::sort(fonts.begin(), fonts.end(), [](const FontEntry &a, const FontEntry &b) {
        return QString::compare(a.family, b.family, Qt::CaseInsensitive) < 0;
    });
}

// Writes the bit to the map entry and to its copy in fonts, as neither follows the other. A family
// missing from the chosen map changes nothing. m_systemCurrent is left as it is, because
// refillSystemFonts compares the flags anew anyway.
void FontRegistry::changeFlag(const QString &family, bool isShx, uint32_t bit, bool set)
{
    QMap<QString, FontEntry> &map = isShx ? shxFonts : systemFonts;
    const auto it = map.find(family.toLower());
    if (it == map.end())
        return;
    // Only the given bit moves: flags of 4 become 132 when Favourite (128) is set, and 4 again
    // when it is cleared.
    auto apply = [&](FontEntry &e) {
        if (set)
            e.flags |= bit;
        else
            e.flags &= ~bit;
    };
    apply(it.value());
    for (FontEntry &e : fonts) {
        // The kind is compared as well as the name, since both kinds may hold the same family.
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
