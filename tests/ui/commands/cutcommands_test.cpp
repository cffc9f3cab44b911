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

namespace {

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

} // namespace

TEST_F(CutCommandsTest, ACircleCutsARectangleAndOutsideIsSelected)
{
    PathShape *rect = square(0, 0, 20);
    PathShape *circle = add(makeCircle(20, 10, 5));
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

    history().undo();
    EXPECT_EQ(order(), (QList<Shape *>{rect, circle}));
}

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
        int fastPausing; // -1 absent
        uint32_t options;
        float pause;
    };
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
    state.protocol = nullptr;
    select({square(0, 0, 10, vectorLayer(1))});
    convertSelectionToCut(host);
    state.prefs = savedPrefs;
    state.protocol = savedProtocol;
    EXPECT_EQ(depth(), 0);
    EXPECT_EQ(order().size(), 1);
}
