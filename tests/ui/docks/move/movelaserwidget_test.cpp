// The Move panel on the machine-control service over the recording
// protocol: units both ways, the tool-settings exchange, the jog buttons,
// the position read-out, go-to and saved positions, and the test fire.

#include "ui/docks/move/movelaserwidget.h"

#include "tests/support/workspaceguard.h"
#include "tests/ui/machine/machinecontrolrig.h"
#include "ui/dialogs/dialogfactory.h"
#include "ui/dialogs/job/storedcoordinateseditor.h"
#include "ui/docks/move/movelaserdock.h"

#include "app/core/mainwindowobject.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>

#include <memory>

namespace {

class MovePanel : public MachineControlTest
{
protected:
    void SetUp() override
    {
        MachineControlTest::SetUp();
        AppState &s = appState();
        controlBefore = s.machineControl;
        windowBefore = mainWindowObject();
        // The jog buttons follow the protocol only once a window exists.
        setMainWindowObject(&windowStandIn);
        s.workspace.setBedSize(Point2(600.0f, 400.0f));
        s.uiUnits.setMode(0);
        makePanel();
    }
    void TearDown() override
    {
        panel.reset();
        AppState &s = appState();
        s.machineControl = controlBefore;
        s.uiUnits.setMode(0);
        setMainWindowObject(windowBefore);
        QLocale::setDefault(QLocale::c());
        MachineControlTest::TearDown();
    }
    // A panel wired as the window wires it, after the service exists.
    void makePanel()
    {
        panel.reset();
        appState().machineControl = service.get();
        panel = std::make_unique<MoveLaserWidget>();
        panel->connectMachineControl();
        panel->show();
        protocol->take();
    }
    // What the window does with a settings change: every panel hears of it.
    static void announce(void *sender) { appState().toolModel.refreshControlWidgets(sender); }
    void setUnits(int mode)
    {
        appState().uiUnits.setMode(mode);
        panel->updateUnits();
    }

    QObject windowStandIn;
    ScopedWorkspace workspace;
    std::unique_ptr<MoveLaserWidget> panel;

private:
    Core_MachineControl *controlBefore = nullptr;
    QObject *windowBefore = nullptr;
};

} // namespace

// The jog boxes in each unit set: decimals, the mm/min step of 50, and a
// typed value stored in millimetres; re-ranging writes nothing back.
TEST_F(MovePanel, TheJogBoxesShowAndStoreThroughTheUnits)
{
    const struct
    {
        int mode;
        int lengthDecimals, speedDecimals;
        double shownDistance; // the 10 mm jog distance
    } rows[] = {
        {0, 2, 1, 10.0},
        {1, 2, 0, 10.0},
        {2, 4, 3, 0.3937},
        {3, 4, 1, 0.3937},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.mode);
        setUnits(r.mode);
        EXPECT_EQ(panel->sbJogDistance->decimals(), r.lengthDecimals);
        EXPECT_EQ(panel->sbJogZDistance->decimals(), r.lengthDecimals);
        EXPECT_EQ(panel->sbJogSpeed->decimals(), r.speedDecimals);
        EXPECT_EQ(panel->sbJogZSpeed->decimals(), r.speedDecimals);
        EXPECT_NEAR(panel->sbJogDistance->value(), r.shownDistance, 1e-4);
        EXPECT_EQ(panel->lbDistUnit->text(), appState().uiUnits.lengthAbbrev);
        EXPECT_EQ(panel->lbSpeedUnit->text(), appState().uiUnits.speedShortAbbrev);
    }

    // mm/min: 25 mm/s shows as 1500 and one step up is 1550.
    setUnits(1);
    EXPECT_EQ(panel->sbJogSpeed->value(), 1500.0);
    panel->sbJogSpeed->stepUp();
    EXPECT_EQ(panel->sbJogSpeed->text(), "1550");
    EXPECT_NEAR(panel->sbJogSpeed->value(), 1550.0, 0.01);
    EXPECT_NEAR(settings().effectiveJogSpeed(), 1550.0f / 60.0f, 1e-3f);

    // Inches: a typed 1 is 25.4 mm.
    setUnits(2);
    panel->sbJogDistance->setValue(1.0);
    EXPECT_NEAR(settings().jogDistance(), 25.4f, 1e-4f);

    // Values the boxes cannot show exactly stay as they are.
    settings().setJogDistance(10.123456f, nullptr);
    settings().setJogSpeed(10.0123f, nullptr);
    settings().setJogZDistance(3.33333f, nullptr);
    for (int mode : {0, 1, 3, 0}) {
        setUnits(mode);
        EXPECT_EQ(settings().jogDistance(), 10.123456f);
        EXPECT_EQ(settings().effectiveJogSpeed(), 10.0123f);
        EXPECT_EQ(settings().jogZDistance(), 3.33333f);
    }
}

// Another sender's change fills the boxes; the panel's own leaves them, and
// both re-evaluate the jog buttons and keep the jog settings on the device.
TEST_F(MovePanel, ASettingsChangeFromThePanelItselfLeavesItsBoxes)
{
    settings().setJogDistance(42.0f, nullptr);
    settings().setJogZSpeed(7.5f, nullptr);
    settings().mergeGotoPosition(ToolPosition(120.0f, 80.0f), nullptr);
    announce(service.get());
    EXPECT_EQ(panel->sbJogDistance->value(), 42.0);
    EXPECT_EQ(panel->sbJogZSpeed->value(), 7.5);
    EXPECT_EQ(panel->sbXCoord->value(), 120.0);
    EXPECT_EQ(panel->sbYCoord->value(), 80.0);
    EXPECT_EQ(device->jogDistance, 42.0f);

    settings().setJogDistance(55.0f, panel.get());
    protocol->canJogZ = false;
    announce(panel.get());
    EXPECT_EQ(panel->sbJogDistance->value(), 42.0);
    EXPECT_FALSE(panel->pbJogZPos->isEnabled());
    EXPECT_EQ(device->jogDistance, 55.0f);
}

// Continuous jogging disables the distance boxes and lets the continuous
// capabilities decide; unchecked, the step capabilities decide again.
TEST_F(MovePanel, TheJogButtonsFollowTheContinuousOrStepCapabilities)
{
    protocol->continuousXY = true;
    protocol->continuousZ = false;
    protocol->continuousA = true;
    protocol->canJogZ = true;
    protocol->canJogA = false;
    const auto state = [&] {
        return QList<bool>{panel->pbJogXPos->isEnabled(),    panel->pbJogYNeg->isEnabled(),
                           panel->pbJogZPos->isEnabled(),    panel->pbJogANeg->isEnabled(),
                           panel->sbJogDistance->isEnabled(), panel->sbJogZDistance->isEnabled()};
    };
    panel->cbJogContinuous->click();
    ASSERT_TRUE(settings().jogContinuous());
    announce(panel.get());
    EXPECT_EQ(state(), (QList<bool>{true, true, false, true, false, false}));
    panel->cbJogContinuous->click();
    ASSERT_FALSE(settings().jogContinuous());
    announce(panel.get());
    EXPECT_EQ(state(), (QList<bool>{true, true, true, false, true, true}));
    // Neither X nor Y jogs: the X/Y buttons and both distances go.
    protocol->canJogX = false;
    announce(panel.get());
    EXPECT_EQ(state(), (QList<bool>{false, false, true, false, false, false}));
}

// Get Position with Y unknown: X is read back into the go-to box, Y's box
// and label keep theirs, and the Z and U labels hide while unknown.
TEST_F(MovePanel, GetPositionTakesOnlyTheKnownAxes)
{
    panel->sbYCoord->setValue(33.0);
    panel->refreshPosition(); // (100, 100, 0, 0) as the rig places it
    ASSERT_EQ(panel->lblYPos->text(), "Y: 100.00");
    ToolPosition onlyX;
    onlyX.invalidate();
    onlyX.set(ToolPosition::X, 12.345f);
    toolState().forgetPositions(nullptr);
    toolState().setPosition(onlyX, Work, nullptr);
    QTest::mouseClick(panel->pbQueryPos, Qt::LeftButton);
    EXPECT_EQ(protocol->take(), QStringList{"position()"});
    EXPECT_EQ(panel->lblXPos->text(), "X: 12.345");
    EXPECT_EQ(panel->lblYPos->text(), "Y: 100.00");
    EXPECT_NEAR(panel->sbXCoord->value(), 12.35, 1e-9);
    EXPECT_EQ(panel->sbYCoord->value(), 33.0);
    EXPECT_TRUE(panel->lblZPos->isHidden());
    EXPECT_TRUE(panel->lblUPos->isHidden());
    EXPECT_NEAR(settings().gotoPosition().x(), 12.35f, 1e-4f);
}

// The labels by the default locale: fixed with 2 (mm) or 3 (inch)
// decimals on the timer, general with 6 digits after Get Position; U is
// never converted.
TEST_F(MovePanel, ThePositionLabelsFollowTheUnitsAndTheLocale)
{
    const struct
    {
        QLocale::Language language;
        int mode;
        bool queried;
        const char *x, *u;
    } rows[] = {
        {QLocale::English, 0, false, "X: 12.35", "U: 50.00"},
        {QLocale::English, 2, false, "X: 0.486", "U: 50.000"},
        {QLocale::English, 0, true, "X: 12.345", "U: 50"},
        {QLocale::German, 0, false, "X: 12,35", "U: 50,00"},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(std::string(r.x));
        QLocale::setDefault(QLocale(r.language));
        setUnits(r.mode);
        placeHead(12.345f, 20.0f, 1.0f, 50.0f);
        if (r.queried)
            QTest::mouseClick(panel->pbQueryPos, Qt::LeftButton);
        else
            panel->refreshPosition();
        EXPECT_EQ(panel->lblXPos->text(), r.x);
        EXPECT_EQ(panel->lblUPos->text(), r.u);
    }
}

// Go moves to the typed position at the jog speed; the go-to position is
// kept in machine coordinates (here 5, 5 from the work origin).
TEST_F(MovePanel, GoMovesToTheTypedPositionAndKeepsItInMachineCoordinates)
{
    placeHead(100, 100, 0, 0, 5, 5);
    panel->sbXCoord->setValue(40.0);
    panel->sbYCoord->setValue(30.0);
    QTest::mouseClick(panel->pbGoToPos, Qt::LeftButton);
    EXPECT_EQ(protocol->take(), QStringList{"JogXY(40, 30, 25, 0, 2)"});
    EXPECT_EQ(settings().gotoPosition().x(), 45.0f);
    EXPECT_EQ(settings().gotoPosition().y(), 35.0f);

    // Inches: the boxes are read through the length factor.
    setUnits(2);
    panel->sbXCoord->setValue(1.0);
    panel->sbYCoord->setValue(2.0);
    QTest::mouseClick(panel->pbGoToPos, Qt::LeftButton);
    const QStringList calls = protocol->take();
    ASSERT_EQ(calls.size(), 1);
    EXPECT_TRUE(calls[0].startsWith("JogXY(25.4, 50.8, 25, 0, 2")) << calls[0].toStdString();

    appState().device = nullptr;
    QTest::mouseClick(panel->pbGoToPos, Qt::LeftButton);
    EXPECT_TRUE(protocol->take().isEmpty());
    EXPECT_TRUE(log->lines().contains("GoToPosition aborted. No protocol or device definition."));
}

// A saved position beyond the 600 x 400 bed moves to its edge while the
// boxes show what was saved; one with Z moves in Z only where the machine
// has Z; an index past the list does nothing.
TEST_F(MovePanel, ASavedPositionIsClampedToTheBed)
{
    device->userCoords = {{QStringLiteral("far"), 700.0f, 900.0f, 0.0f, false},
                          {QStringLiteral("high"), 50.0f, 60.0f, 12.0f, true}};
    panel->reloadSavedPositions();
    ASSERT_EQ(panel->cbSavedPositions->count(), 2);
    EXPECT_EQ(panel->cbSavedPositions->itemText(1), "high {Z}");

    emit panel->cbSavedPositions->activated(0);
    EXPECT_EQ(protocol->take(), QStringList{"JogXY(600, 400, 25, 0, 2)"});
    EXPECT_EQ(panel->sbXCoord->value(), 700.0);
    EXPECT_EQ(panel->sbYCoord->value(), 900.0);
    EXPECT_EQ(settings().gotoPosition().x(), 600.0f);
    EXPECT_EQ(settings().gotoPosition().y(), 400.0f);
    EXPECT_TRUE(log->lines().contains("Coordinate selected: 700 900"));

    protocol->zAxis = false;
    emit panel->cbSavedPositions->activated(1);
    EXPECT_EQ(protocol->take(), QStringList{"JogXY(50, 60, 25, 0, 2)"});
    protocol->zAxis = true;
    emit panel->cbSavedPositions->activated(1);
    EXPECT_EQ(protocol->take(), (QStringList{"JogZ(12, 5, 0, 2)", "JogXY(50, 60, 25, 0, 2)"}));
    EXPECT_TRUE(log->lines().contains("Coordinate selected: 50 60 12"));

    // The tool's power rides along while the tool is on.
    settings().setToolOn(true, nullptr);
    settings().setToolPower(8.0f, nullptr);
    protocol->zAxis = false;
    emit panel->cbSavedPositions->activated(1);
    EXPECT_EQ(protocol->take(), QStringList{"JogXY(50, 60, 25, 8, 2)"});

    emit panel->cbSavedPositions->activated(2);
    appState().protocol = nullptr;
    emit panel->cbSavedPositions->activated(0);
    appState().protocol = protocol.get();
    EXPECT_TRUE(protocol->take().isEmpty());
}

// A reload keeps the entry chosen before by its name, with or without Z;
// a renamed or deleted one leaves the first; an empty list stays empty.
TEST_F(MovePanel, AReloadReselectsTheSavedPositionByName)
{
    const UserCoord a{QStringLiteral("A"), 1, 1, 0, false};
    const UserCoord b{QStringLiteral("B"), 2, 2, 0, false};
    const UserCoord c{QStringLiteral("C"), 3, 3, 0, false};
    device->userCoords = {a, b, c};
    panel->reloadSavedPositions();
    panel->cbSavedPositions->setCurrentIndex(1);

    UserCoord bWithZ = b;
    bWithZ.includeZ = true;
    device->userCoords = {c, a, bWithZ};
    panel->reloadSavedPositions();
    EXPECT_EQ(panel->cbSavedPositions->currentText(), "B {Z}");

    UserCoord renamed = bWithZ;
    renamed.name = QStringLiteral("b");
    device->userCoords = {c, renamed, a};
    panel->reloadSavedPositions();
    EXPECT_EQ(panel->cbSavedPositions->currentIndex(), 0);

    device->userCoords.clear();
    panel->reloadSavedPositions();
    EXPECT_EQ(panel->cbSavedPositions->count(), 0);
    EXPECT_EQ(panel->cbSavedPositions->currentIndex(), -1);
}

// Manage hands the editor the head position and Z only when the head has
// reported one; an accepted edit reloads the list.
TEST_F(MovePanel, ManageOpensTheSavedPositionsEditorOnTheHead)
{
    ScriptedDialogs dialogs;
    protocol->zAxis = true;
    placeHead(30, 40, 2, 0);
    dialogs.answer("StoredCoordinatesEditor", [&](QDialog &d) {
        auto &editor = static_cast<StoredCoordinatesEditor &>(d);
        editor.show();
        EXPECT_TRUE(editor.cbIncludeZ->isEnabledTo(editor.grpEditInfo));
        QTest::mouseClick(editor.pbAddNew, Qt::LeftButton);
        const UserCoord added = editor.coords().value(0);
        EXPECT_EQ(added.x, 30.0f);
        EXPECT_EQ(added.y, 40.0f);
        EXPECT_EQ(added.z, 2.0f);
        editor.buttonBox->button(QDialogButtonBox::Ok)->click();
        return int(QDialog::Accepted);
    });
    QTest::mouseClick(panel->pbManagePositions, Qt::LeftButton);
    EXPECT_EQ(dialogs.run(), QList<QByteArray>{"StoredCoordinatesEditor"});
    ASSERT_EQ(device->userCoords.size(), 1);
    EXPECT_EQ(panel->cbSavedPositions->count(), 1);

    // A Z the head has not reported is not offered.
    ToolPosition flat(30, 40);
    toolState().forgetPositions(nullptr);
    toolState().setPosition(flat, Work, nullptr);
    dialogs.answer("StoredCoordinatesEditor", [&](QDialog &d) {
        auto &editor = static_cast<StoredCoordinatesEditor &>(d);
        editor.show();
        EXPECT_FALSE(editor.cbIncludeZ->isEnabledTo(editor.grpEditInfo));
        return int(QDialog::Rejected);
    });
    QTest::mouseClick(panel->pbManagePositions, Qt::LeftButton);
    EXPECT_EQ(dialogs.run().size(), 2);
}

// The fire power: a change under 0.001 of the stored one stores nothing,
// setFirePower stores nothing, a real change is stored and restarts a
// running fire at the new power.
TEST_F(MovePanel, AFirePowerChangeIsStoredAndRestartsARunningFire)
{
    protocol->canFire = true;
    panel->setFirePower(4.0f);
    float stored = -1.0f;
    EXPECT_FALSE(device->getSettingFloat("LaserFire_Power", stored));

    device->setSettingFloat("LaserFire_Power", 5.0004f);
    panel->setFirePower(5.0f);
    emit panel->sbFirePower->editingFinished();
    ASSERT_TRUE(device->getSettingFloat("LaserFire_Power", stored));
    EXPECT_EQ(stored, 5.0004f);
    EXPECT_EQ(settings().toolPower(), 0.0f);

    QTest::mouseClick(panel->pbFire, Qt::LeftButton);
    EXPECT_TRUE(panel->pbFire->isChecked());
    EXPECT_EQ(protocol->take(), QStringList{"sendCommand(FIRE ON 5, no wait)"});
    panel->sbFirePower->setValue(7.5);
    EXPECT_EQ(protocol->take(), (QStringList{"sendCommand(FIRE OFF, wait)", "sendCommand(FIRE ON 7.5, no wait)"}));
    ASSERT_TRUE(device->getSettingFloat("LaserFire_Power", stored));
    EXPECT_EQ(stored, 7.5f);
    EXPECT_EQ(settings().toolPower(), 7.5f);
    EXPECT_TRUE(settings().toolOn());
}

// The fire button toggles from what the machine reports: checked while a
// fire runs, it goes off and on again; unchecked, it sends only the off of
// a fire that is on, never an on.
TEST_F(MovePanel, TheFireButtonNeverLightsTheLaserWhenUnchecked)
{
    protocol->canFire = true;
    device->setSettingFloat("LaserFire_Power", 3.0f);
    panel->setFirePower(3.0f);

    toolState().setLaserOn(true, nullptr); // a fire the machine runs already
    QTest::mouseClick(panel->pbFire, Qt::LeftButton);
    EXPECT_EQ(protocol->take(), (QStringList{"sendCommand(FIRE OFF, wait)", "sendCommand(FIRE ON 3, no wait)"}));
    QTest::mouseClick(panel->pbFire, Qt::LeftButton);
    EXPECT_FALSE(panel->pbFire->isChecked());
    EXPECT_EQ(protocol->take(), QStringList{"sendCommand(FIRE OFF, wait)"});
    EXPECT_FALSE(toolState().isLaserOn());
    EXPECT_FALSE(settings().toolOn());

    // The controller refuses the fire (busy): the button reads on, the
    // laser is off, and unchecking sends nothing.
    protocol->busy = true;
    QTest::mouseClick(panel->pbFire, Qt::LeftButton);
    EXPECT_TRUE(panel->pbFire->isChecked());
    EXPECT_FALSE(toolState().isLaserOn());
    protocol->busy = false;
    protocol->take();
    QTest::mouseClick(panel->pbFire, Qt::LeftButton);
    EXPECT_TRUE(protocol->take().isEmpty());
    EXPECT_FALSE(toolState().isLaserOn());

    // The service takes the tool off before a move or a job: the button
    // follows, so the next click fires again.
    QTest::mouseClick(panel->pbFire, Qt::LeftButton);
    ASSERT_TRUE(panel->pbFire->isChecked());
    settings().setToolOn(false, nullptr);
    panel->onToolSettingsChanged(nullptr);
    EXPECT_FALSE(panel->pbFire->isChecked());
}

// Each button reaches its service slot once: a jog step per axis, home,
// origin, finish, focus; the continuous box reaches the settings as the
// panel's change.
TEST_F(MovePanel, TheButtonsReachTheService)
{
    protocol->canJogA = true;
    protocol->userOriginAllowed = true;
    protocol->finishAllowed = true;
    const struct
    {
        QPushButton *MoveLaserWidget::*button;
        QStringList calls;
    } rows[] = {
        {&MoveLaserWidget::pbJogXPos, {"JogXY(10, 0, 25, 0, 0)"}},
        {&MoveLaserWidget::pbJogXNeg, {"JogXY(-10, 0, 25, 0, 0)"}},
        {&MoveLaserWidget::pbJogYPos, {"JogXY(0, 10, 25, 0, 0)"}},
        {&MoveLaserWidget::pbJogYNeg, {"JogXY(0, -10, 25, 0, 0)"}},
        {&MoveLaserWidget::pbJogZPos, {"JogZ(1, 5, 0, 0)"}},
        {&MoveLaserWidget::pbJogZNeg, {"JogZ(-1, 5, 0, 0)"}},
        {&MoveLaserWidget::pbJogAPos, {"JogA(10, 25, 0, 0)"}},
        {&MoveLaserWidget::pbJogANeg, {"JogA(-10, 25, 0, 0)"}},
        {&MoveLaserWidget::pbHomeXY, {"home(25)"}},
        {&MoveLaserWidget::pbSetOrigin, {"setUserOriginHere(2)"}},
        {&MoveLaserWidget::pbClearOrigin, {"clearUserOrigin()"}},
        {&MoveLaserWidget::pbSetFinishPos, {"setUserFinishHere()"}},
        {&MoveLaserWidget::pbFocusZ, {"focusZ(5)"}},
    };
    for (const auto &r : rows) {
        QPushButton *b = (*panel).*(r.button);
        SCOPED_TRACE(b->objectName().toStdString());
        QTest::mouseClick(b, Qt::LeftButton);
        EXPECT_EQ(protocol->take(), r.calls);
    }
    settings().setJogContinuous(false, nullptr);
    panel->cbJogContinuous->setChecked(true);
    EXPECT_TRUE(settings().jogContinuous());
}

// The dock and its texts as the user sees them.
TEST_F(MovePanel, TheDockAndItsForm)
{
    MoveLaserDock dock;
    EXPECT_EQ(dock.objectName(), "Move");
    EXPECT_EQ(dock.windowTitle(), "Move");
    EXPECT_EQ(dock.allowedAreas(), Qt::AllDockWidgetAreas);
    MoveLaserWidget *w = dock.moveWidget();
    EXPECT_EQ(w->minimumSize(), QSize(395, 270));
    EXPECT_EQ(w->pbSetOrigin->text(), "Set\nOrigin");
    EXPECT_EQ(w->pbJogYPos->toolTip(), "Move Y+ (Ctrl = small steps, Shift = big steps) ");
    EXPECT_EQ(w->sbFirePower->maximum(), 20.0);
    EXPECT_EQ(w->sbFirePower->singleStep(), 0.25);
    EXPECT_EQ(w->sbFirePower->suffix(), "%");
    EXPECT_TRUE(w->pbFire->isCheckable());
    EXPECT_EQ(w->sbXCoord->maximum(), 10000.0);
    w->setJogButtonSize(QSize(24, 24));
    EXPECT_EQ(w->pbHomeXY->minimumSize(), QSize(32, 30));
    EXPECT_EQ(w->pbHomeXY->maximumSize(), QSize(32, 30));
    EXPECT_EQ(w->pbJogANeg->iconSize(), QSize(24, 24));
    EXPECT_EQ(w->jogButtonSize(), QSize(24, 24));
}

// ---- live overrides ----

namespace {

struct Press
{
    QPushButton *MoveLaserWidget::*button;
    int times;
};

} // namespace

// Each press sends its step code first and then moves the count, clamped to
// 10-200 after the change, whatever the protocol answers.
TEST_F(MovePanel, OverridePressesSendTheirStepAndCountWithinTheLimits)
{
    using W = MoveLaserWidget;
    const struct
    {
        const char *what;
        QList<Press> presses;
        int speed, power;
        QStringList lastCalls; // the last press's
    } rows[] = {
        {"five +10%", {{&W::pbSpeedAdd10, 5}}, 150, 100, {"setSpeedOverride(2)"}},
        {"eleven +10% stop at 200", {{&W::pbSpeedAdd10, 11}}, 200, 100, {"setSpeedOverride(2)"}},
        {"+1% and reset", {{&W::pbSpeedAdd1, 3}, {&W::pbSpeedReset, 1}}, 100, 100, {"setSpeedOverride(0)"}},
        {"-10% from 15 gives 10", {{&W::pbSpeedSub10, 8}, {&W::pbSpeedSub1, 5}, {&W::pbSpeedSub10, 1}}, 10, 100,
         {"setSpeedOverride(-2)"}},
        {"-1% at 10 stays", {{&W::pbPowerSub10, 9}, {&W::pbPowerSub1, 1}}, 100, 10, {"setPowerOverride(-1)"}},
        {"power +10% twice and +1%", {{&W::pbPowerAdd10, 2}, {&W::pbPowerAdd1, 1}}, 100, 121, {"setPowerOverride(1)"}},
        {"power reset", {{&W::pbPowerAdd10, 2}, {&W::pbPowerReset, 1}}, 100, 100, {"setPowerOverride(0)"}},
    };
    protocol->overrideAnswer = false; // counted all the same
    for (const auto &r : rows) {
        SCOPED_TRACE(r.what);
        panel->showMovePage();
        panel->showAdjustPage();
        int sent = 0;
        for (const Press &p : r.presses) {
            for (int i = 0; i < p.times; ++i)
                QTest::mouseClick((*panel).*(p.button), Qt::LeftButton);
            sent += p.times;
        }
        const QStringList calls = protocol->take();
        EXPECT_EQ(calls.size(), sent);
        EXPECT_EQ(calls.mid(calls.size() - 1), r.lastCalls);
        EXPECT_EQ(panel->speedPercent(), r.speed);
        EXPECT_EQ(panel->powerPercent(), r.power);
    }
}

// The power label shows power x speed / 100, truncated; a speed press
// refreshes both labels, a power press only the power label.
TEST_F(MovePanel, ThePowerLabelShowsTheEffectivePower)
{
    using W = MoveLaserWidget;
    const struct
    {
        QList<Press> presses;
        const char *speed, *power;
    } rows[] = {
        {{{&W::pbSpeedAdd10, 10}, {&W::pbPowerAdd10, 10}}, "200%", "400%"},
        {{{&W::pbSpeedAdd10, 5}, {&W::pbPowerAdd10, 1}}, "150%", "165%"},
        {{{&W::pbSpeedAdd1, 5}, {&W::pbPowerSub1, 1}}, "105%", "103%"},
        {{{&W::pbSpeedAdd10, 3}, {&W::pbPowerAdd10, 1}, {&W::pbPowerReset, 1}}, "130%", "130%"},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.power);
        panel->showMovePage();
        panel->showAdjustPage();
        EXPECT_EQ(panel->lblSpeedPercent->text(), "100%");
        EXPECT_EQ(panel->lblPowerPercent->text(), "100%");
        for (const Press &p : r.presses)
            for (int i = 0; i < p.times; ++i)
                QTest::mouseClick((*panel).*(p.button), Qt::LeftButton);
        EXPECT_EQ(panel->lblSpeedPercent->text(), r.speed);
        EXPECT_EQ(panel->lblPowerPercent->text(), r.power);
    }
    panel->lblSpeedPercent->setText("untouched");
    panel->lblPowerPercent->setText("untouched");
    QTest::mouseClick(panel->pbPowerAdd1, Qt::LeftButton);
    EXPECT_EQ(panel->lblSpeedPercent->text(), "untouched");
    EXPECT_NE(panel->lblPowerPercent->text(), "untouched");
    QTest::mouseClick(panel->pbSpeedAdd1, Qt::LeftButton);
    EXPECT_NE(panel->lblSpeedPercent->text(), "untouched");
}

// Leaving and entering the page (the next job) starts at 100 and sends
// nothing; a second entry changes nothing; without a protocol the buttons
// do nothing.
TEST_F(MovePanel, ANewJobStartsTheCountsAtOneHundred)
{
    EXPECT_EQ(panel->swPanes->currentWidget(), panel->pg_Move);
    panel->showAdjustPage();
    EXPECT_EQ(panel->swPanes->currentWidget(), panel->pg_Adjust);
    QTest::mouseClick(panel->pbSpeedAdd10, Qt::LeftButton);
    QTest::mouseClick(panel->pbPowerSub10, Qt::LeftButton);
    protocol->take();
    panel->showAdjustPage();
    EXPECT_EQ(panel->speedPercent(), 110);
    panel->showMovePage();
    EXPECT_EQ(panel->swPanes->currentWidget(), panel->pg_Move);
    EXPECT_EQ(panel->speedPercent(), 100);
    EXPECT_EQ(panel->powerPercent(), 100);
    panel->showAdjustPage();
    EXPECT_EQ(panel->lblSpeedPercent->text(), "100%");
    EXPECT_EQ(panel->lblPowerPercent->text(), "100%");
    EXPECT_TRUE(protocol->take().isEmpty());

    appState().protocol = nullptr;
    QTest::mouseClick(panel->pbSpeedAdd10, Qt::LeftButton);
    EXPECT_EQ(panel->speedPercent(), 100);
    appState().protocol = protocol.get();
    EXPECT_TRUE(protocol->take().isEmpty());
}
