#pragma once

// The binary correction file: fixed offsets, little-endian, the 600-byte
// 9-point block stored as it lies in memory. Internal to the library.

#include <cstddef>
#include <cstdint>

#include "calib/taglenpar.h"

namespace tvkcal {

namespace ucf {
constexpr char kMagic[7] = {'T', 'V', 'K', 'C', 'L', 'D', 'T'};
constexpr size_t kVersionAt = 7;
constexpr size_t kGalvoSizeAt = 10;
constexpr size_t kValSizeAt = 18;
constexpr size_t kEquiCountAt = 34;
constexpr size_t kResolutionAt = 38;
constexpr size_t kFlagWordsAt = 42; // XY flip, X invert, Y invert
constexpr size_t kFourAt = 54;
constexpr size_t kBlockAt = 256;
constexpr size_t kEquiSwitchAt = 4096;
constexpr size_t kEntriesAt = 4100;
constexpr size_t kEntrySize = 32;
constexpr size_t kGridCountAt = 60000;
constexpr size_t kGridSizesAt = 60004;
constexpr size_t kGridsAt = 64000;
// The size list must end before the grids.
constexpr int32_t kMaxGrids = 999;
} // namespace ucf

// Reads a correction file of either form. The grid list is emptied first,
// whatever follows; on false nothing else of the record changes.
bool loadUcfFile(const char *path, tagLenPar &rec);

// Writes the binary form through a temporary file renamed over the target.
// False, with the old file whole, when the record cannot be stored (1000 or
// more grids, a grid without its points, a value that is not finite) or a
// write fails.
bool writeUcfFile(const char *path, const tagLenPar &rec);

// The galvo size, calibrated size and equal-scale count of a binary file,
// without loading it. False, outputs unchanged, when they cannot be read.
bool readUcfBasePara(const char *path, double &galvoSize, double &valSize, int32_t &count);

} // namespace tvkcal
