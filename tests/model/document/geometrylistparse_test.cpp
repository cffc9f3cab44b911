/*
 * Checks the geometry list readers in two ways: against small hand-written cases, and against the
 * slow reference readers in the plain namespace on large amounts of generated text. The generators
 * print random numbers, let the writer build lists from them and then damage some of the texts, so
 * that both readers must agree on bad input too. Results are compared by bit pattern, and the
 * return value that tells of a cut list is compared as well. The later tests feed one list in
 * pieces, and take lists parsed ahead of the XML reader, and expect what a single read of the
 * whole text gives. The random generators have fixed seeds, so a failing round comes back on the
 * next run.
 */
#include "model/document/geometrylistparse.h"

#include "model/document/geometrylistcodec.h"
#include "model/shapes/modelshape.h"
#include "tests/model/document/artlibrarybytes.h"
#include "tests/model/document/geometrylistplain.h"

#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

#include <bit>
#include <chrono>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

float listFloat(const char *s)
{
    return parseListFloat(s, int(std::strlen(s)));
}

// Drops the return value, so a cut list looks like a short one here. Tests that care about the cut
// call parseVertList themselves.
QList<Vert> verts(const char *text)
{
    QList<Vert> out;
    parseVertList(QByteArrayView(text), out);
    return out;
}

QList<Prim> prims(const char *text, int n)
{
    QList<Prim> out;
    parsePrimList(QByteArrayView(text), n, out);
    return out;
}

// Wraps the element in a root, so two steps are needed: the first lands on r, the second on the
// element itself. The text must be well-formed XML.
QXmlStreamAttributes attrsOf(const char *element)
{
    QXmlStreamReader r(QByteArray("<r>") + element + "</r>");
    r.readNextStartElement();
    r.readNextStartElement();
    return r.attributes();
}

} // namespace

// A token is read as far as it makes sense: 3e+ is 3 because the exponent has no digits, and abc
// is 0. Too small a value becomes 0, and so does one too large for a float. The comparison allows
// a few units in the last place; exact bits are checked further down.
TEST(GeometryListParse, FloatTokens)
{
    struct Case { const char *text; float value; };
    const Case cases[] = {
        {"1.5e3", 1500.0f}, {"-.5", -0.5f}, {"+2", 2.0f}, {"abc", 0.0f}, {"", 0.0f},
        {"1e-999", 0.0f}, {"  7", 7.0f}, {"3e", 3.0f}, {"3e+", 3.0f}, {"12.5E-1", 1.25f},
        // 25 digits keep their magnitude: only the first 18 are used.
        {"1234567890123456789012345", 1.2345678901234567e24f},
        {"0.000000000000000000001234567", 1.234567e-21f},
        // Not finite as a float: rejected instead of becoming an infinity.
        {"1e39", 0.0f}, {"-1e300", 0.0f}, {"1e999", 0.0f},
    };
    for (const Case &c : cases)
        EXPECT_FLOAT_EQ(listFloat(c.text), c.value) << c.text;
}

// Overflow gives -1 and not a wrapped value, so that the index checks of the list readers refuse
// it. 2147483647 still reads as itself, one more gives -1.
TEST(GeometryListParse, IntTokensFollowAtoiAndRefuseOverflow)
{
    struct Case { const char *text; int32_t value; };
    const Case cases[] = {
        {"12", 12}, {"-3", -3}, {" 4x", 4}, {"", 0}, {"x", 0},
        {"2147483647", 2147483647}, {"2147483648", -1}, {"99999999999999999999", -1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(parseListInt(c.text, int(std::strlen(c.text))), c.value) << c.text;
}

TEST(GeometryListParse, VertListText)
{
    // Control values that are absent from the text read as 0 here, unlike in the element form,
    // where an absent c0x or c1x stands for 1.
    const QList<Vert> v = verts("V1 2V3 4c0x5c0y6S");
    ASSERT_EQ(v.size(), 2);
    EXPECT_EQ(v[0].x, 1.0f);
    EXPECT_EQ(v[0].y, 2.0f);
    EXPECT_EQ(v[0].c0x, 0.0f);
    EXPECT_EQ(v[0].c1x, 0.0f);
    EXPECT_EQ(v[0].flag, 0u);
    EXPECT_EQ(v[1].x, 3.0f);
    EXPECT_EQ(v[1].c0x, 5.0f);
    EXPECT_EQ(v[1].c0y, 6.0f);
    EXPECT_EQ(v[1].flag, uint32_t(Vert::Smooth));
    // Spaces between letters and numbers change nothing: this must give the same list as the tight
    // form above.
    EXPECT_EQ(verts("V 1 2 V 3 4 c0x 5 c0y 6 S"), v);

    // Values before the first V go to the first vertex; an unknown c is passed over.
    const QList<Vert> w = verts("c1y9V1 2cz c1x2");
    ASSERT_EQ(w.size(), 1);
    EXPECT_EQ(w[0].c1y, 9.0f);
    EXPECT_EQ(w[0].c1x, 2.0f);
    EXPECT_TRUE(verts("").isEmpty());
    // Without a V there is no vertex to receive the values, so they are lost and the list stays
    // empty.
    EXPECT_TRUE(verts("S c0x1").isEmpty());
}

TEST(GeometryListParse, OverlongTokenCutsTheList)
{
    QList<Vert> out;
    // The second number has 40 digits. Reading stops there, the vertex it belongs to is not
    // stored, and the vertex before it is kept, so the caller gets false together with a usable
    // start of the list.
    EXPECT_FALSE(parseVertList(QByteArrayView("V1 2V3 1234567890123456789012345678901234567890"), out));
    ASSERT_EQ(out.size(), 1);
    EXPECT_EQ(out[0].x, 1.0f);
    QList<Prim> p;
    EXPECT_FALSE(parsePrimList(QByteArrayView("L0 1L000000000000000000000000000000000001 0"), 3, p));
    EXPECT_EQ(p.size(), 1);
    // 31 bytes still fit.
    out.clear();
    EXPECT_TRUE(parseVertList(QByteArrayView("V0000000000000000000000000000001 2"), out));
    ASSERT_EQ(out.size(), 1);
    EXPECT_EQ(out[0].x, 1.0f);
}

// A primitive is kept when both its indices lie in 0 to the vertex count - 1, and is dropped
// otherwise. 4294967296 is 2^32: cut to 32 bits it would be 0 and pass as a valid index, so it
// must be refused as an overflow. The two shortcut words take their length from the vertex count:
// over 4 vertices LineClosed gives 4 lines and LineOpen 3.
TEST(GeometryListParse, PrimListText)
{
    struct Case { const char *text; int verts; QList<Prim> expected; };
    const Case cases[] = {
        {"L0 1L1 2B2 0", 3, {Prim(0, 0, 1), Prim(0, 1, 2), Prim(1, 2, 0)}},
        {"L0 5", 3, {}},
        {"L-1 2", 3, {}},
        {"L0 1L4294967296 0", 3, {Prim(0, 0, 1)}},
        {"LineClosed", 4, {Prim(0, 0, 1), Prim(0, 1, 2), Prim(0, 2, 3), Prim(0, 3, 0)}},
        {"LineOpen", 4, {Prim(0, 0, 1), Prim(0, 1, 2), Prim(0, 2, 3)}},
        {"LineOpen", 1, {}},
        {"LineClosed", 1, {Prim(0, 0, 0)}},
        {"LineClosed", 0, {}},
        {"L 0 1 B 1 0", 2, {Prim(0, 0, 1), Prim(1, 1, 0)}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(prims(c.text, c.verts), c.expected) << c.text << " on " << c.verts;
}

// The normal completes a face: without one nothing is stored, and an index outside the vertices
// drops the face. A face with no index at all is still stored, with its nan normal values turned
// into finite ones.
TEST(GeometryListParse, ModelTexts)
{
    QList<Point3> points;
    parseVert3List(QByteArrayView("V1 2 3V4 5 6x"), points);
    EXPECT_EQ(points, (QList<Point3>{Point3(1, 2, 3), Point3(4, 5, 6)}));

    QList<Face> faces;
    parseFaceList(QByteArrayView("T0 1 2 N0 0 1P2 3 0 1 N0 0 -1"), 4, faces);
    ASSERT_EQ(faces.size(), 2);
    EXPECT_EQ(faces[0].indices, (QList<int32_t>{0, 1, 2}));
    EXPECT_EQ(faces[0].normal, Point3(0, 0, 1));
    EXPECT_EQ(faces[1].indices, (QList<int32_t>{2, 3, 0, 1}));
    EXPECT_EQ(faces[1].normal, Point3(0, 0, -1));

    struct Case { const char *text; int verts; int faces; };
    const Case cases[] = {
        {"T0 1 2", 3, 0},            // no normal: not stored
        {"T0 1 2N0 0 1", 3, 1},
        {"T0 1 3N0 0 1", 3, 0},      // index beyond the vertices
        {"T0 -1 2N0 0 1", 3, 0},
        {"T0 1 2N0 0 1", 0, 0},      // faces before any vertex
        {"TNnan nan 1", 3, 1},       // no index at all
        {"TB0 1 2N0 0 1", 3, 1},     // a stray letter ends the indices
        {"T99999999999 1 2N0 0 1", 3, 0},
    };
    for (const Case &c : cases) {
        QList<Face> f;
        parseFaceList(QByteArrayView(c.text), c.verts, f);
        EXPECT_EQ(f.size(), c.faces) << c.text;
        for (const Face &face : f) {
            EXPECT_TRUE(std::isfinite(face.normal.x) && std::isfinite(face.normal.y)) << c.text;
        }
    }
}

TEST(GeometryListParse, VertAndPrimElements)
{
    // The defaults are uneven: an absent c0x or c1x is 1, an absent c0y or c1y is 0. The writer
    // relies on this when it leaves attributes out, so the two must change together.
    Vert v = readVertElement(attrsOf("<V vx=\"1\" vy=\"2\"/>"));
    EXPECT_EQ(v.x, 1.0f);
    EXPECT_EQ(v.y, 2.0f);
    EXPECT_EQ(v.c0x, 1.0f);
    EXPECT_EQ(v.c0y, 0.0f);
    EXPECT_EQ(v.c1x, 1.0f);
    EXPECT_EQ(v.c1y, 0.0f);
    EXPECT_EQ(v.flag, 0u);
    // Values that are not finite read as 0, and the unknown attribute q is ignored. An explicit
    // c0x of 0 must win over the default of 1.
    v = readVertElement(attrsOf("<V vx=\"nan\" vy=\"inf\" c0x=\"0\" c1y=\"-inf\" sm=\"1\" q=\"5\"/>"));
    EXPECT_EQ(v.x, 0.0f);
    EXPECT_EQ(v.y, 0.0f);
    EXPECT_EQ(v.c0x, 0.0f);
    EXPECT_EQ(v.c1y, 0.0f);
    EXPECT_EQ(v.flag, uint32_t(Vert::Smooth));
    EXPECT_EQ(readVertElement(attrsOf("<V vx=\"x\" vy=\"1e39\"/>")).y, 0.0f);

    // All cases are read against two vertices, so the valid indices are 0 and 1. An unknown type
    // letter such as Q reads as type 0, while a missing index makes the element bad.
    struct Case { const char *element; bool good; Prim prim; };
    const Case cases[] = {
        {"<P T=\"L\" p0=\"0\" p1=\"1\"/>", true, Prim(0, 0, 1)},
        {"<P T=\"B\" p0=\"1\" p1=\"0\"/>", true, Prim(1, 1, 0)},
        {"<P T=\"Q\" p0=\"1\" p1=\"0\"/>", true, Prim(0, 1, 0)},
        {"<P T=\"L\" p0=\"0\" p1=\"2\"/>", false, {}},  // p1 equals the count
        {"<P T=\"L\" p0=\"-1\" p1=\"1\"/>", false, {}},
        {"<P T=\"L\" p0=\"0\"/>", false, {}},
    };
    for (const Case &c : cases) {
        Prim p;
        EXPECT_EQ(readPrimElement(attrsOf(c.element), 2, p), c.good) << c.element;
        if (c.good) {
            EXPECT_EQ(p, c.prim) << c.element;
        }
    }
}

namespace {

// Compares the representation and not the value: with == a -0 would pass for 0, and a NaN would
// differ from itself even when both readers gave the same one.
bool sameBits(float a, float b)
{
    return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b);
}

bool sameVerts(const QList<Vert> &a, const QList<Vert> &b)
{
    // The size goes first, as the loop indexes both lists by the length of a.
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        const Vert &u = a[i];
        const Vert &v = b[i];
        if (!sameBits(u.x, v.x) || !sameBits(u.y, v.y) || !sameBits(u.c0x, v.c0x) || !sameBits(u.c0y, v.c0y)
            || !sameBits(u.c1x, v.c1x) || !sameBits(u.c1y, v.c1y) || u.flag != v.flag)
            return false;
    }
    return true;
}

bool samePoints(const QList<Point3> &a, const QList<Point3> &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (!sameBits(a[i].x, b[i].x) || !sameBits(a[i].y, b[i].y) || !sameBits(a[i].z, b[i].z))
            return false;
    }
    return true;
}

bool sameFaces(const QList<Face> &a, const QList<Face> &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (a[i].indices != b[i].indices || !sameBits(a[i].normal.x, b[i].normal.x)
            || !sameBits(a[i].normal.y, b[i].normal.y) || !sameBits(a[i].normal.z, b[i].normal.z))
            return false;
    }
    return true;
}

// Floats of every magnitude the writer meets and some it never does.
float randomFloat(QRandomGenerator &rng)
{
    // Three of the six outcomes fall to the default branch, so half the values are scaled ones.
    switch (rng.bounded(6)) {
    case 0:
        return 0.0f;
    case 1:
        // Eighths from -125 to 125, which a float holds exactly and which print as short decimals.
        return float(rng.bounded(2001) - 1000) / 8.0f;
    case 2:
        return std::bit_cast<float>(rng.generate()); // NaN and infinities included
    default: {
        const double mantissa = rng.generateDouble() * 2.0 - 1.0;
        // A mantissa from -1 up to 1 with an exponent from -50 to 29, so very small and fairly
        // large numbers both turn up.
        return float(std::ldexp(mantissa, rng.bounded(80) - 50));
    }
    }
}

QString numberText(QRandomGenerator &rng)
{
    const float f = randomFloat(rng);
    static const char *const formats[] = {"%.8g", "%.9g", "%g", "%.17g", "%e", "%.3f", "%.12f"};
    char text[400];
    // The longest output comes from %.12f on the largest float: a sign, 39 digits, the point and
    // 12 decimals, well inside the buffer. NaN and infinity print as words, which the readers must
    // handle too.
    std::snprintf(text, sizeof text, formats[rng.bounded(int(std::size(formats)))], double(f));
    return QString::fromLatin1(text);
}

// Decimal-looking texts: signs, leading zeros, points and exponents mixed.
QString decimalText(QRandomGenerator &rng)
{
    // The digits stand here four times over, so 40 of 47 picks are digits and the texts look like
    // numbers more often than not.
    static const char alphabet[] = "0123456789012345678901234567890123456789..--+eE";
    QString s;
    // The upper bound is exclusive, so lengths run from 1 to 44, on both sides of the 31
    // characters a list token may have.
    const int n = int(rng.bounded(1, 45));
    for (int i = 0; i < n; ++i)
        s.append(QLatin1Char(alphabet[rng.bounded(int(sizeof alphabet) - 1)]));
    return s;
}

// Inserts units from an alphabet the readers must pass over or stop at, some
// of them outside ASCII, and now and then a run of digits longer than a
// token may be.
QString mutated(QString text, QRandomGenerator &rng, const char16_t *alphabet)
{
    const int edits = int(rng.bounded(4));
    for (int e = 0; e < edits; ++e) {
        // The + 1 lets an insertion fall at the very end of the text.
        const qsizetype at = text.isEmpty() ? 0 : qsizetype(rng.bounded(int(text.size()) + 1));
        if (rng.bounded(8) == 0) {
            // 20 to 39 sevens: some of these runs fit in a token by themselves and some are too
            // long, so both outcomes of the length limit are met.
            text.insert(at, QString(int(rng.bounded(20, 40)), QLatin1Char('7')));
        } else {
            const std::u16string_view units(alphabet);
            // One UTF-16 unit is picked at a time, so a character outside the basic plane goes in
            // as half of a surrogate pair, and the text may not be valid UTF-16 afterwards.
            text.insert(at, QChar(units[rng.bounded(int(units.size()))]));
        }
    }
    return text;
}

} // namespace

TEST(GeometryListParse, NumbersReadAsQtReadsThem)
{
    // Picked for the edges: signs and points without digits, exponents without digits, the largest
    // and smallest floats, the ends of the 32-bit range, and a full-width digit and an accented
    // letter that are not ASCII.
    QStringList texts = {
        "", "-", ".", "-.", "+", "0", "-0", "-0.0", "0.", ".5", "5.", "-.5", "00.5", "007", "1e5", "1E5", "1e+5",
        "1e-05", "1.2345678e-05", "1e", "1e+", "e5", "+1", " 1", "1 ", "1,5", "1..5", "1.5.", "inf", "-inf", "nan",
        "infinity", "0x10", "1e400", "-1e400", "1e-400", "3.4028235e38", "3.4028236e38", "3.40282357e38",
        "-3.4028235e38", "1e-38", "1e-45", "1.4e-45", "7e-46", "-7e-46", "1e-46", "1e-320", "-1e-320",
        "123456789012345678901234567890", "0.0000000000000000000000000000000000000000001",
        QString::fromUtf16(u"\uff11"), QString::fromUtf16(u"1\u00e9"), "2147483647", "2147483648", "-2147483648",
        "-2147483649", "99999999999999999999",
    };
    QRandomGenerator rng(5110);
    for (int i = 0; i < 4000; ++i)
        texts.append(i % 2 ? numberText(rng) : decimalText(rng));
    for (const QString &t : std::as_const(texts)) {
        const float expected = plain::finiteOrZero(t);
        EXPECT_TRUE(sameBits(textFloatOrZero(t), expected)) << qPrintable(t);
        EXPECT_TRUE(sameBits(textFloatOrZero(t), plain::itemFloat(t))) << qPrintable(t);
        // This follows Qt's toInt, not the list rule: the whole text must be a number, and a
        // failure gives 0. So 2147483648 reads as 0 here, where parseListInt gives -1.
        EXPECT_EQ(textIntOrZero(t), QStringView(t).toInt()) << qPrintable(t);
    }
}

TEST(GeometryListParse, ListsReadAsThePlainReaderReadsThem)
{
    QRandomGenerator rng(5132);
    for (int round = 0; round < 600; ++round) {
        // What the writer makes, then that text with stray units.
        QList<Vert> source;
        const int n = int(rng.bounded(0, 30));
        for (int i = 0; i < n; ++i) {
            Vert v(randomFloat(rng), randomFloat(rng));
            // Two times out of three the control is 0, which the writer leaves out, so the texts
            // mix vertices with and without each control.
            v.c0x = rng.bounded(3) ? 0.0f : randomFloat(rng);
            v.c0y = rng.bounded(3) ? 0.0f : randomFloat(rng);
            v.c1x = rng.bounded(3) ? 0.0f : randomFloat(rng);
            v.c1y = rng.bounded(3) ? 0.0f : randomFloat(rng);
            v.flag = rng.bounded(4) == 0 ? Vert::Smooth : 0;
            source.append(v);
        }
        QString text = geometrylist::encodeVertList(source);
        // Every third round keeps the writer's text untouched; the others may get stray units.
        if (round % 3)
            text = mutated(text, rng, u"Vc01xyS .-+eE\t9\u00e9\u20ac\U0001F600");
        const QByteArray bytes = text.toUtf8();
        QList<Vert> expected, fromText, fromBytes;
        const bool ok = plain::parseVertList(QByteArrayView(bytes), expected);
        // The same text is read as UTF-16 units and as UTF-8 bytes, and both must match the
        // reference, including the return value and the vertices kept when the list is cut.
        EXPECT_EQ(parseVertList(QStringView(text), fromText), ok) << qPrintable(text);
        EXPECT_EQ(parseVertList(QByteArrayView(bytes), fromBytes), ok) << qPrintable(text);
        EXPECT_TRUE(sameVerts(fromText, expected)) << qPrintable(text);
        EXPECT_TRUE(sameVerts(fromBytes, expected)) << qPrintable(text);

        QList<Prim> prims;
        // The indices run from -1 to n, one step beyond the valid range at both ends.
        for (int i = 0; i < n; ++i)
            prims.append(Prim(int32_t(rng.bounded(2)), int32_t(rng.bounded(n + 2) - 1), int32_t(rng.bounded(n + 2) - 1)));
        // Random primitives hardly ever form a polyline, so every fourth round builds one, which
        // makes the writer use its shortcut word.
        if (round % 4 == 0) {
            prims.clear();
            for (int i = 0; i + 1 < n; ++i)
                prims.append(Prim(Prim::Line, i, i + 1));
        }
        QString primText = geometrylist::encodePrimList(prims, n);
        if (round % 3)
            primText = mutated(primText, rng, u"LBN 0123-+V\u00e9");
        // Drawn apart from n, from 0 to n + 1, so primitives that were valid when written may now
        // point past the vertices.
        const int vertCount = int(rng.bounded(n + 2));
        QList<Prim> expectedPrims, primsFromText;
        // The temporary byte array lives until the end of the whole expression, so the view into
        // it stays valid during the call.
        const bool primOk = plain::parsePrimList(QByteArrayView(primText.toUtf8()), vertCount, expectedPrims);
        EXPECT_EQ(parsePrimList(QStringView(primText), vertCount, primsFromText), primOk) << qPrintable(primText);
        EXPECT_EQ(primsFromText, expectedPrims) << qPrintable(primText);

        QString modelText;
        QString faceText;
        for (int i = 0; i < n; ++i) {
            modelText += QLatin1Char('V') + numberText(rng) + QLatin1Char(' ') + numberText(rng) + QLatin1Char(' ')
                         + numberText(rng);
            // The indices run from 0 to n, and n itself is one too many, so some faces must be
            // refused.
            faceText += QLatin1Char(rng.bounded(2) ? 'T' : 'P') + QString::number(rng.bounded(n + 1)) + QLatin1Char(' ')
                        + QString::number(rng.bounded(n + 1)) + QLatin1String(rng.bounded(2) ? " N" : "N")
                        + numberText(rng) + QLatin1Char(' ') + numberText(rng) + QLatin1Char(' ') + numberText(rng);
        }
        if (round % 3) {
            modelText = mutated(modelText, rng, u"V .-eE\u00e9");
            faceText = mutated(faceText, rng, u"TPN 01-\u00e9");
        }
        QList<Point3> expectedPoints, points;
        const bool pointsOk = plain::parseVert3List(QByteArrayView(modelText.toUtf8()), expectedPoints);
        EXPECT_EQ(parseVert3List(QStringView(modelText), points), pointsOk) << qPrintable(modelText);
        EXPECT_TRUE(samePoints(points, expectedPoints)) << qPrintable(modelText);
        QList<Face> expectedFaces, faces;
        const bool facesOk = plain::parseFaceList(QByteArrayView(faceText.toUtf8()), n, expectedFaces);
        EXPECT_EQ(parseFaceList(QStringView(faceText), n, faces), facesOk) << qPrintable(faceText);
        EXPECT_TRUE(sameFaces(faces, expectedFaces)) << qPrintable(faceText);
    }
}

TEST(GeometryListParse, FormatZeroElementsReadAsThePlainReaderReadsThem)
{
    QRandomGenerator rng(5120);
    // Besides the real attribute names there are near misses such as v, cx and smx, which catch a
    // reader that compares just part of a name.
    static const char *const names[] = {"vx", "vy", "c0x", "c0y", "c1x", "c1y", "sm", "v", "cx", "smx", "T", "p0", "p1"};
    for (int round = 0; round < 1500; ++round) {
        QByteArray element = "<V";
        const int attributes = int(rng.bounded(8));
        QSet<QByteArray> used;
        for (int a = 0; a < attributes; ++a) {
            const QByteArray name = names[rng.bounded(int(std::size(names)))];
            // XML forbids an attribute to appear twice in an element; a repeat would end the
            // reading with an error.
            if (used.contains(name))
                continue;
            used.insert(name);
            const QString value = rng.bounded(3) ? numberText(rng) : decimalText(rng);
            element += " " + name + "=\"" + value.toUtf8() + "\"";
        }
        element += "/>";
        const QXmlStreamAttributes a = attrsOf(element.constData());
        EXPECT_TRUE(sameVerts({readVertElement(a)}, {plain::readVertElement(a)})) << element.constData();
        const int vertCount = int(rng.bounded(6));
        Prim got, expected;
        EXPECT_EQ(readPrimElement(a, vertCount, got), plain::readPrimElement(a, vertCount, expected))
            << element.constData();
        // Compared after a refusal as well, so both readers must leave the same values behind in
        // that case.
        EXPECT_EQ(got, expected) << element.constData();
    }
}

// No list is given room for more entries than its text has letters.
TEST(GeometryListParse, RoomFollowsTheTextNotAClaim)
{
    QList<Vert> v;
    // There are two V letters, so room for two entries is the limit; the other words in the text
    // must not add to it.
    ASSERT_TRUE(parseVertList(QStringView(u"V1 2 junk V3 4"), v));
    EXPECT_EQ(v.size(), 2);
    EXPECT_LE(v.capacity(), 2);
    // More letters than a 16-bit count holds, in and past its first stretch.
    for (const qsizetype n : {qsizetype(0xffff), qsizetype(0x10000), qsizetype(200000)}) {
        // 0xffff is the largest 16-bit count and 0x10000 would wrap to 0, while 200000 passes that
        // limit three times. A bare V still makes a vertex, so the list has exactly n entries.
        QList<Vert> many;
        ASSERT_TRUE(parseVertList(QStringView(QString(n, QLatin1Char('V'))), many));
        EXPECT_EQ(many.size(), n);
        EXPECT_LE(many.capacity(), n);
    }
    QList<Prim> p;
    ASSERT_TRUE(parsePrimList(QStringView(u"L0 1 L1 0 B7 7"), 2, p));
    // Three letters allow room for three, but B7 7 lies outside two vertices and is not stored.
    EXPECT_EQ(p.size(), 2);
    EXPECT_LE(p.capacity(), 3);
    QList<Prim> closed;
    ASSERT_TRUE(parsePrimList(QStringView(u"LineClosed"), 5, closed));
    // The shortcut word has no letter per line, so here the vertex count, 5, sets the room.
    EXPECT_LE(closed.capacity(), 5);
}

// The loader hands a vertex list over as the XML reader delivers its text,
// which may come in pieces: cut anywhere, into two or into single units, the
// pieces read as the whole text does.
TEST(GeometryListParse, VertListPiecesReadAsTheWholeText)
{
    QList<Vert> written;
    for (int i = 0; i < 6; ++i) {
        Vert v(1.25f * float(i), -0.5f * float(i));
        v.c0x = i % 2 ? 0.0f : 3.5f;
        v.c1y = i % 3 ? 0.0f : -7.0f;
        v.flag = i == 4 ? Vert::Smooth : 0;
        written.append(v);
    }
    // The texts put a cut where the reader must remember something: inside a number, between c0
    // and x, before the first V, inside an overlong token, and between the two halves of a
    // surrogate pair.
    const QString texts[] = {
        geometrylist::encodeVertList(written),
        QStringLiteral("c1y9V1 2cz c1x2"),              // values before the first V
        QStringLiteral("V 1 2 V 3 4 c0x 5 c0y 6 S"),    // single spaces
        QStringLiteral("V1 2V3 1234567890123456789012345678901234567890V5 6"), // cut
        QString::fromUtf8("V1\u00e9 2V3 4\U0001F600V5c0x6"), // multi-byte units
        QStringLiteral("S c0x1"),
        QString(),
    };
    for (const QString &text : texts) {
        QList<Vert> whole;
        const bool ok = parseVertList(QStringView(text), whole);
        // The one scratch string serves all the readers below in turn, so nothing left in it by
        // one may show in the next.
        QString scratch;
        // Both ends are included, so the first or the second piece can be empty.
        for (qsizetype cut = 0; cut <= text.size(); ++cut) {
            QList<Vert> read;
            VertListPieces pieces(read, scratch);
            pieces.add(QStringView(text).first(cut));
            pieces.add(QStringView(text).sliced(cut));
            EXPECT_EQ(pieces.finish(), ok) << qPrintable(text) << " cut at " << cut;
            EXPECT_TRUE(sameVerts(read, whole)) << qPrintable(text) << " cut at " << cut;
        }
        QList<Vert> read;
        VertListPieces pieces(read, scratch);
        for (qsizetype at = 0; at < text.size(); ++at)
            pieces.add(QStringView(text).sliced(at, 1));
        // For the empty text no piece was added at all, and finish must still report what the
        // whole read did.
        EXPECT_EQ(pieces.finish(), ok) << qPrintable(text);
        EXPECT_TRUE(sameVerts(read, whole)) << qPrintable(text);
    }
}

namespace {

// What the loader does with one VertList element: the first piece of its
// text taken from the lists read ahead when one has that very text, else
// (and for any piece after it) read in place. tries: how often to look for
// the first piece, so that the test need not race the helper.
struct LookaheadRead
{
    QList<Vert> verts;
    // True when the verts came from the lists read ahead. It goes back to false when more text
    // follows and the list is read in place.
    bool taken = false;
};

// The reader must stand on the start of the VertList element; on return it stands on its end.
LookaheadRead readElement(QXmlStreamReader &reader, VertListLookahead &ahead, int tries)
{
    LookaheadRead result;
    QString scratch;
    VertListPieces pieces(result.verts, scratch);
    // Must be asked before the first readNext: it marks where the element's text begins, which
    // take receives along with the text.
    const qint64 offset = reader.characterOffset();
    bool first = true;
    QByteArray taken;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType t = reader.readNext();
        // A VertList holds no child elements, so the first end found is its own.
        if (t == QXmlStreamReader::EndElement)
            break;
        if (t != QXmlStreamReader::Characters)
            continue;
        const QStringView piece = reader.text();
        if (first) {
            first = false;
            bool got = false;
            for (int i = 0; i < tries && !got; ++i) {
                got = ahead.take(piece, offset, result.verts, taken);
                // No sleep after the last try, so a single try costs no waiting.
                if (!got && i + 1 < tries)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            if (got) {
                result.taken = true;
                continue;
            }
        }
        // The list taken stood for the first piece alone, and more text has now come. Its vertices
        // are thrown away, the text it was read from goes to the pieces reader first, and the new
        // piece follows. Clearing taken makes this happen once.
        if (!taken.isEmpty()) {
            result.verts.clear();
            result.taken = false;
            pieces.add(QString::fromLatin1(taken));
            taken.clear();
        }
        pieces.add(piece);
    }
    // With a list taken, the pieces reader was given no text and has nothing to finish.
    if (taken.isEmpty())
        pieces.finish();
    return result;
}

} // namespace

// The lists read ahead of the reader, from the file's bytes in memory or
// from the file itself in steps, are the lists the element texts read to;
// texts the reader delivers otherwise than they stand in the file (entities,
// comments, line ends) or that are short or not ASCII are read in place.
TEST(GeometryListParse, ListsReadAheadAreTheListsTheTextsReadTo)
{
    QRandomGenerator rng(5134);
    // The generator is captured by reference and moves on, so each call gives a new list. Equal
    // texts come from reusing a stored one, as with repeated.
    const auto list = [&rng](int n) {
        QList<Vert> verts;
        for (int i = 0; i < n; ++i) {
            Vert v(randomFloat(rng), randomFloat(rng));
            v.c0x = rng.bounded(2) ? 0.0f : randomFloat(rng);
            v.flag = rng.bounded(5) == 0 ? Vert::Smooth : 0;
            verts.append(v);
        }
        return geometrylist::encodeVertList(verts).toLatin1();
    };
    // Tries of 1 ms for a list the helper must find: enough for a helper a
    // loaded machine holds back for seconds.
    constexpr int kPatient = 20000;
    const QByteArray repeated = list(90);
    const QByteArray beforeComment = list(60);
    // readAhead is the expected outcome. Where no list can match, one try is enough, as waiting
    // longer would change nothing.
    struct Element { QByteArray xml; bool readAhead; int tries; };
    QList<Element> elements = {
        {list(120), true, kPatient},
        {"<!-- <VertList>" + list(80) + "</VertList> -->", false, 1}, // no element at all
        {repeated, true, kPatient},
        {list(100).replace(30, 1, "&#86;"), false, 1},
        {list(100).replace(40, 1, "\r\n"), false, 1},
        {list(100).replace(50, 1, "\xc3\xa9"), false, 1},
        {list(8), false, 1},
        {repeated, true, kPatient},
        // Its first piece is the text of the next list: taken, then read
        // here after all when the rest of the text comes.
        {beforeComment + "<!--c-->V9 9", false, kPatient},
        {beforeComment, false, 1}, // its list went to the element before
    };
    // Enough lists for the file to be read in several steps.
    for (int i = 0; i < 400; ++i)
        elements.append({list(150), true, kPatient});
    QByteArray file = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Root>\n";
    // The entry that is a comment goes into the file bare, without a Shape around it, so the XML
    // reader never reports a VertList for it.
    for (const Element &e : std::as_const(elements))
        file += e.xml.startsWith("<!--") ? e.xml + "\n" : "<Shape><VertList>" + e.xml + "</VertList></Shape>\n";
    file += "</Root>\n";
    // Guards the setup: at 2 MiB or less the file might not take several steps to read, and that
    // path would go untested unnoticed.
    ASSERT_GT(file.size(), 2 << 20);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("lists.vtrn2"));
    artlibrarybytes::writeFile(path, file);

    // The XML reader parses the bytes in memory in both runs; what changes is where the lookahead
    // gets its bytes, from the view or from the path.
    for (const bool fromFile : {false, true}) {
        VertListLookahead ahead(fromFile ? QByteArrayView() : QByteArrayView(file), fromFile ? path : QString());
        EXPECT_EQ(VertListLookahead::current(), &ahead);
        QXmlStreamReader reader(file);
        qsizetype index = 0;
        int taken = 0;
        while (!reader.atEnd()) {
            if (reader.readNext() != QXmlStreamReader::StartElement || reader.name() != QLatin1String("VertList"))
                continue;
            // Skips the entry that is a comment, to keep the index in step with the elements the
            // reader reports.
            while (index < elements.size() && elements[index].xml.startsWith("<!--"))
                ++index;
            ASSERT_LT(index, elements.size());
            const Element &e = elements[index++];
            const LookaheadRead got = readElement(reader, ahead, e.tries);
            QList<Vert> whole;
            QString text = QString::fromUtf8(e.xml);
            // Repeats by hand what the XML reader does to the text: the entity becomes V, the
            // comment vanishes and the line end becomes a single newline.
            text.replace(QStringLiteral("&#86;"), QStringLiteral("V")).replace(QStringLiteral("<!--c-->"), QString());
            text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
            parseVertList(QStringView(text), whole);
            EXPECT_TRUE(sameVerts(got.verts, whole)) << "element " << index - 1 << (fromFile ? " from the file" : "");
            EXPECT_EQ(got.taken, e.readAhead) << "element " << index - 1 << (fromFile ? " from the file" : "");
            taken += got.taken ? 1 : 0;
        }
        EXPECT_FALSE(reader.hasError());
        EXPECT_EQ(index, elements.size());
        // Three of the special entries, the first list and the two repeated ones, plus the 400
        // added in the loop.
        EXPECT_EQ(taken, 403);
    }
    // Each lookahead ended with its pass of the loop, and must have withdrawn itself as the
    // current one.
    EXPECT_EQ(VertListLookahead::current(), nullptr);
}

namespace {

// A float of the kinds the writer meets: every bit pattern, drawing
// coordinates, small values and values next to a halfway point.
double sweepValue(std::mt19937_64 &rng)
{
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    switch (rng() % 6) {
    case 0: {
        const float f = std::bit_cast<float>(uint32_t(rng()));
        // NaN and infinity are replaced, as they would print as words and not as numbers.
        return std::isfinite(f) ? double(f) : 0.5;
    }
    case 1:
        return double(float((unit(rng) * 2.0 - 1.0) * 3000.0));
    case 2:
        return double(float(std::ldexp(unit(rng), -int(rng() % 40))));
    case 3: {
        // Halfway between two floats, where rounding twice could differ.
        const float f = float(std::ldexp(1.0 + unit(rng), int(rng() % 60) - 30));
        // nextafter steps one float upwards, since f is positive. The midpoint needs one bit more
        // than a float has, which a double holds exactly.
        return (double(f) + double(std::nextafter(f, 2.0f * f))) / 2.0;
    }
    case 4: // odd integers past 2^24 lie halfway between floats
        // For example, 2^24 + 1 = 16777217 lies midway between the floats 16777216 and 16777218.
        return double((uint64_t(1) << (24 + rng() % 4)) + (rng() % 100000) * 2 + 1);
    default:
        return (unit(rng) * 2.0 - 1.0) * std::pow(10.0, double(int(rng() % 12) - 4));
    }
}

std::string sweepNumber(std::mt19937_64 &rng)
{
    char text[64];
    const int kind = int(rng() % 8);
    if (kind == 7) {
        // A plain run of digits and at most one point, up to 17 units.
        std::string s = rng() % 3 ? "" : "-";
        const int digits = int(rng() % 17);
        // Runs from -1 to digits: -1 means no point, 0 puts it first, and digits puts it after the
        // last digit, which is added below the loop.
        const int point = int(rng() % (digits + 2)) - 1;
        for (int i = 0; i < digits; ++i) {
            if (i == point)
                s += '.';
            // The first digit is forced to 0 about half the time, to get leading zeros.
            s += char('0' + (i == 0 && rng() % 2 ? 0 : rng() % 10));
        }
        // With no digits the result can be empty, a lone sign or a lone point, all of which the
        // readers must agree on.
        if (point == digits || (digits == 0 && rng() % 2))
            s += '.';
        return s;
    }
    static const char *const formats[] = {"%.8g", "%.8g", "%.8g", "%.6g", "%.9g", "%.12g", "%.15g"};
    // Kinds 0 to 6 match the seven formats; kind 7 has returned above and would index past the
    // end.
    std::snprintf(text, sizeof text, formats[kind], sweepValue(rng));
    return text;
}

} // namespace

// The numbers of a vertex list read to the very bits the plain reader gives,
// over a million texts in the writer's forms and near them, each number
// followed by what the writer puts after it.
TEST(GeometryListParse, WriterNumbersReadAsThePlainReaderReadsThem)
{
    std::mt19937_64 rng(51320);
    static const char *const after[] = {"c0x", "c0y", "c1x", "c1y", "S", "P", "T", " "};
    for (int batch = 0; batch < 2500; ++batch) {
        std::string text;
        std::vector<std::string> numbers;
        // 2500 batches of 200 vertices with two numbers each make a million, and about every
        // fourth vertex adds one more.
        for (int v = 0; v < 200; ++v) {
            numbers.push_back(sweepNumber(rng));
            numbers.push_back(sweepNumber(rng));
            text += 'V' + numbers[numbers.size() - 2] + ' ' + numbers.back();
            if (rng() % 4 == 0) {
                numbers.push_back(sweepNumber(rng));
                text += after[rng() % std::size(after)] + numbers.back();
            }
        }
        const QByteArrayView bytes(text.data(), qsizetype(text.size()));
        const QString units = QString::fromLatin1(bytes);
        QList<Vert> expected, fromBytes, fromUnits;
        // None of these numbers comes near 31 characters, so no list may be cut and a false return
        // is a failure.
        ASSERT_TRUE(plain::parseVertList(bytes, expected));
        ASSERT_TRUE(parseVertList(bytes, fromBytes));
        ASSERT_TRUE(parseVertList(QStringView(units), fromUnits));
        if (!sameVerts(fromBytes, expected) || !sameVerts(fromUnits, expected)) {
            for (qsizetype i = 0; i < expected.size(); ++i) {
                // The index checks keep a list that came out too short from being read past its
                // end.
                const bool bytesAgree = i < fromBytes.size() && sameVerts({fromBytes[i]}, {expected[i]});
                const bool unitsAgree = i < fromUnits.size() && sameVerts({fromUnits[i]}, {expected[i]});
                ASSERT_TRUE(bytesAgree && unitsAgree) << "vertex " << i << " of " << text;
            }
            // Reached when all expected vertices agree, which means that one of the lists has
            // extra vertices at its end.
            FAIL() << text;
        }
    }
}
