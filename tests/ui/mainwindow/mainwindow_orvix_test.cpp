// Orvix > Device Information on the real window: on an Orvix head the real
// dialog asks the head once and shows its answer; any other protocol, even
// one that calls itself "Orvix", shows nothing.

#include "ui/mainwindow/mainwindow.h"

#include "actionskit.h"

#include "app/core/appstate.h"
#include "CoreGui/laser/gcode/protocol_orvix.h"
#include "support/gcodecontrollerrig.h"
#include "tests/fakes/recordingprotocol.h"
#include "tests/support/modalhands.h"
#include "ui/dialogs/devicesettings/orvixdeviceinfo.h"

#include "ui_mainwindow.h"
#include "ui_orvixdeviceinfo.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

const QByteArray kInfoQuery("\xB2", 1);
const QByteArray kAdcQuery("\xB1", 1);

struct OrvixRig : gcodetest::ControllerRig<Protocol_GRBL_Orvix>
{
    OrvixRig() : ControllerRig() {}
};

} // namespace

TEST(MainWindowOrvix, DeviceInformationAsksTheHeadOnceAndShowsIt)
{
    OrvixRig rig;
    rig.controller.reply(kInfoQuery, "INFO:NM:Orvix A1,HV:2.0,SV:1.3\r\nok\r\n");
    rig.controller.reply(kAdcQuery, "T:1;ADC:1000,2000,3000,4000\r\nok\r\n");
    ASSERT_TRUE(rig.start());
    ActionsFixture fixture;
    Ui::MainWindow &ui = *fixture.window.ui;
    appState().protocol = rig.protocol.get();
    ui.actionOrvix_Device_Information->setEnabled(true);

    QString name, version;
    int opened = 0;
    ModalHands hands;
    // Once the head's answer is shown (the form's own text is "0").
    hands.answer<OrvixDeviceInfo>(
        [&](OrvixDeviceInfo &dialog) {
            ++opened;
            name = dialog.form()->lblName->text();
            version = dialog.form()->lblSoftwareVersion->text();
            QTest::mouseClick(dialog.form()->buttonBox->button(QDialogButtonBox::Ok), Qt::LeftButton);
        },
        [](OrvixDeviceInfo &dialog) { return dialog.form()->lblName->text() != QLatin1String("0"); });
    ui.actionOrvix_Device_Information->trigger();
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(name, "Orvix A1");
    EXPECT_EQ(version, "1.3");
    EXPECT_EQ(rig.controller.lines().count(kInfoQuery), 1);
    EXPECT_EQ(rig.controller.lines().count(kAdcQuery), 1);

    // Another protocol under the same name: nothing opens, nothing is asked.
    RecordingProtocol impostor(QStringLiteral("Orvix"));
    appState().protocol = &impostor;
    bool modal = false;
    hands.later(50, [&] { modal = QApplication::activeModalWidget() != nullptr; });
    ui.actionOrvix_Device_Information->trigger();
    QTest::qWait(100);
    EXPECT_FALSE(modal);
    EXPECT_TRUE(impostor.take().isEmpty());
    appState().protocol = nullptr;
}
