// The DXF reader: line ends, blanks, the section order, units and extents,
// layer and entity colours, joining by layer and the device mirror.

#include "tests/io/dxf/dxftestsupport.h"

#include "app/core/debuglog.h"
#include "io/importcolormap.h"
#include "io/translatoralert.h"

namespace {

using P = std::pair<int, QByteArray>;

// Builds one open two-vertex LWPOLYLINE record, with flag 70 at 0 so that no closing segment is
// drawn. A negative color writes no group 62 at all; 0 can't stand for "none", because the colour
// test passes it as a value of its own.
DxfPairs lw(double x0, double y0, double x1, double y1, const QByteArray &layer = "0",
            int color = -1)
{
    DxfPairs p{{0, "LWPOLYLINE"}, {8, layer}};
    if (color >= 0)
        p << P{62, QByteArray::number(color)};
    p << P{90, "2"} << P{70, "0"} << P{10, QByteArray::number(x0)} << P{20, QByteArray::number(y0)}
      << P{10, QByteArray::number(x1)} << P{20, QByteArray::number(y1)};
    return p;
}

class DxfReaderTest : public DxfTest
{
protected:
    // Reads the first child of the last import. With nothing imported it gives -1, which no
    // expected length here can match, so a comparison fails instead of dereferencing null.
    float firstPathLength()
    {
        Shape *s = child(0);
        return s ? float(s->toPath()->length(&Matrix2::identity)) : -1.0f;
    }
};

TEST_F(DxfReaderTest, LineEndsAndBlanks)
{
    // From (0, 0) to (3, 4) the path is 5 long, the length checked for each variant that imports.
    // The cases replace on copies, since QByteArray::replace changes its object in place and lf is
    // used again.
    const QByteArray lf = dxfDrawing(lw(0, 0, 3, 4));
    struct Case
    {
        const char *name;
        QByteArray bytes;
        bool imports;
    } cases[] = {
        {"LF", lf, true},
        {"CR LF", QByteArray(lf).replace("\n", "\r\n"), true},
        {"LF CR", QByteArray(lf).replace("\n", "\n\r"), true},
        {"CR", QByteArray(lf).replace("\n", "\r"), true},
        // Two ends make an empty line after each line: nothing is found.
        {"CR CR", QByteArray(lf).replace("\n", "\r\r"), false},
        {"LF LF", QByteArray(lf).replace("\n", "\n\n"), false},
        {"blanks before, blanks after",
         QByteArray(lf).replace("LWPOLYLINE\n", " \t LWPOLYLINE \t\n"), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Shape *s = import(c.bytes);
        // The assertion ends the test on a mismatch, so the length below is read only from an
        // import that gave a shape.
        ASSERT_EQ(s != nullptr, c.imports);
        if (c.imports) {
            EXPECT_NEAR(firstPathLength(), 5.0f, 1e-4);
        }
    }
}

TEST_F(DxfReaderTest, LastLineWithoutLineEndCountsAsMissing)
{
    QByteArray bytes = dxfDrawing(lw(0, 0, 1, 0));
    bytes.chop(1);
    // The EOF value is gone, the section's end was read before it.
    EXPECT_NE(import(bytes), nullptr);
    // The 9 covers the eight letters of ENTITIES and their LF, so the section's name is complete
    // but no entity follows and the result is null.
    EXPECT_EQ(import(bytes.left(bytes.indexOf("ENTITIES") + 9)), nullptr);
}

TEST_F(DxfReaderTest, UnitsFromPreferenceAndHeader)
{
    // $INSUNITS wins when detection is on and its value is known: preference 0 with header 1 gives
    // 25.4. With detection off the same header is ignored and the length stays 1.0 per unit.
    // Header values 0, 3 and 9, or no header at all, fall back to the preference, so 4 gives 25.4.
    struct Case
    {
        int dxfUnits;
        bool autoDetect;
        int insUnits; // -1: none
        float length; // millimetres per unit
    } cases[] = {
        {0, true, 1, 25.4f},      {0, false, 1, 1.0f},      {0, true, 2, 304.8f},
        {0, true, 4, 1.0f},       {0, true, 5, 10.0f},      {0, true, 6, 1000.0f},
        {0, true, 7, 1000000.0f}, {0, true, 8, 0.0000254f}, {4, true, 0, 25.4f},
        {4, true, 3, 25.4f},      {4, true, 9, 25.4f},      {1, true, -1, 10.0f},
        {2, true, -1, 1000.0f},   {3, true, -1, 0.001f},    {5, true, -1, 304.8f},
        {6, true, -1, 1000000.0f}, {7, true, -1, 1.0f},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.dxfUnits << " " << c.autoDetect << " " << c.insUnits);
        prefs.dxfUnits = c.dxfUnits;
        prefs.dxfAutoDetectUnits = c.autoDetect;
        // Left empty for -1, which makes dxfDrawing write no HEADER section.
        DxfPairs header;
        if (c.insUnits >= 0)
            header << P{9, "$INSUNITS"} << P{70, QByteArray::number(c.insUnits)};
        ASSERT_NE(import(dxfDrawing(lw(0, 0, 1000, 0), {}, header)), nullptr);
        // The tolerance grows with the expected length, as that runs from 0.0254 to 1e9 over the
        // cases; a fixed one could not fit both ends.
        EXPECT_NEAR(firstPathLength(), 1000 * c.length, 1000 * c.length * 1e-5);
    }
}

TEST_F(DxfReaderTest, ExtentsAreSubtractedWhenSane)
{
    // Imports the same line from (100, 50) each time, so the returned start point shows whether
    // $EXTMIN was subtracted: (0, 0) if it was, (100, 50) if not.
    const auto firstPoint = [this](const DxfPairs &header) {
        import(dxfDrawing(lw(100, 50, 110, 50), {}, header));
        const PathShape *p = child(0)->toPath();
        return p->vertexPoint(0);
    };
    const DxfPairs sane{{9, "$EXTMIN"}, {10, "100"}, {20, "50"}, {9, "$EXTMAX"}, {10, "200"},
                        {20, "80"}};
    EXPECT_EQ(firstPoint(sane), Point2(0, 0));
    // The maximum x of 20 lies below the minimum of 100, so the extents are ignored as a whole, y
    // included.
    const DxfPairs reversed{{9, "$EXTMIN"}, {10, "100"}, {20, "50"}, {9, "$EXTMAX"}, {10, "20"},
                            {20, "80"}};
    EXPECT_EQ(firstPoint(reversed), Point2(100, 50));
    // The y extent is 100000051 - 50 = 100000001, just over 1e8, and again neither axis is
    // shifted.
    const DxfPairs huge{{9, "$EXTMIN"}, {10, "100"}, {20, "50"}, {9, "$EXTMAX"}, {10, "200"},
                        {20, "100000051"}};
    EXPECT_EQ(firstPoint(huge), Point2(100, 50));

    // The header is found from the start, after the entities too.
    QByteArray entitiesFirst = dxfDrawing(lw(100, 50, 110, 50));
    // EOF has to go before another section is appended, or the HEADER would stand behind the end
    // of the file. The literal matches dxfText's output, with the code padded to three characters.
    entitiesFirst.chop(QByteArray("  0\nEOF\n").size());
    entitiesFirst += dxfText(DxfPairs{{0, "SECTION"}, {2, "HEADER"}} + sane
                             + DxfPairs{{0, "ENDSEC"}, {0, "EOF"}});
    import(entitiesFirst);
    EXPECT_EQ(child(0)->toPath()->vertexPoint(0), Point2(0, 0));
}

TEST_F(DxfReaderTest, LayerAndEntityColours)
{
    const DxfPairs tables{
        {0, "TABLE"}, {2, "LAYER"},
        {0, "LAYER"}, {2, "RED"},   {62, "1"},   {70, "0"},
        {0, "LAYER"}, {2, "OFF"},   {62, "-3"},
        {0, "LAYER"}, {2, "TRUE"},  {62, "5"},   {420, "1193046"}, // 0x123456
        {0, "LAYER"}, {2, "WIDE"},  {62, "300"},
        {0, "ENDTAB"},
    };
    // Must exist before the import, whose log lines it collects.
    DebugCapture debug;
    import(dxfDrawing(lw(0, 0, 1, 0, "RED"), tables));
    EXPECT_TRUE(debug.lines().contains("layer color > 255"));
    // WIDE counts too: its colour number 300 is reported and leaves the colour invalid, but the
    // layer is still kept.
    ASSERT_EQ(dxf->layers.size(), 4);
    EXPECT_EQ(dxf->layers["RED"].color, QColor(255, 0, 0));
    EXPECT_FALSE(dxf->layers["OFF"].on);
    // A negative group 62 carries two facts: -3 turns the layer off and leaves 3, green, as its
    // number.
    EXPECT_EQ(dxf->layers["OFF"].colorNumber, 3);
    EXPECT_EQ(dxf->layers["OFF"].color, QColor(0, 255, 0));
    // The true colour in group 420 takes precedence over the 5 in group 62.
    EXPECT_EQ(dxf->layers["TRUE"].color, QColor(0x12, 0x34, 0x56));
    EXPECT_FALSE(dxf->layers["WIDE"].color.isValid());

    struct Case
    {
        const char *name;
        DxfPairs entities;
        // 0 means that the import gives null rather than an empty group, and colour is then
        // unused. In the last case the count of 1 is the polyline alone, as the LINE before it is
        // hidden.
        int shapes;
        QColor colour; // of the first shape's colour group
    } cases[] = {
        {"by layer", lw(0, 0, 1, 0, "RED"), 1, QColor(255, 0, 0)},
        {"7 is black", lw(0, 0, 1, 0, "RED", 7), 1, QColor(0, 0, 0)},
        {"256 keeps the layer's", lw(0, 0, 1, 0, "RED", 256), 1, QColor(255, 0, 0)},
        {"above 256 keeps it too", lw(0, 0, 1, 0, "RED", 300), 1, QColor(255, 0, 0)},
        {"0 is black", lw(0, 0, 1, 0, "RED", 0), 1, QColor(0, 0, 0)},
        {"a layer that is off", lw(0, 0, 1, 0, "OFF"), 0, QColor()},
        {"unknown layer keeps the one before",
         lw(0, 0, 1, 0, "RED") + lw(0, 0, 2, 0, "NOPE"), 2, QColor(255, 0, 0)},
        {"60 after 8 hides", DxfPairs{{0, "LINE"}, {8, "RED"}, {60, "1"}, {10, "0"}, {20, "0"},
                                      {11, "1"}, {21, "1"}} + lw(0, 0, 1, 0, "RED"),
         1, QColor(255, 0, 0)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Shape *s = import(dxfDrawing(c.entities, tables));
        if (c.shapes == 0) {
            EXPECT_EQ(s, nullptr);
            continue;
        }
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(group()->childCount(), c.shapes);
        ASSERT_FALSE(dxf->colorMap.groups.isEmpty());
        const ImportColorGroup &g = dxf->colorMap.groups.first();
        EXPECT_EQ(QColor(g.red, g.green, g.blue), c.colour);
        // Every colour of the file has its own layer.
        EXPECT_NE(child(0)->layer, nullptr);
    }
}

TEST_F(DxfReaderTest, NothingDrawableGivesNull)
{
    // Both records are well formed, yet neither gives a shape.
    EXPECT_EQ(import(dxfDrawing({{0, "POINT"}, {10, "1"}, {20, "2"}, {0, "HATCH"}, {8, "0"}})),
              nullptr);
    EXPECT_EQ(import(QByteArray("  0\nSECTION\n  2\nHEADER\n  0\nENDSEC\n  0\nEOF\n")), nullptr);
    EXPECT_EQ(import(QByteArray()), nullptr);
    DebugCapture debug;
    debugLogFlag = true;
    import(dxfDrawing({{0, "POINT"}, {10, "1"}, {20, "2"}}));
    // The flag is global, so it is switched off again for whatever runs next.
    debugLogFlag = false;
    EXPECT_TRUE(debug.lines().filter("Unhandled entity:").size() == 1);
}

TEST_F(DxfReaderTest, AFileCutShortKeepsWhatCameBeforeAndSaysSo)
{
    QStringList alerts;
    setTranslatorAlertHook([&alerts](const QString &title, const QString &) { alerts.append(title); });
    // Like DxfTest::import but without setting quiet, so that alerts reach the hook. The old
    // result is released before its translator is replaced, the same order as in TearDown.
    const auto importLoud = [this](const QByteArray &bytes) {
        result.reset();
        dxf = std::make_unique<DXFTranslator>();
        result.reset(dxf->importFile(bytes.constData(), bytes.size()));
        return result.get();
    };
    const QByteArray whole = dxfDrawing(lw(0, 0, 3, 4) + lw(10, 0, 10, 5));
    ASSERT_NE(importLoud(whole), nullptr);
    EXPECT_EQ(group()->childCount(), 2);
    EXPECT_TRUE(alerts.isEmpty());

    // Cut after the second polyline, before the section's end: both kept.
    const qsizetype end = whole.indexOf("ENDSEC", whole.indexOf("ENTITIES"));
    // The 4 bytes before ENDSEC are its code line, two blanks, 0 and LF. Without them the data
    // ends exactly after the last value of the second polyline.
    ASSERT_NE(importLoud(whole.left(end - 4)), nullptr);
    EXPECT_EQ(group()->childCount(), 2);
    EXPECT_NEAR(firstPathLength(), 5, 1e-5);
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_EQ(alerts[0], QStringLiteral("Incomplete DXF file"));

    // Cut inside the first entity: the message still comes.
    alerts.clear();
    // LWPOLYLINE and its LF take 11 bytes; the twelfth is the first blank of the next code line,
    // so the entity has a name but no data. Only the alert is checked, not the result.
    importLoud(whole.left(whole.indexOf("LWPOLYLINE") + 12));
    EXPECT_EQ(alerts.size(), 1);
    setTranslatorAlertHook({});
}

TEST_F(DxfReaderTest, OpenPathsJoinByLayerWithinAutoClose)
{
    // The fixture sets this to 0, which turns joining off. The gap from 10 to 10.005 is 0.005,
    // within 0.01, so the two lines become one path on the same layer but stay apart on A and B.
    prefs.dxfAutoClose = 0.01f;
    const DxfPairs tables{{0, "LAYER"}, {2, "A"}, {62, "1"}, {0, "LAYER"}, {2, "B"}, {62, "5"}};
    import(dxfDrawing(lw(0, 0, 10, 0, "A") + lw(10.005, 0, 20, 0, "A"), tables));
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(group()->childCount(), 1);
    import(dxfDrawing(lw(0, 0, 10, 0, "A") + lw(10.005, 0, 20, 0, "B"), tables));
    EXPECT_EQ(group()->childCount(), 2);
    // The same pair on one layer now stays as two paths, so the joining above came from the
    // tolerance.
    prefs.dxfAutoClose = 0.0f;
    import(dxfDrawing(lw(0, 0, 10, 0, "A") + lw(10.005, 0, 20, 0, "A"), tables));
    EXPECT_EQ(group()->childCount(), 2);
}

TEST_F(DxfReaderTest, DeviceMirrorOnTheResultGroup)
{
    prefs.mirrorY = true;
    import(dxfDrawing(lw(0, 0, 1, 0)));
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->transform.a, 1.0f);
    // Mirroring Y negates only d of the group's transform; a stays 1.
    EXPECT_EQ(result->transform.d, -1.0f);
    // Preferences last from one import to the next within a test, so Y is cleared first; otherwise
    // d would still be -1 below.
    prefs.mirrorY = false;
    prefs.mirrorX = true;
    import(dxfDrawing(lw(0, 0, 1, 0)));
    EXPECT_EQ(result->transform.a, -1.0f);
    EXPECT_EQ(result->transform.d, 1.0f);
}

} // namespace
