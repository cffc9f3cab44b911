#pragma once

// Runs the current job a set number of times on a galvo machine, turning
// or moving an external motor by a fixed increment between runs and, at the
// end, bringing it back the shorter way. A 0 ms timer steps the run; a 50 ms
// timer polls the machine's stop, frame and start inputs. Jobs start
// through the main window's own job output (the galvo window host).

#include "CoreGui/laser/galvo/galvosettings.h"
#include "ui/galvo/galvoinputreader.h"

#include <QDialog>
#include <QElapsedTimer>

class LaserDevice;
class Protocol;
class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QDialogButtonBox;

enum class RepeatMarkStep {
    Idle = 0,
    Begin = 1,
    MoveToRun = 2,
    WaitMove = 3,
    Return = 4,
    WaitReturn = 5,
    Settle = 6,
    StartJob = 7,
    WaitJob = 8,
};

// Which external motor every repeat-marking dialog moves (0 or 1); kept for
// the program's run, stored with the device as "RepeatMark_Motor".
int repeatMarkMotor();
void setRepeatMarkMotor(int motor);

// The move that takes a rotary motor d steps the shorter way round a
// rotation of stepsPerRotation steps; half a rotation goes backwards from a
// forward remainder and forwards from a backward one.
int repeatShorterMove(int d, float stepsPerRotation);

class RepeatMarking_Galvo : public QDialog
{
    Q_OBJECT
public:
    RepeatMarking_Galvo(QWidget *parent, Protocol *protocol, LaserDevice *device);
    ~RepeatMarking_Galvo() override;

    static constexpr int kInputPollMs = 50;
    static constexpr int kResumeWaitMs = 250;
    static constexpr int kResumeCheckMs = 10;
    static constexpr int kAxisReadTimeoutMs = 500;
    static int resumeWaitMs; // kResumeWaitMs; tests shorten it

    Protocol *protocol = nullptr;  // not owned
    LaserDevice *device = nullptr; // not owned

    RepeatMarkStep step() const { return m_step; }
    bool running() const { return m_runTimer != 0; }
    bool paused() const { return m_paused; }
    const ExternalAxisConfig &axisConfig() const { return m_axis; }
    int originSteps() const { return m_originSteps; }
    int currentSteps() const { return m_currentSteps; }
    float position() const { return m_position; }
    int repeatCount() const { return m_repeatCount; }
    float increment() const { return m_increment; }
    int pauseAfterMove() const { return m_pauseAfterMove; }
    bool returnSetting() const { return m_returnSetting; }

    QSpinBox *sbRepCount = nullptr;
    QDoubleSpinBox *sbIncrement = nullptr;
    QPushButton *pbCalc = nullptr;
    QSpinBox *sbPauseAfterMove = nullptr;
    QSpinBox *sbCompleted = nullptr;
    QPushButton *pbClearCount = nullptr;
    QLabel *label = nullptr;
    QLabel *lblPosition = nullptr;
    QDoubleSpinBox *sbJogDist = nullptr;
    QPushButton *pbJogZero = nullptr;
    QPushButton *pbJogNeg = nullptr;
    QPushButton *pbJogPos = nullptr;
    QPushButton *pbSetZero = nullptr;
    QLabel *lblStatus = nullptr;
    QPushButton *pbStart = nullptr;
    QPushButton *pbPause = nullptr;
    QPushButton *pbStop = nullptr;
    QPushButton *pbFrame = nullptr;
    QPushButton *pbSetup = nullptr;
    QDialogButtonBox *buttonBox = nullptr;

    // A run under way refuses every close (Escape, the window's frame), as
    // it disables its Close button: leaving mid-run would strand the series
    // flag and the motor.
    void done(int result) override;

public slots:
    void on_RepeatMarking_Galvo_finished(int result);
    void on_pbStart_clicked();
    void on_pbPause_clicked();
    void on_pbStop_clicked();
    void on_pbFrame_clicked();
    void on_pbSetup_clicked();
    void on_pbCalc_clicked();
    void on_pbJogZero_clicked();
    void on_pbJogPos_clicked();
    void on_pbJogNeg_clicked();
    void on_pbSetZero_clicked();
    void on_pbClearCount_clicked();

protected:
    void showEvent(QShowEvent *event) override;
    void timerEvent(QTimerEvent *event) override;

private:
    void readValues();
    void loadAxisSettings();
    void runStep();
    // Ends a series that cannot go on, the reason in the status line.
    void endSeries(const QString &why);
    void jogBy(float distance);
    void showPosition(float position);
    // Relative move of the repeat motor; maxSpeed replaces MaxSpeed.
    bool moveBy(int steps, int32_t maxSpeed);
    bool axisMoving() const;
    // Carries out a pause request; false when the machine refused it.
    bool carryOutPause();
    void showPaused(bool paused);
    void setIdle();
    void pollInputs();

    int m_repeatCount = 4;
    float m_increment = 90.0f;
    int m_pauseAfterMove = 50;
    bool m_returnSetting = true;
    int m_runTimer = 0;
    int m_inputTimer = 0;
    GalvoInputReader m_inputs; // the board's inputs are this dialog's
    RepeatMarkStep m_step = RepeatMarkStep::Idle;
    ExternalAxisConfig m_axis;
    int m_runIndex = 0;
    float m_position = 0.0f;
    int m_originSteps = 0;
    int m_currentSteps = 0;
    bool m_shown = false;
    bool m_pauseRequested = false;
    bool m_paused = false;
    bool m_stopRequested = false;
    bool m_stopNotConfirmedSaid = false; // this press's unconfirmed stop was said
    bool m_inStep = false; // the job start may spin the event loop
    QElapsedTimer m_settleTimer;
};
