#pragma once

// Synthetic lens-correction files, written byte by byte from the two
// formats' layouts.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QtEndian>

#include <cstring>
#include <functional>

namespace corfiles {

inline void putDouble(QByteArray &b, int at, double v)
{
    quint64 bits;
    std::memcpy(&bits, &v, sizeof bits);
    qToLittleEndian<quint64>(bits, b.data() + at);
}

inline void putInt(QByteArray &b, int at, qint32 v)
{
    qToLittleEndian<qint32>(v, b.data() + at);
}

// "JCZ_COR_2_1": units per mm at 28, entries from 36 as two int32 each.
inline QByteArray format2(double unitsPerMm, const std::function<void(int, qint32 &, qint32 &)> &entry = {})
{
    QByteArray b(36 + 4225 * 8, '\0');
    std::memcpy(b.data(), "JCZ_COR_2_1", 11);
    putDouble(b, 28, unitsPerMm);
    for (int k = 0; k < 4225; ++k) {
        qint32 x = 0, y = 0;
        if (entry)
            entry(k, x, y);
        putInt(b, 36 + 8 * k, x);
        putInt(b, 40 + 8 * k, y);
    }
    return b;
}

// "LMC1COR_1.0" in UTF-16LE; lens doubles at 40-87, the table flags at
// 360/364, units per mm at 368, field size at 376, entries from 528.
inline QByteArray format1(bool table, const double lens[6], const std::function<void(int, double &, double &)> &entry = {})
{
    QByteArray b(68128, '\0');
    const char16_t header[] = u"LMC1COR_1.0";
    for (int i = 0; i < 11; ++i)
        qToLittleEndian<quint16>(quint16(header[i]), b.data() + 2 * i);
    for (int i = 0; i < 6; ++i)
        putDouble(b, 40 + 8 * i, lens[i]);
    if (table)
        putInt(b, 364, 1);
    putDouble(b, 368, 595.78);
    putDouble(b, 376, 110.0);
    for (int k = 0; k < 4225; ++k) {
        double x = 0, y = 0;
        if (entry)
            entry(k, x, y);
        putDouble(b, 528 + 16 * k, x);
        putDouble(b, 536 + 16 * k, y);
    }
    return b;
}

inline QString writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
    return path;
}

} // namespace corfiles
