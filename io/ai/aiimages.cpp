// PDF images: the image description, decoding of JPEG, CCITT fax (wrapped as
// TIFF), raw samples with PNG predictors and palettes into 8-bit grey, soft
// masks, and the bitmap shape placed where the page shows the image. Every
// read stays inside the data; pixels the data does not reach are white.

#include "io/ai/aitranslator.h"

#include "model/layers/layerpalette.h"
#include "model/shapes/bitmapshape.h"
#include "model/shapes/imagedecoder.h"
#include "model/shapes/imagelimits.h"

#include <QDebug>

#include <cstdlib>

namespace {

int clamp8(int v)
{
    return std::clamp(v, 0, 255);
}

// Low byte first, as the "II" mark at the head of the TIFF in decodeImage announces.
void appendLe16(QByteArray &out, quint16 v)
{
    out.append(char(v & 0xff));
    out.append(char(v >> 8));
}

void appendLe32(QByteArray &out, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        out.append(char((v >> (8 * i)) & 0xff));
}

// One directory entry of 12 bytes: tag, type 3 for a 16-bit number, count 1 and a four-byte value
// field. The value fills the first two bytes of the field and the zero after it fills the rest;
// without that the following entries would be out of place.
void appendTiffShortEntry(QByteArray &out, quint16 tag, quint16 value)
{
    appendLe16(out, tag);
    appendLe16(out, 3);
    appendLe32(out, 1);
    appendLe16(out, value);
    appendLe16(out, 0);
}

// The same 12 bytes with type 4, a 32-bit number that fills the value field.
void appendTiffLongEntry(QByteArray &out, quint16 tag, quint32 value)
{
    appendLe16(out, tag);
    appendLe16(out, 4);
    appendLe32(out, 1);
    appendLe32(out, value);
}

// Gives 0 and sets ok to false for a missing dictionary, a missing key or an entry that is not an
// integer. Since ok is written on each call, it has to be read before the next one.
int intEntry(const PDFObject_Dictionary *d, const char *key, bool &ok)
{
    const PDFObject *o = d ? d->value(key) : nullptr;
    ok = o && o->type == PDFInt;
    return ok ? static_cast<const PDFObject_Int *>(o)->value : 0;
}

// A grey image of the given size, white before any sample is read; null
// when the size is refused.
QImage greyImage(int w, int h)
{
    // The size is checked before any memory is asked for, and the allocation may still fail, so
    // callers have to test for a null image.
    if (w <= 0 || h <= 0 || !imageSizeAllowed(QSize(w, h), 8))
        return QImage();
    QImage image(w, h, QImage::Format_Grayscale8);
    if (!image.isNull())
        image.fill(255);
    return image;
}

// Undoes a PNG predictor row by row: each row of the data is a filter byte
// and rowBytes bytes; bpp is the distance of the left neighbour. The bytes
// of a last row the data does not fill are zero.
QByteArray unpredictRows(const QByteArray &data, qint64 rowBytes, qint64 rows, int bpp)
{
    // Only the rows the data reaches: a forged size must not make a buffer
    // larger than the data can fill.
    rows = std::min(rows, (qint64(data.size()) + rowBytes) / (rowBytes + 1));
    // The row count was rounded up so that a partly filled last row is kept: 25 bytes with
    // rowBytes 9 make (25 + 9) / 10 = 3 rows.
    QByteArray out(rowBytes * rows, '\0');
    // The row above the first one counts as zeros, as the PNG filters define it.
    QByteArray previous(rowBytes, '\0');
    const auto *in = reinterpret_cast<const uint8_t *>(data.constData());
    const qint64 length = data.size();
    for (qint64 r = 0; r < rows; ++r) {
        const qint64 start = r * (rowBytes + 1);
        if (start >= length)
            break;
        const int type = in[start];
        auto *row = reinterpret_cast<uint8_t *>(out.data() + r * rowBytes);
        // Fetched again for each row, because the assignment at the end of the loop replaces the
        // contents of previous.
        const auto *up = reinterpret_cast<const uint8_t *>(previous.constData());
        for (qint64 i = 0; i < rowBytes; ++i) {
            const qint64 at = start + 1 + i;
            const uint8_t raw = at < length ? in[at] : 0;
            // Reads from the row being decoded, not from the input, so the bytes must be worked
            // through from left to right. With bpp 3, byte 3 is predicted from byte 0, the same
            // colour one pixel earlier.
            const uint8_t left = i >= bpp ? row[i - bpp] : 0;
            const uint8_t upLeft = i >= bpp ? up[i - bpp] : 0;
            row[i] = pngPredictByte(type, raw, left, up[i], upLeft);
        }
        // The next row is predicted from decoded bytes, so the finished row is copied and not the
        // input.
        previous = out.mid(r * rowBytes, rowBytes);
    }
    return out;
}

} // namespace

// Weighs green most and blue least and cuts off the fraction: pure red gives 76.5 and so 76. Reads
// three bytes from rgb, which the caller has to have checked.
int rgbToGray(const unsigned char *rgb)
{
    const float v = 0.59f * float(rgb[1]) + 0.30f * float(rgb[0]) + 0.11f * float(rgb[2]);
    return clamp8(int(v));
}

// Reads four bytes. Each ink is turned into light and multiplied by the light that black lets
// through, so the products reach 255 * 255 and the sum is divided by 255 at the end. Full cyan
// alone gives 0, 65025 and 65025, a weighted sum of about 45517 and a grey of 178.
int cmykToGray(const unsigned char *cmyk)
{
    const int i = 255 - cmyk[3];
    const int r = (255 - cmyk[0]) * i;
    const int g = (255 - cmyk[1]) * i;
    const int b = (255 - cmyk[2]) * i;
    const float v = 0.59f * float(g) + 0.30f * float(r) + 0.11f * float(b);
    return clamp8(int(v) / 255);
}

// Looks only at names standing directly in the array and in no fixed order: one holding
// Separation, Black and DeviceCMYK passes. A null array gives false, which readImageInfo relies
// on.
bool isSeparationBlack(const PDFObject_Array *array)
{
    if (!array)
        return false;
    bool separation = false;
    bool cmyk = false;
    bool black = false;
    for (const PDFObject *item : array->items) {
        if (!item || item->type != PDFName)
            continue;
        const QByteArray &n = static_cast<const PDFObject_Name *>(item)->name;
        separation = separation || n == "Separation";
        cmyk = cmyk || n == "DeviceCMYK";
        black = black || n == "Black";
    }
    return separation && cmyk && black;
}

// Adds the prediction back to one filtered byte. The casts wrap modulo 256 as PNG requires: raw
// 250 with left 10 gives 4. Type 0 and unknown types return the byte unchanged.
uint8_t pngPredictByte(int filterType, uint8_t raw, uint8_t left, uint8_t up, uint8_t upLeft)
{
    switch (filterType) {
    case 1:
        return uint8_t(raw + left);
    case 2:
        return uint8_t(raw + up);
    case 3:
        // The sum is formed as int, so 200 and 100 average to 150 instead of wrapping first.
        return uint8_t(raw + (int(left) + int(up)) / 2);
    case 4: {
        const int p = int(left) + int(up) - int(upLeft);
        const int pa = std::abs(p - int(left));
        const int pb = std::abs(p - int(up));
        const int pc = std::abs(p - int(upLeft));
        // The Paeth choice takes the neighbour nearest to p, and ties go to left, then up, then
        // upLeft; another order would decode wrongly. For left 100, up 120 and upLeft 110, p is
        // 110, the distances are 10, 10 and 0, and upLeft is taken.
        const uint8_t pred = (pa <= pb && pa <= pc) ? left : (pb <= pc ? up : upLeft);
        return uint8_t(raw + pred);
    }
    default:
        return raw;
    }
}

// Collects what decodeImage needs to know. Fails without a dictionary, without an integer width,
// height or bit depth, or without a colour space at two bits or more. Of the bytes only the count
// is used, to infer a colour space that is not stated. After false, info may be partly filled.
bool AITranslator::readImageInfo(const PDFObject_Dictionary *dictionary, const QByteArray &bytes,
                                 PdfImageInfo &info)
{
    if (!dictionary)
        return false;
    if (const PDFObject *f = dictionary->value("Filter")) {
        if (f->type == PDFName) {
            info.filter = static_cast<const PDFObject_Name *>(f)->name;
        } else if (f->type == PDFArray) {
            for (const PDFObject *item : static_cast<const PDFObject_Array *>(f)->items) {
                if (item && item->type == PDFName) {
                    const QByteArray &n = static_cast<const PDFObject_Name *>(item)->name;
                    // In a filter list only these two names are noted. Any other list leaves
                    // info.filter as it was, and decodeImage then goes by bit depth and colour
                    // space.
                    if (n == "DCTDecode" || n == "CCITTFaxDecode")
                        info.filter = n;
                }
            }
        }
    }
    bool ok = false;
    info.width = intEntry(dictionary, "Width", ok);
    if (!ok)
        return false;
    info.height = intEntry(dictionary, "Height", ok);
    if (!ok)
        return false;
    info.bitsPerComponent = intEntry(dictionary, "BitsPerComponent", ok);
    if (!ok)
        return false;
    const PDFObject *space = dictionary->value("ColorSpace");
    // Below two bits a missing colour space is accepted, since the one-bit branch of decodeImage
    // does not look at it.
    if (!space && info.bitsPerComponent >= 2)
        return false;

    const PDFObject *parms = dictionary->value("DecodeParms");
    // With a list of parameters only the first entry is used.
    if (parms && parms->type == PDFArray)
        parms = static_cast<const PDFObject_Array *>(parms)->at(0);
    if (parms && parms->type == PDFDictionary) {
        const auto *p = static_cast<const PDFObject_Dictionary *>(parms);
        bool has = false;
        const int predictor = intEntry(p, "Predictor", has);
        if (has)
            info.predictor = predictor;
        const int k = intEntry(p, "K", has);
        if (has)
            info.k = k;
        const PDFObject *b = p->value("BlackIs1");
        if (b && b->type == PDFBool && static_cast<const PDFObject_Bool *>(b)->value)
            info.blackIs1 = true;
    }

    // A colour space given as a plain name needs no further search, so the inference from the data
    // length is not reached.
    if (space && space->type == PDFName) {
        info.colorSpace = static_cast<const PDFObject_Name *>(space)->name;
        return true;
    }
    auto *array = static_cast<PDFObject_Array *>(lookupTyped(dictionary, "ColorSpace", PDFArray));
    if (array && array->items.size() >= 2) {
        const PDFObject *family = array->at(0);
        const QByteArray familyName = family && family->type == PDFName
                                          ? static_cast<const PDFObject_Name *>(family)->name
                                          : QByteArray();
        // The profile itself is not evaluated; the name of its Alternate space is used instead.
        // Without one the colour space stays empty and the data length decides below.
        if (familyName == "ICCBased") {
            const PDFObject *ref = array->at(1);
            if (ref && ref->type == PDFReference) {
                const PDFObject *o = object(static_cast<const PDFObject_Reference *>(ref)->objectNumber);
                if (o && o->type == PDFStream) {
                    const PDFObject *alt = static_cast<const PDFObject_Stream *>(o)->dictionary->value("Alternate");
                    if (alt && alt->type == PDFName)
                        info.colorSpace = static_cast<const PDFObject_Name *>(alt)->name;
                }
            }
        } else if (familyName == "Indexed") {
            // Starts behind the family name. The space becomes "Indexed" only once a palette
            // stream has been found, so decodeImage can count on both together. The base is taken
            // from names directly in the array; decodeImage reads four bytes per palette entry for
            // CMYK and three otherwise. The palette pointer refers to the document's object and is
            // not a copy.
            for (qsizetype i = 1; i < array->items.size(); ++i) {
                const PDFObject *item = array->at(i);
                if (!item)
                    continue;
                if (item->type == PDFReference && info.bitsPerComponent == 8) {
                    PDFObject *o = object(static_cast<const PDFObject_Reference *>(item)->objectNumber);
                    if (o && o->type == PDFStream) {
                        info.palette = static_cast<PDFObject_Stream *>(o);
                        info.colorSpace = "Indexed";
                    }
                } else if (item->type == PDFName) {
                    const QByteArray &n = static_cast<const PDFObject_Name *>(item)->name;
                    if (n == "DeviceCMYK")
                        info.paletteBase = QStringLiteral("CMYK");
                    else if (n == "DeviceRGB")
                        info.paletteBase = QStringLiteral("RGB");
                }
            }
        }
    }
    // Multiplied in 64 bits, as two large sides would overflow an int. One byte per pixel is then
    // taken for grey and three for RGB: for 100 by 50 pixels, 5000 and 15000 bytes.
    const qint64 pixels = qint64(info.width) * qint64(info.height);
    if (info.colorSpace.isEmpty() && bytes.size() == pixels) {
        info.colorSpace = "DeviceGray";
        // A separation states the amount of ink, where the highest value is full black, so its
        // samples have to be turned over to become grey.
        info.invert = isSeparationBlack(array);
    }
    if (info.colorSpace.isEmpty() && bytes.size() == pixels * 3)
        info.colorSpace = "DeviceRGB";
    return true;
}

// Picks the decoder by filter first, then by bit depth, then by colour space; the order matters
// because the later branches take the bytes as raw samples. A null image means the data cannot be
// decoded.
QImage AITranslator::decodeImage(const PdfImageInfo &info, const QByteArray &bytes)
{
    const int w = info.width;
    const int h = info.height;
    const qint64 length = bytes.size();
    const auto *in = reinterpret_cast<const uint8_t *>(bytes.constData());
    // Gives -1 outside the data, so that a missing byte can be told from a sample of 0 and its
    // pixel left white.
    auto at = [&](qint64 i) -> int { return i >= 0 && i < length ? in[i] : -1; };
    QImage image;

    if (info.filter == "DCTDecode" || info.filter == "DCT") {
        // The JPEG's own frame header bounds the decode: a dictionary may
        // state less than the stream holds.
        image = decodePicture(bytes).image;
    } else if (info.filter == "CCITTFaxDecode" || info.filter == "CCF") {
        if (w <= 0 || h <= 0)
            return QImage();
        // Builds a one-strip TIFF around the fax data. The header takes 8 bytes, the entry count
        // 2, nine entries 108 and the closing offset 4, together 122, which is the strip offset in
        // tag 273. One more entry would need the count 10 and the offset 134, and tags must stay
        // in ascending order.
        QByteArray tiff("II");
        appendLe16(tiff, 42);
        appendLe32(tiff, 8);
        appendLe16(tiff, 9);
        appendTiffLongEntry(tiff, 256, quint32(w));
        appendTiffLongEntry(tiff, 257, quint32(h));
        appendTiffShortEntry(tiff, 258, 1);
        // Compression 4 is Group 4 coding, which PDF marks by a negative K; 3 is Group 3.
        appendTiffShortEntry(tiff, 259, info.k < 0 ? 4 : 3);
        // 0 means that zero is white and 1 that zero is black, so BlackIs1 swaps the two colours
        // of the picture.
        appendTiffShortEntry(tiff, 262, info.blackIs1 ? 1 : 0);
        appendTiffLongEntry(tiff, 273, 122);
        appendTiffShortEntry(tiff, 277, 1);
        appendTiffLongEntry(tiff, 278, quint32(h));
        appendTiffLongEntry(tiff, 279, quint32(length));
        appendLe32(tiff, 0);
        tiff.append(bytes);
        image = decodePicture(tiff, "TIFF").image;
        if (image.isNull())
            return QImage();
    } else if (info.filter == "JPXDecode" || info.filter == "JBIG2Decode") {
        // Falling through would read the compressed bytes as raw samples.
        return QImage();
    } else if (info.bitsPerComponent == 1) {
        image = greyImage(w, h);
        if (image.isNull())
            return image;
        // Each row starts on a whole byte, with the leftmost pixel in the highest bit. A width of
        // 10 takes 2 bytes a row, and pixel 9 is bit 6 of the second byte.
        const qint64 stride = (qint64(w) + 7) / 8;
        for (int y = 0; y < h; ++y) {
            uchar *row = image.scanLine(y);
            for (int x = 0; x < w; ++x) {
                const int b = at(y * stride + x / 8);
                if (b >= 0)
                    row[x] = (b >> (7 - x % 8)) & 1 ? 255 : 0;
            }
        }
    } else if (info.colorSpace == "DeviceRGB" && info.bitsPerComponent == 8) {
        image = greyImage(w, h);
        if (image.isNull())
            return image;
        const qint64 rowBytes = qint64(w) * 3;
        // Predictors from 10 up are the PNG ones and put a filter byte before each row. The result
        // may hold fewer rows than h, so the loops are bounded by its own size.
        QByteArray plain = info.predictor >= 10 ? unpredictRows(bytes, rowBytes, h, 3) : bytes;
        const auto *p = reinterpret_cast<const uint8_t *>(plain.constData());
        const qint64 n = plain.size();
        for (int y = 0; y < h; ++y) {
            uchar *row = image.scanLine(y);
            for (int x = 0; x < w; ++x) {
                const qint64 i = y * rowBytes + qint64(x) * 3;
                if (i + 2 < n)
                    row[x] = uchar(rgbToGray(p + i));
            }
        }
    } else if (info.colorSpace == "DeviceGray" && info.bitsPerComponent == 8) {
        image = greyImage(w, h);
        if (image.isNull())
            return image;
        const qint64 pixels = qint64(w) * h;
        QByteArray plain = bytes;
        qint64 stride = w;
        qint64 skip = 0;
        // The length tells the row layout. For 10 by 4 pixels, 40 bytes are packed rows and 44 are
        // rows with a filter byte, which is undone for a PNG predictor and otherwise skipped. From
        // 48 bytes on, rows are taken as padded to a multiple of four, here 12. Other lengths are
        // read as packed.
        if (length == pixels) {
            stride = w;
        } else if (length < ((qint64(w) & ~qint64(3)) + 4) * h) {
            if (length == (qint64(w) + 1) * h && info.predictor >= 10)
                plain = unpredictRows(bytes, w, h, 1);
            else if (length == (qint64(w) + 1) * h) {
                stride = qint64(w) + 1;
                skip = 1;
            }
        } else {
            stride = (qint64(w) + 3) & ~qint64(3);
        }
        const auto *p = reinterpret_cast<const uint8_t *>(plain.constData());
        const qint64 n = plain.size();
        for (int y = 0; y < h; ++y) {
            uchar *row = image.scanLine(y);
            for (int x = 0; x < w; ++x) {
                const qint64 i = y * stride + skip + x;
                if (i < n)
                    row[x] = p[i];
            }
        }
    } else if (info.colorSpace == "DeviceCMYK" && info.bitsPerComponent == 8
               && (length == qint64(w) * h * 4
                   || (length == (qint64(w) * 4 + 1) * h && info.predictor >= 10))) {
        image = greyImage(w, h);
        if (image.isNull())
            return image;
        const qint64 rowBytes = qint64(w) * 4;
        // The length decides, not the predictor: exactly four bytes per pixel are used as they
        // are, even if a predictor is stated. For 2 by 2 pixels that is 16 bytes, against 18 with
        // filter bytes.
        QByteArray plain = length == qint64(w) * h * 4 ? bytes : unpredictRows(bytes, rowBytes, h, 4);
        const auto *p = reinterpret_cast<const uint8_t *>(plain.constData());
        const qint64 n = plain.size();
        for (int y = 0; y < h; ++y) {
            uchar *row = image.scanLine(y);
            for (int x = 0; x < w; ++x) {
                const qint64 i = y * rowBytes + qint64(x) * 4;
                if (i + 3 < n)
                    row[x] = uchar(cmykToGray(p + i));
            }
        }
    } else if (info.colorSpace == "Indexed" && info.bitsPerComponent == 8 && info.palette) {
        image = greyImage(w, h);
        if (image.isNull())
            return image;
        const QByteArray &palette = info.palette->data;
        const auto *pal = reinterpret_cast<const uint8_t *>(palette.constData());
        const bool cmyk = info.paletteBase == QLatin1String("CMYK");
        const qint64 entry = cmyk ? 4 : 3;
        int maxIndex = 0;
        for (int y = 0; y < h; ++y) {
            uchar *row = image.scanLine(y);
            for (int x = 0; x < w; ++x) {
                const int index = at(qint64(y) * w + x);
                if (index < 0)
                    continue;
                maxIndex = std::max(maxIndex, index);
                // Index 5 starts at byte 15 of an RGB palette and at byte 20 of a CMYK one. An
                // entry that does not lie wholly inside the palette leaves its pixel white.
                const qint64 i = qint64(index) * entry;
                if (i + entry > palette.size())
                    continue;
                row[x] = uchar(cmyk ? cmykToGray(pal + i) : rgbToGray(pal + i));
            }
        }
        qDebug() << "maxIndex" << maxIndex;
    } else {
        return QImage();
    }
    // Comes after all branches, so that it works on finished grey values whichever decoder made
    // them.
    if (!image.isNull() && info.invert)
        image.invertPixels();
    return image;
}

// Describes and decodes the image, gives it its soft mask and has makeBitmapShape place it at
// origin. Returns null if the image cannot be described or decoded.
BitmapShape *AITranslator::imageXObjectToShape(const PDFObject_Dictionary *dictionary,
                                               const QByteArray &bytes)
{
    PdfImageInfo info;
    if (!readImageInfo(dictionary, bytes, info))
        return nullptr;
    QImage mask;
    if (auto *smask = static_cast<PDFObject_Stream *>(lookupTyped(dictionary, "SMask", PDFStream))) {
        PdfImageInfo maskInfo;
        // The mask is an image of its own and takes the same two steps. If either fails, mask
        // stays null and the picture is placed without it.
        if (readImageInfo(smask->dictionary, smask->data, maskInfo))
            mask = decodeImage(maskInfo, smask->data);
    }
    QImage image = decodeImage(info, bytes);
    if (image.isNull())
        return nullptr;
    // The grey values of the mask become the opacity, pixel for pixel, so a mask of another size
    // or with colours is not applied.
    if (!mask.isNull() && mask.size() == image.size() && mask.allGray())
        image.setAlphaChannel(mask);
    return makeBitmapShape(image, origin);
}

// Wraps a decoded picture in a shape and places it by the current matrix. The caller gets the
// shape and has to put it into the tree or delete it. Null is returned for a null picture, a spent
// budget or an image the shape refuses.
BitmapShape *AITranslator::makeBitmapShape(const QImage &source, const Point2 &at)
{
    if (source.isNull() || budget.exceeded())
        return nullptr;
    // Image rows run from the top down while the page's y axis points up, so the rows are
    // reversed.
    QImage image = source.mirrored(false, true);
    // 1000 dots per metre is one pixel per millimetre. The shape then measures as many units as
    // the image has pixels, which the scaling by 1 / width and 1 / height below depends on.
    image.setDotsPerMeterX(1000);
    image.setDotsPerMeterY(1000);
    auto *shape = new BitmapShape;
    if (!shape->setImage(image, false, false, false)) {
        delete shape;
        return nullptr;
    }
    shape->layer = defaultCutSettingForLayer(0, true);
    const Point2 pointScale = mirroredPointScale();
    // The steps apply from left to right. For 200 by 100 pixels the first moves the centred shape
    // to 0..200 by 0..100, and the next shrinks it to the unit square in which PDF draws images.
    // Then ctm puts the square on the page, the mirrored point scale converts it, and the last
    // translation moves it to at. Changing the order would misplace the picture.
    Matrix2 m = Matrix2::fromTranslation(Point2(shape->halfWidth, shape->halfHeight));
    Matrix2 unit;
    unit.scale(1.0f / float(image.width()), 1.0f / float(image.height()));
    m = m * unit;
    m = m * ctm;
    Matrix2 s;
    s.scale(pointScale.x, pointScale.y);
    m = m * s;
    m = m * Matrix2::fromTranslation(at);
    shape->setTransform(m);
    return shape;
}
