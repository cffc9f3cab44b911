/*
 * Tests a combo box that signals when its popup is requested, and a three by three chooser of
 * origin points. The combo box test refills the list from the signal handler. The chooser tests
 * set a point either by mouse click, which must emit originChanged, or by setOrigin(), which must
 * not, and then read it back through the getters and the radio buttons.
 */
#include "ui/widgets/originwidget.h"
#include "ui/widgets/qdynamiccombobox.h"

#include <QAbstractItemView>
#include <QGroupBox>
#include <QMetaType>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

TEST(QDynamicComboBox, AnnouncesItsListBeforeItOpens)
{
    QDynamicComboBox box;
    box.addItem("old");
    QStringList shownWhenOpen;
    // The handler replaces the list while showPopup() is still running, so "old" must be gone once
    // that call returns.
    QObject::connect(&box, &QDynamicComboBox::popupShown, [&box] {
        box.clear();
        box.addItems({"ttyUSB0", "ttyACM1"});
    });
    box.show();
    box.showPopup();
    for (int i = 0; i < box.count(); ++i)
        shownWhenOpen << box.itemText(i);
    EXPECT_EQ(shownWhenOpen, (QStringList{"ttyUSB0", "ttyACM1"}));
    EXPECT_TRUE(box.view()->isVisible());
    box.hidePopup();
}

TEST(OriginWidget, ClicksReportTheirPointAgainEvenWhenChecked)
{
    OriginWidget chooser;
    chooser.show();
    int h = -1, v = -1;
    // The first number is the column from the left and the second the row from the top, so the
    // initial 0, 2 is the bottom left point.
    chooser.origin(h, v);
    EXPECT_EQ(h, 0);
    EXPECT_EQ(v, 2);
    EXPECT_TRUE(chooser.rb_BL->isChecked());

    QSignalSpy spy(&chooser, &OriginWidget::originChanged);
    struct Case
    {
        QRadioButton *button;
        int h, v;
    };
    // The repeated rb_UR is deliberate: a radio button that is already checked emits no toggled
    // signal when clicked, so the second report has to come from the click itself.
    const Case cases[] = {{chooser.rb_UR, 2, 0}, {chooser.rb_UR, 2, 0}, {chooser.rb_ML, 0, 1},
                          {chooser.rb_BM, 1, 2}, {chooser.rb_MM, 1, 1}};
    for (const Case &c : cases) {
        QTest::mouseClick(c.button, Qt::LeftButton);
        ASSERT_FALSE(spy.isEmpty());
        const QList<QVariant> args = spy.takeLast();
        EXPECT_EQ(args.at(0).toInt(), c.h) << c.button->objectName().toStdString();
        EXPECT_EQ(args.at(1).toInt(), c.v) << c.button->objectName().toStdString();
        chooser.origin(h, v);
        EXPECT_EQ(std::pair(h, v), std::pair(c.h, c.v));
    }
    // Both names must resolve to int as aliases, while the signal's signature keeps the alias
    // names. Renaming either one in the declaration breaks the lookup below.
    EXPECT_EQ(QMetaType::fromName("ALIGN_H").id(), QMetaType::Int);
    EXPECT_EQ(QMetaType::fromName("ALIGN_V").id(), QMetaType::Int);
    EXPECT_GE(chooser.metaObject()->indexOfSignal("originChanged(ALIGN_H,ALIGN_V)"), 0);
}

TEST(OriginWidget, SetOriginChecksQuietly)
{
    OriginWidget chooser;
    QSignalSpy spy(&chooser, &OriginWidget::originChanged);
    chooser.setOrigin(1, 1);
    EXPECT_TRUE(chooser.rb_MM->isChecked());
    EXPECT_FALSE(chooser.rb_BL->isChecked());
    // Outside the grid: kept, and no button is checked.
    chooser.setOrigin(3, -1);
    int h = 0, v = 0;
    chooser.origin(h, v);
    EXPECT_EQ(std::pair(h, v), std::pair(3, -1));
    for (QRadioButton *b : chooser.findChildren<QRadioButton *>())
        EXPECT_FALSE(b->isChecked()) << b->objectName().toStdString();
    // Returning to a valid point must check a button again after none was checked. The empty spy
    // then covers all three setOrigin() calls.
    chooser.setOrigin(0, 0);
    EXPECT_TRUE(chooser.rb_UL->isChecked());
    EXPECT_TRUE(spy.isEmpty());
}

TEST(OriginWidget, ACompactChooserStaysCompactAfterALanguageChange)
{
    OriginWidget compact;
    compact.setCompact();
    // The plain chooser is the contrast: the same retranslate() call gives it the title "Origin",
    // which the compact one must not get back.
    OriginWidget plain;
    for (OriginWidget *w : {&compact, &plain})
        w->retranslate();
    EXPECT_TRUE(compact.grpOrigin->title().isEmpty());
    EXPECT_EQ(compact.frameShape(), QFrame::NoFrame);
    EXPECT_EQ(plain.grpOrigin->title(), QStringLiteral("Origin"));
    EXPECT_EQ(plain.frameShape(), QFrame::StyledPanel);

    compact.setOrigin(1, 1);
    EXPECT_EQ(compact.column(), 1);
    EXPECT_EQ(compact.row(), 1);
    EXPECT_TRUE(compact.rb_MM->isChecked());
}
