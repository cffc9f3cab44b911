/*
 * Builds art library files in memory and moves them to and from disk. A file is an eight-byte
 * header, the bodies, then one fixed-width record for each graphic. Offsets, sizes and counts are
 * written as given, so tests can describe damaged files too.
 */
#pragma once

// Art library files written byte by byte, big-endian, so the tests never
// share a stream with the code under test.

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace artlibrarybytes {

inline void put32(QByteArray &b, int32_t v)
{
    // Shifting the unsigned value keeps negative numbers well defined: -8 becomes FF FF FF F8.
    const uint32_t u = uint32_t(v);
    for (int shift = 24; shift >= 0; shift -= 8)
        b.append(char((u >> shift) & 0xFF));
}

inline void putDouble(QByteArray &b, double d)
{
    uint64_t u = 0;
    std::memcpy(&u, &d, 8);
    for (int shift = 56; shift >= 0; shift -= 8)
        b.append(char((u >> shift) & 0xFF));
}

struct Record
{
    QString name;
    int32_t previewOffset, previewSize, dataOffset, dataSize;
    double width, height;
};

inline void putRecord(QByteArray &b, const Record &r)
{
    // The name field is 52 UTF-16 units: longer names are cut, shorter ones padded with zeros. A
    // record is thus 104 + 16 + 16 = 136 bytes.
    for (int u = 0; u < 52; ++u) {
        const ushort unit = u < r.name.size() ? r.name.at(u).unicode() : 0;
        b.append(char(unit >> 8));
        b.append(char(unit & 0xFF));
    }
    put32(b, r.previewOffset);
    put32(b, r.previewSize);
    put32(b, r.dataOffset);
    put32(b, r.dataSize);
    putDouble(b, r.width);
    putDouble(b, r.height);
}

inline QByteArray libraryBytes(int32_t indexOffset, int32_t count, const QByteArray &bodies,
                               const QList<Record> &records)
{
    QByteArray b;
    put32(b, indexOffset);
    put32(b, count);
    b += bodies;
    for (const Record &r : records)
        putRecord(b, r);
    return b;
}

// The count taken from the records, as a sound file has it.
inline QByteArray libraryBytes(int32_t indexOffset, const QByteArray &bodies, const QList<Record> &records)
{
    return libraryBytes(indexOffset, int32_t(records.size()), bodies, records);
}

inline void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    // A failed assertion leaves only this helper; the calling test runs on.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

inline QByteArray readFile(const QString &path)
{
    QFile f(path);
    // A file that cannot be opened reads the same as an empty one.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

} // namespace artlibrarybytes
