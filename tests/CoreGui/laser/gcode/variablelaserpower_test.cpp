#include "CoreGui/laser/gcode/variablelaserpower.h"

#include "CoreGui/laser/gcode/gcodesettings.h"

#include <gtest/gtest.h>

TEST(VariableLaserPower, OffOnlyForGrblM3)
{
    EXPECT_EQ(gcodeFlavorKeyForId(2), "grbl_m3");
    EXPECT_EQ(gcodeFlavorNameForId(2), "GRBL M3");
    for (int flavour = -1; flavour <= 11; ++flavour)
        EXPECT_EQ(defaultVariableLaserPower(flavour), flavour != 2) << flavour;
}
