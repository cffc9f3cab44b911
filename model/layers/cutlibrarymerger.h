#pragma once

// Two cut library files merged in memory: the original (the user's own)
// and a new one. Paths only one library holds are taken over; a path both
// hold with different settings is resolved by the mode. Every entry of the
// result remembers where it came from.

#include "model/layers/cutlibrary.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>

enum MergeOrigin : int {
    FromOriginal = 1,
    FromNew = 2,
    Kept = 4,    // the other library held a different entry under this path
    Renamed = 8, // moved to a suffixed material to make room for the other
};

enum CutLibraryMergeMode : int {
    KeepNew = 0,
    RenameNew = 1,
    KeepOriginal = 2,
    RenameOriginal = 3,
};

class CutLibraryMerger
{
public:
    CutLibraryMerger() = default;
    CutLibraryMerger(const CutLibraryMerger &) = delete;
    CutLibraryMerger &operator=(const CutLibraryMerger &) = delete;

    // False as soon as one file does not load.
    bool load(const QString &originalFile, const QString &newFile);
    void merge(CutLibraryMergeMode mode);
    void clear();
    void setOrigin(const CutLibraryEntry *entry, int flags);
    int origin(const CutLibraryEntry *entry) const { return origins.value(entry, 0); }

    QString originalPath;
    QString newPath;
    std::unique_ptr<CutLibrary> original;
    std::unique_ptr<CutLibrary> newLibrary;
    std::unique_ptr<CutLibrary> merged; // its display name stays empty
    QHash<const CutLibraryEntry *, int> origins;

private:
    void addRenamed(const CutLibraryEntry &entry, const QString &suffix, int flags, const QStringList &originalPaths,
                    QSet<QString> &used);
};
