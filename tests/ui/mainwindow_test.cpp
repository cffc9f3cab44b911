/*
 * Checks a main window through the shared state it works on: while it lives, the app state has a
 * prefs record and a document, and the window is the receiver of laser events; its destructor
 * empties these again. Tests therefore keep the window in a local scope and reach document, prefs
 * and undo manager only while it exists.
 */
#include "ui/mainwindow.h"

#include "app/core/appstate.h"
#include "app/core/laserevent.h"
#include "app/core/mainwindowobject.h"
#include "model/document/appprefs.h"
#include "model/document/projectdocument.h"
#include "model/shapes/pathshape.h"
#include "model/shapes/selection.h"
#include "model/undo/undohooks.h"
#include "model/undo/undomanager.h"
#include "platform/displaystate.h"

#include <QTemporaryDir>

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
    // The window was destroyed at the end of the block, so these read what its destructor left
    // behind.
    EXPECT_EQ(appState().prefs, nullptr);
    EXPECT_EQ(appState().document, nullptr);
    EXPECT_EQ(LaserEvent::receiver(), nullptr);
    EXPECT_EQ(mainWindowObject(), nullptr);
    EXPECT_FALSE(displayStateNotificationRegistered());
}

TEST(MainWindowStandIn, DocksTheSelectionAndReportsOnItsMessageLine)
{
    // The workspace outlives the window, so the bed size is put back for later tests.
    const Point2 savedBed = appState().workspace.bedSize;
    appState().workspace.bedSize = {100, 100};
    {
        MainWindow window;
        Selection &selection = window.selection();
        auto *square = new PathShape;
        for (const Point2 &p : {Point2(50, 0), Point2(51, 0), Point2(51, 1), Point2(50, 1)})
            square->verts.append(Vert(p.x, p.y));
        // Closes the outline: for i = 3 the end index is (3 + 1) % 4 = 0, the first corner.
        for (int i = 0; i < 4; ++i)
            square->prims.append(Prim(Prim::Line, i, (i + 1) % 4));
        appState().document->addShape(square, true);
        selection.add(square);
        // Takes what start-up and set-up reported, so that the two messages counted below come
        // from docking.
        window.takeProtocolMessages();
        window.dockSelection(DockCommand::Left);
        EXPECT_FLOAT_EQ(square->bounds().x, 0.0f);
        const auto messages = window.takeProtocolMessages();
        ASSERT_EQ(messages.size(), 2);
        EXPECT_EQ(messages.last().first, "1 shapes docked");
        EXPECT_EQ(messages.last().second, 0);
        selection.clear();
        appState().undoManager->clear();
    }
    appState().workspace.bedSize = savedBed;
}

TEST(MainWindowStandIn, MarksAMissingShxFolder)
{
    QTemporaryDir dir;
    MainWindow window;
    EXPECT_FALSE(window.shxFolderMissing());
    // Nothing creates "gone" inside the temporary folder, so this path leads nowhere.
    appState().prefs->shxFontFolder = dir.filePath("gone");
    window.reloadShxFonts();
    EXPECT_TRUE(window.shxFolderMissing());
    appState().prefs->shxFontFolder = dir.path();
    window.reloadShxFonts();
    EXPECT_FALSE(window.shxFolderMissing());
}
