/*
 * These tests call the main window's service methods directly and check their results and what
 * they leave in the shared application state. The cases on WindowTest take the window from their
 * fixture and set up preferences, a recording protocol, the wall clock or the variable text before
 * the call. Because that state is shared through appState() and static hooks, a test that swaps
 * the clock, the serial or the recent fonts saves the old value first and puts it back at its end.
 * The galvo cases pass in their own shapes and result lists, so they need no document. The last
 * test needs no window and pins the defaults of GalvoRotaryConfig.
 */
#include "ui/mainwindow/mainwindow.h"

#include "tests/ui/mainwindow/windowfixture.h"

#include "app/core/appstate.h"
#include "fakes/recordingprotocol.h"
#include "model/document/appprefs.h"
#include "model/document/projectdocument.h"
#include "model/document/projectsettings.h"
#include "model/layers/cutsetting.h"
#include "model/shapes/arrayshape.h"
#include "model/shapes/groupshape.h"
#include "model/shapes/pathshape.h"
#include "model/shapes/variabletext.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>
#include <type_traits>

namespace {

// Returns a bare new shape, so a test hands it to a document or group or holds it in a unique_ptr.
// The layer is kept as a pointer and may be null, so a CutSetting passed in has to outlive the use
// of the shape.
PathShape *square(float x, float y, float side, CutSetting *layer)
{
    auto *p = new PathShape;
    for (const Point2 &c : {Point2(x, y), Point2(x + side, y), Point2(x + side, y + side), Point2(x, y + side)})
        p->verts.append(Vert(c.x, c.y));
    // The modulo closes the outline: the lines join corners 0-1, 1-2, 2-3 and 3-0.
    for (int i = 0; i < 4; ++i)
        p->prims.append(Prim(Prim::Line, i, (i + 1) % 4));
    p->layer = layer;
    return p;
}

// The protocol a test makes active, given back when the test ends.
struct ActiveProtocol
{
    ActiveProtocol() { appState().protocol = &protocol; }
    // The destructor's body runs before the member protocol is destroyed, so the shared state
    // never points at a dead one. It leaves null, not the protocol that was active before.
    ~ActiveProtocol() { appState().protocol = nullptr; }
    RecordingProtocol protocol;
};

class MainWindowServices : public WindowTest
{
};

} // namespace

TEST_F(MainWindowServices, AutoSaveStartsOnlyWhenOnAndKeepsItsFirstStart)
{
    MainWindow &w = window();
    AppPrefs &prefs = *appState().prefs;
    // A timer already running would make the check for id 0 below fail, so the test starts from a
    // stopped one.
    w.stopAutoSaveTimer();
    qint64 now = 1'700'000'000'999; // ms: the start is cut to whole seconds
    const auto savedClock = MainWindow::wallClockMs;
    // The static pointer lets a lambda without captures read the local time, so moving now on
    // moves the window's clock too.
    static qint64 *clock = nullptr;
    clock = &now;
    MainWindow::wallClockMs = [] { return *clock; };

    prefs.autoSaveSeconds = 0;
    w.startAutoSaveTimer();
    EXPECT_EQ(w.autoSaveTimerId(), 0);

    prefs.autoSaveSeconds = 120;
    // The start is 1'700'000'000'999 ms, cut to 1'700'000'000 s. The second call comes 65 s later
    // and must keep that value; only after a stop does a start take the new time, 1'700'000'065.
    w.startAutoSaveTimer();
    EXPECT_NE(w.autoSaveTimerId(), 0);
    EXPECT_EQ(w.autoSaveStartTime(), 1'700'000'000);
    now += 65'000;
    w.startAutoSaveTimer(); // running: neither restarted nor moved on
    EXPECT_EQ(w.autoSaveStartTime(), 1'700'000'000);

    w.stopAutoSaveTimer();
    EXPECT_EQ(w.autoSaveTimerId(), 0);
    w.startAutoSaveTimer();
    EXPECT_EQ(w.autoSaveStartTime(), 1'700'000'065);
    w.stopAutoSaveTimer();
    // The clock is a static hook, and the replacement reads a local variable of this test, so it
    // must be put back before the test returns.
    MainWindow::wallClockMs = savedClock;
}

TEST_F(MainWindowServices, RotaryAndCylinderSwitchesShowOnlyWhenEverythingAgrees)
{
    MainWindow &w = window();
    AppPrefs &prefs = *appState().prefs;
    struct Case
    {
        bool pref, simple, protocol, supported, shown;
    };
    // The first row meets all the conditions and is the only one shown. The others break one each:
    // the preference off, simple mode on, no protocol, and a protocol without support. In the row
    // without a protocol the supported value is not used.
    const Case cases[] = {
        {true, false, true, true, true},   {false, false, true, true, false}, {true, true, true, true, false},
        {true, false, false, true, false}, {true, false, true, false, false},
    };
    for (const Case &c : cases) {
        // Made anew in each round, so a row without a protocol really finds null and not the one
        // from the row before.
        std::unique_ptr<ActiveProtocol> active;
        if (c.protocol) {
            active = std::make_unique<ActiveProtocol>();
            active->protocol.rotary = c.supported;
            active->protocol.cylinderCorrection = c.supported;
        }
        prefs.simpleMode = c.simple;
        prefs.showRotaryOnMain = c.pref;
        prefs.showCylinderCorrectionOnMain = false;
        EXPECT_EQ(w.showRotaryOnMain(), c.shown);
        EXPECT_FALSE(w.showCylinderCorrectionOnMain()); // its own switch is off
        // The two switches trade places, which shows that each answer follows its own preference
        // and not its neighbour's.
        prefs.showRotaryOnMain = false;
        prefs.showCylinderCorrectionOnMain = c.pref;
        EXPECT_EQ(w.showCylinderCorrectionOnMain(), c.shown);
        EXPECT_FALSE(w.showRotaryOnMain());
    }
    prefs.simpleMode = false;
}

// Two fonts are recorded within one wait. The second replaces the first and nothing reaches the
// preferences yet, so fonts merely passed over do not fill the recent list.
TEST_F(MainWindowServices, OnlyTheLastFontWithinTheDelayIsKept)
{
    MainWindow &w = window();
    FontEntry first;
    first.family = QStringLiteral("First");
    FontEntry second;
    second.family = QStringLiteral("Second");
    QTimer *timer = w.recentFontTimer();
    if (!timer)
        GTEST_SKIP() << "the window was built without its recent-font timer";
    w.recordRecentFont(first);
    ASSERT_TRUE(timer->isActive());
    EXPECT_EQ(timer->interval(), 3000);
    w.recordRecentFont(second); // restarts the wait
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(timer->interval(), 3000);
    EXPECT_EQ(w.recentFont().family, QStringLiteral("Second"));
    EXPECT_TRUE(appState().prefs->fontRecents.isEmpty()); // nothing before the timer fires
    // Stopped by hand so that the pending font is not written after the checks.
    timer->stop();
}

TEST_F(MainWindowServices, TheFontChosenLastReachesTheRecentFontsWhenTheWaitEnds)
{
    MainWindow &w = window();
    QTimer *timer = w.recentFontTimer();
    if (!timer)
        GTEST_SKIP() << "the window was built without its recent-font timer";
    AppPrefs &prefs = *appState().prefs;
    const QList<FontEntry> saved = prefs.fontRecents;
    prefs.fontRecents.clear();
    FontEntry chosen;
    chosen.family = QStringLiteral("Chosen");
    chosen.flags = FontEntry::Shx;
    w.recordRecentFont(chosen);
    // Starting a running timer again replaces its interval, so the font recorded above is
    // delivered after about 1 ms. The loop gives it at most 200 waits of 5 ms and ends as soon as
    // the timer is no longer active.
    timer->start(1); // the 3000 ms wait, shortened
    for (int i = 0; i < 200 && timer->isActive(); ++i)
        QTest::qWait(5);
    ASSERT_EQ(prefs.fontRecents.size(), 1);
    EXPECT_EQ(prefs.fontRecents.first().family, QStringLiteral("Chosen"));
    EXPECT_TRUE(prefs.fontRecents.first().isShx());
    // The list in memory is not enough: the stored form must carry the family too, under the key
    // "name".
    EXPECT_TRUE(prefs.storedJson().value("FontRecents").toArray().first().toObject().value("name") == QStringLiteral("Chosen"));
    prefs.fontRecents = saved;
}

TEST_F(MainWindowServices, WithoutVariableTextShapesTheSerialStays)
{
    MainWindow &w = window();
    VariableText &text = variableText();
    // variableText() gives a reference to shared state, so the whole record is copied here and
    // written back at the end.
    const VariableText saved = text;
    text.current = 10;
    text.increment = 5;
    text.end = 12;
    text.start = 1;
    // With automatic advance on, the false below comes from the document holding no variable text,
    // not from the switch. The plain square keeps the document from being merely empty.
    text.autoAdvance = true;
    appState().document->addShape(square(0, 0, 5, nullptr), false);
    EXPECT_FALSE(w.advanceVariableText());
    EXPECT_EQ(text.current, 10);
    // 10 + 5 is 15, past the end of 12, so the serial goes back to its start, 1.
    text.advanceSerial(); // the one wrap rule the window advances by
    EXPECT_EQ(text.current, 1);
    text = saved;
}

TEST_F(MainWindowServices, GalvoFrameCollectsFramedLeavesInsideTheArea)
{
    MainWindow &w = window();
    CutSetting output;
    output.doOutput = true;
    CutSetting hidden;
    hidden.doOutput = false;
    const Rect2 area(0, 0, 100, 100);

    // A group: its output member is taken, the hidden non-output one not.
    GroupShape group;
    group.addChild(square(10, 10, 5, &output), false);
    group.addChild(square(20, 10, 5, &hidden), false);
    QList<Shape *> out;
    QSet<Shape *> arrays;
    QList<Shape *> temporaries;
    // The lists and this flag are passed from call to call. The test clears out before reusing it,
    // and resets the flag where a later check reads it.
    bool outside = false;
    w.collectGalvoFrameShapes(&group, area, out, arrays, temporaries, outside);
    ASSERT_EQ(out.size(), 1);
    // The member itself is returned and not a copy, which is why temporaries stays empty.
    EXPECT_EQ(out[0], group.firstChild());
    EXPECT_FALSE(outside);
    EXPECT_TRUE(arrays.isEmpty());
    EXPECT_TRUE(temporaries.isEmpty());

    // Half outside: not taken, and the caller hears of it.
    std::unique_ptr<Shape> half(square(95, 50, 10, &output));
    out.clear();
    w.collectGalvoFrameShapes(half.get(), area, out, arrays, temporaries, outside);
    EXPECT_TRUE(out.isEmpty());
    EXPECT_TRUE(outside);

    // A tool layer frames only with its frame switch on; no layer frames.
    CutSetting tool;
    // With output off, only the frame switch can let this layer in.
    tool.doOutput = false;
    tool.subLayer(0).type = CutType_Tool;
    for (bool frame : {true, false}) {
        tool.frame = frame;
        std::unique_ptr<Shape> marked(square(1, 1, 2, &tool));
        out.clear();
        outside = false;
        w.collectGalvoFrameShapes(marked.get(), area, out, arrays, temporaries, outside);
        EXPECT_EQ(out.size(), frame ? 1 : 0) << frame;
    }
    std::unique_ptr<Shape> loose(square(1, 1, 2, nullptr));
    out.clear();
    w.collectGalvoFrameShapes(loose.get(), area, out, arrays, temporaries, outside);
    EXPECT_EQ(out.size(), 1);

    // A virtual array: its copies are new shapes the caller frees, marked
    // as copies.
    std::unique_ptr<Shape> source(square(0, 0, 10, &output));
    ArrayShape array;
    array.settings.numCols = 3;
    array.settings.numRows = 1;
    array.addSourceShapes({source.get()});
    out.clear();
    outside = false;
    w.collectGalvoFrameShapes(&array, area, out, arrays, temporaries, outside);
    // Three columns by one row make three places; the source fills one, so two copies are made.
    // The source itself is not in out, which holds just those copies.
    EXPECT_EQ(temporaries.size(), 2);
    EXPECT_EQ(out, temporaries);
    EXPECT_EQ(arrays, QSet<Shape *>(temporaries.cbegin(), temporaries.cend()));
    // Only the copies are freed here; the source still belongs to its unique_ptr.
    qDeleteAll(temporaries);
}

TEST(GalvoRotaryConfig, DefaultsInTheirOrder)
{
    // The bindings fix the count and order of the fields, the values the
    // defaults.
    using C = GalvoRotaryConfig;
    static_assert(std::is_same_v<decltype(C::axis), int32_t> && std::is_same_v<decltype(C::stepsPerUnit), float>
                  && std::is_same_v<decltype(C::homeSpeed), int32_t> && std::is_same_v<decltype(C::isRotary), bool>
                  && std::is_same_v<decltype(C::diameter), float> && std::is_same_v<decltype(C::outputCenter), float>);
    // A structured binding must name exactly as many fields as the struct has, so adding or
    // removing one of the 22 stops the build here until this test is brought up to date.
    const auto [enabled, axis, steps, minSpeed, maxSpeed, accel, returnSpeed, unfilledA, unfilledB, unfilledC,
                reverse, returnToStart, doHome, roller, object, chuck, split, wholeSlice, splitSize, overlap,
                maxShape, centre] = GalvoRotaryConfig{};
    EXPECT_FALSE(enabled);
    EXPECT_EQ(axis, 0);
    EXPECT_EQ(steps, 5000.0f);
    EXPECT_EQ(minSpeed, 500);
    EXPECT_EQ(maxSpeed, 3000);
    EXPECT_EQ(accel, 100);
    EXPECT_EQ(returnSpeed, 3000);
    EXPECT_EQ(unfilledA, 500);
    EXPECT_EQ(unfilledB, 10);
    EXPECT_TRUE(unfilledC);
    EXPECT_FALSE(reverse);
    EXPECT_TRUE(returnToStart);
    EXPECT_FALSE(doHome);
    EXPECT_EQ(roller, 50.0f);
    EXPECT_EQ(object, 50.0f);
    EXPECT_TRUE(chuck);
    EXPECT_FALSE(split);
    EXPECT_FALSE(wholeSlice);
    EXPECT_EQ(splitSize, 5.0f);
    EXPECT_EQ(overlap, 0.1f);
    EXPECT_EQ(maxShape, 20.0f);
    EXPECT_EQ(centre, -1.0f);
}
