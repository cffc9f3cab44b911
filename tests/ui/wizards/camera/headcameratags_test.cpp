// The head-camera wizard's tag procedure over frames of the tag field: the
// offset shown and Auto Center's jog, a busy machine, the state that finds
// no correction, and a job that completes after its stream stopped.

#include "headcamerarig.h"

#include "tests/vision/markers/headcamerafield.h"
#include "vision/calibration/undistort.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

QImage fieldFrame(float centreX, float centreY)
{
    const cv::Mat m = headcamerafield::drawField(centreX, centreY);
    QImage img;
    matToQImage(m, &img, false);
    return img.convertToFormat(QImage::Format_ARGB32);
}

} // namespace

TEST_F(HeadCameraRig, TheTagStateShowsTheOffsetAndAutoCenterJogsItAway)
{
    HeadCameraAlignmentWizard &w = open();
    QTest::mouseClick(form().pbNext, Qt::LeftButton);
    ASSERT_EQ(w.state(), 8);
    // Centred: no offset, nothing to centre.
    deliver(fieldFrame(20.0f, 14.0f));
    ASSERT_TRUE(w.lastResult());
    EXPECT_TRUE(form().lbStatus->text().startsWith("found 35 tags in ")) << form().lbStatus->text().toStdString();
    EXPECT_NEAR(w.lastResult()->centerOffset.x, 0.0f, 0.05f);
    EXPECT_NEAR(w.lastResult()->centerOffset.y, 0.0f, 0.05f);
    // The field's 12 px/mm measured into the scale box.
    EXPECT_NEAR(form().sbPixelsPerMM->value(), 12.0, 0.1);

    // 3 mm right of and 2 mm below the target centre: Auto Center jogs back.
    w.markersLayer()->clearHistory();
    deliver(fieldFrame(23.0f, 16.0f));
    ASSERT_TRUE(w.lastResult());
    EXPECT_NEAR(w.lastResult()->centerOffset.x, 3.0f, 0.05f);
    EXPECT_NEAR(w.lastResult()->centerOffset.y, 2.0f, 0.05f);
    EXPECT_EQ(form().lbPosX->text(), "3");
    EXPECT_EQ(form().lbPosY->text(), "2");
    ASSERT_TRUE(form().pbAutoCenter->isEnabled());
    protocol.take();
    const ToolPosition before = *protocol.head;
    QTest::mouseClick(form().pbAutoCenter, Qt::LeftButton);
    EXPECT_NEAR(protocol.head->x() - before.x(), -3.0f, 0.05f);
    EXPECT_NEAR(protocol.head->y() - before.y(), -2.0f, 0.05f);
    EXPECT_FALSE(form().pbAutoCenter->isEnabled());
    EXPECT_TRUE(form().lbPosX->text().isEmpty());

    // With the X origin mirrored the jog's x turns round.
    prefs.mirrorX = true;
    deliver(fieldFrame(23.0f, 16.0f));
    const ToolPosition again = *protocol.head;
    QTest::mouseClick(form().pbAutoCenter, Qt::LeftButton);
    EXPECT_NEAR(protocol.head->x() - again.x(), 3.0f, 0.1f);
}

TEST_F(HeadCameraRig, ABusyMachineSuppressesTheTagsAndClearsTheMarkers)
{
    HeadCameraAlignmentWizard &w = open();
    QTest::mouseClick(form().pbNext, Qt::LeftButton);
    protocol.busy = true;
    deliver(fieldFrame(23.0f, 16.0f));
    EXPECT_FALSE(w.lastResult());
    EXPECT_FALSE(form().pbAutoCenter->isEnabled());
    EXPECT_FALSE(w.gridcrossLayer().visible);
    EXPECT_TRUE(w.markersLayer()->markers().empty());
    EXPECT_EQ(w.previewImage().size(), QSize(800, 600)); // the picture still shows
}

TEST_F(HeadCameraRig, WithoutACorrectionTheLastStateSaysBadAlignmentAndKeepsFinishOff)
{
    HeadCameraAlignmentWizard &w = open();
    QTest::mouseClick(form().pbNext, Qt::LeftButton);
    QTest::mouseClick(form().pbNext, Qt::LeftButton);
    QTest::mouseClick(form().pbNext, Qt::LeftButton);
    ASSERT_EQ(w.state(), 10);
    EXPECT_EQ(form().lblInstructions->text(), "Bad Alignment. Please go back and try again.");
    EXPECT_FALSE(form().pbNext->isEnabled());
    EXPECT_EQ(form().pbNext->text(), "Finish");

    // With the field seen in states 8 and 9, state 10 finds its correction.
    QTest::mouseClick(form().pbBack, Qt::LeftButton);
    QTest::mouseClick(form().pbBack, Qt::LeftButton);
    deliver(fieldFrame(20.0f, 14.0f));
    QTest::mouseClick(form().pbNext, Qt::LeftButton);
    deliver(fieldFrame(20.0f, 14.0f));
    // The scale frames hide the tag layers.
    EXPECT_FALSE(w.markersLayer()->visible);
    QTest::mouseClick(form().pbNext, Qt::LeftButton);
    EXPECT_FLOAT_EQ(w.scaleX(), float(form().sbPixelsPerMM->value()));
    EXPECT_TRUE(w.perspectiveValid());
    EXPECT_TRUE(form().pbNext->isEnabled());
    EXPECT_FALSE(w.schematicScene().items().isEmpty());
}

TEST_F(HeadCameraRig, AJobThatCompletesAfterItsStreamStoppedOnlyLogs)
{
    HeadCameraAlignmentWizard &w = open();
    QTest::mouseClick(form().pbNext, Qt::LeftButton);
    auto data = std::make_shared<VisionFrameData>();
    const QImage frame = fieldFrame(20.0f, 14.0f);
    data->size = frame.size();
    data->cachedImage = frame;
    Cancellable stream;
    w.processCapturedFrame(VisionFrame{data}, stream);
    stream.cancel();
    settle();
    EXPECT_FALSE(w.lastResult());
    EXPECT_TRUE(w.previewImage().isNull());
    // A cancelled stream's frames are not even queued.
    w.processCapturedFrame(VisionFrame{data}, stream);
    EXPECT_TRUE(w.taskQueue().isIdle());
}

// Auto Center with the test fire on: the fire-off goes first and the jog
// carries no power; a fire-off the controller does not take keeps the head.
TEST_F(HeadCameraRig, AutoCenterSwitchesTheTestFireOffFirst)
{
    HeadCameraAlignmentWizard &w = open();
    QTest::mouseClick(form().pbNext, Qt::LeftButton);
    ASSERT_EQ(w.state(), 8);
    protocol.canFire = true;
    for (const bool taken : {true, false}) {
        SCOPED_TRACE(taken ? "taken" : "refused");
        w.markersLayer()->clearHistory();
        deliver(fieldFrame(23.0f, 16.0f));
        ASSERT_TRUE(form().pbAutoCenter->isEnabled());
        control.Fire_clicked();
        ASSERT_TRUE(appState().toolModel.state().isLaserOn());
        protocol.take();
        protocol.sendAnswer = taken;
        const ToolPosition before = *protocol.head;
        QTest::mouseClick(form().pbAutoCenter, Qt::LeftButton);
        const QStringList calls = protocol.take();
        ASSERT_FALSE(calls.isEmpty());
        EXPECT_EQ(calls.first(), "sendCommand(FIRE OFF, wait)");
        if (taken) {
            ASSERT_EQ(calls.size(), 2) << calls.join(" | ").toStdString();
            EXPECT_TRUE(calls[1].startsWith("JogXY(-2.9")) << calls[1].toStdString();
            EXPECT_TRUE(calls[1].endsWith(", 0, 0, 0)")) << calls[1].toStdString();
        } else {
            EXPECT_EQ(calls.size(), 1) << calls.join(" | ").toStdString();
            EXPECT_EQ(protocol.head->x(), before.x());
        }
        protocol.sendAnswer = true;
        if (!taken)
            control.Fire_clicked();
    }
}
