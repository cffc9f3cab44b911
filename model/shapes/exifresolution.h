#pragma once

#include <QByteArray>

// The EXIF resolution of encoded image bytes in dots per inch. Outputs are
// left as they are when the bytes carry no EXIF block or a unit other than
// inch (2) or centimetre (3). The orientation tag is not read.
void readExifResolution(const QByteArray &bytes, float &xdpi, float &ydpi);
