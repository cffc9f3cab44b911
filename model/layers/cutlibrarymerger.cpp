/*
 * Builds a third library out of two loaded ones, matching entries by path. load must succeed
 * first; merge then reads both sources without changing them, so it can be run again with another
 * mode. Each entry added to the result gets its flags in origins, which is keyed by the entry's
 * address inside merged. That ties the two together: whenever merged is dropped or rebuilt,
 * origins is emptied as well.
 */
#include "model/layers/cutlibrarymerger.h"

#include <QSet>
#include <QStringList>

bool CutLibraryMerger::load(const QString &originalFile, const QString &newFile)
{
    clear();
    originalPath = originalFile;
    newPath = newFile;
    original = std::make_unique<CutLibrary>();
    newLibrary = std::make_unique<CutLibrary>();
    if (original->load(originalFile) && newLibrary->load(newFile))
        return true;
    clear();
    return false;
}

// The two path strings are left alone, so after a failed load they still name the files that were
// tried.
void CutLibraryMerger::clear()
{
    origins.clear();
    merged.reset();
    newLibrary.reset();
    original.reset();
}

void CutLibraryMerger::setOrigin(const CutLibraryEntry *entry, int flags)
{
    origins.insert(entry, flags);
}

void CutLibraryMerger::addRenamed(const CutLibraryEntry &entry, const QString &suffix, int flags,
                                  const QStringList &originalPaths, QSet<QString> &used)
{
    // The renamed entry must end on a free path, so the suffix is repeated
    // until it does.
    CutLibraryEntry probe;
    // The probe exists to compute paths; it is not itself filed in the result.
    probe.material = entry.material;
    probe.thickness = entry.thickness;
    probe.description = entry.description;
    probe.noThickTitle = entry.noThickTitle;
    do {
        // The suffix goes on at least once, because the bare path is the contested one. "Ply"
        // becomes "Ply_New", or "Ply_New_New" if that is taken.
        probe.material += suffix;
    } while (originalPaths.contains(probe.path()) || used.contains(probe.path()));
    used.insert(probe.path());
    CutLibraryEntry *added = merged->addEntry(probe.material, entry.thickness, entry.description, entry.noThickTitle,
                                              entry.settings, entry.locked);
    setOrigin(added, flags);
}

void CutLibraryMerger::merge(CutLibraryMergeMode mode)
{
    merged.reset();
    origins.clear();
    if (!original || !newLibrary)
        return;
    const QStringList a = original->paths();
    const QStringList b = newLibrary->paths();
    merged = std::make_unique<CutLibrary>();
    QSet<QString> used;

    // Unshared paths go in before any conflict is resolved: addRenamed must find the new library's
    // own paths in used, as originalPaths lacks them.
    for (const QString &path : a) {
        if (newLibrary->findByPath(path))
            continue;
        setOrigin(merged->addEntryCopy(*original->findByPath(path)), FromOriginal);
        used.insert(path);
    }
    for (const QString &path : b) {
        if (original->findByPath(path))
            continue;
        setOrigin(merged->addEntryCopy(*newLibrary->findByPath(path)), FromNew);
        used.insert(path);
    }
    for (const QString &path : a) {
        const CutLibraryEntry *theirs = newLibrary->findByPath(path);
        if (!theirs)
            continue;
        const CutLibraryEntry *mine = original->findByPath(path);
        used.insert(path);
        if (mine->settings.diffFields(theirs->settings).isEmpty()) {
            setOrigin(merged->addEntryCopy(*mine), FromOriginal);
        } else if (mode == KeepNew || (mine->locked && theirs->locked)) {
            // Two locked entries end here in every mode, so neither is renamed.
            setOrigin(merged->addEntryCopy(*theirs), FromNew | Kept);
        } else if (mode == RenameNew) {
            setOrigin(merged->addEntryCopy(*mine), FromOriginal);
            addRenamed(*theirs, QStringLiteral("_New"), FromNew | Renamed, a, used);
        } else if (mode == KeepOriginal) {
            setOrigin(merged->addEntryCopy(*mine), FromOriginal | Kept);
        } else {
            setOrigin(merged->addEntryCopy(*theirs), FromNew);
            addRenamed(*mine, QStringLiteral("_Orig"), FromOriginal | Renamed, a, used);
        }
    }
}
