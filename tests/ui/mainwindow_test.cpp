#include "ui/mainwindow.h"

#include "app/core/appstate.h"
#include "app/core/laserevent.h"
#include "app/core/mainwindowobject.h"
#include "platform/displaystate.h"

#include <gtest/gtest.h>

TEST(MainWindowStandIn, TakesAndGivesBackItsStartUpRoles)
{
    {
        MainWindow window;
        EXPECT_EQ(window.windowTitle(), "Vantor 2.0.02");
        EXPECT_NE(appState().prefs, nullptr);
        EXPECT_NE(appState().document, nullptr);
        EXPECT_EQ(LaserEvent::receiver(), &window);
        EXPECT_EQ(mainWindowObject(), &window);
        EXPECT_TRUE(displayStateNotificationRegistered());
        window.loadProjectFile("/tmp/a.vtrn", true, true, false);
        EXPECT_EQ(window.lastRequestedFile(), "/tmp/a.vtrn");
    }
    EXPECT_EQ(appState().prefs, nullptr);
    EXPECT_EQ(appState().document, nullptr);
    EXPECT_EQ(LaserEvent::receiver(), nullptr);
    EXPECT_EQ(mainWindowObject(), nullptr);
    EXPECT_FALSE(displayStateNotificationRegistered());
}
