// The window's help as the user meets it: the prompts the status poll
// schedules, answered through the boxes' seam; F1 over the form's widgets
// with the cursor placed by the test; the Help menu's dialogs through the
// scripted factory; the support data on the clipboard.

#include "tests/ui/mainwindow/grblwindowkit.h"

#include "CoreGui/laser/gcode/protocol_gcode_flavours.h"
#include "app/core/appstate.h"
#include "app/core/appversion.h"
#include "app/core/onlineaddresses.h"
#include "app/core/settingsfolders.h"
#include "fakes/http/fakehttpserver.h"
#include "model/document/appprefs.h"
#include "ui/canvas/editwindow.h"
#include "ui/dialogs/dialogfactory.h"
#include "ui/dialogs/machinesettings/machinesettings.h"
#include "ui/help/checkforupdatesdialog.h"
#include "ui/help/contexthelp.h"
#include "ui/help/core_docs.h"
#include "ui/help/desktopurl.h"
#include "ui/help/eulaviewer.h"
#include "ui/help/helpdialog.h"
#include "ui/help/supportdataprovider.h"
#include "ui/machine/keyboardmodifiers.h"
#include "ui/widgets/multiactionbutton.h"

#include "ui_machinesettings.h"
#include "support/waitfor.h"

#include <QAction>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QDockWidget>
#include <QLabel>
#include <QGuiApplication>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QToolBar>
#include <QScopeGuard>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTcpServer>
#include <QTest>
#include <QTextBrowser>
#include <QUrl>

#include <gtest/gtest.h>

#include <utility>

namespace {

constexpr const char *kDocsHost = "https://docs.test/";

// The window with its documentation index answering every topic with a
// page of its own name, the pages opened recorded, and every box answered
// with `answer` and recorded.
class HelpWindowTest : public DeviceWindowTest
{
protected:
    void SetUp() override
    {
        DeviceWindowTest::SetUp();
        setAlertHandler([this](const AlertBoxRequest &box) {
            boxes.append(box);
            return answer;
        });
        Core_Docs *docs = window().docs();
        ASSERT_TRUE(docs);
        docs->loaded = true;
        docs->topics.clear();
        QStringList keys{"CoordinatesOrigin", "ConnLost", "MachineSizeMismatch"};
        for (const ContextHelpRow &row : kContextHelpTable)
            keys << QLatin1String(row.topic);
        for (int tool = 0; tool < 40; ++tool)
            keys << canvasToolTopic(tool);
        for (const QString &key : keys)
            if (!key.isEmpty())
                docs->topics.insert(key, QLatin1String(kDocsHost) + key);
        setDesktopUrlOpener([this](const QUrl &url) {
            topics << url.toString().mid(int(qstrlen(kDocsHost)));
            return true;
        });
        // Nowhere on the form unless a test says so.
        setCursorPositionReader([this] { return cursor; });
    }
    void TearDown() override
    {
        setCursorPositionReader({});
        setDesktopUrlOpener({});
        setKeyboardModifiersReader({});
        setSupportDataProvider({});
        DeviceWindowTest::TearDown();
    }
    void setStartFrom(int mode)
    {
        QComboBox *combo = form().cbCutOrigin;
        const QSignalBlocker quiet(combo);
        combo->clear();
        for (int m : {0, 1, 2})
            combo->addItem(QString::number(m), m);
        combo->setCurrentIndex(combo->findData(mode));
    }
    void showWindow()
    {
        window().show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window()));
        // The first show fits the window to the screen; a size every bar
        // shows all its buttons at is given afterwards.
        window().resize(1900, 1200);
        QCoreApplication::processEvents();
    }
    void pointAt(QWidget *widget, QPoint inside)
    {
        cursor = widget->mapToGlobal(inside);
    }

    int answer = 0;
    QPoint cursor{-10000, -10000};
    QStringList topics;
};

TEST_F(HelpWindowTest, Alarm2AndConnectionLostPromptsOpenTheirTopicOrStop)
{
    // One paragraph each, which the box wraps to its own width: no sentence
    // is broken off in the middle ("... dropped, either" / "by your ...").
    const QString alarmText =
        "ALARM:2 is a GRBL error that means you have tried to send your laser "
        "out of its usable work area, and the laser has prevented this. "
        "You are currently not using 'Absolute Coords' as your 'Start From' "
        "setting, which could be the cause. Would you like to see help for "
        "this setting, to understand why?";
    const QString lostText =
        "Connection lost means that your USB connection was dropped, either "
        "by your controller, or your computer. This is relatively common and "
        "there are a number of things that can cause it.  Would you like to "
        "see help on troubleshooting this issue?";
    struct Case
    {
        const char *slot;
        int startFrom;
        int answer;
        bool boxShown;
        const char *topic; // "" none
        bool promptOff;
    };
    const Case cases[] = {
        {"ShowAlarm2Help", 0, 0, true, "CoordinatesOrigin", false},
        {"ShowAlarm2Help", 1, 1, true, "", false},
        {"ShowAlarm2Help", 0, 2, true, "", true},
        {"ShowAlarm2Help", 0, kAlertEscaped, true, "", true},
        // Absolute coordinates cannot be the cause: nothing is asked.
        {"ShowAlarm2Help", 2, 0, false, "", false},
        {"ShowConnectionLostHelp", 0, 0, true, "ConnLost", false},
        {"ShowConnectionLostHelp", 2, 1, true, "", false},
        {"ShowConnectionLostHelp", 0, 2, true, "", true},
        {"ShowConnectionLostHelp", 0, kAlertEscaped, true, "", true},
    };
    AppPrefs &prefs = *appState().prefs;
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.slot << " mode " << c.startFrom << " answer " << c.answer);
        prefs.showAlarm2Helper = true;
        prefs.showConnectionLostHelper = true;
        setStartFrom(c.startFrom);
        boxes.clear();
        topics.clear();
        answer = c.answer;
        QMetaObject::invokeMethod(&window(), c.slot);

        const bool alarm = QByteArray(c.slot) == "ShowAlarm2Help";
        ASSERT_EQ(boxes.size(), c.boxShown ? 1 : 0);
        EXPECT_EQ(topics, c.topic[0] ? QStringList{c.topic} : QStringList{});
        EXPECT_EQ(alarm ? prefs.showAlarm2Helper : prefs.showConnectionLostHelper, !c.promptOff);
        // The other prompt is never touched.
        EXPECT_TRUE(alarm ? prefs.showConnectionLostHelper : prefs.showAlarm2Helper);
        if (!c.boxShown)
            continue;
        const AlertBoxRequest &box = boxes.first();
        EXPECT_EQ(box.shape, AlertBoxShape::ThreeButtons);
        EXPECT_EQ(box.icon, AlertBoxIcon::Critical);
        EXPECT_EQ(box.title, alarm ? "ALARM:2 - Common user error" : "Connection Lost - Common hardware issue");
        EXPECT_EQ(box.text, alarm ? alarmText : lostText);
        EXPECT_EQ(box.captions, (QStringList{"Yes", "No", "Don't ask again"}));
    }
}

// A device of the recording type, made current without a connection.
class SizeMismatchTest : public HelpWindowTest
{
protected:
    void SetUp() override
    {
        HelpWindowTest::SetUp();
        device = addDevice(CapabilityDeviceType::kName, 10);
        activate(device);
        ASSERT_TRUE(CapabilityDeviceType::last());
        ASSERT_EQ(appState().protocol, CapabilityDeviceType::last());
    }
    void TearDown() override
    {
        appState().uiUnits.setMode(0);
        HelpWindowTest::TearDown();
    }
    CapabilityDeviceType type;
    LaserDevice *device = nullptr;
};

QString mismatchText(const QString &w, const QString &h, const QString &rw, const QString &rh, const QString &unit)
{
    return QString("Your device is configured as %1%3 x %2%3 \nbut the controller reported %4%3 x %5%3.\n\n"
                   "You may have connected to the wrong machine.\n\n"
                   "It must be configured correctly for jogging to work safely.\n\n"
                   "If you ignore this check, you won't be prompted again.\n"
                   "However the software then cannot be held responsible \n"
                   "for any machine crashes that may happen.")
        .arg(w, h, unit, rw, rh);
}

TEST_F(SizeMismatchTest, SwappedReportIsShownAndStoredAsTheControllerSeesIt)
{
    // The real G-code family's check: a 500 x 350 travel on a device that
    // swaps its axes is a 350 x 500 bed in the device's order.
    device->setSettingBool("SwapXYOutput", true);
    device->setSettingBool("AllowSettingsFetch", true);
    window().disconnectProtocol();
    Protocol_GRBL grbl;
    grbl.setDevice(device);
    grbl.checkMachineSize(device->width, device->height, 500.0f, 350.0f);
    appState().protocol = &grbl;
    // The window must never be left holding the test's own protocol.
    const auto letGo = qScopeGuard([&grbl] {
        if (appState().protocol == &grbl)
            appState().protocol = nullptr;
    });

    answer = 0;
    QMetaObject::invokeMethod(&window(), "ShowMachineSizeMismatch");
    ASSERT_EQ(boxes.size(), 1);
    const AlertBoxRequest &box = boxes.first();
    EXPECT_EQ(box.title, "Machine Size Mismatch");
    EXPECT_EQ(box.icon, AlertBoxIcon::Warning);
    EXPECT_EQ(box.parent, &window());
    EXPECT_EQ(box.text, mismatchText("400.000", "300.000", "350.000", "500.000", "mm"));
    EXPECT_EQ(box.captions, (QStringList{"Update Device Settings", "Read More", "Ignore"}));
    EXPECT_EQ(device->width, 350.0f);
    EXPECT_EQ(device->height, 500.0f);
    // Made current again: a fresh protocol of the device's type.
    EXPECT_NE(appState().protocol, &grbl);
    EXPECT_EQ(appState().protocol, CapabilityDeviceType::last());
    bool fetch = false;
    EXPECT_TRUE(device->getSettingBool("AllowSettingsFetch", fetch) && fetch);
    EXPECT_TRUE(topics.isEmpty());
}

TEST_F(SizeMismatchTest, AnswersAndTheInchDisplay)
{
    struct Case
    {
        int answer;
        const char *topic;
        bool fetchAfter;
    };
    // Escape or closing leaves the check on: only Ignore switches it off.
    const Case cases[] = {{1, "MachineSizeMismatch", true}, {2, "", false}, {kAlertEscaped, "", true}};
    appState().uiUnits.setMode(2); // inches
    for (const Case &c : cases) {
        SCOPED_TRACE(c.answer);
        device->setSettingBool("AllowSettingsFetch", true);
        CapabilityDeviceType::last()->reportedSize = std::pair(350.0f, 500.0f);
        boxes.clear();
        topics.clear();
        answer = c.answer;
        QMetaObject::invokeMethod(&window(), "ShowMachineSizeMismatch");
        ASSERT_EQ(boxes.size(), 1);
        // 400 / 25.4 = 15.748, 300 / 25.4 = 11.811, 350 / 25.4 = 13.780, 500 / 25.4 = 19.685.
        EXPECT_EQ(boxes.first().text, mismatchText("15.748", "11.811", "13.780", "19.685", "in"));
        EXPECT_EQ(topics, c.topic[0] ? QStringList{c.topic} : QStringList{});
        bool fetch = false;
        EXPECT_TRUE(device->getSettingBool("AllowSettingsFetch", fetch));
        EXPECT_EQ(fetch, c.fetchAfter);
        EXPECT_EQ(device->width, 400.0f);
        EXPECT_EQ(device->height, 300.0f);
    }
}

TEST_F(SizeMismatchTest, NothingWithoutAReportAndNoBedFromAZeroReport)
{
    QMetaObject::invokeMethod(&window(), "ShowMachineSizeMismatch"); // the size matched: no report
    Protocol *connected = std::exchange(appState().protocol, nullptr);
    QMetaObject::invokeMethod(&window(), "ShowMachineSizeMismatch");
    appState().protocol = connected; // the window releases it again
    EXPECT_TRUE(boxes.isEmpty());

    // A controller that reports no travel: reconnecting is all an update does.
    activate(device);
    CapabilityDeviceType::last()->reportedSize = std::pair(0.0f, 500.0f);
    answer = 0;
    QMetaObject::invokeMethod(&window(), "ShowMachineSizeMismatch");
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(device->width, 400.0f);
    EXPECT_EQ(device->height, 300.0f);
}

// The question asked once the machine is free and answered with its first
// button: the controller's 500 x 350 mm bed is the device's, which connects
// again in place of the protocol it had.
void expectAskedThenReconnected(const QList<AlertBoxRequest> &boxes, const LaserDevice &device,
                                const QPointer<Protocol> &before)
{
    ASSERT_TRUE(processUntil([&] { return !boxes.isEmpty(); }, kHangMs));
    EXPECT_EQ(boxes.first().title, "Machine Size Mismatch");
    EXPECT_EQ(device.width, 500.0f);
    EXPECT_EQ(device.height, 350.0f);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(before.isNull());
    EXPECT_NE(appState().protocol, nullptr);
}

// The question comes from the status tick while the dialog is open: it
// waits until the dialog has closed, then asks, and the update reconnects.
// A dialog whose protocol another road frees meanwhile says so and reads
// nothing more.
TEST_F(SizeMismatchTest, MachineSettingsOpenHoldsTheQuestionAndLearnsWhenItsProtocolGoes)
{
    const auto settingsPage = [](RecordingProtocol &p) {
        p.machineSettingsPage = true;
        p.settingsLayout = {makeFlagSetting(kTopGroupKey, "General config", ControllerSettingType::Group),
                            makeNumberSetting(110, "X max rate", ControllerSettingType::Double, 0, 100000, 3)};
        MachineSettingValues values;
        values.values = {{110, 6000.0}};
        p.settingsRead = values;
    };
    type.setUp(settingsPage);
    activate(device);
    form().actionMachine_Settings->setEnabled(true);
    const QPointer<Protocol> taken = appState().protocol;
    CapabilityDeviceType::last()->reportedSize = std::pair(500.0f, 350.0f);
    answer = 0; // Update Device Settings

    bool askedWhileOpen = true;
    bool keptWhileOpen = false;
    ModalHands hands(10000);
    hands.answer<MachineSettings>(
        [&](MachineSettings &dialog) {
            QMetaObject::invokeMethod(&window(), "ShowMachineSizeMismatch");
            askedWhileOpen = !boxes.isEmpty();
            keptWhileOpen = taken && appState().protocol == taken && dialog.protocol() == taken;
            dialog.reject();
        },
        [](MachineSettings &dialog) { return !dialog.form()->lblStatus->text().isEmpty(); });
    form().actionMachine_Settings->trigger();
    ASSERT_TRUE(hands.answered());
    EXPECT_FALSE(askedWhileOpen);
    EXPECT_TRUE(keptWhileOpen);
    EXPECT_EQ(device->width, 400.0f);

    // Closed: the next ticks ask, and the update reconnects.
    expectAskedThenReconnected(boxes, *device, taken);
    ASSERT_NE(appState().protocol, nullptr);

    // Another road frees the dialog's protocol while it is open.
    form().actionMachine_Settings->setEnabled(true);
    QString status;
    bool readAfter = true;
    ModalHands again(10000);
    again.answer<MachineSettings>(
        [&](MachineSettings &dialog) {
            window().disconnectProtocol();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            status = dialog.form()->lblStatus->text();
            readAfter = dialog.form()->pbRead->isEnabled();
            dialog.on_pbRead_clicked();
            EXPECT_EQ(dialog.protocol(), nullptr);
            dialog.reject();
        },
        [](MachineSettings &dialog) { return !dialog.form()->lblStatus->text().isEmpty(); });
    form().actionMachine_Settings->trigger();
    ASSERT_TRUE(again.answered());
    EXPECT_EQ(status, "The controller connection was closed; reopen Machine Settings.");
    EXPECT_FALSE(readAfter);
}

// GRBL homes on connect right after it reported its travels: the question
// waits while the head homes, so the update's reconnect never cuts the
// homing off, and comes once it is done.
class SizePromptWhileHoming : public GrblWindowTest
{
protected:
    void TearDown() override
    {
        if (fixture && fixture->window) {
            activate(nullptr);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        GrblWindowTest::TearDown();
        setSerialPortLister({});
    }
};

TEST_F(SizePromptWhileHoming, TheQuestionWaitsUntilHomingEnds)
{
    FakeGrblPty machine;
    machine.grbl.settings[130] = "500.000";
    machine.grbl.settings[131] = "350.000";
    machine.grbl.settings[132] = "50.000";
    machine.grbl.holdHome = true;
    LaserDevice *device = addGrblDevice(machine, QStringLiteral("GRBL"));
    device->homeOnStartup = true;
    device->setSettingBool("AllowSettingsFetch", true);
    window().show();
    ASSERT_TRUE(chooseInDeviceList(device));
    const QPointer<Protocol> homing = appState().protocol;
    ASSERT_TRUE(homing);
    // The report is posted before homing starts; the window reads it once
    // the head is on its way home.
    ASSERT_TRUE(pollUntil([&] { return machine.grbl.lines().contains("$H"); }, kHangMs));
    processFor(800);
    EXPECT_TRUE(boxes.isEmpty()) << boxes.value(0).title.toStdString();
    EXPECT_EQ(appState().protocol, homing.data());
    EXPECT_TRUE(homing && homing->isBusy());
    EXPECT_EQ(device->width, 400.0f);

    machine.grbl.finishHoming();
    expectAskedThenReconnected(boxes, *device, homing);
    window().hide();
}

// F1: the first row of the table whose widget is under the cursor.
TEST_F(HelpWindowTest, EveryRowOfTheTableOpensItsTopic)
{
    showWindow();
    ScriptedDialogs dialogs;
    for (const ContextHelpRow &row : kContextHelpTable) {
        for (const ContextHelpPlace &place : row.places) {
            if (!place.container)
                continue;
            SCOPED_TRACE(std::string(place.container) + " " + (place.action ? place.action : ""));
            auto *container = window().findChild<QWidget *>(QLatin1String(place.container));
            ASSERT_TRUE(container);
            container->show();
            if (auto *dock = qobject_cast<QDockWidget *>(container)) {
                // Beside the window, clear of whatever shares its area.
                dock->setFloating(true);
                dock->move(window().frameGeometry().right() + 50, 0);
            }
            // The shape and boolean buttons show one action of their group.
            if (place.action)
                for (auto *group : container->findChildren<MultiActionButton *>())
                    group->setCurrentAction(window().findChild<QAction *>(QLatin1String(place.action)));
            QWidget *widget = contextHelpWidget(&window(), place);
            ASSERT_TRUE(widget);
            QTest::qWait(0);
            ASSERT_TRUE(widget->isVisible());
            // A button at its centre; a bar or dock at a corner no earlier
            // row's button takes.
            pointAt(widget, place.action ? widget->rect().center() : widget->rect().bottomRight() - QPoint(1, 1));
            topics.clear();
            QMetaObject::invokeMethod(&window(), "help_action_triggered");
            EXPECT_EQ(topics.join(","), QLatin1String(row.topic));
            if (auto *dock = qobject_cast<QDockWidget *>(container))
                dock->setFloating(false);
        }
    }
    EXPECT_TRUE(dialogs.run().isEmpty());
}

TEST_F(HelpWindowTest, CanvasToolsFirstThenTheTableThenTheHelpWindow)
{
    showWindow();
    ScriptedDialogs dialogs;
    int tab = -1;
    dialogs.answer("HelpDialog", [&tab](QDialog &d) {
        tab = static_cast<HelpDialog &>(d).currentTab();
        return int(QDialog::Accepted);
    });
    EditWindow *canvas = form().ewEdit;
    pointAt(canvas, canvas->rect().center());

    window().selectTool(3);
    QMetaObject::invokeMethod(&window(), "help_action_triggered");
    EXPECT_EQ(topics, QStringList{"RectTool"});
    EXPECT_TRUE(dialogs.run().isEmpty());

    // The Select tool has no canvas topic, and the canvas is in no row.
    window().selectTool(1);
    topics.clear();
    QMetaObject::invokeMethod(&window(), "help_action_triggered");
    EXPECT_TRUE(topics.isEmpty());
    EXPECT_EQ(dialogs.run(), QList<QByteArray>{"HelpDialog"});
    EXPECT_EQ(tab, HelpDialog::kNotesTab);

    // A tool topic belongs to the canvas: over a tool bar the table answers.
    window().selectTool(3);
    QToolBar *bar = form().tbTools;
    pointAt(bar->widgetForAction(form().actionMeasure), QPoint(2, 2));
    topics.clear();
    QMetaObject::invokeMethod(&window(), "help_action_triggered");
    EXPECT_EQ(topics, QStringList{"MeasureTool"});
    window().selectTool(1);
}

TEST_F(HelpWindowTest, HelpMenuOpensTheHelpWindowOnItsTab)
{
    ScriptedDialogs dialogs;
    QList<int> tabs;
    QStringList shown;
    dialogs.answer("HelpDialog", [&tabs, &shown](QDialog &d) {
        Ui::HelpDialog &ui = *static_cast<HelpDialog &>(d).form();
        tabs << ui.tabWidget->currentIndex();
        shown << ui.tabWidget->currentWidget()->findChild<QTextBrowser *>()->toPlainText();
        QTest::mouseClick(ui.buttonBox->button(QDialogButtonBox::Ok), Qt::LeftButton);
        return d.result();
    });
    form().actionAbout_Vantor->trigger();
    form().actionHelp_and_Notes->trigger();
    window().notesPending = true;
    form().actionHelp_and_Notes->trigger();
    QMetaObject::invokeMethod(&window(), "help_action_triggered"); // nothing under the cursor
    EXPECT_EQ(tabs, (QList<int>{2, 1, 1, 1}));
    EXPECT_EQ(dialogs.made(), QList<QByteArray>(4, "HelpDialog"));
    ASSERT_EQ(shown.size(), 4);
    EXPECT_TRUE(shown[0].startsWith(programTitle())) << shown[0].toStdString();
    EXPECT_TRUE(shown[0].contains("Built on: ")) << shown[0].toStdString();
    EXPECT_TRUE(shown[1].startsWith("General Usage Notes")) << shown[1].toStdString();
}

// The licence from the Help menu after it was accepted: a plain viewer, and
// closing it keeps the acceptance.
TEST_F(HelpWindowTest, TheLicenceFromTheHelpMenuIsAPlainViewerOnceAccepted)
{
    ScriptedDialogs dialogs;
    const QString fingerprint = QString::fromLatin1(EULAViewer(nullptr).licenceFingerprint());
    appState().prefs->lastAcceptedEULA = fingerprint;
    bool cancelShown = true;
    QString okText;
    dialogs.answer("EULAViewer", [&](QDialog &d) {
        d.show();
        Ui::EULAViewer &ui = *static_cast<EULAViewer &>(d).form();
        cancelShown = ui.buttonBox->button(QDialogButtonBox::Cancel)->isVisible();
        okText = ui.buttonBox->button(QDialogButtonBox::Ok)->text();
        EXPECT_FALSE(ui.txtEULA->toPlainText().isEmpty());
        QTest::keyClick(&d, Qt::Key_Return);
        return d.result();
    });
    form().actionEnd_User_License_Agreement->trigger();
    EXPECT_EQ(dialogs.run(), QList<QByteArray>{"EULAViewer"});
    EXPECT_FALSE(cancelShown);
    EXPECT_EQ(okText, QDialogButtonBox(QDialogButtonBox::Ok).button(QDialogButtonBox::Ok)->text());
    EXPECT_EQ(appState().prefs->lastAcceptedEULA, fingerprint);
}

TEST_F(HelpWindowTest, SupportDataGoesToTheClipboardOrTheViewer)
{
    ScriptedDialogs dialogs;
    QClipboard *clipboard = QGuiApplication::clipboard();
    clipboard->setText("before");
    // No report to give: no claim that one was copied.
    form().actionGenerate_Support_Data->trigger();
    EXPECT_TRUE(boxes.isEmpty());
    EXPECT_EQ(clipboard->text(), "before");

    int built = 0;
    setSupportDataProvider([&built] { return QString("report-%1").arg(++built); });
    for (Qt::KeyboardModifiers held : {Qt::KeyboardModifiers(), Qt::KeyboardModifiers(Qt::ControlModifier),
                                       Qt::KeyboardModifiers(Qt::ShiftModifier)}) {
        setKeyboardModifiersReader([held] { return held; });
        boxes.clear();
        form().actionGenerate_Support_Data->trigger();
        EXPECT_EQ(clipboard->text(), QString("report-%1").arg(built));
        ASSERT_EQ(boxes.size(), 1);
        EXPECT_EQ(boxes.first().icon, AlertBoxIcon::Information);
        EXPECT_EQ(boxes.first().title, "Support Data");
        EXPECT_EQ(boxes.first().text,
                  "Support Data has been copied to the clipboard. Please paste into support ticket.");
    }
    EXPECT_EQ(built, 3); // a fresh report each time
    EXPECT_TRUE(dialogs.run().isEmpty());

    setKeyboardModifiersReader([] { return Qt::ControlModifier | Qt::ShiftModifier; });
    boxes.clear();
    form().actionGenerate_Support_Data->trigger();
    EXPECT_EQ(dialogs.run(), QList<QByteArray>{"HelpData"});
    EXPECT_TRUE(boxes.isEmpty());
    EXPECT_EQ(built, 3);
}

} // namespace

// ---- documentation, vendor support and the update check ----

TEST_F(HelpWindowTest, TheDocumentationAndVendorPagesOpenThroughTheDesktop)
{
    Core_Docs *docs = window().docs();
    for (const char *key : {"Home", "OfflineDocs", "Tutorials", "Forum", "Vendor_Orvix"})
        docs->topics.insert(QLatin1String(key), QLatin1String(kDocsHost) + QLatin1String(key));
    QStringList opened;
    setDesktopUrlOpener([&opened](const QUrl &url) {
        opened << url.toString();
        return true;
    });
    const OnlineAddresses saved = onlineAddresses();
    onlineAddresses().partnerHome = QStringLiteral("https://partner.test/");
    const QString docsHost = QLatin1String(kDocsHost);
    const struct
    {
        QAction *action;
        QString page;
    } cases[] = {
        {form().actionOnline_Documentation, docsHost + "Home"},
        {form().actionPDF_Documentation_Link, docsHost + "OfflineDocs"},
        {form().actionOnline_Video_Tutorials, docsHost + "Tutorials"},
        {form().actionSupport_Forum, docsHost + "Forum"},
        {form().actionOrvix_Help_Center, docsHost + "Vendor_Orvix"},
        {form().actionVisit_the_Ombrel_Labs_Community, "https://partner.test/community"},
        {form().actionOmbrelCommunity, "https://partner.test/community"},
        {form().actionVisit_the_Ombrel_Labs_Help_Center, "https://partner.test/help"},
        {form().actionOmbrel_Labs_Help_Center, "https://partner.test/help"},
        {form().actionCorelDraw_macro_setup_help,
         QUrl::fromLocalFile(applicationFolder() + "/Installing the Vantor macro for CorelDraw.pdf").toString()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.action->objectName().toStdString());
        opened.clear();
        c.action->trigger();
        EXPECT_EQ(opened, QStringList{c.page});
    }
    EXPECT_TRUE(boxes.isEmpty());
    onlineAddresses() = saved;
}

// The contact actions open the vendor's page only when the probe address
// answers and the page opens; otherwise their box gives the contacts.
TEST_F(HelpWindowTest, TheContactActionsFallBackToTheirBoxWithoutTheInternet)
{
    Core_Docs *docs = window().docs();
    for (const char *key : {"Vendor_Marrowind", "Vendor_Peonix"})
        docs->topics.insert(QLatin1String(key), QLatin1String(kDocsHost) + QLatin1String(key));
    bool desktopTakes = true;
    setDesktopUrlOpener([&](const QUrl &url) {
        topics << url.toString().mid(int(qstrlen(kDocsHost)));
        return desktopTakes;
    });
    FakeHttpServer server;
    ASSERT_TRUE(server.isListening());
    server.setHandler([](const FakeHttpRequest &) {
        FakeHttpResponse r;
        r.body = "up";
        return r;
    });
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const QString closedAddress = QStringLiteral("http://127.0.0.1:%1/").arg(closed.serverPort());
    closed.close();

    const OnlineAddresses saved = onlineAddresses();
    const OnlineAddresses &contacts = onlineAddresses();
    const QString marrowindText =
        "Phone: " + contacts.marrowindSupportPhone + "\nEMail: " + contacts.marrowindSupportEmail;
    const QString peonixText = "Phone: " + contacts.peonixSupportPhone + "\nEMail: " + contacts.peonixSupportEmail;
    const QString peonixTitle = "Contact Peonix Support (" + contacts.peonixCompanyName + ")";
    struct Case
    {
        const char *name;
        bool answering;
        bool desktopTakes;
        bool pageOpened;
    };
    const Case cases[] = {{"no internet", false, true, false},
                          {"internet", true, true, true},
                          {"page refused", true, false, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        onlineAddresses().internetProbe = c.answering ? QStringLiteral("http://%1/").arg(server.hostText())
                                                      : closedAddress;
        desktopTakes = c.desktopTakes;
        topics.clear();
        boxes.clear();
        form().actionContact_Marrowind_Support->trigger();
        form().actionContact_Peonix_Support->trigger();
        EXPECT_EQ(topics, c.pageOpened ? QStringList({"Vendor_Marrowind", "Vendor_Peonix"}) : QStringList());
        const bool boxShown = !(c.answering && c.desktopTakes);
        ASSERT_EQ(boxes.size(), boxShown ? 2 : 0);
        if (!boxShown)
            continue;
        EXPECT_EQ(boxes[0].title, "Contact Marrowind Support");
        EXPECT_EQ(boxes[0].text, marrowindText);
        EXPECT_EQ(boxes[0].icon, AlertBoxIcon::Information);
        EXPECT_FALSE(boxes[0].yesNo);
        EXPECT_EQ(boxes[1].title, peonixTitle);
        EXPECT_EQ(boxes[1].text, peonixText);
        EXPECT_EQ(boxes[1].icon, AlertBoxIcon::Custom);
        EXPECT_FALSE(boxes[1].yesNo);
    }
    onlineAddresses() = saved;
}

// Check for Updates shows the check; closing it frees it, and the next
// check makes a new one.
TEST_F(HelpWindowTest, ClosingTheUpdateCheckFreesItAndTheNextCheckMakesANewOne)
{
    FakeHttpServer server;
    ASSERT_TRUE(server.isListening());
    server.setHandler([](const FakeHttpRequest &) {
        FakeHttpResponse r;
        r.silent = true; // the check stays open while the user closes it
        return r;
    });
    const OnlineAddresses saved = onlineAddresses();
    onlineAddresses().releaseServer = QStringLiteral("http://%1").arg(server.hostText());
    window().docs()->indexUrl = QStringLiteral("http://%1/AppDocs/index.json").arg(server.hostText());

    form().actionCheck_for_Updates->trigger();
    QPointer<CheckForUpdatesDialog> first = window().updateDialog();
    ASSERT_FALSE(first.isNull());
    EXPECT_FALSE(first->automaticCheck());
    EXPECT_TRUE(first->isVisible());
    QPushButton *cancel = first->buttonBox->button(QDialogButtonBox::Cancel);
    ASSERT_NE(cancel, nullptr);
    QTest::mouseClick(cancel, Qt::LeftButton);
    EXPECT_EQ(window().updateDialog(), nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());

    form().actionCheck_for_Updates->trigger();
    QPointer<CheckForUpdatesDialog> second = window().updateDialog();
    ASSERT_FALSE(second.isNull());
    EXPECT_TRUE(second->isVisible());
    // Closing the window's title bar button closes it the same way.
    second->close();
    EXPECT_EQ(window().updateDialog(), nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(second.isNull());
    onlineAddresses() = saved;
}
