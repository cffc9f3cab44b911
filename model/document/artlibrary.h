#pragma once

// An open art library in its least form: its index in memory (the entries in
// name order, with the search and the rename the clean-up and the browser
// use), the graphics added since the last write and the buffer a write goes
// through, for the import's memory check. Stand-in: reading, writing and
// the other operations on the file come with the art library and browser,
// under these names.

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>

// One graphic of the library's index: where its preview and its data lie in
// the file, and its size.
struct ArtEntry
{
    QString name;
    int32_t previewOffset = 0;
    int32_t previewSize = 0;
    int32_t dataOffset = 0;
    int32_t dataSize = 0;
    float width = 0.0f; // mm
    float height = 0.0f;
};

// A graphic not yet written to the library file.
struct PendingArtEntry
{
    QString name;
    QByteArray preview; // PNG
    QByteArray data;    // compressed shape XML
    float width = 0.0f; // mm
    float height = 0.0f;
};

class ArtLibrary
{
public:
    // The art browser's import writes the library back once pendingSize
    // passes this (16 MiB), and after its last file when anything is pending.
    static constexpr int32_t PendingWriteThreshold = 0x1000000;

    // The entry count, plus the write buffer's allocated size, plus both
    // byte arrays of every entry. Saturates at the int32 maximum, so a huge
    // import still asks to be written rather than wrapping to a small value.
    int32_t pendingSize() const;

    // Binary search of entries in natural order (digits by value, letter
    // case ignored): the index of the entry of that name, else the bitwise
    // complement of where it would go (always negative).
    int findEntry(const QString &entryName) const;
    // The same on any list kept in that order.
    static int findInEntries(const QString &entryName, const QList<ArtEntry> &list);
    // True when path is set and the file opens for reading and writing; the
    // file is closed again at once, untouched.
    bool canOpenFile() const;
    // Renames entry index, moving it to its place in the order and reporting
    // that place through newIndex (when given; not written when only the
    // letter case changes). false, with nothing changed, without a file that
    // opens for writing, for an index outside the entries or a name another
    // entry has. The file changes at the next save.
    bool renameEntry(int index, const QString &newName, int *newIndex = nullptr);
    // Reloads the program's libraries whose files changed on disk; true when
    // one was. Least form: nothing is read from a file yet, so nothing is.
    static bool reloadChanged();

    bool dirty = false; // a change not yet written
    QString path;
    QString name;
    QList<ArtEntry> entries; // in natural name order
    QList<PendingArtEntry> pending;
    QByteArray writeBuffer;
};
