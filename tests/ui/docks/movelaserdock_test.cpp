#include "ui/docks/movelaserdock.h"

#include "app/core/appstate.h"
#include "ui/machine/core_machinecontrol.h"

#include <QCheckBox>

#include <gtest/gtest.h>

// The continuous-jog box reaches the jog settings through the service only
// when the user clicks it; the window checking it from the device does not
// echo back into the settings.
TEST(MoveLaserDock, TheJogBoxReachesTheServiceOnAClickOnly)
{
    ToolSettings &settings = appState().toolModel.settings();
    const bool before = settings.jogContinuous();
    settings.setJogContinuous(false, nullptr);
    Core_MachineControl control;
    MoveLaserDock dock;
    MoveLaserWidget *panel = dock.moveWidget();
    panel->initControls(&control);
    EXPECT_EQ(dock.objectName(), QStringLiteral("Move"));
    EXPECT_EQ(panel->machineControl(), &control);

    panel->cbJogContinuous->setChecked(true);
    EXPECT_FALSE(settings.jogContinuous());
    EXPECT_TRUE(panel->jogContinuous());

    panel->cbJogContinuous->setChecked(false);
    panel->cbJogContinuous->click();
    EXPECT_TRUE(panel->cbJogContinuous->isChecked());
    EXPECT_TRUE(settings.jogContinuous());
    settings.setJogContinuous(before, nullptr);
}
