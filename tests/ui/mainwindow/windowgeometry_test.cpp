/*
 * Checks how a saved window state, place, size and dock visibility are put back on a main window,
 * and when each part is left alone. The fixture points the global application state at its own
 * preferences and device, and builds a bare window with one tool bar and a dock per key. A test
 * writes preferences with savePlace(), runs restore(), then compares the debug log lines, the tool
 * bar's area and the docks. The tool bar starts at the top and the saved state has it on the left,
 * so its area tells whether the state was applied.
 */
#include "ui/mainwindow/startup/windowgeometry.h"

#include "tests/model/shapes/shapetestsupport.h"

#include "app/core/appstate.h"
#include "app/core/debuglog.h"
#include "model/document/appprefs.h"
#include "model/document/laserdevice.h"
#include "ui/machine/keyboardmodifiers.h"
#include "ui/mainwindow/startup/dockstateregistry.h"
#include "ui/mainwindow/mainwindow.h"

#include <QApplication>
#include <QDockWidget>
#include <QGuiApplication>
#include <QMainWindow>
#include <QScreen>
#include <QToolBar>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A window with a tool bar and a plain dock under each dock key, the
// preferences, a device and the debug log as a test sets them.
class WindowGeometryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        AppState &s = appState();
        // The old pointers are kept before the fixture's own members take their place, since later
        // tests in the same process use the same global state.
        savedPrefs = s.prefs;
        savedDevice = s.device;
        savedLog = debugLogFlag.load();
        s.prefs = &prefs;
        s.device = &device;
        debugLogFlag = true;
        bar = new QToolBar(&window);
        bar->setObjectName("tbSome");
        window.addToolBar(Qt::TopToolBarArea, bar);
        for (const DockStateKey &k : dockStateKeys()) {
            auto *dock = new QDockWidget(&window);
            // The object name is the key without its prefix, so "DockState_Console" gives
            // "Console", the name dock() looks up.
            dock->setObjectName(QString::fromLatin1(k.key).mid(int(strlen("DockState_"))));
            window.addDockWidget(Qt::LeftDockWidgetArea, dock);
            dockStateRegistry().add(k.key, dock);
        }
        // The lambda reads `held` at each call, so a test changes the keys by assigning the
        // member. It captures this, so it must be taken out before the fixture goes.
        setKeyboardModifiersReader([this] { return held; });
    }

    // Runs before the members are destroyed, so the global state, the reader and the registry let
    // go of the preferences, device and docks while these still exist.
    void TearDown() override
    {
        setKeyboardModifiersReader(nullptr);
        dockStateRegistry().clear();
        AppState &s = appState();
        s.prefs = savedPrefs;
        s.device = savedDevice;
        debugLogFlag = savedLog;
    }

    QDockWidget *dock(const char *name) const { return window.findChild<QDockWidget *>(name); }

    // The state of this window with the tool bar on the left.
    QByteArray leftBarState()
    {
        // Qt matches tool bars in a saved state by object name, so a second window with a bar also
        // named "tbSome" yields a state that moves this window's bar.
        QMainWindow other;
        auto *b = new QToolBar(&other);
        b->setObjectName("tbSome");
        other.addToolBar(Qt::LeftToolBarArea, b);
        return other.saveState(0);
    }

    void savePlace(QByteArray state, float x, float y, float w, float h, bool maximised = false)
    {
        prefs.windowState = state;
        prefs.windowPosX = x;
        prefs.windowPosY = y;
        prefs.windowSizeX = w;
        prefs.windowSizeY = h;
        prefs.windowIsMaximized = maximised;
    }

    // Plays one show and returns what it logged. The call clears `firstShow`, so a test sets it to
    // true again to play another first show.
    QStringList restore()
    {
        DebugCapture capture;
        restoreWindowGeometry(window, firstShow);
        return capture.lines();
    }

    AppPrefs prefs;
    LaserDevice device;
    QMainWindow window;
    QToolBar *bar = nullptr;
    bool firstShow = true;
    Qt::KeyboardModifiers held = Qt::NoModifier;
    AppPrefs *savedPrefs = nullptr;
    LaserDevice *savedDevice = nullptr;
    bool savedLog = false;
};

} // namespace

TEST_F(WindowGeometryTest, TheFirstShowRestoresStatePlaceAndSize)
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // The fractions show cutting from rounding: 640.7 must give 640, where rounding would give
    // 641.
    savePlace(leftBarState(), screen.x() + 40.9f, screen.y() + 30.2f, 640.7f, 480.9f);
    EXPECT_EQ(restore(), (QStringList{"main showEvent", "main showEvent completed"}));
    EXPECT_FALSE(firstShow);
    EXPECT_EQ(window.toolBarArea(bar), Qt::LeftToolBarArea);
    EXPECT_EQ(window.pos(), screen.topLeft() + QPoint(40, 30));
    EXPECT_EQ(window.size(), QSize(640, 480)); // cut toward zero

    // Later shows do nothing but say so.
    savePlace(QByteArray(), 0, 0, 10, 10);
    window.addToolBar(Qt::TopToolBarArea, bar);
    // The missing "completed" line shows that a later show returns early.
    EXPECT_EQ(restore(), QStringList{"main showEvent"});
    EXPECT_EQ(window.toolBarArea(bar), Qt::TopToolBarArea);
}

TEST_F(WindowGeometryTest, APlaceOnNoScreenKeepsPositionAndSize)
{
    window.move(5, 6);
    window.resize(300, 200);
    // A place off every screen blocks only the move and the resize; the state is still applied, so
    // the bar goes left.
    savePlace(leftBarState(), 100000, 100000, 640, 480);
    const QStringList log = restore();
    ASSERT_EQ(log.size(), 3);
    EXPECT_EQ(log.at(1), "WinPos QPoint(100000,100000) not within known display bounds.");
    EXPECT_EQ(window.toolBarArea(bar), Qt::LeftToolBarArea);
    EXPECT_EQ(window.pos(), QPoint(5, 6));
    EXPECT_EQ(window.size(), QSize(300, 200));

    // The maximised flag still holds.
    firstShow = true;
    savePlace(leftBarState(), -100000, 0, 640, 480, true);
    restore();
    EXPECT_TRUE(window.isMaximized());
}

TEST_F(WindowGeometryTest, NothingIsRestoredWithoutAStateOrAValidSizeOrWithShiftHeld)
{
    // A saved width of 0: logged, nothing restored, the docks still applied.
    savePlace(leftBarState(), 10, 10, 0, 480);
    // Console is hidden by default and the device has no word on it, so finding it hidden again
    // proves that the dock visibility was applied.
    dock("Console")->show();
    const QStringList log = restore();
    ASSERT_EQ(log.size(), 3);
    EXPECT_EQ(log.at(1), "WinSize QSizeF(0, 480) not valid.");
    EXPECT_EQ(window.toolBarArea(bar), Qt::TopToolBarArea);
    EXPECT_TRUE(dock("Console")->isHidden());

    struct Case
    {
        QByteArray state;
        Qt::KeyboardModifiers held;
    };
    // An empty state and a held Shift each skip the whole restore, the maximised flag included,
    // and log no reason.
    const Case cases[] = {{QByteArray(), Qt::NoModifier}, {leftBarState(), Qt::ShiftModifier}};
    for (const Case &c : cases) {
        firstShow = true;
        held = c.held;
        savePlace(c.state, 10, 10, 640, 480, true);
        dock("Console")->show();
        EXPECT_EQ(restore(), (QStringList{"main showEvent", "main showEvent completed"}));
        EXPECT_EQ(window.toolBarArea(bar), Qt::TopToolBarArea);
        EXPECT_FALSE(window.isMaximized());
        EXPECT_TRUE(dock("Console")->isHidden());
    }

    // A state that does not read leaves the form's arrangement.
    firstShow = true;
    held = Qt::NoModifier;
    savePlace(QByteArray("not a state"), 10, 10, 640, 480);
    restore();
    EXPECT_EQ(window.toolBarArea(bar), Qt::TopToolBarArea);
}

TEST_F(WindowGeometryTest, TheLogIsWrittenOnlyWhileTheDebugLogIsOn)
{
    debugLogFlag = false;
    // Both the place and the size would be refused here, yet nothing is logged, and the first show
    // still counts as used.
    savePlace(leftBarState(), 100000, 0, 0, 0);
    EXPECT_TRUE(restore().isEmpty());
    EXPECT_FALSE(firstShow);
}

TEST_F(WindowGeometryTest, DockVisibilityFollowsTheDeviceElseTheDefaults)
{
    applyDockVisibility();
    for (const DockStateKey &k : dockStateKeys()) {
        const QDockWidget *d = dockStateRegistry().docks.value(k.key);
        // isHidden() is asked rather than isVisible(), because a dock in a window that was never
        // shown is not visible whatever its own setting.
        EXPECT_EQ(!d->isHidden(), k.visible) << k.key;
    }
    EXPECT_FALSE(dock("Move")->isHidden());
    EXPECT_FALSE(dock("VariableText")->isHidden());
    EXPECT_FALSE(dock("Camera")->isHidden());
    EXPECT_FALSE(dock("CutLibrary")->isHidden());
    EXPECT_TRUE(dock("ArtBrowser")->isHidden());

    // The device's word wins; a value of another type does not count.
    device.setSettingBool("DockState_Console", true);
    device.setSettingBool("DockState_Move", false);
    // An int 0 is not a bool, so Camera falls back to its default and stays shown.
    device.settings.insert("DockState_Camera", 0);
    applyDockVisibility();
    EXPECT_FALSE(dock("Console")->isHidden());
    EXPECT_TRUE(dock("Move")->isHidden());
    EXPECT_FALSE(dock("Camera")->isHidden());

    // Stored per device, and read back by the next one.
    dock("Macros")->show();
    storeDockVisibility();
    bool shown = false;
    ASSERT_TRUE(device.getSettingBool("DockState_Macros", shown));
    EXPECT_TRUE(shown);
    // Storing has replaced the int with a real bool, so the typed read now succeeds.
    ASSERT_TRUE(device.getSettingBool("DockState_Camera", shown));
    EXPECT_TRUE(shown);
    LaserDevice next;
    appState().device = &next;
    applyDockVisibility();
    // The new device has no entry for Macros, so the default hides it; going back to the first
    // device shows it again.
    EXPECT_TRUE(dock("Macros")->isHidden());
    appState().device = &device;
    applyDockVisibility();
    EXPECT_FALSE(dock("Macros")->isHidden());
}

TEST_F(WindowGeometryTest, WithoutADeviceTheDocksKeepWhatTheyHave)
{
    appState().device = nullptr;
    // Both docks are set against their defaults, so applying the defaults would flip them.
    dock("Console")->show();
    dock("Move")->hide();
    savePlace(QByteArray(), 0, 0, 0, 0);
    restore();
    storeDockVisibility();
    EXPECT_FALSE(dock("Console")->isHidden());
    EXPECT_TRUE(dock("Move")->isHidden());
    EXPECT_TRUE(device.settings.isEmpty());
}

TEST_F(WindowGeometryTest, ARemovedDockIsSkipped)
{
    delete dock("Console");
    applyDockVisibility();
    storeDockVisibility();
    EXPECT_FALSE(device.settings.contains("DockState_Console"));
    // One entry for each dock left after Console is deleted; a key added to dockStateKeys()
    // changes this number.
    EXPECT_EQ(device.settings.size(), 8);
}

TEST(DockStateRegistry, KeysInByteOrderWithTheirDefaults)
{
    DockStateRegistry registry;
    QDockWidget a, b;
    registry.add("DockState_Move", &a);
    registry.add("DockState_Unknown", &b);
    registry.add("DockState_Camera", &b);
    // Added as Move, Unknown, Camera, the keys come back sorted.
    EXPECT_EQ(registry.docks.keys(),
              (QList<QByteArray>{"DockState_Camera", "DockState_Move", "DockState_Unknown"}));
    EXPECT_TRUE(registry.defaults.value("DockState_Move"));
    EXPECT_FALSE(registry.defaults.value("DockState_Unknown"));
    EXPECT_TRUE(QByteArray("DockState_M") < QByteArray("DockState_Move"));
}

TEST(WindowGeometry, TheRealWindowRestoresItsGeometryOnTheFirstShowOnly)
{
    MainWindow window;
    AppPrefs &prefs = *appState().prefs;
    // The state must not be empty, or the size would not be restored either.
    prefs.windowState = window.saveState(0);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    prefs.windowPosX = float(screen.x() + 20);
    prefs.windowPosY = float(screen.y() + 20);
    // Above the window's least size, which its docks and bars set.
    const QSize first = window.minimumSizeHint().expandedTo(QSize(500, 400)) + QSize(10, 10);
    prefs.windowSizeX = float(first.width());
    prefs.windowSizeY = float(first.height());
    window.restoreWindowGeometry();
    EXPECT_EQ(window.size(), first);
    // A second restore that took effect would make the window 200 pixels wider.
    prefs.windowSizeX = float(first.width() + 200);
    window.restoreWindowGeometry();
    EXPECT_EQ(window.size(), first);
}
