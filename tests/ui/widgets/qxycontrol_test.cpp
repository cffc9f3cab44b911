#include "ui/widgets/qxycontrol.h"

#include "ui/widgets/qnumentry.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace {

struct Report
{
    QXYControl *control;
    bool isX;
    float value;
};

class Listener : public QXYControlChange
{
public:
    void xyControlChanged(QXYControl *control, bool isX, float value) override
    {
        reports.push_back({control, isX, value});
    }
    std::vector<Report> reports;
};

// The edit bar's position control as the window builds it.
class XYControlTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        control.setRange(-9000, 9000, 1, 3, QXYControl::Millimetres);
        control.setRange(-354, 354, 0.0625f, 4, QXYControl::Inches);
        control.setUnitMode(QXYControl::Millimetres);
        control.setValues(0, 0);
        control.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&control));
    }
    // Types into a field and ends the edit with Enter.
    void type(QNumEntry *entry, const QString &text)
    {
        entry->setFocus();
        entry->selectAll();
        QTest::keyClicks(entry, text);
        QTest::keyClick(entry, Qt::Key_Return);
    }

    Listener listener;
    QXYControl control{nullptr, &listener};
};

TEST_F(XYControlTest, ReportsRealChangesInMillimetres)
{
    type(control.sbX, QStringLiteral("12.5"));
    ASSERT_EQ(listener.reports.size(), 1u);
    EXPECT_EQ(listener.reports[0].control, &control);
    EXPECT_TRUE(listener.reports[0].isX);
    EXPECT_FLOAT_EQ(listener.reports[0].value, 12.5f);

    // Enter again on the same text, and a change below 0.0005 mm: nothing.
    QTest::keyClick(control.sbX, Qt::Key_Return);
    type(control.sbX, QStringLiteral("12.5004"));
    EXPECT_EQ(listener.reports.size(), 1u);

    type(control.sbY, QStringLiteral("-3"));
    ASSERT_EQ(listener.reports.size(), 2u);
    EXPECT_FALSE(listener.reports[1].isX);
    EXPECT_FLOAT_EQ(listener.reports[1].value, -3.0f);

    // Values, ranges and units the program sets reach no listener.
    control.setValues(40, 50);
    control.setValue(7, 1);
    control.setRange(-100, 100, 1, 3, QXYControl::Millimetres);
    control.setUnitMode(QXYControl::Inches);
    control.setUnitMode(QXYControl::Millimetres);
    QTest::keyClick(control.sbY, Qt::Key_Return);
    EXPECT_EQ(listener.reports.size(), 2u);
    EXPECT_FLOAT_EQ(control.lastX(), 40.0f);
    EXPECT_FLOAT_EQ(control.lastY(), 7.0f);
}

TEST_F(XYControlTest, UnitModesConvertAndLabel)
{
    control.setValues(25.4f, 50.8f);
    control.setUnitMode(QXYControl::Inches);
    EXPECT_EQ(control.lblXPostfix->text(), QStringLiteral("in"));
    EXPECT_EQ(control.sbX->decimals(), 4);
    EXPECT_DOUBLE_EQ(control.sbX->maximum(), 354.0);
    control.setValues(25.4f, 50.8f);
    EXPECT_NEAR(control.sbX->valueInUnits(control.sbX->unitMode(), false), 1.0, 1e-6);
    EXPECT_NEAR(control.sbY->valueInUnits(control.sbY->unitMode(), false), 2.0, 1e-6);

    // In inch mode the listener still gets millimetres.
    type(control.sbX, QStringLiteral("2"));
    ASSERT_EQ(listener.reports.size(), 1u);
    EXPECT_NEAR(listener.reports[0].value, 50.8f, 1e-4);

    // The scale control: plain numbers, one range for both sets, no
    // conversion, its own suffix.
    Listener scaleListener;
    QXYControl scale(nullptr, &scaleListener);
    scale.setRange(0, 9000, 1, 3, QXYControl::Plain);
    scale.setUnitMode(QXYControl::Plain);
    scale.setValues(100, 100, QXYControl::Plain);
    scale.setLabels(QStringLiteral(" "), QStringLiteral(" "));
    scale.setPostfix(QStringLiteral("%"));
    EXPECT_EQ(scale.lblYPostfix->text(), QStringLiteral("%"));
    EXPECT_DOUBLE_EQ(scale.sbX->valueInUnits(scale.sbX->unitMode(), false), 100.0);
    EXPECT_DOUBLE_EQ(scale.sbX->maximum(), 9000.0);
    scale.show();
    scale.sbX->setFocus();
    scale.sbX->selectAll();
    QTest::keyClicks(scale.sbX, QStringLiteral("200"));
    QTest::keyClick(scale.sbX, Qt::Key_Return);
    ASSERT_EQ(scaleListener.reports.size(), 1u);
    EXPECT_FLOAT_EQ(scaleListener.reports[0].value, 200.0f);
}

// Enter reports the typed text, then the field rewrites it to its decimals
// and ends the edit again: one typed value is still one report, whatever the
// rewrite rounds away.
TEST_F(XYControlTest, ATypedValueIsReportedOnceThoughTheFieldRoundsIt)
{
    struct Case
    {
        int unitMode;
        int decimals;
        const char *typed;
        float expectedMm;
    };
    const Case cases[] = {
        {QXYControl::Inches, 4, "1/3", 25.4f / 3.0f},       // shown as 0.3333
        {QXYControl::Inches, 4, "0.123456", 3.1357824f},    // shown as 0.1235
        {QXYControl::Millimetres, 3, "10.00049", 10.00049f}, // shown as 10.000
        {QXYControl::Millimetres, 2, "12.503", 12.503f},    // shown as 12.50
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        listener.reports.clear();
        if (c.unitMode == QXYControl::Inches)
            control.setRange(-354, 354, 0.0625f, c.decimals, QXYControl::Inches);
        else
            control.setRange(-9000, 9000, 1, c.decimals, QXYControl::Millimetres);
        control.setUnitMode(c.unitMode);
        control.setValues(0, 0);
        type(control.sbX, QString::fromLatin1(c.typed));
        ASSERT_EQ(listener.reports.size(), 1u);
        EXPECT_NEAR(listener.reports[0].value, c.expectedMm, 1e-4);
        // Leaving the field ends the edit once more: still nothing new.
        control.sbY->setFocus();
        EXPECT_EQ(listener.reports.size(), 1u);
    }
}

TEST_F(XYControlTest, LabelsFocusTheirFieldAndLinksChainTheTabOrder)
{
    control.sbX->setFocus();
    // Another button does nothing; the left press itself selects the field.
    QTest::mouseClick(control.lblYPostfix, Qt::RightButton);
    EXPECT_TRUE(control.sbX->hasFocus());
    QTest::mousePress(control.lblYPostfix, Qt::LeftButton);
    EXPECT_TRUE(control.sbY->hasFocus());
    const auto *line = control.sbY->findChild<QLineEdit *>();
    EXPECT_FALSE(line->text().isEmpty());
    EXPECT_EQ(line->selectedText(), line->text());
    QTest::mouseRelease(control.lblYPostfix, Qt::LeftButton);
    QTest::mousePress(control.lblX, Qt::LeftButton);
    EXPECT_TRUE(control.sbX->hasFocus());

    QXYControl size(&control, &listener);
    size.show();
    size.linkTo(&control);
    control.sbY->setFocus();
    QTest::keyClick(control.sbY, Qt::Key_Tab);
    EXPECT_TRUE(size.sbX->hasFocus());
}

} // namespace
