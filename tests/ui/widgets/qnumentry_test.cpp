#include "ui/widgets/qnumentry.h"

#include "app/core/numberseparators.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QLocale>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// Opens the step rule to the tests.
class Entry : public QNumEntry
{
public:
    using QNumEntry::QNumEntry;
    using QNumEntry::stepEnabled;
};

// A window with a field before the entry, the entry and a field after it.
class NumEntryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_locale = QLocale();
        QLocale::setDefault(QLocale::c());
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(before);
        layout->addWidget(entry);
        layout->addWidget(after);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        QApplication::setActiveWindow(&window);
    }
    void TearDown() override
    {
        QLocale::setDefault(m_locale);
        decimalPointChar() = QLatin1Char('.');
        groupSeparatorChar() = QLatin1Char(',');
    }
    bool focusEntry()
    {
        entry->setFocus();
        QApplication::processEvents();
        return entry->hasFocus();
    }
    // Types over the whole text, as a user does; Enter only when asked.
    void type(const QString &text, bool enter = true)
    {
        entry->setFocus();
        entry->selectAll();
        if (text.isEmpty())
            QTest::keyClick(entry, Qt::Key_Delete);
        else
            QTest::keyClicks(entry, text);
        if (enter)
            QTest::keyClick(entry, Qt::Key_Return);
    }
    QString text() const { return entry->findChild<QLineEdit *>()->text(); }
    float value() { return entry->valueInUnits(entry->unitMode(), false); }

    QLocale m_locale;
    QWidget window;
    QLineEdit *before = new QLineEdit;
    Entry *entry = new Entry;
    QLineEdit *after = new QLineEdit;
};

TEST_F(NumEntryTest, StartsAsDocumented)
{
    EXPECT_EQ(entry->unitMode(), 0);
    EXPECT_FLOAT_EQ(entry->minimum(), 0.0f);
    EXPECT_FLOAT_EQ(entry->maximum(), 10000000.0f);
    EXPECT_FLOAT_EQ(entry->singleStep(), 1.0f);
    EXPECT_EQ(entry->decimals(), 2);
    EXPECT_FALSE(entry->isValid());
    EXPECT_FALSE(entry->keyboardTracking());
    EXPECT_TRUE(entry->suffix().isEmpty());
    EXPECT_EQ(entry->backTabTarget(), nullptr);
    entry->setUnitMode(1);
    EXPECT_FLOAT_EQ(entry->maximum(), 1000000.0f);
    EXPECT_FLOAT_EQ(entry->singleStep(), 0.0625f);
    EXPECT_EQ(entry->decimals(), 4);
}

// Typed texts and Enter: the value in the entry's own mode, or the previous
// value kept with the text as typed.
TEST_F(NumEntryTest, TypedExpressionsWithUnitWords)
{
    struct Case
    {
        int mode;
        const char *text;
        bool valid;
        double value;
    };
    const Case cases[] = {
        {0, "1 in", true, 25.4},
        {0, "2'", true, 609.6},
        {0, "10cm", true, 100},
        {0, "1/2\"", true, 12.7},
        {0, "3+4*2", true, 11},
        {0, "50%", true, 50},
        {0, "3 in + 5 mm", true, 81.2},
        {0, "5 mm", true, 5},
        {0, "5*m", true, 5},
        {0, "1 ft", true, 304.8},
        {0, "sin(0)+2", true, 2},  // the "in" of sin stays
        {0, "2*pi", true, 6.28}, // read back from the rewritten text
        {1, "25.4 mm", true, 1},
        {1, "1 ft", true, 12},
        {1, "2.54cm", true, 1},
        {2, "7*2", true, 14},
        // No implicit product, "in" alone stays a name, no number at all.
        {0, "in", false, 0},
        {0, "5m", false, 0},
        {0, "", false, 0},
        {0, "2 +", false, 0},
        {0, "m=5", false, 0},
        // Not finite: never a value for a shape or a move.
        {0, "sqrt(-1)", false, 0},
        {0, "0/0", false, 0},
        {0, "ln(0)", false, 0},
        // In plain mode "%" is no unit word.
        {2, "50%", false, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        entry->setUnitMode(c.mode);
        entry->setDisplayValue(3.0f);
        type(QString::fromLatin1(c.text));
        if (c.valid) {
            EXPECT_TRUE(entry->isValid());
            EXPECT_NEAR(value(), c.value, 1e-4);
        } else {
            EXPECT_FALSE(entry->isValid());
            EXPECT_FLOAT_EQ(value(), 3.0f);
            EXPECT_EQ(text(), QString::fromLatin1(c.text));
        }
    }
}

TEST_F(NumEntryTest, EnterRewritesTheTextInTheActiveDecimals)
{
    entry->setUnitMode(1);
    type(QStringLiteral("25.4 mm"));
    EXPECT_EQ(text(), QStringLiteral("1.0000"));
    EXPECT_FLOAT_EQ(entry->valueInUnits(0, false), 25.4f);

    entry->setSuffix(QStringLiteral("in"));
    EXPECT_EQ(text(), QStringLiteral("1.0000in"));
    EXPECT_FLOAT_EQ(value(), 1.0f); // the suffix reads back as its unit
}

TEST_F(NumEntryTest, SwitchingUnitsConvertsLengthsAndKeepsPlainNumbers)
{
    entry->setDisplayValue(25.4f);
    entry->setUnitMode(1);
    EXPECT_EQ(text(), QStringLiteral("1.0000"));
    entry->setUnitMode(0);
    EXPECT_EQ(text(), QStringLiteral("25.40"));

    // The switch reads the text as typed, even before Enter.
    type(QStringLiteral("2 in"), false);
    entry->setUnitMode(1);
    EXPECT_EQ(text(), QStringLiteral("2.0000"));

    // To and from the plain mode the number stays as it is.
    struct Step
    {
        int mode;
        const char *text;
    };
    entry->setUnitMode(0);
    entry->setDisplayValue(12.5f);
    const Step steps[] = {{2, "12.50"}, {1, "12.5000"}, {2, "12.50"}, {0, "12.50"}};
    for (const Step &s : steps) {
        SCOPED_TRACE(s.mode);
        entry->setUnitMode(s.mode);
        EXPECT_EQ(text(), QString::fromLatin1(s.text));
        EXPECT_FLOAT_EQ(value(), 12.5f);
    }

    // Units given and asked for are converted the same way.
    entry->setUnitMode(1);
    entry->setValueInUnits(50.8f, 0);
    EXPECT_FLOAT_EQ(value(), 2.0f);
    EXPECT_FLOAT_EQ(entry->valueInUnits(0, false), 50.8f);
    EXPECT_FLOAT_EQ(entry->valueInUnits(2, false), 2.0f);
}

// The program's separators decide how a typed number reads; the text written
// back follows the default locale.
TEST_F(NumEntryTest, SeparatorsOfTheProgram)
{
    struct Case
    {
        char point;
        char group;
        QLocale locale;
        const char *typed;
        double value;
        const char *shown;
    };
    const Case cases[] = {
        {',', '.', QLocale(QLocale::German, QLocale::Germany), "1.234,5", 1234.5, "1.234,50"},
        {'.', ',', QLocale(QLocale::English, QLocale::UnitedStates), "1,234.5", 1234.5, "1,234.50"},
        {',', '.', QLocale(QLocale::German, QLocale::Germany), "1,5", 1.5, "1,50"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        decimalPointChar() = QLatin1Char(c.point);
        groupSeparatorChar() = QLatin1Char(c.group);
        QLocale::setDefault(c.locale);
        type(QString::fromLatin1(c.typed));
        EXPECT_FLOAT_EQ(value(), float(c.value));
        EXPECT_EQ(text(), QString::fromLatin1(c.shown));
    }
}

TEST_F(NumEntryTest, ValuesOutsideTheRangeAreClampedOnEnterAndOnFocusLoss)
{
    entry->setRange(-5.0f, 100.0f, 1.0f, 2, 0);
    QSignalSpy finished(entry, &QAbstractSpinBox::editingFinished);
    type(QStringLiteral("150"));
    EXPECT_FLOAT_EQ(value(), 100.0f);
    EXPECT_EQ(text(), QStringLiteral("100.00"));
    EXPECT_GE(finished.count(), 1);

    entry->setDisplayValue(3.0f);
    if (!focusEntry())
        GTEST_SKIP() << "no keyboard focus on this platform";
    type(QStringLiteral("-10"), false);
    after->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(text(), QStringLiteral("-5.00"));
    EXPECT_FLOAT_EQ(value(), -5.0f);

    // A range change leaves the shown value alone.
    entry->setRange(0.0f, 50.0f, 1.0f, 2, 0);
    EXPECT_EQ(text(), QStringLiteral("-5.00"));
}

TEST_F(NumEntryTest, StepsFollowTheTextAndTheActiveRange)
{
    entry->setRange(0.01f, 100.0f, 0.01f, 3, 0);
    entry->setRange(0.0004f, 4.0f, 0.004f, 4, 1);
    entry->setDisplayValue(0.01f);
    EXPECT_EQ(entry->stepEnabled(), QAbstractSpinBox::StepUpEnabled);

    QSignalSpy finished(entry, &QAbstractSpinBox::editingFinished);
    entry->setFocus();
    QTest::keyClick(entry, Qt::Key_Down); // at the minimum: nothing
    EXPECT_EQ(text(), QStringLiteral("0.010"));
    EXPECT_EQ(finished.count(), 0);
    QTest::keyClick(entry, Qt::Key_Up);
    EXPECT_EQ(text(), QStringLiteral("0.020"));
    EXPECT_EQ(finished.count(), 1);

    // A typed text, not yet entered, is what the step starts from.
    type(QStringLiteral("2 in"), false);
    entry->stepBy(2);
    EXPECT_EQ(text(), QStringLiteral("50.820"));

    entry->setDisplayValue(100.0f);
    EXPECT_EQ(entry->stepEnabled(), QAbstractSpinBox::StepDownEnabled);
    entry->setUnitMode(1); // 100 mm is within the inch set
    EXPECT_EQ(entry->stepEnabled(), QAbstractSpinBox::StepUpEnabled | QAbstractSpinBox::StepDownEnabled);
    entry->stepBy(1);
    EXPECT_EQ(text(), QStringLiteral("3.9410"));

    type(QStringLiteral("abc"), false);
    EXPECT_EQ(entry->stepEnabled(), QAbstractSpinBox::StepNone);
    entry->stepBy(1);
    QTest::keyClick(entry, Qt::Key_Up);
    EXPECT_EQ(text(), QStringLiteral("abc"));
    EXPECT_FLOAT_EQ(value(), 3.941f);
}

TEST_F(NumEntryTest, EveryTextChangeIsAnnounced)
{
    QSignalSpy changes(entry, &QNumEntry::textChanged);
    entry->setDisplayValue(2.0f);
    ASSERT_EQ(changes.count(), 1);
    EXPECT_EQ(changes.at(0).at(0).toString(), QStringLiteral("2.00"));
    type(QStringLiteral("7"), false);
    EXPECT_EQ(changes.last().at(0).toString(), QStringLiteral("7"));
}

TEST_F(NumEntryTest, BackTabGoesToItsTargetAndWindowShortcutsStillFire)
{
    if (!focusEntry())
        GTEST_SKIP() << "no keyboard focus on this platform";
    // Without a target Shift+Tab follows the tab chain.
    QTest::keyClick(entry, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_TRUE(before->hasFocus());

    entry->setBackTabTarget(after);
    focusEntry();
    QTest::keyClick(entry, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_TRUE(after->hasFocus());

    // Ctrl+Z would be the line edit's own undo.
    QAction undo(&window);
    undo.setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    undo.setShortcutContext(Qt::WindowShortcut);
    window.addAction(&undo);
    QSignalSpy fired(&undo, &QAction::triggered);
    focusEntry();
    type(QStringLiteral("12"), false);
    QTest::keyClick(entry, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(fired.count(), 1);
    EXPECT_EQ(text(), QStringLiteral("12"));
    // A plain line edit takes the key for itself.
    after->setFocus();
    QTest::keyClick(after, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(fired.count(), 1);
}

} // namespace
