// The geometry text readers, with number readers of their own (a fixed digit
// and exponent budget) so that what is read never depends on locale or libc.

#include "model/document/geometrylistparse.h"

#include "model/document/geometrylistformat.h"
#include "model/shapes/modelshape.h"

#include <QFile>
#include <QXmlStreamAttributes>

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <limits>
#include <mutex>
#include <string_view>
#include <thread>

namespace {

constexpr int kMaxMantissaDigits = 18;
constexpr int kMaxExponent = 511;

// Code units are compared as numbers, so bytes and UTF-16 units share the
// readers; only ASCII ever matches a rule.
template <typename Char>
bool isSpace(Char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

template <typename Char>
bool isDigit(Char c)
{
    return c >= '0' && c <= '9';
}

// Steps p past a leading sign; true for a minus.
template <typename Char>
bool takeSign(const Char *&p, const Char *end)
{
    if (p < end && (*p == '+' || *p == '-'))
        return *p++ == '-';
    return false;
}

template <typename Char>
bool endsFloat(Char c)
{
    return c == ' ' || c == 'P' || c == 'S' || c == 'T' || c == 'V' || c == 'c';
}

template <typename Char>
bool endsInt(Char c)
{
    return c == ' ' || c == 'B' || c == 'L' || c == 'N' || c == 'V';
}

// The power of ten for every exponent magnitude, each the product of the
// powers 10^(2^i) picked by the magnitude's bits, multiplied in bit order:
// looking one up gives the very double that forming it per number would.
const double *scaleTable()
{
    static const std::array<double, kMaxExponent + 1> table = [] {
        static const double powers[] = {1e1, 1e2, 1e4, 1e8, 1e16, 1e32, 1e64, 1e128, 1e256};
        std::array<double, kMaxExponent + 1> t{};
        for (int m = 0; m <= kMaxExponent; ++m) {
            double scale = 1.0;
            int magnitude = m;
            for (int bit = 0; magnitude != 0; magnitude >>= 1, ++bit) {
                if (magnitude & 1)
                    scale *= powers[bit];
            }
            t[size_t(m)] = scale;
        }
        return t;
    }();
    return table.data();
}

// The value of a mantissa of used digits whose point sits exponent places
// from its end, as the list texts define it.
inline float scaledFloat(int64_t value, int exponent, bool negative)
{
    const bool divide = exponent < 0;
    const double scale = scaleTable()[std::min(std::abs(exponent), kMaxExponent)];
    double result = divide ? double(value) / scale : double(value) * scale;
    if (negative)
        result = -result;
    const float f = float(result);
    return std::isfinite(f) ? f : 0.0f;
}

// The same value for a mantissa below 2^53 and at most 22 digits after the
// point, whose power of ten is exact, so the quotient is the one correctly
// rounded double. A product with the reciprocal lies within a few units of
// the last place of that quotient; only when such a distance could carry it
// across a point halfway between two floats (the low 29 bits near 2^28)
// does the float it rounds to need the quotient itself.
inline float quotientFloat(uint64_t value, int fraction, bool negative)
{
    static constexpr double reciprocals[] = {1.0,   1e-1,  1e-2,  1e-3,  1e-4,  1e-5,  1e-6,  1e-7,
                                             1e-8,  1e-9,  1e-10, 1e-11, 1e-12, 1e-13, 1e-14, 1e-15,
                                             1e-16, 1e-17, 1e-18, 1e-19, 1e-20, 1e-21, 1e-22};
    const double v = double(value);
    double result = v * reciprocals[fraction];
    const uint32_t low = uint32_t(std::bit_cast<uint64_t>(result)) & 0x1fffffffu;
    if (low - (0x10000000u - 8u) <= 16u)
        result = v / scaleTable()[fraction];
    if (negative)
        result = -result;
    return float(result);
}

constexpr uint64_t kExactMantissa = uint64_t(1) << 53;
constexpr int kExactPowers = 22;

// Reads the digits of a mantissa from p: leading zeros only move the point,
// and of the rest only the first 18 digits count. Stops at the first unit
// that is neither a digit nor the first point.
template <typename Char>
struct Mantissa
{
    int64_t value = 0;
    int used = 0;
    int significant = 0; // digits after the leading zeros
    int pointAt = -1;    // significant digits before the point
    int zerosAfterPoint = 0;
    bool anyDigit = false;

    const Char *read(const Char *p, const Char *end)
    {
        const Char *const zeros = p;
        while (p < end && *p == '0')
            ++p;
        anyDigit = p != zeros;
        p = digits(p, end);
        if (p < end && *p == '.') {
            pointAt = significant;
            ++p;
            if (significant == 0) {
                const Char *const after = p;
                while (p < end && *p == '0')
                    ++p;
                zerosAfterPoint = int(p - after);
                anyDigit = anyDigit || p != after;
            }
            p = digits(p, end);
        }
        return p;
    }

    const Char *digits(const Char *p, const Char *end)
    {
        const Char *const from = p;
        uint64_t v = uint64_t(value);
        for (; p < end && isDigit(*p); ++p)
            v = v * 10 + uint64_t(*p - '0');
        const int n = int(p - from);
        if (n == 0)
            return p;
        anyDigit = true;
        if (used + n <= kMaxMantissaDigits) {
            value = int64_t(v);
            used += n;
        } else {
            // Past 18 digits the rest only scale the value.
            for (const Char *q = from; q < p && used < kMaxMantissaDigits; ++q, ++used)
                value = value * 10 + (*q - '0');
        }
        significant += n;
        return p;
    }

    bool isZero() const { return !anyDigit || value == 0; }
    int exponent() const { return (pointAt < 0 ? significant : pointAt) - zerosAfterPoint - used; }
};

template <typename Char>
float decimalFloat(const Char *p, const Char *end)
{
    while (p < end && isSpace(*p))
        ++p;
    const bool negative = takeSign(p, end);
    Mantissa<Char> m;
    p = m.read(p, end);
    if (m.isZero())
        return 0.0f;
    int exponent = m.exponent();
    if (p < end && (*p == 'e' || *p == 'E')) {
        const Char *q = p + 1;
        const bool expNegative = takeSign(q, end);
        if (q < end && isDigit(*q)) {
            int e = 0;
            for (; q < end && isDigit(*q); ++q)
                e = std::min(e * 10 + (*q - '0'), 100000);
            exponent += expNegative ? -e : e;
        }
    }
    return scaledFloat(m.value, exponent, negative);
}

template <typename Char>
int32_t decimalInt(const Char *p, const Char *end)
{
    while (p < end && isSpace(*p))
        ++p;
    const bool negative = takeSign(p, end);
    int64_t value = 0;
    for (; p < end && isDigit(*p); ++p) {
        value = value * 10 + (*p - '0');
        if (value > int64_t(std::numeric_limits<int32_t>::max()) + 1)
            return -1;
    }
    if (negative)
        value = -value;
    if (value > std::numeric_limits<int32_t>::max() || value < std::numeric_limits<int32_t>::min())
        return -1;
    return int32_t(value);
}

// Walks one list text; tokens are read where they lie.
template <typename Char>
class TokenReader
{
public:
    TokenReader(const Char *text, int length) : data(text), size(length) {}

    bool atEnd() const { return pos >= size; }
    Char peek(int ahead = 0) const { return pos + ahead < size ? data[pos + ahead] : Char(0); }

    // The token at pos (after at most one space); false when it is longer than
    // the format allows, which ends the walk.
    bool token(bool isFloat, int &start, int &length)
    {
        if (pos < size && data[pos] == ' ')
            ++pos;
        return tokenHere(isFloat, start, length);
    }

    // The same with the one space already passed over.
    bool tokenHere(bool isFloat, int &start, int &length)
    {
        start = pos;
        if (isFloat) {
            while (pos < size && !endsFloat(data[pos]))
                ++pos;
        } else {
            while (pos < size && !endsInt(data[pos]))
                ++pos;
        }
        length = pos - start;
        if (length > kMaxListToken) {
            overflow = true;
            pos = size;
            return false;
        }
        return true;
    }

    // The common form inline, the rest out of line.
    Q_ALWAYS_INLINE bool readFloat(float &out)
    {
        if (pos < size && data[pos] == ' ')
            ++pos;
        // Most tokens are plain decimals of at most 18 digits running up to
        // the next letter: read in one pass. Their value is all their digits
        // scaled by the digits after the point, as the general reading gives
        // it. Anything else (more digits, an exponent, white space, a plus,
        // stray units) takes the general reading of the whole token.
        const Char *const first = data + pos;
        const Char *const end = data + size;
        const Char *p = first;
        const bool negative = p < end && *p == '-';
        if (negative)
            ++p;
        uint64_t value = 0;
        const Char *const integerFrom = p;
        for (; p < end && unsigned(*p - '0') <= 9; ++p)
            value = value * 10 + unsigned(*p - '0');
        qsizetype digits = p - integerFrom;
        int fraction = 0;
        if (p < end && *p == '.') {
            const Char *const fractionFrom = ++p;
            for (; p < end && unsigned(*p - '0') <= 9; ++p)
                value = value * 10 + unsigned(*p - '0');
            fraction = int(p - fractionFrom);
            digits += fraction;
        }
        if (digits <= kMaxMantissaDigits && (p == end || endsFloat(*p))) {
            if (p - first > kMaxListToken) {
                overflow = true;
                pos = size;
                return false;
            }
            pos = int(p - data);
            if (value == 0)
                out = 0.0f;
            else if (value < kExactMantissa && fraction <= kExactPowers)
                out = quotientFloat(value, fraction, negative);
            else
                out = scaledFloat(int64_t(value), -fraction, negative);
            return true;
        }
        return readGeneralFloat(out);
    }

    Q_NEVER_INLINE bool readGeneralFloat(float &out)
    {
        int start = 0, length = 0;
        if (!tokenHere(true, start, length))
            return false;
        out = decimalFloat(data + start, data + start + length);
        return true;
    }

    bool readInt(int32_t &out, int *consumed = nullptr)
    {
        int start = 0, length = 0;
        const int before = pos;
        if (!token(false, start, length))
            return false;
        out = decimalInt(data + start, data + start + length);
        if (consumed)
            *consumed = pos - before;
        return true;
    }

    const Char *data;
    int size;
    int pos = 0;
    bool overflow = false;
};

// How often letter occurs, found with the library's vector searches.
qsizetype countOf(const char *data, int size, char letter)
{
    qsizetype n = 0;
    const char *end = data + size;
    for (const char *p = data; (p = static_cast<const char *>(std::memchr(p, letter, size_t(end - p)))); ++p)
        ++n;
    return n;
}

// Letters stand every few units here: one plain pass (which the compiler
// vectorises) beats a search call per letter.
qsizetype countOf(const char16_t *data, int size, char letter)
{
    int n = 0; // 32-bit sums vectorise better than 64-bit ones
    for (int i = 0; i < size; ++i)
        n += data[i] == char16_t(letter) ? 1 : 0;
    return n;
}

// How often letter occurs and whether every unit is ASCII, in one pass the
// compiler vectorises: the sums run in 16 bits over stretches too short
// for them to wrap.
struct UnitScan
{
    qsizetype letters = 0;
    bool ascii = true;
};

UnitScan scanUnits(const char16_t *data, int size, char letter)
{
    UnitScan scan;
    char16_t any = 0;
    for (int from = 0; from < size; from += 0xffff) {
        const int to = std::min(size, from + 0xffff);
        uint16_t n = 0;
        for (int i = from; i < to; ++i) {
            n = uint16_t(n + (data[i] == char16_t(letter) ? 1 : 0));
            any = char16_t(any | data[i]);
        }
        scan.letters += n;
    }
    scan.ascii = any < 0x80;
    return scan;
}

// Appends to a list into room made once for at most `most` more items (an
// append call per vertex is a good part of reading a long list); the room
// left over goes when the filler does.
template <typename T>
class Filler
{
public:
    Filler(QList<T> &list, qsizetype most) : list(list), used(list.size())
    {
        list.reserve(used + most); // exactly: resize alone may round up
        list.resize(used + most);
        at = list.data() + used;
    }
    ~Filler() { list.resize(used); }
    Filler(const Filler &) = delete;
    Filler &operator=(const Filler &) = delete;

    void append(const T &item)
    {
        *at++ = item;
        ++used;
    }

private:
    QList<T> &list;
    qsizetype used;
    T *at;
};

// A vertex-list walk over one stretch of its text, the vertex being read
// and whether one was started carried in from the stretch before; the last
// vertex is left for the caller to append at the end of the text. room:
// the vertices the stretch can hold (its "V"s) and any more to make room for.
template <typename Char>
bool vertListPart(const Char *data, int size, QList<Vert> &out, Vert &carried, bool &started, qsizetype room)
{
    Filler<Vert> filler(out, room);
    TokenReader<Char> r(data, size);
    // The vertex being read is kept in locals: a vertex written field by
    // field in memory and then copied whole stalls on every copy.
    float x = carried.x, y = carried.y;
    float c0x = carried.c0x, c0y = carried.c0y, c1x = carried.c1x, c1y = carried.c1y;
    uint32_t flag = carried.flag;
    const auto vertex = [&] {
        Vert v;
        v.x = x;
        v.y = y;
        v.c0x = c0x;
        v.c0y = c0y;
        v.c1x = c1x;
        v.c1y = c1y;
        v.flag = flag;
        return v;
    };
    bool complete = true;
    while (!r.atEnd()) {
        const Char c = r.peek();
        if (c == 'V') {
            if (started) {
                filler.append(vertex());
                c0x = c0y = c1x = c1y = 0.0f;
                flag = 0;
            }
            ++r.pos;
            if (!r.readFloat(x) || !r.readFloat(y)) {
                complete = false;
                break;
            }
            started = true;
        } else if (c == 'S') {
            flag = Vert::Smooth;
            ++r.pos;
        } else if (c == 'c') {
            const Char which = r.peek(1);
            const Char axis = r.peek(2);
            if ((which == '0' || which == '1') && (axis == 'x' || axis == 'y')) {
                r.pos += 3;
                float value = 0.0f;
                if (!r.readFloat(value)) {
                    complete = false;
                    break;
                }
                if (which == '0')
                    (axis == 'x' ? c0x : c0y) = value;
                else
                    (axis == 'x' ? c1x : c1y) = value;
            } else {
                r.pos += (which == '0' || which == '1') ? 2 : 1;
            }
        } else {
            ++r.pos;
        }
    }
    carried = vertex();
    return complete;
}

// Every vertex starts at a "V", so the letters bound the list by what the
// text holds, whatever it claims.
bool vertBytes(const char *data, int size, QList<Vert> &out, Vert &carried, bool &started, int extra)
{
    return vertListPart(data, size, out, carried, started, countOf(data, size, geometrylist::VertexMark) + extra);
}

// The text walked over its UTF-16 units where it is plain ASCII, as
// walkText does, the letters counted in the same pass as the check.
bool vertUnits(QStringView text, QList<Vert> &out, Vert &carried, bool &started, int extra)
{
    const auto *units = reinterpret_cast<const char16_t *>(text.utf16());
    const int size = int(text.size());
    const UnitScan scan = scanUnits(units, size, geometrylist::VertexMark);
    if (scan.ascii)
        return vertListPart(units, size, out, carried, started, scan.letters + extra);
    const QByteArray bytes = text.toUtf8();
    return vertBytes(bytes.constData(), int(bytes.size()), out, carried, started, extra);
}

template <typename Read>
bool vertList(QList<Vert> &out, Read read)
{
    Vert current;
    bool started = false;
    if (!read(current, started))
        return false;
    if (started)
        out.append(current);
    return true;
}

template <typename Char>
bool isWord(const Char *data, int size, QLatin1StringView word)
{
    if (size != word.size())
        return false;
    for (int i = 0; i < size; ++i) {
        if (data[i] != Char(word[i].unicode()))
            return false;
    }
    return true;
}

template <typename Char>
bool primList(const Char *data, int size, int vertCount, QList<Prim> &out)
{
    const bool open = isWord(data, size, geometrylist::LineOpen);
    if (open || isWord(data, size, geometrylist::LineClosed)) {
        out.reserve(out.size() + qMax(vertCount, 0));
        for (int i = 0; i + 1 < vertCount; ++i)
            out.append(Prim(Prim::Line, i, i + 1));
        if (!open && vertCount > 0)
            out.append(Prim(Prim::Line, vertCount - 1, 0));
        return true;
    }
    out.reserve(out.size() + countOf(data, size, geometrylist::LineMark)
                + countOf(data, size, geometrylist::CubicMark));
    TokenReader<Char> r(data, size);
    while (!r.atEnd()) {
        const Char c = r.peek();
        ++r.pos;
        if (c != 'L' && c != 'B')
            continue;
        int32_t start = 0;
        int32_t end = 0;
        if (!r.readInt(start) || !r.readInt(end))
            return false;
        if (start >= 0 && start < vertCount && end >= 0 && end < vertCount)
            out.append(Prim(c == 'L' ? Prim::Line : Prim::Cubic, start, end));
    }
    return true;
}

template <typename Char>
bool vert3List(const Char *data, int size, QList<Point3> &out)
{
    out.reserve(out.size() + countOf(data, size, geometrylist::VertexMark));
    TokenReader<Char> r(data, size);
    while (!r.atEnd()) {
        if (r.peek() != 'V') {
            ++r.pos;
            continue;
        }
        ++r.pos;
        Point3 p;
        if (!r.readFloat(p.x) || !r.readFloat(p.y) || !r.readFloat(p.z))
            return false;
        out.append(p);
    }
    return true;
}

template <typename Char>
bool faceList(const Char *data, int size, int vertCount, QList<Face> &out)
{
    TokenReader<Char> r(data, size);
    Face current;
    while (!r.atEnd()) {
        const Char c = r.peek();
        if (c == 'P' || c == 'T') {
            ++r.pos;
            for (;;) {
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
                if (consumed == 0) // a stray letter: leave it to the outer walk
                    break;
                current.indices.append(index);
            }
        } else if (c == 'N') {
            ++r.pos;
            if (!r.readFloat(current.normal.x) || !r.readFloat(current.normal.y)
                || !r.readFloat(current.normal.z))
                return false;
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

// A text's walk over its UTF-16 units where it is plain ASCII (what the
// writer makes), else over its UTF-8 bytes, whose multi-byte characters
// count towards a token's length as the format counts them.
template <typename Walk>
bool walkText(QStringView text, Walk walk)
{
    if (QtPrivate::isAscii(text))
        return walk(reinterpret_cast<const char16_t *>(text.utf16()), int(text.size()));
    const QByteArray bytes = text.toUtf8();
    return walk(bytes.constData(), int(bytes.size()));
}

} // namespace

float parseListFloat(const char *s, int length)
{
    return decimalFloat(s, s + length);
}

int32_t parseListInt(const char *s, int length)
{
    return decimalInt(s, s + length);
}

bool parseVertList(QByteArrayView text, QList<Vert> &out)
{
    return vertList(out, [&](Vert &current, bool &started) {
        return vertBytes(text.data(), int(text.size()), out, current, started, 0);
    });
}

bool parseVertList(QStringView text, QList<Vert> &out)
{
    return vertList(out, [&](Vert &current, bool &started) { return vertUnits(text, out, current, started, 0); });
}

VertListPieces::VertListPieces(QList<Vert> &list, QString &scratch) : out(list), rest(scratch)
{
    rest.resize(0);
}

bool VertListPieces::read(QStringView text)
{
    // The last vertex goes in at the end: room for it each time.
    cut = cut || !vertUnits(text, out, current, started, 1);
    return !cut;
}

// A "V" ends every number before it and starts a vertex: the text before
// the last one reads the same on its own as within the whole.
void VertListPieces::add(QStringView piece)
{
    if (cut)
        return;
    const qsizetype lastV = piece.lastIndexOf(QLatin1Char(geometrylist::VertexMark));
    if (lastV < 0) {
        rest.append(piece);
        return;
    }
    if (rest.isEmpty()) {
        read(piece.first(lastV));
    } else {
        rest.append(piece.first(lastV));
        read(rest);
        rest.resize(0);
    }
    rest.append(piece.sliced(lastV));
}

bool VertListPieces::finish()
{
    if (!cut && read(rest) && started)
        out.append(current);
    rest.resize(0);
    return !cut;
}

namespace {

// Lists shorter than this are read in place: matching them costs about as
// much as reading them.
constexpr qsizetype kLookaheadUnits = 512;
// How many lists the helper reads ahead of the loader at most. Once full it
// sleeps until the loader has taken half: waking it for every list taken
// would cost the loader a system call per list.
constexpr size_t kLookaheadLists = 256;
constexpr size_t kLookaheadRefill = kLookaheadLists / 2;
constexpr size_t kLookaheadBytes = size_t(64) << 20;

thread_local VertListLookahead *t_lookahead = nullptr;

bool plainAsciiText(const char *p, qsizetype n)
{
    unsigned char bad = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const auto c = static_cast<unsigned char>(p[i]);
        // Printable ASCII but for the XML markup characters, and tab or line
        // feed: such bytes are the text the XML reader delivers, unit for unit.
        bad |= ((c < 0x20 && c != '\t' && c != '\n') || c >= 0x7f || c == '&' || c == '>') ? 1 : 0;
    }
    return bad == 0;
}

} // namespace

struct VertListLookahead::Shared
{
    struct Entry
    {
        qint64 from = 0; // where the text lies in the file
        QByteArray text;
        QList<Vert> verts;
    };
    QByteArrayView memory;
    QString path;
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<Entry> entries;
    bool stop = false;
    bool sleeping = false; // the helper waits for the list to fall to kLookaheadRefill
    std::thread thread;
};

VertListLookahead::VertListLookahead(QByteArrayView bytes, const QString &path)
    : shared(new Shared), outer(t_lookahead)
{
    shared->memory = bytes;
    shared->path = path;
    t_lookahead = this;
    if (std::thread::hardware_concurrency() > 1)
        shared->thread = std::thread([this] { run(); });
}

VertListLookahead::~VertListLookahead()
{
    {
        const std::lock_guard<std::mutex> lock(shared->mutex);
        shared->stop = true;
    }
    shared->wake.notify_all();
    if (shared->thread.joinable())
        shared->thread.join();
    t_lookahead = outer;
    delete shared;
}

VertListLookahead *VertListLookahead::current()
{
    return t_lookahead;
}

void VertListLookahead::run()
{
    static constexpr std::string_view open = "<VertList>";
    static constexpr std::string_view close = "</VertList>";
    // A file is read in steps of its own, never mapped: a file cut short
    // meanwhile just ends the reading ahead.
    QFile file(shared->path);
    const bool fromFile = !shared->path.isEmpty();
    if (fromFile && !file.open(QIODevice::ReadOnly))
        return;
    QByteArray window = fromFile ? QByteArray() : QByteArray::fromRawData(shared->memory.data(), shared->memory.size());
    qint64 windowStart = 0; // the file offset of window[0]
    const auto readMore = [&] {
        if (!fromFile)
            return false;
        const QByteArray chunk = file.read(qint64(1) << 20);
        window.append(chunk);
        return !chunk.isEmpty();
    };
    size_t pos = 0;
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(shared->mutex);
            if (shared->entries.size() >= kLookaheadLists) {
                shared->sleeping = true;
                shared->wake.wait(lock, [this] { return shared->stop || shared->entries.size() <= kLookaheadRefill; });
                shared->sleeping = false;
            }
            if (shared->stop)
                return;
        }
        if (fromFile && pos > (size_t(1) << 20)) {
            window.remove(0, qsizetype(pos));
            windowStart += qint64(pos);
            pos = 0;
        }
        const std::string_view bytes(window.constData(), size_t(window.size()));
        const size_t hit = bytes.find(open, pos);
        if (hit == std::string_view::npos) {
            pos = bytes.size() >= open.size() ? std::max(pos, bytes.size() - open.size() + 1) : pos;
            if (!readMore())
                return;
            continue;
        }
        const size_t from = hit + open.size();
        size_t end = bytes.find('<', from);
        if (end == std::string_view::npos || end + close.size() > bytes.size()) {
            // Again once more of the file is at hand; a text longer than
            // any drawing's is left to the reader rather than held here.
            pos = bytes.size() - hit > kLookaheadBytes ? bytes.size() : hit;
            if (!readMore())
                return;
            continue;
        }
        pos = end;
        const qsizetype size = qsizetype(end - from);
        if (size < kLookaheadUnits || bytes.substr(end, close.size()) != close
            || !plainAsciiText(bytes.data() + from, size))
            continue;
        Shared::Entry entry;
        entry.from = windowStart + qint64(from);
        entry.text = QByteArray(bytes.data() + from, size);
        parseVertList(QByteArrayView(entry.text), entry.verts);
        {
            const std::lock_guard<std::mutex> lock(shared->mutex);
            shared->entries.push_back(std::move(entry));
        }
    }
}

bool VertListLookahead::take(QStringView text, qint64 charOffset, QList<Vert> &out, QByteArray &found)
{
    if (text.size() < kLookaheadUnits)
        return false;
    std::unique_lock<std::mutex> lock(shared->mutex);
    std::deque<Shared::Entry> &entries = shared->entries;
    // A character is at least one byte: lists found before the reader's
    // offset belong to elements it has passed.
    size_t passed = 0;
    while (passed < entries.size() && entries[passed].from + entries[passed].text.size() <= charOffset)
        ++passed;
    bool taken = false;
    for (size_t i = passed; i < entries.size() && !taken; ++i) {
        Shared::Entry &e = entries[i];
        if (e.text.size() != text.size() || text != QLatin1StringView(e.text))
            continue;
        out = std::move(e.verts);
        found = std::move(e.text);
        passed = i + 1;
        taken = true;
    }
    entries.erase(entries.begin(), entries.begin() + qsizetype(passed));
    const bool refill = shared->sleeping && entries.size() <= kLookaheadRefill;
    lock.unlock();
    if (refill)
        shared->wake.notify_all();
    return taken;
}

bool parsePrimList(QByteArrayView text, int vertCount, QList<Prim> &out)
{
    return primList(text.data(), int(text.size()), vertCount, out);
}

bool parsePrimList(QStringView text, int vertCount, QList<Prim> &out)
{
    return walkText(text, [&](auto data, int size) { return primList(data, size, vertCount, out); });
}

bool parseVert3List(QByteArrayView text, QList<Point3> &out)
{
    return vert3List(text.data(), int(text.size()), out);
}

bool parseVert3List(QStringView text, QList<Point3> &out)
{
    return walkText(text, [&](auto data, int size) { return vert3List(data, size, out); });
}

bool parseFaceList(QByteArrayView text, int vertCount, QList<Face> &out)
{
    return faceList(text.data(), int(text.size()), vertCount, out);
}

bool parseFaceList(QStringView text, int vertCount, QList<Face> &out)
{
    return walkText(text, [&](auto data, int size) { return faceList(data, size, vertCount, out); });
}

namespace {

constexpr qsizetype kPlainNumberMax = 40;

// Copies a plain decimal ("-12.5", "1.2345678e-05": digits with at most one
// point, an exponent with at least one digit) into buffer; false for any
// other text, which the caller leaves to Qt's own conversion.
bool copyPlainDecimal(QStringView text, char (&buffer)[kPlainNumberMax], bool allowFraction)
{
    const qsizetype n = text.size();
    if (n == 0 || n > kPlainNumberMax)
        return false;
    const QChar *c = text.data();
    qsizetype i = 0;
    auto digits = [&] {
        const qsizetype from = i;
        while (i < n && c[i].unicode() >= u'0' && c[i].unicode() <= u'9')
            ++i;
        return i - from;
    };
    if (c[i] == u'-')
        ++i;
    qsizetype mantissa = digits();
    if (allowFraction) {
        if (i < n && c[i] == u'.') {
            ++i;
            mantissa += digits();
        }
        if (mantissa == 0)
            return false;
        if (i < n && (c[i] == u'e' || c[i] == u'E')) {
            ++i;
            if (i < n && (c[i] == u'+' || c[i] == u'-'))
                ++i;
            if (digits() == 0)
                return false;
        }
    } else if (mantissa == 0) {
        return false;
    }
    if (i != n)
        return false;
    for (qsizetype k = 0; k < n; ++k)
        buffer[k] = char(c[k].unicode());
    return true;
}

} // namespace

float textFloatOrZero(QStringView text)
{
    char buffer[kPlainNumberMax];
    if (copyPlainDecimal(text, buffer, true)) {
        double d = 0.0;
        const char *end = buffer + text.size();
        const auto [ptr, ec] = std::from_chars(buffer, end, d, std::chars_format::general);
        if (ec == std::errc() && ptr == end) {
            // Qt's narrowing: out of float range or flushed to zero does not
            // convert, and what does not convert reads as 0.
            if (std::fabs(d) > double(std::numeric_limits<float>::max()))
                return 0.0f;
            if (d != 0.0 && float(d) == 0.0f)
                return 0.0f;
            return float(d);
        }
    }
    bool ok = false;
    const float v = text.toFloat(&ok);
    return ok && std::isfinite(v) ? v : 0.0f;
}

int textIntOrZero(QStringView text)
{
    char buffer[kPlainNumberMax];
    if (copyPlainDecimal(text, buffer, false)) {
        int v = 0;
        const char *end = buffer + text.size();
        const auto [ptr, ec] = std::from_chars(buffer, end, v);
        if (ec == std::errc() && ptr == end)
            return v;
    }
    return text.toInt();
}

namespace {

// Attribute names compared unit by unit, without a call per comparison.
bool isName(QStringView name, QLatin1StringView word)
{
    return isWord(reinterpret_cast<const char16_t *>(name.utf16()), int(name.size()), word);
}

} // namespace

Vert readVertElement(const QXmlStreamAttributes &attrs)
{
    Vert v;
    v.x = v.y = 0.0f;
    v.c0x = v.c1x = geometrylist::AbsentControlX;
    v.c0y = v.c1y = geometrylist::AbsentControlY;
    for (const QXmlStreamAttribute &a : attrs) {
        const QStringView name = a.name();
        const QStringView value = a.value();
        if (name.startsWith(QLatin1Char('v'))) {
            if (isName(name, geometrylist::VertexX))
                v.x = textFloatOrZero(value);
            else if (isName(name, geometrylist::VertexY))
                v.y = textFloatOrZero(value);
        } else if (name.startsWith(QLatin1Char('c'))) {
            if (isName(name, geometrylist::C0x))
                v.c0x = textFloatOrZero(value);
            else if (isName(name, geometrylist::C0y))
                v.c0y = textFloatOrZero(value);
            else if (isName(name, geometrylist::C1x))
                v.c1x = textFloatOrZero(value);
            else if (isName(name, geometrylist::C1y))
                v.c1y = textFloatOrZero(value);
        } else if (isName(name, geometrylist::VertexSmooth)) {
            v.flag = textIntOrZero(value) != 0 ? Vert::Smooth : 0;
        }
    }
    return v;
}

bool readPrimElement(const QXmlStreamAttributes &attrs, int vertCount, Prim &out)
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
            p.start = textIntOrZero(a.value());
            haveStart = true;
        } else if (name == geometrylist::PrimEnd) {
            p.end = textIntOrZero(a.value());
            haveEnd = true;
        }
    }
    if (!haveStart || !haveEnd || p.start < 0 || p.start >= vertCount || p.end < 0
        || p.end >= vertCount)
        return false;
    out = p;
    return true;
}
