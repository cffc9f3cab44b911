#pragma once

// The main window built offscreen for one test: a temporary settings folder,
// a command socket on a free loopback port (never the instance port, so test
// programs running side by side do not fight over it), and the window torn
// down before the folder and the port go back.

#include "tests/support/settingsfolderguard.h"
#include "tests/support/workspaceguard.h"
#include "ui/mainwindow/mainwindow.h"

#include "app/core/appstate.h"
#include "app/core/instanceport.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

// For a test body: WindowFixture f; f.window->...
struct WindowFixture
{
    // build false: the test sets up more state first, then calls build().
    explicit WindowFixture(bool buildNow = true)
    {
        MainWindow::setCommandPort(0);
        if (buildNow)
            build();
    }
    ~WindowFixture()
    {
        destroy();
        MainWindow::setCommandPort(kInstancePort);
    }
    WindowFixture(const WindowFixture &) = delete;
    WindowFixture &operator=(const WindowFixture &) = delete;

    MainWindow &build()
    {
        window = std::make_unique<MainWindow>();
        return *window;
    }
    // With the window gone the next one starts as a new program would: not
    // marked as closing (File > Exit marks it) and on the work area it had
    // before the window's devices.
    void destroy()
    {
        window.reset();
        appState().closing = closingBefore;
        appState().workspace = workspace.before;
    }
    QString settingsPath(const QString &name) const { return folder.filePath(name); }

    QTemporaryDir folder;
    ScopedSettingsFolder settings{folder.path()};
    bool closingBefore = appState().closing;
    ScopedWorkspace workspace;
    std::unique_ptr<MainWindow> window;
};

// For fixtures: class MyTest : public WindowTest { ... }; window() is built
// in SetUp.
class WindowTest : public ::testing::Test
{
protected:
    void SetUp() override { fixture = std::make_unique<WindowFixture>(); }
    void TearDown() override { fixture.reset(); }
    MainWindow &window() { return *fixture->window; }

    std::unique_ptr<WindowFixture> fixture;
};
