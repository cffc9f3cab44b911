// The least Move dock: its controls and the service's buttons.

#include "ui/docks/movelaserdock.h"

#include "ui/machine/core_machinecontrol.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>

namespace {

QPushButton *makeButton(QWidget *parent, const char *name)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(QLatin1String(name));
    return button;
}

} // namespace

MoveLaserWidget::MoveLaserWidget(QWidget *parent) : ControlWidgetBase(parent)
{
    setObjectName(QStringLiteral("MoveLaserWidget"));
    auto *grid = new QGridLayout(this);
    pbSetOrigin = makeButton(this, "pbSetOrigin");
    pbClearOrigin = makeButton(this, "pbClearOrigin");
    pbSetFinishPos = makeButton(this, "pbSetFinishPos");
    pbFocusZ = makeButton(this, "pbFocusZ");
    lblPower = new QLabel(this);
    lblPower->setObjectName(QStringLiteral("lblPower"));
    sbFirePower = new QSpinBox(this);
    sbFirePower->setObjectName(QStringLiteral("sbFirePower"));
    sbFirePower->setRange(0, 100);
    pbFire = makeButton(this, "pbFire");
    cbJogContinuous = new QCheckBox(this);
    cbJogContinuous->setObjectName(QStringLiteral("cbJogContinuous"));
    grid->addWidget(pbSetOrigin, 0, 0);
    grid->addWidget(pbClearOrigin, 0, 1);
    grid->addWidget(pbSetFinishPos, 1, 0);
    grid->addWidget(pbFocusZ, 1, 1);
    grid->addWidget(lblPower, 2, 0);
    grid->addWidget(sbFirePower, 2, 1);
    grid->addWidget(pbFire, 2, 2);
    grid->addWidget(cbJogContinuous, 3, 0, 1, 3);
    retranslate();
}

MoveLaserWidget::~MoveLaserWidget() = default;

void MoveLaserWidget::onToolSettingsChanged(QObject *)
{
}

void MoveLaserWidget::initControls(Core_MachineControl *control)
{
    if (m_control)
        disconnect(m_control, nullptr, this, nullptr);
    m_control = control;
    if (!control)
        return;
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

void MoveLaserWidget::setFirePower(float power)
{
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

bool MoveLaserWidget::jogContinuous() const
{
    return cbJogContinuous->isChecked();
}

void MoveLaserWidget::retranslate()
{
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
    setObjectName(QStringLiteral("Move"));
    setAllowedAreas(Qt::AllDockWidgetAreas);
    setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable
                | QDockWidget::DockWidgetFloatable);
    m_widget = new MoveLaserWidget(this);
    setWidget(m_widget);
    retranslate();
}

MoveLaserDock::~MoveLaserDock() = default;

void MoveLaserDock::retranslate()
{
    setWindowTitle(tr("Move"));
    m_widget->retranslate();
}
