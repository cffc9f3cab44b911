// The settings dialog reached as the user reaches it: Edit > Settings and
// the Settings button of the main tool bar open the real dialog, and what the
// user does in it reaches the preferences and the window.

#include "ui/mainwindow/mainwindow.h"

#include "actionskit.h"
#include "fakes/recordingprotocol.h"
#include "app/core/appstate.h"
#include "app/core/startupsettings.h"
#include "model/document/appprefs.h"
#include "tests/support/envguard.h"
#include "ui/dialogs/dialogfactory.h"
#include "ui/dialogs/settings/settingsdialog.h"
#include "ui/dialogs/settings/settingsdialogform.h"
#include "model/document/laserdevice.h"
#include "model/shapes/fontregistry.h"
#include "model/shapes/groupshape.h"
#include "model/shapes/textshape.h"
#include "ui/canvas/editwindow.h"
#include "ui/canvas/uitool.h"
#include "ui/text/qtextoptions.h"
#include "ui/text/qtextoptionsform.h"
#include "ui/text/qvtfontcombobox.h"
#include "ui/widgets/qnumentry.h"

#include "ui_mainwindow.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Records the window's custom events as they are delivered. An event numbered User + n, for n from
// 1 to 40, is noted as 1000 + n, so User + 2 appears as 1002; other events are ignored.
struct EventTypes : QObject
{
    explicit EventTypes(QObject *target) { target->installEventFilter(this); }
    bool eventFilter(QObject *, QEvent *event) override
    {
        const int type = int(event->type());
        if (type > QEvent::User && type <= QEvent::User + 40)
            types << type - QEvent::User + 1000;
        // False lets the event go on to the window, so watching it does not change what the window
        // does.
        return false;
    }
    QList<int> types;
};

// Clicks the tab as a user would, so the page's controls are on screen before a test clicks them.
// The page must belong to the tab widget, or there is no tab to hit.
void chooseTab(Ui::SettingsDialog &form, QWidget *page)
{
    QTabBar *bar = form.tabWidget->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(form.tabWidget->indexOf(page)).center());
}

// Aims at the left edge, where a check box or radio button draws its mark. The centre of a wide
// one can lie beyond its label, where a click does not count.
void clickButton(QAbstractButton *button)
{
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
}

// The order of the members matters: HOME points at the temporary folder before ActionsFixture
// builds the window, and the references below are taken from that finished window.
class MainWindowSettings : public ::testing::Test
{
protected:
    QTemporaryDir home;
    EnvGuard homeVar{"HOME", home.path().toUtf8()};
    ActionsFixture fixture;
    MainWindow &window = fixture.window;
    Ui::MainWindow &ui = *window.ui;
    AppPrefs &prefs = *appState().prefs;
    ScriptedDialogs dialogs;
    AlertRecorder boxes;

    // Pressing OK in the dialog changes the units in the shared state, so mode 0 is put back for
    // the tests that follow.
    void TearDown() override
    {
        prefs.setDefaultUnits(0);
        appState().uiUnits.setMode(0);
        appState().deviceUnits.setMode(0);
    }
};

} // namespace

// Plays the same session twice, once through the menu and once through the tool button, and
// expects the same results. The handler given to dialogs.answer works on the real dialog while the
// road is still waiting for it.
TEST_F(MainWindowSettings, EachRoadOpensTheRealDialogAndOkReachesThePreferencesAndTheWindow)
{
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    auto *button = qobject_cast<QAbstractButton *>(ui.tbMain->widgetForAction(ui.actionSettingsTool));
    ASSERT_NE(button, nullptr);
    // This setting is kept in the settings folder and not in the preferences, so it is written and
    // read back there. It starts as true, and the click in each round flips it: false after the
    // first, true after the second.
    ASSERT_TRUE(writeReuseSingleInstance(appState().settingsFolder, true));
    const std::function<void()> roads[] = {
        [this] { ui.actionSettingsMenu->trigger(); },
        [button] { QTest::mouseClick(button, Qt::LeftButton); },
    };
    bool reuse = true;
    int opened = 0;
    for (const auto &road : roads) {
        // Set again in each round, because the OK of the round before left other units, spacing,
        // icon size and focus choice behind.
        prefs.setDefaultUnits(1);
        prefs.setGridSpacing(10.0f);
        prefs.toolButtonSize = 2;
        prefs.noStartKeyboardFocus = true;
        appState().uiUnits.setMode(1);
        window.setToolButtonSize(2);
        const QSize normalIcons = ui.tbMain->iconSize();
        int previewSide = 0;
        dialogs.answer("SettingsDialog", [&previewSide, this](QDialog &d) {
            // The dialog is shown so that its tabs and buttons have real positions for the mouse
            // clicks.
            d.show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(&d));
            Ui::SettingsDialog &form = *static_cast<SettingsDialog &>(d).form();
            chooseTab(form, form.tab2_Units);
            // The unit is switched before the spacing is typed, so the 2 entered below is read as
            // inches.
            clickButton(form.rbUnitIN);
            form.sbGridSpacing->setFocus();
            // With the old value selected, the typed digit replaces it and is not added to it.
            form.sbGridSpacing->selectAll();
            QTest::keyClicks(form.sbGridSpacing, "2");
            chooseTab(form, form.tab3_Display);
            form.hsIconSize->setValue(5);
            // Read before OK is pressed, so a larger size here can only come from the preview.
            previewSide = ui.tbMain->iconSize().width();
            chooseTab(form, form.tab1_EditorAndFonts);
            clickButton(form.cbNoStartKBFocus);
            clickButton(form.cbAutoReuseVantor);
            QPushButton *ok = form.buttonBox->button(QDialogButtonBox::Ok);
            QTest::mouseClick(ok, Qt::LeftButton, {}, ok->rect().center());
            // Hands the opener the result that the click on OK set, so the test does not decide
            // for the dialog.
            return d.result();
        });
        // Installed after the starting values are set, so what the setup sends directly to the
        // window is not counted. It goes out of scope with the round, which keeps the two roads'
        // events apart.
        EventTypes events(&window);
        road();
        // The record of dialogs grows over both rounds, so the expected count is 1 and then 2.
        EXPECT_EQ(dialogs.run().count("SettingsDialog"), ++opened);
        EXPECT_GT(previewSide, normalIcons.width()); // previewed while open
        EXPECT_EQ(prefs.defaultUnits(), 3);
        // The spacing is stored in millimetres: 2 inches are 2 x 25.4 = 50.8.
        EXPECT_NEAR(prefs.gridSpacing(), 50.8f, 1e-3);
        EXPECT_EQ(prefs.toolButtonSize, 5);
        EXPECT_EQ(appState().deviceUnits.mode, 3); // the opener re-applies the units
        EXPECT_EQ(ui.tbMain->iconSize().width(), previewSide);
        // The click turned noStartKeyboardFocus off, so the Start button takes the keyboard focus
        // again.
        EXPECT_EQ(ui.pbStart->focusPolicy(), Qt::StrongFocus);
        EXPECT_TRUE(events.types.contains(1002));
        EXPECT_TRUE(events.types.contains(1003));
        reuse = !reuse;
        // Exactly one such event is expected, while the two kinds above need only be present.
        EXPECT_EQ(events.types.count(1004), 1);
        EXPECT_EQ(readStartupSettings(appState().settingsFolder).reuseSingleInstance, reuse);
    }
}

// Cancel keeps only what the dialog writes at once; the opener puts the
// previewed icon size back from the stored one.
TEST_F(MainWindowSettings, CancelLeavesTheStoredValuesAndUndoesThePreviews)
{
    // The starting values all differ from the ones the handler enters, so a value that slips
    // through Cancel shows up.
    prefs.toolButtonSize = 2;
    prefs.nodeCursorSize = 0;
    prefs.normalMoveIncrement = 5.0f;
    prefs.setGridSpacing(10.0f);
    window.setToolButtonSize(2);
    const QSize normalIcons = ui.tbMain->iconSize();
    dialogs.answer("SettingsDialog", [](QDialog &d) {
        Ui::SettingsDialog &form = *static_cast<SettingsDialog &>(d).form();
        // The values are set directly on the controls, without clicks, so the dialog need not be
        // shown.
        form.hsIconSize->setValue(6);
        form.hsNodeSize->setValue(3);
        form.sbNormalIncrement->setValue(7.0);
        form.sbGridSpacing->setValue(42.0);
        return int(QDialog::Rejected);
    });
    ui.actionSettingsMenu->trigger();
    EXPECT_EQ(prefs.toolButtonSize, 2);
    EXPECT_EQ(ui.tbMain->iconSize(), normalIcons);
    EXPECT_EQ(prefs.nodeCursorSize, 0);
    // The move increment is written as it changes and survives Cancel as 7. The grid spacing waits
    // for OK, so it stays at 10.
    EXPECT_FLOAT_EQ(prefs.normalMoveIncrement, 7.0f);
    EXPECT_FLOAT_EQ(prefs.gridSpacing(), 10.0f);
}

// What OK stores reaches the running window at once, not at the next
// start: a new default text height is the text bar's, and the next text is
// made with it; the right-to-left box and the main window's cylinder and
// rotary boxes come and go with their switches.
TEST_F(MainWindowSettings, OkAppliesTheTextDefaultsAndTheMainWindowSwitchesAtOnce)
{
    RecordingProtocol protocol;
    protocol.cylinderCorrection = true;
    protocol.rotary = true;
    LaserDevice device;
    // The machine stands in for this test only, whatever fails.
    struct InForce
    {
        InForce(Protocol *p, LaserDevice *d)
        {
            appState().protocol = p;
            appState().device = d;
        }
        // Declared after the protocol and the device, this object is destroyed before them, so the
        // shared state lets go of both while they still exist. That holds as well when an ASSERT
        // leaves the test early.
        ~InForce()
        {
            appState().protocol = nullptr;
            appState().device = nullptr;
        }
    } inForce(&protocol, &device);
    // The height and the switches start at values the dialog will change, and the checks before it
    // opens confirm that the window shows the old ones.
    prefs.defaultFontHeight = 25.0f;
    prefs.enableRTL = false;
    prefs.showCylinderCorrectionOnMain = false;
    prefs.showRotaryOnMain = false;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.resize(1900, 1200);
    QCoreApplication::processEvents();
    QTextOptions *bar = window.textOptions();
    ASSERT_NE(bar, nullptr);
    EXPECT_FLOAT_EQ(bar->height, 25.0f);
    // isVisibleTo asks whether the box would show along with the window, so the answer depends on
    // the box and the parents between them, not on the window being on screen.
    EXPECT_FALSE(ui.cbCylCorEnabled->isVisibleTo(&window));
    EXPECT_FALSE(ui.cbRotaryEnabled->isVisibleTo(&window));

    dialogs.answer("SettingsDialog", [](QDialog &d) {
        d.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&d));
        Ui::SettingsDialog &form = *static_cast<SettingsDialog &>(d).form();
        chooseTab(form, form.tab1_EditorAndFonts);
        // The height entry holds a line edit inside it, and that child has to receive the keys.
        QLineEdit *height = form.sbDefaultFontHeight->findChild<QLineEdit *>();
        height->setFocus();
        height->selectAll();
        QTest::keyClicks(height, QStringLiteral("40"));
        // Return makes the line edit report that editing has finished, so the typed 40 is entered
        // before the next control is clicked.
        QTest::keyClick(height, Qt::Key_Return);
        clickButton(form.cbEnableRTL);
        chooseTab(form, form.tab3_Display);
        clickButton(form.cbShowCCSettingOnMain);
        clickButton(form.cbShowRotarySettingOnMain);
        QPushButton *ok = form.buttonBox->button(QDialogButtonBox::Ok);
        QTest::mouseClick(ok, Qt::LeftButton, {}, ok->rect().center());
        return d.result();
    });
    ui.actionSettingsMenu->trigger();
    EXPECT_EQ(dialogs.run().count("SettingsDialog"), 1);
    EXPECT_FLOAT_EQ(prefs.defaultFontHeight, 40.0f);
    // The height is checked in three places: the stored preference, the value the text bar holds,
    // and the number its entry shows. One of them could be updated without the others.
    EXPECT_FLOAT_EQ(bar->height, 40.0f);
    EXPECT_FLOAT_EQ(bar->form()->sbHeight->valueInUnits(0, false), 40.0f);
    EXPECT_TRUE(bar->form()->cbRTL->isVisibleTo(bar));
    EXPECT_TRUE(ui.cbCylCorEnabled->isVisibleTo(&window));
    EXPECT_TRUE(ui.cbRotaryEnabled->isVisibleTo(&window));

    // A text made with the text tool takes the new height.
    EditWindow *canvas = window.canvas();
    window.selectTool(ToolText);
    QTest::mouseClick(canvas, Qt::LeftButton, {}, canvas->rect().center());
    QTest::keyClicks(canvas, QStringLiteral("Hi"));
    // Leaving the text tool ends the typing, after which the text is looked for among the
    // document's shapes.
    window.selectTool(ToolSelection);
    TextShape *text = nullptr;
    // Walks the top-level shapes only, without going into groups, and keeps the last text it
    // meets.
    for (Shape *shape = appState().document->firstShape(); shape; shape = GroupShape::nextSibling(shape))
        if (shape->type() == ShapeType::Text)
            text = static_cast<TextShape *>(shape);
    ASSERT_NE(text, nullptr);
    EXPECT_FLOAT_EQ(text->height, 40.0f);

    window.hide();
}

// New defaults set while a text is selected leave that text alone and reach
// the next new text, made while the selection still stands.
TEST_F(MainWindowSettings, DefaultsSetWhileATextIsSelectedReachOnlyTheNextNewText)
{
    prefs.defaultFontHeight = 25.0f;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.resize(1900, 1200);
    QCoreApplication::processEvents();
    QTextOptions *bar = window.textOptions();
    ASSERT_NE(bar, nullptr);
    EditWindow *canvas = window.canvas();
    // Collects the top-level texts anew at each call, so the result follows the document as it is
    // at that moment.
    const auto texts = [] {
        QList<TextShape *> found;
        for (Shape *shape = appState().document->firstShape(); shape; shape = GroupShape::nextSibling(shape))
            if (shape->type() == ShapeType::Text)
                found << static_cast<TextShape *>(shape);
        return found;
    };
    // Opens the dialog through the menu, enters the defaults and presses OK. An empty family
    // leaves the font as it is, for a machine where no second family was found.
    const auto setDefaults = [&](const QString &height, const QString &family) {
        dialogs.answer("SettingsDialog", [height, family](QDialog &d) {
            d.show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(&d));
            Ui::SettingsDialog &form = *static_cast<SettingsDialog &>(d).form();
            form.sbDefaultFontHeight->setValueInUnits(height.toFloat(), 0);
            if (!family.isEmpty())
                form.fcFont->setCurrentFont(fontRegistry().findFont(family));
            QPushButton *ok = form.buttonBox->button(QDialogButtonBox::Ok);
            QTest::mouseClick(ok, Qt::LeftButton, {}, ok->rect().center());
            return d.result();
        });
        ui.actionSettingsMenu->trigger();
    };
    window.selectTool(ToolText);
    QTest::mouseClick(canvas, Qt::LeftButton, {}, canvas->rect().center());
    QTest::keyClicks(canvas, QStringLiteral("Hi"));
    window.selectTool(ToolSelection);
    // One text only, so first below is certainly the text made here, with the old default height
    // of 25.
    ASSERT_EQ(texts().size(), 1);
    TextShape *first = texts().first();
    ASSERT_FLOAT_EQ(first->height, 25.0f);
    const QString firstFamily = first->font.family;
    // Another installed family, where the font set has one.
    QString otherFamily;
    // Takes the first family that is not an SHX font and differs from the text's own. If there is
    // none, the name stays empty and the font check is skipped in the first round.
    for (const FontEntry &entry : fontRegistry().fonts)
        if (!entry.isShx() && entry.family != firstFamily) {
            otherFamily = entry.family;
            break;
        }

    // Twice, so the second change also meets defaults the bar still holds.
    for (const char *height : {"40", "50"}) {
        SCOPED_TRACE(height);
        ui.actionSelect_All->trigger();
        // The case rests on the bar holding the selected text; with nothing selected, the new
        // defaults would meet no text to leave alone.
        ASSERT_FALSE(bar->textShapes.isEmpty());
        setDefaults(QString::fromLatin1(height), otherFamily);
        ASSERT_FLOAT_EQ(prefs.defaultFontHeight, QByteArray(height).toFloat());
        // The selected text, and the bar that shows it, keep their values.
        EXPECT_FLOAT_EQ(first->height, 25.0f);
        EXPECT_EQ(first->font.family, firstFamily);
        EXPECT_FLOAT_EQ(bar->height, 25.0f);
        EXPECT_FLOAT_EQ(bar->form()->sbHeight->valueInUnits(0, false), 25.0f);
        // The next new text, as the text tool asks the window for it.
        std::unique_ptr<TextShape> made(window.createTextShape());
        ASSERT_NE(made, nullptr);
        EXPECT_FLOAT_EQ(made->height, prefs.defaultFontHeight);
        if (!otherFamily.isEmpty()) {
            EXPECT_EQ(made->font.family, otherFamily);
        }
        // The second round sets the family back to the first one, so its font default changes
        // again: the height goes 25, 40, 50 while the family goes to the other one and back.
        otherFamily = firstFamily;
    }
    window.hide();
}
