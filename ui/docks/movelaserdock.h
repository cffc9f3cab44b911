#pragma once

// The Move dock and its panel in their least form: the controls the main
// window shows, hides and sets (origin, finish position, focus, the three
// fire controls, the continuous-jog box), the fire power, the jog-button
// size, the attachment to the machine-control service, and the two pages it
// shows: jogging, or the speed and power overrides while a job runs.
// Stand-in: the jog pad, the go-to and saved positions, the position
// labels, the override sliders' commands and the unit refresh of the fields
// come with the Move panel's own work, under these names.

#include "ui/controlwidgetbase.h"
#include "ui/machine/core_machinecontrol.h"

#include <QDockWidget>
#include <QPointer>

class QCheckBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QStackedWidget;

class MoveLaserWidget : public ControlWidgetBase
{
    Q_OBJECT
public:
    explicit MoveLaserWidget(QWidget *parent = nullptr);
    ~MoveLaserWidget() override;

    void onToolSettingsChanged(QObject *sender) override;
    void showToolPosition(const ToolPosition &position) override;
    // The program's one service (AppState::machineControl), through
    // initControls.
    void connectMachineControl() override;
    // Wires the panel's buttons to the service (origin, finish position,
    // focus, fire, continuous jog); the service outlives no panel it serves.
    void initControls(Core_MachineControl *control);
    Core_MachineControl *machineControl() const { return m_control; }

    // Re-ranges and re-labels the fields for the UI unit set.
    void refreshUnits();
    // Into sbFirePower, its signals blocked.
    void setFirePower(float power);
    float firePower() const;
    // The jog buttons' icon size; each button gets (w + 8) x (h + 6).
    void setJogButtonSize(const QSize &iconSize);
    QSize jogButtonSize() const { return m_jogIconSize; }
    // The panel takes the box's checked state as its continuous-jog mode.
    bool jogContinuous() const;
    void retranslate();

    // The page shown: jog (0) or overrides (1). Switching resets both
    // overrides to 100 %; asking for the page already shown changes nothing.
    enum Page { JogPage = 0, OverridePage = 1 };
    void showPage(Page page);
    Page page() const;
    int speedOverride() const;
    int powerOverride() const;

    QStackedWidget *stackPages = nullptr;
    QSpinBox *sbSpeedOverride = nullptr;
    QSpinBox *sbPowerOverride = nullptr;
    QLabel *lblSpeedOverride = nullptr;
    QLabel *lblPowerOverride = nullptr;
    QPushButton *pbSetOrigin = nullptr;
    QPushButton *pbClearOrigin = nullptr;
    QPushButton *pbSetFinishPos = nullptr;
    QPushButton *pbFocusZ = nullptr;
    QLabel *lblPower = nullptr;
    QSpinBox *sbFirePower = nullptr;
    QPushButton *pbFire = nullptr;
    QCheckBox *cbJogContinuous = nullptr;

private:
    QPointer<Core_MachineControl> m_control;
    QSize m_jogIconSize;
};

class MoveLaserDock : public QDockWidget
{
    Q_OBJECT
public:
    explicit MoveLaserDock(QWidget *parent = nullptr);
    ~MoveLaserDock() override;

    MoveLaserWidget *moveWidget() const { return m_widget; }
    void retranslate();

private:
    MoveLaserWidget *m_widget = nullptr; // child of the dock
};
