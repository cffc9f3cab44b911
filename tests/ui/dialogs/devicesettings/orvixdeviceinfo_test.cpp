// The Orvix information dialog on the Orvix protocol over the recording
// connection, the head's replies scripted: the first refresh inside exec,
// Refresh, a head that answers only part, the temperature texts.

#include "ui/dialogs/devicesettings/orvixdeviceinfo.h"

#include "ui_orvixdeviceinfo.h"

#include "CoreGui/laser/gcode/gcodecapture.h"
#include "CoreGui/laser/gcode/protocol_orvix.h"
#include "support/gcodecontrollerrig.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

const QByteArray kInfoQuery("\xB2", 1);
const QByteArray kAdcQuery("\xB1", 1);

struct OrvixRig : gcodetest::ControllerRig<Protocol_GRBL_Orvix>
{
    OrvixRig() : ControllerRig() {}
    int asked(const QByteArray &query) const { return int(controller.lines().count(query)); }
};

QStringList shown(const Ui::OrvixDeviceInfo &f)
{
    return {f.lblName->text(),        f.lblSoftwareVersion->text(), f.lblHardwareVersion->text(),
            f.lblRoomTemp->text(),    f.lblOutletTemp->text(),      f.lblTankTemp->text()};
}

} // namespace

TEST(OrvixInfo, TheFormShowsZerosUntilTheFirstRefresh)
{
    OrvixDeviceInfo dialog;
    const Ui::OrvixDeviceInfo &f = *dialog.form();
    EXPECT_EQ(dialog.windowTitle(), "Orvix");
    EXPECT_EQ(dialog.size(), QSize(264, 281));
    EXPECT_EQ(f.groupBox->title(), "Orvix Device");
    EXPECT_EQ(f.groupBox_2->title(), "Status");
    EXPECT_EQ(f.label_2->text(), "Software Version:");
    EXPECT_EQ(f.label_5->text(), "Outlet Temperature:");
    EXPECT_EQ(shown(f), QStringList(6, "0"));
    EXPECT_EQ(f.lblTankTemp->alignment(), Qt::AlignCenter);
    EXPECT_EQ(f.buttonBox->standardButtons(), QDialogButtonBox::Ok);
    // Without a protocol the timer's refresh does nothing.
    QTest::qWait(30);
    EXPECT_EQ(shown(f), QStringList(6, "0"));
}

TEST(OrvixInfo, ItAsksOnceInsideExecAndAgainOnRefresh)
{
    OrvixRig rig;
    rig.controller.reply(kInfoQuery, "INFO:NM:Orvix \xc3\x84" "1,HV:2.0,SV:1.3\r\nok\r\n");
    // 1000 and 3000 read 25.5 and 100 degrees here only through the
    // protocol's own conversion; the labels are checked against it.
    rig.controller.reply(kAdcQuery, "T:1;ADC:1000,2000,3000,4000\r\nok\r\n");
    ASSERT_TRUE(rig.start());
    OrvixDeviceInfo dialog;
    dialog.protocol = rig.protocol.get();
    QStringList first;
    QTimer::singleShot(400, &dialog, [&] {
        first = shown(*dialog.form());
        QTest::mouseClick(dialog.form()->pbRefresh, Qt::LeftButton);
        QTest::mouseClick(dialog.form()->buttonBox->button(QDialogButtonBox::Ok), Qt::LeftButton);
    });
    dialog.exec();
    const Protocol_GRBL_Orvix &p = *rig.protocol;
    EXPECT_EQ(first.mid(0, 3), (QStringList{QString::fromUtf8("Orvix Ä1"), "1.3", "2.0"}));
    EXPECT_EQ(first[3], QString::number(double(Protocol_GRBL_Orvix::adcTemperature(1000)), 'g', 6));
    EXPECT_EQ(first[4], QString::number(double(Protocol_GRBL_Orvix::adcTemperature(4000)), 'g', 6));
    EXPECT_EQ(first[5], QString::number(double(Protocol_GRBL_Orvix::adcTemperature(3000)), 'g', 6));
    EXPECT_EQ(p.temperatures[0], Protocol_GRBL_Orvix::adcTemperature(1000));
    EXPECT_EQ(rig.asked(kInfoQuery), 2);
    EXPECT_EQ(rig.asked(kAdcQuery), 2);
}

TEST(OrvixInfo, AHeadThatSaysNothingOfItsSensorsKeepsTheTemperatures)
{
    OrvixRig rig;
    rig.controller.reply(kInfoQuery, "INFO:NM:Head,HV:3,SV:4.1\r\nok\r\n");
    rig.controller.reply(kAdcQuery, "ok\r\n");
    ASSERT_TRUE(rig.start());
    Protocol_GRBL_Orvix &p = *rig.protocol;
    p.temperatures[0] = 25.5f;
    p.temperatures[1] = 100.0f;
    p.temperatures[2] = 21.123456f;
    OrvixDeviceInfo dialog;
    dialog.protocol = &p;
    dialog.show();
    QTest::mouseClick(dialog.form()->pbRefresh, Qt::LeftButton);
    EXPECT_EQ(shown(*dialog.form()), (QStringList{"Head", "4.1", "3", "25.5", "100", "21.1235"}));

    // A silent head: the information is cleared before each query, the
    // temperatures stay. The wait is shortened, not waited out.
    rig.controller.silent = true;
    setCaptureWaitMs(50);
    QTest::mouseClick(dialog.form()->pbRefresh, Qt::LeftButton);
    setCaptureWaitMs(kCaptureWaitMs);
    EXPECT_EQ(shown(*dialog.form()), (QStringList{"", "", "", "25.5", "100", "21.1235"}));
    rig.controller.silent = false;
}
