// The galvo settings' input strip on the JCZ protocol and its fake board:
// what the board's worker reads from the input wire shows as green squares.

#include "ui/galvo/settings/devicesettingsdialog_galvo.h"

#include "ui_devicesettingsdialog_galvo.h"

#include "app/core/appstate.h"
#include "model/document/laserdevice.h"
#include "tests/CoreGui/laser/galvo/jcz/jczrig.h"
#include "support/waitfor.h"

#include <QImage>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

TEST(GalvoSettingsJcz, TheInputStripFollowsTheBoardsInputWire)
{
    JczRig rig;
    LaserDevice device;
    device.name = QStringLiteral("JCZFiber");
    device.width = device.height = 110.0f;
    rig.owner.setDevice(&device);
    rig.owner.loadDeviceSettings();
    // Active low on the wire: inputs 1 and 12 pressed.
    rig.board.locked([&] { rig.board.inputWire = uint16_t(~((1u << 1) | (1u << 12))); });
    ASSERT_TRUE(rig.startIdle());

    {
        DeviceSettingsDialog_Galvo dialog;
        dialog.device = &device;
        dialog.protocol = &rig.owner;
        dialog.show();
        const auto colour = [&](int i) {
            return dialog.form()->lblPortsDebug->pixmap().toImage().pixelColor(1 + 14 * i + 6, 11);
        };
        const QColor green(0, 192, 0), red(192, 0, 0);
        ASSERT_TRUE(QTest::qWaitFor([&] { return colour(1) == green && colour(12) == green; }, kHangMs));
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(colour(i), (i == 1 || i == 12) ? green : red) << i;

        rig.board.locked([&] { rig.board.inputWire = 0xFFFF; });
        EXPECT_TRUE(QTest::qWaitFor([&] { return colour(1) == red && colour(12) == red; }, kHangMs));
    }
    rig.stop();
}
