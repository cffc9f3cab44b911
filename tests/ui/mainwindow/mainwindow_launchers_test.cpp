// The window's dialog launchers, driven through their actions with the
// dialog factory scripted: what each dialog is given, the refusals without a
// device or a camera, the after-work of the settings, the device settings,
// the camera wizards, the material test and the cylinder projection, and
// the side-panel toggle.

#include "ui/mainwindow/mainwindow.h"

#include "actionskit.h"

#include "app/core/laserevent.h"
#include "app/core/settingsfolders.h"
#include "model/document/appprefs.h"
#include "model/document/laserdevice.h"
#include "model/document/projectdocument.h"
#include "model/layers/layerpalette.h"
#include "tests/fakes/recordingprotocol.h"
#include "tests/fakes/vision/handcamerasource.h"
#include "tests/support/envguard.h"
#include "ui/canvas/editwindow.h"
#include "ui/dialogs/bundles/bundleexportdialog.h"
#include "ui/dialogs/camera/camerachooser.h"
#include "ui/dialogs/camera/cameratypechooser.h"
#include "ui/dialogs/devicesdialog.h"
#include "ui/dialogs/devicesettings/devicesettingsdialog.h"
#include "ui/dialogs/devicesettings/feederoptions.h"
#include "ui/dialogs/dialogfactory.h"
#include "ui/dialogs/filedialogs.h"
#include "ui/dialogs/framing/frameadvanced.h"
#include "ui/dialogs/testpatterns/focustest.h"
#include "ui/dialogs/testpatterns/intervaltest.h"
#include "ui/dialogs/testpatterns/materialtest.h"
#include "ui/dialogs/job/optimizationsettingsdialog2.h"
#include "ui/dialogs/machinesettings/machinesettings.h"
#include "ui/docks/camera/cameracontrolwidget.h"
#include "ui/galvo/galvodialogs.h"
#include "ui/help/eulaviewer.h"
#include "ui/hotkeys/hotkeyeditor.h"
#include "ui/hotkeys/hotkeyregistry.h"
#include "ui/wizards/device/newdevicewizardwalk.h"
#include "vision/cameracap.h"
#include "ui/widgets/qkeysequenceeditcustom.h"
#include "ui/wizards/camera/cameraalignmentwizard.h"
#include "ui/wizards/camera/cameracalibrationwizard.h"
#include "ui/wizards/camera/headcameraalignmentwizard.h"
#include "ui/wizards/camera/lenscalibrationwizard.h"

#include "ui_camerachooser.h"
#include "ui_cameratypechooser.h"
#include "ui_lenscalibrationwizard.h"
#include "ui_mainwindow.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDockWidget>
#include <QDoubleSpinBox>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

// The LaserEvent types reaching the window, in order.
struct LauncherEventLog : QObject
{
    // The log watches events delivered to the target itself, before the target handles them, not
    // those of its child widgets. Qt drops the filter when the log is destroyed, so a log declared
    // inside a loop pass or a test body may go before the window does.
    explicit LauncherEventLog(QObject *target) { target->installEventFilter(this); }
    bool eventFilter(QObject *, QEvent *event) override
    {
        const int type = int(event->type());
        // Both bounds are exclusive, so QEvent::User itself and User + 100 are left out and
        // ordinary Qt events never fill the list. QEvent::User is 1000, so the sum on the next
        // line yields the plain type number: User + 3 is logged as 1003.
        if (type > QEvent::User && type < QEvent::User + 100)
            types << type - QEvent::User + 1000;
        // Returning false passes the event on, so the window reacts just as it would without the
        // log.
        return false;
    }
    // Only the types named, in order.
    QList<int> only(std::initializer_list<int> wanted) const
    {
        // Duplicates and order are kept. With types {1003, 1010, 1003, 1019}, only({1003, 1019})
        // gives {1003, 1003, 1019}. A type that is named in the call but missing from the expected
        // list is thereby checked to be absent.
        QList<int> out;
        for (int t : types)
            if (std::find(wanted.begin(), wanted.end(), t) != wanted.end())
                out << t;
        return out;
    }
    // Nothing clears this list, so a test that wants one step's events creates a new log just
    // before that step.
    QList<int> types;
};

// The fixture builds a whole window with a fake controller and device beside it. Tests script
// dialogs by class name, trigger an action or click a button, and then read the dialogs run, the
// alert boxes, the controller's recorded calls and the program state. The fake device stays
// unknown to the program until connectDevice() is called.
class MainWindowLaunchers : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The bed is wider than 4:3 on purpose of the figures checked later: the camera chooser's
        // table and the workspace's bed size both follow from 300 x 200.
        device.width = 300;
        device.height = 200;
        protocol.device = &device;
    }
    void TearDown() override
    {
        // appState() is shared by the program and would outlive the members it points to, so the
        // pointers go first. The file dialog handler has to go as well: tests give it lambdas that
        // hold references to locals of the test body, which has ended by now.
        appState().protocol = nullptr;
        appState().device = nullptr;
        appState().uiUnits.setMode(0);
        setFileDialogHandler({});
    }
    void connectDevice()
    {
        appState().protocol = &protocol;
        appState().device = &device;
    }
    // What the device activation leaves enabled for the protocol in force
    // (the camera dock and the camera wizards need one that communicates).
    void applyCapabilities() { window.applySimpleMode(false); }
    // A camera the front end holds, chosen in the dock as a user chooses it.
    void chooseCamera(const QString &id)
    {
        // Later calls add their camera to the source made by the first call, which is why the
        // pointer is kept. The source list takes the object over, so the fixture must not delete
        // it.
        if (!cameras) {
            cameras = new HandSource;
            cameraCap().sourceList.addSource(cameras); // the window's teardown frees it
        }
        cameras->add(id, id)->modes.add(0, QSize(640, 480), "NV12", 30, false);
        window.cameraDock()->selectCameraById(id);
        // Several rounds let work queued by the selection, and work queued in turn by that work,
        // run before the dock is asked for its camera.
        for (int i = 0; i < 6; ++i)
            QCoreApplication::processEvents();
        // A fatal assertion in a helper leaves the helper only. The calling test goes on, so its
        // own checks must still make sense after a failure here.
        ASSERT_TRUE(window.cameraDock()->cameraAvailable());
    }
    HandSource *cameras = nullptr;

    // Scripts a dialog class to run check on it and answer result.
    template <class T>
    void answer(const char *name, int result, std::function<void(T &)> check = {})
    {
        // The script holds copies of result and check, so it can run long after this call has
        // returned. What check itself captured by reference must still be alive when the dialog
        // opens. Answering the same class again puts the new script in place of the old one.
        dialogs.answer(name, [result, check](QDialog &d) {
            auto *dialog = qobject_cast<T *>(&d);
            EXPECT_NE(dialog, nullptr);
            if (dialog && check)
                check(*dialog);
            // The result is returned even when the dialog had the wrong type or check failed, so
            // the launcher's work after the dialog still runs and the test can report on it.
            return result;
        });
    }

    // The settings dialog reads the environment file under the home folder.
    QTemporaryDir home;
    // Members are built in the order declared, and the order matters here: the temporary folder
    // exists first, then HOME points to it, and only then does the fixture build the window.
    EnvGuard homeVar{"HOME", home.path().toUtf8()};
    // The controller and the device are declared before the fixture, so they are destroyed after
    // it and the window never outlives the objects it was given.
    RecordingProtocol protocol;
    LaserDevice device;
    ActionsFixture fixture;
    MainWindow &window = fixture.window;
    Ui::MainWindow &ui = *window.ui;
    // Declared after the fixture, the dialog scripts and the alert recorder are set up once the
    // window exists and are taken down before it goes.
    ScriptedDialogs dialogs;
    AlertRecorder boxes;
};

} // namespace

TEST_F(MainWindowLaunchers, WithoutADeviceTheDeviceCommandsWarnAndOpenNothing)
{
    // connectDevice() has not been called, so the three commands find no device. The first has its
    // own title and text, while the rotary and cylinder commands share theirs, hence the repeated
    // entries in the expected lists.
    ui.actionDevice_Settings->trigger();
    ui.actionRotary_Setup->trigger();
    ui.actionCylinderProject->trigger();
    EXPECT_EQ(boxes.titles, (QStringList{"No device selected", "No device configured", "No device configured"}));
    EXPECT_EQ(boxes.texts, (QStringList{"You cannot change device settings without a device selected",
                                        "You have not selected a device from the devices list",
                                        "You have not selected a device from the devices list"}));
    EXPECT_TRUE(dialogs.made().isEmpty());

    // Cylinder projection on a controller without the correction: nothing.
    connectDevice();
    protocol.cylinderCorrection = false;
    ui.actionCylinderProject->trigger();
    EXPECT_TRUE(dialogs.made().isEmpty());
    // The titles add up over the whole test. Still three means that the cylinder command returned
    // without a warning this time, unlike the refusal for a missing device.
    EXPECT_EQ(boxes.titles.size(), 3);
}

TEST_F(MainWindowLaunchers, EachCommandOpensItsDialogWithWhatItIsGiven)
{
    connectDevice();
    // Base and device pointers are copied into the scripts, so each dialog is checked for holding
    // the very same objects and not merely equal ones.
    Protocol *const p = &protocol;
    LaserDevice *const d = &device;
    answer<MachineSettings>("MachineSettings", 0, [p](MachineSettings &m) { EXPECT_EQ(m.protocol(), p); });
    answer<FeederOptions>("FeederOptions", 0, [p, d](FeederOptions &f) {
        EXPECT_EQ(f.protocol(), p);
        EXPECT_EQ(f.device(), d);
    });
    answer<FocusTest>("FocusTest", 0, [p, d](FocusTest &f) {
        EXPECT_EQ(f.protocol(), p);
        EXPECT_EQ(f.device(), d);
    });
    // Help > Camera Selection Help: the device's bed in the size boxes and the table.
    QStringList chooserRows;
    answer<CameraChooser>("CameraChooser", 0, [d, &chooserRows](CameraChooser &c) {
        EXPECT_EQ(c.device(), d);
        // The dialog is shown first, so that whatever it fills in on showing is there before the
        // boxes and the table are read.
        c.show();
        EXPECT_EQ(c.form()->sbWidth->value(), 300);
        EXPECT_EQ(c.form()->sbHeight->value(), 200);
        for (int i = 0; i < c.form()->twTable->topLevelItemCount(); ++i)
            chooserRows << c.form()->twTable->topLevelItem(i)->text(2);
    });
    // Two actions open the same dialog class and differ only in this flag. The script appends it
    // at each opening, so the list ends up in the order of the rows below: the plain export gives
    // false, then the vendor export gives true.
    QList<bool> vendor;
    answer<BundleExportDialog>("BundleExportDialog", 0, [&vendor](BundleExportDialog &b) { vendor << b.vendor(); });
    answer<DevicesDialog>("DevicesDialog", 0, [](DevicesDialog &dd) { EXPECT_FALSE(dd.atStartup()); });
    // Starts as the window, so finding nullptr at the end proves both that the script ran and that
    // the dialog was opened without a parent.
    QWidget *numericParent = &window;
    dialogs.answer("NumericEntryDialog", [&numericParent](QDialog &dd) {
        numericParent = dd.parentWidget();
        return 0;
    });

    // Each row pairs an action with the one dialog class it must open. Classes without a script
    // above are checked for being opened and for nothing else.
    const struct
    {
        QAction *action;
        QByteArray opens;
    } rows[] = {
        {ui.actionMachine_Settings, "MachineSettings"},
        {ui.actionFeeder_Setup, "FeederOptions"},
        {ui.actionFocus_Test, "FocusTest"},
        {ui.actionCamera_Chooser, "CameraChooser"},
        {ui.actionExport_Bundle, "BundleExportDialog"},
        {ui.actionExport_Vendor_Bundle, "BundleExportDialog"},
        {ui.actionDevice_Management, "DevicesDialog"},
        {ui.actionLens_Correction_Test, "GalvoCorrectionTest"},
        {ui.actionEdit_Hotkeys, "HotKeyEditor"},
        {ui.actionEnd_User_License_Agreement, "EULAViewer"},
        {ui.actionTest_QNumEntry, "NumericEntryDialog"},
        {ui.actionClose_selected_shapes_with_tolerance, "CloseShapesWidget"},
        {ui.actionRotary_Setup, "RotarySetupDialog"},
    };
    for (const auto &row : rows) {
        // The factory's run list is emptied for each row, so the comparison also fails when a
        // command opens a second dialog.
        dialogFactory().run.clear();
        row.action->setEnabled(true); // as the device's capabilities leave them
        row.action->trigger();
        EXPECT_EQ(dialogs.run(), QList<QByteArray>{row.opens}) << row.opens.constData();
    }
    EXPECT_EQ(vendor, (QList<bool>{false, true}));
    // 300 x 200 mm is wider than 4:3, so a 4:3 camera spans the width.
    ASSERT_EQ(chooserRows.size(), 10);
    // At full width the height is 300 * 3 / 4 = 225, which covers the 200 mm of the bed. Spanning
    // the height instead would give 200 * 4 / 3, about 267 mm, and leave part of the width out of
    // view.
    EXPECT_EQ(chooserRows.first(), "300 mm x 225 mm");
    EXPECT_EQ(numericParent, nullptr);

    // The same launchers are reached by the window's buttons. One list collects both clicks, so
    // their order is checked too.
    dialogFactory().run.clear();
    QTest::mouseClick(ui.pbDevices, Qt::LeftButton);
    QTest::mouseClick(ui.pbOptimizationSettings, Qt::LeftButton);
    EXPECT_EQ(dialogs.run(), (QList<QByteArray>{"DevicesDialog", "OptimizationSettingsDialog2"}));

    // A galvo controller gets its own rotary set-up, with device and protocol.
    protocol.galvo = true;
    answer<RotarySetupDialog_Galvo>("RotarySetupDialog_Galvo", 0, [p, d](RotarySetupDialog_Galvo &r) {
        EXPECT_EQ(r.device, d);
        EXPECT_EQ(r.protocol, p);
    });
    dialogFactory().run.clear();
    ui.actionRotary_Setup->trigger();
    EXPECT_EQ(dialogs.run(), QList<QByteArray>{"RotarySetupDialog_Galvo"});
    // The rotary state is read back afterwards.
    EXPECT_TRUE(boxes.titles.isEmpty());
}

TEST_F(MainWindowLaunchers, AcceptedGalvoSettingsTakeTheBedAndNarrowTheFrequency)
{
    connectDevice();
    protocol.galvo = true;
    device.mirrorX = true;
    struct Case
    {
        const char *minKey, *maxKey; // the device's range, or none
        double min, max;
    };
    // The case without keys has to come first: the settings stay on the device once written, so
    // after the second case the fallback of 20 to 80 could no longer be seen.
    for (const Case c : {Case{nullptr, nullptr, 20, 80}, Case{"30", "60", 30, 60}}) {
        if (c.minKey) {
            device.setSettingFloat("Laser_MinFreq", QByteArray(c.minKey).toFloat());
            device.setSettingFloat("Laser_MaxFreq", QByteArray(c.maxKey).toFloat());
        }
        // A wide range makes both outcomes visible: a maximum still at 1000 shows that the
        // rejected dialog changed nothing, and the second case does not start from the range the
        // first one left.
        ui.sbFrequency->setRange(0, 1000);
        // Taking the recorded calls also empties the record, so the check after the rejected
        // dialog sees only calls made since this line.
        protocol.take();
        answer<DeviceSettingsDialog_Galvo>("DeviceSettingsDialog_Galvo", QDialog::Rejected);
        ui.actionDevice_Settings->trigger();
        EXPECT_EQ(ui.sbFrequency->maximum(), 1000); // rejected: nothing
        EXPECT_FALSE(protocol.take().contains("loadDeviceSettings()"));

        // Created after the rejected run, so only the accepted run is logged.
        LauncherEventLog events(&window);
        answer<DeviceSettingsDialog_Galvo>("DeviceSettingsDialog_Galvo", QDialog::Accepted,
                                           [this](DeviceSettingsDialog_Galvo &g) {
                                               EXPECT_EQ(g.device, &device);
                                               EXPECT_EQ(g.protocol, &protocol);
                                           });
        ui.actionDevice_Settings->trigger();
        EXPECT_EQ(ui.sbFrequency->minimum(), c.min);
        EXPECT_EQ(ui.sbFrequency->maximum(), c.max);
        EXPECT_TRUE(protocol.take().contains("loadDeviceSettings()"));
        // The bed and the mirror flags start on the device and must arrive in the workspace and
        // the preferences. Only mirrorX was set, so mirrorY checks that the two flags are not
        // mixed up.
        EXPECT_EQ(appState().workspace.bedSize.x, 300.0f);
        EXPECT_EQ(appState().workspace.bedSize.y, 200.0f);
        EXPECT_TRUE(appState().prefs->mirrorX);
        EXPECT_FALSE(appState().prefs->mirrorY);
        // 1039 is asked for but not expected: the galvo dialog must not send it, while the
        // ordinary device settings do, as the next test shows.
        EXPECT_EQ(events.only({1003, 1001, 1039}), (QList<int>{1003, 1001}));
    }
    appState().prefs->mirrorX = false;
}

TEST_F(MainWindowLaunchers, OtherDeviceSettingsShowTheMaterialHeightOnlyWithAUsableZ)
{
    connectDevice();
    struct Case
    {
        bool materialHeight, enableZ, zAxis, zOffsets, relativeOnly;
        bool shown;
    };
    // The height is shown when materialHeight, enableZ and zAxis all hold, unless zOffsets and
    // relativeOnly hold together. Rows two to four each drop one of the first three. Row five has
    // both of the last two and hides the box; rows six and seven have one of them each and show
    // it.
    const Case cases[] = {
        {true, true, true, false, false, true},   {false, true, true, false, false, false},
        {true, false, true, false, false, false}, {true, true, false, false, false, false},
        {true, true, true, true, true, false},    {true, true, true, true, false, true},
        {true, true, true, false, true, true},
    };
    answer<DeviceSettingsDialog>("DeviceSettingsDialog", QDialog::Accepted);
    for (const Case &c : cases) {
        protocol.materialHeight = c.materialHeight;
        protocol.zAxis = c.zAxis;
        protocol.zOffsets = c.zOffsets;
        device.setSettingBool("EnableZ", c.enableZ);
        device.setSettingBool("RelativeZOnly", c.relativeOnly);
        ui.actionDevice_Settings->trigger();
        // isHidden() reads the widget's own hide flag, so the result does not depend on the window
        // being on screen. The streamed pointer difference is the row's index, printed when a
        // check fails.
        EXPECT_EQ(!ui.sbMaterialHeight->isHidden(), c.shown) << &c - cases;
        EXPECT_EQ(!ui.lblMaterialHeight->isHidden(), c.shown) << &c - cases;
    }

    // Accepted or not, the device, the canvas and the tool settings hear of it.
    for (int result : {int(QDialog::Accepted), int(QDialog::Rejected)}) {
        protocol.take();
        answer<DeviceSettingsDialog>("DeviceSettingsDialog", result);
        LauncherEventLog events(&window);
        ui.actionDevice_Settings->trigger();
        EXPECT_EQ(events.only({1003, 1001, 1039}), (QList<int>{1003, 1001, 1039})) << result;
        // The events are the same after OK and after Cancel. Only having the controller load its
        // settings depends on the dialog being accepted.
        EXPECT_EQ(protocol.take().contains("loadDeviceSettings()"), result == QDialog::Accepted);
    }
}

TEST_F(MainWindowLaunchers, CameraWizardsNeedACameraAndFollowTheChoice)
{
    connectDevice();
    applyCapabilities();
    CameraControlWidget *dock = window.cameraDock();
    ASSERT_NE(dock, nullptr);
    // Hidden beforehand, so that finding the dock open afterwards proves the refusal brought it up
    // for the user to choose a camera in.
    dock->hide();
    ui.actionCamera_Calibrate_Alignment->trigger();
    EXPECT_EQ(boxes.titles, QStringList{"Choose Camera First"});
    EXPECT_EQ(boxes.texts, QStringList{"Select a camera in the Camera Control window before running any wizards"});
    EXPECT_FALSE(dock->isHidden());
    EXPECT_TRUE(dialogs.made().isEmpty());

    chooseCamera("Bed cam");
    EXPECT_EQ(dock->selectedCameraId(), "Bed cam");
    // A cancelled chooser ends it; choice 2 runs the head-camera wizard and
    // the dock reads what it stored.
    answer<CameraTypeChooser>("CameraTypeChooser", QDialog::Rejected);
    ui.actionCamera_Calibrate_Alignment->trigger();
    EXPECT_EQ(dialogs.run(), QList<QByteArray>{"CameraTypeChooser"});
    // The plain form of answer() is used because the result is not fixed in advance: it is
    // whatever the clicked button makes the chooser return, so the test covers the button's link
    // to the launcher's choice as well.
    dialogs.answer("CameraTypeChooser", [](QDialog &d) {
        auto &chooser = static_cast<CameraTypeChooser &>(d);
        chooser.show();
        QTest::mouseClick(chooser.form()->pbHeadMounted, Qt::LeftButton);
        return chooser.result();
    });
    answer<HeadCameraAlignmentWizard>("HeadCameraAlignmentWizard", 0, [this](HeadCameraAlignmentWizard &w) {
        EXPECT_EQ(w.cameraId(), "Bed cam");
        EXPECT_EQ(w.device(), &device);
        // Stands in for what the wizard stores. The dock can report a head camera afterwards only
        // if the launcher makes it read the device again once the wizard has closed.
        device.setSettingBool("isHeadCamera", true);
    });
    dialogFactory().run.clear();
    ui.actionCamera_Calibrate_Alignment->trigger();
    EXPECT_EQ(dialogs.run(), (QList<QByteArray>{"CameraTypeChooser", "HeadCameraAlignmentWizard"}));
    EXPECT_TRUE(dock->isHeadCamera());
    // Removed so that the overhead case below does not start from a device marked as having a head
    // camera.
    device.removeSetting("isHeadCamera");

    // The overhead button runs the bed camera's alignment.
    dialogs.answer("CameraTypeChooser", [](QDialog &d) {
        auto &chooser = static_cast<CameraTypeChooser &>(d);
        chooser.show();
        QTest::mouseClick(chooser.form()->pbOverhead, Qt::LeftButton);
        return chooser.result();
    });
    answer<CameraAlignmentWizard>("CameraAlignmentWizard", 0);
    dialogFactory().run.clear();
    ui.actionCamera_Calibrate_Alignment->trigger();
    EXPECT_EQ(dialogs.run(), (QList<QByteArray>{"CameraTypeChooser", "CameraAlignmentWizard"}));

    // A galvo machine goes straight to the alignment of the bed camera.
    protocol.galvo = true;
    answer<CameraAlignmentWizard>("CameraAlignmentWizard", 0, [this](CameraAlignmentWizard &w) {
        EXPECT_EQ(w.protocol(), &protocol);
        EXPECT_EQ(w.cameraId(), "Bed cam");
    });
    dialogFactory().run.clear();
    ui.actionCamera_Calibrate_Alignment->trigger();
    // The chooser is missing from the list, although its script is still in place: on a galvo the
    // question is not asked at all.
    EXPECT_EQ(dialogs.run(), QList<QByteArray>{"CameraAlignmentWizard"});
    EXPECT_EQ(boxes.titles.size(), 1);
}

TEST_F(MainWindowLaunchers, TheLensWizardClearsTheHeadOnFaeliteAndMayGoOnToAlignment)
{
    chooseCamera("cam0");
    for (const char *name : {"Faelite 2 / Core", "Faelite Pro", "Recording"}) {
        // Each pass has its own controller, since the name given here is what decides about the
        // move. It lives for one pass only, which is why the shared pointer is cleared at the end
        // of the pass, before the object goes.
        RecordingProtocol machine{QString::fromLatin1(name)};
        appState().protocol = &machine;
        appState().device = &device;
        applyCapabilities();
        answer<LensCalibrationWizard>("LensCalibrationWizard", 0, [&machine](LensCalibrationWizard &w) {
            EXPECT_EQ(w.cameraId(), "cam0");
            EXPECT_EQ(w.protocol(), &machine);
            // Clicking this button in the lens wizard is what asks for the alignment wizard to
            // follow. The scripted result is 0, so the launcher must go by the button and not by
            // the dialog's result.
            w.form()->pbAlignCamera->click();
        });
        // Stays empty unless the alignment wizard really opens, so the later comparison checks
        // both the opening and the camera handed on.
        QString alignedId;
        answer<CameraAlignmentWizard>("CameraAlignmentWizard", 0,
                                      [&alignedId](CameraAlignmentWizard &w) { alignedId = w.cameraId(); });
        ui.actionCamera_Calibrate->trigger();
        // Other recorded calls are left aside. Both Faelite names must yield exactly one command,
        // sent without waiting, and any other name none.
        const QStringList sent = machine.take().filter("sendCommand");
        if (QByteArray(name) == "Recording")
            EXPECT_TRUE(sent.isEmpty());
        else
            EXPECT_EQ(sent, QStringList{"sendCommand(G0 X500 Y100 Z50 F3000, no wait)"}) << name;
        EXPECT_EQ(alignedId, "cam0");
        appState().protocol = nullptr;
    }
    // Without the continue flag the lens wizard is the last.
    appState().protocol = &protocol;
    // This replaces the script that clicked the align button. The alignment wizard's script is
    // still there, so its absence from the list is the launcher's doing.
    dialogs.answer("LensCalibrationWizard", 0);
    dialogFactory().run.clear();
    ui.actionCamera_Calibrate->trigger();
    EXPECT_EQ(dialogs.run(), QList<QByteArray>{"LensCalibrationWizard"});
}

TEST_F(MainWindowLaunchers, ImportBundleAsksInTheDocumentsFolderForOneBundleFilter)
{
    QList<FileDialogRequest> asked;
    setFileDialogHandler([&asked](const FileDialogRequest &r, int &) {
        asked << r;
        // An empty list is what a cancelled file dialog gives, so the command must stop after
        // asking and open no dialog of its own.
        return QStringList();
    });
    ui.actionImport_Bundle->trigger();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].caption, "Import Bundle");
    EXPECT_EQ(asked[0].filters, QStringList{"Vantor Bundle (*.vtzip *.vtvendor)"});
    EXPECT_EQ(asked[0].startFolder, defaultDocumentsFolder());
    EXPECT_EQ(asked[0].mode, int(FileDialogOpenFile));
    EXPECT_TRUE(dialogs.made().isEmpty());
}

TEST_F(MainWindowLaunchers, MaterialTestLayersKeepEditsButNeverALink)
{
    connectDevice();
    // The pointers are collected inside the dialog and used after it has closed, so the layers
    // must belong to something that outlives it. The test only borrows them.
    QList<CutSetting *> first;
    answer<MaterialTest>("MaterialTest", 0, [&first, this](MaterialTest &m) {
        EXPECT_EQ(m.protocol(), &protocol);
        first = m.layers();
        // Inside the lambda a failed assertion ends the lambda alone, so the size is checked again
        // in the test body before the list is indexed.
        ASSERT_EQ(first.size(), 3);
        // Each layer gets a different kind of change: a speed on the first, a type on the third
        // and a library link on the second. The second opening can then tell which changes
        // survive.
        first[0]->subLayer(0).speed = 123.0f;
        first[2]->subLayer(0).type = CutType_Fill;
        first[1]->linkPath = "library.clb";
        first[1]->linkDirty = false;
    });
    ui.actionMaterial_Test->trigger();
    ASSERT_EQ(first.size(), 3);
    // Copies of the vector palette's first three layers, not the layers.
    for (int i = 0; i < 3; ++i) {
        const CutSetting *palette = defaultCutSettingForLayer(i, false);
        ASSERT_NE(palette, nullptr);
        // A different address with the same palette index and colour marks a copy. Handing out the
        // palette's own setting would let the material test change the defaults.
        EXPECT_NE(first[i], palette);
        ASSERT_TRUE(first[i]->paletteEntry && palette->paletteEntry);
        EXPECT_EQ(first[i]->paletteEntry->index, palette->paletteEntry->index);
        EXPECT_EQ(first[i]->paletteEntry->color, palette->paletteEntry->color);
    }

    answer<MaterialTest>("MaterialTest", 0, [&first](MaterialTest &m) {
        // The lists hold pointers, so equality here means the same three objects are reused and
        // not rebuilt. The edits survive, while the link is cleared and marked dirty again.
        EXPECT_EQ(m.layers(), first);
        EXPECT_EQ(first[0]->subLayer(0).speed, 123.0f);
        EXPECT_EQ(first[2]->subLayer(0).type, int(CutType_Fill)); // set to line only once
        EXPECT_TRUE(first[1]->linkPath.isEmpty());
        EXPECT_TRUE(first[1]->linkDirty);
    });
    ui.actionMaterial_Test->trigger();
    EXPECT_EQ(dialogs.run().size(), 2);
}

// On a galvo the material test's Frame goes through the window's live
// framing with the test group alone, and the outline's move comes back
// into the centre boxes.
TEST_F(MainWindowLaunchers, OnAGalvoTheMaterialTestFramesThroughLiveFraming)
{
    connectDevice();
    protocol.galvo = true;
    QList<Shape *> framed;
    const Shape *group = nullptr;
    dialogs.answer("FrameAdvanced", [&framed](QDialog &d) {
        auto &frame = static_cast<FrameAdvanced &>(d);
        framed = frame.shapes();
        frame.liveOffset = {10.0f, -5.0f};
        // The result is Rejected and the offset must still reach the centre boxes, so the launcher
        // may not make the move depend on how the framing dialog was closed.
        return int(QDialog::Rejected);
    });
    double x = 0, y = 0, movedX = 0, movedY = 0;
    answer<MaterialTest>("MaterialTest", 0, [&](MaterialTest &m) {
        x = m.sbXCenter->value();
        y = m.sbYCenter->value();
        // The click runs the framing script to its end before it returns, so the centre boxes can
        // be read straight after it. An offset of (10, -5) must raise X by 10 and lower Y by 5.
        m.pbFrame->click();
        group = m.grid().group.get();
        movedX = m.sbXCenter->value();
        movedY = m.sbYCenter->value();
    });
    ui.actionMaterial_Test->trigger();
    EXPECT_EQ(dialogs.run(), (QList<QByteArray>{"MaterialTest", "FrameAdvanced"}));
    ASSERT_EQ(framed.size(), 1);
    // Only addresses are compared. The shapes may be gone with the dialog by now, so neither
    // pointer should be followed here.
    EXPECT_EQ(framed[0], group);
    EXPECT_EQ(movedX, x + 10.0);
    EXPECT_EQ(movedY, y - 5.0);
    EXPECT_TRUE(boxes.titles.isEmpty()) << boxes.titles.join(QLatin1Char('|')).toStdString();
    protocol.galvo = false;
}

TEST_F(MainWindowLaunchers, AutoSavePausesAroundTheHelpersAndRunsAgain)
{
    appState().prefs->autoSaveSeconds = 60;
    window.startAutoSaveTimer();
    // A timer id of 0 means stopped, so -1 serves as the mark for a script that never ran. It is
    // set again before each action, or a 0 left by the previous helper would pass for this one.
    int timerWhileOpen = -1;
    for (const char *name : {"IntervalTest", "AlignToolsHelper", "BooleanHelper", "CloseShapesWidget"})
        dialogs.answer(name, [&](QDialog &) {
            timerWhileOpen = window.autoSaveTimerId();
            return 0;
        });
    for (QAction *action : {ui.actionInterval_Test, ui.actionAlignment_Tools, ui.actionBoolean_Tools,
                            ui.actionClose_selected_shapes_with_tolerance}) {
        action->setEnabled(true);
        timerWhileOpen = -1;
        action->trigger();
        EXPECT_EQ(timerWhileOpen, 0) << action->objectName().toStdString();
        EXPECT_NE(window.autoSaveTimerId(), 0);
    }
    // The two helpers only while their action is enabled.
    dialogFactory().run.clear();
    for (QAction *action : {ui.actionAlignment_Tools, ui.actionBoolean_Tools}) {
        action->setEnabled(false);
        // Triggering a disabled QAction does nothing, so the slot is called by name. This shows
        // that the slot checks the action's state itself and does not rely on the action being
        // blocked.
        QMetaObject::invokeMethod(&window, action == ui.actionAlignment_Tools ? "on_actionAlignment_Tools_triggered"
                                                                              : "on_actionBoolean_Tools_triggered");
    }
    EXPECT_TRUE(dialogs.run().isEmpty());

    // Optimize Selected Shapes runs with canvas tool 17 and puts the tool back.
    window.selectTool(ToolRect);
    int toolWhileOpen = -1;
    dialogs.answer("OptimizeShapesDialog", [&](QDialog &) {
        toolWhileOpen = window.canvas()->toolId;
        timerWhileOpen = window.autoSaveTimerId();
        return 0;
    });
    ui.actionOptimize_selected_shapes->setEnabled(true); // as a selection leaves it
    ui.actionOptimize_selected_shapes->trigger();
    EXPECT_EQ(toolWhileOpen, 17);
    EXPECT_EQ(timerWhileOpen, 0);
    EXPECT_EQ(window.canvas()->toolId, int(ToolRect));
    EXPECT_NE(window.autoSaveTimerId(), 0);
}

TEST_F(MainWindowLaunchers, CylinderProjectionIsFilledFromAndWrittenToTheController)
{
    connectDevice();
    protocol.cylinderCorrection = true;
    Protocol &controller = protocol; // the fake's switch field hides the base's reader
    controller.setCylinderCorrection(false, 1, 80.0f, 120.0f, false);
    answer<ProjectionSetupDialog>("ProjectionSetupDialog", QDialog::Rejected, [](ProjectionSetupDialog &d) {
        EXPECT_FALSE(d.enabled);
        EXPECT_EQ(d.axis, 1);
        EXPECT_EQ(d.diameter, 80.0f);
        EXPECT_EQ(d.focus, 120.0f);
        EXPECT_FALSE(d.convex);
        // Changed in a dialog that is then rejected: a 5 found afterwards would mean the launcher
        // wrote without looking at the result.
        d.diameter = 5.0f;
    });
    ui.actionCylinderProject->trigger();
    float diameter = 0.0f;
    // The fake controller keeps its correction values in the device's settings, which is why
    // SetUp() gives it the device and why the diameter can be read there directly.
    device.getSettingFloat("ccDiameter", diameter);
    EXPECT_EQ(diameter, 80.0f); // rejected: nothing written

    answer<ProjectionSetupDialog>("ProjectionSetupDialog", QDialog::Accepted, [](ProjectionSetupDialog &d) {
        // All five values differ from those the dialog was filled with, so one that is not written
        // back shows up by its old value.
        d.enabled = true;
        d.axis = 2;
        d.diameter = 60.0f;
        d.focus = 90.0f;
        d.convex = true;
    });
    ui.actionCylinderProject->trigger();
    bool on = false;
    int32_t axis = 0;
    float focus = 0.0f;
    bool convex = false;
    // The locals start at values other than the expected ones, so a reader that returned true
    // without filling them would fail the checks below.
    ASSERT_TRUE(controller.cylinderCorrection(on, axis, diameter, focus, convex));
    EXPECT_TRUE(on);
    EXPECT_EQ(axis, 2);
    EXPECT_EQ(diameter, 60.0f);
    EXPECT_EQ(focus, 90.0f);
    EXPECT_TRUE(convex);
}

TEST_F(MainWindowLaunchers, SettingsKeepTheSupportHeightInMillimetresAndApplyWhatChanged)
{
    AppPrefs &prefs = *appState().prefs;
    // The three preferences start as the opposite of what the script sets, so the launcher has a
    // change to notice in each.
    prefs.useDefaultCameraCapture = false;
    prefs.simpleMode = false;
    prefs.noStartKeyboardFocus = false;
    window.setStyleSheet("QWidget { color: black; }");
    // Entered while the unit mode is still 0, millimetres. The script switches to inches with the
    // dialog open, and 12.7 / 25.4 = 0.5 must be shown afterwards: the height stays the same and
    // only its display changes.
    ui.sbSupportHeight->setValue(12.7);
    dialogs.answer("SettingsDialog", [&prefs, this](QDialog &d) {
        EXPECT_EQ(d.parentWidget(), nullptr);
        // Without a parent the dialog inherits no style from the window, so the launcher has to
        // hand the style sheet over.
        EXPECT_EQ(d.styleSheet(), window.styleSheet());
        appState().uiUnits.setMode(2); // inches
        prefs.useDefaultCameraCapture = true;
        prefs.simpleMode = true;
        prefs.noStartKeyboardFocus = true;
        return int(QDialog::Accepted);
    });
    LauncherEventLog events(&window);
    ui.actionSettingsMenu->trigger();
    EXPECT_NEAR(ui.sbSupportHeight->value(), 0.5, 1e-6);
    EXPECT_EQ(boxes.titles, QStringList{"Camera system change"});
    EXPECT_EQ(boxes.texts, QStringList{"The camera system change will not take effect until you restart Vantor"});
    EXPECT_TRUE(events.types.contains(1002));
    EXPECT_TRUE(events.types.contains(1003));
    // Simple mode swaps the toolbars: the long arrange bar goes and the short one stays.
    EXPECT_TRUE(ui.tbArrangeLong->isHidden());
    EXPECT_FALSE(ui.tbArrangement->isHidden());
    EXPECT_EQ(ui.pbStart->focusPolicy(), Qt::NoFocus);

    // Nothing changed the second time: no box, the bars as they are.
    dialogs.answer("SettingsDialog", 0);
    ui.actionSettingsTool->trigger();
    // The units did not change this time, so the number must stay. Converting again would turn 0.5
    // into about 0.02.
    EXPECT_NEAR(ui.sbSupportHeight->value(), 0.5, 1e-6);
    EXPECT_EQ(boxes.titles.size(), 1);
    prefs.useDefaultCameraCapture = false;
    prefs.simpleMode = false;
}

TEST_F(MainWindowLaunchers, ToggleSidePanelsRestoresTheVisibleOnesFrontFirst)
{
    window.show();
    // Visible regions mean something only once the window is on screen, and the sorting of panels
    // below depends on them.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.cameraDock()->hide(); // a panel the user closed stays closed
    const QList<QWidget *> panels = window.sidePanels();
    ASSERT_EQ(panels.size(), 11);
    QList<QWidget *> visible, front;
    for (QWidget *panel : panels) {
        if (!panel->isHidden())
            visible << panel;
        // A dock tabbed behind another is not hidden, but none of it can be seen, so its visible
        // region is empty. This is what separates the front panels from the merely open ones.
        if (!panel->isHidden() && !panel->visibleRegion().isEmpty())
            front << panel;
    }
    ASSERT_FALSE(front.isEmpty());
    // The test needs both kinds of panel. If no panel lay behind another, the order of return
    // would prove nothing.
    ASSERT_GT(visible.size(), front.size()); // some are tabs behind others

    ui.actionToggle_Side_Panels->trigger();
    EXPECT_TRUE(window.sidePanelsHidden());
    for (QWidget *panel : panels)
        EXPECT_TRUE(panel->isHidden()) << panel->objectName().toStdString();

    // The order the panels come back in.
    struct ShowOrder : QObject
    {
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            if (event->type() == QEvent::Show)
                shown << static_cast<QWidget *>(watched);
            return false;
        }
        QList<QWidget *> shown;
    } order;
    // Installed after the panels were hidden, so the recorder sees only the show events of the
    // second toggle.
    for (QWidget *panel : panels)
        panel->installEventFilter(&order);
    ui.actionToggle_Side_Panels->trigger();
    EXPECT_FALSE(window.sidePanelsHidden());
    QList<QWidget *> back;
    for (QWidget *panel : panels) {
        if (!panel->isHidden())
            back << panel;
        panel->removeEventFilter(&order);
    }
    // Both lists are gathered in the order of panels, so this compares which panels are open and
    // says nothing of the order in which they were shown.
    EXPECT_EQ(back, visible);
    ASSERT_GE(order.shown.size(), front.size());
    // With two panels in front out of five open ones, those two must take places 0 and 1 among the
    // recorded shows, in either order. The panels behind them come later.
    for (QWidget *panel : front)
        EXPECT_LT(order.shown.indexOf(panel), front.size()) << panel->objectName().toStdString();
    EXPECT_TRUE(window.cameraDock()->isHidden());
}

// The Laser dock's button opens the real optimisation settings on the open
// project: an accepted edit reaches the project and marks it modified, a
// cancelled one leaves both alone.
TEST_F(MainWindowLaunchers, TheOptimizationButtonEditsTheOpenProjectsOrdering)
{
    ProjectDocument *doc = appState().document;
    AppPrefs *prefs = appState().prefs;
    ASSERT_NE(doc, nullptr);
    ASSERT_NE(prefs, nullptr);
    // The project starts from the preferences' ordering, so the click in either dialog flips a
    // known value. The same assignment at the end undoes the accepted edit.
    doc->optimizeSettings = prefs->optimize;
    const bool wasInnerToOuter = doc->optimizeSettings.innerToOuter;
    LauncherEventLog log(&window);

    answer<OptimizationSettingsDialog2>("OptimizationSettingsDialog2", QDialog::Rejected,
                                        [](OptimizationSettingsDialog2 &d) { d.cbInnerToOuter->click(); });
    QTest::mouseClick(ui.pbOptimizationSettings, Qt::LeftButton);
    EXPECT_EQ(doc->optimizeSettings.innerToOuter, wasInnerToOuter);
    // The log runs through both halves of the test. Empty here and holding a single 1010 at the
    // end, it shows that only the accepted edit marked the project.
    EXPECT_EQ(log.only({1010}), QList<int>{});

    answer<OptimizationSettingsDialog2>("OptimizationSettingsDialog2", QDialog::Accepted,
                                        [](OptimizationSettingsDialog2 &d) {
                                            d.cbInnerToOuter->click();
                                            d.pbOrderByGroup->click();
                                        });
    QTest::mouseClick(ui.pbOptimizationSettings, Qt::LeftButton);
    EXPECT_EQ(doc->optimizeSettings.innerToOuter, !wasInnerToOuter);
    EXPECT_EQ(doc->optimizeSettings.byGroup, 2);
    EXPECT_EQ(log.only({1010}), QList<int>{1010});
    EXPECT_EQ(dialogs.run().count("OptimizationSettingsDialog2"), 2);
    doc->optimizeSettings = prefs->optimize;
}

// The Devices button opens the real device list; a machine added there and
// made default is in the preferences after OK, and the window hears of it.
TEST_F(MainWindowLaunchers, TheDevicesButtonEditsTheDeviceList)
{
    AppPrefs &prefs = *appState().prefs;
    prefs.clearDevices();
    // Machines that open no port, so activating one starts no connection.
    auto *first = new LaserDevice;
    first->name = "No Machine";
    first->connectionTypeId = 10;
    first->displayName = "Shop";
    first->guid = "shop";
    // The list stores the pointer itself, so the object now belongs to the preferences and the
    // test must not delete it.
    prefs.devices.append(first);
    prefs.defaultDevice = 0;
    LauncherEventLog log(&window);
    QString garageGuid;
    dialogs.answer("NewDeviceWizard", [&](QDialog &d) {
        auto &w = static_cast<NewDeviceWizard &>(d);
        EXPECT_EQ(w.parentWidget()->objectName(), "DevicesDialog");
        const int result = walkNewDeviceWizard(w, "No Machine", "Garage");
        // Noted while the wizard still exists, so that the identifier stored in the preferences
        // can be compared with the one the wizard made.
        garageGuid = w.setup().deviceText1;
        return result;
    });
    dialogs.answer("DevicesDialog", [](QDialog &d) {
        auto &dd = static_cast<DevicesDialog &>(d);
        EXPECT_FALSE(dd.atStartup());
        EXPECT_EQ(dd.lvDevices->count(), 1);
        // The click opens the wizard from within this script, so the wizard's script runs nested
        // and has finished when the click returns. The new machine is then the second row, index
        // 1.
        QTest::mouseClick(dd.pbAddNew, Qt::LeftButton);
        EXPECT_EQ(dd.lvDevices->count(), 2);
        dd.lvDevices->item(1)->setSelected(true);
        QTest::mouseClick(dd.pbMakeDefault, Qt::LeftButton);
        QTest::mouseClick(dd.buttonBox->button(QDialogButtonBox::Ok), Qt::LeftButton);
        return int(QDialog::Accepted);
    });
    QTest::mouseClick(ui.pbDevices, Qt::LeftButton);
    ASSERT_EQ(prefs.devices.size(), 2);
    EXPECT_EQ(prefs.devices.at(0)->displayName, "Shop");
    EXPECT_EQ(prefs.devices.at(1)->displayName, "Garage");
    EXPECT_EQ(prefs.devices.at(1)->name, "No Machine");
    EXPECT_EQ(prefs.devices.at(1)->connectionTypeId, 10);
    EXPECT_EQ(prefs.devices.at(1)->guid.size(), 10);
    EXPECT_EQ(prefs.devices.at(1)->guid, garageGuid);
    EXPECT_EQ(prefs.defaultDevice, 1);
    // The device let go of first (1003), then the commit's 1003 and 1019.
    EXPECT_EQ(log.only({1003, 1019}).mid(0, 3), (QList<int>{1003, 1003, 1019}));
    EXPECT_EQ(ui.cbDeviceList->count(), 2);

    // Import Preferences asks through the window and drops what was not
    // saved; Cancel through Manage Devices leaves the list as it is.
    QStringList asked;
    setFileDialogHandler([&](const FileDialogRequest &r, int &) {
        asked << r.caption;
        return QStringList();
    });
    dialogs.answer("DevicesDialog", [](QDialog &d) {
        auto &dd = static_cast<DevicesDialog &>(d);
        dd.lvDevices->item(0)->setSelected(true);
        QTest::mouseClick(dd.pbRemove, Qt::LeftButton);
        EXPECT_EQ(dd.lvDevices->count(), 1);
        // Asking for the import reloads the list: the removed machine is back and the count goes
        // from 1 to 2, even though no file was chosen. The removal is then repeated, so that
        // Cancel has something to discard.
        QTest::mouseClick(dd.pbImportPrefs, Qt::LeftButton);
        EXPECT_EQ(dd.lvDevices->count(), 2);
        dd.lvDevices->item(0)->setSelected(true);
        QTest::mouseClick(dd.pbRemove, Qt::LeftButton);
        QTest::mouseClick(dd.buttonBox->button(QDialogButtonBox::Cancel), Qt::LeftButton);
        return int(QDialog::Rejected);
    });
    ui.actionDevice_Management->trigger();
    EXPECT_EQ(asked, QStringList{"Import Prefences"});
    EXPECT_EQ(prefs.devices.size(), 2);

    // The window made the activated machine's protocol: it lets it go here,
    // before the fixture takes the program's state back from it.
    window.disconnectProtocol();
    // Carries out pending deleteLater() calls now, since no event loop runs again before the
    // fixture is torn down.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A profile of a machine type this build does not have is listed by the
// device list and kept by it; the window's reload after OK must not delete
// it from the preferences either.
TEST_F(MainWindowLaunchers, AMachineOfAnUnknownTypeOutlivesTheDeviceList)
{
    AppPrefs &prefs = *appState().prefs;
    prefs.clearDevices();
    auto *known = new LaserDevice;
    known->name = "No Machine";
    known->connectionTypeId = 10;
    known->displayName = "Shop";
    known->guid = "shop";
    prefs.devices.append(known);
    auto *unknown = new LaserDevice;
    // The name is what makes the type unknown, and no connection type is set either. The first
    // machine is one the build can use, so the default device remains valid.
    unknown->name = "Laser Type Of A Later Build";
    unknown->displayName = "Spare";
    unknown->guid = "spare";
    prefs.devices.append(unknown);
    prefs.defaultDevice = 0;
    LauncherEventLog log(&window);
    dialogs.answer("DevicesDialog", [](QDialog &d) {
        auto &dd = static_cast<DevicesDialog &>(d);
        QTest::mouseClick(dd.buttonBox->button(QDialogButtonBox::Ok), Qt::LeftButton);
        return int(QDialog::Accepted);
    });
    QTest::mouseClick(ui.pbDevices, Qt::LeftButton);
    // The event proves that the reload after OK did take place. Without this check the profile
    // might have survived simply because nothing happened.
    EXPECT_TRUE(log.only({1019}).contains(1019));
    ASSERT_EQ(prefs.devices.size(), 2);
    EXPECT_EQ(prefs.devices.at(0)->displayName, "Shop");
    EXPECT_EQ(prefs.devices.at(1)->displayName, "Spare");
    EXPECT_EQ(prefs.devices.at(1)->name, "Laser Type Of A Later Build");
    // Only the machine this build can drive is offered in the window.
    ASSERT_EQ(ui.cbDeviceList->count(), 1);
    EXPECT_EQ(ui.cbDeviceList->itemText(0), "Shop");

    window.disconnectProtocol();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Edit in the device list runs the wizard on the machine; what the wizard
// does not show (unknown settings, jog values, macros) is still there after
// OK, with the name typed on its name page.
TEST_F(MainWindowLaunchers, EditingADeviceThroughTheDevicesButtonKeepsWhatTheWizardDoesNotShow)
{
    AppPrefs &prefs = *appState().prefs;
    prefs.clearDevices();
    auto *shop = new LaserDevice;
    shop->name = "No Machine";
    shop->connectionTypeId = 10;
    shop->displayName = "Shop";
    shop->guid = "SHOPGUID01";
    // The identifier, the jog distance, the macro and the two Future settings are recognisable
    // values, so a profile rebuilt from the wizard's pages alone would be caught by the checks at
    // the end.
    shop->width = 300;
    shop->height = 200;
    shop->jogDistance = 2.5f;
    shop->macros.append(DeviceMacro{"Hi", "M3"});
    shop->setSettingString("FutureOption", "keep");
    shop->setSettingNumberList("FutureTable", {1, 2, 3});
    prefs.devices.append(shop);
    prefs.defaultDevice = 0;

    dialogs.answer("NewDeviceWizard", [](QDialog &d) {
        auto &w = static_cast<NewDeviceWizard &>(d);
        // Editing must open the wizard with the type defaults off, or choosing the machine type on
        // the way through could overwrite the values the profile already has.
        EXPECT_FALSE(w.applyTypeDefaults);
        return walkNewDeviceWizard(w, "No Machine", "Shop floor");
    });
    dialogs.answer("DevicesDialog", [](QDialog &d) {
        auto &dd = static_cast<DevicesDialog &>(d);
        dd.lvDevices->item(0)->setSelected(true);
        // As with adding, the wizard runs and closes inside this click, so OK on the next line
        // commits the profile already edited.
        QTest::mouseClick(dd.pbEdit, Qt::LeftButton);
        QTest::mouseClick(dd.buttonBox->button(QDialogButtonBox::Ok), Qt::LeftButton);
        return int(QDialog::Accepted);
    });
    QTest::mouseClick(ui.pbDevices, Qt::LeftButton);
    EXPECT_EQ(dialogs.run().mid(0, 2), (QList<QByteArray>{"DevicesDialog", "NewDeviceWizard"}));
    ASSERT_EQ(prefs.devices.size(), 1);
    // Read from the list and not through shop, because the commit may have put another object in
    // place of the original.
    const LaserDevice *edited = prefs.devices.at(0);
    EXPECT_EQ(edited->displayName, "Shop floor");
    EXPECT_EQ(edited->guid, "SHOPGUID01");
    EXPECT_EQ(edited->settings.value("FutureOption").toString(), "keep");
    QList<double> table;
    EXPECT_TRUE(edited->getSettingNumberList("FutureTable", table));
    EXPECT_EQ(table, (QList<double>{1, 2, 3}));
    EXPECT_FLOAT_EQ(edited->jogDistance, 2.5f);
    ASSERT_EQ(edited->macros.size(), 1);
    EXPECT_EQ(edited->macros.first().content, "M3");
    EXPECT_EQ(ui.cbDeviceList->count(), 1);
    EXPECT_EQ(ui.cbDeviceList->itemText(0), "Shop floor");

    window.disconnectProtocol();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Edit Hotkeys opens the editor on the window's own commands; a key given
// there works on the window at once and OK stores it in "hotkeys.json".
TEST_F(MainWindowLaunchers, TheHotkeyEditorChangesTheWindowsCommandsAndStoresThem)
{
    answer<HotKeyEditor>("HotKeyEditor", QDialog::Accepted, [this](HotKeyEditor &e) {
        EXPECT_EQ(e.parentWidget(), &window);
        EXPECT_FALSE(e.lwCategories->findItems("File Menu", Qt::MatchExactly).isEmpty());
        // Searching by the action's object name narrows the commands to one row, so the row picked
        // next does not depend on how the list is sorted.
        e.leSearch->setText("actionSave_As");
        ASSERT_EQ(e.twCommands->topLevelItemCount(), 1);
        e.twCommands->setCurrentItem(e.twCommands->topLevelItem(0));
        ASSERT_EQ(e.currentCommand(), ui.actionSave_As);
        e.ksEditKey->setKeySequence(QKeySequence("Ctrl+Alt+F9"));
        // Setting the sequence from code does not count as finished typing, so the signal that
        // makes the editor take the key is raised by hand.
        emit e.ksEditKey->editingFinished();
    });
    ui.actionEdit_Hotkeys->trigger();
    EXPECT_EQ(dialogs.run(), QList<QByteArray>{"HotKeyEditor"});
    EXPECT_EQ(ui.actionSave_As->shortcut(), QKeySequence("Ctrl+Alt+F9"));
    EXPECT_EQ(hotkeyRegistry().actionByShortcut(QKeySequence("Ctrl+Alt+F9")), ui.actionSave_As);

    QFile file(fixture.fixture.settingsPath("hotkeys.json"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The whole object is compared, so the file must hold the changed command and nothing else:
    // shortcuts left at their defaults are not written.
    EXPECT_EQ(QJsonDocument::fromJson(file.readAll()).object(), (QJsonObject{{"actionSave_As", "Ctrl+Alt+F9"}}));
    EXPECT_TRUE(boxes.titles.isEmpty());
}
