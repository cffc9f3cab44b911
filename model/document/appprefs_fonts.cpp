// The preferences' three font lists: favourites and hidden fonts kept in
// family order without regard to case, the three most recent newest first.
// Entries keep only a family and the flags; bit 2 (SHX) tells two fonts of
// one family apart.

#include "model/document/appprefs.h"

#include <QGuiApplication>

#include <algorithm>

namespace {

bool sameFont(const FontEntry &a, const FontEntry &b)
{
    return a.family == b.family && a.isShx() == b.isShx();
}

bool holdsFont(const QList<FontEntry> &list, const FontEntry &font)
{
    return std::any_of(list.cbegin(), list.cend(), [&](const FontEntry &f) { return sameFont(f, font); });
}

FontEntry listEntry(const FontEntry &font)
{
    FontEntry entry;
    entry.family = font.family;
    entry.displayName = font.family;
    entry.flags = font.flags;
    return entry;
}

bool familyBefore(const FontEntry &a, const FontEntry &b)
{
    return a.family.compare(b.family, Qt::CaseInsensitive) < 0;
}

void tellFontChoosers()
{
    if (qGuiApp)
        emit qGuiApp->fontDatabaseChanged();
}

void addSorted(QList<FontEntry> &list, const FontEntry &font)
{
    if (!holdsFont(list, font))
        list.append(listEntry(font));
    std::stable_sort(list.begin(), list.end(), familyBefore);
    tellFontChoosers();
}

} // namespace

void AppPrefs::keepFontListOrder(QList<FontEntry> &list)
{
    // As addSorted leaves a list: one entry per font, the first kept.
    QList<FontEntry> kept;
    kept.reserve(list.size());
    for (const FontEntry &font : std::as_const(list)) {
        if (!holdsFont(kept, font))
            kept.append(font);
    }
    std::stable_sort(kept.begin(), kept.end(), familyBefore);
    list = kept;
}

void AppPrefs::addFavoriteFont(const FontEntry &font)
{
    addSorted(fontFavorites, font);
}

void AppPrefs::addHiddenFont(const FontEntry &font)
{
    addSorted(fontsHidden, font);
}

void AppPrefs::removeFavoriteFont(const FontEntry &font)
{
    QList<FontEntry> kept;
    for (const FontEntry &f : std::as_const(fontFavorites)) {
        if (!sameFont(f, font))
            kept.append(f);
    }
    fontFavorites = kept;
    tellFontChoosers();
}

void AppPrefs::removeHiddenFont(const FontEntry &font)
{
    for (qsizetype i = fontsHidden.size() - 1; i >= 0; --i) {
        if (sameFont(fontsHidden.at(i), font))
            fontsHidden.removeAt(i);
    }
    tellFontChoosers();
}

void AppPrefs::addRecentFont(const FontEntry &font)
{
    if (!holdsFont(fontRecents, font)) {
        fontRecents.prepend(listEntry(font));
        if (fontRecents.size() > MaxRecentFonts)
            fontRecents.removeAt(MaxRecentFonts);
    }
    tellFontChoosers();
}

bool AppPrefs::isFontHidden(const FontEntry &font) const
{
    // The list is in family order without regard to case: find the run of
    // families equal in that sense, then look for the exact one in it.
    const auto first = std::lower_bound(fontsHidden.cbegin(), fontsHidden.cend(), font, familyBefore);
    for (auto it = first; it != fontsHidden.cend() && !familyBefore(font, *it); ++it) {
        if (it->family == font.family && it->isShx() == font.isShx())
            return true;
    }
    return false;
}
