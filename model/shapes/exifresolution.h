#pragma once

// The resolution an image file records in its EXIF block, so that decoded
// pictures come in at the physical size they were made for.

#include <QByteArray>

// The EXIF resolution of encoded image bytes in dots per inch. Outputs are
// left as they are when the bytes carry no EXIF block or a unit other than
// inch (2) or centimetre (3). The orientation tag is not read.
void readExifResolution(const QByteArray &bytes, float &xdpi, float &ydpi);
