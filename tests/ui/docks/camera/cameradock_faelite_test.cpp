// The camera dock on a Faelite card machine: a device change reads the lens
// file the card keeps into the device, and Save writes the device's camera
// data back to the card, over the fake firmware's card console.

#include "ui_cameracontrolwidget.h"

#include "camerarig.h"

#include "tests/CoreGui/laser/faelite/faelitecardrig.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

namespace {

class CameraDockFaelite : public CameraRig
{
};

} // namespace

TEST_F(CameraDockFaelite, ADeviceChangeReadsTheCardsLensFileAndSaveWritesItBack)
{
    faelitetest::CardRig<Protocol_Faelite2> rig;
    // The lens file as a calibration of another installation left it.
    LaserDevice calibrated;
    calibrated.settings.insert("cameraMatrix", QJsonArray{1000, 0, 0, 0, 1010, 0, 640, 480, 1});
    calibrated.settings.insert("distortionMatrix", QJsonArray{0.1, -0.2, 0.01, 0.0, 0.0});
    calibrated.settings.insert("mapScale", 1.25);
    calibrated.settings.insert("cameraSizeX", 1280);
    calibrated.settings.insert("cameraSizeY", 960);
    {
        Protocol_Faelite2 writer;
        writer.setDevice(&calibrated);
        rig.card.put("/sd/lensdata.txt", writer.cameraFileText());
    }
    rig.protocol.settleSteps = 1;
    ASSERT_TRUE(rig.start());
    rig.device.name = QStringLiteral("Faelite 2 / Core");
    appState().device = &rig.device;
    appState().protocol = &rig.protocol;

    // What the window does on a device switch.
    dock->applyDeviceCameraDefaults();
    for (const char *key : {"cameraMatrix", "distortionMatrix", "mapScale", "cameraSizeX", "cameraSizeY"})
        EXPECT_EQ(rig.device.settings.value(key), calibrated.settings.value(key)) << key;
    const cv::Mat &m = dock->calibration().cameraMatrix;
    ASSERT_EQ(m.rows, 3);
    EXPECT_EQ(m.at<double>(0, 0), 1000.0);
    EXPECT_EQ(m.at<double>(1, 1), 1010.0);
    EXPECT_EQ(m.at<double>(0, 2), 640.0);

    // The user shifts the overlay and saves: the card's file carries the
    // new adjustments beside the calibration it had.
    form().sbXShift->setValue(2.5);
    form().sbHeight->setValue(-1.0);
    QTest::mouseClick(form().pbSave, Qt::LeftButton);
    EXPECT_TRUE(rig.idle());
    const QJsonObject written = QJsonDocument::fromJson(rig.card.file("/sd/lensdata.txt").value_or(QByteArray())).object();
    EXPECT_EQ(written.value("backgroundAdjust"), QJsonValue(QJsonArray{0.0, -1.0, 2.5, 0.0}));
    EXPECT_EQ(written.value("cameraMatrix"), calibrated.settings.value("cameraMatrix"));
    EXPECT_EQ(written.value("mapScale"), QJsonValue(1.25));

    appState().protocol = nullptr;
    appState().device = &device;
}
