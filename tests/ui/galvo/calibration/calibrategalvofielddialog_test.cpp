// The galvo field size dialog through its opener, answered in scripted mode
// through its own New Field box.

#include "ui/galvo/calibration/calibrategalvofielddialog.h"

#include "app/core/units.h"
#include "ui/dialogs/dialogfactory.h"

#include <QDoubleSpinBox>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace {

struct Opened
{
    bool accepted = false;
    GalvoFieldSize out;
    float maximum = 0.0f, shownNew = 0.0f, field = 0.0f, scale1 = 0.0f, scale2 = 0.0f;
};

// Opens over field and scales; the script may type a new field, then the
// dialog is accepted (or cancelled).
Opened open(float field, float scale1, float scale2, std::optional<double> typed, bool accept = true,
            const Units &units = Units())
{
    Opened o;
    o.out.width = o.out.height = -1.0f;
    ScriptedDialogs dialogs;
    dialogs.answer("CalibrateGalvoFieldDialog", [&](QDialog &d) {
        auto &dialog = static_cast<CalibrateGalvoFieldDialog &>(d);
        if (typed)
            dialog.sbNewField->setValue(*typed);
        o.maximum = dialog.maximumField;
        o.shownNew = float(dialog.sbNewField->value());
        o.field = dialog.newField;
        o.scale1 = float(dialog.sbG1Scale->value());
        o.scale2 = float(dialog.sbG2Scale->value());
        return accept ? int(QDialog::Accepted) : int(QDialog::Rejected);
    });
    o.accepted = calibrateGalvoField(nullptr, field, scale1, scale2, units, o.out);
    return o;
}

} // namespace

TEST(CalibrateGalvoFieldDialog, TheFormAndItsBoxes)
{
    CalibrateGalvoFieldDialog dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Adjust Galvo Field Size"));
    EXPECT_EQ(dialog.size(), QSize(364, 238));
    EXPECT_FALSE(dialog.sbCurrentField->isEnabled());
    EXPECT_TRUE(dialog.sbNewField->isEnabled());
    EXPECT_EQ(dialog.sbG1Scale->decimals(), 4);
    EXPECT_EQ(dialog.sbG1Scale->value(), 100.0);
    EXPECT_EQ(dialog.sbMaximumField->maximum(), 1000.0);
    EXPECT_EQ(dialog.sbNewField->toolTip(),
              QStringLiteral("Enter the size you would like to use, up to the maximum field size shown below"));
}

TEST(CalibrateGalvoFieldDialog, TheScalesFollowTheFieldUpToTheFullRange)
{
    struct Case
    {
        float field, scale1, scale2;
        std::optional<double> typed;
        float maximum, newField, out1, out2;
    };
    const Case cases[] = {
        // The larger scale reaches the full range at the maximum.
        {300, 90, 80, 333.333, 333.333f, 333.333f, 100.0f, 88.8889f},
        {300, 90, 80, 150, 333.333f, 150.0f, 45.0f, 40.0f},
        // Above the maximum the box and the slot hold it there.
        {300, 90, 80, 400, 333.333f, 333.333f, 100.0f, 88.8889f},
        // Scales above 100 %: the maximum lies below the current field.
        {300, 110, 100, 250, 272.727f, 250.0f, 91.6667f, 83.3333f},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed.value_or(-1));
        const Opened o = open(c.field, c.scale1, c.scale2, c.typed);
        ASSERT_TRUE(o.accepted);
        EXPECT_NEAR(o.maximum, c.maximum, 1e-3);
        // The length box keeps two decimals: about the maximum, about 100 %.
        EXPECT_NEAR(o.out.width, c.newField, 5e-3);
        EXPECT_EQ(o.out.width, o.out.height);
        EXPECT_NEAR(o.out.galvo1ScalePercent, c.out1, 5e-3);
        EXPECT_NEAR(o.out.galvo2ScalePercent, c.out2, 5e-3);
        EXPECT_NEAR(o.scale1, c.out1, 5e-3);
    }
}

TEST(CalibrateGalvoFieldDialog, AScaleAboveFullRangeKeepsThePassedValuesUntilTyped)
{
    const Opened o = open(300, 110, 100, std::nullopt);
    ASSERT_TRUE(o.accepted);
    EXPECT_NEAR(o.shownNew, 272.73f, 1e-3); // the box shows the maximum, in two decimals
    EXPECT_EQ(o.field, 300.0f);
    EXPECT_EQ(o.out.width, 300.0f);
    EXPECT_NEAR(o.out.galvo1ScalePercent, 110.0f, 1e-4);
    EXPECT_NEAR(o.out.galvo2ScalePercent, 100.0f, 1e-4);
}

TEST(CalibrateGalvoFieldDialog, CancelLeavesTheCallersValues)
{
    const Opened o = open(300, 90, 80, 150, false);
    EXPECT_FALSE(o.accepted);
    EXPECT_EQ(o.out.width, -1.0f);
    EXPECT_EQ(o.out.height, -1.0f);
    EXPECT_EQ(o.out.galvo1ScalePercent, 100.0f);
}

TEST(CalibrateGalvoFieldDialog, InchUnitsSetUpBothLengthBoxes)
{
    Units inches;
    inches.setMode(2);
    ScriptedDialogs dialogs;
    int currentDecimals = 0, newDecimals = 0;
    QString suffix;
    dialogs.answer("CalibrateGalvoFieldDialog", [&](QDialog &d) {
        auto &dialog = static_cast<CalibrateGalvoFieldDialog &>(d);
        currentDecimals = dialog.sbCurrentField->decimals();
        newDecimals = dialog.sbNewField->decimals();
        suffix = dialog.sbNewField->suffix();
        return int(QDialog::Rejected);
    });
    GalvoFieldSize out;
    calibrateGalvoField(nullptr, 4.0f, 100, 100, inches, out);
    EXPECT_EQ(currentDecimals, 4);
    EXPECT_EQ(newDecimals, 4);
    EXPECT_EQ(suffix, inches.lengthAbbrev);
}
