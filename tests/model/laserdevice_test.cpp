/*
 * Checks that the tab pulse width is 0.05 with no device set and the device's own value otherwise.
 */
#include "app/appstate.h"
#include "model/laserdevice.h"

#include <gtest/gtest.h>

TEST(LaserDeviceTabs, PulseWidthComesFromTheDeviceWhenThereIsOne)
{
    ASSERT_EQ(appState().device, nullptr);
    EXPECT_FLOAT_EQ(tabPulseWidth(), 0.05f);
    LaserDevice device;
    device.tabPulseWidth = 0.2f;
    appState().device = &device;
    EXPECT_FLOAT_EQ(tabPulseWidth(), 0.2f);
    appState().device = nullptr;
}
