#include "ui/widgets/qnumedit.h"

#include <QDoubleSpinBox>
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

    type(QStringLiteral("90"));
    ASSERT_EQ(listener.values.size(), 1u);
    EXPECT_FLOAT_EQ(listener.values[0], 90.0f);
    // A second finish on the same new text reports again.
    QTest::keyClick(edit.sbValue, Qt::Key_Return);
    EXPECT_EQ(listener.values.size(), 2u);

}

} // namespace
