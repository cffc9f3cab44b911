/*
 * Turns compact text lists of vertices, primitives, 3D points and faces into QLists, and reads
 * single vertices and primitives from XML attributes. The list functions walk the bytes with a
 * TokenReader: they look at the letter at pos, step past it and let the reader cut out the numbers
 * that follow, which go to parseListFloat or parseListInt. They append to out without clearing it
 * and return false only for an overlong token, leaving in out what was appended before it. The
 * attribute readers share none of that walk and convert through Qt.
 */
#pragma once

// The geometry text readers as they stood before the fast paths, kept whole so
// that tests can show the readers give the very same lists: every list read
// from its UTF-8 bytes, each number of an element or item through Qt's own
// toFloat and toInt.

#include "app/core/point3.h"
#include "model/document/geometrylistformat.h"
#include "model/shapes/modelshape.h"
#include "model/shapes/pathlist.h"

#include <QByteArrayView>
#include <QList>
#include <QStringList>
#include <QXmlStreamAttributes>

#include <cmath>
#include <cstring>
#include <limits>

namespace plain {

// A token of 31 bytes still passes, one of 32 ends the walk; buffers are one byte larger for the
// terminator.
constexpr int plainMaxListToken = 31;

inline float parseListFloat(const char *s, int length);
inline int32_t parseListInt(const char *s, int length);

// Eighteen decimal digits stay below 10^18, so the int64_t mantissa cannot overflow.
constexpr int kMaxMantissaDigits = 18;
// 511 is the sum of the nine bits 1 to 256, so the scaling loop never indexes past the nine
// powers.
constexpr int kMaxExponent = 511;

inline bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

inline bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Steps p past a leading sign; true for a minus.
inline bool takeSign(const char *&p, const char *end)
{
    // Takes one sign at most: for "--5" the second minus is left, and both number parsers then
    // stop at it with 0.
    if (p < end && (*p == '+' || *p == '-'))
        return *p++ == '-';
    return false;
}

// 'e' and 'E' are not ends, so "1e5" stays one token, while "1V" is cut before the V.
inline bool endsFloat(char c)
{
    return c == ' ' || c == 'P' || c == 'S' || c == 'T' || c == 'V' || c == 'c';
}

inline bool endsInt(char c)
{
    return c == ' ' || c == 'B' || c == 'L' || c == 'N' || c == 'V';
}

// Walks one list text; the token buffer is the only state besides the index.
class TokenReader
{
public:
    // Keeps a pointer to the caller's bytes, which must outlive the reader.
    explicit TokenReader(QByteArrayView text) : data(text.data()), size(int(text.size())) {}

    bool atEnd() const { return pos >= size; }
    char peek(int ahead = 0) const { return pos + ahead < size ? data[pos + ahead] : '\0'; }

    // The token at pos (after at most one space); false when it is longer than
    // the format allows, which ends the walk.
    bool token(bool isFloat, char (&buffer)[plainMaxListToken + 1], int &length)
    {
        // Only one space is skipped: in "1  2" the second space ends the next token at length 0,
        // which reads as the number 0.
        if (pos < size && data[pos] == ' ')
            ++pos;
        const int start = pos;
        while (pos < size && !(isFloat ? endsFloat(data[pos]) : endsInt(data[pos])))
            ++pos;
        length = pos - start;
        // This test has to come before the copy, since the buffer holds no more than 31 bytes and
        // the terminator. Moving pos to the end makes atEnd true.
        if (length > plainMaxListToken) {
            overflow = true;
            pos = size;
            return false;
        }
        std::memcpy(buffer, data + start, size_t(length));
        buffer[length] = '\0';
        return true;
    }

    // An empty token succeeds with 0, so a missing number is no failure; out is left alone when
    // the token is too long.
    bool readFloat(float &out)
    {
        char buffer[plainMaxListToken + 1];
        int length = 0;
        if (!token(true, buffer, length))
            return false;
        out = parseListFloat(buffer, length);
        return true;
    }

    bool readInt(int32_t &out, int *consumed = nullptr)
    {
        char buffer[plainMaxListToken + 1];
        int length = 0;
        // Taken before the skipped space, so consumed is 0 only when the reader did not move at
        // all.
        const int before = pos;
        if (!token(false, buffer, length))
            return false;
        out = parseListInt(buffer, length);
        if (consumed)
            *consumed = pos - before;
        return true;
    }

    const char *data;
    int size;
    int pos = 0;
    bool overflow = false;
};


// Gathers the digits into an integer and scales it once by a power of ten. "-12.50e1" gives value
// 1250 with pointAt 2 and used 4, so the exponent is 2 - 4 + 1 = -1 and the result -(1250 / 10) =
// -125. Trailing text that fits no number is ignored.
inline float parseListFloat(const char *s, int length)
{
    // Powers 10^(2^i) for the bits of the exponent.
    static const double powers[] = {1e1, 1e2, 1e4, 1e8, 1e16, 1e32, 1e64, 1e128, 1e256};
    const char *p = s;
    const char *end = s + length;
    while (p < end && isSpace(*p))
        ++p;
    const bool negative = takeSign(p, end);
    // Leading zeros carry no digit of the value; they only move the point.
    int64_t value = 0;
    int used = 0;
    int significant = 0; // digits after the leading zeros
    int pointAt = -1;    // significant digits before the point
    int zerosAfterPoint = 0;
    bool anyDigit = false;
    for (; p < end; ++p) {
        if (isDigit(*p)) {
            anyDigit = true;
            // For "0.05" the first zero is dropped, the second counts in zerosAfterPoint, and the
            // exponent becomes 0 - 1 - 1 = -2: 5 / 100.
            if (significant == 0 && *p == '0') {
                if (pointAt >= 0)
                    ++zerosAfterPoint;
                continue;
            }
            ++significant;
            // Digits past the eighteenth are dropped but still counted in significant, so a
            // 20-digit integer gets the exponent 20 - 18 = 2.
            if (used < kMaxMantissaDigits) {
                value = value * 10 + (*p - '0');
                ++used;
            }
        } else if (*p == '.' && pointAt < 0) {
            pointAt = significant;
        } else {
            break;
        }
    }
    // Also drops the sign of a zero: "-0" gives plain 0.
    if (!anyDigit || value == 0)
        return 0.0f;
    if (pointAt < 0)
        pointAt = significant;
    int exponent = pointAt - zerosAfterPoint - used;

    if (p < end && (*p == 'e' || *p == 'E')) {
        const char *q = p + 1;
        const bool expNegative = takeSign(q, end);
        // An exponent letter without digits is ignored, so "5e+" reads as 5.
        if (q < end && isDigit(*q)) {
            int e = 0;
            // The cap at each step keeps a long run of exponent digits from overflowing int.
            for (; q < end && isDigit(*q); ++q)
                e = std::min(e * 10 + (*q - '0'), 100000);
            exponent += expNegative ? -e : e;
        }
    }
    // Dividing by a positive power rounds less than multiplying by its inverse, as 10 is exact in
    // a double and 0.1 is not.
    const bool divide = exponent < 0;
    int magnitude = std::min(std::abs(exponent), kMaxExponent);
    double scale = 1.0;
    // Multiplies the powers whose bits are set: 5 is binary 101, so 1e1 * 1e4. A scale beyond
    // double becomes infinity, which turns a division into 0 and a product into infinity.
    for (int bit = 0; magnitude != 0; magnitude >>= 1, ++bit) {
        if (magnitude & 1)
            scale *= powers[bit];
    }
    double result = divide ? double(value) / scale : double(value) * scale;
    if (negative)
        result = -result;
    const float f = float(result);
    // Values too large for a float, such as 1e39, end as 0 instead of infinity.
    return std::isfinite(f) ? f : 0.0f;
}

// Reads the leading digits and ignores the rest, so "12.7" is 12 and text without digits is 0.
// Numbers outside int32_t give -1, which the index checks of the primitive and face lists reject.
inline int32_t parseListInt(const char *s, int length)
{
    const char *p = s;
    const char *end = s + length;
    while (p < end && isSpace(*p))
        ++p;
    const bool negative = takeSign(p, end);
    int64_t value = 0;
    for (; p < end && isDigit(*p); ++p) {
        value = value * 10 + (*p - '0');
        // One above the maximum is let through so that -2147483648 survives until the sign is
        // applied; the early return also keeps value far from the int64_t limit.
        if (value > int64_t(std::numeric_limits<int32_t>::max()) + 1)
            return -1;
    }
    if (negative)
        value = -value;
    if (value > std::numeric_limits<int32_t>::max() || value < std::numeric_limits<int32_t>::min())
        return -1;
    return int32_t(value);
}

// A vertex stays open in current while its flag and control values arrive, and is appended at the
// next V or at the end of the text.
inline bool parseVertList(QByteArrayView text, QList<Vert> &out)
{
    TokenReader r(text);
    Vert current;
    // Controls missing from a list are 0 here, whereas readVertElement fills in the absent-control
    // constants.
    current.x = current.y = current.c0x = current.c0y = current.c1x = current.c1y = 0.0f;
    bool started = false;
    while (!r.atEnd()) {
        const char c = r.peek();
        if (c == 'V') {
            if (started) {
                out.append(current);
                // Without this reset the next vertex would inherit the controls; x and y need
                // none, as both are read anew.
                current.c0x = current.c0y = current.c1x = current.c1y = 0.0f;
                current.flag = 0;
            }
            ++r.pos;
            if (!r.readFloat(current.x) || !r.readFloat(current.y))
                return false;
            started = true;
        } else if (c == 'S') {
            current.flag = Vert::Smooth;
            ++r.pos;
        } else if (c == 'c') {
            const char which = r.peek(1);
            const char axis = r.peek(2);
            if ((which == '0' || which == '1') && (axis == 'x' || axis == 'y')) {
                r.pos += 3;
                float *target = which == '0' ? (axis == 'x' ? &current.c0x : &current.c0y)
                                             : (axis == 'x' ? &current.c1x : &current.c1y);
                if (!r.readFloat(*target))
                    return false;
            } else {
                // An incomplete tag is skipped only as far as it matched, so in "c0V1 2" the walk
                // resumes at the V.
                r.pos += (which == '0' || which == '1') ? 2 : 1;
            }
        } else {
            ++r.pos;
        }
    }
    if (started)
        out.append(current);
    return true;
}

inline bool parsePrimList(QByteArrayView text, int vertCount, QList<Prim> &out)
{
    const bool open = text == QByteArrayView(geometrylist::LineOpen.data(), geometrylist::LineOpen.size());
    if (open || text == QByteArrayView(geometrylist::LineClosed.data(), geometrylist::LineClosed.size())) {
        // With 4 vertices this gives 0-1, 1-2 and 2-3, and the closed form adds 3-0. Zero vertices
        // give nothing in either form.
        for (int i = 0; i + 1 < vertCount; ++i)
            out.append(Prim(Prim::Line, i, i + 1));
        if (!open && vertCount > 0)
            out.append(Prim(Prim::Line, vertCount - 1, 0));
        return true;
    }
    TokenReader r(text);
    while (!r.atEnd()) {
        const char c = r.peek();
        ++r.pos;
        if (c != 'L' && c != 'B')
            continue;
        int32_t start = 0;
        int32_t end = 0;
        if (!r.readInt(start) || !r.readInt(end))
            return false;
        // A primitive with an index out of range is dropped silently and the walk goes on.
        if (start >= 0 && start < vertCount && end >= 0 && end < vertCount)
            out.append(Prim(c == 'L' ? Prim::Line : Prim::Cubic, start, end));
    }
    return true;
}

inline bool parseVert3List(QByteArrayView text, QList<Point3> &out)
{
    TokenReader r(text);
    while (!r.atEnd()) {
        if (r.peek() != 'V') {
            ++r.pos;
            continue;
        }
        ++r.pos;
        Point3 p;
        // Missing numbers read as 0, so "V1 2" gives z = 0.
        if (!r.readFloat(p.x) || !r.readFloat(p.y) || !r.readFloat(p.z))
            return false;
        out.append(p);
    }
    return true;
}

// Indices collect in current until an N with its normal closes the face; a face whose N never
// comes is not appended.
inline bool parseFaceList(QByteArrayView text, int vertCount, QList<Face> &out)
{
    TokenReader r(text);
    Face current;
    while (!r.atEnd()) {
        const char c = r.peek();
        if (c == 'P' || c == 'T') {
            ++r.pos;
            for (;;) {
                // Looks past one space without moving pos, so a trailing space is not read as an
                // index 0 and an N is left for the outer walk.
                int next = r.pos;
                if (next < r.size && r.data[next] == ' ')
                    ++next;
                if (next >= r.size)
                    break;
                if (r.data[next] == 'N') {
                    r.pos = next;
                    break;
                }
                int32_t index = 0;
                int consumed = 0;
                if (!r.readInt(index, &consumed))
                    return false;
                // Without this stop a letter such as B would yield empty tokens at the same
                // position for ever.
                if (consumed == 0) // a stray letter: leave it to the outer walk
                    break;
                current.indices.append(index);
            }
        } else if (c == 'N') {
            ++r.pos;
            if (!r.readFloat(current.normal.x) || !r.readFloat(current.normal.y)
                || !r.readFloat(current.normal.z))
                return false;
            // One index out of range drops the whole face; as_const keeps the loop from detaching
            // the list.
            bool valid = true;
            for (int32_t index : std::as_const(current.indices))
                valid = valid && index >= 0 && index < vertCount;
            if (valid)
                out.append(current);
            current = Face();
        } else {
            ++r.pos;
        }
    }
    return true;
}


// The whole text must convert: "12abc" gives 0 here, but 12 in parseListFloat.
inline float finiteOrZero(QStringView text)
{
    bool ok = false;
    const float v = text.toFloat(&ok);
    return ok && std::isfinite(v) ? v : 0.0f;
}


inline Vert readVertElement(const QXmlStreamAttributes &attrs)
{
    Vert v;
    v.x = v.y = 0.0f;
    v.c0x = v.c1x = geometrylist::AbsentControlX;
    v.c0y = v.c1y = geometrylist::AbsentControlY;
    for (const QXmlStreamAttribute &a : attrs) {
        const QStringView name = a.name();
        const QStringView value = a.value();
        // The first letter picks the group, so a name constant tested inside a branch must begin
        // with that branch's letter to match.
        if (name.startsWith(QLatin1Char('v'))) {
            if (name == geometrylist::VertexX)
                v.x = finiteOrZero(value);
            else if (name == geometrylist::VertexY)
                v.y = finiteOrZero(value);
        } else if (name.startsWith(QLatin1Char('c'))) {
            if (name == geometrylist::C0x)
                v.c0x = finiteOrZero(value);
            else if (name == geometrylist::C0y)
                v.c0y = finiteOrZero(value);
            else if (name == geometrylist::C1x)
                v.c1x = finiteOrZero(value);
            else if (name == geometrylist::C1y)
                v.c1y = finiteOrZero(value);
        } else if (name == geometrylist::VertexSmooth) {
            // toInt gives 0 for text that is no number, which leaves the vertex unsmoothed.
            v.flag = value.toInt() != 0 ? Vert::Smooth : 0;
        }
    }
    return v;
}

// Writes out only on success. Both indices must be present and below vertCount; an unknown or
// missing type stays Line.
inline bool readPrimElement(const QXmlStreamAttributes &attrs, int vertCount, Prim &out)
{
    Prim p(Prim::Line, -1, -1);
    bool haveStart = false;
    bool haveEnd = false;
    for (const QXmlStreamAttribute &a : attrs) {
        const QStringView name = a.name();
        if (name == geometrylist::PrimType) {
            if (a.value() == geometrylist::PrimTypeLine)
                p.type = Prim::Line;
            else if (a.value() == geometrylist::PrimTypeCubic)
                p.type = Prim::Cubic;
        } else if (name == geometrylist::PrimStart) {
            // A present but unreadable index counts as 0, while a missing one makes the element
            // fail.
            p.start = a.value().toInt();
            haveStart = true;
        } else if (name == geometrylist::PrimEnd) {
            p.end = a.value().toInt();
            haveEnd = true;
        }
    }
    if (!haveStart || !haveEnd || p.start < 0 || p.start >= vertCount || p.end < 0
        || p.end >= vertCount)
        return false;
    out = p;
    return true;
}

// Item conversion of the transform and tab texts: QString::toFloat.
inline float itemFloat(const QString &item)
{
    bool ok = false;
    const float v = item.toFloat(&ok);
    // Failed conversions, infinities and NaN all become 0.
    return ok && std::isfinite(v) ? v : 0.0f;
}

} // namespace plain
