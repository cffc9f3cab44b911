/*
 * Drives the framing dialog with a fake protocol that records what it is asked to do. The fixture
 * wires dialog, options and protocol together. Most tests then place the head and call poll() by
 * hand, so the outcome depends on the sequence of readings and not on timing; one test runs exec()
 * to show that the dialog polls by itself. Readings carry over from poll to poll, because a frame
 * is sent only when two successful ones lie close together.
 */
#include "ui/dialogs/framing/framecontinuous.h"

#include "fakes/recordingprotocol.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <optional>

namespace {

class FrameContinuousTest : public ::testing::Test
{
protected:
    FrameContinuousTest()
    {
        options.startX = 12.5f;
        options.startY = 7.0f;
        options.mode = 1;
        options.rotaryOn = true;
        options.rotaryDiameter = 80.0f;
        dialog.protocol = &protocol;
        dialog.options = &options;
        dialog.path = {{0, 10}, {20, 10}, {20, 0}, {0, 0}};
        dialog.speed = 30.0f;
        dialog.power = 4.0f;
        dialog.laserOn = true;
    }
    // One poll with the head reading there (none: the read fails).
    void readAt(std::optional<Point2> at)
    {
        // Assigned on each call, so an earlier position never lingers in the fake. The optional is
        // spelled out because a position and nullopt have no common type for the conditional.
        protocol.head = at ? std::optional<ToolPosition>(ToolPosition(at->x, at->y)) : std::nullopt;
        dialog.poll();
    }
    bool stopped() const { return protocol.calls.filter(QStringLiteral("stop")).size() > 0; }

    RecordingProtocol protocol;
    FrameOptions options;
    // Declared last, so it is destroyed first: it holds plain pointers to the protocol and options
    // above.
    FrameContinuous dialog;
};

} // namespace

TEST_F(FrameContinuousTest, TheFormIsTheSmallFramingWindow)
{
    EXPECT_EQ(dialog.objectName(), "FrameContinuous");
    EXPECT_EQ(dialog.windowTitle(), "Framing");
    EXPECT_EQ(dialog.size(), QSize(337, 106));
    EXPECT_EQ(dialog.label_2->text(), "Framing");
    EXPECT_EQ(dialog.label->text(), "Press OK When Finished");
    EXPECT_EQ(dialog.label_2->alignment(), Qt::AlignCenter);
    EXPECT_EQ(dialog.label->alignment(), Qt::AlignCenter);
    EXPECT_EQ(dialog.buttonBox->standardButtons(), QDialogButtonBox::Ok);
}

TEST_F(FrameContinuousTest, FramesEachTimeTwoReadingsShowTheHeadAtRest)
{
    struct Step
    {
        const char *what;
        std::optional<Point2> at;
        bool frames;
    };
    // The rows form one sequence, not separate cases. The failed read must not replace the
    // remembered position: (10, 10) after it still matches the (10, 10) before it and frames.
    const Step steps[] = {
        {"the first reading", Point2(10, 10), false},
        {"the second at the same place", Point2(10, 10), true},
        {"a failed read changes nothing", std::nullopt, false},
        {"still there after it", Point2(10, 10), true},
        {"moved away", Point2(40, 30), false},
        {"creeping by 0.09 in x", Point2(40.09f, 30), true},
        {"creeping by 0.09 in y", Point2(40.09f, 30.09f), true},
        {"a step of half a millimetre", Point2(40.59f, 30.09f), false},
        {"at rest again", Point2(40.59f, 30.09f), true},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.what);
        const qsizetype before = protocol.frames.size();
        readAt(s.at);
        EXPECT_EQ(protocol.frames.size(), before + (s.frames ? 1 : 0));
    }
    // The boundary near the origin, where 0.1 is read as no less than 0.1.
    protocol.frames.clear();
    // Four polls: (0, 0) is far from the last place, the next two steps are 0.1 each, and only 0.1
    // to 0.19 in y stays under the limit.
    for (Point2 at : {Point2(0, 0), Point2(0.1f, 0), Point2(0.1f, 0.1f), Point2(0.1f, 0.19f)})
        readAt(at);
    EXPECT_EQ(protocol.frames.size(), 1) << "only the step of 0.09 is at rest";
}

TEST_F(FrameContinuousTest, EachFrameCarriesTheCallersFrameUnchanged)
{
    readAt(Point2(5, 5));
    readAt(Point2(5, 5));
    readAt(Point2(5, 5));
    // Three readings give two frames, as the first has nothing to compare with. The assertion also
    // keeps the loop below from passing on an empty list.
    ASSERT_EQ(protocol.frames.size(), 2);
    for (const RecordingProtocol::FrameCall &frame : std::as_const(protocol.frames)) {
        EXPECT_EQ(frame.points, (QList<Point2>{{0, 10}, {20, 10}, {20, 0}, {0, 0}}));
        EXPECT_EQ(frame.options.startX, 12.5f);
        EXPECT_EQ(frame.options.startY, 7.0f);
        EXPECT_EQ(frame.options.mode, 1);
        EXPECT_TRUE(frame.options.rotaryOn);
        EXPECT_EQ(frame.options.rotaryDiameter, 80.0f);
        EXPECT_EQ(frame.speed, 30.0f);
        EXPECT_EQ(frame.power, 4.0f);
        EXPECT_TRUE(frame.laserOn);
        EXPECT_FALSE(frame.wait);
    }
}

TEST_F(FrameContinuousTest, AMachineNoLongerReadyClosesItAtTheNextPoll)
{
    dialog.show();
    readAt(Point2(5, 5));
    EXPECT_TRUE(dialog.isVisible());
    protocol.ready = false;
    // This second reading at the same place would frame if the machine were ready, so the empty
    // list below shows that readiness is checked before framing.
    readAt(Point2(5, 5));
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_TRUE(protocol.frames.isEmpty());
    EXPECT_FALSE(stopped());

    // No protocol at all closes it too.
    FrameContinuous orphan;
    orphan.show();
    orphan.poll();
    EXPECT_FALSE(orphan.isVisible());
}

TEST_F(FrameContinuousTest, ItsOwnTimerPollsWhileItRuns)
{
    protocol.head = ToolPosition(5, 5);
    bool timedOut = false;
    // The machine goes away once the dialog has framed, however slow the
    // machine running the test; the safety net only ends a hang.
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, &dialog, [this] {
        if (!protocol.frames.isEmpty())
            protocol.ready = false;
    });
    watch.start(1);
    // Accepted marks the timeout, since a machine that went away gives Rejected. With the dialog
    // as context, a pending shot is dropped when the fixture is destroyed and cannot write to the
    // local flag.
    QTimer::singleShot(10000, &dialog, [&] {
        timedOut = true;
        dialog.done(QDialog::Accepted);
    });
    EXPECT_EQ(dialog.exec(), QDialog::Rejected);
    EXPECT_FALSE(timedOut);
    EXPECT_FALSE(protocol.frames.isEmpty()) << "the head rested while the dialog ran";
}

TEST_F(FrameContinuousTest, OkOrEscapeEndsItAndLeavesTheMachinesFrameRunning)
{
    readAt(Point2(5, 5));
    readAt(Point2(5, 5));
    ASSERT_EQ(protocol.frames.size(), 1);

    dialog.show();
    dialog.buttonBox->button(QDialogButtonBox::Ok)->click();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);

    // The same dialog is shown again with Accepted as its last result, so Rejected below can only
    // come from Escape.
    dialog.show();
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);

    EXPECT_FALSE(stopped());
    EXPECT_EQ(protocol.frames.size(), 1);
}
