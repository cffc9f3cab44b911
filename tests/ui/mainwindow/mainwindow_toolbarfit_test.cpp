// The edit bars on a 1280 x 800 screen (CTest gives the offscreen platform
// that screen, tests/ui/CMakeLists.txt): the text options bar beside the
// numeric edits gets a width its controls fit in, none laid over another nor
// squeezed below the least size it asks for; the numeric edits keep the
// position in view and fold what has no room into their extension. (A
// screen narrower than the window's least width with the whole bar clips
// the bar, as the 800-pixel screen of the other window tests does.)

#include "tests/ui/mainwindow/windowfixture.h"

#include "ui/text/qtextoptions.h"
#include "ui/widgets/qxycontrol.h"

#include "ui_mainwindow.h"

#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QTest>
#include <QToolBar>

#include <gtest/gtest.h>

namespace {

// Visible controls of a bar that overlap or get less than they ask for.
QStringList crowdedControls(QWidget *bar)
{
    QStringList faults;
    QList<QWidget *> shown;
    for (QWidget *w : bar->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (w->isVisible())
            shown << w;
    for (qsizetype i = 0; i < shown.size(); ++i) {
        const QWidget *a = shown[i];
        // The least size it asks for: its own minimum where it sets one.
        QSize hint = a->minimumSizeHint();
        if (a->minimumWidth() > 0)
            hint.setWidth(a->minimumWidth());
        if (a->minimumHeight() > 0)
            hint.setHeight(a->minimumHeight());
        if (hint.isValid() && (a->width() < hint.width() || a->height() < std::min(hint.height(), bar->height())))
            faults << QStringLiteral("%1 %2x%3 < %4x%5")
                          .arg(a->objectName())
                          .arg(a->width())
                          .arg(a->height())
                          .arg(hint.width())
                          .arg(hint.height());
        for (qsizetype j = i + 1; j < shown.size(); ++j)
            if (a->geometry().intersects(shown[j]->geometry()))
                faults << a->objectName() + QStringLiteral(" over ") + shown[j]->objectName();
    }
    return faults;
}

TEST(MainWindowToolBarFit, TheTextBarHasRoomForEveryControlOnALaptopScreen)
{
    if (qEnvironmentVariable("VT_TEST_SCREEN") != QLatin1String("1280x800"))
        GTEST_SKIP() << "runs on the 1280 x 800 screen CTest gives it (VT_TEST_SCREEN)";
    ASSERT_EQ(QGuiApplication::primaryScreen()->geometry().size(), QSize(1280, 800));
    WindowFixture fixture;
    MainWindow &window = *fixture.window;
    window.resize(1280, 800);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QApplication::processEvents();
    const Ui::MainWindow &ui = *window.ui;
    ASSERT_GE(window.width(), 1200);

    // Beside the numeric edits, whole.
    EXPECT_EQ(ui.tbText->y(), ui.tbNumericEdits->y());
    QTextOptions *bar = window.textOptions();
    ASSERT_TRUE(bar->isVisible());
    EXPECT_GE(bar->width(), bar->layout()->minimumSize().width());
    EXPECT_TRUE(ui.tbText->rect().contains(QRect(bar->mapTo(ui.tbText, QPoint(0, 0)), bar->size())));
    const QStringList faults = crowdedControls(bar);
    EXPECT_TRUE(faults.isEmpty()) << faults.join("; ").toStdString();

    // The position stays in view; what folded is reached through the
    // extension button.
    EXPECT_TRUE(window.positionControl()->isVisible());
    bool folded = false;
    for (QAction *a : ui.tbNumericEdits->actions()) {
        if (QWidget *w = ui.tbNumericEdits->widgetForAction(a); w && a->isVisible() && !w->isVisible())
            folded = true;
    }
    QWidget *extension = ui.tbNumericEdits->findChild<QWidget *>(QStringLiteral("qt_toolbar_ext_button"));
    if (folded) {
        ASSERT_NE(extension, nullptr);
        EXPECT_TRUE(extension->isVisible());
    }
}

// However narrow the window is made on that screen, the bar never gets
// less than its controls need: the window stops first.
TEST(MainWindowToolBarFit, ANarrowWindowNeverSqueezesTheTextBar)
{
    if (qEnvironmentVariable("VT_TEST_SCREEN") != QLatin1String("1280x800"))
        GTEST_SKIP() << "runs on the 1280 x 800 screen CTest gives it (VT_TEST_SCREEN)";
    WindowFixture fixture;
    MainWindow &window = *fixture.window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.resize(400, 600);
    QApplication::processEvents();
    QTextOptions *bar = window.textOptions();
    EXPECT_GE(bar->width(), bar->layout()->minimumSize().width());
    const QStringList faults = crowdedControls(bar);
    EXPECT_TRUE(faults.isEmpty()) << faults.join("; ").toStdString();
}

} // namespace
