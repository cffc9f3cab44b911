#pragma once

// An open art library in its least form: the graphics added since the last
// write and the buffer a write goes through, for the import's memory check.
// Stand-in: the library file, its index and every operation on it come with
// the art library and browser, under these names.

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>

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

    QString path;
    QString name;
    QList<PendingArtEntry> pending;
    QByteArray writeBuffer;
};
