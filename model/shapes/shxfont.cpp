// The SHX file parsers and the glyph-code interpreter, every read and every
// code bounded, since the font files come from wherever the user points.

#include "model/shapes/shxfont.h"

#include "app/core/matrix2.h"
#include "app/core/rect2.h"
#include "model/shapes/pathshape.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>

#include <cmath>
#include <cstdlib>
#include <limits>

namespace {

// Reads three kinds of SHX font into glyph records and runs a glyph's byte codes as pen movements,
// either drawing into a path or only measuring. parse chooses the reader by signature; the reader
// fills glyphs and codeIndex, strips the glyph names and ends with computeMetrics, which already
// draws text, so the glyphs must be complete by then. The pen, its up or down state, the vector
// scale and the position stack are members shared by all glyphs of a text. textToPath resets them,
// and the width functions put the pen back.
constexpr float kDegToRad = 0.017453292f;

// Vector codes: direction -> (dx, dy) in units of the vector length.
constexpr float kDirX[16] = {1, 1, 1, 0.5f, 0, -0.5f, -1, -1, -1, -1, -1, -0.5f, 0, 0.5f, 1, 1};
// Direction 0 points along positive x and the numbers run counterclockwise. The larger component
// is 1 in size, so a diagonal is longer than an axis step: direction 2 is (1, 1).
constexpr float kDirY[16] = {0, 0.5f, 1, 1, 1, 1, 1, 0.5f, 0, -0.5f, -1, -1, -1, -1, -1, -0.5f};

bool isFinite(const Point2 &p)
{
    return std::isfinite(p.x) && std::isfinite(p.y);
}

Point2 onCircle(const Point2 &centre, float radius, float angle)
{
    return centre + Point2(std::cos(angle), std::sin(angle)) * radius;
}

} // namespace

// ---------------------------------------------------------------- parsing

bool ShxFont::parse(const QByteArray &bytes)
{
    // Cleared first, so a rejected input leaves an empty font and not the previous one.
    resetGlyphs();
    // 21 bytes is the length of the shorter signatures. The upper limit exists because the size
    // and the cursor are 32-bit.
    if (bytes.size() < 21 || bytes.size() > std::numeric_limits<int32_t>::max())
        return false;
    data = bytes.constData();
    dataSize = int32_t(bytes.size());
    cursor = 0;

    bool ok = false;
    if (bytes.startsWith("AutoCAD-86 shapes 1.0") || bytes.startsWith("AutoCAD-86 shapes 1.1"))
        ok = parseShapes();
    else if (bytes.size() >= 22 && bytes.startsWith("AutoCAD-86 bigfont 1.0"))
        ok = parseBigFont();
    else if (bytes.startsWith("AutoCAD-86 unifont 1.0"))
        ok = parseUniFont();

    // The bytes belong to the caller; nothing may point into them later.
    data = nullptr;
    dataSize = 0;
    cursor = 0;
    // A reader can fail halfway with some glyphs already stored, and these must not remain usable.
    if (!ok)
        resetGlyphs();
    return ok;
}

bool ShxFont::loadFile(const QString &path)
{
    // Only regular files of a plausible size: a pipe or device would block or
    // never end, and the whole file is read into memory.
    const QFileInfo info(path);
    QFile file(path);
    if (!info.isFile() || info.size() > MaxFileSize || !file.open(QIODevice::ReadOnly)) {
        resetGlyphs();
        return false;
    }
    // The temporary buffer lives until parse returns. That is long enough, because the glyphs keep
    // copies of their bytes.
    return parse(file.readAll());
}

void ShxFont::resetGlyphs()
{
    fontName.clear();
    glyphs.clear();
    codeIndex.clear();
    capHeight = 0.0f;
    descent = 0.0f;
    xWidth = 0.0f;
}

bool ShxFont::readU8(uint8_t &v)
{
    // The sum is formed in 64 bits so that it cannot overflow near the size limit. On failure
    // neither the cursor nor v changes, and the wider reads below behave the same way.
    if (int64_t(cursor) + 1 > dataSize)
        return false;
    v = uint8_t(data[cursor]);
    cursor += 1;
    return true;
}

bool ShxFont::readU16(uint16_t &v)
{
    if (int64_t(cursor) + 2 > dataSize)
        return false;
    const auto *p = reinterpret_cast<const uint8_t *>(data + cursor);
    // Low byte first: 34 12 in hexadecimal gives 0x1234.
    v = uint16_t(p[0] | (p[1] << 8));
    cursor += 2;
    return true;
}

bool ShxFont::readU32(uint32_t &v)
{
    if (int64_t(cursor) + 4 > dataSize)
        return false;
    const auto *p = reinterpret_cast<const uint8_t *>(data + cursor);
    // Each byte is widened before its shift, since a top byte of 0x80 or more would not fit a
    // signed int when shifted by 24.
    v = uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
    cursor += 4;
    return true;
}

bool ShxFont::readCString(QByteArray &out)
{
    // The terminator must lie inside the data. It is consumed but not stored, and without one the
    // cursor stays where it was.
    for (int32_t i = cursor; i < dataSize; ++i) {
        if (data[i] == '\0') {
            out = QByteArray(data + cursor, i - cursor);
            cursor = i + 1;
            return true;
        }
    }
    return false;
}

bool ShxFont::readBytes(int32_t count, QByteArray &out)
{
    if (count < 0 || int64_t(cursor) + count > dataSize)
        return false;
    out = QByteArray(data + cursor, count);
    cursor += count;
    return true;
}

bool ShxFont::parseShapes()
{
    // The count is read at offset 28 and takes two bytes, hence at least 30.
    if (dataSize < 30)
        return false;
    cursor = 28;
    uint16_t count = 0;
    if (!readU16(count))
        return false;
    glyphs.clear();
    codeIndex.clear();
    // The index comes first, as code and length pairs. The glyph bytes follow it in the same
    // order, so nothing can be read until all lengths are known.
    for (int i = 0; i < count; ++i) {
        uint16_t code = 0;
        uint16_t length = 0;
        if (!readU16(code) || !readU16(length))
            return false;
        ShxGlyph g;
        g.code = code;
        g.length = length;
        glyphs.append(g);
        // If a code occurs twice, the later entry is the one found.
        codeIndex[code] = i;
    }

    const bool hasInfo = !glyphs.isEmpty() && glyphs.first().code == 0;
    if (hasInfo) {
        // The name of the font stands before this entry's data and is read separately. After it,
        // four bytes are taken as the entry's own, whatever length the index gave.
        glyphs.first().length = 4;
        QByteArray name;
        if (!readCString(name))
            return false;
        fontName = QString::fromUtf8(name);
    }

    for (int i = 0; i < glyphs.size(); ++i) {
        ShxGlyph &g = glyphs[i];
        if (!readBytes(g.length, g.bytes)) {
            qDebug() << "--Error: Font file corrupt (incomplete data at character" << i << ")";
            return false;
        }
    }
    // The information entry is left out because its name has already been read, and a zero among
    // its four bytes would be taken for the end of a name.
    for (int i = hasInfo ? 1 : 0; i < glyphs.size(); ++i)
        takeGlyphName(glyphs[i]);
    computeMetrics();
    return true;
}

bool ShxFont::parseBigFont()
{
    if (dataSize < 31)
        return false;
    cursor = 29;
    uint16_t ranges = 0;
    if (!readU16(ranges))
        return false;
    // The escape ranges only matter to a reader of two-byte text codes.
    if (int64_t(cursor) + 4 * int64_t(ranges) > dataSize)
        return false;
    cursor += 4 * int32_t(ranges);

    // The index carries no usable length here, so it is taken to end where the data of the first
    // entry begins.
    int64_t indexEnd = -1; // the first entry's offset
    bool firstEntry = true;
    for (;;) {
        // Each entry takes 8 bytes. With one escape range the index starts at 35; a first offset
        // of 59 then leaves room for exactly three entries.
        if (indexEnd >= 0 && int64_t(cursor) + 8 > indexEnd)
            break;
        uint16_t code = 0;
        uint16_t length = 0;
        uint32_t offset = 0;
        if (!readU16(code) || !readU16(length) || !readU32(offset))
            return false;
        const bool isFirst = firstEntry;
        if (firstEntry) {
            firstEntry = false;
            indexEnd = offset;
            if (cursor > indexEnd)
                break;
        }
        // Later entries with code 0 are passed over, while the first one is kept even with that
        // code.
        if (code == 0 && !isFirst)
            continue;
        // The offset is an unsigned 32-bit value from the file, so it is compared in 64 bits
        // before it is used to index the data.
        if (int64_t(offset) >= dataSize || int64_t(offset) + length > dataSize)
            return false;
        ShxGlyph g;
        g.code = code;
        g.length = length;
        g.bytes = QByteArray(data + offset, length);
        glyphs.append(g);
        codeIndex[code] = int(glyphs.size() - 1);
    }

    // Going through codeIndex handles each reachable glyph once. A glyph replaced by a later one
    // with the same code is never drawn and keeps its raw bytes.
    for (auto it = codeIndex.cbegin(); it != codeIndex.cend(); ++it)
        takeGlyphName(glyphs[it.value()]);
    computeMetrics();
    return true;
}

bool ShxFont::parseUniFont()
{
    if (dataSize < 29)
        return false;
    cursor = 25;
    uint32_t count = 0;
    // The limit keeps the number of records within what 16-bit codes can tell apart.
    if (!readU32(count) || count >= 65536)
        return false;

    for (uint32_t i = 0; i < count; ++i) {
        ShxGlyph g;
        // The first record describes the font: two bytes are skipped, the name follows, then six
        // bytes of data. The others have a code, a length and their bytes directly behind.
        if (i == 0) {
            uint16_t ignored = 0;
            QByteArray name;
            if (!readU16(ignored) || !readCString(name))
                return false;
            fontName = QString::fromLatin1(name);
            g.length = 6;
        } else {
            uint16_t code = 0;
            uint16_t length = 0;
            if (!readU16(code) || !readU16(length))
                return false;
            g.code = code;
            g.length = length;
        }
        if (!readBytes(g.length, g.bytes)) {
            qDebug() << "--Error: Font file corrupt (incomplete data at character" << int(i) << ")";
            return false;
        }
        glyphs.append(g);
        codeIndex[uint16_t(g.code)] = int(i);
    }

    // Starts at 1 because the first record's name was read on its own and its bytes hold none.
    for (int i = 1; i < glyphs.size(); ++i)
        takeGlyphName(glyphs[i]);
    computeMetrics();
    return true;
}

void ShxFont::takeGlyphName(ShxGlyph &glyph)
{
    const int n = int(std::min<qsizetype>(glyph.length, glyph.bytes.size()));
    // A name ends at the first zero byte within the glyph's length. A length of 5 with the bytes
    // A, 0 and three codes becomes the name A and a length of 3, leaving only commands for
    // drawGlyph. Without such a zero the bytes stay whole.
    const int nul = int(glyph.bytes.indexOf('\0'));
    if (nul < 0 || nul >= n) {
        glyph.name.clear();
        return;
    }
    glyph.name = QString::fromUtf8(glyph.bytes.constData(), nul);
    glyph.bytes.remove(0, nul + 1);
    glyph.length -= nul + 1;
}

void ShxFont::computeMetrics()
{
    PathShape *x = textToPath(QStringLiteral("X"));
    PathShape *xj = textToPath(QStringLiteral("Xj"));
    const Rect2 box = x->bounds();
    // Written as a negation so that a NaN height also ends with zero metrics.
    if (!(box.height > 0.0f)) {
        capHeight = 0.0f;
        descent = 0.0f;
        xWidth = 0.0f;
    } else {
        capHeight = box.height;
        // The j reaches below the baseline, so the pair is taller than X alone: heights of 28 and
        // 21 give a descent of 7. A font without a j gives 0, since unknown characters are
        // skipped.
        descent = xj->bounds().height - capHeight;
        xWidth = box.width;
    }
    delete x;
    delete xj;
}

void ShxFont::setPixelSize(int n)
{
    if (n <= 0)
        return;
    size = n;
    // A capHeight of 20 and a size of 30 give 1.5. Without a measurable X the scale falls back to
    // 1, which also keeps the later divisions by scale valid.
    scale = capHeight > 0.0f ? float(n) / capHeight : 1.0f;
}

// ---------------------------------------------------------------- drawing

PathShape *ShxFont::textToPath(const QString &text)
{
    // Reset once for the whole text. drawGlyph itself only lowers the pen, so scale and stack
    // carry over from one glyph to the next.
    vectorScale = 1.0f;
    positionStack.clear();
    pen = Point2(0.0f, 0.0f);
    penDown = 1;
    // Ownership goes to the caller, as computeMetrics shows by deleting both of its paths.
    auto *path = new PathShape;
    for (const QChar ch : text) {
        const auto it = codeIndex.constFind(ch.unicode());
        if (it == codeIndex.cend())
            continue;
        drawGlyph(it.value(), path);
        // The pen moves in font units and the result is scaled afterwards, so the spacing is
        // divided first: 4 at scale 2 adds 2 units and ends up as 4 again.
        pen.x += letterSpacing / scale;
    }
    Matrix2 m;
    m.scale(scale, scale);
    if (italic) {
        // Not scaled: the slant is set in font units of height.
        m.b = 0.0f;
        m.c = 0.3f;
    }
    path->setTransform(m);
    path->bakeTransform(0);
    return path;
}

float ShxFont::textWidth(const QString &text)
{
    // Drawing advances the shared pen, so its position is saved and put back below. The width is a
    // difference and does not depend on where the pen stood. Spacing is included after the last
    // glyph too, unlike in charWidth.
    const Point2 start = pen;
    for (const QChar ch : text) {
        const auto it = codeIndex.constFind(ch.unicode());
        if (it == codeIndex.cend())
            continue;
        drawGlyph(it.value(), nullptr);
        pen.x += letterSpacing / scale;
    }
    const float width = (pen.x - start.x) * scale;
    pen = start;
    return width;
}

float ShxFont::charWidth(QChar c)
{
    const auto it = codeIndex.constFind(c.unicode());
    if (it == codeIndex.cend())
        return 0.0f;
    const Point2 start = pen;
    drawGlyph(it.value(), nullptr);
    const float width = (pen.x - start.x) * scale;
    pen = start;
    return width;
}

void ShxFont::drawGlyph(int index, PathShape *path)
{
    // One budget covers a glyph with all its subshapes, so nesting cannot multiply the work.
    DrawBudget budget;
    drawGlyph(index, path, 0, budget);
}

bool ShxFont::move(const Point2 &d, PathShape *path)
{
    const Point2 to = pen + d;
    // Tested before the pen changes, so a refused move leaves the last finite position in place.
    if (!isFinite(to))
        return false;
    if (penDown && path)
        path->addLine(pen, to);
    pen = to;
    return true;
}

// A null path only moves the pen (measuring).
void ShxFont::drawGlyph(int index, PathShape *path, int depth, DrawBudget &budget)
{
    if (index < 0 || index >= glyphs.size() || budget.stopped)
        return;
    // A copy: the glyph list is not touched while drawing, but the copy keeps
    // the bytes alive through any recursion regardless.
    const QByteArray bytes = glyphs.at(index).bytes;
    // Limited by both the recorded length and the bytes present, which makes len a valid bound for
    // each read below.
    const int len = int(std::min<qsizetype>(std::max(glyphs.at(index).length, 0), bytes.size()));
    const auto *b = reinterpret_cast<const uint8_t *>(bytes.constData());
    auto sb = [b](int k) { return float(int8_t(b[k])); };

    // Subshapes pass through here as well, so they too begin with the pen down.
    penDown = 1;
    bool skip = false;
    int i = 0;
    while (i < len && !budget.stopped) {
        // Tested between commands, so a command that has started still finishes.
        if (budget.bytesLeft <= 0) {
            budget.stopped = true;
            break;
        }
        const int commandStart = i;
        const uint8_t code = b[i++];
        // A skipped command still reads its operands. Otherwise the following bytes would be taken
        // for commands.
        const bool run = !skip;
        bool ok = true; // false: the pen would leave the float range
        switch (code) {
        case 0:
            break;
        case 1:
            if (run)
                penDown = 1;
            break;
        case 2:
            if (run)
                penDown = 0;
            break;
        case 3:
        case 4:
            if (i < len) {
                const float f = float(b[i++]);
                // A divisor of 0 would make every later coordinate infinite.
                const float v = f == 0.0f ? 0.0f : code == 3 ? vectorScale / f : vectorScale * f;
                // A result outside the limits is dropped and the previous scale stays in force.
                if (run && v >= MinVectorScale && v <= MaxVectorScale)
                    vectorScale = v;
            }
            break;
        case 5:
            if (run && positionStack.size() < MaxPositionStack)
                positionStack.append(pen);
            break;
        case 6:
            // The pen jumps back without drawing. An empty stack leaves it where it is.
            if (run && !positionStack.isEmpty())
                pen = positionStack.takeLast();
            break;
        case 7:
            if (i < len) {
                const uint8_t sub = b[i++];
                const auto it = codeIndex.constFind(sub);
                if (run && depth < MaxSubshapeDepth && it != codeIndex.cend()) {
                    // Charged here because the continue bypasses the charge at the end of the
                    // loop. An unknown subshape, or one nested too deeply, is ignored and charged
                    // there as usual.
                    budget.bytesLeft -= i - commandStart;
                    drawGlyph(it.value(), path, depth + 1, budget);
                    continue;
                }
            }
            break;
        case 8: {
            Point2 d;
            if (i + 2 <= len) {
                d = Point2(sb(i), sb(i + 1));
                i += 2;
            }
            if (run)
                ok = move(d * vectorScale, path);
            break;
        }
        case 9:
            // Takes signed pairs until a (0, 0) pair or the end of the glyph, so one command can
            // draw many lines.
            while (ok && i + 2 <= len) {
                const Point2 d(sb(i), sb(i + 1));
                i += 2;
                if (d.x == 0.0f && d.y == 0.0f)
                    break;
                if (run)
                    ok = move(d * vectorScale, path);
            }
            break;
        case 10:
            if (i + 2 <= len) {
                const float radius = float(b[i]) * vectorScale;
                // The sign gives the direction, bits 4 to 6 the starting octant and the low three
                // bits the number of octants. 0x12 starts at 45 degrees and sweeps 90
                // counterclockwise; 0xEE, which is -0x12, sweeps the same amount clockwise.
                const int o = int8_t(b[i + 1]);
                i += 2;
                if (!run)
                    break;
                const bool clockwise = o < 0;
                const int a = std::abs(o);
                const int s = (a >> 4) & 7;
                int n = a & 7;
                if (n == 0)
                    n = 8;
                const float startDeg = 45.0f * float(s);
                const float sweepDeg = clockwise ? -45.0f * float(n) : 45.0f * float(n);
                const float startA = startDeg * kDegToRad;
                // The pen already stands on the circle at the start angle, so the centre lies one
                // radius back from it.
                const Point2 centre = pen - Point2(std::cos(startA), std::sin(startA)) * radius;
                if (!isFinite(centre)) {
                    ok = false;
                    break;
                }
                if (n == 8) {
                    // A full circle as two halves: as one arc its end may round
                    // onto its start, and an arc from a point to itself draws
                    // nothing. The pen ends where it began.
                    const float midA = (startDeg + sweepDeg / 2.0f) * kDegToRad;
                    const float endA = (startDeg + sweepDeg) * kDegToRad;
                    const Point2 mid = onCircle(centre, radius, midA);
                    if (penDown && path) {
                        path->addArc(pen, mid, centre, radius, startA, midA, clockwise);
                        path->addArc(mid, pen, centre, radius, midA, endA, clockwise);
                    }
                    break;
                }
                const float endA = (startDeg + sweepDeg) * kDegToRad;
                const Point2 to = onCircle(centre, radius, endA);
                if (!isFinite(to)) {
                    ok = false;
                    break;
                }
                if (penDown && path)
                    path->addArc(pen, to, centre, radius, startA, endA, clockwise);
                pen = to;
            }
            break;
        case 11:
            if (i + 5 <= len) {
                const float startOffset = float(b[i]);
                const float endOffset = float(b[i + 1]);
                // The radius has two bytes, high byte first: 1 and 44 give 300 before scaling.
                const float radius = float(b[i + 2] * 256 + b[i + 3]) * vectorScale;
                const int o = int8_t(b[i + 4]);
                i += 5;
                if (!run)
                    break;
                const bool clockwise = o < 0;
                const int a = std::abs(o);
                const int s = (a >> 4) & 7;
                const int n = a & 7;
                const int k = clockwise ? -1 : 1;
                // The offsets count in 256ths of an octant, so a start offset of 128 moves the
                // start by 22.5 degrees in the direction of travel.
                const float startDeg = 45.0f * float(s) + float(k) * startOffset * 45.0f / 256.0f;
                // The mask wraps the end octant into 0 to 7, for negative sums too: start 1 and
                // two octants clockwise give -1, which becomes 7, or 315 degrees.
                float endDeg = 45.0f * float((s + k * n) & 7);
                // With an end offset the last octant is covered only in part. Start 0, two octants
                // counterclockwise and an offset of 128 end at 90 - 22.5 = 67.5 degrees.
                if (endOffset != 0.0f)
                    endDeg -= float(k) * (45.0f - endOffset * 45.0f / 256.0f);
                // Undoes the wrap so that the sweep keeps its direction: from 315 to 45 degrees
                // counterclockwise becomes 315 to 405.
                if (!clockwise && startDeg > endDeg)
                    endDeg += 360.0f;
                if (clockwise && startDeg < endDeg)
                    endDeg -= 360.0f;
                const float startA = startDeg * kDegToRad;
                const float endA = endDeg * kDegToRad;
                const Point2 centre = pen - Point2(std::cos(startA), std::sin(startA)) * radius;
                const Point2 to = onCircle(centre, radius, endA);
                if (!isFinite(centre) || !isFinite(to)) {
                    ok = false;
                    break;
                }
                if (penDown && path)
                    path->addArc(pen, to, centre, radius, startA, endA, clockwise);
                pen = to;
            }
            break;
        case 12:
        case 13:
            while (ok && i + 2 <= len) {
                const Point2 d = Point2(sb(i), sb(i + 1)) * vectorScale;
                // The closing pair has no bulge byte, so it is recognised before three bytes are
                // required. Code 12 has no closing pair, and a zero displacement there is an
                // ordinary segment.
                if (code == 13 && b[i] == 0 && b[i + 1] == 0) {
                    i += 2;
                    break;
                }
                if (i + 3 > len)
                    break;
                const float bulge = sb(i + 2);
                i += 3;
                if (run) {
                    const Point2 to = pen + d;
                    if (!isFinite(to)) {
                        ok = false;
                        break;
                    }
                    // The arc height passed on is half the chord times bulge / 127. A chord of 10
                    // with bulge 127 gives 5, a half circle, and the sign of the bulge picks the
                    // side.
                    const float chord = std::hypot(d.x, d.y);
                    if (penDown && path)
                        path->addBulgeArc(pen, to, chord * 0.5f * bulge / 127.0f);
                    pen = to;
                }
                if (code == 12)
                    break;
            }
            break;
        case 14:
            // Vertical text only, which is never drawn: the next command is
            // read and dropped. A second 14 keeps the flag.
            skip = true;
            // The continue leaves skip set for the next command, so this byte is charged here.
            budget.bytesLeft -= i - commandStart;
            continue;
        default: {
            // The high four bits are the length and the low four the direction: 0x23 is length 2
            // in direction 3, a move of (1, 2) at scale 1.
            const float length = float(code >> 4);
            const int dir = code & 15;
            if (run)
                ok = move(Point2(kDirX[dir], kDirY[dir]) * (length * vectorScale), path);
            break;
        }
        }
        skip = false;
        budget.bytesLeft -= i - commandStart;
        // The budget is shared, so stopping here also ends the glyphs that called this one. What
        // was drawn before stays in the path.
        if (!ok)
            budget.stopped = true;
    }
}
