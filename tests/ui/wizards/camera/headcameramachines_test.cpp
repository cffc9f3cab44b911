// The machines that keep camera data of their own: what the head-camera
// wizard stores also goes to them, so the camera dock's reload after the
// wizard (which reads the machine's copy into the device) keeps it instead
// of bringing the machine's older alignment back.

#include "headcamerarig.h"

#include "tests/CoreGui/laser/faelite/faelitecardrig.h"
#include "tests/support/gcodecontrollerrig.h"
#include "CoreGui/laser/gcode/protocol_orvix.h"
#include "ui/docks/camera/cameracontrolwidget.h"
#include "support/waitfor.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QComboBox>
#include <QPushButton>
#include <QTest>

namespace {

QImage greyFrame()
{
    QImage img(640, 480, QImage::Format_ARGB32);
    img.fill(QColor(128, 128, 128));
    return img;
}

// The manual procedure to Finish at 10 pixels per mm with an identity
// perspective (the target centre on the frame centre).
// settled waits until the machine took the head's moves.
void alignByHand(HeadCameraRig &rig, LaserDevice *target, const std::function<bool()> &settled)
{
    HeadCameraAlignmentWizard &w = rig.open(target);
    HeadCameraAlignmentForm &f = rig.form();
    f.cbMode->setCurrentIndex(0);
    QTest::mouseClick(f.pbNext, Qt::LeftButton);
    rig.deliver(greyFrame());
    QTest::mouseClick(f.pbNext, Qt::LeftButton);
    rig.doubleClick(QPointF(320, -240));
    QTest::mouseClick(f.pbNext, Qt::LeftButton);
    rig.doubleClick(QPointF(351.25, -240));
    QTest::mouseClick(f.pbNext, Qt::LeftButton);
    QTest::mouseClick(f.pbNext, Qt::LeftButton);
    rig.doubleClick(QPointF(320, -271.25));
    for (int i = 0; i < 3; ++i)
        QTest::mouseClick(f.pbNext, Qt::LeftButton);
    ASSERT_TRUE(w.perspectiveValid());
    ASSERT_TRUE(settled());
    QTest::mouseClick(f.pbNext, Qt::LeftButton);
    ASSERT_EQ(w.result(), int(QDialog::Accepted));
}

const QJsonArray kOldPerspective{2, 0, 0, 0, 2, 0, 10, 20, 1};
// What the wizard solves from marks on the exact grid corners, within rounding.
const QJsonArray kIdentity{1, 0, 0, 0, 1, 0, 0, 0, 1};

} // namespace

TEST_F(HeadCameraRig, OnAFaelite2TheDocksReloadKeepsWhatTheWizardStored)
{
    faelitetest::CardRig<Protocol_Faelite2> rig;
    // The card holds the alignment of an earlier overhead camera.
    LaserDevice earlier;
    earlier.settings.insert("cameraMatrix", QJsonArray{1000, 0, 0, 0, 1000, 0, 320, 240, 1});
    earlier.settings.insert("distortionMatrix", QJsonArray{0, 0, 0, 0, 0});
    earlier.settings.insert("inversePerspective", kOldPerspective);
    earlier.settings.insert("mapScale", 1.25);
    earlier.settings.insert("isHeadCamera", false);
    {
        Protocol_Faelite2 writer;
        writer.setDevice(&earlier);
        rig.card.put("/sd/lensdata.txt", writer.cameraFileText());
    }
    rig.protocol.settleSteps = 1;
    ASSERT_TRUE(rig.start());
    rig.device.width = 600;
    rig.device.height = 400;
    rig.device.settings = earlier.settings;
    appState().device = &rig.device;
    appState().protocol = &rig.protocol;
    auto dock = std::make_unique<CameraControlWidget>();

    alignByHand(*this, &rig.device, [&] { return rig.idle(); });
    EXPECT_TRUE(rig.idle());
    // What the window does after the wizard.
    dock->resetForDevice();
    const QJsonArray stored = rig.device.settings.value("inversePerspective").toArray();
    ASSERT_EQ(stored.size(), 9);
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(stored[i].toDouble(), kIdentity[i].toDouble(), 1e-9) << i;
    EXPECT_EQ(rig.device.settings.value("mapScale").toDouble(), 1.0);
    EXPECT_TRUE(rig.device.settings.value("isHeadCamera").toBool());
    EXPECT_EQ(rig.device.settings.value("cameraScale").toDouble(), 10.0);
    EXPECT_TRUE(dock->isHeadCamera());

    dock.reset();
    wizard.reset();
    appState().protocol = &protocol;
    appState().device = &device;
}

TEST_F(HeadCameraRig, OnAnOrvixTheNewPerspectiveGoesToTheBoard)
{
    gcodetest::ControllerRig<Protocol_GRBL_Orvix> rig;
    ASSERT_TRUE(rig.start());
    rig.device.width = 600;
    rig.device.height = 400;
    appState().device = &rig.device;
    // The procedure's moves go to the recording machine; the board is the
    // active machine when Finish stores.
    alignByHand(*this, &rig.device, [&] {
        appState().protocol = rig.protocol.get();
        return true;
    });
    ASSERT_TRUE(pollUntil([&] { return !rig.controller.lines().isEmpty() &&
                                       rig.controller.lines().last().startsWith("SetCameraValue:"); },
                          kHangMs))
        << rig.protocol->name().toStdString() << rig.controller.lines().join("|").toStdString();
    // The perspective's eight numbers (identity) and the map scale 1 close the line.
    const QList<QByteArray> values = rig.controller.lines().last().mid(15).split(',');
    ASSERT_EQ(values.size(), 17);
    // Places 8 to 15: the perspective without its last element; 16: the map scale.
    const double expected[] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(values[8 + i].toDouble(), expected[i], 1e-6) << i;
    EXPECT_TRUE(rig.idle());
    wizard.reset();
    appState().protocol = &protocol;
    appState().device = &device;
}
