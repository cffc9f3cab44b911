/*
 * Tests the two cutting commands and the plan setup behind one of them. cutSelectedShapes splits a
 * shape by a cutter into Outside and Inside groups, whose lengths, areas and bounds are compared
 * with values worked out by hand. configureConvertPlan is checked against a table of settings, and
 * convertSelectionToCut against the document it leaves. Refusals are read from the status text,
 * which the fixture collects.
 */
#include "ui/commands/cutcommands.h"

#include "designcommandskit.h"

#include "geometry/boolean/cutshapes.h"
#include "geometry/boolean/statustext.h"
#include "job/plan/cutplan.h"
#include "model/document/appprefs.h"
#include "model/document/laserdevice.h"
#include "model/document/projectsettings.h"
#include "support/circlepath.h"
#include "tests/fakes/recordingprotocol.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Collects status texts for the length of a test. The hook's lambda holds a pointer to the
// fixture, so TearDown has to remove it before the fixture is destroyed.
class CutCommandsTest : public DesignCommandTest
{
protected:
    void SetUp() override
    {
        DesignCommandTest::SetUp();
        setStatusTextHook([this](const QString &text) { messages << text; });
    }
    void TearDown() override
    {
        setStatusTextHook({});
        DesignCommandTest::TearDown();
    }
    QStringList messages;
};

// What a group's pieces measure: the area their closed paths cover (mm²)
// and the length of their outlines (mm).
struct Measure
{
    double area = 0.0, length = 0.0;
    // Number of open paths. They add to the length but not to the area.
    int open = 0;
};

// Sums over all leaves, so nested groups count too. A leaf that is not a path fails the test but
// is skipped, which avoids a null dereference and lets the remaining leaves be measured.
Measure measure(const GroupShape *group)
{
    Measure m;
    for (Shape *leaf : group->leafShapes()) {
        auto *path = dynamic_cast<PathShape *>(leaf);
        EXPECT_TRUE(path);
        if (!path)
            continue;
        m.length += path->length(nullptr);
        if (path->isClosed())
            m.area += std::abs(double(path->signedArea(nullptr)));
        else
            ++m.open;
    }
    return m;
}

} // namespace

TEST_F(CutCommandsTest, ACircleCutsARectangleAndOutsideIsSelected)
{
    PathShape *rect = square(0, 0, 20);
    PathShape *circle = add(makeCircle(20, 10, 5));
    // The shape to be cut comes first and the cutter last.
    select({rect, circle});
    cutSelectedShapes(host);
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_EQ(history().undoName(), "Cut Shapes");
    ASSERT_EQ(host.shapes.shapes.size(), 1);
    auto *selected = static_cast<GroupShape *>(host.shapes.shapes.first());
    ASSERT_EQ(selected->type(), ShapeType::Group);
    const QList<Shape *> shapes = order();
    EXPECT_FALSE(shapes.contains(rect));
    EXPECT_FALSE(shapes.contains(circle)) << "the cutter goes too";
    EXPECT_EQ(shapes.size(), 2) << "Outside and Inside";
    EXPECT_TRUE(shapes.contains(selected));

    // A line layer's square is cut along its outline: the circle's centre
    // sits on the square's right edge, so the inside piece is that edge from
    // y 5 to 15 (10 mm), and the rest of the 80 mm outline lies outside.
    ASSERT_EQ(shapes.size(), 2);
    // The order of the two groups in the document is left open: the selected one is Outside, so
    // the other must be Inside.
    auto *inside = static_cast<GroupShape *>(shapes.at(0) == selected ? shapes.at(1) : shapes.at(0));
    ASSERT_EQ(inside->type(), ShapeType::Group);
    const Measure in = measure(inside), out = measure(selected);
    EXPECT_NEAR(in.length, 10.0, 0.01);
    EXPECT_NEAR(out.length, 70.0, 0.01);
    // An exact comparison works here, because open paths leave the sums at their initial 0.0.
    EXPECT_EQ(in.area + out.area, 0.0) << "outline pieces are open";
    const Rect2 inBounds = inside->bounds();
    // The inside piece is a vertical line at x = 20, hence a box of no width.
    EXPECT_NEAR(inBounds.x, 20.0f, 0.01f);
    EXPECT_NEAR(inBounds.width, 0.0f, 0.01f);
    EXPECT_NEAR(inBounds.y, 5.0f, 0.01f);
    EXPECT_NEAR(inBounds.y + inBounds.height, 15.0f, 0.01f);
    const Rect2 outBounds = selected->bounds();
    EXPECT_NEAR(outBounds.x, 0.0f, 0.01f);
    EXPECT_NEAR(outBounds.width, 20.0f, 0.01f);
    EXPECT_NEAR(outBounds.height, 20.0f, 0.01f);

    history().undo();
    EXPECT_EQ(order(), (QList<Shape *>{rect, circle}));
}

// A closed square on a fill layer is cut as an area. The circle of radius
// 100 is centred on the right edge of the 400 x 400 square: half the disc,
// pi x 100² / 2 = 15707.963 mm², lies inside, 160000 - 15707.963 =
// 144292.037 mm² outside, and the two make the square again. (The cutter is
// flattened within 0.05 mm: at radius 100 that loses under 0.07 % of the
// half disc.)
TEST_F(CutCommandsTest, AFillLayersSquareIsCutIntoAreas)
{
    // The square refers to this record by address, and the pieces are later expected to carry the
    // same address, not an equal copy.
    CutSetting fill;
    fill.subLayers[0].type = CutType_Fill;
    PathShape *rect = square(0, 0, 400, &fill);
    PathShape *circle = add(makeCircle(400, 200, 100));
    select({rect, circle});
    cutSelectedShapes(host);
    const QList<Shape *> shapes = order();
    ASSERT_EQ(shapes.size(), 2) << "Outside and Inside";
    auto *outside = static_cast<GroupShape *>(host.shapes.shapes.first());
    auto *inside = static_cast<GroupShape *>(shapes.at(0) == outside ? shapes.at(1) : shapes.at(0));
    ASSERT_EQ(outside->type(), ShapeType::Group);
    ASSERT_EQ(inside->type(), ShapeType::Group);
    const Measure in = measure(inside), out = measure(outside);
    // Area cutting must give closed pieces; an open one would drop out of the area sums unnoticed.
    EXPECT_EQ(in.open + out.open, 0);
    const double half = 3.14159265358979 * 100.0 * 100.0 / 2.0;
    // The tolerance of 0.1 % is about 15.7 mm² here, just above the loss that flattening the
    // circle may cause.
    EXPECT_NEAR(in.area, half, half * 0.001);
    EXPECT_NEAR(out.area, 160000.0 - half, (160000.0 - half) * 0.001);
    EXPECT_NEAR(in.area + out.area, 160000.0, 160000.0 * 0.001);
    const Rect2 b = inside->bounds();
    // The left end is the flattened arc at 400 - 100 = 300 and gets the wider tolerance. The right
    // end is the square's own straight edge, so 0.01 is enough.
    EXPECT_NEAR(b.x, 300.0f, 0.1f);
    EXPECT_NEAR(b.x + b.width, 400.0f, 0.01f);
    EXPECT_NEAR(b.y, 100.0f, 0.1f);
    EXPECT_NEAR(b.y + b.height, 300.0f, 0.1f);
    for (Shape *piece : inside->leafShapes())
        EXPECT_EQ(piece->layer, &fill);
}

// Each refusal must give exactly one message and record no undo step. In the cutter cases the
// unsuitable shape stands last in the selection.
TEST_F(CutCommandsTest, TooFewShapesOrABadCutterSayWhyOnTheStatusText)
{
    PathShape *rect = square(0, 0, 20);
    auto *group = add(new GroupShape);
    group->addChild(linePath(nullptr, {{0, 0}, {5, 0}, {5, 5}}, true), true);
    BitmapShape *bitmap = image(5, 5);
    const QString needTwo = QString::fromLatin1(kCutShapesNeedTwo);
    const QString badCutter = QString::fromLatin1(kCutShapesBadCutter);
    struct Case
    {
        const char *name;
        QList<Shape *> selection;
        QString message;
    };
    const Case cases[] = {
        {"one shape", {rect}, needTwo},
        {"group cutter", {rect, group}, badCutter},
        {"image cutter", {rect, bitmap}, badCutter},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The hook keeps appending, so the previous case's message has to go before the next
        // comparison.
        messages.clear();
        select(c.selection);
        cutSelectedShapes(host);
        EXPECT_EQ(messages, QStringList{c.message});
        EXPECT_EQ(depth(), 0);
    }
}

TEST_F(CutCommandsTest, ThePlanOptionsFollowThePreferencesTheDocumentAndTheProtocol)
{
    struct Case
    {
        const char *name;
        bool optimizeCuts;
        bool removeOverlaps;
        bool allowReverse;
        bool pausesAtOnce;
        // Three states: -1 leaves the setting out of the device, 0 stores false and 1 stores true.
        // An absent setting acts like true.
        int fastPausing; // -1 absent
        uint32_t options;
        // The slice time is 0.1 only if the protocol does not pause at once and the device has not
        // turned FastPausing off; otherwise it is 0.
        float pause;
    };
    // With optimizeCuts on, these two options are expected in every row. With it off the options
    // are 0, even in the first row, where removeOverlaps is true.
    const uint32_t orderAndNesting = CutPlanOption::OptimizeOrder | CutPlanOption::InnerToOuter;
    const Case cases[] = {
        {"ordering off", false, true, true, false, -1, 0, 0.1f},
        {"overlaps from their own switch", true, true, false, true, -1,
         orderAndNesting | CutPlanOption::RemoveOverlaps, 0.0f},
        {"reversing does not remove overlaps", true, false, true, true, -1, orderAndNesting, 0.0f},
        {"slicing when the device leaves it on", true, false, false, false, 1, orderAndNesting, 0.1f},
        {"no slicing when the device turns it off", true, false, false, false, 0, orderAndNesting, 0.0f},
        {"a protocol that pauses at once needs none", true, false, false, true, 1, orderAndNesting, 0.0f},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        AppPrefs prefs;
        prefs.optimizeCuts = c.optimizeCuts;
        OptimizeSettings document;
        document.removeOverlaps = c.removeOverlaps;
        document.allowReverse = c.allowReverse;
        RecordingProtocol protocol;
        protocol.pausesAtOnce = c.pausesAtOnce;
        LaserDevice device;
        if (c.fastPausing >= 0)
            device.setSettingBool("FastPausing", c.fastPausing == 1);
        CutPlan plan;
        configureConvertPlan(plan, prefs, document, &protocol, &device);
        EXPECT_EQ(plan.options, c.options);
        EXPECT_FLOAT_EQ(plan.pauseSliceTime, c.pause);
    }
}

TEST_F(CutCommandsTest, ConvertToCutAddsOneGroupOnTheDefaultLayersAndKeepsTheSources)
{
    AppPrefs prefs;
    RecordingProtocol protocol;
    LaserDevice device;
    // The app state is shared and will point at locals of this test. It is restored right after
    // the command, before the first ASSERT, because a failing ASSERT returns early and would leave
    // dangling pointers behind.
    AppState &state = appState();
    AppPrefs *savedPrefs = state.prefs;
    Protocol *savedProtocol = state.protocol;
    LaserDevice *savedDevice = state.device;
    state.prefs = &prefs;
    state.protocol = &protocol;
    state.device = &device;

    // A copy of layer 2 (what a document holds), not the default record.
    CutSetting own(*vectorLayer(2));
    PathShape *a = square(0, 0, 10, &own);
    PathShape *b = add(makeCircle(30, 5, 5));
    b->layer = &own;
    select({a, b});
    convertSelectionToCut(host);

    state.prefs = savedPrefs;
    state.protocol = savedProtocol;
    state.device = savedDevice;

    EXPECT_EQ(depth(), 1);
    EXPECT_EQ(history().undoName(), "Cut Path");
    const QList<Shape *> shapes = order();
    // Both sources keep their places and the new group follows them, holding two items for the two
    // shapes.
    ASSERT_EQ(shapes.size(), 3);
    EXPECT_EQ(shapes.at(0), a);
    EXPECT_EQ(shapes.at(1), b);
    ASSERT_EQ(shapes.at(2)->type(), ShapeType::Group);
    const QList<Shape *> items = static_cast<GroupShape *>(shapes.at(2))->leafShapes();
    ASSERT_EQ(items.size(), 2);
    for (Shape *item : items)
        EXPECT_EQ(item->layer, vectorLayer(2));

    history().undo();
    EXPECT_EQ(order(), (QList<Shape *>{a, b}));
}

TEST_F(CutCommandsTest, ConvertToCutWithoutAProtocolRecordsNothing)
{
    AppPrefs prefs;
    AppState &state = appState();
    AppPrefs *savedPrefs = state.prefs;
    Protocol *savedProtocol = state.protocol;
    state.prefs = &prefs;
    // Preferences are supplied, so the absent protocol is what stops the command. The document
    // then keeps its single square and the history stays empty.
    state.protocol = nullptr;
    select({square(0, 0, 10, vectorLayer(1))});
    convertSelectionToCut(host);
    state.prefs = savedPrefs;
    state.protocol = savedProtocol;
    EXPECT_EQ(depth(), 0);
    EXPECT_EQ(order().size(), 1);
}
