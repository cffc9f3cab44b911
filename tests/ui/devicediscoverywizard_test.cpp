// The discovery wizard's found-device tree and Finish button, and the
// progress dialog a probe is handed.

#include "ui/devicediscoverywizard.h"

#include <QAbstractButton>
#include <QProgressDialog>
#include <QTreeWidget>

#include <gtest/gtest.h>

TEST(DeviceDiscoveryWizard, FillDeviceListShowsEachRecordAndArmsFinish)
{
    // Before any device is appended, filling the list must leave the tree empty and Finish
    // disabled, while the button already carries its "Add Device" text.
    DeviceDiscoveryWizard wizard;
    wizard.fillDeviceList();
    QAbstractButton *finish = wizard.button(QWizard::FinishButton);
    EXPECT_EQ(finish->text(), "Add Device");
    EXPECT_FALSE(finish->isEnabled());
    EXPECT_EQ(wizard.tvDevices->topLevelItemCount(), 0);

    DiscoveredDevice grbl;
    grbl.typeName = grbl.description = "GRBL";
    grbl.port = "ttyUSB0";
    // The sizes are fractional on purpose: the row must read 400mm x 300mm, so 400.9 is cut to
    // 400, where rounding would give 401. The baud rate is left at its default, which the row
    // shows as 115200.
    grbl.width = 400.9f;
    grbl.height = 300.2f;
    DiscoveredDevice ruida;
    ruida.typeName = "Ruida";
    ruida.description = "Ruida RDC6445G";
    ruida.width = 600.0f;
    ruida.height = 400.0f;
    // With no port and a zero baud rate, the row has to end after the size, without the "at ...
    // baud" part.
    ruida.baudRate = 0;
    ruida.isDSP = true;
    ruida.connectionType = 5;
    DiscoveredDevice jcz;
    jcz.description = "JCZFiber (Unknown)";
    jcz.width = jcz.height = 110.0f;
    jcz.baudRate = 0;
    jcz.isGalvo = true;
    jcz.connectionType = 5;
    DiscoveredDevice nano;
    nano.description = "LihuiyuLabs (Not Supported)";
    nano.baudRate = 0;
    nano.isDSP = true;
    // isDSP is set as well, so the expected "(Not Supported)" shows that missing support outranks
    // the kind of controller.
    nano.isSupported = false;
    for (const DiscoveredDevice &d : {grbl, ruida, jcz, nano})
        wizard.appendDevice(d);
    wizard.fillDeviceList();

    struct Row { const char *info; const char *kind; };
    const Row rows[] = {
        {"GRBL (400mm x 300mm) at ttyUSB0 115200 baud", "(GCode)"},
        {"Ruida RDC6445G (600mm x 400mm)", "(DSP)"},
        {"JCZFiber (Unknown) (110mm x 110mm)", "(Galvo)"},
        {"LihuiyuLabs (Not Supported) (0mm x 0mm)", "(Not Supported)"},
    };
    // The loop dereferences topLevelItem(i), which is null past the last row, so a wrong count has
    // to stop the test here.
    ASSERT_EQ(wizard.tvDevices->topLevelItemCount(), 4);
    for (int i = 0; i < 4; ++i) {
        QTreeWidgetItem *item = wizard.tvDevices->topLevelItem(i);
        EXPECT_EQ(item->text(0), rows[i].info);
        EXPECT_EQ(item->text(1), rows[i].kind);
        EXPECT_FALSE(item->text(2).isEmpty());
    }
    // Column 2 has to differ between the GRBL and the Ruida record, so a fixed text in every row
    // would not pass.
    EXPECT_NE(wizard.tvDevices->topLevelItem(0)->text(2), wizard.tvDevices->topLevelItem(1)->text(2));
    EXPECT_EQ(wizard.tvDevices->currentItem(), wizard.tvDevices->topLevelItem(0));
    EXPECT_TRUE(finish->isEnabled());

    // Rebuilding does not duplicate rows; an emptied list disables Finish again.
    wizard.fillDeviceList();
    EXPECT_EQ(wizard.tvDevices->topLevelItemCount(), 4);
    wizard.clearFoundDevices();
    wizard.fillDeviceList();
    EXPECT_FALSE(finish->isEnabled());
}

TEST(DeviceDiscoveryWizard, APortThatDoesNotOpenLeavesTheProgressAlone)
{
    DeviceDiscoveryWizard wizard;
    QProgressDialog progress;
    progress.setRange(0, 10);
    // A value inside the range and away from its start, so a reset or a step by the probe would
    // show in the last check.
    progress.setValue(2);
    EXPECT_FALSE(wizard.probeGCodePort("no-such-port", 4, &progress, 5));
    // The progress dialog is optional: a null pointer must give the same plain failure.
    EXPECT_FALSE(wizard.probeGCodePort("no-such-port", 4, nullptr, 5));
    EXPECT_EQ(progress.value(), 2);
    EXPECT_TRUE(wizard.foundDevices().isEmpty());
}
