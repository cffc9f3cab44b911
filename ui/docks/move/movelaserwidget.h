#pragma once

// The Move panel: jogs the head by a set distance (or while a button is
// held), homes X and Y, moves to typed or saved positions, reads the head
// position back, sets and clears the origin and the finish position, runs
// the focus cycle and test-fires the laser. While a job runs on a machine
// that takes live overrides it shows its second page, the speed and power
// override buttons.
//
// It commands the machine only through the machine-control service, and
// the active protocol for saved positions and overrides. The jog settings
// it edits are the tool model's; every length and speed it shows is
// converted through the interface units (stored in mm and mm/s).

#include "model/document/laserdevice.h"
#include "ui/controlwidgetbase.h"
#include "ui/machine/core_machinecontrol.h"

#include <QPointer>
#include <QMetaType>
#include <QSize>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QFrame;
class QGridLayout;
class QGroupBox;
class QLabel;
class QPushButton;
class QStackedWidget;
class QTimerEvent;
class ToolPosition;

// A saved position rides as the data of its combo item.
Q_DECLARE_METATYPE(UserCoord)

class MoveLaserWidget : public ControlWidgetBase
{
    Q_OBJECT
public:
    explicit MoveLaserWidget(QWidget *parent = nullptr);
    ~MoveLaserWidget() override;

    // Wires the buttons to the program's service (AppState::machineControl),
    // then the units, then the position timer.
    void connectMachineControl() override;
    // sender: who changed the tool settings; the panel's own changes leave
    // its boxes as they are.
    void onToolSettingsChanged(QObject *sender) override;
    // The position labels, for each known axis.
    void showToolPosition(const ToolPosition &position) override;

    // Re-ranges the jog boxes for the interface units and shows the jog
    // settings and the head position in them; writes nothing back.
    void updateUnits();
    // Enables the jog buttons the protocol can do, stepwise or continuous.
    void updateJogButtons(bool continuous);
    // The device's saved positions, the entry chosen before kept by name.
    void reloadSavedPositions();
    // Into sbFirePower, its signals blocked: nothing is stored.
    void setFirePower(float power);
    float firePower() const;
    // The nine jog-grid buttons: icon size, and a fixed size 8 x 6 pixels
    // larger.
    void setJogButtonSize(const QSize &iconSize);
    QSize jogButtonSize() const;
    // One pass of the position display (the 500 ms timer's).
    void refreshPosition();
    void retranslate();

    // The override page while a job runs, else the move page; switching
    // starts both counts at 100.
    void showAdjustPage();
    void showMovePage();
    bool adjustPageShown() const { return m_adjustPageShown; }
    int speedPercent() const { return m_speedPercent; }
    int powerPercent() const { return m_powerPercent; }

    Core_MachineControl *machineControl() const { return m_control; }

    static constexpr int kPositionIntervalMs = 500;
    static constexpr int kOverrideMinPercent = 10;
    static constexpr int kOverrideMaxPercent = 200;
    // The least fire-power change that is stored (and restarts a fire).
    static constexpr float kFirePowerThreshold = 0.001f;

    // The form (children of the panel).
    QStackedWidget *swPanes = nullptr;
    QWidget *pg_Move = nullptr;
    QWidget *pg_Adjust = nullptr;
    QFrame *gbGoToPosition = nullptr;
    QGridLayout *gridLayout_4 = nullptr;
    QPushButton *pbQueryPos = nullptr;
    QLabel *lblXPos = nullptr;
    QLabel *lblYPos = nullptr;
    QLabel *lblZPos = nullptr;
    QLabel *lblUPos = nullptr;
    QLabel *lblMoveToPos = nullptr;
    QLabel *lblX = nullptr;
    QDoubleSpinBox *sbXCoord = nullptr;
    QLabel *lblY = nullptr;
    QDoubleSpinBox *sbYCoord = nullptr;
    QPushButton *pbGoToPos = nullptr;
    QLabel *lblMoveToPos_2 = nullptr;
    QComboBox *cbSavedPositions = nullptr;
    QPushButton *pbManagePositions = nullptr;
    QFrame *lnPosSeparator = nullptr;
    QPushButton *pbJogANeg = nullptr;
    QPushButton *pbJogYPos = nullptr;
    QPushButton *pbJogAPos = nullptr;
    QPushButton *pbJogXNeg = nullptr;
    QPushButton *pbHomeXY = nullptr;
    QPushButton *pbJogXPos = nullptr;
    QPushButton *pbJogZNeg = nullptr;
    QPushButton *pbJogYNeg = nullptr;
    QPushButton *pbJogZPos = nullptr;
    QCheckBox *cbJogContinuous = nullptr;
    QLabel *lbSpacer = nullptr;
    QLabel *lblDist = nullptr;
    QDoubleSpinBox *sbJogDistance = nullptr;
    QLabel *lbDistUnit = nullptr;
    QLabel *lblSpeed = nullptr;
    QDoubleSpinBox *sbJogSpeed = nullptr;
    QLabel *lbSpeedUnit = nullptr;
    QLabel *lblDist_2 = nullptr;
    QDoubleSpinBox *sbJogZDistance = nullptr;
    QLabel *lbDistUnit_2 = nullptr;
    QLabel *label_2 = nullptr;
    QDoubleSpinBox *sbJogZSpeed = nullptr;
    QLabel *lbZSpeedUnit = nullptr;
    QPushButton *pbSetOrigin = nullptr;
    QPushButton *pbClearOrigin = nullptr;
    QPushButton *pbSetFinishPos = nullptr;
    QPushButton *pbFocusZ = nullptr;
    QLabel *lblPower = nullptr;
    QDoubleSpinBox *sbFirePower = nullptr;
    QPushButton *pbFire = nullptr;
    QGroupBox *groupBox = nullptr;
    QLabel *lblSpeedPercent = nullptr;
    QPushButton *pbSpeedAdd10 = nullptr;
    QPushButton *pbSpeedAdd1 = nullptr;
    QPushButton *pbSpeedReset = nullptr;
    QPushButton *pbSpeedSub1 = nullptr;
    QPushButton *pbSpeedSub10 = nullptr;
    QGroupBox *groupBox_2 = nullptr;
    QLabel *lblPowerPercent = nullptr;
    QPushButton *pbPowerAdd10 = nullptr;
    QPushButton *pbPowerAdd1 = nullptr;
    QPushButton *pbPowerReset = nullptr;
    QPushButton *pbPowerSub1 = nullptr;
    QPushButton *pbPowerSub10 = nullptr;

private slots:
    void on_pbQueryPos_clicked();
    void on_pbQueryPos_customContextMenuRequested(const QPoint &pos);
    void onJogContinuousToggled(bool on);
    void on_pbFire_clicked(bool checked);
    void on_sbFirePower_editingFinished();
    void on_sbFirePower_valueChanged(double value);
    void on_pbGoToPos_clicked();
    void on_cbSavedPositions_activated(int index);
    void on_pbManagePositions_clicked();
    void on_pbSpeedAdd10_clicked();
    void on_pbSpeedAdd1_clicked();
    void on_pbSpeedReset_clicked();
    void on_pbSpeedSub1_clicked();
    void on_pbSpeedSub10_clicked();
    void on_pbPowerAdd10_clicked();
    void on_pbPowerAdd1_clicked();
    void on_pbPowerReset_clicked();
    void on_pbPowerSub1_clicked();
    void on_pbPowerSub10_clicked();
    void on_sbJogDistance_valueChanged(double value);
    void on_sbJogZDistance_valueChanged(double value);
    void on_sbJogSpeed_valueChanged(double value);
    void on_sbJogZSpeed_valueChanged(double value);
    void on_sbXCoord_valueChanged(double value);
    void on_sbYCoord_valueChanged(double value);

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    void setupForm();
    // The labels after Get Position: general notation, Z and U shown only
    // when known.
    void showQueriedPosition(const ToolPosition &position);
    void writePositionLabels(const ToolPosition &position, bool queried);
    void setHeadMarker(const ToolPosition &position);
    void fire(bool checked);
    void colourFireButton(bool checked);
    void storeFirePower();
    void updateOverrideLabels();
    void updatePowerLabel();
    // One override press: the step code goes to the protocol, the count
    // changes whatever it answers (reset: back to 100), kept in 10-200.
    void overrideSpeed(int step, int change);
    void overridePower(int step, int change);
    // Nothing reaches the tool settings while the panel fills its own boxes.
    bool typedValueIgnored() const;

    QPointer<Core_MachineControl> m_control; // the program's; outlives no panel it serves
    bool m_adjustPageShown = false;
    int m_speedPercent = 100;
    int m_powerPercent = 100;
    bool m_updating = false;
    int m_positionTimerId = 0;
};
