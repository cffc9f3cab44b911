// The focus test generator on small inputs, against positions, Z offsets,
// layers and label texts worked out by hand: on a 400 x 300 bed the row is
// centred on (200, 150); line i of n steps stands at x = 200 + 3i - 1.5n
// from y 140 to 160, its label anchored 0.75 mm beside it and 0.5 mm beyond
// its lower end (upper end with a mirrored Y).

#include "ui/dialogs/testpatterns/focustestpattern.h"

#include "model/shapes/pathshape.h"
#include "model/shapes/textshape.h"

#include <QLocale>

#include <gtest/gtest.h>

namespace {

FocusTestInputs inputs(float start, float end, int steps)
{
    FocusTestInputs in;
    in.startZ = start;
    in.endZ = end;
    in.steps = steps;
    in.centre = {200.0f, 150.0f};
    in.speed = 30.0f;
    in.minPower = 12.0f;
    in.maxPower = 40.0f;
    return in;
}

const PathShape &lineOf(const TestPattern &p, int i)
{
    return *dynamic_cast<const PathShape *>(p.shapes.at(size_t(2 * i)).get());
}

const TextShape &labelOf(const TestPattern &p, int i)
{
    return *dynamic_cast<const TextShape *>(p.shapes.at(size_t(2 * i + 1)).get());
}

QStringList labels(const TestPattern &p)
{
    QStringList out;
    for (size_t i = 1; i < p.shapes.size(); i += 2)
        out << dynamic_cast<const TextShape *>(p.shapes[i].get())->text;
    return out;
}

class FocusTestPattern : public ::testing::Test
{
protected:
    // Labels use the system locale's decimal point; these read with a full stop.
    void SetUp() override { QLocale::setDefault(QLocale::c()); }
    void TearDown() override { QLocale::setDefault(QLocale::system()); }
};

} // namespace

// Two steps from 0 to 10: three lines at x 197, 200 and 203, each 20 mm
// long on a line layer of its own (palette index and ordinal i, kind 1)
// with Z offset 0, -5 and -10 and the test's speed and powers.
TEST_F(FocusTestPattern, TwoStepsGiveThreeLinesAtStartMiddleAndEnd)
{
    const TestPattern p = buildFocusTest(inputs(0.0f, 10.0f, 2));
    ASSERT_EQ(p.shapes.size(), 6u);
    ASSERT_EQ(p.layers.size(), 3u);
    const float xs[] = {197.0f, 200.0f, 203.0f};
    const float offsets[] = {0.0f, -5.0f, -10.0f};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const PathShape &line = lineOf(p, i);
        ASSERT_EQ(line.verts.size(), 2);
        EXPECT_FLOAT_EQ(line.verts[0].x, xs[i]);
        EXPECT_FLOAT_EQ(line.verts[0].y, 140.0f);
        EXPECT_FLOAT_EQ(line.verts[1].x, xs[i]);
        EXPECT_FLOAT_EQ(line.verts[1].y, 160.0f);
        ASSERT_EQ(line.prims.size(), 1);
        const CutSetting &layer = *p.layers[size_t(i)];
        EXPECT_EQ(line.layer, &layer);
        EXPECT_EQ(labelOf(p, i).layer, &layer) << "without high power the label burns on the line's layer";
        const CutSubLayer &sub = layer.subLayer(0);
        EXPECT_EQ(sub.type, int(CutType_Line));
        EXPECT_FLOAT_EQ(sub.zOffset, offsets[i]);
        EXPECT_FLOAT_EQ(sub.speed, 30.0f);
        EXPECT_FLOAT_EQ(sub.minPower, 12.0f);
        EXPECT_FLOAT_EQ(sub.maxPower, 40.0f);
        EXPECT_FALSE(sub.perforate);
        ASSERT_NE(layer.paletteEntry, nullptr);
        EXPECT_EQ(layer.paletteEntry->index, i);
        EXPECT_EQ(layer.paletteEntry->kind, 1);
        EXPECT_EQ(layer.priority, i);
        // The label's anchor and its quarter turn (+X onto -Y).
        const TextShape &label = labelOf(p, i);
        const Matrix2 &m = label.transform;
        EXPECT_NEAR(m.e, xs[i] + 0.75f, 1e-5);
        EXPECT_NEAR(m.f, 139.5f, 1e-5);
        EXPECT_NEAR(m.a, 0.0f, 1e-6);
        EXPECT_NEAR(m.b, -1.0f, 1e-6);
        EXPECT_NEAR(m.c, 1.0f, 1e-6);
        EXPECT_EQ(label.alignH, 0);
        EXPECT_EQ(label.alignV, 1);
        EXPECT_EQ(label.bold, 0);
        EXPECT_EQ(label.italic, 0);
        EXPECT_EQ(label.weld, 0);
        EXPECT_TRUE(label.isShx());
        EXPECT_FLOAT_EQ(label.height, 1.75f) << "2.5 x 0.7 in millimetres";
    }
    EXPECT_EQ(labels(p), (QStringList{"0.0", "5.0", "10.0"}));
    // The bounds hold every line and label.
    EXPECT_LE(p.bounds.x, 197.0f);
    EXPECT_GE(p.bounds.x + p.bounds.width, 203.75f);
    EXPECT_GE(p.bounds.y + p.bounds.height, 160.0f);
    EXPECT_LT(p.bounds.y, 139.5f) << "the labels run down from their anchors";
}

// Labels: the full value whenever the whole millimetres change, else the
// point and the tenths (hundredths of an inch in inch modes); below zero the
// digits are those of the full value (-1.6 gives ".6").
TEST_F(FocusTestPattern, LabelsShortenWhileTheWholePartStays)
{
    struct Case
    {
        const char *name;
        float start, end;
        int steps, unitMode;
        QStringList labels;
    } cases[] = {
        {"rising by halves", 2.0f, 3.0f, 2, 0, {"2.0", ".5", "3.0"}},
        {"start equal to end at 0", 0.0f, 0.0f, 3, 0, {"0.0", ".0", ".0", ".0"}},
        {"falling", 10.0f, 0.0f, 2, 1, {"10.0", "5.0", "0.0"}},
        {"below zero", -1.5f, -1.7f, 2, 0, {"-1.5", ".6", ".7"}},
        {"inches", 2.54f, 3.81f, 1, 2, {"0.10", ".15"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FocusTestInputs in = inputs(c.start, c.end, c.steps);
        in.unitMode = c.unitMode;
        in.lengthFactor = c.unitMode >= 2 ? 1.0f / 25.4f : 1.0f;
        const TestPattern p = buildFocusTest(in);
        EXPECT_EQ(labels(p), c.labels);
        EXPECT_FLOAT_EQ(labelOf(p, 0).height, c.unitMode >= 2 ? 2.5f : 1.75f);
    }
}

// Start above end: Z falls from line to line, the lines still go left to
// right by index; equal start and end put every line at one Z.
TEST_F(FocusTestPattern, TheSeriesFollowsTheRangeAndTheRowStaysInPlace)
{
    const TestPattern falling = buildFocusTest(inputs(10.0f, 0.0f, 4));
    const TestPattern flat = buildFocusTest(inputs(3.0f, 3.0f, 4));
    ASSERT_EQ(falling.layers.size(), 5u);
    ASSERT_EQ(flat.layers.size(), 5u);
    for (int i = 0; i <= 4; ++i) {
        EXPECT_FLOAT_EQ(falling.layers[size_t(i)]->subLayer(0).zOffset, -(10.0f - 2.5f * float(i)));
        EXPECT_FLOAT_EQ(flat.layers[size_t(i)]->subLayer(0).zOffset, -3.0f);
        EXPECT_FLOAT_EQ(lineOf(falling, i).verts[0].x, 194.0f + 3.0f * float(i));
    }
}

// High-power mode: each label on a perforated copy of its line's layer,
// numbered n + i + 1, listed after its line's layer.
TEST_F(FocusTestPattern, HighPowerPutsTheLabelsOnPerforatedLayers)
{
    FocusTestInputs in = inputs(0.0f, 10.0f, 2);
    in.highPower = true;
    const TestPattern p = buildFocusTest(in);
    ASSERT_EQ(p.layers.size(), 6u);
    for (int i = 0; i <= 2; ++i) {
        SCOPED_TRACE(i);
        const CutSetting &line = *p.layers[size_t(2 * i)];
        const CutSetting &label = *p.layers[size_t(2 * i + 1)];
        EXPECT_EQ(lineOf(p, i).layer, &line);
        EXPECT_EQ(labelOf(p, i).layer, &label);
        EXPECT_EQ(line.paletteEntry->index, i);
        EXPECT_EQ(line.priority, i);
        EXPECT_FALSE(line.subLayer(0).perforate);
        ASSERT_NE(label.paletteEntry, line.paletteEntry);
        EXPECT_EQ(label.paletteEntry->index, 3 + i);
        EXPECT_EQ(label.paletteEntry->kind, 1);
        EXPECT_EQ(label.priority, 3 + i);
        EXPECT_TRUE(label.subLayer(0).perforate);
        EXPECT_FLOAT_EQ(label.subLayer(0).perfLen, 0.1f);
        EXPECT_FLOAT_EQ(label.subLayer(0).perfSkip, 0.1f);
        EXPECT_FLOAT_EQ(label.subLayer(0).zOffset, line.subLayer(0).zOffset);
        EXPECT_FLOAT_EQ(label.subLayer(0).speed, 30.0f);
    }
}

// The mirrored axes move the label's anchor and alignment.
TEST_F(FocusTestPattern, MirroredAxesMoveTheLabels)
{
    struct Case
    {
        bool mirrorX, mirrorY;
        float dx, y;
        int alignH;
    } cases[] = {
        {false, false, 0.75f, 139.5f, 0},
        {true, false, 0.75f, 139.5f, 2},
        {false, true, -0.75f, 160.5f, 2},
        {true, true, -0.75f, 160.5f, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.mirrorX << c.mirrorY);
        FocusTestInputs in = inputs(0.0f, 10.0f, 2);
        in.mirrorX = c.mirrorX;
        in.mirrorY = c.mirrorY;
        const TestPattern p = buildFocusTest(in);
        const TextShape &label = labelOf(p, 2);
        EXPECT_NEAR(label.transform.e, 203.0f + c.dx, 1e-5);
        EXPECT_NEAR(label.transform.f, c.y, 1e-5);
        EXPECT_EQ(label.alignH, c.alignH);
    }
}

// Without the SHX font the labels take the fallback family at 3.0 (x 0.7).
TEST_F(FocusTestPattern, AMissingStrokeFontFallsBackToTheDialogsFamily)
{
    FocusTestInputs in = inputs(0.0f, 10.0f, 2);
    in.shxPath = QStringLiteral(":/res/fonts/NoSuchFont.SHX");
    in.fallbackFamily = QStringLiteral("GarbageFont");
    const TestPattern p = buildFocusTest(in);
    EXPECT_FALSE(labelOf(p, 0).isShx());
    EXPECT_FLOAT_EQ(labelOf(p, 0).height, 2.1f);
    EXPECT_EQ(labels(p), (QStringList{"0.0", "5.0", "10.0"}));
}

// The committed stroke font loads and draws every character a label uses.
TEST(FocusTestFont, TheSingleLineFontHasTheLabelCharacters)
{
    ShxFont font;
    ASSERT_TRUE(font.loadFile(QString::fromLatin1(kFocusTestFont)));
    EXPECT_FLOAT_EQ(font.capHeight, 8.0f);
    for (const QChar ch : QStringLiteral("0123456789+-.,")) {
        SCOPED_TRACE(QString(ch).toStdString());
        ASSERT_TRUE(font.codeIndex.contains(ch.unicode()));
        PathShape *path = font.textToPath(QString(ch));
        EXPECT_GT(path->prims.size(), 0);
        delete path;
    }
}
