#pragma once

// An art library file for the benchmarks, written without the library code:
// the header, every graphic's preview and data, then the index of 136-byte
// records, all big-endian. The graphics are named "Graphic 0000" onwards.

#include <QByteArray>
#include <QString>

#include <functional>

// Fills one graphic's two bodies, already sized.
using ArtBodyFill = std::function<void(int graphic, QByteArray &preview, QByteArray &data)>;

bool writeArtLibraryFile(const QString &path, int graphics, int previewBytes, int dataBytes,
                         const ArtBodyFill &fill);
