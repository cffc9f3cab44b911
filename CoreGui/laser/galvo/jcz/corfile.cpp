// Reading the two lens-correction file formats.

#include "CoreGui/laser/galvo/jcz/corfile.h"

#include "app/core/debuglog.h"

#include <QDebug>
#include <QFile>
#include <QtEndian>

#include <cmath>
#include <cstring>

namespace {

const char kFormat2Header[] = "JCZ_COR_2_1"; // 11 bytes, ASCII
const char16_t kFormat1Header[] = u"LMC1COR_1.0"; // 11 characters, UTF-16LE
constexpr int kFormat2Fields = 36;  // the header fields end before the entries
constexpr int kFormat1Fields = 384;
constexpr int kFormat1Entries = 528;

// Does not check bounds: the caller must have made sure that offset + 8 bytes exist. Copying the
// bits avoids an unaligned read and keeps the file's little-endian order on any host.
double doubleAt(const QByteArray &bytes, int offset)
{
    const quint64 bits = qFromLittleEndian<quint64>(bytes.constData() + offset);
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

int32_t int32At(const QByteArray &bytes, int offset)
{
    return qFromLittleEndian<qint32>(bytes.constData() + offset);
}

bool startsWithFormat1(const QByteArray &bytes)
{
    if (bytes.size() < 22)
        return false;
    for (int i = 0; i < 11; ++i)
        if (qFromLittleEndian<quint16>(bytes.constData() + 2 * i) != quint16(kFormat1Header[i]))
            return false;
    return true;
}

} // namespace

void CorFile::reset()
{
    path.clear();
    headerChecked = tableLoaded = headerValid = tablePresent = false;
    unitsPerMm = fieldSizeMm = -1.0;
    galvo1Skew = galvo2Skew = galvo1Trapezoid = galvo2Trapezoid = galvo1Bulge = galvo2Bulge = 1.0;
    version = -1;
    tableX.clear();
    tableY.clear();
}

// The reset comes first so that no header or table of the previous file is taken for the new one.
void CorFile::setPath(const QString &filePath)
{
    reset();
    path = filePath;
}

bool CorFile::isValid()
{
    if (path.isEmpty())
        return false;
    if (!headerChecked)
        readHeader();
    return headerValid;
}

// tablePresent is set by readHeader, so isValid must run before this. When loading fails, x and y
// are left untouched and the next call tries again.
bool CorFile::getTables(std::vector<uint16_t> &x, std::vector<uint16_t> &y)
{
    if (!tablePresent)
        return false;
    if (!tableLoaded)
        loadTable();
    if (tableLoaded) {
        x = tableX;
        y = tableY;
    }
    return tableLoaded;
}

uint16_t CorFile::entryFromValue(double value)
{
    const double t = std::trunc(value);
    double magnitude = std::fabs(t);
    if (magnitude > kMaxMagnitude) {
        // Beyond 4095 the 16-bit entry would wrap into the sign bit.
        if (debugLogFlag)
            qDebug().noquote() << QStringLiteral("Correction value %1 limited to %2").arg(value).arg(kMaxMagnitude);
        magnitude = kMaxMagnitude;
    }
    const uint16_t m = uint16_t(magnitude);
    return t < 0 ? uint16_t(0x8000 | m) : m;
}

// The early returns before headerChecked is set let a later isValid read the file again; after it,
// the verdict stands until reset.
void CorFile::readHeader()
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QByteArray bytes = file.read(kHeaderBytes);
    file.close();

    if (bytes.startsWith(QByteArray(kFormat2Header))) {
        // A header whose fields lie beyond the file's end is no header.
        if (bytes.size() < kFormat2Fields)
            return;
        headerChecked = true;
        version = 2;
        unitsPerMm = doubleAt(bytes, 28);
        // The lower limit also keeps zero and negative values out of the division below. A value
        // of 655.36 gives a 100 mm field, and the smallest allowed, 5, gives 13107.2 mm.
        if (!std::isfinite(unitsPerMm) || unitsPerMm < kMinUnitsPerMm) {
            unitsPerMm = -1.0;
            return;
        }
        fieldSizeMm = 65536.0 / unitsPerMm;
        headerValid = true;
        tablePresent = true;
        tableLoaded = false;
        return;
    }
    if (startsWithFormat1(bytes)) {
        if (bytes.size() < kFormat1Fields)
            return;
        headerChecked = true;
        version = 1;
        galvo1Bulge = doubleAt(bytes, 40);
        galvo2Bulge = doubleAt(bytes, 48);
        galvo1Skew = doubleAt(bytes, 56);
        galvo2Skew = doubleAt(bytes, 64);
        galvo1Trapezoid = doubleAt(bytes, 72);
        galvo2Trapezoid = doubleAt(bytes, 80);
        headerValid = true;
        // Either number being non-zero announces a table; without one the lens parameters alone
        // still make a valid header.
        if (int32At(bytes, 360) != 0 || int32At(bytes, 364) != 0) {
            tablePresent = true;
            tableLoaded = false;
        }
        // This format stores the field size itself, where the other derives it from the units.
        unitsPerMm = doubleAt(bytes, 368);
        fieldSizeMm = doubleAt(bytes, 376);
    }
}

void CorFile::loadTable()
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxFileBytes)
        return;
    // Asking for one byte more than the limit reveals a file that grew after the size check.
    const QByteArray bytes = file.read(kMaxFileBytes + 1);
    file.close();
    if (bytes.size() > kMaxFileBytes)
        return;

    if (version == 2) {
        tableX.assign(kEntries, 0);
        tableY.assign(kEntries, 0);
        // A short file leaves the missing entries at zero.
        for (int k = 0; k < kEntries; ++k) {
            // Each entry is two 32-bit integers, X then Y, so a full file has 36 + 4225 * 8 =
            // 33836 bytes. If it ends between the two, X is kept and Y stays zero.
            const qsizetype at = kFormat2Fields + qsizetype(k) * 8;
            if (at + 4 > bytes.size())
                break;
            tableX[size_t(k)] = entryFromValue(int32At(bytes, int(at)));
            if (at + 8 <= bytes.size())
                tableY[size_t(k)] = entryFromValue(int32At(bytes, int(at + 4)));
        }
        tableLoaded = true;
        return;
    }
    if (version == 1) {
        // The exact size, 528 + 4225 * 16 = 68128, is what makes the unchecked reads in the loop
        // stay inside the bytes.
        if (bytes.size() != kFormat1Bytes || (int32At(bytes, 360) == 0 && int32At(bytes, 364) == 0))
            return;
        // Filled aside and moved in at the end, so a bad value halfway leaves no partial table in
        // the members.
        std::vector<uint16_t> x(kEntries), y(kEntries);
        for (int k = 0; k < kEntries; ++k) {
            const int at = kFormat1Entries + k * 16;
            const double vx = doubleAt(bytes, at), vy = doubleAt(bytes, at + 8);
            // A table with a value that is no number is not a table.
            if (!std::isfinite(vx) || !std::isfinite(vy))
                return;
            x[size_t(k)] = entryFromValue(vx);
            y[size_t(k)] = entryFromValue(vy);
        }
        tableX = std::move(x);
        tableY = std::move(y);
        tableLoaded = true;
    }
}
