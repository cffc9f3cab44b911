#pragma once

// One lens-correction file of a JCZ device, read only: "LMC1COR_1.0" files
// (UTF-16 header, lens parameters, an optional table of doubles) and
// "JCZ_COR_2_1" files (ASCII header, a table of 32-bit integers). The files
// are outside input: reading is bounded, and a file too short for its own
// header, with a value that is not finite, or of the wrong size gives no
// table; values beyond the board's range are limited.

#include <QString>

#include <cstdint>
#include <vector>

class CorFile
{
public:
    CorFile() { reset(); }

    void reset();
    // Resets, then stores the path.
    void setPath(const QString &filePath);
    // False for an empty path; otherwise the header, read once.
    bool isValid();
    // Meaningful after isValid.
    bool hasTable() const { return tablePresent; }
    // False unless a table is present; loads it once and copies it out.
    bool getTables(std::vector<uint16_t> &x, std::vector<uint16_t> &y);

    // The first kHeaderBytes of the file; an unreadable file, an unknown or
    // short header leaves the record unchecked.
    void readHeader();
    // The whole file, at most kMaxFileBytes.
    void loadTable();

    // A table value as a board entry: sign and magnitude, the magnitude
    // truncated toward zero and limited to kMaxMagnitude.
    static uint16_t entryFromValue(double value);

    double unitsPerMm = -1.0;
    double fieldSizeMm = -1.0;
    double galvo1Skew = 1.0, galvo2Skew = 1.0;
    double galvo1Trapezoid = 1.0, galvo2Trapezoid = 1.0;
    double galvo1Bulge = 1.0, galvo2Bulge = 1.0;
    QString path;
    bool headerChecked = false, tableLoaded = false, headerValid = false, tablePresent = false;
    int version = -1;
    std::vector<uint16_t> tableX, tableY;

    static constexpr int kEntries = 65 * 65;
    static constexpr int kHeaderBytes = 1024;
    static constexpr qint64 kMaxFileBytes = 131072;
    static constexpr qint64 kFormat1Bytes = 68128;
    static constexpr int kMaxMagnitude = 4095;
    static constexpr double kMinUnitsPerMm = 5.0;
};
