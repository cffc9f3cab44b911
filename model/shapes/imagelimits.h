#pragma once

// The one size limit for images of every source, so that a huge or forged
// header is refused with a message instead of exhausting memory.

#include <QSize>
#include <QString>

// Images come from files, projects and the clipboard: before one is decoded
// its size is checked against Qt's own allocation limit (which stays at its
// default program-wide), counting at least 32 bits per pixel.
bool imageSizeAllowed(const QSize &size, int bitsPerPixel);
// The message for an image refused by imageSizeAllowed.
QString imageTooLargeText(const QSize &size);
