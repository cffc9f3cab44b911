/*
 * Writes a synthetic art library in one forward pass, gathering the index in memory while the
 * bodies go to disk. Offsets are computed from the fixed body sizes, not read back from the file.
 */
#include "bench/support/artlibraryfile.h"

#include "model/document/artlibrary.h"

#include <QFile>

#include <cstdint>
#include <cstring>

namespace {

void put32(QByteArray &b, int32_t v)
{
    const uint32_t u = uint32_t(v);
    for (int shift = 24; shift >= 0; shift -= 8)
        b.append(char((u >> shift) & 0xFF));
}

void putDouble(QByteArray &b, double d)
{
    uint64_t u = 0;
    // Copies the bit pattern, so 10.0 is written as 40 24 followed by six zero bytes.
    std::memcpy(&u, &d, 8);
    for (int shift = 56; shift >= 0; shift -= 8)
        b.append(char((u >> shift) & 0xFF));
}

} // namespace

bool writeArtLibraryFile(const QString &path, int graphics, int previewBytes, int dataBytes,
                         const ArtBodyFill &fill)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const int32_t per = previewBytes + dataBytes;
    QByteArray header;
    // The first field is where the bodies end and the index begins; this sum must fit in 32 signed
    // bits.
    put32(header, ArtLibrary::HeaderSize + graphics * per);
    put32(header, graphics);
    bool ok = file.write(header) == header.size();
    QByteArray preview(previewBytes, Qt::Uninitialized);
    QByteArray data(dataBytes, Qt::Uninitialized);
    QByteArray index;
    for (int i = 0; i < graphics && ok; ++i) {
        // Both buffers start uninitialised and are reused, so the callback must set every byte and
        // keep their sizes.
        fill(i, preview, data);
        ok = file.write(preview) == preview.size() && file.write(data) == data.size();
        const int32_t at = ArtLibrary::HeaderSize + i * per;
        const QString name = QStringLiteral("Graphic %1").arg(i, 4, 10, QLatin1Char('0'));
        for (int u = 0; u < ArtLibrary::NameLength; ++u) {
            // Shorter names are padded with zero units to the fixed length.
            const ushort unit = u < name.size() ? name.at(u).unicode() : 0;
            index.append(char(unit >> 8));
            index.append(char(unit & 0xFF));
        }
        put32(index, at);
        put32(index, previewBytes);
        put32(index, at + previewBytes);
        put32(index, dataBytes);
        putDouble(index, 10.0);
        putDouble(index, 20.0);
    }
    return ok && file.write(index) == index.size();
}
