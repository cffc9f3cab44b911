/*
 * Activates devices in the main window and checks that its actions, docks and fields match what
 * the new protocol offers and what the device's own settings allow. Most tests drive a
 * CapabilityDeviceType: setUp fills in the answers of a RecordingProtocol, activate builds the
 * protocol and refreshes the window, and last() then returns the protocol to inspect, so the calls
 * have to come in that order. Each activation starts a fresh protocol, while settings written to a
 * LaserDevice stay on it between activations of the same test. The remaining tests use real device
 * types such as GRBL, or cover simple mode, the output mirror and the macro buttons.
 */
#include "ui/mainwindow/mainwindow.h"

#include "tests/ui/mainwindow/devicewindowkit.h"

#include "CoreGui/laser/connection/connection.h"
#include "CoreGui/laser/connection/connection_serial.h"
#include "CoreGui/laser/gcode/protocol_gcode_flavours.h"
#include "CoreGui/laser/protocol.h"
#include "fakes/fakegrbl.h"
#include "model/document/projectdocument.h"
#include "support/gcodestreamready.h"
#include "support/waitfor.h"
#include "ui/docks/consolewidget.h"
#include "ui/docks/macrodock.h"
#include "ui/docks/move/movelaserdock.h"
#include "ui/docks/move/movelaserwidget.h"
#include "model/layers/cutsetting_fields.h"
#include "support/boxrange.h"
#include "ui/layerlistcommands.h"

#include <QCheckBox>
#include <QDockWidget>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The two overloads of shown let the tests ask the same question of actions and widgets, although
// Qt answers it differently for each.
class MainWindowCapabilities : public DeviceWindowTest
{
protected:
    // The result of the lookup is dereferenced at once, so the window has to own a MoveLaserWidget
    // before a test calls this.
    MoveLaserWidget &jog() { return *window().findChild<MoveLaserWidget *>(); }
    QCheckBox *redLight() { return window().findChild<QCheckBox *>(QStringLiteral("cbEnableRedLight")); }
    bool shown(const QAction *a) { return a->isVisible(); }
    // isVisible would also be false while a parent is not on screen. isHidden reports the widget's
    // own state, so a control counts as shown even in a window that was never displayed.
    bool shown(const QWidget *w) { return !w->isHidden(); }
};

// The three families: what a gantry machine offers and a galvo head does not.
TEST_F(MainWindowCapabilities, FamiliesShowTheirOwnControls)
{
    struct Case
    {
        const char *type;
        int connection;
        bool galvo;
    };
    // GRBL comes again after the galvo row, so the test also proves that controls taken away for a
    // galvo head return for a gantry machine, and that the galvo ones disappear again.
    for (const Case &c : {Case{"GRBL", 0, false}, Case{"Ruida", 2, false}, Case{"JCZFiber", 5, true},
                          Case{"GRBL", 0, false}}) {
        SCOPED_TRACE(c.type);
        LaserDevice *device = addDevice(QString::fromLatin1(c.type), c.connection);
        activate(device);
        ASSERT_NE(appState().protocol, nullptr);
        ASSERT_NE(appState().connection, nullptr);
        EXPECT_EQ(appState().protocol->isGalvo(), c.galvo);
        // Activation also leaves the answer on the device itself, and the two have to agree.
        EXPECT_EQ(device->protocolIsGalvo, c.galvo);

        EXPECT_EQ(form().menuPrint_and_Cut->isEnabled(), !c.galvo);
        EXPECT_EQ(shown(form().actionCenter_Finder), !c.galvo);
        EXPECT_EQ(shown(form().actionRepeat_Marking), c.galvo);
        EXPECT_EQ(shown(form().actionCylinderProject), c.galvo);
        EXPECT_EQ(shown(form().sbFrequency), c.galvo);
        EXPECT_EQ(window().findChild<MoveLaserDock *>()->isEnabled(), !c.galvo);
        EXPECT_EQ(window().nonGalvoDevice(), !c.galvo);
        EXPECT_EQ(window().layerCommands()->nonGalvoDevice, !c.galvo);
        // Only the galvo row pins the start mode: a galvo head is forced to mode 2, while nothing
        // is claimed here about the mode of the gantry machines.
        if (c.galvo) {
            EXPECT_EQ(window().startFromMode(), 2);
        }
        // The bed of the device is the work area.
        EXPECT_EQ(appState().workspace.bedSize, Point2(400.0f, 300.0f));
    }
}

// The controls of the capability table, over a recording protocol's answers.
TEST_F(MainWindowCapabilities, CapabilityTableFollowsTheProtocol)
{
    CapabilityDeviceType type;
    LaserDevice *device = addDevice(CapabilityDeviceType::kName, 10);

    type.setUp([](RecordingProtocol &p) {
        p.machineSettingsPage = true;
        p.rotary = false;
        p.feeder = true;
        p.userOriginAllowed = true;
        p.finishAllowed = false;
        p.minPower = true;
        p.zAxis = true;
        p.materialHeight = true;
        p.focusHeight = false;
        p.controllerInfoOffered = true;
        p.console = true;
        p.rubberBand = true;
        p.canFire = true;
    });
    // A protocol's answer alone is not enough for some controls. The fire button, for example,
    // needs canFire from the protocol and LaserFire_Enable from the device, so both sides are
    // switched on for this first half.
    device->setSettingBool("EnableZ", true);
    device->setSettingBool("Feeder_Enable", true);
    device->setSettingBool("LaserFire_Enable", true);
    device->setSettingInt("LaserFire_Power", 7);
    device->setSettingBool("LaserFrame_Enable", true);
    activate(device);
    EXPECT_TRUE(shown(form().actionMachine_Settings));
    EXPECT_FALSE(shown(form().actionRotary_Setup));
    EXPECT_TRUE(shown(form().actionFeeder_Setup));
    EXPECT_TRUE(form().lsLaserStatus->autoFeed());
    EXPECT_TRUE(shown(jog().pbSetOrigin));
    EXPECT_FALSE(shown(jog().pbSetFinishPos));
    EXPECT_TRUE(shown(form().sbMaterialHeight));
    EXPECT_FALSE(shown(form().sbSupportHeight));
    EXPECT_TRUE(shown(form().actionGet_Controller_Info));
    EXPECT_TRUE(shown(window().findChild<ConsoleWidget *>()));
    EXPECT_TRUE(window().findChild<ConsoleWidget *>()->isEnabled());
    EXPECT_TRUE(shown(window().findChild<MacroDock *>()));
    EXPECT_TRUE(shown(form().actionFocus_Test));
    EXPECT_TRUE(shown(form().pbOFrame));
    EXPECT_TRUE(shown(jog().pbFire));
    // The setting is stored as the integer 7, and the jog panel returns it as a float.
    EXPECT_EQ(jog().firePower(), 7.0f);
    EXPECT_TRUE(window().frameWithLaser());

    // Relative Z only switches Z off; no fire without the device's switch.
    type.setUp([](RecordingProtocol &p) {
        p.zAxis = true;
        p.materialHeight = true;
        p.canFire = true;
        // hideRubberBand wins over rubberBand: both are true here and LaserFrame_Enable is still
        // on from the first half, yet the frame button has to be hidden.
        p.hideRubberBand = true;
        p.rubberBand = true;
    });
    // EnableZ is still true on the device and the protocol still answers yes for zAxis and
    // materialHeight, so this setting is what hides the material height field.
    device->setSettingBool("RelativeZOnly", true);
    device->setSettingBool("LaserFire_Enable", false);
    activate(device);
    EXPECT_FALSE(shown(form().sbMaterialHeight));
    EXPECT_FALSE(shown(jog().pbFire));
    EXPECT_FALSE(shown(form().pbOFrame));
    // This set-up does not mention machineSettingsPage. The action being hidden shows that the
    // true given in the first half does not leak into the next protocol.
    EXPECT_FALSE(shown(form().actionMachine_Settings));
}

// Three activations of one galvo device: a fine pulse source without a red-light port, a coarse
// pulse source with one, and a head whose Focus button is clicked.
TEST_F(MainWindowCapabilities, GalvoRowsRedLightAndFocusButton)
{
    CapabilityDeviceType type;
    LaserDevice *device = addDevice(CapabilityDeviceType::kName, 10);
    type.setUp([](RecordingProtocol &p) {
        p.galvo = true;
        p.qPulse = true;
        p.finePulse = true;
        p.powerField = false;
        p.focusMode = true;
    });
    // The device's frequency limits become the range of the frequency box, so 30 and 60 have to
    // come back as its minimum and maximum.
    device->setSettingFloat("Laser_MinFreq", 30.0f);
    device->setSettingFloat("Laser_MaxFreq", 60.0f);
    device->setSettingBool("RedLightAlways", true);
    activate(device);
    EXPECT_DOUBLE_EQ(form().sbFrequency->minimum(), 30.0);
    EXPECT_DOUBLE_EQ(form().sbFrequency->maximum(), 60.0);
    EXPECT_TRUE(shown(form().sbQPulseWidth));
    // A QDoubleSpinBox rounds its limits to its number of decimals. The minimum of 0.05 needs two
    // of them; with none it could not be held, which is why decimals and minimum are checked
    // together.
    EXPECT_EQ(form().sbQPulseWidth->decimals(), 2);
    EXPECT_DOUBLE_EQ(form().sbQPulseWidth->minimum(), 0.05);
    // With powerField false the power box is disabled; the test does not ask for it to be hidden.
    EXPECT_FALSE(form().sbMaxPower->isEnabled());
    // "RedLightPortBit" is -1 when missing: no red-light box.
    EXPECT_FALSE(shown(redLight()));
    EXPECT_TRUE(form().pbFocus->isCheckable());
    EXPECT_TRUE(shown(form().pbFocus));

    // Any port from 0 up would differ from the missing value of -1. RedLightAlways is still true
    // from the first activation, so the box has to appear already checked.
    device->setSettingInt("RedLightPortBit", 2);
    type.setUp([](RecordingProtocol &p) {
        p.galvo = true;
        p.qPulse = true;
    });
    activate(device);
    EXPECT_TRUE(shown(redLight()));
    EXPECT_TRUE(redLight()->isChecked());
    // Without finePulse the pulse width falls back to whole numbers starting at 1, even though the
    // same box held 0.05 a moment ago.
    EXPECT_EQ(form().sbQPulseWidth->decimals(), 0);
    EXPECT_DOUBLE_EQ(form().sbQPulseWidth->minimum(), 1.0);
    // focusMode is left out of this set-up, so the button has to lose both its checkable state and
    // its place in the window.
    EXPECT_FALSE(form().pbFocus->isCheckable());
    EXPECT_FALSE(shown(form().pbFocus));

    // The Focus button switches the head's focusing light.
    type.setUp([](RecordingProtocol &p) {
        p.galvo = true;
        p.focusMode = true;
        // With canFocus false, focusMode alone has to be enough for the button to work.
        p.canFocus = false;
    });
    activate(device);
    // Only what the click asks (activation reads the output modes too).
    CapabilityDeviceType::last()->take();
    form().pbFocus->click();
    // The whole recorded list is compared, so an additional protocol call made by the click fails
    // the test as well. The button starts unchecked after activation, hence "on".
    EXPECT_EQ(CapabilityDeviceType::last()->take(), QStringList{QStringLiteral("setFocusMode(on)")});
}

// The window's layer fields find their rows in the layer box table and
// take their ranges: a laser's, then a galvo's with a fine pulse source and
// Min and Max Freq at the ends their own boxes take. The two heights in the
// box are the document's and the preferences', no layer field.
TEST_F(MainWindowCapabilities, EveryLayerFieldOfTheWindowTakesItsRangeFromTheTable)
{
    CapabilityDeviceType type;
    LaserDevice *device = addDevice(CapabilityDeviceType::kName, 10);
    device->setSettingFloat("Laser_MinFreq", 0.01f);
    device->setSettingFloat("Laser_MaxFreq", 5000.0f);
    // The same device is activated first as a laser and then as a galvo, so ranges set for the
    // first have to be replaced for the second.
    for (const bool galvo : {false, true}) {
        SCOPED_TRACE(galvo);
        type.setUp([galvo](RecordingProtocol &p) {
            p.galvo = galvo;
            p.minPower = true;
            p.qPulse = p.finePulse = galvo;
        });
        activate(device);
        const quint8 editor = galvo ? CutEditor_GalvoWindow : CutEditor_LaserWindow;
        int walked = 0;
        // findChildren walks the whole tree, including labels and the inner parts of compound
        // widgets. Those for which boxRange gives no value are skipped, as are fields the current
        // family hides.
        for (QWidget *w : form().gbCutInfoBox->findChildren<QWidget *>()) {
            const std::optional<BoxRange> range = boxRange(w);
            if (!range || w->isHidden() || w == form().sbSupportHeight || w == form().sbMaterialHeight)
                continue;
            SCOPED_TRACE(w->objectName().toStdString());
            ++walked;
            // Rows are looked up by object name within the editor's table, so renaming a field in
            // the form without renaming its row ends here with a null row.
            const CutFieldBox *row = findCutFieldBox(editor, w->objectName());
            ASSERT_NE(row, nullptr) << "a field without a row";
            // A box can only hold limits that fit its decimals, so the comparison allows the
            // tolerance that boxRange reports for that box instead of asking for equality.
            EXPECT_NEAR(range->low, row->low, range->tolerance);
            EXPECT_NEAR(range->high, row->high, range->tolerance);
            // Rounded to the box's decimals, never below the row (a
            // frequency of 0 kHz).
            EXPECT_GE(range->low, row->low - 1e-9);
        }
        // The count keeps the loop from passing without checking anything, for example if every
        // field were hidden. Adding or removing a ranged layer field in the window means changing
        // these numbers.
        EXPECT_EQ(walked, galvo ? 7 : 5);
    }
}

TEST_F(MainWindowCapabilities, MachineFileButtonsStartAndLasers)
{
    CapabilityDeviceType type;
    LaserDevice *device = addDevice(CapabilityDeviceType::kName, 10);
    type.setUp([](RecordingProtocol &p) {
        p.controllerFiles = true;
        p.fileType = QStringLiteral("RD");
        p.lasers = 2;
        // The mask has one bit per laser: 3 is binary 11, so the second laser's button shows.
        // Further down the mask is 1, binary 01, and the button hides although lasers is still 2.
        p.laserMask = 3;
    });
    device->setSettingBool("DisableStart", true);
    activate(device);
    EXPECT_FALSE(shown(form().pbStart));
    EXPECT_TRUE(shown(form().pbSendFile));
    EXPECT_TRUE(form().pbSendFile->isEnabled());
    // The protocol's fileType is put into the captions, so "RD" gives "Save RD" and "Run RD".
    EXPECT_EQ(form().pbSaveToUFile->text(), QStringLiteral("Save RD"));
    EXPECT_EQ(form().pbRunFile->text(), QStringLiteral("Run RD"));
    EXPECT_TRUE(shown(form().rbLaser2));
    EXPECT_TRUE(form().rbLaser1->isChecked());

    // Without files to send, DisableStart does not hide Start.
    type.setUp([](RecordingProtocol &p) {
        p.machineFiles = false;
        p.lasers = 2;
        p.laserMask = 1;
    });
    activate(device);
    EXPECT_TRUE(shown(form().pbStart));
    EXPECT_FALSE(shown(form().pbSendFile));
    EXPECT_FALSE(shown(form().pbSaveToUFile));
    EXPECT_FALSE(shown(form().rbLaser2));
    EXPECT_TRUE(form().cbLaserEnabled->isChecked());

    // A Faelite Pro queues its files and has no Start button.
    type.setUp([](RecordingProtocol &p) { p.controllerFiles = true; }, QStringLiteral("Faelite Pro"));
    // DisableStart is turned off here so that it cannot be the reason for the missing Start
    // button; the name passed to setUp is.
    device->setSettingBool("DisableStart", false);
    activate(device);
    EXPECT_FALSE(shown(form().pbStart));
    EXPECT_EQ(form().pbSendFile->text(), QStringLiteral("Queue"));
    EXPECT_EQ(form().pbRunFile->text(), QStringLiteral("Queue GCode"));
    // A menu's entry in the menu bar is shown or hidden through its menuAction. The QMenu itself
    // is a popup, which is hidden whenever it is not open.
    EXPECT_TRUE(shown(form().menuFaelite_Pro->menuAction()));
    EXPECT_FALSE(shown(form().menuOrvix->menuAction()));
}

// A console of kind 0 offers continuous jogging as soon as continuousXY is true. Kind 1 also needs
// jCommand from the protocol and EnableGrblJCommand from the device; the two middle rows each lack
// one of them.
TEST_F(MainWindowCapabilities, ContinuousJogOfALineConsoleNeedsTheJCommand)
{
    CapabilityDeviceType type;
    LaserDevice *device = addDevice(CapabilityDeviceType::kName, 10);
    // Set once, before the loop. The middle rows expect the box unchecked and the last row expects
    // it checked again, so hiding the box must not write false back to the device.
    device->jogContinuous = true;
    struct Case
    {
        int consoleKind;
        bool jCommand, enabled, shown;
    };
    for (const Case &c : {Case{0, false, false, true}, Case{1, false, true, false}, Case{1, true, false, false},
                          Case{1, true, true, true}}) {
        SCOPED_TRACE(testing::Message() << c.consoleKind << c.jCommand << c.enabled);
        type.setUp([&](RecordingProtocol &p) {
            p.continuousXY = true;
            p.consoleKind = c.consoleKind;
            p.jCommand = c.jCommand;
        });
        device->setSettingBool("EnableGrblJCommand", c.enabled);
        activate(device);
        EXPECT_EQ(shown(jog().cbJogContinuous), c.shown);
        EXPECT_EQ(jog().cbJogContinuous->isChecked(), c.shown);
        // Activation marks the device according to the console kind alone, whatever the J command
        // settings are.
        EXPECT_EQ(device->protocolFlag, c.consoleKind == 1);
    }
}

TEST_F(MainWindowCapabilities, SnapMakerShowsFocusHeight)
{
    LaserDevice *device = addDevice(QStringLiteral("SnapMaker"), 0);
    activate(device);
    EXPECT_EQ(form().lblSupportHeight->text(), QStringLiteral("Focus Height"));
    EXPECT_EQ(form().lblSupportHeight->toolTip(), QStringLiteral("Height used for laser focusing"));
}

// Nothing to activate: the old pair goes, nothing new comes, and the
// machine controls are hidden.
TEST_F(MainWindowCapabilities, UnknownTypeOrNoDeviceLeavesNothingActive)
{
    LaserDevice *grbl = addDevice(QStringLiteral("GRBL"), 0);
    activate(grbl);
    // A QPointer turns null when its object is destroyed, so it can tell after the switch whether
    // the old protocol was really freed. A plain pointer would just dangle.
    QPointer<Protocol> before = appState().protocol;
    ASSERT_TRUE(before);

    LaserDevice *unknown = addDevice(QStringLiteral("Gone Type"), 0);
    activate(unknown);
    // Objects released with deleteLater live until their DeferredDelete event is handled. Sending
    // those events now makes the check on the old protocol possible without returning to an event
    // loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(before);
    EXPECT_EQ(appState().protocol, nullptr);
    EXPECT_EQ(appState().connection, nullptr);

    // GRBL is made active again first, so that activating nullptr has a live pair to remove
    // instead of starting from the empty state left by the unknown type.
    activate(grbl);
    activate(nullptr);
    EXPECT_EQ(appState().protocol, nullptr);
    EXPECT_FALSE(shown(form().pbFocus));
    EXPECT_FALSE(shown(form().actionMachine_Settings));
    EXPECT_FALSE(shown(jog().pbSetOrigin));
    EXPECT_FALSE(shown(window().findChild<ConsoleWidget *>()));
    // Without a device the console is hidden, but for the macro dock the test only requires that
    // it is disabled.
    EXPECT_FALSE(window().findChild<MacroDock *>()->isEnabled());
}

// A protocol someone else installed is let go, never deleted.
TEST_F(MainWindowCapabilities, ForeignProtocolIsReleasedNotDeleted)
{
    // This protocol lives on the stack, so a delete by the window would be invalid. It is put into
    // the application state directly, bypassing activate, which is what makes it foreign to the
    // window.
    RecordingProtocol foreign;
    appState().protocol = &foreign;
    window().disconnectProtocol();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(appState().protocol, nullptr);
    // Asked only after the deferred deletions have run, so a deletion that was merely scheduled
    // would show up too.
    EXPECT_EQ(foreign.name(), QStringLiteral("Recording"));
}

TEST_F(MainWindowCapabilities, ConnectNowHandsTheConnectionAndStarts)
{
    // The device type and the device both use connection kind 0 here, because the test goes on to
    // look for a Connection_Serial and its port name.
    CapabilityDeviceType type(0);
    LaserDevice *device = addDevice(CapabilityDeviceType::kName, 0);
    type.setUp([](RecordingProtocol &p) { p.initAnswer = true; });
    activate(device, QStringLiteral("ttyUSB7"), true);
    // Fetched after activate and good only until the next one, which replaces the protocol. The
    // later checks therefore call last() again.
    RecordingProtocol *p = CapabilityDeviceType::last();
    ASSERT_EQ(appState().protocol, p);
    EXPECT_EQ(p->connectionsHanded, 1);
    EXPECT_EQ(p->initCalls, 1);
    EXPECT_TRUE(window().machineConnected());
    auto *serial = qobject_cast<Connection_Serial *>(appState().connection);
    ASSERT_NE(serial, nullptr);
    EXPECT_EQ(serial->portName, QStringLiteral("ttyUSB7"));

    // A controller that does not start leaves the machine unconnected.
    type.setUp([](RecordingProtocol &p) { p.initAnswer = false; });
    activate(device, QString(), true);
    // The count is 1 and not 2 because this activation made a new protocol with its own counters.
    EXPECT_EQ(CapabilityDeviceType::last()->initCalls, 1);
    EXPECT_FALSE(window().machineConnected());
    // Without connect-now the protocol gets no connection.
    activate(device, QString(), false);
    EXPECT_EQ(CapabilityDeviceType::last()->connectionsHanded, 0);
    EXPECT_EQ(CapabilityDeviceType::last()->initCalls, 0);
}

// A GRBL machine behind a pseudo-terminal: connect-now starts the stream,
// which reaches the firmware; the next activation stops it again.
TEST_F(MainWindowCapabilities, ConnectNowReachesAGrblController)
{
    FakeGrblPty fake;
    // The pseudo-terminal becomes the only port on offer, so activation can be given an empty port
    // name and still reach the fake controller.
    fake.injectAsOnlyPort();
    LaserDevice *device = addDevice(QStringLiteral("GRBL"), 0);
    device->homeOnStartup = false;
    device->positionTimerEnable = false;
    device->setSettingBool("EnableDTR", true); // no settle second
    activate(device, QString(), true);
    auto *grbl = dynamic_cast<Protocol_GRBL *>(appState().protocol);
    ASSERT_NE(grbl, nullptr);
    EXPECT_TRUE(window().machineConnected());
    // The stream starts working in its own time, so the test polls up to a limit instead of
    // checking once. Going idle shows that the start-up exchange was completed.
    EXPECT_TRUE(pollUntil([&] { return gcodetest::streamIdle(*grbl); }, kHangMs));
    // GRBL's status query is a single character with no line end, so the fake counts it apart from
    // the lines it receives. Either one proves that bytes arrived.
    EXPECT_TRUE(pollUntil([&] { return fake.grbl.statusQueries.load() > 0 || !fake.grbl.lines().isEmpty(); }, kHangMs));

    // The machine is deactivated and its objects freed while the fake terminal still exists, so
    // the stream does not outlive its other end.
    activate(nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(window().machineConnected());
    // The port lister is global. Clearing it keeps later tests in the same process from being
    // offered this fake port.
    setSerialPortLister({});
}

TEST_F(MainWindowCapabilities, SimpleModeOnThenOffRestoresTheInterface)
{
    LaserDevice *device = addDevice(QStringLiteral("GRBL"), 0);
    activate(device);
    AppPrefs &prefs = *appState().prefs;
    // Simple mode turns this preference on and the test makes no demand that leaving the mode
    // turns it back, so the old value is kept and put back by hand at the end.
    const bool optimizeBefore = prefs.optimizeCuts;

    for (int pass = 0; pass < 2; ++pass) { // applying twice gives the same interface
        window().applySimpleMode(true);
        EXPECT_FALSE(shown(form().actionUnion));
        EXPECT_FALSE(shown(form().actionSubtract));
        EXPECT_FALSE(shown(form().actionIntersection));
        EXPECT_FALSE(shown(form().menuAlign->menuAction()));
        EXPECT_FALSE(shown(form().actionAlign_Centers));
        // The alignment tools action stands in for the hidden align actions and has to be there
        // exactly once after the first pass and after the second.
        EXPECT_EQ(form().tbArrangement->actions().count(form().actionAlignment_Tools), 1);
        EXPECT_EQ(form().menuAlignArrange->actions().count(form().actionAlignment_Tools), 1);
        EXPECT_FALSE(shown(form().cbCutSelected));
        EXPECT_FALSE(shown(form().actionMirror_Across_Line));
        EXPECT_TRUE(prefs.optimizeCuts);
        EXPECT_EQ(form().dwLaser->minimumHeight(), 120);
    }
    const int arrangementActions = form().tbArrangement->actions().size();
    // One switch off has to undo two switches on. The second pass must therefore not take the
    // already reduced interface for the state to return to.
    window().applySimpleMode(false);
    EXPECT_TRUE(shown(form().actionUnion));
    EXPECT_TRUE(shown(form().actionSubtract));
    EXPECT_TRUE(shown(form().actionIntersection));
    EXPECT_TRUE(shown(form().menuAlign->menuAction()));
    for (QAction *a : {form().actionAlign_Centers, form().actionAlign_Top, form().actionAlign_Bottom,
                       form().actionAlign_Left, form().actionAlign_Right, form().actionAlign_Horizontal_Centers,
                       form().actionAlign_Vertical_Centers, form().actionAlign_Horizontally,
                       form().actionAlign_Vertically})
        EXPECT_TRUE(shown(a)) << a->objectName().toStdString();
    EXPECT_FALSE(form().tbArrangement->actions().contains(form().actionAlignment_Tools));
    EXPECT_FALSE(form().tbArrangeLong->actions().contains(form().actionAlignment_Tools));
    EXPECT_FALSE(form().menuAlignArrange->actions().contains(form().actionAlignment_Tools));
    EXPECT_EQ(form().tbArrangement->actions().size(), arrangementActions - 1);
    EXPECT_TRUE(shown(form().cbCutSelected));
    EXPECT_EQ(form().dwLaser->minimumHeight(), 270);
    prefs.optimizeCuts = optimizeBefore;
}

// A Faelite in simple mode and every galvo head lose the Start-from choice.
TEST_F(MainWindowCapabilities, SimpleModeStartFromChoice)
{
    CapabilityDeviceType type;
    LaserDevice *device = addDevice(CapabilityDeviceType::kName, 10);
    struct Case
    {
        const char *name;
        bool galvo, simple, keeps;
    };
    // The rows separate the two causes: the Faelite loses the choice only with simple mode on, a
    // plain laser keeps it even then, and the galvo head loses it with simple mode off.
    for (const Case &c : {Case{"Faelite 2 / Core", false, true, false}, Case{"Faelite 2 / Core", false, false, true},
                          Case{"Plain", false, true, true}, Case{"Plain", true, false, false}}) {
        SCOPED_TRACE(testing::Message() << c.name << c.galvo << c.simple);
        type.setUp([&](RecordingProtocol &p) { p.galvo = c.galvo; }, QString::fromLatin1(c.name));
        activate(device);
        window().applySimpleMode(c.simple);
        EXPECT_EQ(shown(form().cbCutOrigin), c.keeps);
        EXPECT_EQ(shown(form().owJobOrigin), c.keeps);
        if (!c.keeps) {
            // When the choice is taken away the mode is fixed at 2, the same value a galvo device
            // gets in the family test.
            EXPECT_EQ(window().startFromMode(), 2);
        }
    }
    window().applySimpleMode(false);
}

TEST_F(MainWindowCapabilities, RotaryMirrorFlipsYAboutTheBed)
{
    activate(addDevice(QStringLiteral("GRBL"), 0));
    // An action reports itself as checked only while it is checkable, so without this the check
    // below would pass even if the mirror left the action alone.
    form().actionAlign_Output_to_Targets->setCheckable(true);
    form().actionAlign_Output_to_Targets->setChecked(true);
    window().setRotaryOutputMirror(true);
    EXPECT_FALSE(form().actionAlign_Output_to_Targets->isChecked());
    const Point2 mapped = window().outputTransform().map(Point2(10.0f, 20.0f));
    EXPECT_FLOAT_EQ(mapped.x, 10.0f);
    // The bed is 300 high, so Y 20 becomes 300 - 20 = 280, while X stays at 10.
    EXPECT_FLOAT_EQ(mapped.y, 280.0f);
    window().setRotaryOutputMirror(false);
    EXPECT_TRUE(window().outputTransform().isIdentity());
}

TEST_F(MainWindowCapabilities, ConsoleFlagReachesAGCodeProtocol)
{
    activate(addDevice(QStringLiteral("GRBL"), 0));
    auto *grbl = dynamic_cast<Protocol_GRBL *>(appState().protocol);
    ASSERT_NE(grbl, nullptr);
    window().setConsoleFlag(true);
    EXPECT_TRUE(grbl->echoCommands.load());
    window().setConsoleFlag(false);
    EXPECT_FALSE(grbl->echoCommands.load());

    // Switching off first means that the enabled state checked afterwards comes from the call and
    // not from how the action started.
    window().setCameraCaptureEnabled(false);
    EXPECT_FALSE(form().actionCapture_Camera_Image->isEnabled());
    window().setCameraCaptureEnabled(true);
    EXPECT_TRUE(form().actionCapture_Camera_Image->isEnabled());
}

} // namespace

// The macro buttons are the chosen device's after a switch: a click runs the
// macro its label names, never the previous device's.
TEST_F(MainWindowCapabilities, TheMacroButtonsFollowADeviceSwitch)
{
    CapabilityDeviceType type;
    type.setUp([](RecordingProtocol &p) {
        p.console = true;
        p.sendResult = 0; // the macro is taken
    });
    LaserDevice *shop = addDevice(CapabilityDeviceType::kName, 10, "Shop");
    // Three macros here against one on the other device, with different first entries, so leftover
    // buttons and a stale first macro would both be noticed.
    shop->macros = {{"Home", "G28\n"}, {"Air", "M8\n"}, {"Off", "M9\n"}};
    LaserDevice *garage = addDevice(CapabilityDeviceType::kName, 10, "Garage");
    garage->macros = {{"Park", "G0 X0 Y0\n"}};
    MacroDock *dock = window().findChild<MacroDock *>();
    ASSERT_NE(dock, nullptr);
    // Reads the labels afresh at each call and in button order, so the same helper can be used
    // before and after the switch.
    auto labels = [dock] {
        QStringList out;
        for (const QPushButton *b : dock->macroWidget()->buttons())
            out << b->text();
        return out;
    };

    // Goes through the device list, as a user would, instead of calling activate directly.
    ASSERT_TRUE(chooseInDeviceList(shop));
    EXPECT_EQ(labels(), (QStringList{"Home", "Air", "Off"}));
    ASSERT_TRUE(chooseInDeviceList(garage));
    // Lets deletions scheduled by the switch happen before the labels are read and a button is
    // clicked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(labels(), QStringList{"Park"});
    EXPECT_TRUE(shown(dock));
    // Taken after the second choice, so it is the protocol of Garage. The assertion that follows
    // confirms that it is the active one.
    RecordingProtocol *protocol = CapabilityDeviceType::last();
    ASSERT_EQ(appState().protocol, protocol);
    QTest::mouseClick(dock->macroWidget()->buttons().at(0), Qt::LeftButton);
    // One click sends one entry; the assertion also guards the access to the first element.
    ASSERT_EQ(protocol->sent.size(), 1);
    // The first button of Shop would have sent "G28\n", so a button still tied to the previous
    // device cannot pass.
    EXPECT_EQ(protocol->sent[0].data, "G0 X0 Y0\n");
}
