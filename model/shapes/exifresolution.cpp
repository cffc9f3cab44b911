// Reads the EXIF resolution tags through libexif, the one file that uses it;
// image decoding lets them override the resolution Qt's readers report.

#include "model/shapes/exifresolution.h"

#include <libexif/exif-data.h>

#include <memory>

namespace {

// Parses the EXIF block of encoded image bytes and turns its horizontal and vertical resolution
// into dots per inch. The unit tag is read first, because the two rationals have no meaning
// without it. The parsed block is released through the deleter on whichever path the reader
// returns.
struct ExifDataFree
{
    void operator()(ExifData *d) const { exif_data_unref(d); }
};

bool readRational(ExifData *data, ExifTag tag, float &value)
{
    ExifEntry *entry = exif_content_get_entry(data->ifd[EXIF_IFD_0], tag);
    // A rational takes eight bytes, two 32-bit integers, so a shorter entry is rejected before it
    // is read.
    if (!entry || entry->format != EXIF_FORMAT_RATIONAL || entry->components < 1 || entry->size < 8)
        return false;
    const ExifRational r = exif_get_rational(entry->data, exif_data_get_byte_order(data));
    // 300/1 gives 300; a zero denominator gives 0 instead of a division by zero.
    value = r.denominator ? float(double(r.numerator) / r.denominator) : 0.0f;
    return true;
}

} // namespace

void readExifResolution(const QByteArray &bytes, float &xdpi, float &ydpi)
{
    if (bytes.isEmpty())
        return;
    std::unique_ptr<ExifData, ExifDataFree> data(exif_data_new_from_data(
        reinterpret_cast<const unsigned char *>(bytes.constData()), unsigned(bytes.size())));
    if (!data)
        return;
    ExifEntry *unitEntry = exif_content_get_entry(data->ifd[EXIF_IFD_0], EXIF_TAG_RESOLUTION_UNIT);
    if (!unitEntry || unitEntry->format != EXIF_FORMAT_SHORT || unitEntry->size < 2)
        return;
    const int unit = exif_get_short(unitEntry->data, exif_data_get_byte_order(data.get()));
    float x = 0.0f;
    float y = 0.0f;
    readRational(data.get(), EXIF_TAG_X_RESOLUTION, x);
    readRational(data.get(), EXIF_TAG_Y_RESOLUTION, y);
    if (unit == 2) {
        xdpi = x;
        ydpi = y;
    } else if (unit == 3) {
        // 100 dots per centimetre become 254 per inch.
        xdpi = x * 2.54f;
        ydpi = y * 2.54f;
    }
}
