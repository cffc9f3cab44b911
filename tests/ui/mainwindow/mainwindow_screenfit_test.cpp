// The window on a laptop's and a desktop's screen: its minimum size fits
// 1280 x 720, and it opens within the screen's free area, in its stored
// place when that fits. CTest runs the opening cases once per screen size
// on an offscreen screen of that size (tests/ui/CMakeLists.txt); without
// one they skip.

#include "tests/ui/mainwindow/windowfixture.h"

#include "app/core/appstate.h"
#include "model/document/appprefs.h"
#include "ui/mainwindow/startup/windowgeometry.h"

#include "ui_mainwindow.h"

#include <QDockWidget>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollArea>

#include <gtest/gtest.h>

namespace {

// The screen CTest gave the platform ("1280x720"), or an empty size.
QSize screenUnderTest()
{
    const QStringList parts = qEnvironmentVariable("VT_TEST_SCREEN").split(QLatin1Char('x'));
    return parts.size() == 2 ? QSize(parts[0].toInt(), parts[1].toInt()) : QSize();
}

} // namespace

TEST(MainWindowScreenFit, TheMinimumSizeFitsASmallLaptopScreen)
{
    WindowFixture fixture;
    MainWindow &window = *fixture.window;
    const QSize minimum = window.minimumSizeHint();
    EXPECT_LE(minimum.width(), 1280) << minimum.width() << " x " << minimum.height();
    EXPECT_LE(minimum.height(), 720) << minimum.width() << " x " << minimum.height();
    // The Laser dock shrinks by scrolling its controls, which stay whole.
    QDockWidget *laser = window.ui->dwLaser;
    auto *scroll = qobject_cast<QScrollArea *>(laser->widget());
    ASSERT_NE(scroll, nullptr);
    EXPECT_EQ(scroll->widget(), window.ui->dockWidgetContents_2);
    EXPECT_TRUE(scroll->widgetResizable());
}

TEST(MainWindowScreenFit, TheFittedRectangleIsTheWantedOneOnlyWhenItFits)
{
    const QRect available(0, 30, 1280, 690);
    const QMargins frame(2, 24, 2, 2);
    struct Case
    {
        const char *name;
        QRect wanted;
        QRect expected;
    };
    const Case cases[] = {
        {"fits with its frame", QRect(100, 100, 900, 500), QRect(100, 100, 900, 500)},
        {"frame off the top", QRect(100, 40, 900, 500), QRect(2, 54, 1276, 664)},
        {"too wide", QRect(0, 60, 1722, 500), QRect(2, 54, 1276, 664)},
        {"too tall", QRect(10, 60, 900, 883), QRect(2, 54, 1276, 664)},
        {"none stored", QRect(), QRect(2, 54, 1276, 664)},
    };
    for (const Case &c : cases)
        EXPECT_EQ(fittedWindowGeometry(c.wanted, available, frame), c.expected) << c.name;
}

TEST(MainWindowScreenFit, TheWindowOpensWithinTheScreen)
{
    const QSize size = screenUnderTest();
    if (size.isEmpty())
        GTEST_SKIP() << "runs on the screens CTest gives it (VT_TEST_SCREEN)";
    QScreen *screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    ASSERT_EQ(screen->geometry().size(), size);
    const QRect available = screen->availableGeometry();
    // A stored size the window can take: a little above its minimum.
    QSize minimum;
    {
        WindowFixture probe;
        minimum = probe.window->minimumSizeHint();
    }
    const QRect fitting(available.topLeft() + QPoint(10, 10), minimum.expandedTo(QSize(800, 500)) + QSize(10, 10));
    ASSERT_TRUE(available.adjusted(5, 5, -5, -5).contains(fitting));

    struct Case
    {
        const char *name;
        QRect stored; // invalid: nothing stored
        bool kept;    // opens exactly there
    };
    const Case cases[] = {
        {"nothing stored: the form's size", QRect(), false},
        {"stored and fitting", fitting, true},
        {"stored wider than the screen", QRect(available.topLeft() + QPoint(10, 10), QSize(size.width() + 200, 600)),
         false},
        {"stored taller than the screen", QRect(available.topLeft() + QPoint(10, 10), QSize(900, size.height() + 50)),
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        WindowFixture fixture;
        MainWindow &window = *fixture.window;
        AppPrefs &prefs = *appState().prefs;
        if (c.stored.isValid()) {
            prefs.windowState = window.saveState(0);
            prefs.windowPosX = float(c.stored.x());
            prefs.windowPosY = float(c.stored.y());
            prefs.windowSizeX = float(c.stored.width());
            prefs.windowSizeY = float(c.stored.height());
        }
        window.show();
        QCoreApplication::processEvents();
        const QRect opened = window.frameGeometry();
        EXPECT_TRUE(available.contains(opened)) << opened.x() << "," << opened.y() << " " << opened.width() << " x "
                                                << opened.height();
        if (c.kept) {
            EXPECT_EQ(window.geometry(), c.stored);
        } else {
            // The whole free area: nothing fitted, so it takes all there is.
            EXPECT_EQ(opened, available);
        }
        // Only the first show places it.
        window.hide();
        window.move(available.topLeft() + QPoint(5, 5));
        const QRect moved = window.geometry();
        window.show();
        EXPECT_EQ(window.geometry(), moved);
        window.hide();
    }
}
