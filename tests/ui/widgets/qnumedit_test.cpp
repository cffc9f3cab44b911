#include "ui/widgets/qnumedit.h"

#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMetaMethod>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class Listener : public QNumEditChange
{
public:
    void numEditChanged(QNumEdit *, float value) override { values.push_back(value); }
    std::vector<float> values;
};

TEST(QNumEdit, ReportsFinishedEditsThatDifferFromTheSetText)
{
    Listener listener;
    QNumEdit edit(nullptr, &listener);
    edit.setDecimals(2);
    edit.setRange(-360, 360);
    edit.setName(QStringLiteral("Rotate"));
    edit.setValue(0);
    edit.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&edit));
    auto type = [&](const QString &text) {
        edit.sbValue->setFocus();
        edit.sbValue->selectAll();
        QTest::keyClicks(edit.sbValue, text);
        QTest::keyClick(edit.sbValue, Qt::Key_Return);
    };

    // The program's own value and an unchanged text report nothing.
    edit.setValue(12.5f);
    QTest::keyClick(edit.sbValue, Qt::Key_Return);
    type(QStringLiteral("12.50"));
    EXPECT_TRUE(listener.values.empty());

    // Changed and changed back before leaving: nothing.
    edit.sbValue->selectAll();
    QTest::keyClicks(edit.sbValue, QStringLiteral("40"));
    edit.sbValue->selectAll();
    QTest::keyClicks(edit.sbValue, QStringLiteral("12.50"));
    edit.sbValue->clearFocus();
    EXPECT_TRUE(listener.values.empty());

    type(QStringLiteral("90"));
    ASSERT_EQ(listener.values.size(), 1u);
    EXPECT_FLOAT_EQ(listener.values[0], 90.0f);
    // Return, a second Return and leaving the field are one edit.
    QTest::keyClick(edit.sbValue, Qt::Key_Return);
    edit.sbValue->clearFocus();
    EXPECT_EQ(listener.values.size(), 1u);
    // The next new value is reported, here when the field loses focus.
    edit.sbValue->setFocus();
    edit.sbValue->selectAll();
    QTest::keyClicks(edit.sbValue, QStringLiteral("45"));
    edit.sbValue->clearFocus();
    ASSERT_EQ(listener.values.size(), 2u);
    EXPECT_FLOAT_EQ(listener.values[1], 45.0f);
}

TEST(QNumEdit, TheProgramsOwnChangesReportNothing)
{
    Listener listener;
    QNumEdit edit(nullptr, &listener);
    edit.setDecimals(2);
    edit.setRange(-10, 100);
    edit.setValue(50.0f);
    edit.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&edit));
    edit.sbValue->setFocus();

    // Limits that exclude the value clamp it; no edit was finished.
    edit.setRange(-10, 20);
    EXPECT_FLOAT_EQ(edit.value(), 20.0f);
    EXPECT_TRUE(listener.values.empty());

    // The value shown already: the text to compare with stays the old one
    // ("12.50"), so a finish on the wider text is an edit.
    edit.setValue(12.5f);
    edit.setDecimals(3);
    edit.setValue(12.5f);
    QTest::keyClick(edit.sbValue, Qt::Key_Return);
    ASSERT_EQ(listener.values.size(), 1u);
    EXPECT_FLOAT_EQ(listener.values[0], 12.5f);

    // Without a listener nothing is called at all.
    QNumEdit alone;
    EXPECT_EQ(alone.parent(), nullptr);
    alone.sbValue->setValue(3.0);
    emit alone.sbValue->editingFinished();
}

TEST(QNumEdit, FormAndMethodTable)
{
    QNumEdit edit;
    EXPECT_EQ(edit.objectName(), "QNumEdit");
    EXPECT_EQ(edit.windowTitle(), "Frame");
    EXPECT_EQ(edit.size(), QSize(101, 20));
    EXPECT_EQ(edit.frameShape(), QFrame::NoFrame);
    EXPECT_EQ(edit.frameShadow(), QFrame::Raised);
    EXPECT_EQ(edit.lineWidth(), 0);
    auto *layout = edit.findChild<QHBoxLayout *>("horizontalLayout");
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(layout->spacing(), 2);
    EXPECT_EQ(layout->contentsMargins(), QMargins(2, 0, 1, 0));
    EXPECT_EQ(edit.lblName->text(), "Name");
    EXPECT_EQ(edit.lblName->alignment(), Qt::AlignRight | Qt::AlignVCenter);
    ASSERT_NE(qobject_cast<VTSpinBox *>(edit.findChild<QWidget *>("sbValue")), nullptr);
    EXPECT_TRUE(edit.sbValue->hasFrame());
    EXPECT_EQ(edit.sbValue->buttonSymbols(), QAbstractSpinBox::UpDownArrows);
    EXPECT_EQ(edit.sbValue->decimals(), 3);
    EXPECT_EQ(edit.sbValue->minimum(), 0.0);
    EXPECT_EQ(edit.sbValue->maximum(), 99.0);
    const QMetaObject &mo = QNumEdit::staticMetaObject;
    EXPECT_EQ(mo.method(mo.methodOffset() + 1).methodSignature(), "on_sbValue_editingFinished()");
}

} // namespace
