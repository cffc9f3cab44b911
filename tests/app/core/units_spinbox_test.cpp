/*
 * Checks that Units sets up spin boxes with range, step, decimals and current value converted to
 * the display unit, and without letting valueChanged out. Box counts that signal, and tests that
 * read the count reset it after their own preparation.
 */
#include "app/core/units.h"

#include <QDoubleSpinBox>

#include <gtest/gtest.h>

namespace {
// Counts valueChanged so a set-up that leaks a signal is caught.
struct Box
{
    Box()
    {
        QObject::connect(&box, &QDoubleSpinBox::valueChanged, &box, [this](double) { ++emitted; });
    }
    QDoubleSpinBox box;
    int emitted = 0;
};
} // namespace

TEST(UnitsSpinBox, InchLengthBoxShowsConvertedRangeAndDecimalsSilently)
{
    Units inches;
    inches.setMode(2);
    Box b;
    b.box.setRange(0, 1000);
    b.box.setValue(50);
    b.emitted = 0;

    inches.setupLengthSpinBox(&b.box, 0, 100, 1, 2);
    // Inches add two decimals, so 2 becomes 4. The maximum, 100 mm or 3.9370079 in, is then
    // rounded by the box to 3.937.
    EXPECT_EQ(b.box.decimals(), 4);
    EXPECT_NEAR(b.box.minimum(), 0.0, 1e-9);
    EXPECT_NEAR(b.box.maximum(), 3.937, 1e-9);
    EXPECT_NEAR(b.box.singleStep(), 0.03937, 1e-6);
    EXPECT_NEAR(b.box.value(), 1.9685, 1e-9); // 50 mm
    EXPECT_EQ(b.emitted, 0);
    EXPECT_FALSE(b.box.signalsBlocked());
}

TEST(UnitsSpinBox, ValueOutsideTheNewRangeIsClampedWithoutSignal)
{
    struct Row
    {
        double start, min, max, expected;
    } rows[] = {
        {150, 0, 100, 100},
        {-5, 0, 100, 0},
        {42, 0, 100, 42},
    };
    for (const Row &r : rows) {
        Box b;
        // The range has to be wide first, or setValue() would clamp the start value itself.
        b.box.setRange(-1000, 1000);
        b.box.setValue(r.start);
        b.emitted = 0;
        Units::setupSpinBox(&b.box, r.min, r.max, 0.5, 1);
        EXPECT_DOUBLE_EQ(b.box.value(), r.expected) << r.start;
        EXPECT_DOUBLE_EQ(b.box.singleStep(), 0.5);
        EXPECT_EQ(b.box.decimals(), 1);
        EXPECT_EQ(b.emitted, 0) << r.start;
    }
}

TEST(UnitsSpinBox, KeepsACallerBlockOnTheBox)
{
    Box b;
    b.box.blockSignals(true);
    Units::setupSpinBox(&b.box, 0, 10, 1, 0);
    // The set-up has to restore the earlier blocking state; simply unblocking would cancel the
    // caller's block.
    EXPECT_TRUE(b.box.signalsBlocked());
}

TEST(UnitsSpinBox, SpeedBoxInMillimetresPerMinute)
{
    Units perMinute;
    perMinute.setMode(1);
    Box b;
    b.box.setRange(0, 1000);
    b.box.setValue(10); // mm/s
    b.emitted = 0;
    perMinute.setupSpeedSpinBox(&b.box, 1, 500, 1, 2);
    // A factor of 60 costs one decimal, 2 to 1, and turns 1, 500 and 10 mm/s into 60, 30000 and
    // 600.
    EXPECT_EQ(b.box.decimals(), 1);
    EXPECT_DOUBLE_EQ(b.box.minimum(), 60);
    EXPECT_DOUBLE_EQ(b.box.maximum(), 30000);
    EXPECT_DOUBLE_EQ(b.box.value(), 600);
    EXPECT_EQ(b.emitted, 0);
}
