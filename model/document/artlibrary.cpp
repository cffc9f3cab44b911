// The unsaved size of an art library, and its index: the name search and
// the rename.

#include "model/document/artlibrary.h"

#include "app/core/naturalcompare.h"

#include <QFile>

#include <algorithm>
#include <limits>

int32_t ArtLibrary::pendingSize() const
{
    int64_t total = int64_t(pending.size()) + int64_t(writeBuffer.capacity());
    for (const PendingArtEntry &e : pending)
        total += int64_t(e.preview.size()) + int64_t(e.data.size());
    return int32_t(std::min<int64_t>(total, std::numeric_limits<int32_t>::max()));
}

int ArtLibrary::findInEntries(const QString &entryName, const QList<ArtEntry> &list)
{
    int low = 0;
    int high = int(list.size()) - 1;
    while (low <= high) {
        const int mid = low + (high - low) / 2;
        const int c = naturalCompare(list.at(mid).name, entryName, false);
        if (c == 0)
            return mid;
        if (c < 0)
            low = mid + 1;
        else
            high = mid - 1;
    }
    return ~low;
}

int ArtLibrary::findEntry(const QString &entryName) const
{
    return findInEntries(entryName, entries);
}

bool ArtLibrary::canOpenFile() const
{
    if (path.isEmpty())
        return false;
    QFile file(path);
    // ReadWrite would make a missing file; only an existing one counts.
    if (!file.exists() || !file.open(QIODevice::ReadWrite))
        return false;
    file.close();
    return true;
}

bool ArtLibrary::renameEntry(int index, const QString &newName, int *newIndex)
{
    if (!canOpenFile() || index < 0 || index >= entries.size())
        return false;
    ArtEntry &entry = entries[index];
    if (entry.name.compare(newName, Qt::CaseInsensitive) == 0) {
        if (entry.name != newName) {
            entry.name = newName;
            dirty = true;
        }
        return true;
    }
    const int found = findEntry(newName);
    if (found >= 0)
        return false;
    int place = ~found;
    // The entry leaves the list before it goes in again.
    if (place > index)
        --place;
    ArtEntry moved = entries.takeAt(index);
    moved.name = newName;
    entries.insert(place, moved);
    dirty = true;
    if (newIndex)
        *newIndex = place;
    return true;
}

bool ArtLibrary::reloadChanged()
{
    return false;
}
