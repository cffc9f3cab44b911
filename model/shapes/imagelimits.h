#pragma once

// The one table of limits for images of every source, so that a huge or
// forged picture is refused with a message instead of exhausting memory or
// holding the window: the memory a picture takes, the pixels on a side, and
// the work a JPEG's scans cost.

#include <QSize>
#include <QString>

#include <cstdint>

// No picture has more pixels than this on a side. Every stage after the
// decoder handles it: the display image halves a side, and the toolkit's
// smooth scaling computes a target side right only below 131 072 (past it
// the scaling reads outside the picture or runs for minutes); the tracer,
// the preview and the dialogs scale down from the picture. It is also the
// most a JPEG or GIF header can state, so no photograph is refused for it.
inline constexpr int kMaxPictureSide = 65535;
// A JPEG's scans each run over the whole picture: no more than this many,
// and no more than kMaxJpegScanWork scans times pixels (about a second of
// decoding here), whichever is fewer. Encoders write about ten.
inline constexpr int kMaxJpegScans = 1000;
inline constexpr qint64 kMaxJpegScanWork = qint64(1) << 34;

// Images come from files, projects and the clipboard: before one is decoded
// its size is checked against the memory the program can still take, for
// the decoded picture and its normalised copy at 32 bits a pixel at least.
bool imageSizeAllowed(const QSize &size, int bitsPerPixel);
// The same for a figure of bytes worked out by the caller.
bool imageBytesAllowed(qint64 bytes);
// Bytes a picture of that size takes to decode and normalise.
qint64 imageBytesNeeded(const QSize &size, int bitsPerPixel);
// The message for an image refused by the memory bound: its size, the
// memory it needs (by default imageBytesNeeded at 32 bits) and the memory
// free.
QString imageTooLargeText(const QSize &size, qint64 needed = -1);
// Both sides within kMaxPictureSide; pictureSidesText names the side past it.
bool pictureSidesAllowed(const QSize &size);
QString pictureSidesText(const QSize &size);

// What the program can still take, in bytes (0 unknown); tests set a
// smaller figure.
inline uint64_t (*imageMemoryFree)() = nullptr;
