/*
 * Runs the duplicate, open-shape and layer checks of CutBuilder and compares the boxes they raise
 * with the exact expected texts. The fixture replaces the alert boxes with hooks that record each
 * box in boxes and take the reply from the answers queue, so no window opens. Some tests go
 * through build(), where a refused box must show up as plan.aborted; others fill a CutPlan by hand
 * and call one check directly. The layer checks also leave their findings in plan.messages, which
 * is compared line by line. State recorded by the hooks accumulates within a test, so cases that
 * share a fixture clear it between runs.
 */
#include "job/builder/cutbuilder.h"

#include "job/jobalerts.h"
#include "job/plan/cutplan.h"
#include "model/document/laserdevice.h"
#include "model/shapes/arrayshape.h"
#include "model/shapes/bitmapshape.h"
#include "model/shapes/groupshape.h"
#include "model/shapes/pathshape.h"
#include "model/undo/undohooks.h"
#include "model/undo/undomanager.h"

#include "job/jobtestsupport.h"
#include "model/shapes/pathfixtures.h"

#include <deque>

namespace {

// A device whose answers the test sets.
class CheckDevice : public FakeJobDevice
{
public:
    bool isStreamed() const override { return streamed; }
    bool supportsMinPower() const override { return minPower; }
    // Together with the inherited galvo flag these decide whether a min power of 0 is worth a
    // warning; the defaults describe a controller that gets it.
    bool streamed = false;
    bool minPower = true;
};

// One box as the hooks saw it.
struct Box
{
    QString title;
    QString text;
    QStringList buttons; // accept, third, reject; empty for yes/no
    // Stays -1 for yes/no boxes, whose hook is given no default button.
    int defaultIndex = -1;
};

// Owns the devices and the recorded boxes. Shapes made by docSquare() belong to the document and
// are deleted in TearDown; shapes made by square() belong to the test.
class CheckTest : public JobTest
{
protected:
    void SetUp() override
    {
        JobTest::SetUp();
        // The device pointer is shared application state, so the old one is kept and put back in
        // TearDown; otherwise later tests would point at a destroyed fixture member.
        m_previousDevice = appState().device;
        appState().device = &laser;
        JobAlertHooks hooks;
        // With no answer queued the reply is yes, so tests that only look at the texts need not
        // queue anything. A queued 0 means no, any other number yes.
        hooks.askYesNo = [this](const QString &title, const QString &text) {
            boxes.push_back({title, text, {}, -1});
            return answers.empty() ? true : next() != 0;
        };
        // The buttons are stored in the order accept, third, reject, so defaultIndex 2 refers to
        // the reject button.
        hooks.choose = [this](const QString &title, const QString &text, const QString &a,
                              const QString &t, const QString &r, int defaultIndex) {
            boxes.push_back({title, text, {a, t, r}, defaultIndex});
            // An empty queue answers with the accept button, which lets the build go on.
            return answers.empty() ? int(JobChoiceAccept) : next();
        };
        setJobAlertHooks(hooks);
        // Each call overwrites the list, so selected holds the latest selection, not a history.
        setSelectionNotifier([this](const QList<Shape *> &shapes) { selected = shapes; });
    }
    void TearDown() override
    {
        // Both callbacks capture this fixture, so they have to be removed before it is destroyed.
        setJobAlertHooks({});
        setSelectionNotifier({});
        // The history goes before the document its commands refer to.
        appState().undoManager->clear();
        appState().undoManager->clearRedo();
        // Each round takes the new first shape, since removal changes the list. The shape leaves
        // the document before it is deleted, so the document never holds a dangling pointer.
        while (Shape *s = document.firstShape()) {
            document.removeShape(s, false);
            delete s;
        }
        appState().device = m_previousDevice;
        JobTest::TearDown();
    }
    // Needs a queued answer: front() on an empty deque is undefined, which is why both hooks test
    // for empty first.
    int next()
    {
        const int a = answers.front();
        answers.pop_front();
        return a;
    }
    void build(CutPlan &plan, const QList<Shape *> &shapes)
    {
        CutBuilder::build(plan, shapes, Point2(0, 0), &dev, Matrix2::identity);
    }
    // The path is released from its smart pointer, so the caller must delete it or hand it to an
    // owner.
    PathShape *square(float x, float y, float size, CutSetting *layer)
    {
        PathShape *p = squarePath(x, y, size).release();
        p->layer = layer;
        return p;
    }
    // A document shape, owned by the document.
    PathShape *docSquare(float x, float y, float size, CutSetting *layer)
    {
        PathShape *p = square(x, y, size, layer);
        document.addShape(p, false);
        return p;
    }

    // Two separate devices: dev is handed to the builder as the job device, while laser is the one
    // the application state points at and holds the named settings.
    CheckDevice dev;
    LaserDevice laser;
    std::deque<int> answers;
    std::vector<Box> boxes;
    QList<Shape *> selected;

private:
    LaserDevice *m_previousDevice = nullptr;
};

// In the order the choose hook records them: accept, third, reject.
const QStringList kProblemButtons = {"Continue", "Show me", "Cancel"};

} // namespace

// ---- duplicates and open shapes ----

TEST_F(CheckTest, DuplicatesAreCountedPerLayerAndPathWithinTolerance)
{
    // The count is of surplus copies, not of shapes involved: three identical squares give 2,
    // because one of them is the original. At 0.02 apart the bounds agree within 0.025, but the
    // paths differ by more than 0.0125, so nothing is found; at 0.005 both tests agree.
    struct Case
    {
        const char *name;
        QList<Point2> corners; // one 10 mm square per corner
        bool otherLayerForSecond;
        int duplicates; // 0: no box
    };
    const Case cases[] = {
        {"two identical squares", {{0, 0}, {0, 0}}, false, 1},
        {"the same two on different layers", {{0, 0}, {0, 0}}, true, 0},
        {"three identical copies", {{0, 0}, {0, 0}, {0, 0}}, false, 2},
        // Bounds within 0.025 still need the path test at 0.0125.
        {"bounds 0.02 apart, paths too far", {{0, 0}, {0.02f, 0.02f}}, false, 0},
        {"bounds 0.005 apart, paths close", {{0, 0}, {0.005f, 0.005f}}, false, 1},
        {"apart", {{0, 0}, {20, 0}}, false, 0},
    };
    CutSetting *a = makeLayer({CutType_Line}, 0, 0);
    CutSetting *b = makeLayer({CutType_Line}, 1, 1);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The hooks only append, so boxes of the previous case would spoil the size check.
        boxes.clear();
        QList<Shape *> shapes;
        // Only the second square can go to the other layer, which turns an otherwise certain
        // duplicate into none.
        for (qsizetype i = 0; i < c.corners.size(); ++i)
            shapes.append(square(c.corners[i].x, c.corners[i].y, 10,
                                 i == 1 && c.otherLayerForSecond ? b : a));
        CutPlan plan;
        build(plan, shapes);
        // No answer is queued, so a duplicate box is answered with "Continue" and the build must
        // finish.
        EXPECT_FALSE(plan.aborted);
        if (c.duplicates == 0) {
            EXPECT_TRUE(boxes.empty());
        } else {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].title, "Duplicate shapes found");
            EXPECT_EQ(boxes[0].text,
                      QString("%1 shape(s) were duplicates on the same layer, and likely not "
                              "intended.\n\nContinue?")
                          .arg(c.duplicates));
            EXPECT_EQ(boxes[0].buttons, kProblemButtons);
            EXPECT_EQ(boxes[0].defaultIndex, 2); // "Cancel"
        }
        // The check removes nothing: after "Continue" every copy is cut.
        EXPECT_EQ(plan.items.size(), c.corners.size());
        // These squares never joined the document, so TearDown will not delete them.
        qDeleteAll(shapes);
    }
}

TEST_F(CheckTest, CancelEscapeAndShowMeStopTheBuild)
{
    CutSetting *layer = makeLayer({CutType_Line});
    PathShape *first = docSquare(0, 0, 10, layer);
    PathShape *second = docSquare(0, 0, 10, layer);

    // Cancel, and Escape, which the box answers as Cancel.
    {
        // One answer is enough, because the build has to stop at the duplicate box and ask nothing
        // further.
        answers = {JobChoiceReject};
        CutPlan plan;
        build(plan, {first, second});
        EXPECT_TRUE(plan.aborted);
        EXPECT_FALSE(plan.problemsSelected);
        EXPECT_TRUE(selected.isEmpty());
        // The refusal comes before a progress dialog has been opened.
        EXPECT_EQ(dialog.opened, 0);
    }
    {
        // "Show me" also aborts the build, but sets problemsSelected so that the caller can tell
        // it from a plain cancel.
        answers = {JobChoiceThird};
        CutPlan plan;
        build(plan, {first, second});
        EXPECT_TRUE(plan.aborted);
        EXPECT_TRUE(plan.problemsSelected);
        ASSERT_EQ(selected.size(), 1);
        // Either square of the pair may be reported; the test does not fix which one counts as the
        // copy.
        EXPECT_TRUE(selected[0] == first || selected[0] == second);
    }
}

TEST_F(CheckTest, ShowMeSelectsDocumentShapesInOneStep)
{
    // Two findings are expected, one from the pair of groups and one from the array, but only the
    // first is a document shape that can be selected.
    CutSetting *layer = makeLayer({CutType_Line});
    // Two single-shape groups holding the same square.
    GroupShape *groups[2];
    PathShape *inner[2];
    for (int k = 0; k < 2; ++k) {
        groups[k] = new GroupShape;
        inner[k] = square(0, 0, 10, layer);
        groups[k]->addChild(inner[k], true);
        document.addShape(groups[k], false);
    }
    // A virtual array whose two copies lie on one another: generated
    // copies are found but cannot be selected.
    PathShape *src = docSquare(50, 0, 10, layer);
    auto *array = new ArrayShape;
    // A spacing of -10 cancels the 10 mm width of the square, so the columns fall on one another.
    array->settings.numCols = 3;
    array->settings.numRows = 1;
    array->settings.colSpace = -10;
    array->addSourceShapes({src});
    array->layer = layer;

    answers = {JobChoiceThird};
    CutPlan plan;
    build(plan, {groups[0], groups[1], array});
    ASSERT_EQ(boxes.size(), 1u);
    // The text counts the generated copy as well, so it says 2 although one shape gets selected.
    EXPECT_TRUE(boxes[0].text.startsWith("2 shape(s)")) << qPrintable(boxes[0].text);
    EXPECT_TRUE(plan.problemsSelected);
    ASSERT_EQ(selected.size(), 1);
    // Either inner square may be the reported one, so the remaining checks are written in terms of
    // k.
    const int k = selected[0] == inner[0] ? 0 : 1;
    ASSERT_EQ(selected[0], inner[k]);
    // Its group held only it and is dissolved; the other stays.
    EXPECT_EQ(inner[k]->parent, nullptr);
    EXPECT_EQ(inner[1 - k]->parent, groups[1 - k]);
    EXPECT_EQ(appState().undoManager->undoName(), "Select duplicate shapes");
    // A single undo must bring the square back into its group, which proves that ungrouping and
    // selecting form one history entry.
    appState().undoManager->undo();
    EXPECT_EQ(inner[k]->parent, groups[k]);

    // The array was passed to the build but never added to the document, so the test deletes it;
    // its source square is left to TearDown.
    delete array;
}

TEST_F(CheckTest, OpenShapesSetToFill)
{
    CutSetting *scan = makeLayer({CutType_Fill}, 0, 0);
    CutSetting *cut = makeLayer({CutType_Line}, 1, 1);
    PathPtr open = polyPath({{0, 0}, {10, 0}, {10, 10}}, false);
    open->layer = scan;
    PathPtr openCut = polyPath({{20, 0}, {30, 0}, {30, 10}}, false);
    openCut->layer = cut;
    PathPtr closed = squarePath(40, 0, 10);
    closed->layer = scan;
    // "Show me" needs a document shape to select. The PathPtr still owns the path, so it has to
    // leave the document again at the end, or TearDown would delete it a second time.
    document.addShape(open.get(), false);

    // An open path on a layer of Cut sub-layers only is no finding.
    {
        CutPlan plan;
        build(plan, {openCut.get(), closed.get()});
        EXPECT_TRUE(boxes.empty());
        EXPECT_FALSE(plan.aborted);
    }
    {
        CutPlan plan;
        // Three paths, one finding: openCut is open but only cut, and closed is filled but closed.
        build(plan, {open.get(), openCut.get(), closed.get()});
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].title, "Open shapes skipped");
        EXPECT_EQ(boxes[0].text, "1 shape(s) were set to fill, but weren't closed.\nThese have been "
                                 "removed as they cause problems.\n\nContinue?");
        EXPECT_EQ(boxes[0].buttons, kProblemButtons);
        EXPECT_EQ(boxes[0].defaultIndex, 2); // "Cancel"
        // With the queue empty the box was accepted, so skipping the open path does not stop the
        // job.
        EXPECT_FALSE(plan.aborted);
    }
    boxes.clear();
    {
        answers = {JobChoiceThird};
        CutPlan plan;
        build(plan, {open.get(), closed.get()});
        EXPECT_TRUE(plan.aborted);
        EXPECT_TRUE(plan.problemsSelected);
        EXPECT_EQ(selected, QList<Shape *>{open.get()});
        // Nothing was in a group: no undo group, only the selection.
        EXPECT_EQ(appState().undoManager->undoName(), "Select object");
    }
    {
        answers = {JobChoiceReject};
        CutPlan plan;
        build(plan, {open.get()});
        EXPECT_TRUE(plan.aborted);
        EXPECT_FALSE(plan.problemsSelected);
    }
    document.removeShape(open.get(), false);
}

TEST_F(CheckTest, OpenShapeBoxFollowsAContinuedDuplicateBox)
{
    // One Fill sub-layer is enough for an open path to be a finding, even with a Line sub-layer
    // beside it. The two closed squares supply the duplicate.
    CutSetting *scan = makeLayer({CutType_Fill, CutType_Line});
    PathShape *a = docSquare(0, 0, 10, scan);
    PathShape *b = docSquare(0, 0, 10, scan);
    PathPtr open = polyPath({{20, 0}, {30, 0}, {30, 10}}, false);
    open->layer = scan;
    // A shape without a layer is neither cut nor compared.
    PathPtr unboundA = squarePath(50, 0, 10);
    PathPtr unboundB = squarePath(50, 0, 10);

    // The queue is used in order: the first reply continues past the duplicates, the second
    // cancels at the open shapes. Only the second causes the abort.
    answers = {JobChoiceAccept, JobChoiceReject};
    CutPlan plan;
    build(plan, {a, b, open.get(), unboundA.get(), unboundB.get()});
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].title, "Duplicate shapes found");
    EXPECT_EQ(boxes[1].title, "Open shapes skipped");
    EXPECT_TRUE(plan.aborted);
}

TEST_F(CheckTest, ImagesNeverMeetThePathTest)
{
    // Two images on one layer with the same default geometry would be a pair by their bounds, yet
    // no box may appear and both must stay in the plan.
    CutSetting *layer = makeLayer({CutType_Image});
    CutPlan plan;
    for (int k = 0; k < 2; ++k) {
        auto *b = new BitmapShape;
        b->layer = layer;
        plan.items.append(b);
    }
    EXPECT_TRUE(CutBuilder::checkDuplicatesAndOpenShapes(plan));
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(plan.items.size(), 2);
}

// ---- layer checks ----

namespace {

// A one-pass layer copy as the plan holds it after the build's stages.
CutSetting *passCopy(CutPlan &plan, int palette, int pass = 0)
{
    auto *copy = new CutSetting;
    // Exactly one sub-layer, which is why the tests below always address subLayer(0), whatever
    // pass the copy stands for.
    copy->subLayers = {CutSubLayer{}};
    auto *entry = new LayerPaletteEntry;
    entry->index = palette;
    entry->owned = true;
    copy->setPaletteEntry(entry);
    // Padded to two digits, so palette 3 gives "C03" and 12 gives "C12", the names expected in the
    // messages.
    copy->name = QStringLiteral("C%1").arg(palette, 2, 10, QLatin1Char('0'));
    // Counted from 0, while the messages count from 1: pass 1 is reported as "(sub-layer 2)".
    copy->sourceSubLayer = pass;
    plan.layers.append(copy);
    return copy;
}

// Adds a path straight to the plan, bypassing the build. The layer may be null, which one case
// relies on.
PathShape *item(CutPlan &plan, CutSetting *layer, bool closed = true, float power = 1.0f)
{
    PathShape *p = closed ? squarePath(0, 0, 10).release()
                          : polyPath({{0, 0}, {10, 0}, {10, 10}}, false).release();
    // The power scale is carried by the vertices, so it is written to each one; 1 means full power
    // and counts as no scale.
    for (Vert &v : p->verts)
        v.c0x = v.c1x = power;
    p->layer = layer;
    plan.items.append(p);
    return p;
}

} // namespace

// Every case names the complete message list, so a surplus line or a changed order fails as well
// as a missing one.
TEST_F(CheckTest, LayerFindingsAndTheirTexts)
{
    struct Case
    {
        const char *name;
        std::function<void(CutPlan &)> make;
        QStringList messages;
    };
    const auto leads = [](float length, bool in) {
        // Captures by value, because the returned function runs after leads() has returned.
        return [length, in](CutPlan &p) {
            CutSetting *l = passCopy(p, 3);
            (in ? l->subLayer(0).leadIn : l->subLayer(0).leadOut) = true;
            l->subLayer(0).leadLength = length;
            // A min power well above 0 leaves the lead length as the only thing to report.
            l->subLayer(0).minPower = 10;
            item(p, l);
        };
    };
    const QString scaled = "Shapes on the following layers have power scale applied,\nbut Min Power "
                           "is set equal to Max Power:";
    const QString zero = "The following layer(s) have Power Min set to 0,\nwhich could cause the "
                         "laser tube not to fire:";
    const QString kerf = "The following layer(s) have a non-zero Kerf Offset, but this layer contains "
                         "one or more shapes that are not closed, so Kerf Offset will not be applied "
                         "to them:";
    const Case cases[] = {
        {"lead of exactly 0.01", leads(0.01f, true), {}},
        {"lead-in of 0.009", leads(0.009f, true),
         {"Layer 3 (C03) has Lead In/Out enabled, but with zero length"}},
        {"lead-out of 0", leads(0.0f, false),
         {"Layer 3 (C03) has Lead In/Out enabled, but with zero length"}},
        {"min equals max under a power scale, paths then images",
         [](CutPlan &p) {
             // The image layer enters the plan first but is expected last, so the list puts path
             // layers before image layers. Both layers keep the default powers, whose min equals
             // their max.
             CutSetting *img = passCopy(p, 5);
             img->subLayer(0).type = CutType_Image;
             img->ditherMode = 9;
             auto *b = new BitmapShape;
             b->layer = img;
             p.items.append(b);
             CutSetting *l = passCopy(p, 12);
             // Two scaled paths on one layer must still give a single line for layer 12.
             item(p, l, true, 0.5f);
             item(p, l, true, 0.5f);
             // Full power everywhere is no power scale.
             item(p, passCopy(p, 13), true, 1.0f);
         },
         {scaled, "  12 : C12", "  5 : C05"}},
        {"a 3D slice image layer of its own",
         [](CutPlan &p) {
             // Differs from the image layer above by ditherMode 10 instead of 9, and must give no
             // message with the same default powers.
             CutSetting *img = passCopy(p, 6);
             img->subLayer(0).type = CutType_Image;
             img->ditherMode = 10;
             img->subLayer(0).numPasses = 7;
             auto *b = new BitmapShape;
             b->layer = img;
             p.items.append(b);
         },
         {}},
        {"min power 0, listed once, with its pass",
         [](CutPlan &p) {
             // The lines follow the items, not the layers: pass 1 is used first and so is listed
             // first, and its two items give one line.
             CutSetting *first = passCopy(p, 0, 0);
             CutSetting *second = passCopy(p, 0, 1);
             passCopy(p, 0, 2);
             second->subLayer(0).minPower = 0;
             first->subLayer(0).minPower = 0;
             // With laser 1 off, the finding for this pass has to come from laser 2 and its own
             // minPower2.
             first->subLayer(0).enableLaser1 = false;
             first->subLayer(0).enableLaser2 = true;
             first->subLayer(0).minPower2 = 0;
             item(p, second);
             item(p, second);
             item(p, first);
         },
         {zero, "  0 : C00  (sub-layer 2)", "  0 : C00"}},
        {"kerf on an open path",
         [](CutPlan &p) {
             // Both layers have a kerf of 0.1; only the one holding an open path is reported,
             // since the closed square can be offset.
             CutSetting *l = passCopy(p, 7, 1);
             l->subLayer(0).kerf = 0.1f;
             l->subLayer(0).minPower = 10;
             item(p, l, false);
             CutSetting *closed = passCopy(p, 8);
             closed->subLayer(0).kerf = 0.1f;
             closed->subLayer(0).minPower = 10;
             item(p, closed, true);
         },
         {kerf, "  7 : C07  (sub-layer 2)"}},
        {"items without a layer or geometry",
         [](CutPlan &p) {
             item(p, nullptr, false);
             CutSetting *l = passCopy(p, 9);
             // Both values would be findings if a real path used this layer, but its only item has
             // no geometry.
             l->subLayer(0).minPower = 0;
             l->subLayer(0).kerf = 1;
             auto *empty = new PathShape;
             empty->layer = l;
             p.items.append(empty);
         },
         {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CutPlan plan;
        c.make(plan);
        boxes.clear();
        // No dialog is passed, and the empty queue accepts the box, so the check returns true even
        // when it found something.
        EXPECT_TRUE(CutBuilder::checkLayers(plan, &dev, nullptr));
        EXPECT_EQ(plan.messages, c.messages);
        // All findings of a plan share one box, and a plan without findings raises none.
        EXPECT_EQ(boxes.size(), c.messages.isEmpty() ? 0u : 1u);
    }
}

TEST_F(CheckTest, MinPowerWarningOnlyForPlainControllers)
{
    struct Case
    {
        const char *name;
        bool streamed, galvo, minPower, rfTube;
        bool warned;
    };
    const Case cases[] = {
        {"plain controller", false, false, true, false, true},
        {"streamed", true, false, true, false, false},
        {"galvo", false, true, true, false, false},
        {"no min power", false, false, false, false, false},
        {"RF tube", false, false, true, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The devices live through all rows, so every flag is written anew for each one.
        dev.streamed = c.streamed;
        dev.galvo = c.galvo;
        dev.minPower = c.minPower;
        // Read through the application state's device rather than through dev, which is why the
        // fixture installs laser there.
        laser.setSettingBool("Laser1IsRFTube", c.rfTube);
        CutPlan plan;
        CutSetting *l = passCopy(plan, 2);
        l->subLayer(0).minPower = 0;
        item(plan, l);
        EXPECT_TRUE(CutBuilder::checkLayers(plan, &dev, nullptr));
        EXPECT_EQ(!plan.messages.isEmpty(), c.warned);
    }
}

TEST_F(CheckTest, TroubleshootingBoxHidesTheDialogAndStopsOnNo)
{
    CutPlan plan;
    CutSetting *l = passCopy(plan, 4);
    // The lead length keeps its default of zero, which is what triggers the box.
    l->subLayer(0).leadIn = true;
    l->subLayer(0).minPower = 10;
    item(plan, l);

    FakeDialog progress(dialog);
    // An arbitrary position that must come back when the dialog is reopened.
    progress.setValue(4321);
    // Yes: the dialog closes for the box and then reopens where it stood.
    answers = {1};
    EXPECT_TRUE(CutBuilder::checkLayers(plan, &dev, &progress));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, "Troubleshooting");
    EXPECT_EQ(boxes[0].text, "Layer 4 (C04) has Lead In/Out enabled, but with zero length\n\n"
                             "Do you wish to continue?");
    EXPECT_TRUE(boxes[0].buttons.isEmpty());
    EXPECT_EQ(dialog.closed, 1);
    EXPECT_EQ(dialog.reopenedAt, QList<int>{4321});

    // Messages stay in the plan after a check, so the second run starts from an empty list.
    plan.messages.clear();
    answers = {0};
    EXPECT_FALSE(CutBuilder::checkLayers(plan, &dev, &progress));
    EXPECT_EQ(dialog.closed, 2);
    // Still the one reopening from the first run: after a no the dialog stays closed.
    EXPECT_EQ(dialog.reopenedAt.size(), 1);
}

TEST_F(CheckTest, DecliningTheLayerBoxAbortsTheBuild)
{
    CutSetting *layer = makeLayer({CutType_Line});
    // A lead-out with the default zero length is the single finding, and the lone square raises no
    // box before it.
    layer->subLayer(0).leadOut = true;
    layer->subLayer(0).minPower = 10;
    PathShape *s = docSquare(0, 0, 10, layer);

    answers = {0};
    CutPlan plan;
    build(plan, {s});
    EXPECT_TRUE(plan.aborted);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, "Troubleshooting");
    // Only a lower bound, because the abort itself may close the dialog again; what matters is
    // that it never reopens.
    EXPECT_GE(dialog.closed, 1);
    EXPECT_TRUE(dialog.reopenedAt.isEmpty());
}
