/*
 * Exercises the record that pairs two design targets with the laser head positions measured for
 * them. Each setter takes a shape's centre and the head position at the time of the call, and
 * validate later compares the shapes with what was stored and drops the pairs if they no longer
 * match. A fake protocol supplies the head position, and the fixture's hooks log what the window
 * would be told. The document, the device and the hooks are global state, so they are put back
 * after each test.
 */
#include "geometry/printcut/printcutregistration.h"

#include "app/core/appstate.h"
#include "app/core/debuglog.h"
#include "model/document/laserdevice.h"
#include "model/document/projectdocument.h"
#include "model/undo/undomanager.h"
#include "tests/fakes/fakepositionprotocol.h"
#include "tests/model/shapes/pathfixtures.h"
#include "tests/model/shapes/shapetestsupport.h"

#include <QImage>
#include <QPainter>
#include <QTransform>

#include <memory>

namespace {

// The record keeps raw shape pointers and reaches the document through the application state, so
// every shape has to be added to the document before it is used as a target.
class PrintCutTest : public ShapeTest
{
protected:
    void SetUp() override
    {
        document = std::make_unique<ProjectDocument>();
        appState().document = document.get();
        PrintCutWindowHooks hooks;
        hooks.showTargetState = [this](bool first, bool second) { shown.append({first, second}); };
        // Stands in for the main window, which has to reset the record itself once the hook is
        // set. The counter tells a reset through the hook from one the record does alone.
        hooks.resetPrintCut = [this](PrintCutRegistration &r) {
            ++resets;
            r.reset();
        };
        setPrintCutWindowHooks(std::move(hooks));
    }
    void TearDown() override
    {
        // The hooks capture this fixture, so they are removed before it is destroyed.
        setPrintCutWindowHooks({});
        appState().document = nullptr;
        // A test may have stored the address of a device on its own stack, which is gone by now.
        appState().device = nullptr;
        document.reset();
        ShapeTest::TearDown();
    }

    // A 1 mm square whose centre is (cx + 0.5, 0.5), in the document.
    PathShape *addTarget(float cx)
    {
        // The smart pointer gives up the square here. Tests that take it out of the document again
        // delete it themselves.
        PathShape *p = squarePath(cx, 0, 1).release();
        document->addShape(p, true);
        return p;
    }

    // Both pairs set: targets 10 mm apart, head at (0, 0) and (10, 0).
    void setBoth(Shape *a, Shape *b)
    {
        // The head is moved between the two calls because each setter reads the position at once.
        head.head = Point2(0, 0);
        reg.setFirstTarget(a, &head);
        head.head = Point2(10, 0);
        reg.setSecondTarget(b, &head);
        // In a helper this assertion returns only from the helper; the calling test still runs on.
        ASSERT_TRUE(reg.firstValid && reg.secondValid);
    }

    std::unique_ptr<ProjectDocument> document;
    FakePositionProtocol head;
    PrintCutRegistration reg;
    QList<QPair<bool, bool>> shown;
    int resets = 0;
};

int countPixels(const QImage &img, QRgb colour)
{
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            n += img.pixel(x, y) == colour;
    return n;
}

} // namespace

TEST_F(PrintCutTest, SecondPairNeedsOneMillimetreInDesignAndOnMachine)
{
    // All targets are 1 mm wide, so the distance between left edges equals the distance between
    // centres. Each pair of rows holds one separation well above the limit and moves the other
    // across it, showing that both must reach 1 mm and that exactly 1 mm is enough.
    const struct {
        float secondTargetX; // left edge of the second 1 mm target (the first is at 0)
        float secondHeadX;   // the first head position is (0, 0)
        bool valid;
    } cases[] = {
        {0.9f, 50.0f, false}, // 0.9 mm apart in the design
        {1.0f, 50.0f, true},  // exactly 1.0 mm
        {20.0f, 0.9f, false}, // 0.9 mm apart on the machine
        {20.0f, 1.0f, true},
    };
    for (const auto &c : cases) {
        PathShape *a = addTarget(0);
        PathShape *b = addTarget(c.secondTargetX);
        head.head = Point2(0, 0);
        reg.setFirstTarget(a, &head);
        EXPECT_TRUE(reg.firstValid);
        head.head = Point2(c.secondHeadX, 0);
        // Capturing starts after the first target is set, so the first line caught belongs to the
        // second one.
        DebugCapture capture;
        reg.setSecondTarget(b, &head);
        EXPECT_EQ(reg.secondValid, c.valid) << c.secondTargetX << " " << c.secondHeadX;
        // Guards the call to first() below, which must not be made on an empty list.
        ASSERT_FALSE(capture.lines().isEmpty());
        EXPECT_TRUE(capture.lines().first().startsWith(QStringLiteral("target dist:")));
        EXPECT_EQ(capture.lines().contains(QStringLiteral(" -- Not enough separation - aborted")), !c.valid);
        // Clears the stored shape pointers before the shapes are deleted, so that the next round
        // starts without stale ones.
        reg.reset();
        document->removeShape(a, true);
        document->removeShape(b, true);
        delete a;
        delete b;
    }
}

TEST_F(PrintCutTest, UnknownHeadPositionLeavesThePairInvalid)
{
    PathShape *a = addTarget(0);
    PathShape *b = addTarget(20);
    // The position is an optional value, and resetting it means the head position is unknown. The
    // shape and its centre are stored all the same; only the valid flag stays off.
    head.head.reset();
    reg.setFirstTarget(a, &head);
    EXPECT_FALSE(reg.firstValid);
    EXPECT_EQ(reg.firstShape, a);
    EXPECT_EQ(reg.firstTarget, Point2(0.5f, 0.5f));
    reg.setSecondTarget(b, &head);
    EXPECT_FALSE(reg.secondValid);
    // No protocol at all is the same as an unknown position.
    head.head = Point2(0, 0);
    reg.setFirstTarget(a, nullptr);
    EXPECT_FALSE(reg.firstValid);
}

TEST_F(PrintCutTest, ProcessOffsetIsSubtractedWhenEnabled)
{
    LaserDevice device;
    device.setSettingFloat("ProcessOffsetX", 2.0f);
    device.setSettingFloat("ProcessOffsetY", -3.0f);
    appState().device = &device;
    PathShape *a = addTarget(0);
    head.head = Point2(10, 10);

    reg.setFirstTarget(a, &head);
    EXPECT_EQ(reg.firstActual, Point2(10, 10)); // offset not enabled
    device.setSettingBool("EnableProcessOffset", true);
    reg.setFirstTarget(a, &head);
    // (10 - 2, 10 - (-3)) gives (8, 13). The device settings are read on each call, so a pair set
    // earlier keeps its old position until it is set again.
    EXPECT_EQ(reg.firstActual, Point2(8, 13));
    reg.setSecondTarget(a, &head);
    EXPECT_EQ(reg.secondActual, Point2(8, 13));
}

TEST_F(PrintCutTest, MovingTheFirstTargetDropsBothPairsOnlyWhenBothAreSet)
{
    PathShape *a = addTarget(0);
    PathShape *b = addTarget(20);
    setBoth(a, b);
    reg.validate();
    EXPECT_TRUE(reg.firstValid && reg.secondValid);
    EXPECT_EQ(shown.last(), qMakePair(true, true));
    EXPECT_EQ(resets, 0);

    // A thousandth of a millimetre is enough to count as moved.
    a->translate(Point2(0.001f, 0));
    DebugCapture capture;
    reg.validate();
    EXPECT_FALSE(reg.firstValid);
    EXPECT_FALSE(reg.secondValid);
    EXPECT_EQ(shown.last(), qMakePair(false, false));
    EXPECT_EQ(resets, 1);
    EXPECT_TRUE(capture.lines().contains(QStringLiteral("validate reset")));
    EXPECT_EQ(reg.firstShape, nullptr); // the main window's reset ran

    // Only the first pair: a move keeps it.
    head.head = Point2(0, 0);
    reg.setFirstTarget(a, &head);
    // With one pair there is no alignment to spoil yet, so even a 5 mm move is accepted.
    a->translate(Point2(5, 0));
    reg.validate();
    EXPECT_TRUE(reg.firstValid);
    EXPECT_EQ(shown.last(), qMakePair(true, false));
    EXPECT_EQ(resets, 1);
}

TEST_F(PrintCutTest, MovingTheSecondTargetOrDeletingEitherDropsBoth)
{
    PathShape *a = addTarget(0);
    PathShape *b = addTarget(20);
    setBoth(a, b);
    b->translate(Point2(0, 0.5f));
    reg.validate();
    EXPECT_FALSE(reg.firstValid || reg.secondValid);
    EXPECT_EQ(resets, 1);

    // Moving the shape back does not revive the dropped pairs; both have to be set again.
    b->translate(Point2(0, -0.5f));
    setBoth(a, b);
    // The shape is only taken out of the document here and deleted after validate, so the stored
    // pointer still refers to a live object while it is checked.
    document->removeShape(b, true);
    reg.validate();
    EXPECT_FALSE(reg.firstValid || reg.secondValid);
    EXPECT_EQ(resets, 2);
    delete b;

    PathShape *c = addTarget(40);
    setBoth(a, c);
    document->removeShape(a, true);
    reg.validate();
    EXPECT_FALSE(reg.firstValid || reg.secondValid);
    EXPECT_EQ(resets, 3);
    delete a;
}

TEST_F(PrintCutTest, WithoutTheWindowHookTheRecordResetsItself)
{
    setPrintCutWindowHooks({});
    PathShape *a = addTarget(0);
    head.head = Point2(0, 0);
    reg.setFirstTarget(a, &head);
    reg.alignScaled = true;
    // Only the first pair is set. A move would have kept it, but a shape missing from the document
    // drops it. The alignment flag has to go as well.
    document->removeShape(a, true);
    reg.validate();
    EXPECT_FALSE(reg.firstValid);
    EXPECT_EQ(reg.firstShape, nullptr);
    EXPECT_FALSE(reg.alignScaled);
    delete a;
}

TEST_F(PrintCutTest, DrawMarkersRingsTheValidTargets)
{
    PathShape *a = addTarget(0);
    PathShape *b = addTarget(20);
    // 10 pixels per mm; the 1 mm targets get rings of radius 5 pixels.
    QTransform view;
    // Points are scaled first and then shifted, so a world value p lands on 20 + 10p. The first
    // centre 0.5 becomes 25 and the second, 20.5, becomes 225.
    view.translate(20, 20);
    view.scale(10, 10);
    const QRgb red = qRgb(255, 0, 0), blue = qRgb(0, 0, 255), green = qRgb(0, 255, 0), cyan = qRgb(0, 255, 255);
    // Each call starts from a white image, so the counts reflect only the current state of the
    // record.
    const auto paint = [&] {
        QImage img(300, 60, QImage::Format_RGB32);
        img.fill(Qt::white);
        QPainter painter(&img);
        reg.drawMarkers(painter, view);
        return img;
    };

    EXPECT_EQ(countPixels(paint(), qRgb(255, 255, 255)), 300 * 60); // nothing valid, nothing drawn

    head.head = Point2(0, 0);
    reg.setFirstTarget(a, &head);
    QImage img = paint();
    EXPECT_GT(countPixels(img, red), 0);
    EXPECT_EQ(countPixels(img, blue), 0);
    // A ring, not a disc: the target's centre (25, 25) stays clear, and the
    // ring stays within its radius and half the pen.
    EXPECT_EQ(img.pixel(25, 25), qRgb(255, 255, 255));
    EXPECT_EQ(img.pixel(25, 20), red);
    for (int y = 0; y < img.height(); ++y) {
        for (int x = 0; x < img.width(); ++x) {
            if (img.pixel(x, y) == red) {
                EXPECT_LE((x - 25) * (x - 25) + (y - 25) * (y - 25), 9 * 9) << x << "," << y;
            }
        }
    }

    head.head = Point2(20, 0);
    reg.setSecondTarget(b, &head);
    reg.alignScaled = true;
    img = paint();
    EXPECT_GT(countPixels(img, blue), 0);
    EXPECT_GT(countPixels(img, green), 0);
    EXPECT_EQ(countPixels(img, cyan), 0);
    // The green ring lies 6 pixels further out.
    EXPECT_EQ(img.pixel(25, 14), green);

    reg.alignScaled = false;
    // The two alignment flags choose the colour of the extra ring, green for scaled and cyan for
    // unscaled.
    reg.alignUnscaled = true;
    img = paint();
    EXPECT_EQ(countPixels(img, green), 0);
    EXPECT_GT(countPixels(img, cyan), 0);
}

TEST_F(PrintCutTest, TargetDebugLinesOnlyWithDebugOutput)
{
    PathShape *a = addTarget(0);
    head.head = Point2(3, 4);
    {
        DebugCapture capture;
        reg.setFirstTarget(a, &head);
        EXPECT_TRUE(capture.lines().isEmpty());
    }
    // The flag is global, so its old value is kept and put back before the check below, which can
    // then fail without leaving debug output on for later tests.
    const bool was = debugLogFlag.exchange(true);
    DebugCapture capture;
    reg.setFirstTarget(a, &head);
    debugLogFlag.store(was);
    EXPECT_EQ(capture.lines(),
              QStringList({QStringLiteral("1st Target: 0.5 0.5"), QStringLiteral("1st Actual: 3 4"),
                           QStringLiteral("1st Valid: true")}));
}
