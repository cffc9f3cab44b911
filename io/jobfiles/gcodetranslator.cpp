// The G-code import: lines and words with the modal state of a laser job,
// the multi-value power word, and the header comments that tell whether the
// fan commands switch the laser.

#include "io/jobfiles/gcodetranslator.h"

#include "model/layers/layerpalette.h"
#include "model/shapes/pathshape.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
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

bool finite(float a, float b, float c, float d)
{
    return std::isfinite(a) && std::isfinite(b) && std::isfinite(c) && std::isfinite(d);
}

} // namespace

struct GCodeTranslator::Words
{
    double x = 0.0, y = 0.0, z = 0.0;
    bool hasX = false, hasY = false, hasZ = false;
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
    return path;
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
        case 'X':
            w.x = value;
            w.hasX = true;
            break;
        case 'Y':
            w.y = value;
            w.hasY = true;
            break;
        case 'Z':
            w.z = value;
            w.hasZ = true;
            break;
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
    if (!w.hasX && !w.hasY && !w.hasZ)
        return;
    const double unit = m_millimetres ? 1.0 : 25.4;
    // Arcs and dwells neither draw nor move.
    if (m_motion > 1)
        return;
    double nx = m_x, ny = m_y, nz = m_z;
    if (w.hasX)
        nx = m_relative ? m_x + w.x * unit : w.x * unit;
    if (w.hasY)
        ny = m_relative ? m_y + w.y * unit : w.y * unit;
    if (w.hasZ)
        nz = m_relative ? m_z + w.z * unit : w.z * unit;

    const float ax = float(m_x), ay = float(m_y);
    const float bx = float(nx), by = float(ny);
    if (m_motion == 1 && m_laser != 0 && (bx != ax || by != ay)) {
        if (w.sCount < 2) {
            if (m_power > 0.0f)
                addSegment(ax, ay, bx, by);
        } else {
            // Equal parts, each burnt at its own power; neighbours of equal
            // power make one segment, powers of 0 or less leave gaps.
            const int n = w.sCount;
            const float sx = float(nx - m_x) / float(n);
            const float sy = float(ny - m_y) / float(n);
            float px[MaxPowerValues + 1], py[MaxPowerValues + 1];
            px[0] = ax;
            py[0] = ay;
            for (int i = 0; i < n; ++i) {
                px[i + 1] = px[i] + sx;
                py[i + 1] = py[i] + sy;
            }
            int i = 0;
            while (i < n) {
                const double v = w.s[i];
                int last = i;
                if (v > 0.0) {
                    while (last + 1 < n && w.s[last + 1] == v)
                        ++last;
                    addSegment(px[i], py[i], px[last + 1], py[last + 1]);
                }
                m_power = float(w.s[last]);
                i = last + 1;
            }
        }
    }
    m_x = nx;
    m_y = ny;
    m_z = nz;
}

void GCodeTranslator::addSegment(float ax, float ay, float bx, float by)
{
    // Coordinates too large for the path's floats burn nothing we can keep.
    if (!finite(ax, ay, bx, by))
        return;
    if (!m_path) {
        m_path = new PathShape;
        m_path->layer = defaultCutSettingForLayer(0, false);
        m_budget.addShapes(1);
    }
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
