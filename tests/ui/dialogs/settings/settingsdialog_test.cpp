/*
 * Drives the real settings dialog with mouse and keyboard and checks what reaches the preferences,
 * the files on disk and the canvas host. A test fills the fixture's own preferences, opens the
 * dialog, works its controls and presses OK or Cancel, then reads the results. The first tests
 * cover values that are stored on OK; the later ones cover controls that act while the dialog is
 * still open, and what Cancel does and does not take back. The program-wide state the dialog uses
 * is swapped for the test and put back afterwards, and the home and settings folders are
 * temporary, so a user's own settings are not touched.
 */
#include "ui/dialogs/settings/settingsdialog.h"

#include "app/core/appstate.h"
#include "app/core/laserevent.h"
#include "app/core/settingsfolders.h"
#include "app/core/startupsettings.h"
#include "model/document/appprefs.h"
#include "model/document/envsettings.h"
#include "tests/fakes/recordingcanvashost.h"
#include "tests/support/envguard.h"
#include "tests/support/modalhands.h"
#include "tests/support/settingsfolderguard.h"
#include "tests/support/testfiles.h"
#include "ui/alerts/alertbox.h"
#include "ui/canvas/editwindow.h"
#include "ui/dialogs/settings/settingsdialogform.h"
#include "ui/machine/keyboardmodifiers.h"
#include "ui/text/qvtfontcombobox.h"
#include "ui/theme/core_theme.h"
#include "ui/widgets/qnumentry.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileDialog>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Holds the preferences, folders, canvas and recording host for one test, plus helpers that act
// through the window as a user would. Tests read the prefs member directly, because the
// application state points at it while the test runs.
class SettingsDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        savedPrefs = appState().prefs;
        // The dialog works on whatever preferences the application state points at, so the swap
        // has to come before the first open().
        appState().prefs = &prefs;
        appState().uiUnits.setMode(0);
        setProgramCanvas(&canvas);
        // Stands in for the alert box: the request is kept as "title | text" and alertAnswer is
        // returned at once, so no modal box stops the test.
        setAlertHandler([this](const AlertBoxRequest &box) {
            alerts << box.title + QStringLiteral(" | ") + box.text;
            return alertAnswer;
        });
    }
    void TearDown() override
    {
        // The dialog goes first, while the preferences, the canvas and the handlers it may still
        // use are in place. Only then is the shared state put back.
        dialog.reset();
        setAlertHandler(nullptr);
        setKeyboardModifiersReader({});
        setProgramCanvas(nullptr);
        appState().uiUnits.setMode(0);
        appState().prefs = savedPrefs;
    }

    // Opens a fresh dialog on the current preferences and returns its form. The form belongs to
    // the dialog, so the reference ends with the next open(), pressOk() or pressCancel().
    Ui::SettingsDialog &open()
    {
        dialog = std::make_unique<SettingsDialog>();
        dialog->show();
        // Simulated clicks need a window that is really on screen. This is an EXPECT because the
        // fatal ASSERT form cannot be used in a function that returns a value.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
        // Events sent while loading are dropped, so sent() counts what the test itself causes. The
        // host's other records, such as toolButtonStep and fontSizes, are left as they are.
        host.laserEvents.clear();
        return *dialog->form();
    }
    // The page the widget lies on, chosen by a click on its tab.
    void showPageOf(QWidget *w)
    {
        // A widget on a hidden page cannot be clicked or given the focus, so the helpers below
        // come through here first. isAncestorOf also finds widgets nested in group boxes on the
        // page.
        QTabWidget *tabs = dialog->form()->tabWidget;
        for (int i = 0; i < tabs->count(); ++i) {
            if (tabs->widget(i)->isAncestorOf(w)) {
                QTabBar *bar = tabs->tabBar();
                QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(i).center());
                ASSERT_EQ(tabs->currentIndex(), i);
                return;
            }
        }
        // FAIL leaves this helper alone; the calling test is marked as failed but runs on.
        FAIL() << "no page holds " << w->objectName().toStdString();
    }
    void click(QAbstractButton *button)
    {
        showPageOf(button);
        // The click lands 6 pixels from the left edge, on the indicator. A layout can stretch a
        // check box far beyond its label, and a click in the middle of that empty space would not
        // toggle it.
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
    }
    // Replaces the box's text as a user does and leaves the box.
    void type(QAbstractSpinBox *box, const QString &text)
    {
        showPageOf(box);
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, text);
        // Leaving the box with Tab finishes the edit, which matters for controls that act when
        // editing ends and not on each key.
        QTest::keyClick(box, Qt::Key_Tab);
    }
    void type(QNumEntry *entry, const QString &text)
    {
        showPageOf(entry);
        // The entry is a compound widget, so the keys go to the line edit inside it.
        QLineEdit *edit = entry->findChild<QLineEdit *>();
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Tab);
    }
    void pressOk() { clickButton(QDialogButtonBox::Ok); }
    void pressCancel() { clickButton(QDialogButtonBox::Cancel); }
    // Clicks the button and then destroys the dialog, so the next open() has to load everything
    // from the preferences again. Form references and widget pointers taken earlier must not be
    // used after this.
    void clickButton(QDialogButtonBox::StandardButton which)
    {
        QPushButton *button = dialog->form()->buttonBox->button(which);
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
        dialog.reset();
    }
    // Counts the events of one type since the last open().
    int sent(int type) const { return int(host.laserEvents.count(type)); }

    QTemporaryDir home;
    QTemporaryDir folder;
    // Declaration order matters from here on: the guards use the temporary folders above them, and
    // the host uses the canvas. Members are destroyed in reverse, so the guards let go before
    // their folders are removed.
    EnvGuard homeVar{"HOME", home.path().toUtf8()};
    ScopedSettingsFolder settings{folder.path()};
    AppPrefs prefs;
    AppPrefs *savedPrefs = nullptr;
    EditWindow canvas;
    RecordingCanvasHost host{&canvas};
    QStringList alerts;
    int alertAnswer = 1; // No
    std::unique_ptr<SettingsDialog> dialog;
};

using BoolField = std::function<bool &(AppPrefs &)>;
// Turns a member into a function that returns a reference to it in whichever AppPrefs it is given.
// One table row can then read and write the test's preferences and also look up the default in
// another object. Nested members such as optimize.cutSelected work too.
#define FIELD(member) [](AppPrefs &p) -> bool & { return p.member; }

// Every check box shows its key and stores the state the user leaves it in:
// each starts opposite its default, is shown so, clicked, and stored flipped.
TEST_F(SettingsDialogTest, EveryCheckBoxShowsItsKeyAndStoresTheClickedState)
{
    // The box is named by its object name and looked up at run time, so a renamed widget fails its
    // row with the name in the message.
    const struct
    {
        const char *box;
        BoolField field;
    } rows[] = {
        {"cbEnableRTL", FIELD(enableRTL)},
        {"cbAlwaysTextDlg", FIELD(alwaysTextDlg)},
        {"cbAutoCheckForUpdates", FIELD(autoCheckForUpdates)},
        {"cbLoadDefaultLayers", FIELD(loadDefaultCutLayers)},
        {"cbSaveDragHandleEnableState", FIELD(saveDragHandleStates)},
        {"cbDefaultCutSelected", FIELD(optimize.cutSelected)},
        {"cbUseSystemClipboard", FIELD(useSystemClipboard)},
        {"cbInvertZoom", FIELD(invertMouseZoom)},
        {"cbDiscardOutOfBounds", FIELD(discardOutOfBoundsShapes)},
        {"cbIgnoreStartIfMonitorOff", FIELD(ignoreStartIfMonitorOff)},
        {"cbSimpleMode", FIELD(simpleMode)},
        {"cbDefaultCutSelectedOrigin", FIELD(optimize.useSelectedOrigin)},
        {"cbSaveJobOriginPrefsToProject", FIELD(saveJobOriginPrefsToProject)},
        {"cbSaveSelectionPrefsToProject", FIELD(saveSelectionPrefsToProject)},
        {"cbPlayFailedTransferSound", FIELD(playFailedTransferSound)},
        {"cbSaveJobLog", FIELD(saveJobLog)},
        {"cbNoStartKBFocus", FIELD(noStartKeyboardFocus)},
        {"cbRevertAfterShapeDraw", FIELD(revertToSelectModeAfterShape)},
        {"cbDarkBackground", FIELD(darkBackground)},
        {"cbAntialias", FIELD(antialiasing)},
        {"cbShowPaletteLabels", FIELD(showPaletteLabels)},
        {"cbFullScreenCursor", FIELD(showFullSpanCursor)},
        {"cbShowCenterCross", FIELD(showCenterCross)},
        {"cbShowCCSettingOnMain", FIELD(showCylinderCorrectionOnMain)},
        {"cbReduceMotion", FIELD(reduceMotion)},
        {"cbFilledRendering", FIELD(filledView)},
        {"cbShowRotarySettingOnMain", FIELD(showRotaryOnMain)},
        {"cbSvgAutoDpi", FIELD(svgAutoDpi)},
        {"cbAutoSelectImportedFiles", FIELD(selectImportedShapes)},
        {"cbAutoGroupImportedFiles", FIELD(groupImportedShapes)},
        {"cbImportHiddenAIShapes", FIELD(importHiddenAILayers)},
        {"cbMatchToolLayerColors", FIELD(matchToolLayerColors)},
        {"cbAutoCenterImportedFiles", FIELD(centerImportedShapes)},
        {"cbDxfAutoDetectUnits", FIELD(dxfAutoDetectUnits)},
        {"cbDxfIgnoreText", FIELD(dxfIgnoreText)},
    };
    // For a default of true the trace is: stored false, shown unchecked, clicked, stored true.
    // Ending on the default means the click was stored, since the value had been set to the
    // opposite before.
    AppPrefs defaults;
    for (const auto &row : rows)
        row.field(prefs) = !row.field(defaults);
    // The two snap flags are reached through setters and getters, not plain members, so they are
    // checked beside the table. They start with opposite values, so mixing them up would show.
    prefs.setObjSnapEnabled(false);
    prefs.setGridSnapEnabled(true);

    Ui::SettingsDialog &ui = open();
    for (const auto &row : rows) {
        auto *box = dialog->findChild<QCheckBox *>(row.box);
        ASSERT_TRUE(box) << row.box;
        EXPECT_EQ(box->isChecked(), row.field(prefs)) << row.box;
        click(box);
    }
    EXPECT_FALSE(ui.cbObjectSnap->isChecked());
    EXPECT_TRUE(ui.cbGridSnap->isChecked());
    click(ui.cbObjectSnap);
    click(ui.cbGridSnap);
    pressOk();
    for (const auto &row : rows)
        EXPECT_EQ(row.field(prefs), row.field(defaults)) << row.box;
    EXPECT_TRUE(prefs.objSnapEnabled());
    EXPECT_FALSE(prefs.gridSnapEnabled());
}

// Two-way choices as radio pairs: the stored bool picks the button, the
// checked button is stored.
TEST_F(SettingsDialogTest, RadioPairsShowAndStoreTheirKey)
{
    // Each row names the button that stands for true first and the one for false second.
    const struct
    {
        const char *onButton;
        const char *offButton;
        BoolField field;
    } rows[] = {
        {"rb_dxf_ExportArcs", "rb_dxf_ExportLines", FIELD(dxfExportArcs)},
        {"rb_svg_96dpi", "rb_svg_72dpi", FIELD(svg96dpi)},
        {"rb_hpgl_1000", "rb_hpgl_1016", FIELD(hpgl1000)},
        {"rbUseDefaultCapture", "rbUseCustomCapture", FIELD(useDefaultCameraCapture)},
        {"rbCamColor", "rbCamGray", FIELD(colorCameraView)},
    };
    // Both directions are run: with false stored the second button is shown and the first is
    // clicked, and with true stored it is the other way round.
    for (bool stored : {false, true}) {
        for (const auto &row : rows)
            row.field(prefs) = stored;
        open();
        for (const auto &row : rows) {
            auto *on = dialog->findChild<QRadioButton *>(row.onButton);
            auto *off = dialog->findChild<QRadioButton *>(row.offButton);
            ASSERT_TRUE(on && off) << row.onButton;
            EXPECT_EQ(on->isChecked(), stored) << row.onButton;
            EXPECT_EQ(off->isChecked(), !stored) << row.offButton;
            // Clicks the button that is not checked, so every pair changes before OK.
            click(stored ? off : on);
        }
        pressOk();
        for (const auto &row : rows)
            EXPECT_EQ(row.field(prefs), !stored) << row.onButton;
    }
}

TEST_F(SettingsDialogTest, FileDialogButtonsStoreTheirTwoKeys)
{
    // Three buttons share two stored flags. Bypass wins when both are set, as the first row shows,
    // and choosing any button also writes the other flag: clicking the bypass button that is
    // already checked still turns external from true to false.
    const struct
    {
        bool bypass, external;
        const char *shown;
        const char *clicked;
        bool bypassAfter, externalAfter;
    } cases[] = {
        {true, true, "rbBypassSystemDialogs", "rbBypassSystemDialogs", true, false},
        {false, true, "rbExternalDialogs", "rbInternalDialogs", false, false},
        {false, false, "rbInternalDialogs", "rbExternalDialogs", false, true},
        {false, false, "rbInternalDialogs", "rbBypassSystemDialogs", true, false},
    };
    for (const auto &c : cases) {
        prefs.bypassSystemDialogs = c.bypass;
        prefs.useExternalFileDialog = c.external;
        open();
        // All three buttons are checked, so a second one left on would be caught as well as a
        // wrong one.
        for (const char *name : {"rbInternalDialogs", "rbExternalDialogs", "rbBypassSystemDialogs"})
            EXPECT_EQ(dialog->findChild<QRadioButton *>(name)->isChecked(), qstrcmp(name, c.shown) == 0)
                << name << " for " << c.shown;
        click(dialog->findChild<QRadioButton *>(c.clicked));
        pressOk();
        EXPECT_EQ(prefs.bypassSystemDialogs, c.bypassAfter) << c.clicked;
        EXPECT_EQ(prefs.useExternalFileDialog, c.externalAfter) << c.clicked;
    }
}

// Values the dialog shows in another form than it stores: opened and
// accepted untouched, each comes back in the stored form.
TEST_F(SettingsDialogTest, ConvertedValuesComeBackInTheirStoredForm)
{
    const struct
    {
        // The slider has four positions for tolerances from 2.0 down to 0.5 in steps of 0.5. A
        // value in between moves to the next finer step: 1.75 is shown as Medium and comes back as
        // 1.5, and 1.2 is shown as High and comes back as 1.0.
        float tolerance;
        int quality;
        const char *label;
        float toleranceAfter;
        // The box counts whole minutes and drops the rest: 119 s is shown as 1 and stored as 60,
        // and 59 s is shown as 0 and stored as 0.
        int seconds, minutes, secondsAfter;
        // The shades 224, 208 and 192 are the entries 1, 2 and 3 of the contrast list. Other
        // values, here 100 and 0, fall to entry 0 and are stored as 255.
        int shade, contrastIndex, shadeAfter;
        // Several stored unit modes share one button: 0 and 1 show millimetres and come back as 1,
        // while 2, 4 and 5 show inches and come back as 3.
        int units;
        const char *unitButton;
        int unitsAfter;
        // A number without a button, such as 9 or -1, shows millimetres and is stored as 0.
        int dxf;
        const char *dxfButton;
        int dxfAfter;
    } cases[] = {
        {1.75f, 1, "Medium", 1.5f, 119, 1, 60, 192, 3, 192, 0, "rbUnitMM", 1, 4, "rb_dxf_in", 4},
        {1.25f, 2, "High", 1.0f, 0, 0, 0, 208, 2, 208, 1, "rbUnitMM", 1, 6, "rb_dxf_km", 6},
        {0.75f, 3, "Perfect", 0.5f, 1200, 20, 1200, 224, 1, 224, 2, "rbUnitIN", 3, 3, "rb_dxf_mics", 3},
        {2.0f, 0, "Low", 2.0f, 120, 2, 120, 100, 0, 255, 4, "rbUnitIN", 3, 9, "rb_dxf_mm", 0},
        {1.2f, 2, "High", 1.0f, 59, 0, 0, 0, 0, 255, 5, "rbUnitIN", 3, -1, "rb_dxf_mm", 0},
    };
    for (const auto &c : cases) {
        prefs.curveTolerance = c.tolerance;
        prefs.autoSaveSeconds = c.seconds;
        prefs.setGridShade(c.shade);
        prefs.setDefaultUnits(c.units);
        prefs.dxfUnits = c.dxf;
        // The form reference is taken anew in each round, because pressOk() destroys the dialog it
        // belongs to.
        Ui::SettingsDialog &ui = open();
        EXPECT_EQ(ui.hsCurveQuality->value(), c.quality) << c.tolerance;
        EXPECT_EQ(ui.lblCurveQuality->text(), QString::fromLatin1(c.label)) << c.tolerance;
        EXPECT_EQ(ui.sbAutoSaveMinutes->value(), c.minutes) << c.seconds;
        EXPECT_EQ(ui.cbGridContrast->currentIndex(), c.contrastIndex) << c.shade;
        EXPECT_TRUE(dialog->findChild<QRadioButton *>(c.unitButton)->isChecked()) << c.units;
        EXPECT_TRUE(dialog->findChild<QRadioButton *>(c.dxfButton)->isChecked()) << c.dxf;
        pressOk();
        EXPECT_FLOAT_EQ(prefs.curveTolerance, c.toleranceAfter);
        EXPECT_EQ(prefs.autoSaveSeconds, c.secondsAfter);
        EXPECT_EQ(prefs.gridShade(), c.shadeAfter);
        EXPECT_EQ(prefs.defaultUnits(), c.unitsAfter) << c.units;
        EXPECT_EQ(prefs.dxfUnits, c.dxfAfter);
    }
    // The order of these texts is what gives the contrast indexes in the table their meaning, so a
    // reordered list has to fail here.
    ASSERT_EQ(QStringList({"Off", "Low Contrast", "Medium Contrast", "High Contrast"}),
              [this] {
                  Ui::SettingsDialog &ui = open();
                  QStringList items;
                  for (int i = 0; i < ui.cbGridContrast->count(); ++i)
                      items << ui.cbGridContrast->itemText(i);
                  return items;
              }());
}

TEST_F(SettingsDialogTest, TypedNumbersAreStoredInTheirUnits)
{
    prefs.setGridSpacing(25.4f);
    prefs.setGridSnap(2.54f);
    prefs.defaultFontHeight = 25.4f;
    prefs.cameraRotate90 = false;
    // Set before open(), because the dialog takes its unit when it loads.
    appState().uiUnits.setMode(3); // inches on screen
    Ui::SettingsDialog &ui = open();
    EXPECT_DOUBLE_EQ(ui.sbGridSpacing->value(), 1.0);
    // This box is not edited, yet OK still takes its value through inches: 2.54 mm is shown as 0.1
    // and turned back. The check after OK therefore allows a small rounding error.
    EXPECT_NEAR(ui.sbGridSnap->value(), 0.1, 1e-9);
    // The entry numbers its units on its own scale, where 1 is inches and 0 millimetres, unlike
    // the application's mode 3 used above.
    EXPECT_EQ(ui.sbDefaultFontHeight->unitMode(), 1);
    EXPECT_EQ(ui.sbDefaultFontHeight->decimals(), 4);
    EXPECT_FLOAT_EQ(ui.sbDefaultFontHeight->minimum(), 0.001f);
    EXPECT_FLOAT_EQ(ui.sbDefaultFontHeight->maximum(), 75.0f);
    EXPECT_FLOAT_EQ(ui.sbDefaultFontHeight->valueInUnits(1, false), 1.0f);
    // isHidden() asks whether the box itself was hidden. isVisible() would also be false for a box
    // that merely lies on another page.
    EXPECT_TRUE(ui.cbCameraRotate90->isHidden());

    // 2 in is stored as 50.8 mm, the font height of 0.5 in as 12.7 mm, and 20 minutes as 1200 s.
    type(ui.sbGridSpacing, "2");
    type(ui.sbDefaultFontHeight, "0.5");
    type(ui.sbAutoSaveMinutes, "20");
    type(ui.sbClickSelTolerance, "4.5"); // pixels: not converted
    type(ui.sbOutputCurveTol, "0.1");    // millimetres whatever the unit
    type(ui.sbAutoClose, "0.25");
    pressOk();
    EXPECT_FLOAT_EQ(prefs.gridSpacing(), 50.8f);
    EXPECT_NEAR(prefs.gridSnap(), 2.54f, 1e-5);
    EXPECT_FLOAT_EQ(prefs.defaultFontHeight, 12.7f);
    EXPECT_EQ(prefs.autoSaveSeconds, 1200);
    EXPECT_FLOAT_EQ(prefs.clickSelTolerance(), 4.5f);
    EXPECT_FLOAT_EQ(prefs.outputTolerance, 0.1f);
    EXPECT_FLOAT_EQ(prefs.dxfAutoClose, 0.25f);
    EXPECT_FALSE(prefs.cameraRotate90);

    prefs.cameraRotate90 = true;
    open();
    // The box appears when the flag is already on, so a user can turn it off but gets no way here
    // to turn it on.
    EXPECT_FALSE(dialog->form()->cbCameraRotate90->isHidden());
    EXPECT_TRUE(dialog->form()->cbCameraRotate90->isChecked());
    click(dialog->form()->cbCameraRotate90);
    pressOk();
    EXPECT_FALSE(prefs.cameraRotate90);
}

TEST_F(SettingsDialogTest, ChangedFrameRatesTellTheCameraOnce)
{
    prefs.cameraPreviewFps = 2.5f;
    prefs.cameraModeFps = 1.0f;
    open();
    pressOk();
    // An OK with nothing changed must not disturb the camera.
    EXPECT_EQ(sent(CameraSettingsChanged), 0);

    Ui::SettingsDialog &ui = open();
    EXPECT_EQ(ui.sbCameraPreviewFps->suffix(), QStringLiteral("fps"));
    type(ui.sbCameraPreviewFps, "10");
    type(ui.sbCameraModeFps, "30");
    pressOk();
    // Both rates changed in one OK, and the camera is told once, not once per rate.
    EXPECT_EQ(sent(CameraSettingsChanged), 1);
    EXPECT_FLOAT_EQ(prefs.cameraPreviewFps, 10.0f);
    EXPECT_FLOAT_EQ(prefs.cameraModeFps, 30.0f);
}

TEST_F(SettingsDialogTest, TheSingleInstanceBoxActsOnlyWithItsRecord)
{
    // No record: shown unchecked, and a click is not kept.
    Ui::SettingsDialog &ui = open();
    EXPECT_FALSE(ui.cbAutoReuseVantor->isChecked());
    click(ui.cbAutoReuseVantor);
    pressOk();
    EXPECT_EQ(sent(SingleInstanceChanged), 0);
    // OK does not create the record either, so the box stays without effect until something else
    // writes one.
    EXPECT_FALSE(startupSettingsExist(folder.path()));

    // With a record in place the box shows its value. An unchanged OK stays silent, and the event
    // goes out when the state differs.
    ASSERT_TRUE(writeReuseSingleInstance(folder.path(), true));
    open();
    EXPECT_TRUE(dialog->form()->cbAutoReuseVantor->isChecked());
    pressOk();
    EXPECT_EQ(sent(SingleInstanceChanged), 0);

    open();
    click(dialog->form()->cbAutoReuseVantor);
    pressOk();
    EXPECT_EQ(sent(SingleInstanceChanged), 1);
}

// Every OK rewrites the environment file from the two boxes, changed or
// not; the file's other variables keep their values.
TEST_F(SettingsDialogTest, OkRewritesTheEnvironmentFile)
{
    {
        // The block ends before the dialog opens, so the scaling flag can come only from the saved
        // file.
        EnvSettings env;
        env.setHighDpiScaling(true);
        env.save();
    }
    const QString path = EnvSettings().filePath();
    // Stops the test if the file lies outside the temporary home, before any OK can rewrite a
    // user's own file.
    ASSERT_TRUE(path.startsWith(home.path()));
    Ui::SettingsDialog &ui = open();
    EXPECT_TRUE(ui.cbHighDpiScaling->isChecked());
    EXPECT_FALSE(ui.cbHighDpiRounding->isChecked());
    click(ui.cbHighDpiRounding);
    pressOk();
    {
        // A new object reads the file again, so this checks what was written and not what the
        // dialog held in memory.
        const EnvSettings env;
        EXPECT_TRUE(env.highDpiScaling());
        EXPECT_TRUE(env.scaleFactorRounding());
    }

    // A stray key in the file shows it is written again on an unchanged OK.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QJsonObject json = QJsonDocument::fromJson(file.readAll()).object();
    file.close();
    json.insert(QStringLiteral("stray"), QStringLiteral("x"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(QJsonDocument(json).toJson());
    file.close();
    open();
    // Cancel must leave the file alone, and the stray key still being there shows that it did.
    pressCancel();
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QJsonDocument::fromJson(file.readAll()).object().contains("stray"));
    file.close();
    open();
    pressOk();
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QJsonObject after = QJsonDocument::fromJson(file.readAll()).object();
    EXPECT_FALSE(after.contains("stray"));
    // The rounding chosen in the first OK is loaded and written again, so rewriting the file loses
    // the stray key but not the setting.
    EXPECT_EQ(after.value("QT_SCALE_FACTOR_ROUNDING_POLICY").toString(), QStringLiteral("Round"));
}

// An env.json that does not read holds the user's scaling all the same: the
// first OK moves it to a name of its own before writing, and says so once.
TEST_F(SettingsDialogTest, AnUnreadableEnvironmentFileIsKeptAsideBeforeOkWrites)
{
    const QString path = EnvSettings().filePath();
    // The comma before the closing brace makes this invalid JSON, although the values in it can
    // still be read by a person.
    const QByteArray damaged = R"({"QT_ENABLE_HIGHDPI_SCALING": "1", "QT_SCREEN_SCALE_FACTORS": "1.5;2",})";
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(damaged);
    }
    // The first round moves the damaged file aside and writes a good one. The second round finds
    // that good file, so it must neither raise an alert nor touch the copy that was kept.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        alerts.clear();
        open();
        pressOk();
        QFile kept(path + ".old");
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), damaged);
        EXPECT_TRUE(QJsonDocument::fromJson(readTestFile(path)).isObject());
        if (round == 0) {
            // A fatal check, because the next lines read the first alert.
            ASSERT_EQ(alerts.size(), 1);
            EXPECT_TRUE(alerts[0].startsWith("Display Settings File Kept | ")) << alerts[0].toStdString();
            EXPECT_TRUE(alerts[0].contains(QDir::toNativeSeparators(path + ".old"))) << alerts[0].toStdString();
        } else {
            EXPECT_TRUE(alerts.isEmpty()) << alerts.join('\n').toStdString();
        }
    }
    // A second numbered copy would mean that the good file had been moved aside as well.
    EXPECT_FALSE(QFile::exists(path + ".old.2"));
}

TEST_F(SettingsDialogTest, FontAndThemeChoices)
{
    // The theme list is filled through readers that are installed program-wide, so they must be in
    // place before the dialog opens.
    installThemeListReaders();
    struct ReadersBack
    {
        // Takes the readers out again in a destructor, so it also happens when a failed ASSERT
        // leaves the test early.
        ~ReadersBack() { setThemeListReaders({}); }
    } readersBack;
    prefs.defaultThemeName = QStringLiteral("System");
    prefs.defaultFontName = QStringLiteral("No Such Family 123");
    Ui::SettingsDialog &ui = open();
    // A family that is not installed cannot be shown, so the dialog settles on another one, and OK
    // then stores that one in place of the unknown name.
    const QString own = ui.fcFont->currentFont.family;
    EXPECT_NE(own, prefs.defaultFontName);
    ASSERT_GE(ui.cboTheme->count(), 1);
    EXPECT_EQ(ui.cboTheme->itemText(0), QStringLiteral("System"));
    // The current theme need not be in the list, so its text is compared only when it is found
    // there.
    if (ui.cboTheme->findText(prefs.currentThemeName()) >= 0) {
        EXPECT_EQ(ui.cboTheme->currentText(), prefs.currentThemeName());
    }
    const int fonts = ui.fcFont->count();
    // Takes the last family in the list. How many there are depends on the machine, so the part
    // that needs a second family is skipped when there is just one.
    const QString other = fonts > 1 ? ui.fcFont->itemData(fonts - 1, Qt::UserRole + 1).toString() : QString();
    pressOk();
    EXPECT_EQ(prefs.defaultFontName, own);

    // A family the registry knows is shown and kept.
    if (fonts > 1) {
        prefs.defaultFontName = other;
        open();
        EXPECT_EQ(dialog->form()->fcFont->currentFont.family, other);
        pressOk();
        EXPECT_EQ(prefs.defaultFontName, other);
    }

    // The last step of OK records the theme for the next start.
    open();
    QComboBox *themes = dialog->form()->cboTheme;
    ASSERT_GE(themes->count(), 2); // the built-in themes
    showPageOf(themes);
    themes->setCurrentIndex(1);
    const QString chosen = themes->currentText();
    pressOk();
    EXPECT_EQ(prefs.themeName, chosen);
    // A chosen theme leaves an ini file for the next start. Going back to the first entry, System,
    // must remove it again, as the end of this test checks.
    EXPECT_TRUE(QFile::exists(themeIniPath()));
    open();
    dialog->form()->cboTheme->setCurrentIndex(0);
    pressOk();
    EXPECT_FALSE(QFile::exists(themeIniPath()));
}

// ---- the controls that act while the dialog is open ----

TEST_F(SettingsDialogTest, SliderLabelsAndPreviews)
{
    prefs.displayFontHeight = 9.0f;
    prefs.toolButtonSize = 4;
    Ui::SettingsDialog &ui = open();
    EXPECT_EQ(ui.lblFontSize->text(), QStringLiteral("9"));
    EXPECT_EQ(ui.lblIconSize->text(), QStringLiteral("Large"));
    // open() clears the events but not this value, so the preview made during loading can still be
    // seen.
    EXPECT_EQ(host.toolButtonStep, 4); // the stored size previewed while loading
    showPageOf(ui.hsFontSize);

    const struct
    {
        QSlider *slider;
        QLabel *label;
        int value;
        const char *text;
    } labels[] = {
        {ui.hsFontSize, ui.lblFontSize, 7, "Default"}, {ui.hsFontSize, ui.lblFontSize, 8, "8"},
        {ui.hsIconSize, ui.lblIconSize, 0, "Smallest"}, {ui.hsIconSize, ui.lblIconSize, 5, "Very Large"},
        {ui.hsNodeSize, ui.lblNodeSize, 3, "Largest"},  {ui.hsNodeSize, ui.lblNodeSize, 1, "Medium"},
        {ui.hsCurveQuality, ui.lblCurveQuality, 3, "Perfect"},
    };
    // Setting the values directly moves the sliders without a press or release. The rows run in
    // order, so the font slider ends at 8 and the icon slider at 5, and the checks below build on
    // both.
    for (const auto &l : labels) {
        l.slider->setValue(l.value);
        EXPECT_EQ(l.label->text(), QString::fromLatin1(l.text)) << l.slider->objectName().toStdString();
    }
    EXPECT_EQ(host.toolButtonStep, 5);

    // The keyboard moves the label only; the release previews the font.
    host.fontSizes.clear();
    ui.hsFontSize->setFocus();
    // One step right from the 8 left by the table gives 9.
    QTest::keyClick(ui.hsFontSize, Qt::Key_Right);
    EXPECT_EQ(ui.lblFontSize->text(), QStringLiteral("9"));
    EXPECT_TRUE(host.fontSizes.isEmpty());
    // Imitates a drag: while the slider is held down its value may change freely, and the preview
    // comes once, when it is let go.
    ui.hsFontSize->setSliderDown(true);
    ui.hsFontSize->setValue(12);
    EXPECT_TRUE(host.fontSizes.isEmpty());
    ui.hsFontSize->setSliderDown(false);
    EXPECT_EQ(host.fontSizes, QList<float>{12.0f});
    pressCancel();
    EXPECT_EQ(prefs.displayFontHeight, 9.0f); // previews store nothing
    EXPECT_EQ(prefs.toolButtonSize, 4);
}

TEST_F(SettingsDialogTest, HighDpiSlidersShowTheirNumbersAndStoreTheirOwnKeys)
{
    // This flag decides which pair of keys the two sliders load and store, and it also changes
    // their ranges and labels: signed numbers centred on 0 in place of names such as Large.
    prefs.highDpi = true;
    prefs.toolButtonSizeHDPI = -3;
    prefs.displayFontOffsetHDPI = -2.0f;
    Ui::SettingsDialog &ui = open();
    EXPECT_EQ(ui.hsIconSize->minimum(), -5);
    EXPECT_EQ(ui.hsIconSize->maximum(), 5);
    EXPECT_EQ(ui.hsFontSize->minimum(), -4);
    EXPECT_EQ(ui.hsFontSize->maximum(), 4);
    EXPECT_EQ(ui.lblIconSize->text(), QStringLiteral("-3"));
    EXPECT_EQ(ui.lblFontSize->text(), QStringLiteral("-2"));
    ui.hsFontSize->setValue(3);
    EXPECT_EQ(ui.lblFontSize->text(), QStringLiteral("3"));
    ui.hsIconSize->setValue(2);
    EXPECT_EQ(ui.lblIconSize->text(), QStringLiteral("2"));
    pressOk();
    EXPECT_EQ(prefs.toolButtonSizeHDPI, 2);
    EXPECT_EQ(prefs.displayFontOffsetHDPI, 3.0f);
    // These two were not set in this test, so they must still hold their defaults.
    EXPECT_EQ(prefs.toolButtonSize, 2); // the other mode's keys untouched
    EXPECT_EQ(prefs.displayFontHeight, 7.0f);
}

TEST_F(SettingsDialogTest, TheNodeSizeIsPreviewedAndPutBackOnCancel)
{
    prefs.nodeCursorSize = 1;
    Ui::SettingsDialog &ui = open();
    showPageOf(ui.hsNodeSize);
    ui.hsNodeSize->setValue(3);
    // The preview writes the preference itself and asks for a repaint, so the dialog has to
    // remember the old size for Cancel.
    EXPECT_EQ(prefs.nodeCursorSize, 3);
    EXPECT_EQ(sent(RepaintCanvas), 1);
    pressCancel();
    EXPECT_EQ(prefs.nodeCursorSize, 1);

    open();
    // The slider is set directly, without a click, so its page need not be in front.
    dialog->form()->hsNodeSize->setValue(2);
    pressOk();
    EXPECT_EQ(prefs.nodeCursorSize, 2);
}

TEST_F(SettingsDialogTest, UnitSwitchesConvertTheLengthsThroughMillimetres)
{
    prefs.setGridSpacing(10.0f);
    prefs.setGridSnap(1.0f);
    prefs.defaultFontHeight = 25.0f;
    prefs.normalMoveIncrement = 5.0f;
    Ui::SettingsDialog &ui = open();
    type(ui.sbDefaultFontHeight, "30"); // not stored: each switch shows the stored height

    click(ui.rbUnitIN);
    EXPECT_EQ(appState().uiUnits.mode, 3);
    // 10 mm is about 0.3937 in.
    EXPECT_NEAR(ui.sbGridSpacing->value(), 10.0 / 25.4, 1e-4);
    EXPECT_EQ(ui.sbDefaultFontHeight->unitMode(), 1);
    // 25 mm shown as 0.9843 in, its 4 decimals
    EXPECT_NEAR(ui.sbDefaultFontHeight->valueInUnits(0, false), 25.0f, 0.0013f);
    // The increments follow the unit; the switch itself writes nothing.
    EXPECT_NEAR(ui.sbNormalIncrement->value(), 0.1969, 1e-9); // 5 / 25.4 in 4 decimals
    EXPECT_EQ(prefs.normalMoveIncrement, 5.0f);
    type(ui.sbNormalIncrement, "1");
    // The increment does not wait for OK: 1 in is stored as 25.4 mm as soon as the edit ends.
    EXPECT_FLOAT_EQ(prefs.normalMoveIncrement, 25.4f);

    // As with the 30 above, this typed height is lost at the switch, which shows the stored 25 mm
    // again.
    type(ui.sbDefaultFontHeight, "2");
    click(ui.rbUnitMM);
    EXPECT_EQ(appState().uiUnits.mode, 1);
    // The spacing has gone to inches and back at the box's limited decimals, hence the loose
    // bound. The font height below is compared exactly, because it is shown from the stored value
    // and not from the rounded one.
    EXPECT_NEAR(ui.sbGridSpacing->value(), 10.0, 1e-2);
    EXPECT_NEAR(ui.sbGridSnap->value(), 1.0, 1e-2);
    EXPECT_EQ(ui.sbDefaultFontHeight->unitMode(), 0);
    EXPECT_FLOAT_EQ(ui.sbDefaultFontHeight->valueInUnits(0, false), 25.0f);
    EXPECT_NEAR(ui.sbNormalIncrement->value(), 25.4, 1e-9);

    // A changed increment is written at once and survives Cancel.
    type(ui.sbShiftIncrement, "12.5");
    pressCancel();
    EXPECT_FLOAT_EQ(prefs.shiftMoveIncrement, 12.5f);
    EXPECT_FLOAT_EQ(prefs.normalMoveIncrement, 25.4f);
    // The typed heights were not kept, while both increments above outlive Cancel.
    EXPECT_FLOAT_EQ(prefs.defaultFontHeight, 25.0f);
}

TEST_F(SettingsDialogTest, TheShxButtonsSetAndClearTheFolder)
{
    QTemporaryDir fonts;
    prefs.lastImportPath = fonts.path();
    // The reader looks at this variable whenever the dialog asks for the modifiers, so Shift
    // counts as held for all the clicks below without a real key press.
    Qt::KeyboardModifiers held = Qt::ShiftModifier;
    setKeyboardModifiersReader([&held] { return held; });
    Ui::SettingsDialog &ui = open();
    EXPECT_EQ(ui.lblSHXPath->text(), QStringLiteral("No SHX Font Path Configured"));
    EXPECT_FALSE(ui.pbClearSHXFonts->isEnabled());

    // Shift with no folder set still asks for one; the dialog starts in the
    // last import folder.
    QString startedIn, caption;
    // The answer has to be prepared before the click, because the click does not return until the
    // file dialog closes. The title and start folder are copied out for the same reason: the
    // chooser is gone by the time they are compared.
    ModalHands hands;
    hands.answer<QFileDialog>([&](QFileDialog &chooser) {
        caption = chooser.windowTitle();
        startedIn = chooser.directory().absolutePath();
        // Choose with the open folder itself: picking its entry from the
        // parent races the folder listing, which loads on its own thread.
        chooser.setDirectory(fonts.path());
        // accept() is protected in QFileDialog but public in QDialog, hence the cast. The call is
        // virtual, so the file dialog's own version still runs and takes the folder.
        static_cast<QDialog &>(chooser).accept(); // as its Choose button does
    });
    click(ui.pbSetSHXPath);
    EXPECT_EQ(caption, QStringLiteral("Select SHX Font Directory"));
    EXPECT_EQ(startedIn, QDir(fonts.path()).absolutePath());
    EXPECT_EQ(prefs.shxFontFolder, fonts.path());
    EXPECT_EQ(ui.lblSHXPath->text(), fonts.path());
    EXPECT_TRUE(ui.pbClearSHXFonts->isEnabled());
    // The fonts are loaded as soon as the folder is chosen, without waiting for OK.
    EXPECT_EQ(host.shxLoads, 1);

    // Shift with a folder set asks to clear it; No keeps folder and fonts.
    click(ui.pbSetSHXPath);
    // alertAnswer still has its starting value here, which is No.
    EXPECT_EQ(alerts, QStringList{"Confirm Clear SHX Fonts | Are you sure you want to clear the SHX "
                                  "font directory?"});
    EXPECT_EQ(prefs.shxFontFolder, fonts.path());
    EXPECT_EQ(host.shxLoads, 1);
    alertAnswer = 0; // Yes
    click(ui.pbClearSHXFonts);
    EXPECT_TRUE(prefs.shxFontFolder.isEmpty());
    EXPECT_EQ(ui.lblSHXPath->text(), QStringLiteral("No SHX Font Path Configured"));
    EXPECT_FALSE(ui.pbClearSHXFonts->isEnabled());
    // Clearing the folder loads the fonts again, so the count goes from 1 to 2; the refused
    // attempt before it added nothing.
    EXPECT_EQ(host.shxLoads, 2);
    pressCancel();
    EXPECT_TRUE(prefs.shxFontFolder.isEmpty()); // written at once, kept
}

} // namespace
