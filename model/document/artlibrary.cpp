// The art library file: reading its index, the in-pass save, reading a
// graphic's bytes, and the in-memory edits of the index.

#include "model/document/artlibrary.h"

#include "app/core/atomicfile.h"
#include "app/core/inflate.h"
#include "app/core/naturalcompare.h"

#include <QDataStream>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// A stored size as a float; anything not finite (also a double beyond the
// float range) counts as 0.
float storedSize(double value)
{
    const float f = float(value);
    return std::isfinite(f) ? f : 0.0f;
}

bool inBodies(int64_t offset, int64_t size, int64_t indexOffset)
{
    return size >= 0 && offset >= ArtLibrary::HeaderSize && offset + size <= indexOffset;
}

// length bytes of source from offset onto the end of target, through buffer
// in pieces of ArtLibrary::CopyChunk.
bool copyBytes(QFile &source, int64_t offset, int64_t length, QIODevice &target, QByteArray &buffer)
{
    if (!source.seek(offset))
        return false;
    for (int64_t left = length; left > 0;) {
        const int64_t chunk = std::min<int64_t>(left, ArtLibrary::CopyChunk);
        buffer.resize(chunk);
        if (source.read(buffer.data(), chunk) != chunk || target.write(buffer.constData(), chunk) != chunk)
            return false;
        left -= chunk;
    }
    return true;
}

} // namespace

void ArtLibrary::setPath(const QString &filePath)
{
    path = filePath;
    name = QFileInfo(filePath).completeBaseName();
}

bool ArtLibrary::load(const QString &filePath)
{
    setPath(filePath);
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const int64_t fileSize = file.size();
    QDataStream in(&file);
    int32_t indexOffset = 0;
    int32_t count = 0;
    in >> indexOffset >> count;
    if (in.status() != QDataStream::Ok) {
        qDebug() << "Art library header is incomplete:" << filePath;
        return false;
    }
    // Every position is checked against the file before anything is
    // allocated or read, so a damaged file cannot run the reader off its end.
    if (count < 0 || indexOffset < HeaderSize
        || int64_t(indexOffset) + int64_t(RecordSize) * count > fileSize) {
        qDebug() << "Art library index does not fit the file:" << filePath;
        return false;
    }
    if (!file.seek(indexOffset))
        return false;

    QList<ArtEntry> loaded;
    for (int32_t i = 0; i < count; ++i) {
        ArtEntry e;
        QString entryName;
        bool ended = false;
        for (int u = 0; u < NameLength; ++u) {
            quint16 unit = 0;
            in >> unit;
            if (unit == 0)
                ended = true;
            if (!ended)
                entryName.append(QChar(unit));
        }
        double width = 0.0;
        double height = 0.0;
        in >> e.previewOffset >> e.previewSize >> e.dataOffset >> e.dataSize >> width >> height;
        if (in.status() != QDataStream::Ok) {
            qDebug() << "Art library index is incomplete:" << filePath;
            return false;
        }
        if (!inBodies(e.previewOffset, e.previewSize, indexOffset)
            || !inBodies(e.dataOffset, e.dataSize, indexOffset)) {
            qDebug() << "Art library graphic lies outside the file:" << filePath;
            return false;
        }
        e.name = entryName;
        e.width = storedSize(width);
        e.height = storedSize(height);
        const int found = findInEntries(e.name, loaded);
        if (found >= 0) {
            qDebug().noquote() << QStringLiteral("Duplicate ArtLib entry?  This shouldn't happen - ") + filePath;
            continue;
        }
        loaded.insert(~found, e);
    }
    entries = loaded;
    modified = QFileInfo(filePath).lastModified();
    return true;
}

bool ArtLibrary::createEmpty(const QString &filePath)
{
    setPath(filePath);
    int64_t bodies = 0;
    for (const ArtEntry &e : std::as_const(entries))
        bodies += int64_t(e.previewSize) + int64_t(e.dataSize);
    const FileWriteResult written = saveFileAtomically(filePath, [&](QIODevice &file) {
        QDataStream out(&file);
        out << int32_t(HeaderSize + bodies) << int32_t(entries.size());
        return out.status() == QDataStream::Ok;
    });
    if (!written)
        return false;
    modified = QFileInfo(filePath).lastModified();
    dirty = false;
    return true;
}

bool ArtLibrary::save()
{
    // The new file is built beside the old one and only replaces it once
    // every body and the index are written; the bodies of existing graphics
    // come from the old file itself.
    QFile source(path);
    if (!source.open(QIODevice::ReadOnly))
        return false;
    QList<ArtEntry> walked = entries;
    const FileWriteResult written = saveFileAtomically(path, [&](QIODevice &target) {
        QDataStream out(&target);
        out << int32_t(0) << int32_t(0);

        int cursor = 0;
        int64_t position = HeaderSize;
        QByteArray buffer;
        for (ArtEntry &e : walked) {
            const int64_t bodyLength = int64_t(e.previewSize) + int64_t(e.dataSize);
            if (position + bodyLength > std::numeric_limits<int32_t>::max())
                return false; // the positions would not fit the format
            if (cursor < pending.size() && pending.at(cursor).name == e.name) {
                const PendingArtEntry &p = pending.at(cursor++);
                e.previewOffset = int32_t(position);
                e.dataOffset = e.previewOffset + e.previewSize;
                position = int64_t(e.dataOffset) + e.dataSize;
                if (target.write(p.preview) != p.preview.size() || target.write(p.data) != p.data.size())
                    return false;
                continue;
            }
            // A file of another writer may keep the data apart from its
            // preview: each is copied from where it lies.
            const int64_t oldPreview = e.previewOffset;
            const int64_t oldData = e.dataOffset;
            e.previewOffset = int32_t(position);
            e.dataOffset = e.previewOffset + e.previewSize;
            position = int64_t(e.dataOffset) + e.dataSize;
            if (!copyBytes(source, oldPreview, e.previewSize, target, buffer)
                || !copyBytes(source, oldData, e.dataSize, target, buffer))
                return false;
        }
        if (cursor != pending.size())
            return false; // a pending graphic without its entry would be lost

        if (position + int64_t(RecordSize) * walked.size() > std::numeric_limits<int32_t>::max())
            return false;
        for (const ArtEntry &e : std::as_const(walked)) {
            for (int u = 0; u < NameLength; ++u)
                out << quint16(u < e.name.size() ? e.name.at(u).unicode() : 0);
            out << e.previewOffset << e.previewSize << e.dataOffset << e.dataSize << double(e.width)
                << double(e.height);
        }
        if (out.status() != QDataStream::Ok || !target.seek(0))
            return false;
        out << int32_t(position) << int32_t(walked.size());
        return out.status() == QDataStream::Ok;
    });
    source.close();
    if (!written)
        return false;

    modified = QFileInfo(path).lastModified();
    entries = walked;
    pending.clear();
    dirty = false;
    return true;
}

int32_t ArtLibrary::pendingSize() const
{
    int64_t total = int64_t(pending.size());
    for (const PendingArtEntry &e : pending)
        total += int64_t(e.preview.size()) + int64_t(e.data.size());
    return int32_t(std::min<int64_t>(total, std::numeric_limits<int32_t>::max()));
}

namespace {

// Both lists are kept in natural name order; ~insertion point when absent.
template <typename Entry>
int findByName(const QString &entryName, const QList<Entry> &list)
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

} // namespace

int ArtLibrary::findInEntries(const QString &entryName, const QList<ArtEntry> &list)
{
    return findByName(entryName, list);
}

int ArtLibrary::findEntry(const QString &entryName) const
{
    return findInEntries(entryName, entries);
}

int ArtLibrary::findPending(const QString &entryName) const
{
    return findByName(entryName, pending);
}

int ArtLibrary::pendingOf(const QString &entryName) const
{
    for (int i = 0; i < pending.size(); ++i) {
        if (pending.at(i).name == entryName)
            return i;
    }
    return -1;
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

bool ArtLibrary::readEntryData(int index, QByteArray &out, bool uncompress) const
{
    if (index < 0 || index >= entries.size())
        return false;
    const ArtEntry &e = entries.at(index);
    // A graphic whose save failed is not in the file yet.
    QByteArray stored;
    if (const int waiting = pendingOf(e.name); waiting >= 0) {
        stored = pending.at(waiting).data;
    } else {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly) || !file.seek(e.dataOffset))
            return false;
        stored = file.read(e.dataSize);
        if (stored.size() != e.dataSize)
            return false;
    }
    if (!uncompress) {
        out = stored;
        return true;
    }
    // The stored length is the only bound on what the data decode to, and
    // anyone may have written it: the decoding stops as soon as it passes
    // that length, and a graphic of any other length is refused.
    if (stored.size() < 4) {
        qDebug().noquote() << "Art library graphic" << e.name << "has no stored length:" << path;
        return false;
    }
    const quint32 stated = qFromBigEndian<quint32>(stored.constData());
    if (stated > MaxUncompressedData) {
        qDebug().noquote() << "Art library graphic" << e.name << "claims" << stated << "bytes:" << path;
        return false;
    }
    QByteArray text;
    bool longer = false;
    if (!inflateBytes(stored.constData() + 4, stored.size() - 4, text, stated, &longer)
        || text.size() != qsizetype(stated)) {
        qDebug().noquote() << "Art library graphic" << e.name
                           << (longer ? "decodes to more than its stated" : "does not decode to its stated")
                           << stated << "bytes:" << path;
        return false;
    }
    out = text;
    return true;
}

bool ArtLibrary::readEntryPreview(int index, QByteArray &out) const
{
    if (index < 0 || index >= entries.size())
        return false;
    const ArtEntry &e = entries.at(index);
    if (const int waiting = pendingOf(e.name); waiting >= 0) {
        out = pending.at(waiting).preview;
        return true;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    if (file.seek(e.previewOffset))
        out = file.read(e.previewSize);
    else
        out.clear();
    return true;
}

bool ArtLibrary::removeEntry(int index)
{
    if (index < 0 || index >= entries.size() || !canOpenFile())
        return false;
    const ArtEntry removed = entries.takeAt(index);
    // The save pairs pending graphics with entries by exact name; one left
    // without its entry would break that pass.
    const int waiting = pendingOf(removed.name);
    if (waiting >= 0)
        pending.removeAt(waiting);
    dirty = true;
    return true;
}

bool ArtLibrary::renameEntry(int index, const QString &newName, int *newIndex)
{
    if (!canOpenFile() || index < 0 || index >= entries.size())
        return false;
    ArtEntry &entry = entries[index];
    // A graphic not yet written goes with its entry: the save pairs the two
    // by exact name, in the same order.
    const int waiting = pendingOf(entry.name);
    if (entry.name.compare(newName, Qt::CaseInsensitive) == 0) {
        if (entry.name != newName) {
            entry.name = newName;
            if (waiting >= 0)
                pending[waiting].name = newName;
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
    if (waiting >= 0) {
        PendingArtEntry graphic = pending.takeAt(waiting);
        graphic.name = newName;
        const int at = findPending(newName);
        pending.insert(at >= 0 ? at : ~at, graphic);
    }
    dirty = true;
    if (newIndex)
        *newIndex = place;
    return true;
}
