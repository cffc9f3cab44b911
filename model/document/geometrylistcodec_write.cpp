// The geometry text writers, on to_chars: printf's %g in the C locale, and
// fast enough for drawings of millions of vertices.

#include "model/document/geometrylistcodec.h"

#include "model/document/geometrylistformat.h"
#include "model/shapes/modelshape.h"

#include <QXmlStreamWriter>

#include <charconv>

namespace geometrylist {

namespace {

// Turns vertex, primitive, face, tab and transform data into compact list texts, or into one XML
// element per vertex and primitive. The list encoders build a std::string through the append
// helpers and convert it once at the end, while writeFormat0Lists hands short QStrings to the XML
// writer. Numbers often run straight into the next mark letter, which works because the list
// readers end a number at such letters.
void appendGeneral(std::string &out, float v, int digits)
{
    // to_chars with a precision is specified as printf's %.*g, in the C locale.
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, double(v), std::chars_format::general, digits);
    // to_chars writes no terminating zero, so r.ptr alone tells where the number ends.
    out.append(buf, r.ptr);
}

void appendInt(std::string &out, int32_t v)
{
    char buf[16];
    // The result needs no error check: the longest value, -2147483648, takes 11 characters.
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr);
}

QString toQString(const std::string &s)
{
    return QString::fromLatin1(s.data(), qsizetype(s.size()));
}

// No separator goes before the name, since its leading 'c' ends the previous number, as in "V1
// 2c0x0.5".
void appendNamed(std::string &out, QLatin1StringView name, float v)
{
    out.append(name.data(), size_t(name.size()));
    appendG8(out, v);
}

} // namespace

// Eight significant digits, trailing zeros dropped: 0.1f, held as about 0.1000000015, comes out as
// "0.1".
void appendG8(std::string &out, float v)
{
    appendGeneral(out, v, 8);
}

// Six significant digits: 1234567 becomes "1.23457e+06", where appendG8 keeps it whole.
void appendG6(std::string &out, float v)
{
    appendGeneral(out, v, 6);
}

namespace {

QString general(float v, int digits)
{
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, double(v), std::chars_format::general, digits);
    return QString::fromLatin1(buf, qsizetype(r.ptr - buf));
}

} // namespace

QString g8(float v)
{
    return general(v, 8);
}

QString g6(float v)
{
    return general(v, 6);
}

QString encodeTransform(const Matrix2 &m)
{
    std::string s;
    const float values[6] = {m.a, m.b, m.c, m.d, m.e, m.f};
    for (int i = 0; i < 6; ++i) {
        if (i)
            s += ' ';
        appendG8(s, values[i]);
    }
    return toQString(s);
}

// Every point ends in a space, the last one too: (1, 2) and (3, 4) give "1,2 3,4 ".
QString encodeTabs(const QList<Point2> &tabs)
{
    std::string s;
    for (const Point2 &p : tabs) {
        appendG8(s, p.x);
        s += ',';
        appendG8(s, p.y);
        s += ' ';
    }
    return toQString(s);
}

QString encodeVertList(const QList<Vert> &verts)
{
    std::string s;
    s.reserve(size_t(verts.size()) * CharsPerVertex);
    for (const Vert &v : verts) {
        s += VertexMark;
        appendG8(s, v.x);
        s += ' ';
        appendG8(s, v.y);
        // Zero controls are left out, and the list reader resets them to 0 after each vertex.
        // Format 0 elements differ: there a missing c0x or c1x means 1.
        if (v.c0x != 0.0f)
            appendNamed(s, C0x, v.c0x);
        if (v.c0y != 0.0f)
            appendNamed(s, C0y, v.c0y);
        if (v.c1x != 0.0f)
            appendNamed(s, C1x, v.c1x);
        if (v.c1y != 0.0f)
            appendNamed(s, C1y, v.c1y);
        if (uint8_t(v.flag) != 0)
            s += SmoothMark;
    }
    return toQString(s);
}

// The two words carry no indices, so the reader rebuilds the lines from the vertex count alone.
// They may be used only when that yields exactly these primitives in this order.
QString encodePrimList(const QList<Prim> &prims, qsizetype vertCount)
{
    const qsizetype n = prims.size();
    bool chain = true; // every primitive i a line from i to i + 1, the last excepted
    for (qsizetype i = 0; i < n && chain; ++i) {
        const Prim &p = prims.at(i);
        // The last primitive's end is not tested here, because it decides between the closed and
        // the open form below.
        if (!p.isLine() || p.start != i)
            chain = false;
        else if (i < n - 1 && p.end != i + 1)
            chain = false;
    }
    if (chain && n > 0 && n == vertCount && prims.at(n - 1).end == 0)
        return QString(LineClosed);
    if (chain && n == vertCount - 1 && (n == 0 || prims.at(n - 1).end == n))
        return QString(LineOpen);

    std::string s;
    s.reserve(size_t(n) * 12);
    for (const Prim &p : prims) {
        s += p.isLine() ? LineMark : CubicMark;
        appendInt(s, p.start);
        s += ' ';
        appendInt(s, p.end);
    }
    return toQString(s);
}

void writeFormat0Lists(QXmlStreamWriter &w, const QList<Vert> &verts, const QList<Prim> &prims)
{
    // Millions of these in a big drawing: the names are made once.
    static const QString vertex(Vertex), vx(VertexX), vy(VertexY), c0x(C0x), c0y(C0y), c1x(C1x),
        c1y(C1y), smooth(VertexSmooth), primitive(Primitive), type(PrimType), start(PrimStart),
        end(PrimEnd), line(PrimTypeLine), cubic(PrimTypeCubic);
    for (const Vert &v : verts) {
        w.writeEmptyElement(vertex);
        w.writeAttribute(vx, g8(v.x));
        w.writeAttribute(vy, g8(v.y));
        // A control x of 0 must be written here, as only 1 may be left out.
        if (v.c0x != AbsentControlX)
            w.writeAttribute(c0x, g8(v.c0x));
        if (v.c0y != AbsentControlY)
            w.writeAttribute(c0y, g8(v.c0y));
        if (v.c1x != AbsentControlX)
            w.writeAttribute(c1x, g8(v.c1x));
        if (v.c1y != AbsentControlY)
            w.writeAttribute(c1y, g8(v.c1y));
        if (uint8_t(v.flag) != 0)
            w.writeAttribute(smooth, QString::number(uint8_t(v.flag)));
    }
    for (const Prim &p : prims) {
        w.writeEmptyElement(primitive);
        if (p.type == Prim::Line)
            w.writeAttribute(type, line);
        else if (p.type == Prim::Cubic)
            w.writeAttribute(type, cubic);
        w.writeAttribute(start, QString::number(p.start));
        w.writeAttribute(end, QString::number(p.end));
    }
}

QString encodeTransform3d(const Matrix3 &m)
{
    std::string s;
    for (int i = 0; i < 12; ++i) {
        if (i)
            s += ' ';
        appendG6(s, m.m[i]);
    }
    return toQString(s);
}

QString encodeVert3List(const QList<Point3> &verts)
{
    std::string s;
    s.reserve(size_t(verts.size()) * CharsPerVertex);
    for (const Point3 &p : verts) {
        s += VertexMark;
        appendG8(s, p.x);
        s += ' ';
        appendG8(s, p.y);
        s += ' ';
        appendG8(s, p.z);
    }
    return toQString(s);
}

// The normal mark ends the last index, so a triangle reads "T0 1 2N0 0 1".
QString encodeFaceList(const QList<Face> &faces)
{
    std::string s;
    for (const Face &f : faces) {
        s += f.isTriangle() ? TriangleMark : PolygonMark;
        for (qsizetype i = 0; i < f.indices.size(); ++i) {
            if (i)
                s += ' ';
            appendInt(s, f.indices.at(i));
        }
        s += NormalMark;
        appendG8(s, f.normal.x);
        s += ' ';
        appendG8(s, f.normal.y);
        s += ' ';
        appendG8(s, f.normal.z);
    }
    return toQString(s);
}

} // namespace geometrylist
