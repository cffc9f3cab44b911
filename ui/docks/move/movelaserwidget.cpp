// The Move panel's behaviour: wiring to the machine-control service, the
// position display, go-to and saved positions, the jog settings both ways,
// the jog-button enabling, the test fire and the units.

#include "ui/docks/move/movelaserwidget.h"

#include "CoreGui/laser/protocol.h"
#include "app/core/appstate.h"
#include "app/core/mainwindowobject.h"
#include "model/document/laserdevice.h"
#include "ui/canvas/editwindow.h"
#include "ui/dialogs/dialogfactory.h"
#include "ui/dialogs/job/storedcoordinateseditor.h"
#include "ui/machine/core_machinecontrol.h"
#include "ui/theme/core_theme.h"
#include "ui/theme/themenames.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDebug>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QTimerEvent>

#include <algorithm>
#include <cmath>

namespace {

// These helpers look the shared state up at each call, so the panel keeps no copy of the settings,
// tool state or units that could go stale.
ToolSettings &settings()
{
    return appState().toolModel.settings();
}

ToolState &toolState()
{
    return appState().toolModel.state();
}

const Units &units()
{
    return appState().uiUnits;
}

// The coordinate system positions are read and moves are sent in. A slot that needs it more than
// once keeps it in a local, so that its steps agree.
int coordinateKind()
{
    return Core_MachineControl::moveCoordinateMode();
}

// The theme's workspace colour of that name; invalid without a theme.
QColor workspaceColor(const char *name)
{
    const Core_Theme *theme = appState().theme;
    const auto &names = workspaceRoleNames();
    const auto it = std::find(names.begin(), names.end(), QLatin1String(name));
    if (!theme || it == names.end())
        return QColor();
    // A name's place in workspaceRoleNames() is its role number: the name at index 2 asks the
    // theme for colour 2. The two orders must match.
    return theme->workspaceColor(int(it - names.begin()));
}

QString savedPositionText(const UserCoord &c)
{
    // For display only: a position "Clamp" with a Z shows as "Clamp {Z}". Code that looks a
    // position up compares the bare name.
    return c.includeZ ? c.name + QStringLiteral(" {Z}") : c.name;
}

} // namespace

// Sets up the form and the panel's own slots; the machine service and the position timer come with
// connectMachineControl().
MoveLaserWidget::MoveLaserWidget(QWidget *parent) : ControlWidgetBase(parent)
{
    qRegisterMetaType<UserCoord>();
    setupForm();
    retranslate();
    // Ties the on_<object>_<signal> slots to the children by object name, so the form must be
    // built by now. Renaming a child cuts its slot off without a compile error.
    QMetaObject::connectSlotsByName(this);
    reloadSavedPositions();
}

MoveLaserWidget::~MoveLaserWidget()
{
    // An id of 0 means that no timer was started.
    if (m_positionTimerId)
        killTimer(m_positionTimerId);
}

// Can be called again when the service changes. Without a service it still drops the old wiring,
// refreshes the units and starts the timer, so the panel goes on showing positions.
void MoveLaserWidget::connectMachineControl()
{
    Core_MachineControl *control = appState().machineControl;
    // Wired again: the old service's connections go first.
    if (m_control)
        for (QObject *child : findChildren<QPushButton *>())
            disconnect(child, nullptr, m_control, nullptr);
    m_control = control;
    if (control) {
        using C = Core_MachineControl;
        using B = QPushButton;
        // Each jog button passes on pressed, released and clicked, and Qt emits released before
        // clicked. Which of them starts or stops a move is up to the service.
        connect(pbJogXPos, &B::pressed, control, &C::JogXPos_pressed);
        connect(pbJogXNeg, &B::pressed, control, &C::JogXNeg_pressed);
        connect(pbJogYPos, &B::pressed, control, &C::JogYPos_pressed);
        connect(pbJogYNeg, &B::pressed, control, &C::JogYNeg_pressed);
        connect(pbJogZPos, &B::pressed, control, &C::JogZPos_pressed);
        connect(pbJogZNeg, &B::pressed, control, &C::JogZNeg_pressed);
        connect(pbJogXPos, &B::clicked, control, &C::JogXPos_clicked);
        connect(pbJogXNeg, &B::clicked, control, &C::JogXNeg_clicked);
        connect(pbJogYPos, &B::clicked, control, &C::JogYPos_clicked);
        connect(pbJogYNeg, &B::clicked, control, &C::JogYNeg_clicked);
        connect(pbJogZPos, &B::clicked, control, &C::JogZPos_clicked);
        connect(pbJogZNeg, &B::clicked, control, &C::JogZNeg_clicked);
        connect(pbJogXPos, &B::released, control, &C::JogXPos_released);
        connect(pbJogXNeg, &B::released, control, &C::JogXNeg_released);
        connect(pbJogYPos, &B::released, control, &C::JogYPos_released);
        connect(pbJogYNeg, &B::released, control, &C::JogYNeg_released);
        connect(pbJogZPos, &B::released, control, &C::JogZPos_released);
        connect(pbJogZNeg, &B::released, control, &C::JogZNeg_released);
        connect(pbJogAPos, &B::pressed, control, &C::JogAPos_pressed);
        connect(pbJogANeg, &B::pressed, control, &C::JogANeg_pressed);
        connect(pbJogAPos, &B::clicked, control, &C::JogAPos_clicked);
        connect(pbJogANeg, &B::clicked, control, &C::JogANeg_clicked);
        connect(pbJogAPos, &B::released, control, &C::JogAPos_released);
        connect(pbJogANeg, &B::released, control, &C::JogANeg_released);
        // pbGoToPos, pbQueryPos and pbFire are left out because their named slots here call the
        // service themselves. A direct link as well would run the action twice, and for the fire
        // toggle the second call would undo the first.
        connect(pbHomeXY, &B::clicked, control, &C::HomeXY_clicked);
        connect(pbSetOrigin, &B::clicked, control, &C::SetOrigin_clicked);
        connect(pbClearOrigin, &B::clicked, control, &C::ClearOrigin_clicked);
        connect(pbSetFinishPos, &B::clicked, control, &C::SetFinishPos_clicked);
        connect(pbFocusZ, &B::clicked, control, &C::Focus_clicked);
    }
    // The panel's own slot, never the service's toggle: the window checks
    // the box from the device too.
    connect(cbJogContinuous, &QCheckBox::toggled, this, &MoveLaserWidget::onJogContinuousToggled,
            Qt::UniqueConnection);
    updateUnits();
    // Started once and kept through later calls, as a second timer would double the refreshes and
    // lose the first id.
    if (!m_positionTimerId)
        m_positionTimerId = startTimer(kPositionIntervalMs, Qt::CoarseTimer);
}

// ---- position display ----

void MoveLaserWidget::timerEvent(QTimerEvent *event)
{
    (void)event;
    refreshPosition();
}

// Runs on each timer tick. It reads the position already held in the tool state and sends nothing
// to the machine.
void MoveLaserWidget::refreshPosition()
{
    const ToolPosition position = toolState().position(coordinateKind());
    showToolPosition(position);
    setHeadMarker(position);
}

void MoveLaserWidget::showToolPosition(const ToolPosition &position)
{
    writePositionLabels(position, false);
}

// Unlike the timer's path, a query also shows or hides the Z and U labels, depending on whether
// the machine reported those axes.
void MoveLaserWidget::showQueriedPosition(const ToolPosition &position)
{
    writePositionLabels(position, true);
    lblZPos->setVisible(position.isValid(ToolPosition::Z));
    lblUPos->setVisible(position.isValid(ToolPosition::U));
}

void MoveLaserWidget::writePositionLabels(const ToolPosition &position, bool queried)
{
    const float factor = units().lengthFactor;
    const QLocale locale;
    // Unconverted lengths get two decimals, converted ones three: with a factor of 1, 12.5 shows
    // as 12.50; with a factor of 0.5, 25 shows as 12.500.
    const int decimals = factor == 1.0f ? 2 : 3;
    const auto text = [&](float v) {
        // A queried value is written with up to six significant digits instead, so 123.4567 reads
        // 123.457 and 12.5 stays 12.5.
        return queried ? locale.toString(double(v), 'g', 6) : locale.toString(double(v), 'f', decimals);
    };
    // U is not a length in the display unit, so its row skips the length factor.
    const struct
    {
        QLabel *label;
        int axis;
        const char *prefix;
        bool converted;
    } rows[] = {{lblXPos, ToolPosition::X, "X: ", true},
                {lblYPos, ToolPosition::Y, "Y: ", true},
                {lblZPos, ToolPosition::Z, "Z: ", true},
                {lblUPos, ToolPosition::U, "U: ", false}};
    for (const auto &row : rows) {
        // An axis without a valid value keeps its former text instead of showing a made-up 0.
        if (!position.isValid(row.axis))
            continue;
        const float v = position.value(row.axis) * (row.converted ? factor : 1.0f);
        row.label->setText(QLatin1String(row.prefix) + text(v));
    }
    // repaint() draws at once, so the new text appears even if the caller goes on working before
    // it returns to the event loop.
    for (const auto &row : rows)
        row.label->repaint();
}

// Takes the position without the display factor, as the canvas works in the program's own units.
// An axis that is not valid puts the marker at 0 on that axis.
void MoveLaserWidget::setHeadMarker(const ToolPosition &position)
{
    EditWindow *canvas = programCanvas();
    if (!canvas)
        return;
    const float x = position.isValid(ToolPosition::X) ? position.x() : 0.0f;
    const float y = position.isValid(ToolPosition::Y) ? position.y() : 0.0f;
    canvas->setLaserPosition(Point2(x, y));
}

void MoveLaserWidget::on_pbQueryPos_clicked()
{
    if (m_control)
        m_control->QueryPos_clicked();
    // Read after the service call, so anything the query has already updated is included; a later
    // answer shows with the timer.
    const ToolPosition position = toolState().position(coordinateKind());
    showQueriedPosition(position);
    const float factor = units().lengthFactor;
    // Also fills the go-to boxes, so Go To would return the head to this spot. An axis that is not
    // valid leaves its box as it was.
    if (position.isValid(ToolPosition::X))
        sbXCoord->setValue(double(position.x() * factor));
    if (position.isValid(ToolPosition::Y))
        sbYCoord->setValue(double(position.y() * factor));
    setHeadMarker(position);
}

// The context menu request only asks the machine; the labels follow with the timer and the go-to
// boxes keep what the user typed.
void MoveLaserWidget::on_pbQueryPos_customContextMenuRequested(const QPoint &)
{
    if (m_control)
        m_control->QueryPos_clicked();
}

// ---- go-to and saved positions ----

void MoveLaserWidget::on_pbGoToPos_clicked()
{
    if (!appState().protocol || !appState().device) {
        qDebug().noquote() << "GoToPosition aborted. No protocol or device definition.";
        return;
    }
    const int kind = coordinateKind();
    const float factor = units().lengthFactor;
    // Starts from the present position, so axes other than X and Y keep their current values in
    // the target.
    ToolPosition target = toolState().position(kind);
    // The boxes hold display units and are divided back: 10 in the box with a factor of 0.5 is a
    // target of 20.
    target.set(ToolPosition::X, float(sbXCoord->value()) / factor);
    target.set(ToolPosition::Y, float(sbYCoord->value()) / factor);
    // The settings keep the target in machine coordinates, while the service gets it in the
    // panel's own coordinate system, together with that kind.
    settings().mergeGotoPosition(toolState().convertPosition(target, kind, Machine), this);
    if (m_control)
        m_control->GoToPos_clicked(target, kind);
}

// Rebuilds the list from the device and selects the former entry again by name. Items are added in
// the order of userCoords, which on_cbSavedPositions_activated relies on when it uses the row as
// an index.
void MoveLaserWidget::reloadSavedPositions()
{
    QString previous;
    if (cbSavedPositions->count() > 0) {
        const QVariant data = cbSavedPositions->currentData();
        if (data.canConvert<UserCoord>())
            previous = data.value<UserCoord>().name;
    }
    cbSavedPositions->clear();
    const LaserDevice *device = appState().device;
    if (!device)
        return;
    for (const UserCoord &c : device->userCoords)
        cbSavedPositions->addItem(QIcon(), savedPositionText(c), QVariant::fromValue(c));
    if (previous.isEmpty())
        return;
    for (int i = 0; i < cbSavedPositions->count(); ++i) {
        if (cbSavedPositions->itemData(i).value<UserCoord>().name == previous) {
            // Qt emits activated only for the user's own choice, so selecting here does not move
            // the head. Of two positions with the same name, the first is taken.
            cbSavedPositions->setCurrentIndex(i);
            break;
        }
    }
}

void MoveLaserWidget::on_cbSavedPositions_activated(int index)
{
    const LaserDevice *device = appState().device;
    Protocol *protocol = appState().protocol;
    if (!device || index < 0 || index >= device->userCoords.size() || !protocol)
        return;
    // A copy, so the values hold even if the device's list changes during the calls below.
    const UserCoord c = device->userCoords.at(index);
    {
        QDebug line = qDebug().noquote();
        line << "Coordinate selected:" << c.x << c.y;
        if (c.includeZ)
            line << c.z;
    }
    // The test fire goes off before the head moves; one the controller did
    // not take keeps the head where it is.
    if (!Core_MachineControl::testFireOffBeforeMove("Saved position canceled: the test fire did not go off."))
        return;
    const float factor = units().lengthFactor;
    // The boxes show the stored coordinates in display units; the move below works on the
    // unconverted values.
    sbXCoord->setValue(double(c.x * factor));
    sbYCoord->setValue(double(c.y * factor));

    ToolSettings &s = settings();
    // Read after the test fire was switched off, so that a fire that has ended does not lend its
    // power to the move.
    const float power = s.toolOn() ? s.toolPower() : 0.0f;
    const Point2 area = appState().workspace.activeSize;
    // Keeps the target in the work area: with a width of 300, a stored 350 becomes 300 and -5
    // becomes 0. The inner max stops a negative size from giving std::clamp an upper bound below
    // the lower one, which is undefined.
    const float x = std::clamp(c.x, 0.0f, std::max(area.x, 0.0f));
    const float y = std::clamp(c.y, 0.0f, std::max(area.y, 0.0f));
    const int kind = coordinateKind();
    // Z takes part only if the position stores one and the machine both supports Z moves and has
    // the axis; otherwise X and Y still move.
    if (c.includeZ && protocol->supportsZMove() && protocol->hasZAxis())
        protocol->JogXYZ(x, y, c.z, s.effectiveJogSpeed(), s.effectiveJogZSpeed(), power, kind);
    else
        protocol->JogXY(x, y, s.effectiveJogSpeed(), power, kind);
    s.mergeGotoPosition(toolState().convertPosition(ToolPosition(x, y), kind, Machine), this);
    setHeadMarker(ToolPosition(x, y));
}

void MoveLaserWidget::on_pbManagePositions_clicked()
{
    const ToolPosition position = toolState().position(coordinateKind());
    // The editor takes plain numbers, so an axis without a valid value is given as 0.
    const auto known = [&](int axis) { return position.isValid(axis) ? position.value(axis) : 0.0f; };
    const Protocol *protocol = appState().protocol;
    auto editor = makeDialog<StoredCoordinatesEditor>(this);
    editor->setDevice(appState().device);
    editor->setCurrentPosition(known(ToolPosition::X), known(ToolPosition::Y));
    editor->setCurrentZ(known(ToolPosition::Z));
    // A Z the head has not reported would be stored as 0.
    editor->setHasZAxis(protocol && protocol->supportsZMove() && position.isValid(ToolPosition::Z));
    // A cancelled dialog leaves the combo box and its selection untouched.
    if (execDialog(*editor) == QDialog::Accepted)
        reloadSavedPositions();
}

// ---- jog settings ----

bool MoveLaserWidget::typedValueIgnored() const
{
    return m_updating || !appState().prefs;
}

void MoveLaserWidget::on_sbJogDistance_valueChanged(double value)
{
    // The settings hold unconverted lengths and speeds, so each of these slots divides by its
    // factor. Passing this as sender lets onToolSettingsChanged recognise the panel's own change.
    if (!typedValueIgnored())
        settings().setJogDistance(float(value) / units().lengthFactor, this);
}

void MoveLaserWidget::on_sbJogZDistance_valueChanged(double value)
{
    if (!typedValueIgnored())
        settings().setJogZDistance(float(value) / units().lengthFactor, this);
}

void MoveLaserWidget::on_sbJogSpeed_valueChanged(double value)
{
    if (!typedValueIgnored())
        settings().setJogSpeed(float(value) / units().speedFactor, this);
}

void MoveLaserWidget::on_sbJogZSpeed_valueChanged(double value)
{
    if (!typedValueIgnored())
        settings().setJogZSpeed(float(value) / units().speedFactor, this);
}

void MoveLaserWidget::on_sbXCoord_valueChanged(double value)
{
    if (!typedValueIgnored())
        settings().setGotoX(float(value) / units().lengthFactor, this);
}

void MoveLaserWidget::on_sbYCoord_valueChanged(double value)
{
    if (!typedValueIgnored())
        settings().setGotoY(float(value) / units().lengthFactor, this);
}

void MoveLaserWidget::onJogContinuousToggled(bool on)
{
    settings().setJogContinuous(on, this);
}

// Brings outside changes into the boxes. For the panel's own changes that part is skipped, so a
// box is not rewritten while the user types in it, but the buttons and the device are updated
// either way.
void MoveLaserWidget::onToolSettingsChanged(QObject *sender)
{
    ToolSettings &s = settings();
    if (sender != this) {
        // Not guarded: a value the boxes round comes back once more, from
        // the panel, which ends the exchange.
        const Units &u = units();
        sbJogDistance->setValue(double(s.jogDistance() * u.lengthFactor));
        sbJogZDistance->setValue(double(s.jogZDistance() * u.lengthFactor));
        sbJogSpeed->setValue(double(s.effectiveJogSpeed() * u.speedFactor));
        sbJogZSpeed->setValue(double(s.effectiveJogZSpeed() * u.speedFactor));
        const ToolPosition goTo = s.gotoPosition();
        if (goTo.isValid(ToolPosition::X))
            sbXCoord->setValue(double(goTo.x() * u.lengthFactor));
        if (goTo.isValid(ToolPosition::Y))
            sbYCoord->setValue(double(goTo.y() * u.lengthFactor));
        // The service switched the test fire off (before homing, a job, a
        // device switch): the button must not read on over a dark laser.
        if (pbFire->isChecked() && !s.toolOn()) {
            const QSignalBlocker blocker(pbFire);
            pbFire->setChecked(false);
            colourFireButton(false);
        }
    }
    updateJogButtons(s.jogContinuous());
    // The device's copy follows each change, whoever made it.
    if (LaserDevice *device = appState().device)
        storeToDevice(s, device);
}

void MoveLaserWidget::updateJogButtons(bool continuous)
{
    const Protocol *protocol = appState().protocol;
    // Without a main window or a protocol there are no capabilities to ask, so the buttons keep
    // their last state.
    if (!mainWindowObject() || !protocol)
        return;
    bool xy, z, a;
    // Continuous jogging asks other capabilities than stepping does, so a button can be live in
    // one mode and grey in the other. The distance boxes are greyed here because a held button has
    // no set distance.
    if (continuous) {
        xy = protocol->supportsDiagonalJog();
        z = protocol->supportsJogStepA();
        a = protocol->supportsJogStepB();
        sbJogDistance->setEnabled(false);
        sbJogZDistance->setEnabled(false);
    } else {
        xy = protocol->supportsJogX() && protocol->supportsJogY();
        z = protocol->supportsJogZ();
        a = protocol->supportsJogA();
        sbJogDistance->setEnabled(xy);
        sbJogZDistance->setEnabled(xy);
    }
    for (QPushButton *b : {pbJogXPos, pbJogXNeg, pbJogYPos, pbJogYNeg})
        b->setEnabled(xy);
    pbJogZPos->setEnabled(z);
    pbJogZNeg->setEnabled(z);
    pbJogAPos->setEnabled(a);
    pbJogANeg->setEnabled(a);
}

void MoveLaserWidget::setJogButtonSize(const QSize &iconSize)
{
    const QList<QPushButton *> buttons{pbJogANeg, pbJogAPos, pbJogXNeg, pbJogXPos, pbJogYNeg,
                                       pbJogYPos, pbJogZNeg, pbJogZPos, pbHomeXY};
    // Equal minimum and maximum sizes pin the button to the icon plus a margin: a 24 by 24 icon
    // gives a 32 by 30 button.
    const QSize fixed = iconSize + QSize(8, 6);
    for (QPushButton *b : buttons)
        b->setMaximumSize(fixed);
    for (QPushButton *b : buttons)
        b->setMinimumSize(fixed);
    for (QPushButton *b : buttons)
        b->setIconSize(iconSize);
}

// Any of the buttons would do, as setJogButtonSize gives them all the same icon size.
QSize MoveLaserWidget::jogButtonSize() const
{
    return pbJogXPos->iconSize();
}

// ---- test fire ----

void MoveLaserWidget::colourFireButton(bool checked)
{
    const Core_Theme *theme = appState().theme;
    if (!theme)
        return;
    // Lets Qt paint the button's background from the palette set below.
    pbFire->setAutoFillBackground(true);
    QPalette palette = pbFire->palette();
    if (checked) {
        palette.setColor(QPalette::Button, workspaceColor("CriticalFill"));
        palette.setColor(QPalette::ButtonText, workspaceColor("CriticalLine"));
    } else {
        // Both colours are put back from the theme, since the palette copied from the button may
        // still hold the firing ones.
        palette.setColor(QPalette::Button, theme->paletteColor(QPalette::Button, QPalette::Active));
        palette.setColor(QPalette::ButtonText, theme->paletteColor(QPalette::ButtonText, QPalette::Active));
    }
    pbFire->setPalette(palette);
}

void MoveLaserWidget::on_pbFire_clicked(bool checked)
{
    fire(checked);
}

// Shared by the button and storeFirePower(). Colour, device and settings are brought up to date
// before the service is called, so the fire starts with the new power already stored.
void MoveLaserWidget::fire(bool checked)
{
    colourFireButton(checked);
    const float power = float(sbFirePower->value());
    if (LaserDevice *device = appState().device)
        device->setSettingFloat("LaserFire_Power", power);
    settings().setToolPower(power, this);
    settings().setToolOn(checked, this);
    // Without a service the colour and the stored values still change, but nothing is sent.
    if (!m_control)
        return;
    // The service toggles from the state the machine reports: checking
    // switches a running fire off first and fires at the new power; an
    // unchecked button switches only a fire that is on, so it can never
    // light the laser.
    const bool laserOn = toolState().isLaserOn();
    if (checked) {
        if (laserOn)
            m_control->Fire_clicked();
        m_control->Fire_clicked();
    } else if (laserOn) {
        m_control->Fire_clicked();
    }
}

// Both slots of the power box end here. After typing, valueChanged stores the value, and
// editingFinished then finds it already stored and stops at the threshold test, so a running fire
// is not restarted a second time.
void MoveLaserWidget::storeFirePower()
{
    LaserDevice *device = appState().device;
    if (!device)
        return;
    const float power = float(sbFirePower->value());
    float stored = 0.0f;
    // If the device has no stored power yet, the test fails and the value is written, whatever it
    // is.
    if (device->getSettingFloat("LaserFire_Power", stored) && std::abs(stored - power) < kFirePowerThreshold)
        return;
    device->setSettingFloat("LaserFire_Power", power);
    settings().setToolPower(power, this);
    // With the fire button down, the new power has to reach the machine, so the fire is restarted
    // with it.
    if (pbFire->isChecked())
        fire(true);
}

void MoveLaserWidget::on_sbFirePower_editingFinished()
{
    storeFirePower();
}

void MoveLaserWidget::on_sbFirePower_valueChanged(double)
{
    storeFirePower();
}

void MoveLaserWidget::setFirePower(float power)
{
    // Blocked so that a value set by the program does not run storeFirePower(), which would write
    // to the device and could restart a fire.
    const QSignalBlocker blocker(sbFirePower);
    sbFirePower->setValue(double(power));
}

float MoveLaserWidget::firePower() const
{
    return float(sbFirePower->value());
}

// ---- units ----

void MoveLaserWidget::updateUnits()
{
    const Units &u = units();
    // Changing a range can clamp a box and emit valueChanged; without the flag, that value would
    // be stored as if the user had typed it.
    m_updating = true;
    // The ranges a device file's jog values are held to as well.
    const auto low = [](const char *key) { return double(findDeviceValueRange(QLatin1StringView(key))->low); };
    const auto high = [](const char *key) { return double(findDeviceValueRange(QLatin1StringView(key))->high); };
    u.setupSpeedSpinBox(sbJogSpeed, low("MoveJogSpeed"), high("MoveJogSpeed"), 0.8333, 1);
    u.setupSpeedSpinBox(sbJogZSpeed, low("MoveJogZSpeed"), high("MoveJogZSpeed"), 0.8333, 1);
    u.setupLengthSpinBox(sbJogDistance, low("MoveJogDistance"), high("MoveJogDistance"), 10.0, 2);
    u.setupLengthSpinBox(sbJogZDistance, low("MoveJogZDistance"), high("MoveJogZDistance"), 10.0, 2);
    m_updating = false;
    lbDistUnit->setText(u.lengthAbbrev);
    lbDistUnit_2->setText(u.lengthAbbrev);
    lbSpeedUnit->setText(u.speedShortAbbrev);
    lbZSpeedUnit->setText(u.speedShortAbbrev);
    m_updating = true;
    const ToolSettings &s = settings();
    sbJogSpeed->setValue(double(s.effectiveJogSpeed() * u.speedFactor));
    sbJogZSpeed->setValue(double(s.effectiveJogZSpeed() * u.speedFactor));
    sbJogDistance->setValue(double(s.jogDistance() * u.lengthFactor));
    sbJogZDistance->setValue(double(s.jogZDistance() * u.lengthFactor));
    // The go-to boxes take the head's present position here, not the stored go-to target; an axis
    // that is not valid keeps its number.
    const ToolPosition position = toolState().position(coordinateKind());
    if (position.isValid(ToolPosition::X))
        sbXCoord->setValue(double(position.x() * u.lengthFactor));
    if (position.isValid(ToolPosition::Y))
        sbYCoord->setValue(double(position.y() * u.lengthFactor));
    m_updating = false;
}

// ---- pages ----

void MoveLaserWidget::showAdjustPage()
{
    // A repeated call must not put overrides in use back to 100, so only the change of page resets
    // them.
    if (m_adjustPageShown)
        return;
    swPanes->setCurrentIndex(1);
    m_adjustPageShown = true;
    m_speedPercent = 100;
    m_powerPercent = 100;
    updateOverrideLabels();
    updatePowerLabel();
}

void MoveLaserWidget::showMovePage()
{
    // Acts only when leaving the adjust page. The labels are not rewritten, as showAdjustPage()
    // does that on the next visit.
    if (!m_adjustPageShown)
        return;
    swPanes->setCurrentIndex(0);
    m_adjustPageShown = false;
    m_speedPercent = 100;
    m_powerPercent = 100;
}

// The power label is renewed too, because its figure contains the speed percentage.
void MoveLaserWidget::updateOverrideLabels()
{
    lblSpeedPercent->setText(QString::asprintf("%d%%", m_speedPercent));
    updatePowerLabel();
}

// Multiplies before dividing, in whole numbers: 80 power at 50 speed shows 40%, and 75 at 55 gives
// 4125 / 100, shown as 41%. Dividing first would turn anything below 100 into 0.
void MoveLaserWidget::updatePowerLabel()
{
    // What the laser gets: the power override on top of the feed's.
    lblPowerPercent->setText(QString::asprintf("%d%%", m_powerPercent * m_speedPercent / 100));
}
