#pragma once

// The one size limit for images of every source, so that a huge or forged
// header is refused with a message instead of exhausting memory.

#include <QSize>
#include <QString>

#include <cstdint>

// Images come from files, projects and the clipboard: before one is decoded
// its size is checked against the memory the program can still take, for
// the decoded picture and its normalised copy at 32 bits a pixel at least.
// Qt's own fixed allocation limit is lifted by the decoding step and by
// this check (liftImageAllocationLimit): the bound takes its place.
bool imageSizeAllowed(const QSize &size, int bitsPerPixel);
// Bytes a picture of that size takes to decode and normalise.
qint64 imageBytesNeeded(const QSize &size, int bitsPerPixel);
// The message for an image refused by imageSizeAllowed: its size, the
// memory it needs and the memory free.
QString imageTooLargeText(const QSize &size);
// Qt's image allocation limit off for the whole program (the decoder,
// model/shapes/imagedecoder.cpp, holds the reader).
void liftImageAllocationLimit();

// What the program can still take, in bytes (0 unknown); tests set a
// smaller figure.
inline uint64_t (*imageMemoryFree)() = nullptr;
