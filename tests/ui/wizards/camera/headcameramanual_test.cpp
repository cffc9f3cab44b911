// The head-camera wizard's manual procedure: the rotation from the two
// crossings, the corner markers moved by double-clicks, the jog to a
// clicked point, and the frames and scales that give no usable result.

#include "headcamerarig.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

namespace {

QImage greyFrame(int w, int h)
{
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(QColor(128, 128, 128));
    return img;
}

// Up to state 6 with the centre and the two crossings clicked.
void markCrossings(HeadCameraRig &rig, QSize frame, QPointF centre, QPointF one, QPointF two)
{
    HeadCameraAlignmentForm &f = rig.form();
    f.cbMode->setCurrentIndex(0);
    QTest::mouseClick(f.pbNext, Qt::LeftButton);
    rig.deliver(greyFrame(frame.width(), frame.height()));
    QTest::mouseClick(f.pbNext, Qt::LeftButton);
    rig.doubleClick(centre);
    QTest::mouseClick(f.pbNext, Qt::LeftButton);
    rig.doubleClick(one);
    QTest::mouseClick(f.pbNext, Qt::LeftButton);
    QTest::mouseClick(f.pbNext, Qt::LeftButton);
    rig.doubleClick(two);
    QTest::mouseClick(f.pbNext, Qt::LeftButton);
    QTest::mouseClick(f.pbNext, Qt::LeftButton);
}

} // namespace

TEST_F(HeadCameraRig, TheRotationIsTheMeanOfTheTwoCrossingsAngles)
{
    const double pi = 3.14159265358979;
    for (double degrees : {0.0, 30.0, -12.5}) {
        HeadCameraAlignmentWizard &w = open();
        const double a = degrees * pi / 180.0, pitch = 31.25;
        markCrossings(*this, QSize(640, 480), QPointF(320, -240),
                      QPointF(320 + pitch * std::cos(a), -240 + pitch * std::sin(a)),
                      QPointF(320 + pitch * std::sin(a), -240 - pitch * std::cos(a)));
        ASSERT_EQ(w.state(), 6);
        EXPECT_NEAR(w.cameraRotation(), degrees, 1e-3) << degrees;
        EXPECT_NEAR(w.scaleX(), 10.0f, 1e-4f);
        EXPECT_NEAR(w.scaleY(), 10.0f, 1e-4f);
        EXPECT_EQ(w.form()->bmPreview->markerPoints.size(), 4);
    }
}

TEST_F(HeadCameraRig, CornerMarkersMoveOnlyWhenClickedNearAndTheFinalStateJogsToAPoint)
{
    HeadCameraAlignmentWizard &w = open();
    markCrossings(*this, QSize(640, 480), QPointF(320, -240), QPointF(351.25, -240), QPointF(320, -271.25));
    ASSERT_EQ(w.state(), 6);
    QList<QPointF> &markers = form().bmPreview->markerPoints;
    ASSERT_EQ(markers.size(), 4);
    EXPECT_EQ(markers.at(0), QPointF(101.25, -21.25));
    const QList<QPointF> before = markers;
    // 640 / 32 = 20 pixels: 21 away changes nothing, 19 away moves the marker.
    doubleClick(QPointF(101.25 + 21, -21.25));
    EXPECT_EQ(markers, before);
    doubleClick(QPointF(101.25 + 19, -21.25));
    EXPECT_EQ(markers.at(0), QPointF(120.25, -21.25));
    doubleClick(QPointF(101.25, -21.25));

    QTest::mouseClick(form().pbNext, Qt::LeftButton);
    ASSERT_EQ(w.state(), 7);
    ASSERT_TRUE(w.perspectiveValid());
    protocol.take();
    const ToolPosition at = *protocol.head;
    // 100 px right of the centre at 10 px/mm: 10 mm, and the marker back on the centre.
    doubleClick(QPointF(420, -240));
    EXPECT_NEAR(protocol.head->x() - at.x(), 10.0f, 1e-4f);
    EXPECT_NEAR(protocol.head->y() - at.y(), 0.0f, 1e-4f);
    EXPECT_EQ(markers, (QList<QPointF>{QPointF(320, -240)}));
}

TEST_F(HeadCameraRig, AFrameTooSmallForAnyGridRectangleStoresNoPerspective)
{
    HeadCameraAlignmentWizard &w = open();
    // 40 × 30 pixels at 10 px/mm: one pitch is already 31 pixels, and both
    // predicted crossings lie outside, so their states are passed over.
    form().cbMode->setCurrentIndex(0);
    QTest::mouseClick(form().pbNext, Qt::LeftButton);
    deliver(greyFrame(40, 30));
    QTest::mouseClick(form().pbNext, Qt::LeftButton);
    doubleClick(QPointF(20, -15));
    QTest::mouseClick(form().pbNext, Qt::LeftButton);
    doubleClick(QPointF(51.25, -15));
    QTest::mouseClick(form().pbNext, Qt::LeftButton);
    ASSERT_EQ(w.state(), 4);
    doubleClick(QPointF(20, -46.25));
    QTest::mouseClick(form().pbNext, Qt::LeftButton);
    ASSERT_EQ(w.state(), 6);
    EXPECT_NEAR(w.scaleX(), 10.0f, 1e-4f);
    ASSERT_EQ(form().bmPreview->markerPoints.size(), 4);
    for (const QPointF &m : form().bmPreview->markerPoints)
        EXPECT_EQ(m, QPointF(20, -15));
    QTest::mouseClick(form().pbNext, Qt::LeftButton);
    EXPECT_EQ(w.state(), 7);
    EXPECT_FALSE(w.perspectiveValid());
    EXPECT_FALSE(form().pbNext->isEnabled());
    EXPECT_EQ(form().lblInstructions->text(), "Bad Alignment. Please go back and try again.");
}

TEST_F(HeadCameraRig, AZeroScaleMakesNoJogOfAnySize)
{
    HeadCameraAlignmentWizard &w = open();
    // Crossing '1' double-clicked on the centre: no distance, no scale.
    protocol.take();
    markCrossings(*this, QSize(640, 480), QPointF(300, -200), QPointF(300, -200), QPointF(300, -231.25));
    ASSERT_EQ(w.state(), 6);
    EXPECT_EQ(w.scaleX(), 0.0f);
    QStringList jogs;
    for (const QString &call : protocol.take())
        if (call.startsWith("JogXY") && !call.startsWith("JogXY(300, 200"))
            jogs << call;
    EXPECT_TRUE(jogs.isEmpty()) << jogs.join(' ').toStdString();
    EXPECT_TRUE(form().lblInstructions->text().contains("not moved"));
    QTest::mouseClick(form().pbNext, Qt::LeftButton);
    EXPECT_FALSE(w.perspectiveValid());
    doubleClick(QPointF(400, -240));
    for (const QString &call : protocol.take())
        EXPECT_FALSE(call.startsWith("JogXY")) << call.toStdString();
    EXPECT_TRUE(std::isfinite(w.cameraOffsetX()));
}

// A test fire that is on goes off before the jog to a clicked point, and the
// jog carries no power; a fire-off the controller does not take leaves the
// head where it is.
TEST_F(HeadCameraRig, TheJogToAClickedPointSwitchesTheTestFireOffFirst)
{
    HeadCameraAlignmentWizard &w = open();
    markCrossings(*this, QSize(640, 480), QPointF(320, -240), QPointF(351.25, -240), QPointF(320, -271.25));
    QTest::mouseClick(form().pbNext, Qt::LeftButton);
    ASSERT_EQ(w.state(), 7);
    protocol.canFire = true;
    for (const bool taken : {true, false}) {
        SCOPED_TRACE(taken ? "taken" : "refused");
        control.Fire_clicked();
        ASSERT_TRUE(appState().toolModel.state().isLaserOn());
        protocol.take();
        protocol.sendAnswer = taken;
        const ToolPosition at = *protocol.head;
        doubleClick(QPointF(420, -240));
        QStringList calls = protocol.take();
        calls.removeAll("position()"); // the head's place, read for the jog
        ASSERT_FALSE(calls.isEmpty());
        EXPECT_EQ(calls.first(), "sendCommand(FIRE OFF, wait)");
        if (taken) {
            ASSERT_EQ(calls.size(), 2) << calls.join(" | ").toStdString();
            EXPECT_TRUE(calls[1].startsWith("JogXY(10, ")) << calls[1].toStdString();
            EXPECT_TRUE(calls[1].endsWith(", 0, 0, 0)")) << calls[1].toStdString(); // no power, relative
        } else {
            EXPECT_EQ(calls.size(), 1) << calls.join(" | ").toStdString();
            EXPECT_EQ(protocol.head->x(), at.x());
        }
        protocol.sendAnswer = true;
        if (!taken)
            control.Fire_clicked();
    }
}
