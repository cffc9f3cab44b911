// The least Move dock: its controls and the service's buttons.

#include "ui/docks/movelaserdock.h"

#include "app/core/appstate.h"
#include "ui/machine/core_machinecontrol.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// Builds a panel with a jog page and an override page, and the dock that holds it. The panel's
// constructor creates the controls and ends with their texts; connectMachineControl() later hands
// the program's service to initControls(), which connects the buttons straight to the service's
// slots. Fire power, jog mode and overrides have no copies of their own: the getters read them
// from the controls. showPage() changes the page and sets the overrides back.
QPushButton *makeButton(QWidget *parent, const char *name)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(QLatin1String(name));
    return button;
}

// An override in percent of the job's own value.
QSpinBox *makeOverrideBox(QWidget *parent, const char *name)
{
    auto *box = new QSpinBox(parent);
    box->setObjectName(QLatin1String(name));
    // The range has to come before the value: a new spin box ends at 99, so setting 100 first
    // would leave 99.
    box->setRange(10, 200);
    box->setSuffix(QStringLiteral(" %"));
    box->setValue(100);
    return box;
}

} // namespace

// Controls are children of their page and the pages children of the stack, so Qt deletes them all
// with the panel.
MoveLaserWidget::MoveLaserWidget(QWidget *parent) : ControlWidgetBase(parent)
{
    setObjectName(QStringLiteral("MoveLaserWidget"));
    auto *outer = new QVBoxLayout(this);
    stackPages = new QStackedWidget(this);
    stackPages->setObjectName(QStringLiteral("stackPages"));
    outer->addWidget(stackPages);

    auto *jogPage = new QWidget(stackPages);
    jogPage->setObjectName(QStringLiteral("pgJog"));
    auto *grid = new QGridLayout(jogPage);
    pbSetOrigin = makeButton(jogPage, "pbSetOrigin");
    pbClearOrigin = makeButton(jogPage, "pbClearOrigin");
    pbSetFinishPos = makeButton(jogPage, "pbSetFinishPos");
    pbFocusZ = makeButton(jogPage, "pbFocusZ");
    lblPower = new QLabel(jogPage);
    lblPower->setObjectName(QStringLiteral("lblPower"));
    sbFirePower = new QSpinBox(jogPage);
    sbFirePower->setObjectName(QStringLiteral("sbFirePower"));
    // Whole percent only; values outside 0 to 100 are cut to the nearer end, also when set by
    // code.
    sbFirePower->setRange(0, 100);
    pbFire = makeButton(jogPage, "pbFire");
    cbJogContinuous = new QCheckBox(jogPage);
    cbJogContinuous->setObjectName(QStringLiteral("cbJogContinuous"));
    grid->addWidget(pbSetOrigin, 0, 0);
    grid->addWidget(pbClearOrigin, 0, 1);
    grid->addWidget(pbSetFinishPos, 1, 0);
    grid->addWidget(pbFocusZ, 1, 1);
    grid->addWidget(lblPower, 2, 0);
    grid->addWidget(sbFirePower, 2, 1);
    grid->addWidget(pbFire, 2, 2);
    grid->addWidget(cbJogContinuous, 3, 0, 1, 3);
    stackPages->addWidget(jogPage);

    auto *overridePage = new QWidget(stackPages);
    overridePage->setObjectName(QStringLiteral("pgOverride"));
    auto *overrides = new QGridLayout(overridePage);
    lblSpeedOverride = new QLabel(overridePage);
    lblPowerOverride = new QLabel(overridePage);
    sbSpeedOverride = makeOverrideBox(overridePage, "sbSpeedOverride");
    sbPowerOverride = makeOverrideBox(overridePage, "sbPowerOverride");
    overrides->addWidget(lblSpeedOverride, 0, 0);
    overrides->addWidget(sbSpeedOverride, 0, 1);
    overrides->addWidget(lblPowerOverride, 1, 0);
    overrides->addWidget(sbPowerOverride, 1, 1);
    stackPages->addWidget(overridePage);
    // Page values are used directly as stack indexes, so the jog page must be added first and the
    // override page second.
    stackPages->setCurrentIndex(JogPage);
    // Comes last because it writes to labels and buttons on both pages, which must exist by then.
    retranslate();
}

MoveLaserWidget::~MoveLaserWidget() = default;

void MoveLaserWidget::onToolSettingsChanged(QObject *)
{
}

void MoveLaserWidget::showToolPosition(const ToolPosition &)
{
}

// The service is read at the moment of the call. If none is set yet, the panel stays without one
// until this is called again.
void MoveLaserWidget::connectMachineControl()
{
    initControls(appState().machineControl);
}

void MoveLaserWidget::initControls(Core_MachineControl *control)
{
    if (m_control)
        disconnect(m_control, nullptr, this, nullptr);
    // Stored before the null check, so a null argument makes machineControl() return null. As a
    // QPointer it also turns null by itself when the service is destroyed.
    m_control = control;
    if (!control)
        return;
    // The service is the receiver itself, with no slot of the panel in between, so Qt drops these
    // connections when either the button or the service goes.
    connect(pbSetOrigin, &QPushButton::clicked, control, &Core_MachineControl::SetOrigin_clicked);
    connect(pbClearOrigin, &QPushButton::clicked, control, &Core_MachineControl::ClearOrigin_clicked);
    connect(pbSetFinishPos, &QPushButton::clicked, control, &Core_MachineControl::SetFinishPos_clicked);
    connect(pbFocusZ, &QPushButton::clicked, control, &Core_MachineControl::Focus_clicked);
    connect(pbFire, &QPushButton::clicked, control, &Core_MachineControl::Fire_clicked);
    // The user's click only: the window itself checks the box from the device.
    connect(cbJogContinuous, &QCheckBox::clicked, control, &Core_MachineControl::ContinuousJog_clicked);
}

void MoveLaserWidget::refreshUnits()
{
}

// The box holds whole numbers, so the value is rounded: 12.4 reads back through firePower() as 12,
// and 12.5 as 13.
void MoveLaserWidget::setFirePower(float power)
{
    // Blocks until the end of the function and then restores the earlier state, so code listening
    // for valueChanged does not take a set value for the user's.
    const QSignalBlocker blocker(sbFirePower);
    sbFirePower->setValue(qRound(power));
}

float MoveLaserWidget::firePower() const
{
    return float(sbFirePower->value());
}

void MoveLaserWidget::setJogButtonSize(const QSize &iconSize)
{
    m_jogIconSize = iconSize;
}

// Reads the box itself, so a state set by code counts at once, just like a click.
bool MoveLaserWidget::jogContinuous() const
{
    return cbJogContinuous->isChecked();
}

void MoveLaserWidget::showPage(Page page)
{
    // Leaving early protects the overrides: with speed at 120 on the override page, asking for
    // that page again keeps 120.
    if (stackPages->currentIndex() == page)
        return;
    // Signals are not blocked here, so a box that stood at another value emits valueChanged, and
    // does so before the page changes.
    sbSpeedOverride->setValue(100);
    sbPowerOverride->setValue(100);
    stackPages->setCurrentIndex(page);
}

// Any index other than the override page's counts as the jog page.
MoveLaserWidget::Page MoveLaserWidget::page() const
{
    return stackPages->currentIndex() == OverridePage ? OverridePage : JogPage;
}

int MoveLaserWidget::speedOverride() const
{
    return sbSpeedOverride->value();
}

int MoveLaserWidget::powerOverride() const
{
    return sbPowerOverride->value();
}

void MoveLaserWidget::retranslate()
{
    lblSpeedOverride->setText(tr("Speed"));
    lblPowerOverride->setText(tr("Power"));
    pbSetOrigin->setText(tr("Set Origin"));
    pbClearOrigin->setText(tr("Clear Origin"));
    pbSetFinishPos->setText(tr("Set Finish Position"));
    pbFocusZ->setText(tr("Focus Z"));
    lblPower->setText(tr("Power"));
    pbFire->setText(tr("Fire"));
    cbJogContinuous->setText(tr("Continuous Jog"));
}

MoveLaserDock::MoveLaserDock(QWidget *parent) : QDockWidget(parent)
{
    // QMainWindow saves and restores dock layouts by object name, so this stays untranslated and
    // fixed; under a new name a saved layout would no longer find the dock.
    setObjectName(QStringLiteral("Move"));
    setAllowedAreas(Qt::AllDockWidgetAreas);
    setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable
                | QDockWidget::DockWidgetFloatable);
    m_widget = new MoveLaserWidget(this);
    setWidget(m_widget);
    // Needs m_widget, as it passes the call on to the panel. The panel has already set its own
    // texts once, and writing them again changes nothing.
    retranslate();
}

MoveLaserDock::~MoveLaserDock() = default;

void MoveLaserDock::retranslate()
{
    setWindowTitle(tr("Move"));
    m_widget->retranslate();
}
