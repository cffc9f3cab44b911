// The head-camera wizard driven as a user drives it: pages and states with
// Next and Back, the jogs that forget the measured tags first, Pause, the
// height boxes, the mode's picture, and what Finish stores on the device.

#include "headcamerarig.h"

#include "model/document/projectdocument.h"
#include "model/layers/cutsetting.h"
#include "support/alertrecorder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Both procedures open with this text: it is expected in state 8 and again in state 0. The
// comparison is exact, down to the two spaces between the sentences.
const QString kTagStart = QStringLiteral("Use the arrow buttons to jog until the target pattern is roughly in the "
                                         "middle of the preview.  Click Next when ready.");

// The picture is one flat colour with no pattern in it, so the marks in these tests come from the
// scripted double-clicks alone. Its size is what matters, since positions and predictions are
// judged against it.
QImage greyFrame(int w, int h)
{
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(QColor(128, 128, 128));
    return img;
}

// The manual procedure on a 640 × 480 frame at 10 pixels per mm: the target
// centre on the frame centre, crossing '1' one pitch to the right and '2'
// one pitch down.
void markTarget(HeadCameraRig &rig, HeadCameraAlignmentForm &form)
{
    // Call this in state 0 of the manual procedure, with a 640 × 480 frame already in the preview.
    // Content coordinates run from 0 at the top of the picture down to -480, which puts the frame
    // centre at (320, -240).
    QTest::mouseClick(form.pbNext, Qt::LeftButton); // state 1
    rig.doubleClick(QPointF(320, -240));
    QTest::mouseClick(form.pbNext, Qt::LeftButton); // 2
    // One pitch is 31.25 pixels, 3.125 mm at 10 pixels per mm, so the crossing sits at 320 + 31.25
    // = 351.25.
    rig.doubleClick(QPointF(351.25, -240));
    // State 3 needs no double-click, because its crossing is carried on from the first two marks:
    // 2 × 351.25 - 320 = 382.5. That lies within the 640 pixel width, so the state is shown and
    // takes a Next of its own.
    QTest::mouseClick(form.pbNext, Qt::LeftButton); // 3: predicted at 382.5
    QTest::mouseClick(form.pbNext, Qt::LeftButton); // 4
    // Down the picture is more negative: -240 - 31.25 = -271.25. The same pitch both ways gives
    // equal scales in X and Y.
    rig.doubleClick(QPointF(320, -271.25));
    QTest::mouseClick(form.pbNext, Qt::LeftButton); // 5
    QTest::mouseClick(form.pbNext, Qt::LeftButton); // 6
    QTest::mouseClick(form.pbNext, Qt::LeftButton); // 7
}

} // namespace

TEST_F(HeadCameraRig, TheFormOpensOnTheSetUpPageWithItsDefaults)
{
    HeadCameraAlignmentWizard &w = open();
    EXPECT_EQ(w.windowTitle(), "Head-Mounted Camera Alignment");
    EXPECT_EQ(w.size(), QSize(1100, 760));
    EXPECT_EQ(w.page(), 0);
    EXPECT_FALSE(form().pbBack->isEnabled());
    EXPECT_TRUE(form().pbNext->isEnabled());
    EXPECT_FALSE(form().pbAutoCenter->isEnabled());
    // Index 1 is the mode that leads to state 8 on Next; the manual procedure is index 0 and has
    // to be chosen.
    EXPECT_EQ(form().cbMode->currentIndex(), 1);
    EXPECT_EQ(form().cbSamples->currentText(), "8");
    EXPECT_EQ(w.markersLayer()->depth(), 8);
    EXPECT_DOUBLE_EQ(form().sbTagSize->value(), 4.0);
    EXPECT_DOUBLE_EQ(form().sbTextSize->value(), 5.0);
    EXPECT_DOUBLE_EQ(form().sbDistance->value(), 10.0);
    EXPECT_DOUBLE_EQ(form().sbZDistance->value(), 1.0);
    EXPECT_DOUBLE_EQ(form().sbPixelsPerMM->value(), 50.0);
    EXPECT_DOUBLE_EQ(form().sbLineSpeed->maximum(), 10000.0);
    EXPECT_EQ(form().sbLineSpeed->decimals(), 0);
    // Both layers start with equal minimum and maximum power and with air assist off; only the
    // type checked after the loop tells them apart.
    for (CutSetting *layer : {w.lineSetting(), w.fillSetting()}) {
        const CutSubLayer &sub = layer->subLayer(0);
        EXPECT_FLOAT_EQ(sub.minPower, 10.0f);
        EXPECT_FLOAT_EQ(sub.maxPower, 10.0f);
        EXPECT_FLOAT_EQ(sub.speed, 100.0f);
        EXPECT_FALSE(sub.runBlower);
        EXPECT_FALSE(sub.autoBlower);
    }
    EXPECT_EQ(w.lineSetting()->subLayer(0).type, int(CutType_Line));
    EXPECT_EQ(w.fillSetting()->subLayer(0).type, int(CutType_Fill));
    // The power boxes set both powers of their layer.
    form().sbFillPower->setValue(35.0);
    // The minimum has to move along with the maximum; left alone it would still read the default
    // 10.
    EXPECT_FLOAT_EQ(w.fillSetting()->subLayer(0).minPower, 35.0f);
    EXPECT_FLOAT_EQ(w.fillSetting()->subLayer(0).maxPower, 35.0f);
    form().cbSamples->setCurrentIndex(0);
    // The marker layer's depth follows the chosen sample count at once. The first entry gives 32,
    // more than the default 8, so an index here says nothing about the size of the count.
    EXPECT_EQ(w.markersLayer()->depth(), 32);
}

TEST_F(HeadCameraRig, NextAndBackWalkPagesAndStates)
{
    HeadCameraAlignmentWizard &w = open();
    QTest::mouseClick(form().pbNext, Qt::LeftButton);
    EXPECT_EQ(w.page(), 1);
    EXPECT_EQ(form().swPages->currentIndex(), 1);
    // The two procedures share one numbering of states: the manual one runs from 0 to 7, and this
    // mode enters at 8.
    EXPECT_EQ(w.state(), 8);
    EXPECT_EQ(form().lblInstructions->text(), kTagStart);
    EXPECT_TRUE(form().pbBack->isEnabled());
    // State 8 moves the head to the bed centre.
    EXPECT_EQ(protocol.head->x(), 300.0f);
    EXPECT_EQ(protocol.head->y(), 200.0f);
    QTest::mouseClick(form().pbNext, Qt::LeftButton);
    EXPECT_EQ(w.state(), 9);
    EXPECT_EQ(form().swTagProperties->currentIndex(), 2);
    // The first Back goes from state 9 to 8, the second leaves the states for the set-up page.
    // Leaving them has to end the camera stream as well.
    QTest::mouseClick(form().pbBack, Qt::LeftButton);
    QTest::mouseClick(form().pbBack, Qt::LeftButton);
    EXPECT_EQ(w.page(), 0);
    EXPECT_FALSE(w.streaming());
    EXPECT_FALSE(form().pbBack->isEnabled());

    // The manual procedure starts at state 0.
    form().cbMode->setCurrentIndex(0);
    QTest::mouseClick(form().pbNext, Qt::LeftButton);
    EXPECT_EQ(w.state(), 0);
    EXPECT_EQ(form().lblInstructions->text(), kTagStart);
}

TEST_F(HeadCameraRig, AStateThatCannotBeShownIsPassedOverBothWays)
{
    HeadCameraAlignmentWizard &w = open();
    form().cbMode->setCurrentIndex(0);
    QTest::mouseClick(form().pbNext, Qt::LeftButton);
    // The frame is handed straight to the preview instead of through the camera. It must be there
    // before the marks, because its width decides whether a predicted crossing can be shown.
    w.updatePreviewBitmap(greyFrame(640, 480));
    QTest::mouseClick(form().pbNext, Qt::LeftButton);
    doubleClick(QPointF(320, -240));
    QTest::mouseClick(form().pbNext, Qt::LeftButton);
    // Crossing '1' so far right that its prediction leaves the frame.
    doubleClick(QPointF(600, -240));
    QTest::mouseClick(form().pbNext, Qt::LeftButton);
    // The prediction is 2 × 600 - 320 = 880, beyond the 640 pixel width, so Next from state 2
    // lands on 4 rather than 3.
    EXPECT_EQ(w.state(), 4);
    EXPECT_EQ(w.crossing1Corrected(), QPointF(880, -240)); // kept although passed over
    EXPECT_EQ(form().lblInstructions->text(),
              "Double-click the line crossing labeled '2', near the center of the pattern.");
    QTest::mouseClick(form().pbBack, Qt::LeftButton);
    // Back applies the same test as Next; stopping at 3 would show a crossing that is outside the
    // picture.
    EXPECT_EQ(w.state(), 2);
}

TEST_F(HeadCameraRig, EveryMoveForgetsTheMeasuredTagsBeforeItIsSentAndKeepsTheJogDistances)
{
    HeadCameraAlignmentWizard &w = open();
    device.setSettingBool("EnableZ", true);
    struct Case
    {
        // A pointer to member lets the table name a button before any particular form is involved;
        // the loop binds it to the open wizard's form.
        QPushButton *HeadCameraAlignmentForm::*button;
        // The start of the recorded call, left open after the distance so that the arguments
        // behind it are not compared.
        const char *call;
    };
    // Rear and right are the positive directions. The distances 10 and 1 are the defaults of the
    // wizard's own jog boxes.
    const Case cases[] = {
        {&HeadCameraAlignmentForm::pbYRear, "JogXY(0, 10"},   {&HeadCameraAlignmentForm::pbYFront, "JogXY(0, -10"},
        {&HeadCameraAlignmentForm::pbRight, "JogXY(10, 0"},   {&HeadCameraAlignmentForm::pbLeft, "JogXY(-10, 0"},
        {&HeadCameraAlignmentForm::pbJogZPos, "JogZ(1"},      {&HeadCameraAlignmentForm::pbJogZNeg, "JogZ(-1"},
        {&HeadCameraAlignmentForm::pbHomeXY, "home"},
    };
    const std::vector<std::vector<cv::Point2f>> corners{{{1, 1}, {5, 1}, {5, 5}, {1, 5}}};
    for (const Case &c : cases) {
        // Each pass needs a measurement to lose, since the move of the pass before has already
        // cleared the tags, the labels and the button.
        w.markersLayer()->addFrame(corners, {327});
        form().lbPosX->setText("1.5");
        form().lbPosY->setText("-2");
        form().pbAutoCenter->setEnabled(true);
        QStringList seen;
        // The hook takes its snapshot while the move is being sent, which is how the order is
        // proved: looking after the click could not tell clearing before from clearing after. It
        // holds seen by reference, and seen lives for one pass only, so the hook is replaced in
        // each pass and dropped after the loop.
        protocol.onJog = [&] {
            seen << form().lbPosX->text() + "|" + form().lbPosY->text()
                        + (form().pbAutoCenter->isEnabled() ? "|on" : "|off")
                        + QString::number(w.markersLayer()->markers().at(327).size());
        };
        // Taking the calls here discards those recorded earlier, so the next take holds what this
        // click caused.
        protocol.take();
        QTest::mouseClick(form().*c.button, Qt::LeftButton);
        const QStringList calls = protocol.take();
        ASSERT_FALSE(seen.isEmpty()) << c.call;
        // Two empty labels around the first bar, then the disabled button, then zero samples: "" +
        // "|" + "" + "|off" + "0".
        EXPECT_EQ(seen.first(), "||off0") << c.call;
        EXPECT_TRUE(calls.join(' ').contains(c.call)) << c.call << calls.join(' ').toStdString();
        // The wizard jogs by its own boxes, 10 and 1, while the tool's settings must come out
        // still holding 7 and 0.5.
        EXPECT_FLOAT_EQ(appState().toolModel.settings().jogDistance(), 7.0f) << c.call;
        EXPECT_FLOAT_EQ(appState().toolModel.settings().jogZDistance(), 0.5f) << c.call;
    }
    // With nothing seen yet only the button and the labels change.
    protocol.onJog = {};
    // This second wizard has never seen a frame, so clearing has to cope with a marker map that
    // has no entries.
    HeadCameraAlignmentWizard fresh(nullptr, &device, QString());
    fresh.form()->lbPosX->setText("3");
    fresh.clearMeasurement();
    EXPECT_TRUE(fresh.form()->lbPosX->text().isEmpty());
    EXPECT_TRUE(fresh.markersLayer()->markers().empty());
}

TEST_F(HeadCameraRig, PauseShowsResumeWhilePaused)
{
    open();
    QTest::mouseClick(form().pbPause, Qt::LeftButton);
    EXPECT_EQ(form().pbPause->text(), "Resume");
    QTest::mouseClick(form().pbPause, Qt::LeftButton);
    EXPECT_EQ(form().pbPause->text(), "Pause");
    // A pause the machine does not take leaves the caption.
    protocol.pauses = false;
    // The caption follows the state the machine reports, not the click, so a refused pause must
    // not offer Resume.
    QTest::mouseClick(form().pbPause, Qt::LeftButton);
    EXPECT_EQ(form().pbPause->text(), "Pause");
    protocol.take();
    QTest::mouseClick(form().pbStop, Qt::LeftButton);
    // A stop the machine did not take is said.
    AlertRecorder boxes;
    protocol.stopTakes = false;
    QTest::mouseClick(form().pbStop, Qt::LeftButton);
    EXPECT_EQ(boxes.titles, QStringList{"Stop not confirmed"});
}

TEST_F(HeadCameraRig, TheModeChoosesItsPictureAndThePatternGroup)
{
    open();
    const QImage headMount = QPixmap(":/res/graphics/alignment-headmount.png").toImage();
    const QImage headTags = QPixmap(":/res/graphics/alignment-headtags.png").toImage();
    // Two null images compare equal, so without these checks a missing resource and an empty label
    // would pass as a match.
    ASSERT_FALSE(headMount.isNull());
    ASSERT_FALSE(headTags.isNull());
    EXPECT_EQ(form().lbPatternPreview->pixmap().toImage(), headTags);
    EXPECT_TRUE(form().gbPattern->isVisible());
    form().cbMode->setCurrentIndex(0);
    EXPECT_FALSE(form().gbPattern->isVisible());
    EXPECT_EQ(form().lbPatternPreview->pixmap().toImage(), headMount);
    EXPECT_EQ(wizard->mode(), 0);
}

TEST_F(HeadCameraRig, HeightControlsFollowTheMachineAndTheDevice)
{
    // Without a Z axis the group stays as the form made it.
    open();
    EXPECT_FALSE(form().cbSaveZPosition->isChecked());

    protocol.zAxis = true;
    protocol.focusHeight = true;
    prefs.setSupportHeight(12.5f);
    device.setSettingBool("EnableZ", true);
    open();
    EXPECT_TRUE(form().cbSaveZPosition->isChecked());
    EXPECT_TRUE(form().grpHeightControl->isVisible());
    EXPECT_TRUE(form().sbSupportHeight->isVisible());
    EXPECT_FALSE(form().sbMaterialHeight->isVisible());
    EXPECT_DOUBLE_EQ(form().sbSupportHeight->value(), 12.5);
    // Opening the wizard may already have made calls on the host; clearing them leaves only the
    // one caused by the edit.
    host.calls.clear();
    form().sbSupportHeight->setValue(20.0);
    EXPECT_FLOAT_EQ(prefs.supportHeight(), 20.0f);
    EXPECT_EQ(host.calls, QStringList{"syncHeightFields"});

    // The machine still has its Z axis and EnableZ is still set, yet this setting alone must
    // withdraw the saved height: with relative moves only, the box is both unchecked and locked.
    device.setSettingBool("RelativeZOnly", true);
    open();
    EXPECT_FALSE(form().cbSaveZPosition->isChecked());
    EXPECT_FALSE(form().cbSaveZPosition->isEnabled());
    EXPECT_FALSE(form().grpHeightControl->isVisible());
}

TEST_F(HeadCameraRig, FinishStoresTheSevenKeysThePerspectiveAndTheHeightOfTheCamera)
{
    for (bool saveZ : {true, false}) {
        // Starting from empty settings keeps the first pass's cameraHeadZStart from being found in
        // the second, where it must be absent. EnableZ is wiped too and has to be set again.
        device.settings = QJsonObject();
        device.setSettingBool("EnableZ", true);
        protocol.zAxis = true;
        protocol.focusHeight = true;
        prefs.setSupportHeight(10.0f);
        HeadCameraAlignmentWizard &w = open();
        // Opening sets this box from the machine and the device, so the wanted value is put in
        // afterwards.
        form().cbSaveZPosition->setChecked(saveZ);
        form().cbMode->setCurrentIndex(0);
        QTest::mouseClick(form().pbNext, Qt::LeftButton);
        deliver(greyFrame(640, 480));
        ASSERT_EQ(w.previewImage().size(), QSize(640, 480));
        // The machine reports the head 10 mm right of and 5 mm before the bed centre.
        ToolPosition at(310.0f, 195.0f);
        at.set(ToolPosition::Z, 12.0f);
        protocol.head = at;
        markTarget(*this, form());
        ASSERT_EQ(w.state(), 7);
        EXPECT_FLOAT_EQ(w.scaleX(), 10.0f);
        EXPECT_FLOAT_EQ(w.scaleY(), 10.0f);
        EXPECT_NEAR(w.cameraRotation(), 0.0f, 1e-4f);
        // Seven pitches of 3.125 mm: 7 × 3.125 = 21.875.
        EXPECT_EQ(w.gridHalfSize(), QPointF(21.875, 21.875));
        ASSERT_TRUE(w.perspectiveValid());
        EXPECT_EQ(form().pbNext->text(), "Finish");
        host.laserEvents.clear();
        QTest::mouseClick(form().pbNext, Qt::LeftButton);
        EXPECT_EQ(w.result(), int(QDialog::Accepted));

        bool head = false;
        float v = 0.0f;
        EXPECT_TRUE(device.getSettingBool("isHeadCamera", head) && head);
        EXPECT_TRUE(device.getSettingFloat("cameraScale", v));
        EXPECT_FLOAT_EQ(v, 10.0f);
        EXPECT_TRUE(device.getSettingFloat("cameraOffsetX", v));
        // The offset is the head's position less the bed centre: 310 - 300 = 10 here, and 195 -
        // 200 = -5 for Y.
        EXPECT_NEAR(v, 10.0f, 1e-4f);
        EXPECT_TRUE(device.getSettingFloat("cameraOffsetY", v));
        EXPECT_NEAR(v, -5.0f, 1e-4f);
        EXPECT_TRUE(device.getSettingFloat("cameraResolutionX", v));
        EXPECT_FLOAT_EQ(v, 640.0f);
        EXPECT_TRUE(device.getSettingFloat("cameraResolutionY", v));
        EXPECT_FLOAT_EQ(v, 480.0f);
        EXPECT_TRUE(device.getSettingFloat("mapScale", v));
        EXPECT_FLOAT_EQ(v, 1.0f);
        // The getter's return value tells whether the key exists, so it must equal saveZ. When it
        // is absent v is no result to check, hence the condition below.
        EXPECT_EQ(device.getSettingFloat("cameraHeadZStart", v), saveZ) << saveZ;
        if (saveZ) {
            EXPECT_FLOAT_EQ(v, 2.0f); // 12 mm less the 10 mm support
        }
        QList<double> stored;
        ASSERT_TRUE(device.getSettingNumberList("inversePerspective", stored));
        const QList<double> identity{1, 0, 0, 0, 1, 0, 0, 0, 1};
        ASSERT_EQ(stored.size(), 9);
        for (int i = 0; i < 9; ++i)
            EXPECT_NEAR(stored[i], identity[i], 1e-9) << i;
        EXPECT_TRUE(host.laserEvents.contains(1003));
        EXPECT_TRUE(host.laserEvents.contains(1034));
        // A missing event has index -1, which would pass as earlier than anything, so the order
        // only means something together with the two checks above.
        EXPECT_LT(host.laserEvents.indexOf(1003), host.laserEvents.indexOf(1034));
    }
}

TEST_F(HeadCameraRig, WithTheXOriginMirroredTheStoredPerspectiveEndsWithTheMirrorAcrossThePicture)
{
    // Mirroring is set before the wizard opens and the marks stay the same, so any difference from
    // the identity comes from the mirror.
    prefs.mirrorX = true;
    HeadCameraAlignmentWizard &w = open();
    form().cbMode->setCurrentIndex(0);
    QTest::mouseClick(form().pbNext, Qt::LeftButton);
    deliver(greyFrame(640, 480));
    markTarget(*this, form());
    ASSERT_TRUE(w.perspectiveValid());
    QTest::mouseClick(form().pbNext, Qt::LeftButton);
    QList<double> stored;
    ASSERT_TRUE(device.getSettingNumberList("inversePerspective", stored));
    // Columns of [[-1 0 640] [0 1 0] [0 0 1]]: x -> 640 - x after the identity.
    const QList<double> expected{-1, 0, 0, 0, 1, 0, 640, 0, 1};
    ASSERT_EQ(stored.size(), 9);
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(stored[i], expected[i], 1e-9) << i;
}
