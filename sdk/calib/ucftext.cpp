// The text correction reader: sections of key=value lines, numbers parsed in
// the C locale whatever the process locale is.

#include "calib/ucftext.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <locale.h>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace tvkcal {

namespace {

using Section = std::unordered_map<std::string, std::string>;
using Sections = std::unordered_map<std::string, Section>;

// One C locale for the whole process, never freed: the parse must not
// follow the locale the program runs in.
locale_t cLocale()
{
    static const locale_t loc = newlocale(LC_ALL_MASK, "C", locale_t(0));
    return loc;
}

// False when the file holds a line longer than kMaxTextLine.
bool readSections(const char *path, Sections &out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return true; // reads as an empty file
    Section *current = nullptr;
    std::string line;
    std::streambuf *buf = in.rdbuf();
    bool more = true;
    while (more) {
        line.clear();
        for (;;) {
            const int ch = buf->sbumpc();
            if (ch == std::char_traits<char>::eof()) {
                more = false;
                break;
            }
            if (ch == '\n')
                break;
            if (line.size() >= kMaxTextLine)
                return false;
            line.push_back(static_cast<char>(ch));
        }
        if (!more && line.empty())
            break;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == ';')
            continue;
        if (line[0] == '[') {
            while (!line.empty() && line.back() == '\r')
                line.pop_back();
            const std::string name = line.size() >= 2 ? line.substr(1, line.size() - 2) : std::string();
            current = &out[name];
            current->clear(); // a later section of one name replaces the earlier
            continue;
        }
        if (!current)
            continue;
        const size_t eq = line.find('=');
        std::string key = eq == std::string::npos ? line : line.substr(0, eq);
        std::string value = eq == std::string::npos ? line : line.substr(eq + 1);
        current->emplace(std::move(key), std::move(value)); // the first line of a key wins
    }
    return true;
}

class Reader {
public:
    explicit Reader(const Sections &s) : m_sections(s) {}

    const std::string *find(const char *section, const std::string &key) const
    {
        const auto s = m_sections.find(section);
        if (s == m_sections.end())
            return nullptr;
        const auto k = s->second.find(key);
        return k == s->second.end() ? nullptr : &k->second;
    }

    // Absent: the default; present without a finite number in range: failure.
    bool readFloat(const char *section, const std::string &key, float def, float &out)
    {
        const std::string *v = find(section, key);
        if (!v) {
            out = def;
            return true;
        }
        char *end = nullptr;
        errno = 0;
        const float f = strtof_l(v->c_str(), &end, cLocale());
        if (end == v->c_str() || errno == ERANGE || !std::isfinite(f))
            return false;
        out = f;
        return true;
    }

    bool readInt(const char *section, const std::string &key, int32_t def, int32_t &out)
    {
        const std::string *v = find(section, key);
        if (!v) {
            out = def;
            return true;
        }
        char *end = nullptr;
        errno = 0;
        const long l = strtol_l(v->c_str(), &end, 10, cLocale());
        if (end == v->c_str() || errno == ERANGE || l < INT32_MIN || l > INT32_MAX)
            return false;
        out = static_cast<int32_t>(l);
        return true;
    }

    // Four numbers split at single blanks; a trailing blank is allowed.
    std::optional<CalData> readPoint(const char *section, const std::string &key) const
    {
        const std::string *v = find(section, key);
        if (!v || v->empty())
            return std::nullopt;
        std::vector<std::string> parts;
        size_t start = 0;
        for (;;) {
            const size_t sp = v->find(' ', start);
            parts.push_back(v->substr(start, sp == std::string::npos ? std::string::npos : sp - start));
            if (sp == std::string::npos)
                break;
            start = sp + 1;
        }
        if (!parts.empty() && parts.back().empty())
            parts.pop_back();
        if (parts.size() != 4)
            return std::nullopt;
        float f[4];
        for (int i = 0; i < 4; ++i) {
            f[i] = static_cast<float>(strtod_l(parts[i].c_str(), nullptr, cLocale()));
            if (!std::isfinite(f[i]))
                return std::nullopt;
        }
        return CalData{f[0], f[1], f[2], f[3]};
    }

    // PNT0 .. PNT(count-1), stopping at the first missing or invalid one.
    std::vector<CalData> readPoints(const char *section, int count) const
    {
        std::vector<CalData> pts;
        for (int i = 0; i < count; ++i) {
            const std::optional<CalData> p = readPoint(section, "PNT" + std::to_string(i));
            if (!p)
                break;
            pts.push_back(*p);
        }
        return pts;
    }

private:
    const Sections &m_sections;
};

std::string numbered(const char *stem, int i)
{
    return stem + std::to_string(i);
}

} // namespace

bool readUcfText(const char *path, tagLenPar &out)
{
    Sections sections;
    if (!readSections(path, sections))
        return false;
    Reader r(sections);
    // Everything goes into a copy, so a failed load leaves the caller's
    // record whole.
    tagLenPar rec = out;
    GalvoCalPar &cal = rec.calPar;
    CalDataPt9 &d = cal.pt9Data;

    const char *coefs = "CalCoefs";
    float f = 0.0f;
    int32_t i32 = 0;
    if (!r.readFloat(coefs, "ValSize", 100.0f, f))
        return false;
    rec.valSize = f;
    if (!r.readInt(coefs, "Resolution", 65535, rec.nResolution))
        return false;
    if (!r.readInt(coefs, "LEN_XYFLIP", 0, i32))
        return false;
    rec.lenXYFlip = cal.calXYFlip = i32;
    if (!r.readInt(coefs, "LEN_XINVERT", 0, i32))
        return false;
    rec.lenXInvert = cal.calXInvert = i32;
    if (!r.readInt(coefs, "LEN_YINVERT", 0, i32))
        return false;
    rec.lenYInvert = cal.calYInvert = i32;
    rec.halfResolution = static_cast<int32_t>((static_cast<int64_t>(rec.nResolution) + 1) / 2);
    rec.resolutionSq = static_cast<double>(rec.nResolution) * rec.nResolution;
    float order = 3.0f;
    if (!r.readFloat(coefs, "order", 3.0f, order))
        return false;
    const double maxStacked = std::trunc(order);

    const char *cal3 = "Cal3";
    const std::vector<CalData> box = r.readPoints(cal3, 9);
    if (box.size() != 9)
        return false;
    for (int i = 0; i < 9; ++i)
        d.pts[i] = box[i];
    if (!r.readInt(cal3, "grid", 0, cal.bEquiScaleCor))
        return false;

    struct FloatKey {
        const char *key;
        double *field;
        float def;
    };
    const float halfVal = static_cast<float>(rec.valSize * 0.5);
    const FloatKey keys[] = {
        {"AxisXL", &d.axisXL, halfVal}, {"AxisXR", &d.axisXR, halfVal}, {"AxisYT", &d.axisYT, halfVal},
        {"AxisYB", &d.axisYB, halfVal}, {"TXL", &d.txl, 1.0f},          {"TXR", &d.txr, 1.0f},
        {"TYT", &d.tyt, 1.0f},          {"TYB", &d.tyb, 1.0f},          {"SXL", &d.sxl, 1.0f},
        {"SXR", &d.sxr, 1.0f},          {"SYT", &d.syt, 1.0f},          {"SYB", &d.syb, 1.0f},
        {"OX", &d.ox, 0.0f},            {"OY", &d.oy, 0.0f},            {"PLX", &d.plx, 0.0f},
        {"PLY", &d.ply, 0.0f},          {"Y2XAngle", &d.y2xAngle, 1.5707964f},
    };
    for (const FloatKey &k : keys) {
        if (!r.readFloat(cal3, k.key, k.def, f))
            return false;
        *k.field = f;
    }
    for (int i = 0; i < 20; ++i) {
        if (!r.readFloat(cal3, numbered("k", i), 1.0f, f))
            return false;
        d.k[i] = f;
    }
    for (int i = 0; i < 8; ++i) {
        if (!r.readFloat(cal3, numbered("s", i), 0.0f, f))
            return false;
        d.s[i] = f;
    }
    if (!r.readInt(cal3, "LineCount", 0, cal.equiCorNum))
        return false;
    const int lines = cal.equiCorNum;
    if (lines >= 2) {
        for (int i = 0; i < lines && i < GalvoCalPar::kTableSize; ++i) {
            const float pos = static_cast<float>(i * rec.galvoSize / (lines - 1) - rec.galvoSize * 0.5);
            struct {
                const char *stem;
                double *table;
                float def;
            } const tables[] = {
                {"XT", cal.setValX, pos},          {"YT", cal.setValY, pos}, {"XA", cal.actualValX, -100000.0f},
                {"YA", cal.actualValY, -100000.0f}, {"XR", cal.fsrX, 1.0f},  {"YR", cal.fsrY, 1.0f},
            };
            for (const auto &t : tables) {
                if (!r.readFloat(cal3, numbered(t.stem, i), t.def, f))
                    return false;
                t.table[i] = f;
            }
        }
    }

    for (int n : {5, 9, 17, 33, 65, 25}) {
        const std::string name = numbered("Cal", n);
        std::vector<CalData> pts = r.readPoints(name.c_str(), n * n);
        if (pts.size() != static_cast<size_t>(n * n))
            continue;
        StackData grid;
        grid.gridNum = n;
        grid.stackFlag = n <= maxStacked ? 1 : 0;
        grid.points = std::move(pts);
        cal.stackDatas.push_back(std::move(grid));
    }

    out = std::move(rec);
    return true;
}

} // namespace tvkcal
