// The G-code import: lines and words with the modal state of a laser job,
// straight and arc moves, the multi-value power word, and the header
// comments that tell whether the fan commands switch the laser.

#include "io/jobfiles/gcodetranslator.h"

#include "model/layers/layerpalette.h"
#include "model/shapes/pathshape.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <numbers>
#include <string_view>

namespace {

bool isNumberChar(char c)
{
    return c == '+' || c == '-' || c == '.' || c == 'e' || (c >= '0' && c <= '9');
}

bool isBlank(char c)
{
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

// The whole run must be one finite number; a leading "+" is allowed.
bool parseNumber(const char *begin, const char *end, double &value)
{
    if (begin < end && *begin == '+')
        ++begin;
    if (begin == end || *begin == '+')
        return false;
    const auto r = std::from_chars(begin, end, value, std::chars_format::general);
    return r.ec == std::errc() && r.ptr == end && std::isfinite(value);
}

// The code of a G or M word, truncated toward zero. A number outside the int
// range is no code at all (its conversion would be undefined).
bool wordCode(double value, int &code)
{
    if (!(value > -2147483649.0 && value < 2147483648.0))
        return false;
    code = int(value);
    return true;
}

// Within the bed reach an import keeps (which also rules out infinities and
// not-a-number): points beyond would overflow the path's bounds.
bool inReach(double a, double b, double c, double d)
{
    const auto in = [](double v) { return std::fabs(v) <= ImportLimits::MaxCoordinate; };
    return in(a) && in(b) && in(c) && in(d);
}

constexpr double kTwoPi = 2.0 * std::numbers::pi;

} // namespace

struct GCodeTranslator::Words
{
    double x = 0.0, y = 0.0, z = 0.0;
    bool hasX = false, hasY = false, hasZ = false;
    // Arc centre offsets and radius.
    double i = 0.0, j = 0.0, r = 0.0;
    bool hasI = false, hasJ = false, hasR = false;
    double s[MaxPowerValues] = {};
    int sCount = 0;
};

QString GCodeTranslator::name() const
{
    return QStringLiteral("GCode File");
}

Translator *GCodeTranslator::create()
{
    return new GCodeTranslator;
}

Shape *GCodeTranslator::importFile(const char *data, qint64 length)
{
    m_motion = 0;
    m_plane = 17;
    m_relative = false;
    m_millimetres = false;
    m_laser = 0;
    m_power = 0.0f;
    m_x = m_y = m_z = 0.0;
    m_fanLaser = false;
    m_headerDone = false;
    m_path = nullptr;
    m_budget = ImportBudget();
    if (!data || length <= 0)
        return nullptr;

    qint64 pos = 0;
    while (pos < length && !m_budget.exceeded()) {
        while (pos < length && isBlank(data[pos]))
            ++pos;
        const qint64 start = pos;
        while (pos < length && data[pos] != '\n' && data[pos] != '\r')
            ++pos;
        if (pos > start)
            readLine(data + start, pos - start);
        while (pos < length && (data[pos] == '\n' || data[pos] == '\r'))
            ++pos;
    }

    PathShape *path = takeWithinBudget(m_path, m_budget);
    if (!path)
        return nullptr;
    if (path->prims.isEmpty()) {
        delete path;
        return nullptr;
    }
    path->invalidate();
    return keepInRange(path, m_budget);
}

void GCodeTranslator::readLine(const char *text, qint64 length)
{
    if (!m_headerDone) {
        if (const void *semi = std::memchr(text, ';', size_t(length))) {
            const char *comment = static_cast<const char *>(semi) + 1;
            searchHeader(comment, text + length - comment);
        }
    }
    Words words;
    readWords(text, length, words);
    applyMove(words);
}

void GCodeTranslator::readWords(const char *text, qint64 length, Words &w)
{
    const char *p = text;
    const char *end = text + length;
    while (p < end) {
        const char c = *p;
        if (c == ';')
            return;
        if (isBlank(c)) {
            ++p;
            continue;
        }
        // Lower-case words, parentheses and "%" end the line's words.
        if (c < 'A' || c > 'Z')
            return;
        const char *numberEnd = ++p;
        while (numberEnd < end && isNumberChar(*numberEnd))
            ++numberEnd;
        double value = 0.0;
        if (!parseNumber(p, numberEnd, value))
            return;
        p = numberEnd;
        const auto take = [value](double &slot, bool &given) {
            slot = value;
            given = true;
        };
        int code = 0;
        switch (c) {
        case 'G':
            if (!wordCode(value, code))
                break;
            if (code >= 0 && code <= 4)
                m_motion = uint8_t(code);
            else if (code == 20 || code == 21)
                m_millimetres = code == 21;
            else if (code == 90 || code == 91)
                m_relative = code == 91;
            else if (code >= 17 && code <= 19)
                m_plane = code;
            break;
        case 'M':
            if (!wordCode(value, code))
                break;
            if (code == 3 || code == 4)
                m_laser = uint8_t(code);
            else if (code == 5)
                m_laser = 0;
            else if (m_fanLaser && code == 106)
                m_laser = 3;
            else if (m_fanLaser && code == 107)
                m_laser = 0;
            break;
        case 'S':
            if (w.sCount < MaxPowerValues)
                w.s[w.sCount++] = value;
            // S10:20:30 — each further value while fewer than the limit are
            // held; a bad value or the limit leaves reading at the colon.
            while (p < end && *p == ':' && w.sCount < MaxPowerValues) {
                const char *b = p + 1;
                const char *e = b;
                while (e < end && isNumberChar(*e))
                    ++e;
                double more = 0.0;
                if (!parseNumber(b, e, more))
                    break;
                w.s[w.sCount++] = more;
                p = e;
            }
            break;
        case 'X': take(w.x, w.hasX); break;
        case 'Y': take(w.y, w.hasY); break;
        case 'Z': take(w.z, w.hasZ); break;
        case 'I': take(w.i, w.hasI); break;
        case 'J': take(w.j, w.hasJ); break;
        case 'R': take(w.r, w.hasR); break;
        default:
            break;
        }
    }
}

void GCodeTranslator::searchHeader(const char *text, qint64 length)
{
    const std::string_view comment(text, size_t(length));
    const auto has = [&comment](const char *name) {
        return comment.find(name) != std::string_view::npos;
    };
    // These generators drive the laser with M3/M4 only.
    if (has("Smoothieware") || has("Faelite 2") || has("FabKit"))
        return;
    if (has("Marlin") || has("LinuxCNC")) {
        m_fanLaser = true;
        return;
    }
    if (has("Bounds: X"))
        m_headerDone = true;
}

void GCodeTranslator::applyMove(const Words &w)
{
    if (w.sCount > 0)
        m_power = float(w.s[0]);
    const bool arc = m_motion == 2 || m_motion == 3;
    // An arc that names only its centre ends where it starts: a whole circle.
    if (!w.hasX && !w.hasY && !w.hasZ && !(arc && m_plane == 17 && (w.hasI || w.hasJ)))
        return;
    // Dwells neither draw nor move.
    if (m_motion > 3)
        return;
    const double unit = m_millimetres ? 1.0 : 25.4;
    double nx = m_x, ny = m_y, nz = m_z;
    if (w.hasX)
        nx = m_relative ? m_x + w.x * unit : w.x * unit;
    if (w.hasY)
        ny = m_relative ? m_y + w.y * unit : w.y * unit;
    if (w.hasZ)
        nz = m_relative ? m_z + w.z * unit : w.z * unit;

    if (arc && m_plane == 17) {
        // An arc the words cannot describe is refused by the machine too:
        // it neither draws nor moves.
        if (!applyArc(w, nx, ny))
            return;
    } else {
        // An arc in another plane is seen from above as its chord.
        const float ax = float(m_x), ay = float(m_y);
        const float bx = float(nx), by = float(ny);
        if (m_motion != 0 && m_laser != 0 && (bx != ax || by != ay)) {
            // Equal parts, each burnt at its own power (float steps
            // accumulated from the start).
            const int n = std::max(w.sCount, 1);
            const float sx = float(nx - m_x) / float(n);
            const float sy = float(ny - m_y) / float(n);
            float px[MaxPowerValues + 1], py[MaxPowerValues + 1];
            px[0] = ax;
            py[0] = ay;
            for (int i = 0; i < n; ++i) {
                px[i + 1] = px[i] + sx;
                py[i + 1] = py[i] + sy;
            }
            forEachBurningRun(w, [&](int first, int end) {
                if (w.sCount < 2)
                    addSegment(ax, ay, bx, by);
                else
                    addSegment(px[first], py[first], px[end], py[end]);
            });
        }
    }
    m_x = nx;
    m_y = ny;
    m_z = nz;
}

template <class Draw>
void GCodeTranslator::forEachBurningRun(const Words &w, Draw draw)
{
    if (w.sCount < 2) {
        if (m_power > 0.0f)
            draw(0, 1);
        return;
    }
    // Neighbours of equal power make one run, powers of 0 or less (or not
    // a number) leave gaps; the last part's power stays for later lines.
    const int n = w.sCount;
    int i = 0;
    while (i < n) {
        const double v = w.s[i];
        int last = i;
        if (v > 0.0) {
            while (last + 1 < n && w.s[last + 1] == v)
                ++last;
            draw(i, last + 1);
        }
        m_power = float(w.s[last]);
        i = last + 1;
    }
}

bool GCodeTranslator::applyArc(const Words &w, double nx, double ny)
{
    const double unit = m_millimetres ? 1.0 : 25.4;
    const double sx = m_x, sy = m_y;
    const bool clockwise = m_motion == 2;
    const bool closed = nx == sx && ny == sy;
    double cx = 0.0, cy = 0.0;
    if (w.hasR) {
        // The radius form names no centre for a whole circle.
        if (closed)
            return false;
        const double r = w.r * unit;
        const double dx = nx - sx, dy = ny - sy;
        const double d = std::hypot(dx, dy);
        // A radius too short for the chord is taken as half the chord.
        const double h2 = r * r - d * d / 4.0;
        const double h = h2 > 0.0 ? std::sqrt(h2) : 0.0;
        // A positive radius asks for the shorter arc, a negative one for the
        // longer: the centre lies left of the chord for a short
        // counter-clockwise or a long clockwise arc.
        const bool left = clockwise == (r < 0.0);
        const double mx = (sx + nx) / 2.0, my = (sy + ny) / 2.0;
        cx = left ? mx - dy / d * h : mx + dy / d * h;
        cy = left ? my + dx / d * h : my - dx / d * h;
    } else if (w.hasI || w.hasJ) {
        // Offsets from the start, whatever the distance mode.
        cx = sx + w.i * unit;
        cy = sy + w.j * unit;
    } else {
        return false;
    }
    const double radius = std::hypot(sx - cx, sy - cy);
    const double reach = ImportLimits::MaxCoordinate;
    if (!(radius > 0.0) || !(std::fabs(cx) + radius <= reach) || !(std::fabs(cy) + radius <= reach))
        return false;
    const double a0 = std::atan2(sy - cy, sx - cx);
    double sweep = std::atan2(ny - cy, nx - cx) - a0;
    if (clockwise && sweep >= 0.0)
        sweep -= kTwoPi;
    else if (!clockwise && sweep <= 0.0)
        sweep += kTwoPi;
    if (m_laser == 0)
        return true;

    const int n = std::max(w.sCount, 1);
    const auto pointAt = [&](int part, double &x, double &y) {
        // The ends are the move's own points, so runs join their neighbours.
        if (part == 0) {
            x = sx, y = sy;
        } else if (part == n) {
            x = nx, y = ny;
        } else {
            const double a = a0 + sweep * part / n;
            x = cx + radius * std::cos(a);
            y = cy + radius * std::sin(a);
        }
    };
    forEachBurningRun(w, [&](int first, int end) {
        double fx, fy, tx, ty;
        pointAt(first, fx, fy);
        pointAt(end, tx, ty);
        addArcSegment(fx, fy, tx, ty, cx, cy, radius, a0 + sweep * first / n,
                      sweep * (end - first) / n);
    });
    return true;
}

void GCodeTranslator::addArcSegment(double fx, double fy, double tx, double ty, double cx,
                                    double cy, double radius, double a0, double sweep)
{
    // The circle is within reach already (applyArc); its ends may not be.
    if (!inReach(fx, fy, tx, ty)) {
        m_budget.noteOutOfRange();
        return;
    }
    PathShape *path = ensurePath();
    const qsizetype before = path->verts.size();
    // Pieces of at most an eighth of a turn keep the cubics within a few
    // millionths of the radius (a quarter-turn cubic strays 0.03 %), and a
    // whole circle's ends never meet inside one piece.
    const int pieces = std::max(1, int(std::ceil(std::fabs(sweep) / (std::numbers::pi / 4.0) - 1e-9)));
    double x0 = fx, y0 = fy;
    for (int k = 1; k <= pieces; ++k) {
        const double from = a0 + sweep * (k - 1) / pieces;
        const double to = a0 + sweep * k / pieces;
        const double x1 = k == pieces ? tx : cx + radius * std::cos(to);
        const double y1 = k == pieces ? ty : cy + radius * std::sin(to);
        path->addArc(Point2(float(x0), float(y0)), Point2(float(x1), float(y1)),
                     Point2(float(cx), float(cy)), float(radius), float(from), float(to),
                     sweep < 0.0);
        x0 = x1;
        y0 = y1;
    }
    m_budget.addVertices(path->verts.size() - before);
}

PathShape *GCodeTranslator::ensurePath()
{
    if (!m_path) {
        m_path = new PathShape;
        m_path->layer = defaultCutSettingForLayer(0, false);
        m_budget.addShapes(1);
    }
    return m_path;
}

void GCodeTranslator::addSegment(float ax, float ay, float bx, float by)
{
    // Coordinates past any bed burn nothing we can keep.
    if (!inReach(ax, ay, bx, by)) {
        m_budget.noteOutOfRange();
        return;
    }
    ensurePath();
    int start = int(m_path->verts.size()) - 1;
    if (start < 0 || m_path->verts.at(start).x != ax || m_path->verts.at(start).y != ay) {
        m_path->verts.append(Vert(ax, ay));
        m_budget.addVertices(1);
        ++start;
    }
    m_path->verts.append(Vert(bx, by));
    m_budget.addVertices(1);
    m_path->prims.append(Prim(Prim::Line, start, start + 1));
}
