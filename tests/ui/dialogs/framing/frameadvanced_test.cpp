#include "ui/dialogs/framing/frameadvanced.h"

#include "CoreGui/laser/galvo/galvoflags.h"
#include "app/core/appstate.h"
#include "fakes/recordinggalvoprotocol.h"
#include "model/document/appprefs.h"
#include "support/linepath.h"
#include "ui/alerts/alertbox.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The state record's preferences for the test's life.
struct FramePrefs
{
    FramePrefs() : saved(appState().prefs) { appState().prefs = &prefs; }
    ~FramePrefs() { appState().prefs = saved; }
    AppPrefs prefs;
    AppPrefs *saved;
};

// Two squares: 10 wide at (5, 5) and 5 wide at (20, 5).
struct TwoSquares
{
    TwoSquares()
        : a(linePath(nullptr, {{5, 5}, {15, 5}, {15, 15}, {5, 15}}, true)),
          b(linePath(nullptr, {{20, 5}, {25, 5}, {25, 10}, {20, 10}}, true))
    {
    }
    QList<Shape *> list() const { return {a.get(), b.get()}; }
    std::unique_ptr<Shape> a, b;
};

Point2 jump(float x, float y)
{
    return Point2(-x, -y);
}

} // namespace

TEST(FrameAdvanced, HoldsTheBoardsFrameFlagForItsLife)
{
    ASSERT_FALSE(advancedFrameOpen());
    {
        ScriptedDialogs dialogs;
        auto dialog = makeDialog<FrameAdvanced>(nullptr);
        EXPECT_TRUE(advancedFrameOpen());
        EXPECT_EQ(execDialog(*dialog), QDialog::Rejected);
        // Closing is not the end of its life: the caller still reads it.
        EXPECT_TRUE(advancedFrameOpen());
        EXPECT_FALSE(dialog->startRequested);
        EXPECT_FALSE(dialog->startViaMainWindow);
    }
    EXPECT_FALSE(advancedFrameOpen());
}

TEST(FrameAdvanced, AModeChecksItsButtonAndEnablesItsOptions)
{
    struct Case
    {
        int asked, mode;
    };
    const Case cases[] = {{1, 1}, {2, 2}, {3, 3}, {0, 0}, {-1, 1}, {7, 1}};
    FrameAdvanced dialog;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.asked);
        dialog.setFrameMode(c.asked);
        EXPECT_EQ(dialog.frameMode(), c.mode);
        EXPECT_EQ(dialog.pbFrame->isChecked(), c.mode == 1);
        EXPECT_EQ(dialog.pbOFrame->isChecked(), c.mode == 2);
        EXPECT_EQ(dialog.pbCFrame->isChecked(), c.mode == 3);
        EXPECT_EQ(dialog.cbIndividually->isEnabled(), c.mode != 3);
        EXPECT_EQ(dialog.cbOutsideOnly->isEnabled(), c.mode == 3);
    }
    dialog.pbOFrame->click();
    EXPECT_EQ(dialog.frameMode(), 2);
}

// Bounds and hulls, whole and path by path, as the poll sends them.
TEST(FrameAdvanced, ThePollTracesTheChosenOutline)
{
    FramePrefs prefs;
    RecordingGalvoProtocol protocol;
    TwoSquares squares;
    FrameAdvanced dialog;
    dialog.protocol = &protocol;
    dialog.setShapes(squares.list(), {});
    dialog.configure(false, true, true, true, false);
    dialog.setFrameMode(1);
    dialog.cbIndividually->setChecked(false);
    dialog.beginFraming();
    EXPECT_TRUE(dialog.framingBegun());
    EXPECT_EQ(dialog.lblModeStatus->text(), QString());
    dialog.poll();
    dialog.poll();
    EXPECT_EQ(protocol.take(), (QStringList{"galvoPrepare()", "galvoSetParams(4 points, 0, 0)",
                                            "galvoStartFrameLoop()", "galvoStartFrameLoop()"}));
    // The whole job's bounds: four traced corners, no jump, not closed.
    EXPECT_EQ(protocol.framePaths.last(), (QList<Point2>{{5, 5}, {25, 5}, {25, 15}, {5, 15}}));

    // Path by path: a jump to each first corner, then the closed outline.
    dialog.cbIndividually->setChecked(true);
    dialog.poll();
    EXPECT_EQ(protocol.framePaths.last(),
              (QList<Point2>{jump(5, 5), {15, 5}, {15, 15}, {5, 15}, {5, 5}, jump(20, 5), {25, 5}, {25, 10},
                             {20, 10}, {20, 5}}));
    // The hull of each path from its largest x, counter-clockwise, its
    // first point once more at the end.
    dialog.pbOFrame->click();
    dialog.poll();
    EXPECT_EQ(protocol.framePaths.last(),
              (QList<Point2>{jump(15, 15), {15, 15}, {5, 15}, {5, 5}, {15, 5}, {15, 15}, {15, 15}, jump(25, 10),
                             {25, 10}, {20, 10}, {20, 5}, {25, 5}, {25, 10}, {25, 10}}));
    dialog.cbIndividually->setChecked(false);
    dialog.poll();
    EXPECT_EQ(protocol.framePaths.last(),
              (QList<Point2>{{25, 10}, {15, 15}, {5, 15}, {5, 5}, {25, 5}, {25, 10}}));
    // Contours are not traced here: nothing new is sent.
    const qsizetype sent = protocol.framePaths.size();
    dialog.pbCFrame->click();
    protocol.take();
    dialog.poll();
    EXPECT_EQ(protocol.framePaths.size(), sent);
    EXPECT_EQ(protocol.take(), QStringList{"galvoStartFrameLoop()"});
    // Not connected: the poll touches nothing.
    protocol.connected = false;
    dialog.pbFrame->click();
    dialog.poll();
    EXPECT_TRUE(protocol.take().isEmpty());
}

TEST(FrameAdvanced, StartHandsTheJobBackOnceTheMachineIsFree)
{
    FramePrefs prefs;
    QStringList boxes;
    setAlertHandler([&](const AlertBoxRequest &box) {
        boxes << box.title + QLatin1Char('|') + box.text;
        return 0;
    });
    RecordingGalvoProtocol protocol;
    {
        // Jobs run inside the dialog are not this dialog's: Start stays off.
        FrameAdvanced dialog;
        dialog.protocol = &protocol;
        dialog.configure(true, true, true, true, true);
        EXPECT_FALSE(dialog.pbStart->isEnabled());
    }
    {
        // The door open: the warning and nothing else.
        FrameAdvanced dialog;
        dialog.protocol = &protocol;
        dialog.configure(false, true, true, true, false);
        protocol.doorOpen = true;
        protocol.take();
        dialog.pbStart->click();
        EXPECT_EQ(boxes, QStringList{"Cannot start with door open|Please close door / check the door switch and "
                                     "try again"});
        EXPECT_FALSE(dialog.startRequested);
        EXPECT_TRUE(protocol.take().isEmpty());
        protocol.doorOpen = false;

        // Busy for three more answers: it waits them out, then accepts.
        protocol.busyQueries = 3;
        dialog.beginFraming();
        protocol.take();
        dialog.pbStart->click();
        EXPECT_TRUE(dialog.startRequested);
        EXPECT_EQ(dialog.result(), int(QDialog::Accepted));
        EXPECT_EQ(protocol.busyQueries, 0);
        EXPECT_FALSE(dialog.framingBegun());
        const QStringList calls = protocol.take();
        ASSERT_FALSE(calls.isEmpty());
        EXPECT_EQ(calls.first(), QStringLiteral("galvoStopFrameLoop()"));
    }
    {
        // A machine that stays busy does not hold the dialog for ever.
        const int limit = FrameAdvanced::busyWaitLimitMs;
        FrameAdvanced::busyWaitLimitMs = 30;
        protocol.busy = true;
        FrameAdvanced dialog;
        dialog.protocol = &protocol;
        dialog.configure(false, true, true, true, false);
        dialog.pbStart->click();
        EXPECT_TRUE(dialog.startRequested);
        FrameAdvanced::busyWaitLimitMs = limit;
    }
    EXPECT_EQ(FrameAdvanced::kBusyWaitLimitMs, 5000);
    setAlertHandler(nullptr);
}

TEST(FrameAdvanced, TheChoicesAreKeptAsTheFramingPreferences)
{
    FramePrefs prefs;
    EXPECT_EQ(prefs.prefs.frameMode, 1);
    EXPECT_TRUE(prefs.prefs.frameIndividually);
    EXPECT_TRUE(prefs.prefs.frameOutsideOnly);
    EXPECT_FALSE(prefs.prefs.frameImageBounds);
    EXPECT_FALSE(prefs.prefs.frameToolsOnly);
    prefs.prefs.frameMode = 3;
    prefs.prefs.frameIndividually = false;
    prefs.prefs.frameImageBounds = true;
    {
        FrameAdvanced dialog;
        EXPECT_EQ(dialog.frameMode(), 3);
        EXPECT_FALSE(dialog.cbIndividually->isChecked());
        EXPECT_TRUE(dialog.cbImageBounds->isChecked());
        dialog.setFrameMode(2);
        dialog.cbToolLayersOnly->setChecked(true);
    }
    EXPECT_EQ(prefs.prefs.frameMode, 2);
    EXPECT_TRUE(prefs.prefs.frameToolsOnly);
    EXPECT_EQ(prefs.prefs.toJson().value(QStringLiteral("Frame_Mode")).toInt(), 2);
    EXPECT_TRUE(prefs.prefs.toJson().value(QStringLiteral("Frame_ToolsOnly")).toBool());
}

TEST(FrameAdvanced, ClosingStopsTheLiveFrame)
{
    FramePrefs prefs;
    RecordingGalvoProtocol protocol;
    FrameAdvanced dialog;
    dialog.protocol = &protocol;
    dialog.beginFraming();
    protocol.take();
    dialog.reject();
    EXPECT_EQ(protocol.take(), QStringList{"galvoStopFrameLoop()"});
    EXPECT_FALSE(dialog.framingBegun());
}
