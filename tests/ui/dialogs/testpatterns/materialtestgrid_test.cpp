// The material test grid against hand computations: where each cell sits,
// what it burns with, the order the laser takes them in, the labels and
// titles, the border and the centring. The grid is burned on real material,
// so every number is worked out here from the layout rules, not read back.

#include "ui/dialogs/testpatterns/materialtestgrid.h"

#include "job/builder/cutbuilder.h"
#include "job/plan/cutplan.h"
#include "model/layers/cutsetting.h"
#include "model/shapes/fontregistry.h"
#include "model/shapes/groupshape.h"
#include "model/shapes/rectshape.h"
#include "model/shapes/textshape.h"

#include <gtest/gtest.h>

#include <QFont>

#include <cmath>

namespace {

class MaterialTestGridTest : public ::testing::Test
{
protected:
    MaterialTestGridTest()
    {
        material.subLayer(0).interval = 0.1f;
        material.subLayer(0).numPasses = 1;
        material.subLayer(0).frequency = 20000;
        material.linkPath = QStringLiteral("Library/Plywood");
        material.linkDirty = false;
        border.subLayer(0).type = CutType_Line;
        in.materialCut = &material;
        in.textCut = &text;
        in.borderCut = &border;
        in.unitTexts = {QStringLiteral("mm/s"), QStringLiteral("mm"), QStringLiteral("KHz"), QStringLiteral("%"),
                        QStringLiteral("ns"), QString()};
        in.lengthAbbrev = QStringLiteral("mm");
        in.font = FontRegistry::systemFontEntry(QFont().family());
        // Laser machine: g 1.5 mm. Three rows of speed, two columns of power.
        in.rows = 3;
        in.columns = 2;
        in.cellWidth = 5.0f;
        in.cellHeight = 4.0f;
        in.paramY = MaterialTestSpeed;
        in.yMin = 10.0f;
        in.yMax = 30.0f;
        in.paramX = MaterialTestPower;
        in.xMin = 20.0f;
        in.xMax = 40.0f;
        text.doOutput = false;
        border.doOutput = false;
    }

    static QList<Shape *> children(const GroupShape &g)
    {
        QList<Shape *> out;
        for (Shape *c = g.firstChild(); c; c = GroupShape::nextSibling(c))
            out << c;
        return out;
    }
    static QStringList texts(const GroupShape &g)
    {
        QStringList out;
        for (Shape *c : children(g))
            if (c->type() == ShapeType::Text)
                out << static_cast<TextShape *>(c)->text;
        return out;
    }

    CutSetting material, text, border;
    MaterialTestGridInputs in;
};

} // namespace

// 3 x 2 cells of 5 x 4 mm, gap 1.5: cell (r, c) at (6.5 c, 5.5 r) before
// centring; speed 10, 20, 30 down the rows and power 20, 40 across. The
// design spans x -2.5 .. 9 and y -2 .. 13 (11.5 x 15 mm) and its centre
// (3.25, 5.5) is moved onto (50, 50).
TEST_F(MaterialTestGridTest, CellsSitOnTheGridWithTheirRowAndColumnValues)
{
    const MaterialTestGrid grid = buildMaterialTestGrid(in);
    ASSERT_TRUE(grid.group);
    EXPECT_TRUE(material.linkPath.isEmpty()) << "the template's library link is cleared";
    EXPECT_TRUE(material.linkDirty);
    const QList<Shape *> shapes = children(*grid.group);
    ASSERT_EQ(shapes.size(), 6) << "cells only: texts and border are off";
    ASSERT_EQ(grid.layers.size(), 8u) << "six cells, the text layer, the border layer";

    struct Expect
    {
        float x, y, speed, power;
    };
    // Burn key = passes x power x 100 / speed x 0.1 / interval:
    // r0: 200, 400; r1: 100, 200; r2: 66.7, 133.3. Ascending, and the two of
    // 200 in creation order (r0c0 before r1c1).
    const Expect order[] = {{0.0f, 11.0f, 30, 20}, {0.0f, 5.5f, 20, 20}, {6.5f, 11.0f, 30, 40},
                            {0.0f, 0.0f, 10, 20},  {6.5f, 5.5f, 20, 40}, {6.5f, 0.0f, 10, 40}};
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(shapes[i]->type(), ShapeType::Rect);
        auto *rect = static_cast<RectShape *>(shapes[i]);
        EXPECT_FLOAT_EQ(rect->halfWidth, 2.5f);
        EXPECT_FLOAT_EQ(rect->halfHeight, 2.0f);
        EXPECT_FLOAT_EQ(rect->transform.e, order[i].x);
        EXPECT_FLOAT_EQ(rect->transform.f, order[i].y);
        const CutSubLayer &sub = rect->layer->subLayer(0);
        EXPECT_FLOAT_EQ(sub.speed, order[i].speed);
        EXPECT_FLOAT_EQ(sub.maxPower, order[i].power);
        EXPECT_FLOAT_EQ(sub.minPower, order[i].power);
        EXPECT_FLOAT_EQ(sub.minPower2, order[i].power);
        EXPECT_FLOAT_EQ(sub.maxPower2, order[i].power);
        EXPECT_TRUE(rect->layer->doOutput);
        EXPECT_TRUE(rect->layer->linkPath.isEmpty());
    }
    // Layers numbered in creation order, row by row, then text and border.
    for (int k = 0; k < 8; ++k) {
        const CutSetting &layer = *grid.layers[size_t(k)];
        ASSERT_NE(layer.paletteEntry, nullptr);
        EXPECT_EQ(layer.paletteEntry->index, k);
        EXPECT_EQ(layer.paletteEntry->kind, 1);
        EXPECT_EQ(layer.priority, k);
    }
    EXPECT_FLOAT_EQ(grid.layers[1]->subLayer(0).speed, 10.0f);
    EXPECT_FLOAT_EQ(grid.layers[1]->subLayer(0).maxPower, 40.0f);

    EXPECT_FLOAT_EQ(grid.group->transform.e, 50.0f - 3.25f);
    EXPECT_FLOAT_EQ(grid.group->transform.f, 50.0f - 5.5f);
    const Rect2 b = grid.group->bounds();
    EXPECT_NEAR(b.x, 50.0f - 5.75f, 1e-4f);
    EXPECT_NEAR(b.y, 50.0f - 7.5f, 1e-4f);
    EXPECT_EQ(grid.outputSize, "Output Size: 11.5 x 15.0 mm");
    EXPECT_TRUE(texts(*grid.group).isEmpty());
}

// The border: the design grown by 3 mm each way, centred with it, and the
// whole centred on the centre point; in inches the size has 3 decimals.
// The job builder keeps one plan layer per layer order number: every cell
// must reach it with a number of its own, or all six would burn with the
// settings of the first cell taken.
TEST_F(MaterialTestGridTest, EveryCellReachesTheJobWithItsOwnSettings)
{
    border.doOutput = true;
    const MaterialTestGrid grid = buildMaterialTestGrid(in);
    CutPlan plan;
    CutBuilder::addShape(plan, grid.group.get(), Matrix2());
    ASSERT_EQ(plan.items.size(), 7); // six cells and the border
    QSet<const CutSetting *> copies;
    for (Shape *item : std::as_const(plan.items)) {
        ASSERT_NE(item->layer, nullptr);
        copies.insert(item->layer);
        const CutSetting *source = plan.itemSource.value(item)->layer;
        ASSERT_NE(source, nullptr);
        EXPECT_FLOAT_EQ(item->layer->subLayer(0).speed, source->subLayer(0).speed);
        EXPECT_FLOAT_EQ(item->layer->subLayer(0).maxPower, source->subLayer(0).maxPower);
        EXPECT_EQ(item->layer->subLayer(0).type, source->subLayer(0).type);
    }
    EXPECT_EQ(copies.size(), 7);
}

// A speed of 0 makes a key infinite, and 0 power with it no number at all:
// such cells go after every other, in creation order. Rows power 0, 5, 10;
// columns speed 0, 10; keys with interval 0.1: NaN, 0 / inf, 50 / inf, 100.
TEST_F(MaterialTestGridTest, CellsWithoutAFiniteBurnKeyGoLast)
{
    in.paramY = MaterialTestPower;
    in.yMin = 0.0f;
    in.yMax = 10.0f;
    in.paramX = MaterialTestSpeed;
    in.xMin = 0.0f;
    in.xMax = 10.0f;
    const MaterialTestGrid grid = buildMaterialTestGrid(in);
    const QList<Shape *> shapes = children(*grid.group);
    ASSERT_EQ(shapes.size(), 6);
    const std::pair<float, float> order[] = {{0.0f, 10.0f}, {5.0f, 10.0f}, {10.0f, 10.0f},
                                             {0.0f, 0.0f},  {5.0f, 0.0f},  {10.0f, 0.0f}};
    for (int i = 0; i < 6; ++i) {
        const CutSubLayer &sub = shapes[i]->layer->subLayer(0);
        EXPECT_FLOAT_EQ(sub.maxPower, order[i].first) << i;
        EXPECT_FLOAT_EQ(sub.speed, order[i].second) << i;
    }
}

TEST_F(MaterialTestGridTest, TheBorderAddsSixMillimetresAndIsCentredWithTheDesign)
{
    border.doOutput = true;
    in.centerX = 120.0f;
    in.centerY = 80.0f;
    MaterialTestGrid grid = buildMaterialTestGrid(in);
    const QList<Shape *> shapes = children(*grid.group);
    ASSERT_EQ(shapes.size(), 7);
    auto *frame = static_cast<RectShape *>(shapes.last());
    EXPECT_EQ(frame->layer, grid.layers.back().get());
    EXPECT_FLOAT_EQ(frame->halfWidth, 17.5f / 2);
    EXPECT_FLOAT_EQ(frame->halfHeight, 21.0f / 2);
    EXPECT_FLOAT_EQ(frame->transform.e, 3.25f);
    EXPECT_FLOAT_EQ(frame->transform.f, 5.5f);
    const Rect2 b = grid.group->bounds();
    EXPECT_NEAR(b.x + b.width / 2, 120.0f, 1e-4f);
    EXPECT_NEAR(b.y + b.height / 2, 80.0f, 1e-4f);
    EXPECT_NEAR(b.width, 17.5f, 1e-4f);
    EXPECT_EQ(grid.outputSize, "Output Size: 17.5 x 21.0 mm");

    in.unitMode = 2;
    in.lengthFactor = 1.0f / 25.4f;
    in.lengthAbbrev = QStringLiteral("in");
    grid = buildMaterialTestGrid(in);
    // 17.5 / 25.4 = 0.68898, 21 / 25.4 = 0.82677.
    EXPECT_EQ(grid.outputSize, "Output Size: 0.689 x 0.827 in");
}

// One row takes Y_min; R = 10 of power 10..100 reads "10.0" .. "100.0"; a
// whole-number row over a range below 10 shows one decimal. The texts come
// ahead of the cells: title, fixed line, Y title, X title, the row labels
// last to first, the column labels last to first.
TEST_F(MaterialTestGridTest, LabelsTitlesAndTheirOrder)
{
    text.doOutput = true;
    in.title = QStringLiteral("  Birch 3 mm ");
    in.rows = 10;
    in.paramY = MaterialTestPower;
    in.yMin = 10.0f;
    in.yMax = 100.0f;
    in.columns = 5;
    in.paramX = MaterialTestSpeed;
    in.xMin = 100.0f;
    in.xMax = 105.0f;
    const MaterialTestGrid grid = buildMaterialTestGrid(in);
    const QStringList t = texts(*grid.group);
    const QStringList expected{"Birch 3 mm",
                               "Passes: 1",
                               "Power (%)",
                               "Speed (mm/s)",
                               "100.0", "90.0", "80.0", "70.0", "60.0", "50.0", "40.0", "30.0", "20.0", "10.0",
                               "105.0", "103.8", "102.5", "101.3", "100.0"};
    // 101.25 and 103.75 round either way; the rest are exact.
    ASSERT_EQ(t.size(), expected.size()) << t.join('|').toStdString();
    for (int i = 0; i < t.size(); ++i) {
        if (i == 15 || i == 17)
            EXPECT_TRUE(t[i].startsWith(i == 15 ? "103." : "101.") && t[i].size() == 5) << t[i].toStdString();
        else
            EXPECT_EQ(t[i], expected[i]) << i;
    }
    const QList<Shape *> shapes = children(*grid.group);
    EXPECT_EQ(shapes.size(), 19 + 50);
    for (int i = 0; i < 19; ++i)
        EXPECT_EQ(shapes[i]->layer, grid.layers[50].get()) << "all texts on the text layer";
    EXPECT_EQ(grid.layers[50]->paletteEntry->index, 50);

    // A title of blanks adds none; one row uses Y_min everywhere.
    in.title = QStringLiteral("   ");
    in.rows = 1;
    const MaterialTestGrid one = buildMaterialTestGrid(in);
    const QStringList t1 = texts(*one.group);
    // Fixed line, the two axis titles, one row label, five column labels.
    ASSERT_EQ(t1.size(), 9) << t1.join('|').toStdString();
    EXPECT_EQ(t1.first(), "Passes: 1");
    EXPECT_EQ(t1[3], "10.0");
    for (Shape *s : children(*one.group)) {
        if (s->type() == ShapeType::Rect) {
            EXPECT_FLOAT_EQ(s->layer->subLayer(0).maxPower, 10.0f);
        }
    }
    // The Y title sits at the height of the single row.
    EXPECT_FLOAT_EQ(children(*one.group)[1]->transform.f, 0.0f);
}

// The labels' placement, and with the origin mirrored in X the columns run
// toward -X, the Y title moves to the right and the column labels turn the
// other way.
TEST_F(MaterialTestGridTest, LabelPlacementAndTheMirroredOrigin)
{
    text.doOutput = true;
    for (float sx : {1.0f, -1.0f}) {
        SCOPED_TRACE(sx);
        in.signX = sx;
        const MaterialTestGrid grid = buildMaterialTestGrid(in);
        const QList<Shape *> shapes = children(*grid.group);
        // fixed line, Y title, X title, rows 2..0, columns 1..0, 6 cells.
        ASSERT_EQ(shapes.size(), 3 + 3 + 2 + 6);
        const float g = 1.5f, w = 5.0f, h = 4.0f;
        for (int c = 0; c < 2; ++c) {
            auto *label = static_cast<TextShape *>(shapes[7 - c]);
            EXPECT_EQ(label->text, c == 0 ? "20.0" : "40.0");
            EXPECT_FLOAT_EQ(label->height, 0.75f * w);
            EXPECT_EQ(label->alignH, 2);
            EXPECT_EQ(label->alignV, 1);
            EXPECT_EQ(label->weld, 0);
            // Rotation by -pi/2 (sx = 1) or +pi/2, then scale (1, 0.75).
            EXPECT_NEAR(label->transform.a, 0.0f, 1e-6f);
            EXPECT_NEAR(label->transform.b, 0.75f * sx, 1e-6f);
            EXPECT_NEAR(label->transform.c, -1.0f * sx, 1e-6f);
            EXPECT_NEAR(label->transform.d, 0.0f, 1e-6f);
            EXPECT_FLOAT_EQ(label->transform.e, float(c) * (g + w) * sx);
            EXPECT_FLOAT_EQ(label->transform.f, -0.75f * h);
        }
        for (int r = 0; r < 3; ++r) {
            auto *label = static_cast<TextShape *>(shapes[5 - r]);
            EXPECT_EQ(label->text, QString::number(10 * (r + 1)));
            EXPECT_FLOAT_EQ(label->height, 0.75f * h);
            EXPECT_FLOAT_EQ(label->transform.a, 0.75f);
            EXPECT_FLOAT_EQ(label->transform.d, 1.0f);
            EXPECT_FLOAT_EQ(label->transform.e, -0.75f * w * sx);
            EXPECT_FLOAT_EQ(label->transform.f, float(r) * (g + h));
        }
        for (int i = 8; i < 14; ++i) {
            const float x = shapes[i]->transform.e;
            EXPECT_TRUE(x == 0.0f || x == 6.5f * sx) << x;
        }
        // The grid and its value labels, in the group's own coordinates.
        const Point2 shift{grid.group->transform.e, grid.group->transform.f};
        Rect2 b = shapes[3]->bounds();
        for (int i = 4; i < shapes.size(); ++i)
            b.unite(shapes[i]->bounds());
        b.x -= shift.x;
        b.y -= shift.y;
        const float s = 0.75f * 4.0f; // min(w, h, 10)
        const float mx = (g + w) * 1 * 0.5f * sx;
        auto *xTitle = static_cast<TextShape *>(shapes[2]);
        EXPECT_EQ(xTitle->text, "Power (%)");
        EXPECT_FLOAT_EQ(xTitle->height, s);
        EXPECT_EQ(xTitle->alignH, 1);
        EXPECT_EQ(xTitle->alignV, 0);
        EXPECT_NEAR(xTitle->transform.e, mx, 1e-5f);
        EXPECT_NEAR(xTitle->transform.f, b.y - g, 1e-4f);
        auto *yTitle = static_cast<TextShape *>(shapes[1]);
        EXPECT_EQ(yTitle->text, "Speed (mm/s)");
        EXPECT_EQ(yTitle->alignV, 2);
        EXPECT_NEAR(yTitle->transform.b, sx, 1e-6f);
        EXPECT_NEAR(yTitle->transform.e, sx > 0 ? b.x - g : b.x + b.width + g, 1e-4f);
        EXPECT_NEAR(yTitle->transform.f, (g + h) * 2 * 0.5f, 1e-5f);
        auto *fixed = static_cast<TextShape *>(shapes[0]);
        EXPECT_FLOAT_EQ(fixed->transform.a, 0.8f);
        EXPECT_NEAR(fixed->transform.f, b.y + b.height + 1.5f * g, 1e-4f);
    }
}

// The fixed parameters from the material layer: a laser machine breaks the
// line after the first entry, a galvo after the second; Interval only with
// a fill, Frequency and Q-Pulse only when the machine sets them, Power not
// on a UV source.
TEST_F(MaterialTestGridTest, TheFixedParameterLine)
{
    text.doOutput = true;
    in.supportsFrequency = true;
    MaterialTestGrid grid = buildMaterialTestGrid(in);
    EXPECT_EQ(texts(*grid.group).first(), "Passes: 1\nFrequency: 20.0 KHz");

    material.subLayer(0).type = CutType_Fill;
    material.subLayer(0).maxPower = 50.0f;
    in.galvo = true;
    in.supportsPulseWidth = true;
    in.paramY = MaterialTestSpeed;
    in.yMin = 100.0f;
    in.yMax = 1000.0f;
    in.paramX = MaterialTestPasses;
    in.xMin = 1.0f;
    in.xMax = 5.0f;
    grid = buildMaterialTestGrid(in);
    EXPECT_EQ(texts(*grid.group).first(), "Power: 50.0 %  Interval: 0.1000 mm\nFrequency: 20.0 KHz  Q-Pulse: 200.00 ns");
    in.uvSource = true;
    grid = buildMaterialTestGrid(in);
    EXPECT_EQ(texts(*grid.group).first(), "Interval: 0.1000 mm  Frequency: 20.0 KHz\nQ-Pulse: 200.00 ns");
    // A galvo's gap is 0.3 mm: the second column at 5.3.
    bool seen = false;
    for (Shape *s : children(*grid.group))
        seen = seen || (s->type() == ShapeType::Rect && std::abs(s->transform.e - 5.3f) < 1e-5f);
    EXPECT_TRUE(seen);
}

// A text layer with a fill fills its letters on a galvo marker.
TEST_F(MaterialTestGridTest, GalvoTextLayerWithAFillFloodFills)
{
    text.subLayer(0).type = CutType_Fill;
    text.subLayer(0).floodFill = false;
    MaterialTestGrid grid = buildMaterialTestGrid(in);
    EXPECT_FALSE(grid.layers[6]->subLayer(0).floodFill);
    in.galvo = true;
    grid = buildMaterialTestGrid(in);
    EXPECT_TRUE(grid.layers[6]->subLayer(0).floodFill);
    EXPECT_FALSE(text.subLayer(0).floodFill) << "the template stays";
}

// What one value writes into the first sub-layer, in display units.
TEST(MaterialTestParameter, WritesDisplayValuesIntoTheFirstSubLayer)
{
    struct Case
    {
        int param;
        float value;
        float CutSubLayer::*field;
        float expected;
    };
    const float mmPerMin = 60.0f, inch = 1.0f / 25.4f;
    const Case cases[] = {
        {MaterialTestSpeed, 600.0f, &CutSubLayer::speed, 10.0f},    // 600 mm/min
        {MaterialTestInterval, 0.004f, &CutSubLayer::interval, 0.004f * 25.4f},
        {MaterialTestPower, 35.0f, &CutSubLayer::maxPower, 35.0f},
        {MaterialTestPower, 35.0f, &CutSubLayer::minPower2, 35.0f},
        {MaterialTestQPulse, 0.5f, &CutSubLayer::QPulseWidth, 0.0f}, // truncated
        {MaterialTestQPulse, 12.9f, &CutSubLayer::QPulseWidth, 12.0f},
    };
    for (const Case &c : cases) {
        CutSetting layer;
        applyMaterialTestParameter(layer, c.param, c.value, inch, mmPerMin);
        EXPECT_FLOAT_EQ(layer.subLayer(0).*c.field, c.expected) << c.param;
    }
    CutSetting layer;
    applyMaterialTestParameter(layer, MaterialTestFrequency, 20.5f, 1, 1);
    EXPECT_EQ(layer.subLayer(0).frequency, 20500);
    applyMaterialTestParameter(layer, MaterialTestPasses, 3.9f, 1, 1);
    EXPECT_EQ(layer.subLayer(0).numPasses, 3);
    const CutSubLayer before = layer.subLayer(0);
    applyMaterialTestParameter(layer, 6, 99.0f, 1, 1);
    EXPECT_TRUE(layer.subLayer(0).diffFields(before).isEmpty()) << "an unknown id changes nothing";
}
