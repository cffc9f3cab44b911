#pragma once

// A radio button clicked on its mark, where a user clicks: a button without
// text may be wider than its mark, and a click beside the mark selects
// nothing.

#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>

inline void clickRadioMark(QRadioButton *button)
{
    QStyleOptionButton option;
    option.initFrom(button);
    const QRect mark = button->style()->subElementRect(QStyle::SE_RadioButtonIndicator, &option, button);
    QTest::mouseClick(button, Qt::LeftButton, {}, mark.center());
}
