/*
 * Checks how a barcode shape turns its settings into an outline. A test sets symbology, content
 * and width, then calls toPath, which evaluates the text, builds the path, works out halfHeight
 * and clears PathStale; until something marks it stale again, the same path comes back. A payload
 * that cannot be encoded gives a cross in place of the symbol and a message in renderError. Width
 * is the input throughout, and height follows from the symbol.
 */
#include "model/shapes/barcodeshape.h"

#include "model/layers/cutsetting.h"
#include "model/shapes/groupshape.h"
#include "model/shapes/shapelinks.h"
#include "model/shapes/textshape.h"
#include "model/shapes/variabletext.h"
#include "shapetestsupport.h"

#include <QDate>

#include <cmath>

namespace {

// Variable text reads one state shared by the whole process, so the fixture saves the current
// number and the rows and puts them back. The member initialisers copy them while the fixture is
// constructed, which is before a test body can change them; gtest constructs a new fixture for
// each test.
class BarCodeShapeTest : public ShapeTest
{
protected:
    void TearDown() override
    {
        variableText().current = savedCurrent;
        variableText().rows = savedRows;
        ShapeTest::TearDown();
    }
    int32_t savedCurrent = variableText().current;
    QList<QStringList> savedRows = variableText().rows;
};

// Builds the path and expects the cross: two primitives in a square centred on the origin. The
// argument is half the width that was set, so setSize(Point2(30, 5)) goes with 15 and a box from
// -15 to 15. A failed ASSERT returns from this helper only, and the calling test carries on.
void expectCross(BarCodeShape &b, float half)
{
    PathShape *p = b.toPath();
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->prims.size(), 2);
    // Has to come after toPath, which replaces the height that was set with the width.
    EXPECT_EQ(b.halfHeight, b.halfWidth);
    const Rect2 r = p->bounds();
    EXPECT_NEAR(r.x, -half, 1e-4);
    EXPECT_NEAR(r.y, -half, 1e-4);
    EXPECT_NEAR(r.width, 2 * half, 1e-4);
    EXPECT_NEAR(r.height, 2 * half, 1e-4);
}

// Looks at the vertices themselves and not at the bounds, because a NaN can vanish in the
// comparisons that build a box.
bool allFinite(const PathShape &p)
{
    for (const Vert &v : p.verts.data())
        if (!std::isfinite(v.x) || !std::isfinite(v.y))
            return false;
    return true;
}

} // namespace

TEST_F(BarCodeShapeTest, NewBarcodeIsAnEmptyQrCode)
{
    BarCodeShape b;
    EXPECT_EQ(b.type(), ShapeType::BarCode);
    EXPECT_EQ(b.symbology, 58);
    // The constructor leaves -1 here, while choosing 58 through setBarcodeType gives 1, so a new
    // shape differs from one whose type was picked.
    EXPECT_EQ(b.option1, -1);
    EXPECT_EQ(b.option2, 0);
    EXPECT_EQ(b.option3, 0);
    EXPECT_EQ(b.showText, 1);
    EXPECT_EQ(b.inputMode, 0);
    EXPECT_TRUE(b.content.isEmpty());
    EXPECT_EQ(b.generatedPath, nullptr);
    EXPECT_TRUE(b.isClosed());
    EXPECT_TRUE(b.isFillable());
    EXPECT_FALSE(b.hasVectorPath());
    // One name for each code from 0 to 31; the lookups below take both ends and two from the
    // middle.
    ASSERT_EQ(b.controlCharNames.size(), 32);
    EXPECT_EQ(b.controlCharNames.value("<NUL>"), QChar(0));
    EXPECT_EQ(b.controlCharNames.value("<CR>"), QChar(0x0D));
    EXPECT_EQ(b.controlCharNames.value("<DC4>"), QChar(0x14));
    EXPECT_EQ(b.controlCharNames.value("<US>"), QChar(0x1F));
}

TEST_F(BarCodeShapeTest, ChoosingASymbologyResetsTheOptions)
{
    struct Case { int symbology, o1, o2, o3; };
    const Case cases[] = {
        {71, 0, 0, 100}, {13, 0, 7, 0}, {34, 0, 9, 0}, {58, 1, 0, 0}, {55, 0, 0, 0}, {256, 0, 0, 0},
    };
    for (const Case &c : cases) {
        BarCodeShape b;
        // No case expects 55 as an option value, so a zero found afterwards was really written by
        // setBarcodeType.
        b.option1 = b.option2 = b.option3 = 55;
        // A new shape may already be stale. Clearing the flag first proves that the setter raises
        // it.
        b.flags.setCache(ShapeFlags::PathStale, false);
        b.setBarcodeType(c.symbology);
        EXPECT_EQ(b.symbology, c.symbology);
        EXPECT_EQ(b.option1, c.o1) << c.symbology;
        EXPECT_EQ(b.option2, c.o2) << c.symbology;
        EXPECT_EQ(b.option3, c.o3) << c.symbology;
        EXPECT_TRUE(b.flags.hasCache(ShapeFlags::PathStale));
    }
    // 260 has no entry in the type table, so there are no defaults to apply: the number is stored,
    // option1 keeps its initial -1 and option2 keeps the 5 set here.
    BarCodeShape unknown;
    unknown.option2 = 5;
    unknown.setBarcodeType(260);
    EXPECT_EQ(unknown.symbology, 260);
    EXPECT_EQ(unknown.option1, -1);
    EXPECT_EQ(unknown.option2, 5);
}

TEST_F(BarCodeShapeTest, ControlCharacterNames)
{
    struct Case { const char *content; int inputMode; bool process; QByteArray expected; };
    // Names are replaced in input modes 0 and 1 when processing is on; mode 2 or the switch turned
    // off passes them through as typed. Matching is case sensitive, and an unfinished name at the
    // end of the content is kept. The expected value with a NUL needs its explicit length of 2, or
    // the literal would end at the first byte.
    const Case cases[] = {
        {"A<CR>B", 0, true, QByteArray("A\rB")},
        {"A<CR>B", 1, true, QByteArray("A\rB")},
        {"A<CR>B", 2, true, QByteArray("A<CR>B")},
        {"A<CR>B", 0, false, QByteArray("A<CR>B")},
        {"<NUL><US>", 0, true, QByteArray("\0\x1f", 2)},
        {"<cr>", 0, true, QByteArray("<cr>")},
        // No name matches: copied once the token holds 6 characters.
        {"<ab>cd<GS>", 0, true, QByteArray("<ab>cd\x1d")},
        // The second < joins the first token, which swallows the name.
        {"<a<CR>x", 0, true, QByteArray("<a<CR>x")},
        {"x<ES", 0, true, QByteArray("x<ES")},
    };
    for (const Case &c : cases) {
        BarCodeShape b;
        b.content = c.content;
        b.inputMode = c.inputMode;
        b.processControlChars = c.process;
        EXPECT_EQ(b.evaluatedText(), c.expected) << c.content << " mode " << c.inputMode;
    }
}

TEST_F(BarCodeShapeTest, VariableTextAlwaysEvaluates)
{
    // Text shapes would show their patterns now; barcodes evaluate anyway.
    ASSERT_FALSE(variableTextEnabled);
    // Modes 2 and 3 add the shape's offset to this number: mode 3 prints the sum, mode 2 uses it
    // as a row index.
    variableText().current = 42;
    variableText().rows = {{"A", "", "C"}, {"D", "E"}};
    struct Case { int mode; int offset; const char *content; QString expected; };
    // In mode 3 an offset of 1 gives 42 + 1 = 43, with quoted text copied literally. In mode 2 an
    // offset of -42 selects row 0 and -41 row 1, where %1 is the second column and %% a plain
    // percent sign. Offset 0 asks for row 42, which does not exist, and gives empty text. Modes 0
    // and 4 return the content unchanged.
    const Case cases[] = {
        {3, 0, "0dddd", "0042"},
        {3, 1, "'SN-'dd", "SN-43"},
        {0, 0, "0dddd", "0dddd"},
        {2, -42, "%0|%1|%2", "A||C"},
        {2, -41, "%1%%", "E%"},
        {2, 0, "%0", ""},
        {1, 0, "'at 'yyyy", "at " + QString::number(QDate::currentDate().year())},
        {4, 0, "D", "D"},
    };
    for (const Case &c : cases) {
        BarCodeShape b;
        b.content = c.content;
        b.variableMode = c.mode;
        b.variableOffset = c.offset;
        EXPECT_EQ(QString::fromUtf8(b.evaluatedText()), c.expected) << c.mode << " " << c.content;
    }
}

TEST_F(BarCodeShapeTest, QrCodeFortyMillimetresWideIsASquare)
{
    BarCodeShape b;
    b.content = "abc";
    // The height of 10 is dropped: a QR code is square, so half of 40 applies to both directions.
    b.setSize(Point2(40, 10));
    PathShape *p = b.toPath();
    ASSERT_NE(p, nullptr);
    EXPECT_FALSE(b.flags.hasCache(ShapeFlags::PathStale));
    EXPECT_TRUE(b.renderError.isEmpty());
    EXPECT_FLOAT_EQ(b.halfWidth, 20);
    EXPECT_FLOAT_EQ(b.halfHeight, 20);
    const Rect2 r = p->bounds();
    EXPECT_NEAR(r.x, -20, 1e-4);
    EXPECT_NEAR(r.y, -20, 1e-4);
    EXPECT_NEAR(r.width, 40, 1e-4);
    EXPECT_NEAR(r.height, 40, 1e-4);
    // The shape has no transform and no parent, so its box equals that of the generated path.
    EXPECT_EQ(b.bounds(), r);
    EXPECT_EQ(b.hullBoundsRect, r);
    EXPECT_TRUE(p->isAllLines());
    EXPECT_TRUE(p->isClosed());
    // Each filled rectangle is four lines, so this asks for more than twenty of them and rules out
    // the cross with its two primitives.
    EXPECT_GT(p->prims.size(), 4 * 20);
    // Same path until something changes.
    EXPECT_EQ(b.toPath(), p);
}

TEST_F(BarCodeShapeTest, OnlyTheWidthSurvivesAResize)
{
    BarCodeShape b;
    b.setBarcodeType(20);
    b.content = "12345";
    b.setSize(Point2(30, 100));
    // Called for its side effect: halfHeight still reflects the 100 from setSize until the path is
    // built.
    b.toPath();
    const float ratio = b.halfWidth / b.halfHeight;
    EXPECT_GT(ratio, 1.0f);
    // A very different height goes in, yet the ratio must come out as before. Width 60 gives
    // halfWidth 30, and the height scales along with it.
    b.setSize(Point2(60, 1));
    b.toPath();
    EXPECT_FLOAT_EQ(b.halfWidth, 30);
    EXPECT_NEAR(b.halfWidth / b.halfHeight, ratio, 1e-4);
    EXPECT_NEAR(b.generatedPath->bounds().width, 60, 1e-3);
}

TEST_F(BarCodeShapeTest, HumanReadableTextIsScaledWithTheBars)
{
    // Results are copied into the reference arguments because the shape, and the path read through
    // it, end with each call.
    auto build = [](uint8_t show, float &halfHeight, qsizetype &cubicFree, qsizetype &verts) {
        BarCodeShape b;
        b.setBarcodeType(20);
        b.content = "12345";
        b.showText = show;
        b.setSize(Point2(40, 0));
        PathShape *p = b.toPath();
        halfHeight = b.halfHeight;
        // Stores 1 when the path has lines only. The check below wants that with the digits
        // present too, so their curves must have been flattened.
        cubicFree = p->isAllLines();
        verts = p->verts.size();
        EXPECT_NEAR(p->bounds().width, 40, 1e-3);
    };
    float withText = 0, without = 0;
    qsizetype linesA = 0, linesB = 0, vertsA = 0, vertsB = 0;
    build(1, withText, linesA, vertsA);
    build(0, without, linesB, vertsB);
    EXPECT_TRUE(linesA && linesB);
    // The digits sit under the bars: taller, and many more points.
    EXPECT_GT(withText, without);
    EXPECT_GT(vertsA, vertsB + 50);
}

TEST_F(BarCodeShapeTest, RejectedPayloadsShowTheCross)
{
    struct Case { int symbology; const char *content; const char *error; };
    // The messages come from different stages: the encoder rejects letters in an EAN, 260 lies
    // outside the known symbologies, and markers parse their content as a number before checking
    // it against the family, where 256 accepts 29 but not 30. An empty marker text is no number,
    // and 261 is listed as a type but has no marker family to draw from.
    const Case cases[] = {
        {13, "12x", "Invalid character in data (digits and \"+\" only)"},
        {260, "1", "Symbology out of range"},
        {256, "x1", "Invalid Number"},
        {256, "30", "Invalid Tag ID"},
        {256, "-1", "Invalid Tag ID"},
        {256, "", "Invalid Number"},
        {261, "1", "Marker family not available"},
    };
    for (const Case &c : cases) {
        BarCodeShape b;
        b.setBarcodeType(c.symbology);
        b.content = c.content;
        b.setSize(Point2(30, 5));
        expectCross(b, 15);
        EXPECT_EQ(b.renderError, c.error) << c.symbology << " " << c.content;
        EXPECT_FALSE(b.renderError.contains("Error")) << c.symbology;
    }
}

TEST_F(BarCodeShapeTest, HugeOrOddPayloadsGiveAnErrorNotACrash)
{
    // A QByteArray carries its own length, so the three NUL bytes arrive as a payload of 3 and not
    // as an empty string.
    struct Case { int symbology; QByteArray content; };
    // The first three payloads are far above the lengths listed for their types, such as 20000
    // against 4000 for QR; the last is short but holds no digits.
    const Case cases[] = {
        {58, QByteArray(20000, 'A')},
        {20, QByteArray(100000, '9')},
        {71, QByteArray(5000, '\xff')},
        {13, QByteArray("\0\0\0", 3)},
    };
    for (const Case &c : cases) {
        BarCodeShape b;
        b.setBarcodeType(c.symbology);
        b.content = c.content;
        b.setSize(Point2(20, 20));
        expectCross(b, 10);
        EXPECT_FALSE(b.renderError.isEmpty()) << c.symbology;
    }
    // Invalid UTF-8 in Unicode mode is zint's to reject.
    BarCodeShape u;
    u.inputMode = 1;
    // 0xC3 opens a two-byte sequence, and 0x28 cannot continue one. The test accepts a symbol or a
    // cross, as long as a path exists and its coordinates are finite.
    u.content = QByteArray("\xc3\x28", 2);
    u.setSize(Point2(20, 20));
    ASSERT_NE(u.toPath(), nullptr);
    EXPECT_TRUE(allFinite(*u.generatedPath));
}

TEST_F(BarCodeShapeTest, ZeroWidthStaysFinite)
{
    // No size is set on either shape, so the width is zero when the path is scaled to it.
    BarCodeShape bad;
    bad.setBarcodeType(13);
    bad.content = "x";
    PathShape *p = bad.toPath();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(bad.halfHeight, 0.0f);
    EXPECT_TRUE(allFinite(*p));

    BarCodeShape good;
    good.content = "abc";
    p = good.toPath();
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(std::isfinite(good.halfHeight));
    EXPECT_TRUE(allFinite(*p));
}

TEST_F(BarCodeShapeTest, AnErrorStaysUntilTheNextOne)
{
    BarCodeShape b;
    b.setBarcodeType(13);
    b.content = "x";
    b.setSize(Point2(10, 10));
    b.toPath();
    const QString first = b.renderError;
    ASSERT_FALSE(first.isEmpty());
    b.content = "123456789012";
    // Setting the same size again after the new content makes toPath build anew instead of
    // returning the cached cross.
    b.setSize(Point2(10, 10));
    EXPECT_GT(b.toPath()->prims.size(), 2);
    // A successful build does not clear the old message, so renderError alone cannot tell whether
    // the latest build worked.
    EXPECT_EQ(b.renderError, first);
}

TEST_F(BarCodeShapeTest, EmptyContentIsEncodedAsOneBlank)
{
    BarCodeShape b;
    b.setSize(Point2(10, 10));
    // More than two primitives means a real symbol and not the cross.
    EXPECT_GT(b.toPath()->prims.size(), 2);
    EXPECT_TRUE(b.renderError.isEmpty());
}

TEST_F(BarCodeShapeTest, MarkerIsASquareWithItsBorder)
{
    BarCodeShape b;
    b.setBarcodeType(262);
    b.content = "999";
    // The marker has 7 cells and a border cell on each side, 9 in all, so each is 3 wide at a
    // width of 27. The height of 0 is replaced by the width.
    b.setSize(Point2(27, 0));
    PathShape *p = b.toPath();
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(b.renderError.isEmpty());
    EXPECT_FLOAT_EQ(b.halfHeight, 13.5f);
    EXPECT_NEAR(p->bounds().width, 27, 1e-4);
    EXPECT_NEAR(p->bounds().height, 27, 1e-4);
}

TEST_F(BarCodeShapeTest, PlacedAndGroupedBarcodesReportWorldBounds)
{
    GroupShape g;
    g.transform = Matrix2::fromTranslation(Point2(100, 0));
    // Allocated with new because the group takes the child over; the test does not delete it.
    auto *b = new BarCodeShape;
    b->content = "abc";
    b->halfWidth = 5;
    b->transform = Matrix2::fromTranslation(Point2(0, 50));
    g.addChild(b, true);
    b->toPath();
    // The group's (100, 0) and the child's (0, 50) put the centre at (100, 50). With a half width
    // of 5 the box starts at (95, 45) and is 10 on each side.
    const Rect2 r = b->bounds();
    EXPECT_NEAR(r.x, 95, 1e-4);
    EXPECT_NEAR(r.y, 45, 1e-4);
    EXPECT_NEAR(r.width, 10, 1e-4);
    EXPECT_NEAR(r.height, 10, 1e-4);
    // Moving keeps the symbol; the box follows.
    b->translate(Point2(1, 0));
    EXPECT_FALSE(b->flags.hasCache(ShapeFlags::PathStale));
    EXPECT_NEAR(b->bounds().x, 96, 1e-4);
    PathShape *world = Shape::makeWorldPath(b, 0.05f, Matrix2::identity);
    EXPECT_NEAR(world->bounds().x, 96, 1e-3);
    EXPECT_NEAR(world->bounds().y, 45, 1e-3);
    // makeWorldPath hands over a new path, unlike toPath, whose result stays with the shape.
    delete world;
}

TEST_F(BarCodeShapeTest, CloneCopiesParametersNotResults)
{
    BarCodeShape b;
    b.setBarcodeType(13);
    b.content = "x";
    b.halfWidth = 4;
    b.variableMode = 3;
    b.variableOffset = 7;
    b.showText = 0;
    b.processControlChars = 1;
    b.inputMode = 1;
    // The failed build gives the source an error and a path, so the checks below can show that the
    // clone takes over neither. It does keep halfHeight, which was worked out here, and builds its
    // own path on request.
    b.toPath();
    ASSERT_FALSE(b.renderError.isEmpty());
    RecordingCloneObserver observer;
    BarCodeShape *c = b.clone(&observer);
    ASSERT_EQ(observer.copies.size(), 1);
    EXPECT_EQ(observer.copies.first(), c);
    EXPECT_EQ(observer.sources.first(), &b);
    EXPECT_EQ(c->symbology, 13);
    EXPECT_EQ(c->option2, 7);
    EXPECT_EQ(c->content, "x");
    EXPECT_EQ(c->halfWidth, 4);
    EXPECT_EQ(c->halfHeight, b.halfHeight);
    EXPECT_EQ(c->variableMode, 3);
    EXPECT_EQ(c->variableOffset, 7);
    EXPECT_EQ(c->showText, 0);
    EXPECT_EQ(c->processControlChars, 1);
    EXPECT_EQ(c->inputMode, 1);
    EXPECT_TRUE(c->renderError.isEmpty());
    EXPECT_EQ(c->generatedPath, nullptr);
    EXPECT_NE(c->toPath(), nullptr);
    delete c;
}

TEST_F(BarCodeShapeTest, OwnsItsLogoAndTheLogosLayer)
{
    // Deleting the shape must also free the logo and the layer hanging on it. The shape's own
    // layer is different: another test points it at a local variable.
    auto *b = new BarCodeShape;
    b->logo = new PathShape;
    b->logo->layer = new CutSetting;
    b->toPath();
    delete b; // AddressSanitizer finds a leak here otherwise
}

TEST_F(BarCodeShapeTest, SerialOffsetAdvanceMakesANewSymbol)
{
    GroupShape g;
    auto *b = new BarCodeShape;
    b->variableMode = 3;
    b->content = "dddd";
    g.addChild(b, true);
    // Clears PathStale, so the flag seen at the end comes from the advance. The new offset changes
    // the evaluated text, and the cached symbol would show the old number.
    b->toPath();
    advanceVariableTextOffset(&g, 5);
    EXPECT_EQ(b->variableOffset, 5);
    EXPECT_TRUE(b->flags.hasCache(ShapeFlags::PathStale));
}

TEST_F(BarCodeShapeTest, GeneratedPathTakesTheLayerAndOutputFields)
{
    // A local object, so neither the shape nor its generated path may delete the layer they point
    // to.
    CutSetting layer;
    BarCodeShape b;
    b.layer = &layer;
    b.cutOrder = 3;
    b.powerScale = 0.5f;
    b.content = "abc";
    b.halfWidth = 5;
    PathShape *p = b.toPath();
    EXPECT_EQ(p->layer, &layer);
    EXPECT_EQ(p->cutOrder, 3);
    EXPECT_EQ(p->powerScale, 0.5f);
    EXPECT_FALSE(p->flags.hasCache(ShapeFlags::PathStale));
}
