// The Orvix board's own queries and its camera calibration against a small
// scripted board: the "INFO:" report, the ADC readings and their
// temperatures, and the 17 camera numbers both ways.

#include "CoreGui/laser/gcode/protocol_gcode_thread.h"
#include "CoreGui/laser/gcode/protocol_orvix.h"
#include "model/document/laserdevice.h"
#include "support/gcodecontrollerrig.h"
#include "support/waitfor.h"

#include <gtest/gtest.h>

#include <QJsonArray>

namespace {

// The Orvix's waits are bounded at five seconds.
struct OrvixRig : gcodetest::ControllerRig<Protocol_GRBL_Orvix>
{
    OrvixRig() : ControllerRig() {}
};

const QByteArray kInfoQuery("\xB2", 1);
const QByteArray kAdcQuery("\xB1", 1);

QJsonArray array(std::initializer_list<double> values)
{
    QJsonArray a;
    for (double v : values)
        a.append(v);
    return a;
}

} // namespace

TEST(Orvix, DeviceInformationAndAdcTemperatures)
{
    OrvixRig rig;
    rig.controller.reply(kInfoQuery, "INFO:NM:Orvix A1,HV:2.0,SV:1.3,CM:1.5,CM:x,CM:-2,XX:9\r\nok\r\n");
    rig.controller.reply(kAdcQuery, "T:1;ADC:1000,2000,3000,4000,5\r\nok\r\n");
    ASSERT_TRUE(rig.start());
    Protocol_GRBL_Orvix &p = *rig.protocol;
    ASSERT_TRUE(p.readDeviceInfo());
    EXPECT_EQ(p.deviceName, "Orvix A1");
    EXPECT_EQ(p.hardwareVersion, "2.0");
    EXPECT_EQ(p.firmwareVersion, "1.3");
    EXPECT_EQ(p.cameraValues, QList<float>({1.5f, 0.0f, -2.0f}));
    // The probe now follows the reported version.
    EXPECT_TRUE(p.focusCommand().startsWith("G21G91G0X40.5\n"));
    ASSERT_TRUE(rig.idle());

    ASSERT_TRUE(p.readAdcValues());
    EXPECT_EQ(p.adcValues, QList<int>({1000, 2000, 3000, 4000, 5}));
    // Readings 1, 4 and 3 in that order.
    EXPECT_FLOAT_EQ(p.temperatures[0], Protocol_GRBL_Orvix::adcTemperature(1000));
    EXPECT_FLOAT_EQ(p.temperatures[1], Protocol_GRBL_Orvix::adcTemperature(4000));
    EXPECT_FLOAT_EQ(p.temperatures[2], Protocol_GRBL_Orvix::adcTemperature(3000));
    // 1000 reads 805 mV: R = (42 * 0.805 + 306) / (3060 - 21 * 0.805) * 1000.
    const double r = (42.0 * 0.805 + 306.0) / (3060.0 - 21.0 * 0.805) * 1000.0;
    EXPECT_NEAR(p.temperatures[0], (r - 100.0) / 0.3908019959926605, 1e-3);
    ASSERT_TRUE(rig.idle());

    // Three readings keep the old temperatures.
    const float kept = p.temperatures[1];
    rig.controller.reply(kAdcQuery, "T:1;ADC:1,2,3\r\nok\r\n");
    EXPECT_TRUE(p.readAdcValues());
    EXPECT_EQ(p.adcValues.size(), 3);
    EXPECT_EQ(p.temperatures[1], kept);
    ASSERT_TRUE(rig.idle());

    // A board that only acknowledges gives no information at all.
    rig.controller.reply(kInfoQuery, "ok\r\n");
    EXPECT_FALSE(p.readDeviceInfo());
    EXPECT_TRUE(p.firmwareVersion.isEmpty());
}

TEST(Orvix, CameraCalibrationBothWays)
{
    OrvixRig rig;
    ASSERT_TRUE(rig.start());
    Protocol_GRBL_Orvix &p = *rig.protocol;
    QJsonObject &s = rig.device.settings;
    s[QStringLiteral("cameraMatrix")] = array({800, 0, 0, 0, 790, 0, 320.5, 240.25, 1});
    // 14 coefficients: not the board's four, so its places stay 0.
    s[QStringLiteral("distortionMatrix")] = array({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14});
    // The profile's 3 x 3 perspective goes over scaled to a last element of 1.
    s[QStringLiteral("inversePerspective")] = array({2, 0, 4, 0, 2, 6, 0, 0, 2});
    ASSERT_TRUE(p.writeCameraCalibration());
    ASSERT_TRUE(pollUntil([&] { return !rig.controller.lines().isEmpty() &&
                                       rig.controller.lines().last().startsWith("SetCameraValue:"); },
                          kHangMs));
    QByteArray expected = "SetCameraValue:800.0000000000,790.0000000000,320.5000000000,"
                          "240.2500000000";
    for (int i = 0; i < 4; ++i)
        expected += ",0.0000000000";
    for (const char *v : {"1", "0", "2", "0", "1", "3", "0", "0"})
        expected += QByteArray(",") + v + ".0000000000";
    expected += ",1.0000000000"; // no "mapScale"
    EXPECT_EQ(rig.controller.lines().last(), expected);
    ASSERT_TRUE(rig.idle());

    // The board reports the same numbers back; the restore rebuilds the profile.
    QByteArray info = "INFO:NM:Orvix,SV:1.3";
    for (const char *v : {"800", "790", "320.5", "240.25", "0.1", "0.2", "0.3", "0.4", "1", "0",
                          "2", "0", "1", "3", "0", "0", "0.5"})
        info += QByteArray(",CM:") + v;
    rig.controller.reply(kInfoQuery, info + "\r\nok\r\n");
    s = QJsonObject();
    ASSERT_TRUE(p.readCameraCalibration());
    EXPECT_EQ(s.value("cameraMatrix").toArray(), array({800, 0, 0, 0, 790, 0, 320.5, 240.25, 1}));
    EXPECT_EQ(s.value("inversePerspective").toArray(), array({1, 0, 2, 0, 1, 3, 0, 0, 1}));
    EXPECT_EQ(s.value("distortionMatrix").toArray().size(), 4);
    EXPECT_NEAR(s.value("distortionMatrix").toArray()[1].toDouble(), 0.2, 1e-6);
    EXPECT_EQ(s.value("mapScale").toDouble(), 0.5);
    EXPECT_TRUE(s.value("cameraIsFisheye").toBool());
    ASSERT_TRUE(rig.idle());

    // Too few numbers restore nothing.
    rig.controller.reply(kInfoQuery, "INFO:NM:Orvix,CM:1,CM:2\r\nok\r\n");
    s = QJsonObject();
    EXPECT_FALSE(p.readCameraCalibration());
    EXPECT_TRUE(s.isEmpty());
}
