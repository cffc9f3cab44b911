/*
 * Builds the main window's form on a bare window, without running the application around it, and
 * checks what setupUi and retranslateUi leave behind. Tests read the result as a text dump held
 * against a golden file, as exact counts, or as tables of expected values, so a deliberate change
 * to the form usually means updating numbers here as well. Each test sets up its own form and
 * shares no widgets with the others. Tests that look at positions or pixels show the window and
 * run the event loop first, because layouts settle only then.
 */
#include "formkit.h"

#include "app/core/statictables.h"
#include "ui/canvas/editwindow.h"
#include "ui/widgets/qdynamiccombobox.h"

#include "ui_mainwindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDockWidget>
#include <QFile>
#include <QHBoxLayout>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSet>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <QToolBar>
#include <QTranslator>

#include <gtest/gtest.h>

namespace {

// Gives null when no direct child carries the name. Callers that use the result at once therefore
// rely on the action being there.
QAction *actionNamed(QMainWindow &w, const char *name)
{
    return w.findChild<QAction *>(QLatin1String(name), Qt::FindDirectChildrenOnly);
}

// The named actions that the window itself owns, which the counting tests treat as the form's full
// set of commands.
QList<QAction *> formActions(QMainWindow &w)
{
    // A recursive search would also bring in actions that Qt makes inside child widgets, such as
    // the show and hide actions of docks and tool bars.
    QList<QAction *> list = w.findChildren<QAction *>(Qt::FindDirectChildrenOnly);
    list.removeIf([](QAction *a) { return a->objectName().isEmpty(); });
    return list;
}

// Lists a menu or menu bar in display order. A submenu appears under the menu's own name, since
// the action that opens it is a separate object, and a separator becomes "-", so a neighbourhood
// can be checked as {"actionCheck_for_Updates", "-", "actionEnable_Debug_Log"}.
QStringList entryNames(QWidget *menuOrBar)
{
    QStringList names;
    for (QAction *a : menuOrBar->actions()) {
        if (a->isSeparator())
            names << QStringLiteral("-");
        else if (QMenu *m = a->menu<QMenu *>())
            names << m->objectName();
        else
            names << a->objectName();
    }
    return names;
}

} // namespace

// The golden file was read against the form's tables once; any change to the
// form shows up here first.
TEST(MainWindowForm, MatchesTheReviewedDump)
{
    // The same lookup goes into dumpForm, so clashes in it are reported before any difference
    // between the dumps.
    IconFiles icons;
    EXPECT_TRUE(icons.clashes.isEmpty()) << icons.clashes.join(", ").toStdString();
    BuiltForm form;
    const QString dump = dumpForm(form.window, icons);
    QFile golden(QStringLiteral(VT_TEST_DATA_DIR "/mainwindow/form_dump.txt"));
    // Setting the variable, even to nothing, overwrites the golden file and ends the test without
    // comparing. A second run without it is needed to check anything.
    if (qEnvironmentVariableIsSet("VT_WRITE_FORM_DUMP")) {
        ASSERT_TRUE(golden.open(QIODevice::WriteOnly));
        golden.write(dump.toUtf8());
        return;
    }
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly));
    const QStringList expected = QString::fromUtf8(golden.readAll()).split(QLatin1Char('\n'));
    const QStringList actual = dump.split(QLatin1Char('\n'));
    // Runs to the end of the longer text, and value() gives an empty string past the end of the
    // shorter one. The assertion stops at the first difference because one inserted line would
    // shift every line after it.
    for (int i = 0; i < std::max(expected.size(), actual.size()); ++i) {
        const QString e = expected.value(i);
        const QString a = actual.value(i);
        ASSERT_EQ(a.toStdString(), e.toStdString()) << "line " << i + 1;
    }
}

// Every icon of the form is a picture. A stand-in is a few flat colours (a
// rim, a fill and a dot code; blank.png, wanted where the form keeps
// captions aligned, is nothing at all), where a drawing's smoothed edges
// give it many shades.
TEST(MainWindowForm, EveryIconIsDrawn)
{
    const auto standIn = [](const QImage &image) {
        const QImage i = image.convertToFormat(QImage::Format_ARGB32);
        QSet<QRgb> colours;
        for (int y = 0; y < i.height(); ++y)
            for (int x = 0; x < i.width(); ++x)
                if (qAlpha(i.pixel(x, y)) != 0)
                    colours.insert(i.pixel(x, y));
        return colours.size() < 8;
    };
    // The yardstick, on a stand-in's make-up and on the same with a smoothed edge.
    QImage square(32, 32, QImage::Format_ARGB32);
    // The fill is needed because a new QImage holds undefined pixels, which would add stray
    // colours to the count.
    square.fill(Qt::transparent);
    for (int y = 3; y < 29; ++y)
        for (int x = 3; x < 29; ++x)
            square.setPixel(x, y, x == 3 || y == 3 || x == 28 || y == 28 ? qRgb(93, 42, 74) : qRgb(216, 97, 173));
    // Rim, fill and this dot make three colours, below the limit of 8.
    square.setPixel(8, 8, qRgb(255, 255, 255));
    EXPECT_TRUE(standIn(square));
    // Adds 26 pixels under the square, each with a different alpha and none of them zero. With the
    // three colours already there that makes 29, well past the limit.
    for (int x = 3; x < 29; ++x)
        square.setPixel(x, 29, qRgba(93, 42, 74, 10 * x));
    EXPECT_FALSE(standIn(square));

    IconFiles icons;
    BuiltForm form;
    QList<QPair<QString, QIcon>> named;
    for (QAction *a : formActions(form.window))
        named.append({a->objectName(), a->icon()});
    // Names starting with qt_ belong to buttons Qt creates for itself, such as the close button of
    // a dock. Their pictures come from the style, not from the form.
    for (QAbstractButton *b : form.window.findChildren<QAbstractButton *>())
        if (!b->objectName().isEmpty() && !b->objectName().startsWith(QLatin1String("qt_")))
            named.append({b->objectName(), b->icon()});
    // Counts icon states rather than icons, so a button with an Off and an On picture adds two.
    // The minimum at the end keeps the test from passing when the loop has skipped nearly
    // everything.
    int checked = 0;
    for (const auto &[name, icon] : named) {
        for (QIcon::State state : {QIcon::Off, QIcon::On}) {
            const QString file = icons.fileOf(icon, state);
            if (file.isEmpty() || file == QLatin1String("blank.png"))
                continue;
            ++checked;
            EXPECT_NE(file, QStringLiteral("?")) << name.toStdString();
            const QSize size = icon.availableSizes(QIcon::Normal, state).first();
            EXPECT_GE(size.width(), 24) << name.toStdString() << " " << file.toStdString();
            EXPECT_FALSE(standIn(icon.pixmap(size, QIcon::Normal, state).toImage()))
                << name.toStdString() << " shows the stand-in square " << file.toStdString();
        }
    }
    // The form sets well over a hundred icons besides blank.png.
    EXPECT_GT(checked, 150);
}

TEST(MainWindowForm, HoldsItsActionsAndMenusOncePerName)
{
    BuiltForm form;
    const QList<QAction *> actions = formActions(form.window);
    EXPECT_EQ(actions.size(), 308);
    QSet<QString> names;
    for (QAction *a : actions)
        names.insert(a->objectName());
    // As many distinct names as actions means that no name is used twice.
    EXPECT_EQ(names.size(), 308);
    EXPECT_EQ(form.window.findChildren<QMenu *>().size(), 27);
    EXPECT_EQ(entryNames(form.ui->menuBar),
              (QStringList{"menu_File", "menuEdit", "menuTools", "menuAlignArrange", "menuLaser_Tools", "menuWindow",
                           "menuFaelite2", "menuFaelite_Pro", "menuLanguage", "menuOrvix", "menuProfiles",
                           "menuHelp"}));

    // An action in several menus is one command: one object, one state.
    struct Shared
    {
        const char *action;
        QList<QMenu *> menus;
    };
    const Shared shared[] = {
        {"actionCamera_Calibrate", {form.ui->menuLaser_Tools, form.ui->menuSetup}},
        {"actionCamera_Calibrate_Alignment",
         {form.ui->menuLaser_Tools, form.ui->menuSetup, form.ui->menuSetupFaelitePro}},
        {"actionCalibrate_Your_Faelite2", {form.ui->menuSetup, form.ui->menuSetupFaelitePro}},
        {"actionEdit_Calibration_Value", {form.ui->menuSetup, form.ui->menuSetupFaelitePro}},
        {"actionUpload_new_Firmware", {form.ui->menuUpdate, form.ui->menuFaelite_Pro}},
    };
    // The menus are searched by pointer, so a second action with the same name would not be
    // accepted. Disabling the one object and reading the state back through each menu shows that
    // they all follow it.
    for (const Shared &s : shared) {
        QAction *action = actionNamed(form.window, s.action);
        ASSERT_NE(action, nullptr) << s.action;
        for (QMenu *m : s.menus)
            EXPECT_TRUE(m->actions().contains(action)) << s.action << " in " << m->objectName().toStdString();
        action->setEnabled(false);
        for (QMenu *m : s.menus)
            EXPECT_FALSE(m->actions().at(m->actions().indexOf(action))->isEnabled());
    }

    // The edges of the menus that the main window fills at run time.
    EXPECT_TRUE(form.ui->menuLanguage->actions().isEmpty());
    // Entries added at run time join this one, while the language menu above starts with nothing
    // and the window menu below ends in a separator ready for what follows.
    EXPECT_EQ(entryNames(form.ui->menuProfiles), QStringList{"actionProfile_Manager"});
    EXPECT_EQ(entryNames(form.ui->menuWindow).last(), "-");
    const QStringList help = entryNames(form.ui->menuHelp);
    // Found by name, so entries may be added higher up in the menu without breaking the check.
    const auto updates = help.indexOf("actionCheck_for_Updates");
    EXPECT_EQ(help.mid(updates, 3), (QStringList{"actionCheck_for_Updates", "-", "actionEnable_Debug_Log"}));
    EXPECT_EQ(form.ui->menuBar->geometry(), QRect(0, 0, 1722, 22));
}

TEST(MainWindowForm, EveryShortcutParsesToItsOwnKey)
{
    BuiltForm form;
    QMap<QKeySequence, QString> seen;
    for (QAction *a : formActions(form.window)) {
        // Actions without a shortcut are skipped, so one whose key got lost would pass unseen
        // here. The total after the loop catches that.
        const QKeySequence key = a->shortcut();
        if (key.isEmpty())
            continue;
        // A sequence may hold up to four key presses in a row. A misread comma in the text would
        // show as a count above 1.
        EXPECT_EQ(key.count(), 1) << a->objectName().toStdString();
        EXPECT_NE(key[0].key(), Qt::Key_unknown) << a->objectName().toStdString();
        // Qt reports a key shared by two enabled actions as ambiguous and triggers neither, so
        // both commands would lose their shortcut.
        EXPECT_FALSE(seen.contains(key)) << a->objectName().toStdString() << " and "
                                         << seen.value(key).toStdString();
        seen.insert(key, a->objectName());
    }
    EXPECT_EQ(seen.size(), 95);

    // The texts a parser is most likely to miss, against the keys they name.
    struct Case
    {
        const char *action;
        QKeyCombination key;
    };
    // Plus is the awkward one, since the same sign joins the parts of a shortcut text. The rest
    // are symbols, named keys and chords with up to four modifiers or keys held together.
    const Case cases[] = {
        {"actionTest_Fire_Faelite", Qt::CTRL | Qt::SHIFT | Qt::Key_Backslash},
        {"actionEditNodes", Qt::CTRL | Qt::Key_QuoteLeft},
        {"actionUnion", Qt::ALT | Qt::Key_Plus},
        {"actionSubtract", Qt::ALT | Qt::Key_Minus},
        {"actionIntersection", Qt::ALT | Qt::Key_Asterisk},
        {"actionStop_Laser", Qt::CTRL | Qt::Key_Cancel},
        {"actionPause_Laser", QKeyCombination(Qt::Key_Pause)},
        {"actionPush_forward_in_draw_order", QKeyCombination(Qt::Key_PageUp)},
        {"actionPush_backward_in_draw_order", QKeyCombination(Qt::Key_PageDown)},
        {"actionDock_Left", Qt::META | Qt::CTRL | Qt::SHIFT | Qt::Key_A},
        {"actionDock_Right", Qt::META | Qt::CTRL | Qt::SHIFT | Qt::Key_D},
        {"actionDock_Up", Qt::META | Qt::CTRL | Qt::SHIFT | Qt::Key_W},
        {"actionDock_Down", Qt::META | Qt::CTRL | Qt::SHIFT | Qt::Key_S},
        {"actionZoom_In", Qt::CTRL | Qt::Key_Equal},
        {"actionInspect_Project_Shapes", Qt::CTRL | Qt::ALT | Qt::SHIFT | Qt::Key_I},
    };
    for (const Case &c : cases)
        EXPECT_EQ(actionNamed(form.window, c.action)->shortcut(), QKeySequence(c.key)) << c.action;
}

TEST(MainWindowForm, StartStatesOfActionsAndWidgets)
{
    BuiltForm form;
    for (const char *name : {"actionCut", "actionCopy", "actionPaste", "actionExport"})
        EXPECT_FALSE(actionNamed(form.window, name)->isEnabled()) << name;
    int disabled = 0;
    int checked = 0;
    for (QAction *a : formActions(form.window)) {
        // A bool adds 0 or 1, so both totals cover every named action.
        disabled += !a->isEnabled();
        checked += a->isChecked();
    }
    // Together with the four names checked above, a total of 4 proves that no other action starts
    // disabled. The single checked action is pinned down the same way by Lock Aspect.
    EXPECT_EQ(disabled, 4);
    EXPECT_EQ(checked, 1);
    EXPECT_TRUE(form.ui->actionLock_Aspect->isChecked());

    // An index of -1 means no entry is selected yet.
    EXPECT_EQ(form.ui->cbCutOrigin->currentIndex(), -1);
    EXPECT_EQ(form.ui->stackCutInfo->currentIndex(), 0);
    EXPECT_EQ(form.ui->stackCutInfo->currentWidget(), form.ui->gbCutInfoBox);
    EXPECT_FALSE(form.ui->cbSelectionOrigin->isEnabled());
    // Two buttons share one caption, so only the tooltip tells the user which is which.
    EXPECT_EQ(form.ui->pbFrame->text(), form.ui->pbOFrame->text());
    EXPECT_EQ(form.ui->pbFrame->text(), "Frame");
    EXPECT_NE(form.ui->pbFrame->toolTip(), form.ui->pbOFrame->toolTip());

    // The canvas: white base and window in every colour group.
    const QPalette palette = form.ui->ewEdit->palette();
    // A colour can be set for one group alone, in which case the canvas would change its look when
    // the window loses focus or is disabled.
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        EXPECT_EQ(palette.color(g, QPalette::Base), QColor(255, 255, 255, 255)) << int(g);
        EXPECT_EQ(palette.color(g, QPalette::Window), QColor(255, 255, 255, 255)) << int(g);
    }
}

// setupUi fills in the object name only when it is empty, so a name given beforehand survives.
TEST(MainWindowForm, KeepsAnObjectNameTheWindowAlreadyHas)
{
    QMainWindow named;
    named.setObjectName("AlreadyNamed");
    Ui::MainWindow ui;
    ui.setupUi(&named);
    EXPECT_EQ(named.objectName(), "AlreadyNamed");
    QMainWindow unnamed;
    // A second Ui object, because another setupUi call on the first would redirect all its
    // pointers to the new window's widgets.
    Ui::MainWindow ui2;
    ui2.setupUi(&unnamed);
    EXPECT_EQ(unnamed.objectName(), "MainWindow");
}

TEST(MainWindowForm, ToolBarRowsAreasAndDockPlaces)
{
    BuiltForm form;
    QMainWindow &w = form.window;
    // Tool bars and docks get their real places only once the window is shown and its layout has
    // run.
    w.show();
    QApplication::processEvents();
    const Ui::MainWindow &ui = *form.ui;
    // The second row starts at Numeric Edits though the first has room.
    EXPECT_TRUE(w.toolBarBreak(ui.tbNumericEdits));
    // Bars with the same y share a row, so the first row is measured against the main bar and the
    // second against Numeric Edits.
    EXPECT_GT(ui.tbNumericEdits->y(), ui.tbMain->y());
    for (QToolBar *t : {ui.tbArrangement, ui.tbArrangeLong})
        EXPECT_EQ(t->y(), ui.tbMain->y()) << t->objectName().toStdString();
    for (QToolBar *t : {ui.tbText, ui.tbModes, ui.tbDocking})
        EXPECT_EQ(t->y(), ui.tbNumericEdits->y()) << t->objectName().toStdString();
    EXPECT_LT(ui.tbNumericEdits->x(), ui.tbText->x());
    EXPECT_EQ(w.toolBarArea(ui.tbCutPalette), Qt::BottomToolBarArea);

    // Docking bars take only the top and the bottom.
    for (Qt::ToolBarArea a : {Qt::LeftToolBarArea, Qt::RightToolBarArea})
        EXPECT_FALSE(ui.tbDocking->isAreaAllowed(a));
    for (Qt::ToolBarArea a : {Qt::TopToolBarArea, Qt::BottomToolBarArea})
        EXPECT_TRUE(ui.tbDocking->isAreaAllowed(a));

    EXPECT_EQ(w.dockWidgetArea(ui.dwCuts), Qt::RightDockWidgetArea);
    EXPECT_EQ(w.dockWidgetArea(ui.dwLaser), Qt::RightDockWidgetArea);
    // bottom() is the last row inside the rectangle, so this holds for docks that touch. With the
    // equal x below it means one above the other: tabbed docks would share a top, and docks side
    // by side would differ in x.
    EXPECT_GE(ui.dwLaser->geometry().top(), ui.dwCuts->geometry().bottom());
    EXPECT_EQ(ui.dwLaser->x(), ui.dwCuts->x());
}

TEST(MainWindowForm, JobButtonsStayAtMostSixtyHighInATallDock)
{
    BuiltForm form;
    QDockWidget *dock = form.ui->dwLaser;
    // A floating dock can be given any height, while a docked one is held to the height of the
    // window.
    dock->setFloating(true);
    dock->resize(420, 1400);
    dock->show();
    QApplication::processEvents();
    const Ui::MainWindow &ui = *form.ui;
    // The lower edge of the lowest button. The buttons may sit in different parents, so each edge
    // is mapped into the dock's contents before they are compared.
    int lowest = 0;
    for (QPushButton *b : {ui.pbPause, ui.pbStop, ui.pbStart, ui.pbSendFile, ui.pbHomeAlternate, ui.pbFrame,
                           ui.pbOFrame, ui.pbSaveToUFile, ui.pbRunFile}) {
        EXPECT_LE(b->height(), 60) << b->objectName().toStdString();
        lowest = std::max(lowest, b->mapTo(ui.dockWidgetContents_2, QPoint(0, b->height())).y());
    }
    // The spacer at the bottom took the height, not the controls.
    const int devicesBottom = ui.pbDevices->mapTo(ui.dockWidgetContents_2, QPoint(0, ui.pbDevices->height())).y();
    // Were the extra height shared among the controls, the last row would be pushed into the lower
    // half of the 1400 high dock.
    EXPECT_LT(devicesBottom, ui.dockWidgetContents_2->height() / 2);
    EXPECT_LT(lowest, devicesBottom);
}

TEST(MainWindowForm, ShowLastPositionToggles)
{
    BuiltForm form;
    QPushButton *button = form.ui->pbShowLaserPos;
    // clicked carries the state after the click, so the two signals should bring true and then
    // false.
    QSignalSpy clicked(button, &QAbstractButton::clicked);
    form.window.show();
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_TRUE(button->isChecked());
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_FALSE(button->isChecked());
    // Asserted rather than expected, because the lines below index into the recorded signals.
    ASSERT_EQ(clicked.size(), 2);
    EXPECT_TRUE(clicked.at(0).at(0).toBool());
    EXPECT_FALSE(clicked.at(1).at(0).toBool());
}

TEST(MainWindowForm, TabOrderRunsThroughBothDocks)
{
    BuiltForm form;
    const QStringList chain = {
        "pbPause", "pbStop", "pbStart", "pbSendFile", "pbHomeAlternate", "pbFrame", "pbOFrame", "pbSaveToUFile",
        "pbRunFile", "pbHome", "pbGotoUserOrigin", "cbCutOrigin", "owJobOrigin", "cbRotaryEnabled", "pbFocus",
        "cbCylCorEnabled", "cbCutSelected", "cbSelectionOrigin", "pbShowLaserPos", "pbOptimizationSettings",
        "pbDevices", "cbSerialPort", "cbDeviceList", "pbRescan", "tvCutSettings", "pbDecPriority",
        "pbIncPriority", "pbDeleteLayer", "pbCopyCut", "pbPasteCut", "rbLaser1", "rbLaser2", "cbLaserEnabled",
        "sbSpeed", "sbNumberOfPasses", "sbMaxPower", "sbInterval", "sbMinPower", "sbSupportHeight",
        "sbMaterialHeight", "sbQPulseWidth", "sbFrequency", "pbUnlinkLayer"};
    // The listed widgets in the order focus reaches them (their inner parts,
    // the spin boxes' line edits and the chooser's buttons, left out).
    QStringList seen;
    QWidget *w = form.window.findChild<QWidget *>("pbPause");
    // The focus chain is a ring without an end. The limit of 2000 steps stops the walk if a listed
    // widget is missing, and the list then comes out shorter than expected.
    for (int i = 0; i < 2000 && seen.size() < chain.size(); ++i, w = w->nextInFocusChain()) {
        if (chain.contains(w->objectName()) && !seen.contains(w->objectName()))
            seen << w->objectName();
    }
    // Comparing the whole lists catches both a missing widget and two that have changed places.
    EXPECT_EQ(seen, chain);
}

TEST(MainWindowForm, NumberFieldsStartInTheirRanges)
{
    BuiltForm form;
    struct Case
    {
        const char *name;
        int decimals;
        double minimum, maximum, step, value;
    };
    // Whole numbers and 2.5 are exact in a double and fit the decimals of their fields, so plain
    // equality is enough.
    const Case cases[] = {
        {"sbSpeed", 1, 0, 2000, 5, 0},          {"sbMaxPower", 2, 0, 100, 2.5, 0},
        {"sbMinPower", 2, 0, 100, 2.5, 0},      {"sbSupportHeight", 1, 0, 50, 1, 10},
        {"sbMaterialHeight", 1, 0, 300, 1, 0},  {"sbQPulseWidth", 1, 1, 10000, 1, 10},
        {"sbFrequency", 1, 0, 300, 1, 0},
    };
    for (const Case &c : cases) {
        // The search is by type as well as name, so a field turned into a whole-number spin box
        // gives null here.
        auto *box = form.window.findChild<QDoubleSpinBox *>(c.name);
        ASSERT_NE(box, nullptr) << c.name;
        EXPECT_EQ(box->decimals(), c.decimals) << c.name;
        EXPECT_EQ(box->minimum(), c.minimum) << c.name;
        EXPECT_EQ(box->maximum(), c.maximum) << c.name;
        EXPECT_EQ(box->singleStep(), c.step) << c.name;
        EXPECT_EQ(box->value(), c.value) << c.name;
    }
    // Passes and the Q-pulse width never go below 1, typed or stepped.
    QSpinBox *passes = form.ui->sbNumberOfPasses;
    EXPECT_EQ(passes->value(), 1);
    // setValue clamps to the range instead of refusing: 0 becomes 1 here, and 0.2 becomes 1.0 for
    // the pulse width below.
    passes->setValue(0);
    EXPECT_EQ(passes->value(), 1);
    passes->stepDown();
    EXPECT_EQ(passes->value(), 1);
    QDoubleSpinBox *pulse = form.ui->sbQPulseWidth;
    pulse->setValue(0.2);
    EXPECT_EQ(pulse->value(), 1.0);
    EXPECT_EQ(form.ui->sbInterval->focusPolicy(), Qt::WheelFocus);
}

// The switch images stand in for the indicator in each of its four states.
TEST(MainWindowForm, SwitchBoxesDrawTheSwitchImages)
{
    BuiltForm form;
    // The rules on the box itself must appear word for word in the base style sheet, so the two
    // cannot drift apart.
    EXPECT_TRUE(mainWindowBaseStyleSheet().contains(form.ui->cbLaserEnabled->styleSheet()));
    form.window.show();
    QApplication::processEvents();
    struct Case
    {
        bool checked;
        bool enabled;
        const char *image;
    };
    const Case cases[] = {{true, true, "switch-on-128-g.png"},
                          {false, true, "switch-off-128-r.png"},
                          {true, false, "switch-on-128-disabled.png"},
                          {false, false, "switch-off-128-disabled.png"}};
    for (QCheckBox *box : {form.ui->cbLaserEnabled, form.ui->cbRotaryEnabled}) {
        for (const Case &c : cases) {
            box->setChecked(c.checked);
            box->setEnabled(c.enabled);
            const QRect indicator = checkBoxIndicator(box);
            // The reference is scaled to 16 by 16 and compared pixel for pixel, so any other
            // indicator size would make the comparison meaningless.
            ASSERT_EQ(indicator.size(), QSize(16, 16)) << box->objectName().toStdString();
            // Indicator coordinates are used directly as image coordinates, which holds at a
            // device pixel ratio of 1.
            const QImage shot = box->grab().toImage().convertToFormat(QImage::Format_ARGB32);
            const QImage reference = QImage(QStringLiteral(":/res/icons/") + c.image)
                                         .scaled(16, 16, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                         .convertToFormat(QImage::Format_ARGB32);
            // Compared where the switch is opaque; scaling may differ by a
            // few levels at the edges.
            int compared = 0;
            int off = 0;
            for (int y = 0; y < 16; ++y) {
                for (int x = 0; x < 16; ++x) {
                    const QColor want = reference.pixelColor(x, y);
                    // Where the switch is partly transparent the shot shows a mix with the
                    // background, which the reference does not contain.
                    if (want.alpha() < 250)
                        continue;
                    const QColor got = shot.pixelColor(indicator.topLeft() + QPoint(x, y));
                    ++compared;
                    // The largest difference in any one channel decides: a red of 230 where 200 is
                    // wanted is 30 away and counts as off, while 220 is 20 away and passes.
                    const int d = std::max({std::abs(got.red() - want.red()), std::abs(got.green() - want.green()),
                                            std::abs(got.blue() - want.blue())});
                    off += d > 24;
                }
            }
            // Of 256 pixels more than 60 must be opaque, or a nearly empty picture would match
            // anything.
            EXPECT_GT(compared, 60) << c.image;
            // Up to a tenth may be off, rounded down: 185 compared pixels allow 18.
            EXPECT_LE(off, compared / 10) << box->objectName().toStdString() << " " << c.image;
        }
    }
}

// A language change reaches the keys, captions and tips again, and leaves
// the two placeholder button texts alone.
TEST(MainWindowForm, RetranslationChangesKeysCaptionsAndTips)
{
    BuiltForm form;
    Ui::MainWindow &ui = *form.ui;
    QTranslator translator;
    ASSERT_TRUE(translator.load(QStringLiteral(VT_FORM_TEST_QM)));
    QCoreApplication::installTranslator(&translator);
    ui.retranslateUi(&form.window);
    // Translators apply to the whole application, so this one is taken out at once. The texts
    // already set on the form stay until the next retranslateUi, which is why the checks below
    // still see them.
    QCoreApplication::removeTranslator(&translator);
    EXPECT_EQ(ui.action_New->shortcut(), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_F9));
    EXPECT_EQ(ui.action_New->text(), "&Neu");
    EXPECT_EQ(ui.action_New->toolTip(), "Neu (Strg/⌘ + Alt + F9)");
    EXPECT_EQ(ui.actionPaste_in_place->statusTip(), "Fügt die Zwischenablage an derselben Stelle ein.");
    EXPECT_EQ(ui.dwLaser->windowTitle(), "Lasersteuerung");
    EXPECT_EQ(ui.pbSaveToUFile->text(), "Save cut file");
    EXPECT_EQ(ui.pbRunFile->text(), "Run cut file");

    // With no translator installed the source texts come back, which shows that nothing from the
    // first language sticks.
    ui.retranslateUi(&form.window);
    EXPECT_EQ(ui.action_New->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_N));
    EXPECT_EQ(ui.action_New->text(), "&New");
    EXPECT_EQ(ui.dwLaser->windowTitle(), "Laser");
}
