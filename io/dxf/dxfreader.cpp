// The DXF text reader: lines and group-code pairs on the caller's bytes, the
// section search, the HEADER, TABLES and OBJECTS sections, the entity
// dispatch with the fields every entity shares, and the joining of open
// paths by layer after an import.

#include "io/dxf/dxftranslator.h"

#include "app/core/appstate.h"
#include "app/core/debuglog.h"
#include "geometry/join/shapejoiner.h"
#include "model/document/appprefs.h"
#include "model/shapes/groupshape.h"
#include "model/shapes/pathshape.h"

#include <QDebug>
#include <QHash>

#include <charconv>
#include <climits>
#include <vector>

namespace {

// Turns the caller's bytes into lines, lines into code and value pairs, and pairs into header
// values, table entries and entities. All reading moves one shared position, pos, and sections are
// searched forwards only, so the order of the section calls matters. Record readers fetch fields
// through recordPair, which stops in front of the next code 0 and leaves it unread; the section
// loop then picks it up as the start of the next record. Layers must be read before entities,
// since readCommonField copies colour and visibility from them. The joining step works on finished
// groups and reads no data.
bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

// The C library's white space in the "C" locale, the set the format's
// writers mean.
bool isSpace(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// Also drops the line ending that nextLine counts into the length. Leading white space stays.
qsizetype trimmedLength(const char *line, qsizetype n)
{
    while (n > 0 && isSpace(line[n - 1]))
        --n;
    return n;
}

// A base-10 integer filling the whole text, as group codes are written.
bool parseCode(const char *text, qsizetype n, int &code)
{
    // Leading white space is allowed but trailing is not, so callers with raw lines trim them
    // first.
    qsizetype i = 0;
    while (i < n && isSpace(text[i]))
        ++i;
    bool negative = false;
    if (i < n && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    if (i >= n)
        return false;
    qint64 v = 0;
    for (; i < n; ++i) {
        const char c = text[i];
        if (c < '0' || c > '9')
            return false;
        v = v * 10 + (c - '0');
        // One more than INT_MAX may pass here so that -2147483648 can still be read; the range
        // test after the sign is applied rejects the positive form. Testing at each digit keeps v
        // far from overflowing on long digit strings.
        if (v > qint64(INT_MAX) + 1)
            return false;
    }
    v = negative ? -v : v;
    if (v > INT_MAX || v < INT_MIN)
        return false;
    code = int(v);
    return true;
}

bool debugOn()
{
    return debugLogFlag.load(std::memory_order_relaxed);
}

} // namespace

bool DXFTranslator::nextLine(const char *&line, qsizetype &length)
{
    // Skips blanks but not line endings, so a line of spaces comes out as an empty line and does
    // not run into the next one.
    while (pos < size && isBlank(data[pos]))
        ++pos;
    line = data + pos;
    length = 0;
    if (pos >= size)
        return false;
    const qint64 start = pos;
    while (pos < size && data[pos] != '\r' && data[pos] != '\n')
        ++pos;
    // A last line without a line ending is handed out but reported as incomplete. readPair treats
    // that as the end of the data.
    if (pos >= size) {
        length = qsizetype(pos - start);
        return false;
    }
    const char end = data[pos++];
    // Two different ending characters count as one ending, two equal ones as two: "\r\n" closes
    // one line, "\n\n" closes one line and an empty one.
    if (pos < size && (data[pos] == '\r' || data[pos] == '\n') && data[pos] != end)
        ++pos;
    length = qsizetype(pos - start);
    return true;
}

bool DXFTranslator::readLine(QByteArray &out)
{
    const char *line = nullptr;
    qsizetype length = 0;
    const bool complete = nextLine(line, length);
    out = QByteArray(line, length);
    return complete;
}

bool DXFTranslator::readCodeLine(int &code)
{
    // The cached result counts only while pos is still where the peek began. A read from any other
    // position parses afresh, so the cache needs no clearing.
    if (pos == peekedAt && peekedAt >= 0) {
        // The record loop looked at this line already.
        pos = peekedEnd;
        code = peeked;
        return true;
    }
    const char *line = nullptr;
    qsizetype length = 0;
    if (!nextLine(line, length))
        return false;
    length = trimmedLength(line, length);
    lineBuffer = QByteArray::fromRawData(line, length);
    return parseCode(line, length, code);
}

bool DXFTranslator::readPair(int &code, QByteArray &value)
{
    if (!readCodeLine(code))
        return false;
    const char *line = nullptr;
    qsizetype length = 0;
    if (!nextLine(line, length))
        return false;
    // A view of the caller's bytes: values that outlive the import are
    // copied where they are kept.
    value = QByteArray::fromRawData(line, trimmedLength(line, length));
    return true;
}

bool DXFTranslator::peekCode(int &code)
{
    const qint64 saved = pos;
    int parsed = 0;
    const bool ok = readCodeLine(parsed);
    // Only a code that parsed is cached, and pos goes back in either case, so a failed peek
    // consumes nothing and leaves the caller's code unchanged.
    if (ok) {
        peekedAt = saved;
        peekedEnd = pos;
        peeked = parsed;
        code = parsed;
    }
    pos = saved;
    return ok;
}

bool DXFTranslator::recordPair(int &code, QByteArray &value)
{
    int next = 0;
    // False means either that a new record begins or that the data ended or held a malformed code.
    // A reader that must tell these apart has to peek for itself, as readLineType does.
    if (!peekCode(next) || next == 0)
        return false;
    return readPair(code, value);
}

double DXFTranslator::real(const QByteArray &value)
{
    const char *first = value.constData();
    // Text that is not wholly a number, such as "12abc" or an empty value, gives a plain 0. A
    // number beyond the range of double, such as "1e999", and "inf" or "nan" also give 0 but set
    // badNumber, which stays set until a reader clears it.
    const char *last = first + value.size();
    // std::from_chars does not accept a leading plus sign.
    if (first < last && *first == '+')
        ++first;
    double v = 0.0;
    const auto [end, error] = std::from_chars(first, last, v);
    if (error == std::errc::result_out_of_range) {
        badNumber = true;
        return 0.0;
    }
    if (error != std::errc() || end != last)
        return 0.0;
    if (!std::isfinite(v)) {
        badNumber = true;
        return 0.0;
    }
    return v;
}

int DXFTranslator::integer(const QByteArray &value) const
{
    int v = 0;
    // Malformed or overflowing text gives 0; "3.0" does too, because of the point.
    return parseCode(value.constData(), value.size(), v) ? v : 0;
}

bool DXFTranslator::findSection(const QByteArray &name)
{
    int code = 0;
    QByteArray value;
    while (readPair(code, value)) {
        if (code != 0 || value != "SECTION")
            continue;
        // The pair after SECTION has to carry the name. On a match pos stands just behind it,
        // ready for the section's reader; on failure the skipped data is not read again.
        if (!readPair(code, value))
            return false;
        if (code == 2 && value == name)
            return true;
    }
    return false;
}

void DXFTranslator::readHeader()
{
    int code = 0;
    QByteArray value;
    QByteArray variable;
    while (readPair(code, value)) {
        if (code == 0 && value == "ENDSEC")
            break;
        // Code 9 names the variable to which the following pairs belong, so the name is remembered
        // until the next code 9.
        if (code == 9) {
            variable = value;
        } else if (variable == "$EXTMIN" && (code == 10 || code == 20)) {
            (code == 10 ? extMinX : extMinY) = real(value);
        } else if (variable == "$EXTMAX" && (code == 10 || code == 20)) {
            (code == 10 ? extMaxX : extMaxY) = real(value);
        } else if (variable == "$INSUNITS" && code == 70 && autoDetectUnits) {
            // Millimetres per drawing unit, so with code 1 a length of 2 becomes 50.8 mm. An
            // unlisted code leaves unitScale as it was.
            switch (integer(value)) {
            case 1: unitScale = 25.4f; break;
            case 2: unitScale = 304.8f; break;
            case 4: unitScale = 1.0f; break;
            case 5: unitScale = 10.0f; break;
            case 6: unitScale = 1000.0f; break;
            case 7: unitScale = 1000000.0f; break;
            case 8: unitScale = 0.0000254f; break; // microinches
            default: break;
            }
        }
    }
    // readLineType tests this flag without clearing it first, so one left over from the header
    // would cost the first line type.
    badNumber = false;
    // The minimum is subtracted from entity coordinates, so implausible extents would shift the
    // whole drawing. Reversed ones, such as 1e20 to -1e20, or a span above 100000000 units are
    // replaced by zeros, which means no shift.
    if (extMinX > extMaxX || extMinY > extMaxY || extMaxX - extMinX > 100000000.0
        || extMaxY - extMinY > 100000000.0)
        extMinX = extMinY = extMaxX = extMaxY = 0.0;
}

void DXFTranslator::readTables()
{
    int code = 0;
    QByteArray value;
    while (readPair(code, value)) {
        // Pairs with other codes belong to records nobody claimed and are passed over one at a
        // time until the next code 0.
        if (code != 0)
            continue;
        if (value == "ENDSEC")
            break;
        if (value == "LAYER")
            readLayer();
        else if (value == "STYLE")
            readTextStyle();
        else if (value == "LTYPE")
            readLineType();
        else if (debugOn())
            qDebug() << "Unhandled entity:" << value;
    }
}

void DXFTranslator::readLayer()
{
    DxfLayer layer;
    int code = 0;
    QByteArray value;
    while (recordPair(code, value)) {
        switch (code) {
        case 2: layer.name = QString::fromUtf8(value); break;
        case 5: layer.handle = QString::fromUtf8(value); break;
        case 62: layer.colorNumber = integer(value); break;
        case 70: layer.flags = integer(value); break;
        case 420:
            layer.trueColor = value.toUInt();
            layer.hasTrueColor = true;
            break;
        default: break;
        }
    }
    // A negative number marks a layer that is switched off, its colour being the absolute value:
    // -7 is colour 7, off. INT_MIN has no positive counterpart in an int, so it becomes INT_MAX
    // and ends up past the table.
    if (layer.colorNumber < 0) {
        layer.on = false;
        layer.colorNumber = layer.colorNumber == INT_MIN ? INT_MAX : -layer.colorNumber;
    }
    // A number past the table (also one that was negative) gives no colour.
    if (layer.colorNumber > 255) {
        qDebug().noquote() << "layer color > 255";
    } else {
        if (layer.hasTrueColor) {
            // One byte per channel with red on top: 16711680 is 0xff0000 and gives 255, 0, 0.
            layer.color = QColor((layer.trueColor >> 16) & 0xff, (layer.trueColor >> 8) & 0xff,
                                 layer.trueColor & 0xff);
        } else {
            const DxfRgb &rgb = aciColors[size_t(layer.colorNumber)];
            layer.color = QColor(rgb[0], rgb[1], rgb[2]);
        }
        if (debugOn())
            qDebug() << "Layer:" << layer.name << "idx:" << layer.colorNumber << "RGB:"
                     << layer.color.red() << layer.color.green() << layer.color.blue();
    }
    // A later layer with the same name replaces the earlier one.
    layers.insert(layer.name, layer);
}

void DXFTranslator::readTextStyle()
{
    DxfTextStyle style;
    int code = 0;
    QByteArray value;
    bool familySeen = false;
    while (recordPair(code, value)) {
        switch (code) {
        case 2: style.name = QString::fromUtf8(value); break;
        case 3: style.fontFile = QString::fromUtf8(value); break;
        case 40: style.height = float(real(value)); break;
        case 41: style.widthFactor = float(real(value)); break;
        case 1000:
            // Only the first 1000 string is the family; later ones are ignored even if the first
            // was empty.
            if (!familySeen)
                style.fontFamily = QString::fromUtf8(value);
            familySeen = true;
            break;
        default: break;
        }
    }
    badNumber = false;
    if (!style.name.isEmpty())
        textStyles.insert(style.name.toUpper(), style);
}

void DXFTranslator::readObjects()
{
    int code = 0;
    QByteArray value;
    while (readPair(code, value)) {
        if (code != 0)
            continue;
        if (value == "ENDSEC")
            break;
        if (value == "DICTIONARY")
            readDictionary();
        else if (value == "XRECORD")
            readXRecord();
    }
}

bool DXFTranslator::readEntities(bool blockMode)
{
    const bool ignoreText = appState().prefs && appState().prefs->dxfIgnoreText;
    int code = 0;
    QByteArray value;
    for (;;) {
        // A spent budget ends the reading with a message of its own.
        if (budget.exceeded())
            return true;
        // False tells the caller that the data ended or broke off before ENDSEC.
        if (!readPair(code, value))
            return false;
        if (code != 0)
            continue;
        if (value == "ENDSEC")
            return true;
        if (debugOn())
            qDebug() << value;
        // Reset for each record, so that a hidden entity or a bad number does not affect the one
        // after it.
        entityVisible = true;
        badNumber = false;
        // Outside any BLOCK ... ENDBLK pair of the BLOCKS section there is no
        // group to read into, so such records are passed over.
        const bool noTarget = blockMode && !inBlock;
        // Tested before noTarget, because BLOCK is the record that opens a target. A block still
        // open at this point had no ENDBLK and is closed first.
        if (value == "BLOCK") {
            if (blockMode) {
                if (inBlock)
                    closeBlock();
                beginBlock();
            }
        } else if (value == "ENDBLK") {
            if (blockMode && inBlock)
                endBlock();
        } else if (noTarget) {
            continue;
        } else if (value == "LWPOLYLINE") {
            readLwPolyline();
        } else if (value == "POLYLINE") {
            readPolyline();
        } else if (value == "LINE") {
            readLineEntity();
        } else if (value == "CIRCLE") {
            readCircle();
        } else if (value == "ELLIPSE") {
            readEllipse();
        } else if (value == "ARC") {
            readArc();
        } else if (value == "MTEXT") {
            // When text is ignored, the record's fields are left unread and the loop skips them as
            // non-zero codes.
            if (!ignoreText)
                readMText();
        } else if (value == "TEXT") {
            if (!ignoreText)
                readText();
        } else if (value == "ATTRIB") {
            readAttrib();
        } else if (value == "DIMENSION") {
            readDimension();
        } else if (value == "SPLINE") {
            readSpline();
        } else if (value == "INSERT") {
            readInsert();
        } else if (debugOn()) {
            qDebug() << "Unhandled entity:" << value;
        }
    }
}

void DXFTranslator::readFieldsBeforePoint()
{
    int code = 0;
    QByteArray value;
    int next = 0;
    // The order of the tests matters: the code is peeked and compared before readPair consumes
    // anything, so the first code 10 or the next record is still there for the caller.
    while (peekCode(next) && next != 10 && next != 0 && readPair(code, value))
        readCommonField(code, value);
}

void DXFTranslator::readCommonField(int code, const QByteArray &value)
{
    switch (code) {
    case 5: {
        // Handles are hexadecimal: "1F" is 31. One that does not parse or does not fit an int
        // becomes 0.
        bool ok = false;
        const int handle = value.toInt(&ok, 16);
        entityHandle = ok ? handle : 0;
        break;
    }
    case 8: {
        // Fields take effect in the order they arrive: a colour number after the layer replaces
        // the layer's colour, and one before it is overwritten. An unknown layer name changes
        // nothing.
        const auto it = layers.constFind(QString::fromUtf8(value));
        if (it != layers.constEnd()) {
            entityLayer = *it;
            entityColor = it->color;
            entityVisible = it->on;
        }
        break;
    }
    case 60:
        entityVisible = integer(value) == 0;
        break;
    case 62: {
        // Negative numbers are raised to 0 so that they cannot index in front of the table.
        const int number = std::max(0, integer(value));
        // 256 is "by layer"; numbers past the table (257 "by entity") keep the
        // colour as well.
        if (number < 256) {
            const DxfRgb &rgb = aciColors[size_t(number)];
            entityColor = QColor(rgb[0], rgb[1], rgb[2]);
        }
        break;
    }
    default:
        break;
    }
}

void DXFTranslator::joinPathsByLayer(GroupShape *result)
{
    const float tolerance = appState().prefs ? appState().prefs->dxfAutoClose : 0.01f;
    QList<GroupShape *> groups{result};
    // The paths of one group by layer, the layers in the order of their
    // first path: sorted out in the one walk over the children.
    struct LayerPaths
    {
        CutSetting *layer = nullptr;
        QList<Shape *> paths;
    };
    std::vector<LayerPaths> byLayer;
    // Holds positions and not pointers, because byLayer may move its elements as it grows.
    QHash<CutSetting *, size_t> layerIndex;
    while (!groups.isEmpty()) {
        GroupShape *group = groups.takeLast();
        byLayer.clear();
        layerIndex.clear();
        QList<Shape *> paths;
        for (Shape *c = group->firstChild(); c;) {
            Shape *next = GroupShape::nextSibling(c);
            if (c->type() == ShapeType::Path) {
                const auto found = layerIndex.constFind(c->layer);
                size_t k = 0;
                if (found == layerIndex.constEnd()) {
                    k = byLayer.size();
                    layerIndex.insert(c->layer, k);
                    byLayer.push_back({c->layer, {}});
                } else {
                    k = found.value();
                }
                byLayer[k].paths.append(c);
                paths.append(c);
            } else if (c->type() == ShapeType::Group) {
                groups.append(static_cast<GroupShape *>(c));
            }
            c = next;
        }
        // The paths are taken out only after the walk, so the sibling links it follows stay
        // intact.
        for (Shape *p : std::as_const(paths))
            group->removeChild(p, false);
        // Paths are joined only within one group and one layer. With children A1, B1, A2 on layers
        // A and B, A1 and A2 are tried together and B1 alone.
        for (LayerPaths &l : byLayer) {
            ShapeJoiner joiner;
            joiner.showProgress = true;
            joiner.recordUndo = false;
            joiner.tolerance = tolerance;
            joiner.setShapes(l.paths);
            // If nothing was joined, l.paths still holds the original shapes. Either way the list
            // must go back into the group, since its paths were removed above.
            if (joiner.joinShapes())
                l.paths = joiner.resultList;
            for (Shape *s : std::as_const(l.paths))
                group->addChild(s, false);
        }
        group->invalidate();
    }
}
