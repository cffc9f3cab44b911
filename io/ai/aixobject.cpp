// Nested content and pictures of the interpreter: form and image XObjects
// ("Do"), inline images between "BI" and "EI", and Illustrator rasters
// ("XI") whose samples follow in the file.

#include "io/ai/aitranslator.h"

#include "model/layers/layerpalette.h"
#include "model/shapes/bitmapshape.h"
#include "model/shapes/groupshape.h"
#include "model/shapes/imagelimits.h"

#include <QDebug>

#include <cctype>

// All three readers here work from the shared operand list, and every picture ends in
// placeShape(), which puts it into currentGroup. A form takes another path: it opens a group of
// its own and runs its stream through runContentStream(), and since that content can draw further
// forms, currentGroup and m_formDepth are put back afterwards. Inline images and rasters also move
// a read position past their samples, so that picture bytes are not taken for operators. Crossed
// depth and size limits are reported to the shared budget.
void AITranslator::drawXObject(PDFObject_Dictionary *holder)
{
    // takeFirst() needs a non-empty list, so an operand must be present on entry. Resource keys
    // are looked up without the slash: "/Fm0" becomes "Fm0".
    QByteArray name = operands.takeFirst();
    const qsizetype slash = name.indexOf('/');
    if (slash >= 0)
        name.remove(0, slash + 1);

    // The holder's own resources win, and the page tree root's serve only when the holder has
    // none. The choice is not made per name: a name missing from the holder's own dictionary draws
    // nothing.
    auto *resources = static_cast<PDFObject_Dictionary *>(lookupTyped(holder, "Resources", PDFDictionary));
    if (!resources) {
        // The table does not change while content runs: the search over it
        // is made once, not once per "Do".
        if (!m_rootResourcesKnown) {
            PDFObject_Dictionary *catalog = findDictionaryByName("Type", "Catalog");
            auto *pages = static_cast<PDFObject_Dictionary *>(lookupTyped(catalog, "Pages", PDFDictionary));
            m_rootResources = static_cast<PDFObject_Dictionary *>(lookupTyped(pages, "Resources", PDFDictionary));
            m_rootResourcesKnown = true;
        }
        resources = m_rootResources;
    }
    auto *xobjects = static_cast<PDFObject_Dictionary *>(lookupTyped(resources, "XObject", PDFDictionary));
    const PDFObject *entry = xobjects ? xobjects->value(name) : nullptr;
    if (!entry || entry->type != PDFReference)
        return;
    PDFObject *o = object(static_cast<const PDFObject_Reference *>(entry)->objectNumber);
    if (!o || o->type != PDFStream)
        return;
    auto *stream = static_cast<PDFObject_Stream *>(o);
    const PDFObject *subtype = stream->dictionary->value("Subtype");
    if (!subtype || subtype->type != PDFName || !currentGroup)
        return;
    const QByteArray &kind = static_cast<const PDFObject_Name *>(subtype)->name;
    if (kind == "Form") {
        // A form that draws itself, directly or through others, stops here.
        if (m_formDepth >= AILimits::MaxFormDepth) {
            budget.exceed(ImportLimit::NestedData);
            return;
        }
        if (currentGroupDepth() >= ImportLimits::MaxGroupDepth) {
            budget.exceed(ImportLimit::GroupDepth);
            return;
        }
        // The form's group is charged as one shape before it is made, so a spent budget leaves no
        // empty group behind.
        if (!budget.addShapes(1))
            return;
        auto *group = new GroupShape;
        currentGroup->addChild(group, false);
        currentGroup = group;
        ++m_formDepth;
        // The stream stays in the table while its content runs; a copy keeps
        // the bytes whatever the content does to the table.
        const QByteArray content = stream->data;
        // The form's dictionary becomes the holder, so names inside the form resolve against the
        // form's own resources first.
        runContentStream(stream->dictionary, content, 0);
        --m_formDepth;
        // The root group has no parent; the test keeps currentGroup from becoming null there.
        if (currentGroup && currentGroup->parent)
            currentGroup = currentGroup->parent;
    } else if (kind == "Image") {
        // The invalid colour keeps the picture out of the colour map. placeShape() may delete the
        // bitmap, so it must not be used after the call.
        if (BitmapShape *bitmap = imageXObjectToShape(stream->dictionary, stream->data))
            placeShape(bitmap, QColor());
    }
}

// Collects the header's keys and values in operands until "ID", finds the end of the samples, then
// decodes what lies between. pos enters in the header and leaves just behind "EI".
void AITranslator::readInlineImage(const QByteArray &content, int &pos)
{
    int dataStart = -1;
    int dataEnd = -1;
    bool metId = false;
    const int length = int(content.size());
    while (!metId && pos < length) {
        const int lineStart = pos;
        int p = pos;
        while (p < length && content[p] != '\r' && content[p] != '\n')
            ++p;
        QByteArray line = content.mid(lineStart, p - lineStart);
        // CR LF counts as one line end; a lone CR or LF takes one byte.
        if (p < length)
            p += (content[p] == '\r' && p + 1 < length && content[p + 1] == '\n') ? 2 : 1;
        pos = p;
        trimLineEnds(line);
        QList<QByteArray> tokens;
        tokenizeContentLine(line, tokens);
        for (QByteArray token : std::as_const(tokens)) {
            if (token.isEmpty())
                continue;
            if (token == "ID" && !metId) {
                metId = true;
                // Three bytes for "ID" and the single separator behind it, counted from the start
                // of the line: with the line at 100 the samples begin at 103.
                dataStart = lineStart + 3;
                int i = dataStart;
                bool found = false;
                for (; i + 1 < length; ++i) {
                    // The letters "EI" can occur inside binary samples, so they count as the end
                    // only before white space or as the last two bytes of the content.
                    if (content[i] == 'E' && content[i + 1] == 'I'
                        && (i == length - 2 || std::isspace(static_cast<unsigned char>(content[i + 2])))) {
                        found = true;
                        break;
                    }
                }
                if (found) {
                    // dataEnd is the last sample byte itself. With samples from 103 and "EI" at
                    // 203 it is 202, so 100 bytes are copied and reading resumes at 205.
                    dataEnd = i - 1;
                    pos = i + 2;
                } else {
                    pos = std::max(dataStart, length - 2);
                }
                continue;
            }
            const char c = token[0];
            if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))
                continue;
            if (token == ";") {
                operands.clear();
                continue;
            }
            if (token.startsWith('['))
                token.remove(0, 1);
            else if (token.endsWith(']'))
                token.chop(1);
            if (!token.isEmpty())
                operands.append(token);
        }
    }

    // Empty data has dataEnd at dataStart - 1 and passes. A missing "ID" or "EI" leaves a -1 in
    // place, and no image is made.
    if (dataStart >= 0 && dataEnd >= dataStart - 1 && dataEnd >= 0 && dataStart <= length) {
        PdfImageInfo info;
        // A known key uses up its value through the extra step at the end of the loop. An unknown
        // key advances by one entry only, so what follows it is tested as a key in turn.
        for (qsizetype i = 0; i + 1 < operands.size(); ++i) {
            const QByteArray &key = operands[i];
            const QByteArray &next = operands[i + 1];
            if (key == "/W")
                info.width = next.toInt();
            else if (key == "/H")
                info.height = next.toInt();
            else if (key == "/BPC")
                info.bitsPerComponent = next.toInt();
            else if (key == "/CS") {
                if (next == "/RGB")
                    info.colorSpace = "DeviceRGB";
            } else if (key == "/F") {
                if (next == "/DCT")
                    info.filter = "DCTDecode";
            } else {
                continue;
            }
            ++i;
        }
        const QByteArray bytes = content.mid(dataStart, dataEnd - dataStart + 1);
        const QImage image = decodeImage(info, bytes);
        if (!image.isNull() && currentGroup) {
            if (BitmapShape *bitmap = makeBitmapShape(image, origin))
                placeShape(bitmap, QColor());
        }
    }
    // The header's entries must not reach the next operator as its operands.
    operands.clear();
}

// Reads operands up to index 16, so at least 17 must be present. The samples come from the
// import's own buffer at pos, as hexadecimal lines (form 0) or raw bytes (form 1); any other form
// leaves samples empty and fails the size check below.
void AITranslator::readRaster()
{
    auto intAt = [this](int i) { return operands[i].toInt(); };
    const Matrix2 placement(operandFloat(0), operandFloat(1), operandFloat(2), operandFloat(3),
                            operandFloat(4), operandFloat(5));
    const int width = intAt(10);
    const int height = intAt(11);
    const int bits = intAt(12);
    const int type = intAt(13);
    const int alpha = intAt(14);
    const int form = intAt(16);
    const bool withAlpha = (type == 3 || type == 4) && alpha != 0;
    const int channels = (type == 3 ? 3 : type == 4 ? 4 : 1) + (withAlpha ? 1 : 0);

    // The samples are consumed whatever becomes of the raster.
    QByteArray samples;
    if (form == 0) {
        QByteArray line;
        int pending = -1; // a high digit waiting for its pair
        while (pos < size) {
            const bool more = readLine(line);
            if (line.startsWith("%%EndData"))
                break;
            // Column 0 of each line is not sample data. The waiting digit outlives the line, so a
            // pair may be split: "%4A3" followed by "%F" gives 0x4A and 0x3F.
            for (qsizetype i = 1; i < line.size(); ++i) {
                const int v = hexDigitValue(static_cast<unsigned char>(line[i]));
                if (v < 0)
                    continue;
                if (pending < 0) {
                    pending = v;
                } else {
                    samples.append(char(pending * 16 + v));
                    pending = -1;
                }
            }
            if (!more)
                break;
        }
    } else if (form == 1) {
        // The view shares the buffer, so searching for the marker copies nothing. Without a marker
        // pos stays put and samples stays empty, which ends in the size check.
        const QByteArray view = QByteArray::fromRawData(data, size);
        const qsizetype marker = view.indexOf("%%EndData", pos);
        if (marker >= 0) {
            samples = QByteArray(data + pos, marker - pos);
            pos = marker + 9;
            rasterLineFlag = false;
        }
    }

    // The reads below take whole bytes per sample (and whole bytes per row
    // of 1-bit pixels): check exactly that, in 64 bits, before any image is
    // made.
    if (width <= 0 || height <= 0 || bits < 0 || bits > 64 || !(type == 1 || type == 3 || type == 4))
        return;
    if ((type == 3 || type == 4) && alpha != 0 && alpha != 1)
        return;
    const bool argb = withAlpha && alpha == 1;
    if (!imageSizeAllowed(QSize(width, height), argb ? 32 : 8)) {
        budget.exceed(ImportLimit::ImageSize);
        return;
    }
    const qint64 w = width;
    const qint64 h = height;
    qint64 needed;
    // Rows of 1-bit pixels are padded to whole bytes: a width of 10 takes 2 bytes per row, so 4
    // rows need 8.
    if (type == 1 && bits == 1)
        needed = (w + 7) / 8 * h;
    else if (type == 1)
        needed = w * h;
    else
        needed = w * h * (type == 3 ? 3 : 4) + (withAlpha ? w * h : 0);
    // Both sizes must be met, as either can be the larger. For 10 by 4 pixels of type 1, 1 bit
    // needs 8 bytes but declares 5, while 16 bits needs 40 but declares 80.
    const qint64 declared = qint64(channels) * qint64(std::max(bits, 0)) * w * h / 8;
    if (qint64(samples.size()) < needed || qint64(samples.size()) < declared)
        return;
    qDebug() << "valid format: ct" << type;
    qDebug() << "w" << width << "h" << height << "ch" << channels << "bpp" << bits << "al" << alpha;

    QImage image(width, height, argb ? QImage::Format_ARGB32 : QImage::Format_Grayscale8);
    if (image.isNull())
        return;
    image.setDotsPerMeterX(1000);
    image.setDotsPerMeterY(1000);
    const auto *s = reinterpret_cast<const unsigned char *>(samples.constData());
    // Alpha is a separate plane behind all colour samples: a 2 by 2 raster of type 3 has colour in
    // bytes 0 to 11 and alpha in 12 to 15.
    const qint64 planeStart = w * h * (type == 3 ? 3 : 4);
    for (int y = 0; y < height; ++y) {
        uchar *row = image.scanLine(y);
        for (int x = 0; x < width; ++x) {
            int grey;
            // The highest bit is the leftmost pixel: x = 9 reads byte 1 of the row, shifted right
            // by 6. A set bit becomes 255.
            if (type == 1 && bits == 1)
                grey = (s[y * ((w + 7) / 8) + x / 8] >> (7 - x % 8)) & 1 ? 255 : 0;
            else if (type == 1)
                grey = s[y * w + x];
            else if (type == 3)
                grey = rgbToGray(s + (y * w + x) * 3);
            else
                grey = cmykToGray(s + (y * w + x) * 4);
            if (argb) {
                const int a = s[planeStart + y * w + x];
                reinterpret_cast<QRgb *>(row)[x] = qRgba(grey, grey, grey, a);
            } else {
                row[x] = uchar(grey);
            }
        }
    }

    if (!currentGroup || budget.exceeded())
        return;
    auto *bitmap = new BitmapShape;
    bitmap->layer = defaultCutSettingForLayer(0, true);
    // Nothing owns the bitmap yet, so a hidden layer or a refused image has to free it here.
    if ((inLayer && !layerVisible) || !bitmap->setImage(image, false, false, false)) {
        delete bitmap;
        return;
    }
    const Point2 pointScale = mirroredPointScale();
    // The order of the products matters: the flip and half-size shift come first, then the
    // raster's placement in points, then the scale to millimetres, and last the origin, which is
    // already in millimetres.
    Matrix2 m(1.0f, 0.0f, 0.0f, -1.0f, bitmap->halfWidth, -bitmap->halfHeight);
    m = m * placement;
    Matrix2 sc;
    sc.scale(pointScale.x, pointScale.y);
    m = m * sc;
    m = m * Matrix2::fromTranslation(origin);
    bitmap->setTransform(m);
    placeShape(bitmap, QColor());
}
