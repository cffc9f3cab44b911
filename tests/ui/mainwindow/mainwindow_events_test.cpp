/*
 * Feeds events to the main window and checks what follows in its widgets, the preferences, the
 * device and the global appState(). The program's own LaserEvents go through send() to their
 * registered receiver, while close, activation, language and locale events are sent to the window
 * directly. Both ways are synchronous, so results can be read on the next line. Two tests need no
 * window and call static helpers. Global state outlives a test, so what a test changes there is
 * put back at its end or in TearDown().
 */
#include "ui/mainwindow/mainwindow.h"

#include "tests/ui/mainwindow/windowfixture.h"

#include "CoreGui/laserstatus.h"
#include "app/core/appstate.h"
#include "app/core/laserevent.h"
#include "app/core/numberseparators.h"
#include "app/core/toolmodel.h"
#include "fakes/recordingprotocol.h"
#include "model/document/appprefs.h"
#include "model/document/laserdevice.h"
#include "model/document/projectdocument.h"
#include "ui/alerts/alertbox.h"
#include "ui/canvas/uitool.h"
#include "ui/controlwidgetbase.h"
#include "ui/layerlistcommands.h"
#include "ui/soundplayer.h"

#include "ui_mainwindow.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QFile>
#include <QLocale>
#include <QMimeData>
#include <QSoundEffect>
#include <QSpinBox>

#include <gtest/gtest.h>

#include <memory>

namespace {

class MainWindowEvents : public WindowTest
{
protected:
    // The handlers and the protocol pointer may refer to locals of a test body that has already
    // ended. They are dropped before the base class takes the window down, so nothing in that step
    // can reach them, and this also happens when an ASSERT left the test early.
    void TearDown() override
    {
        setAlertHandler({});
        setSoundPlayer({});
        appState().protocol = nullptr;
        WindowTest::TearDown();
    }
    // sendEvent() does not take ownership, so the event can live on the stack. The result is the
    // receiver's answer: true means it took the event.
    static bool send(int type)
    {
        LaserEvent event(type);
        return QCoreApplication::sendEvent(LaserEvent::receiver(), &event);
    }
};

// A jog panel that counts what the head model tells it.
class CountingPanel : public ControlWidgetBase
{
public:
    void onToolSettingsChanged(QObject *sender) override
    {
        ++calls;
        // Kept so that a test can tell which panel's change was passed on.
        lastSender = sender;
    }
    void showToolPosition(const ToolPosition &) override {}
    void connectMachineControl() override {}
    int calls = 0;
    QObject *lastSender = nullptr;
};

} // namespace

TEST_F(MainWindowEvents, ForwardOnlyTypesAreTakenAndUnhandledOnesGoToTheBase)
{
    MainWindow &w = window();
    const QString title = w.windowTitle();
    // Cleared first, so that a handler that marked the document would show up below.
    appState().document->modified = false;
    for (int type : {1018, 1021})
        EXPECT_TRUE(send(QEvent::User + type - 1000)) << type;
    EXPECT_EQ(w.windowTitle(), title);
    EXPECT_FALSE(appState().document->modified);
    // The base class's answer for these; the window does nothing with them.
    for (int type : {1022, 1028, 1029, 1030, 1040})
        send(QEvent::User + type - 1000);
    EXPECT_EQ(w.windowTitle(), title);
    EXPECT_FALSE(appState().document->modified);
}

TEST_F(MainWindowEvents, ChangeEventsMarkTheDocumentAndArmAutoSave)
{
    MainWindow &w = window();
    ProjectDocument *document = appState().document;
    for (int type : {ShapesAddedOrRemoved, ShapesEdited, ShapePropertiesChanged, TabsChanged, MaterialHeightChanged}) {
        // Flag, timer and title are all reset in each round; otherwise the traces of the previous
        // type would satisfy the checks.
        document->modified = false;
        w.stopAutoSaveTimer();
        w.updateWindowTitle(true);
        // Proves that the star is gone before the event, so that finding it afterwards means
        // something.
        ASSERT_FALSE(w.windowTitle().contains(QStringLiteral(" *")));
        EXPECT_TRUE(send(type));
        EXPECT_TRUE(document->modified) << type;
        EXPECT_TRUE(w.windowTitle().contains(QStringLiteral(" *"))) << type;
        EXPECT_NE(w.autoSaveTimerId(), 0) << type;
    }
    // The last round leaves the timer armed.
    w.stopAutoSaveTimer();
}

TEST_F(MainWindowEvents, MaterialHeightIsShownInTheUiUnits)
{
    MainWindow &w = window();
    AppState &state = appState();
    // Written straight to the document, so only the event can bring the new value to the spin box.
    state.document->materialHeight = 3.0f;
    send(MaterialHeightChanged);
    EXPECT_DOUBLE_EQ(w.ui->sbMaterialHeight->value(), 3.0 * state.uiUnits.lengthFactor);
    // A height change also arms auto-save.
    w.stopAutoSaveTimer();
}

TEST_F(MainWindowEvents, ViewChangeChecksTheViewStyleOfThePreferences)
{
    MainWindow &w = window();
    AppPrefs &prefs = *appState().prefs;
    struct Case
    {
        bool antialiasing, filled;
        QAction *checked;
    };
    // Two switches make four styles: antialiasing chooses Smooth over Coarse, filledView chooses
    // Filled over Wireframe.
    const Case cases[] = {
        {false, false, w.ui->actionView_Wireframe_Coarse},
        {true, false, w.ui->actionView_Wireframe_Smooth},
        {false, true, w.ui->actionView_Filled_Coarse},
        {true, true, w.ui->actionView_Filled_Smooth},
    };
    for (const Case &c : cases) {
        prefs.antialiasing = c.antialiasing;
        prefs.filledView = c.filled;
        EXPECT_TRUE(send(ViewChanged));
        // All four actions are looked at in each round, so the one checked by the previous round
        // must have been cleared. For {true, false} only Wireframe_Smooth may be on.
        for (QAction *a : {w.ui->actionView_Wireframe_Coarse, w.ui->actionView_Wireframe_Smooth,
                           w.ui->actionView_Filled_Coarse, w.ui->actionView_Filled_Smooth})
            EXPECT_EQ(a->isChecked(), a == c.checked) << a->objectName().toStdString();
    }
}

TEST_F(MainWindowEvents, SoundsAreAskedForAsTheDeviceAndEventSay)
{
    QStringList played;
    // Takes the place of playback and notes which sound was asked for.
    setSoundPlayer([&](QSoundEffect &sound) { played << sound.source().toString(); });
    AppState &state = appState();
    auto *device = new LaserDevice;
    state.prefs->devices.append(device);

    send(JobFinished); // no device selected
    state.device = device;
    send(JobFinished); // the setting is missing
    device->setSettingBool("PlayCompletionSound", true);
    send(JobFinished);
    send(TransferFailed);
    // Four events give two sounds. The first two JobFinished are silent, the third plays the
    // completion sound and the failed transfer plays its own, in that order.
    EXPECT_EQ(played, (QStringList{QString::fromLatin1(kJobCompletedSoundUrl),
                                   QString::fromLatin1(kTransferErrorSoundUrl)}));
    state.device = nullptr;
}

TEST_F(MainWindowEvents, TheFeederMarkNeedsProtocolSupportAndTheDeviceSwitch)
{
    MainWindow &w = window();
    AppState &state = appState();
    auto *device = new LaserDevice;
    state.prefs->devices.append(device);
    RecordingProtocol protocol;
    struct Case
    {
        bool protocol, supports, selected, enabled, on;
    };
    // The first row meets all four conditions and each later row drops exactly one, which shows
    // that none of them can be left out.
    const Case cases[] = {
        {true, true, true, true, true},
        {false, true, true, true, false},
        {true, false, true, true, false},
        {true, true, false, true, false},
        {true, true, true, false, false},
    };
    for (const Case &c : cases) {
        state.protocol = c.protocol ? &protocol : nullptr;
        // Set even when the row selects no protocol; the window then cannot see it.
        protocol.feeder = c.supports;
        state.device = c.selected ? device : nullptr;
        device->setSettingBool("Feeder_Enable", c.enabled);
        send(FeederChanged);
        EXPECT_EQ(w.ui->lsLaserStatus->autoFeed(), c.on);
    }
    // The protocol pointer may still be set here; TearDown() clears it.
    state.device = nullptr;
}

TEST_F(MainWindowEvents, APanelsJogChangeSurvivesAndReachesTheDevice)
{
    AppState &state = appState();
    auto *device = new LaserDevice;
    // Differs from the 25 set below, so a handler that copied the device's value over the model
    // would be caught by getting 10 back.
    device->jogDistance = 10.0f;
    state.prefs->devices.append(device);
    state.device = device;
    // Panels register with the head model themselves, as the window's Move
    // panel does.
    CountingPanel panel;
    CountingPanel other;

    // What the head model does on a panel's change: the value, then 1039
    // with the panel as sender.
    state.toolModel.settings().setJogDistance(25.0f, &panel);
    LaserEvent_Arg::send(ToolSettingsChanged, &panel);
    // The model keeps the panel's value, and the next line shows it copied on to the device.
    EXPECT_FLOAT_EQ(state.toolModel.settings().jogDistance(), 25.0f);
    EXPECT_FLOAT_EQ(device->jogDistance, 25.0f);
    EXPECT_EQ(other.calls, 1); // once, told who changed it
    EXPECT_EQ(other.lastSender, &panel);
    // The panel that made the change hears of it as well, so a panel has to cope with its own
    // echo. The sender argument lets it recognise one.
    EXPECT_EQ(panel.calls, 1);

    state.device = nullptr;
}

TEST_F(MainWindowEvents, ActivationFollowsTheClipboardOnlyWhenAsked)
{
    MainWindow &w = window();
    AppPrefs &prefs = *appState().prefs;
    QAction *paste = w.ui->actionPaste;
    QAction *inPlace = w.ui->actionPaste_in_place;
    // Sends the activation by hand, so the test does not depend on the desktop giving the window
    // focus.
    auto activate = [&] {
        QEvent event(QEvent::WindowActivate);
        QCoreApplication::sendEvent(&w, &event);
    };

    // An empty clipboard would turn both actions off if it were consulted. With the preference off
    // they must stay as they were.
    QApplication::clipboard()->clear();
    prefs.useSystemClipboard = false;
    paste->setEnabled(true);
    inPlace->setEnabled(true);
    activate();
    EXPECT_TRUE(paste->isEnabled());
    EXPECT_TRUE(inPlace->isEnabled());

    prefs.useSystemClipboard = true;
    activate();
    EXPECT_FALSE(paste->isEnabled());
    EXPECT_FALSE(inPlace->isEnabled());
    // One format at a time, so each has to be enough by itself to enable both actions.
    for (const char *format : {"Vantor/shapeList", "image/svg+xml", "ADOBE AI3", "text/plain"}) {
        // The clipboard takes ownership in setMimeData(), so the object is not deleted here.
        auto *data = new QMimeData;
        // The content is no valid data of any of these formats: the presence of the format
        // decides, not what it holds.
        data->setData(QString::fromLatin1(format), QByteArray("x"));
        QApplication::clipboard()->setMimeData(data);
        // Turned off again, because the previous format left it on.
        paste->setEnabled(false);
        activate();
        EXPECT_TRUE(paste->isEnabled()) << format;
        EXPECT_TRUE(inPlace->isEnabled()) << format;
    }
    QApplication::clipboard()->clear();
}

TEST_F(MainWindowEvents, ClosingWhileAGCodeJobStreamsAsksFirst)
{
    MainWindow &w = window();
    RecordingProtocol protocol;
    // Stays true for both closes, so only the streamed flag makes the difference.
    protocol.busy = true;
    appState().protocol = &protocol;
    QList<AlertBoxRequest> asked;
    int answer = 1; // No
    // Records each question and replies with the current answer, so no box waits for a user.
    setAlertHandler([&](const AlertBoxRequest &r) {
        asked << r;
        return answer;
    });

    protocol.streamed = true;
    QCloseEvent refused;
    QCoreApplication::sendEvent(&w, &refused);
    // A QCloseEvent starts out accepted, so the window has to ignore it explicitly to stay open.
    EXPECT_FALSE(refused.isAccepted());
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].title, QStringLiteral("Confirm Close"));
    EXPECT_EQ(asked[0].text,
              QStringLiteral("You are currently streaming to your device. Are you sure you want to close?"));
    EXPECT_TRUE(asked[0].yesNo);
    // A refused close must not leave the program marked as closing.
    EXPECT_FALSE(appState().closing);

    // A DSP or galvo job is in the controller: nothing to ask.
    asked.clear();
    protocol.streamed = false;
    QCloseEvent accepted;
    QCoreApplication::sendEvent(&w, &accepted);
    EXPECT_TRUE(accepted.isAccepted());
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_TRUE(appState().closing);
    // The flag is global and would otherwise carry over into later tests.
    appState().closing = false;
}

TEST(MainWindowPlacement, AMaximisedWindowStoresItsNormalGeometryShiftedByTheFrame)
{
    struct Case
    {
        QRect frame, client, normal;
        bool maximised;
        // The expected values are listed as x, y, width, height, maximised.
        MainWindow::StoredPlacement want;
    };
    // Frame 8 px at the sides and the bottom, 31 px title bar.
    const Case cases[] = {
        {QRect(-8, -31, 1936, 1119), QRect(0, 0, 1920, 1080), QRect(100, 50, 800, 600), true,
         {92, 19, 784, 561, true}},
        {QRect(92, 19, 816, 639), QRect(100, 50, 800, 600), QRect(100, 50, 800, 600), false,
         {92, 19, 800, 600, false}},
    };
    // Maximised: the client starts 8 px right of and 31 px below the frame's corner, so the normal
    // position 100, 50 becomes 92, 19. The frame is 1936 - 1920 = 16 wider and 1119 - 1080 = 39
    // higher than the client, so 800 x 600 becomes 784 x 561. Not maximised: the frame's corner is
    // stored with the client's size unchanged.
    for (const Case &c : cases) {
        const MainWindow::StoredPlacement p = MainWindow::storedPlacement(c.frame, c.client, c.normal, c.maximised);
        EXPECT_EQ(p.x, c.want.x);
        EXPECT_EQ(p.y, c.want.y);
        EXPECT_EQ(p.width, c.want.width);
        EXPECT_EQ(p.height, c.want.height);
        EXPECT_EQ(p.maximised, c.want.maximised);
    }
}

TEST(MainWindowLocale, TheLanguageCodeIsTheNameBeforeTheLastUnderscore)
{
    // "sr_Latn_RS" shows why the last underscore counts: cutting at the first would lose the
    // script and give "sr". A name without an underscore gives an empty code, not the name itself.
    const std::pair<const char *, const char *> cases[] = {
        {"de_DE", "de"}, {"pt_BR", "pt"}, {"sr_Latn_RS", "sr_Latn"}, {"C", ""}, {"", ""}};
    for (const auto &[name, code] : cases)
        EXPECT_EQ(MainWindow::languageCodeOfLocale(QLatin1String(name)), QLatin1String(code)) << name;
}

TEST_F(MainWindowEvents, ALanguageChangeNamesTheMachineFileOnlyWithAProtocol)
{
    MainWindow &w = window();
    auto retranslate = [&] {
        QEvent event(QEvent::LanguageChange);
        QCoreApplication::sendEvent(&w, &event);
    };
    // Taken from the running form, not written out, so the comparison holds whatever language the
    // form shows.
    const QString formSave = w.ui->pbSaveToUFile->text();
    const QString formRun = w.ui->pbRunFile->text();
    const QString formSupport = w.ui->lblSupportHeight->text();
    retranslate(); // no protocol: the form's texts stand
    EXPECT_EQ(w.ui->pbSaveToUFile->text(), formSave);
    EXPECT_EQ(w.ui->pbRunFile->text(), formRun);
    EXPECT_EQ(w.ui->lblSupportHeight->text(), formSupport);

    RecordingProtocol protocol(QStringLiteral("SnapMaker"));
    // This text is what appears in the button and action captions below.
    protocol.fileType = QStringLiteral("GCode");
    appState().protocol = &protocol;
    // In Qt, setText() on a button replaces its shortcut with the mnemonic found in the text. The
    // shortcut is set first, so that the relabelling has something to lose if the window does not
    // put it back.
    w.ui->pbSaveToUFile->setShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+S")));
    retranslate();
    EXPECT_EQ(w.ui->pbSaveToUFile->text(), QStringLiteral("Save GCode"));
    EXPECT_EQ(w.ui->pbSaveToUFile->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+S")));
    EXPECT_EQ(w.ui->actionSave_cut_file->text(), QStringLiteral("Save GCode"));
    EXPECT_EQ(w.ui->pbRunFile->text(), QStringLiteral("Run GCode"));
    EXPECT_EQ(w.ui->lblSupportHeight->text(), QStringLiteral("Focus Height"));

    // The protocol is a local of this test and must not stay current after it.
    appState().protocol = nullptr;
}

TEST_F(MainWindowEvents, ALanguageChangeKeepsTheUsersHotKeys)
{
    MainWindow &w = window();
    const QString file = fixture->settingsPath(QStringLiteral("hotkeys.json"));
    QFile out(file);
    // Without the file, the last check would fail for a reason that has nothing to do with the
    // event.
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(R"({"actionSelect": "Ctrl+Alt+F9"})");
    // Closed before the event, so that the text is on disk when the window reads it.
    out.close();
    // Retranslating a form can set its actions' shortcuts again, so the user's keys have to be
    // applied after it.
    QEvent event(QEvent::LanguageChange);
    QCoreApplication::sendEvent(&w, &event);
    EXPECT_EQ(w.ui->actionSelect->shortcut(), QKeySequence(QStringLiteral("Ctrl+Alt+F9")));
}

TEST_F(MainWindowEvents, ClosingStoresThePlaceAndMarksTheProgramClosing)
{
    MainWindow &w = window();
    // Larger than the minimum, so the window can take this size and the stored one is not just the
    // smallest.
    w.resize(w.minimumSize() + QSize(40, 30));
    AppPrefs &prefs = *appState().prefs;
    // Preset to the opposite of the expected result, so that false at the end must have been
    // written by the close.
    prefs.windowIsMaximized = true;
    QCloseEvent event;
    QCoreApplication::sendEvent(&w, &event);
    EXPECT_TRUE(event.isAccepted());
    EXPECT_TRUE(appState().closing);
    // Not maximised: the frame's corner and the client's size.
    EXPECT_EQ(prefs.windowPosX, float(w.frameGeometry().x()));
    // The preferences hold floats, so the integer geometry is cast before comparing.
    EXPECT_EQ(prefs.windowPosY, float(w.frameGeometry().y()));
    EXPECT_EQ(prefs.windowSizeX, float(w.width()));
    EXPECT_EQ(prefs.windowSizeY, float(w.height()));
    EXPECT_FALSE(prefs.windowIsMaximized);
    EXPECT_FALSE(prefs.windowState.isEmpty());
    appState().closing = false;
}

TEST_F(MainWindowEvents, LayerAndToolEventsReachTheirControls)
{
    MainWindow &w = window();
    // Nothing selected in the layer list: both layer actions off.
    QAction *selectVectors = w.layerCommands()->actionSelect_layer_vectors;
    QAction *flash = w.layerCommands()->actionFlash_layer_shapes;
    // Both are switched on first, so finding them off shows that the event did it.
    selectVectors->setEnabled(true);
    flash->setEnabled(true);
    w.ui->tvCutSettings->clearSelection();
    EXPECT_TRUE(send(LayerSelectionChanged));
    EXPECT_FALSE(selectVectors->isEnabled());
    EXPECT_FALSE(flash->isEnabled());

    // Leaves the default tool first; otherwise SelectDefaultTool would have nothing to change.
    w.selectTool(ToolRect);
    EXPECT_TRUE(send(SelectDefaultTool));
    EXPECT_EQ(w.currentToolId(), int(ToolSelection));

    // A new document: the title is rebuilt whatever the mirror says.
    w.setWindowTitle(QStringLiteral("stale"));
    EXPECT_TRUE(send(ProjectReplaced));
    EXPECT_NE(w.windowTitle(), QStringLiteral("stale"));
}

TEST_F(MainWindowEvents, ALocaleChangeTakesTheSystemsNumberSeparators)
{
    MainWindow &w = window();
    // Placeholders unlikely to be real separators, so a handler that did nothing is noticed. Both
    // functions return references to program-wide values.
    decimalPointChar() = QLatin1Char('x');
    groupSeparatorChar() = QLatin1Char('y');
    QEvent event(QEvent::LocaleChange);
    QCoreApplication::sendEvent(&w, &event);
    const QLocale system = QLocale::system();
    // Only the first character of each separator is taken, and at(0) on an empty string would be
    // out of range.
    ASSERT_FALSE(system.decimalPoint().isEmpty() || system.groupSeparator().isEmpty());
    EXPECT_EQ(decimalPointChar(), system.decimalPoint().at(0));
    EXPECT_EQ(groupSeparatorChar(), system.groupSeparator().at(0));
    // Restored because number entry and display elsewhere share these values.
    decimalPointChar() = QLatin1Char('.');
    groupSeparatorChar() = QLatin1Char(',');
}
