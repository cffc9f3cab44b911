// Fuzz entry of the picture road every import, paste, project and SVG or
// PDF picture shares: the decoder, the image shape that takes the picture
// and its display image. The memory free is held to 64 MB so that the
// decoder's bounds, not the machine's memory, decide; the run's own flags
// (picture.flags) bound each input's time and its largest allocation.

#include "fuzzimport.h"

#include "model/shapes/bitmapshape.h"
#include "model/shapes/imagelimits.h"

#include <QByteArray>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzzInitialize();
    imageMemoryFree = [] { return uint64_t(64) << 20; };
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    BitmapShape shape;
    if (shape.loadFromData(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)), true)) {
        shape.displayPixmap(1.0f);
        shape.displayPixmap(0.2f);
        shape.displayPixmap(0.1f);
    }
    return 0;
}
