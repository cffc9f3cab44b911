#pragma once

// The one service through which the user interface moves and commands the
// connected machine: jogs, homing, zeroing, origins and absolute moves, test
// fire, tool, coolant, vacuum, focus and the live overrides. It keeps only
// the two override percentages; the protocol and device are looked up in
// AppState on every call (the user can change devices at any time), the
// user's requests live in ToolSettings and the confirmed states in
// ToolState. GUI thread only.

#include "app/core/point2.h"
#include "app/core/toolmodel.h"

#include <QObject>
#include <QPointer>

class Protocol;

// The jog distance scaled by the modifiers held now: Ctrl and Shift 0.1,
// Ctrl 0.2, Shift 5, Alt without either 0.02, otherwise unchanged.
float jogModifierScale(float distance);

// A protocol exists, it jogs X and Y continuously, and the user chose
// continuous jogging.
bool continuousJogAvailable();

class Core_MachineControl : public QObject
{
    Q_OBJECT
public:
    explicit Core_MachineControl(QObject *parent = nullptr);
    ~Core_MachineControl() override;

    // One XY step of the jog distance in the direction (each -1, 0 or +1),
    // mirrored as the device is and kept on the bed.
    void JogXY(float dx, float dy, bool useModifiers);
    void JogZ(float direction, bool useModifiers);
    // The rotary axis steps by the XY jog distance, modifiers applied.
    void JogA(float direction);
    // One X or Y step of the given distance (exactly one of dx, dy non-zero)
    // at the given speed (0 keeps the jog speed); both stay in the settings.
    // True also when the step itself was refused.
    bool jogByDistance(float dx, float dy, float speed);
    bool jogZByDistance(float dz);

    // Clears the tool-on request and fires the laser off, when the protocol
    // can fire and the tool was on (before homing, zeroing and jobs).
    void turnToolOff();
    // A test fire that is on goes off before anything else moves or starts
    // the machine: the laser is marked off and the fire-off is sent, after
    // waiting up to the fire-off wait for a busy controller to take it.
    // True when no test fire was on or the off went out; false leaves it
    // shown on, and the caller's move does not run. Without a protocol that
    // can fire there is nothing to send and only the mark goes.
    bool switchTestFireOff();
    // The same for a move made outside the service (saved positions, the
    // head camera's moves), through the program's service; the refusal goes
    // to the debug log. True without a service: no test fire can be on.
    static bool testFireOffBeforeMove(const char *refusal);
    static constexpr int kFireOffWaitMs = 2000;
    static void setFireOffWaitMs(int ms) { s_fireOffWaitMs = ms; }
    // The program's absolute move, in the kind moveCoordinateMode gives;
    // neither checked for readiness nor kept on the bed.
    void SetLaserPosition(const Point2 &position);
    // 1 (machine) or 2 (work): the coordinate kind of absolute moves.
    static int moveCoordinateMode();

    int speedOverridePercent() const { return m_speedOverridePercent; }
    int powerOverridePercent() const { return m_powerOverridePercent; }

signals:
    void speedOverridePercentUpdated(int percent);
    void powerOverridePercentUpdated(int percent);

public slots:
    // Continuous jogs run from a press to its release; otherwise a click
    // makes one step.
    void JogXPos_pressed();
    void JogXNeg_pressed();
    void JogYPos_pressed();
    void JogYNeg_pressed();
    void JogXPos_clicked();
    void JogXNeg_clicked();
    void JogYPos_clicked();
    void JogYNeg_clicked();
    void JogXPos_released();
    void JogXNeg_released();
    void JogYPos_released();
    void JogYNeg_released();
    void JogZPos_pressed();
    void JogZNeg_pressed();
    void JogAPos_pressed();
    void JogANeg_pressed();
    void JogZPos_clicked();
    void JogZNeg_clicked();
    void JogAPos_clicked();
    void JogANeg_clicked();
    void JogZPos_released();
    void JogZNeg_released();
    void JogAPos_released();
    void JogANeg_released();
    void JogXNegYPos_clicked();
    void JogXPosYPos_clicked();
    void JogXPosYNeg_clicked();
    void JogXNegYNeg_clicked();
    void ZeroX_clicked();
    void ZeroY_clicked();
    void ZeroZ_clicked();
    void ZeroAll_clicked();
    void HomeX_clicked();
    void HomeY_clicked();
    void HomeZ_clicked();
    void HomeXY_clicked();
    // Kind 1 on a protocol without machine coordinates is converted to
    // work coordinates, written back into target.
    void GoToPos_clicked(ToolPosition &target, int kind);
    void QueryPos_clicked();
    void SetOrigin_clicked();
    void ClearOrigin_clicked();
    void SetFinishPos_clicked();
    void Fire_clicked();
    void ToolEnable_clicked();
    void Coolant_clicked();
    void Vacuum_clicked();
    void Focus_clicked();
    void GoToUserOrigin();
    void ContinuousJog_clicked(bool on);
    // Steps 2 (+10 %), 1 (+1 %), 0 (back to 100 %), -1, -2.
    void OverridePower_clicked(int step);
    void OverrideSpeed_clicked(int step);

private:
    void pressXY(char axis, float direction);
    void clickXY(float dx, float dy);
    void releaseJog(char axis);
    void clickDiagonal(float dx, float dy);
    void pressZ(float direction);
    void clickZ(float direction);
    void pressA(float direction);
    void clickA(float direction);
    void homeAxis(int axis);
    void zeroAxis(int axis);
    void toggleAccessory(bool vacuum);
    bool overrideStep(int step, bool speed);
    // Marks the laser off and sends the fire-off, also to a busy controller.
    bool sendFireOff();
    // The test fire went off, or the move is refused with this log line.
    bool testFireOffFor(const char *refusal);

    static inline int s_fireOffWaitMs = kFireOffWaitMs;

    // The laser is lit by the test fire (Fire_clicked), not by the tool.
    // The Move panel's Fire asks for the tool with its fire; that laser is
    // still a test fire, which no move carries.
    bool m_testFireLit = false;
    int m_speedOverridePercent = 100;
    int m_powerOverridePercent = 100;
    // The continuous jog this service's press started: its release stops it
    // on the same controller whatever the settings or readiness say by then.
    QPointer<Protocol> m_jogProtocol;
    char m_jogAxis = 0;
};
