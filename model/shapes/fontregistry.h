#pragma once

// Every usable font of the run, system and SHX, by family name: where the
// font a text shape names is looked up when a project is read.

#include "model/shapes/fontentry.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>

// Names are matched without regard to case (the keys are lower-cased). fonts
// holds copies in display order: a change to a map entry reaches it only
// where an operation says so.
class FontRegistry
{
public:
    void addFont(const FontEntry &entry);
    // The system font of that name, else the SHX font, else a default entry.
    FontEntry findFont(const QString &name) const;
    FontEntry systemFont(const QString &name) const;
    FontEntry shxFont(const QString &name) const;
    bool contains(const QString &name) const;
    bool hasSystemFont(const QString &name) const;
    bool hasShxFont(const QString &name) const;

    // The family the system really draws for a name: the registered system
    // font of that name, else the family fontconfig substitutes for it (as
    // registered, or as it stands when the registry does not hold it yet).
    // A text given this entry names an installed family when it is saved.
    FontEntry renderedSystemFont(const QString &name) const;
    // The registered font of that name (either kind), else the stand-in above.
    FontEntry fontOrStandIn(const QString &name) const;
    // The system font loader: one entry per family of the font database that
    // is not private and scales smoothly, then sorted.
    void loadSystemFonts();
    // The same from a family list the caller read; hidden (may be empty)
    // tells which entries get the hidden mark. A list equal to the one the
    // system part was last made from, with no other change to the registry
    // since, would make the very entries held: they stay, and only their
    // flags are made again.
    void refillSystemFonts(const QStringList &families, const std::function<bool(const FontEntry &)> &hidden);
    static FontEntry systemFontEntry(const QString &family);

    // Each leaves fonts holding exactly the other kind, in key order, ready
    // for the loader of its own kind.
    void clearShxFonts();
    void clearSystemFonts();
    // By family ignoring case; not stable.
    void sortFonts();

    void addFavorite(const QString &family, bool isShx);
    void removeFavorite(const QString &family, bool isShx);
    void setFontHidden(const QString &family, bool isShx);
    void clearFontHidden(const QString &family, bool isShx);

    QMap<QString, FontEntry> shxFonts;
    QMap<QString, FontEntry> systemFonts;
    QList<FontEntry> fonts;

private:
    void changeFlag(const QString &family, bool isShx, uint32_t bit, bool set);

    // What the system part was last made from; current while nothing but a
    // flag changed since.
    QStringList m_systemFamilies;
    bool m_systemCurrent = false;
};

// The one instance, built before the entry.
FontRegistry &fontRegistry();
