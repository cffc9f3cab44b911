#pragma once

// The "Rotary Marking" dialog: runs a built job on a galvo machine with a
// rotary slice by slice, turning the object between slices, with jogs, the
// rotary zero, pause, stop and a check of the layers for settings that suit
// a rotary badly. Everything runs on the GUI thread, stepped by a 0 ms timer
// (the run) and a 50 ms one (the machine's external inputs).

#include "app/core/matrix2.h"
#include "ui/galvo/galvoinputreader.h"
#include "ui/galvo/rotary/rotaryframeplan.h"
#include "ui/galvo/rotary/rotaryplan.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QList>

#include <cstdint>

class LaserDevice;
class Protocol;
class QCheckBox;
class QDialogButtonBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QRadioButton;
class RotaryRunner_Frame;
class Shape;
struct CutPlan;

enum RotaryRunStep : int32_t {
    Idle = 0,
    Begin = 1,
    MoveToSlice = 2,
    WaitMove = 3,
    Return = 4,
    WaitReturn = 5,
    SendSlice = 6,
    WaitSlice = 7,
};

class RotaryRunner_Galvo : public QDialog
{
    Q_OBJECT
public:
    explicit RotaryRunner_Galvo(QWidget *parent = nullptr);
    ~RotaryRunner_Galvo() override;

    // Set by the opener after construction; none is owned.
    Protocol *protocol = nullptr;
    LaserDevice *device = nullptr;
    CutPlan *plan = nullptr;
    QList<Shape *> shapes; // the shapes the plan was built from
    // The segments of one Frame press, emptied when its dialog is done.
    QList<RotaryFrameSegment> frameSegments;
    Matrix2 printCutTransform = Matrix2::identity; // the window's output transform

    // The waits, shortened by tests: the sleep of the waiting run states,
    // and the resume wait with its poll.
    static inline int idleSleepMs = 1;
    static inline int resumeWaitMs = 250;
    static inline int resumePollMs = 10;
    static constexpr int kInputPollMs = 50;
    static constexpr int kAxisReadTimeoutMs = 500;
    static constexpr float kDefaultJogIncrement = 5.0f;
    // Splits up to this width are narrow enough for a scan to run along
    // the rotation.
    static constexpr float kNarrowSplit = 5.0f;

    // The planning values and slices; its config is the runner's record.
    RotaryPlanner planner;
    GalvoRotaryConfig &config = planner.config;
    bool configLoaded = false;
    int runTimer = 0;
    int inputTimer = 0;
    RotaryRunStep step = Idle;
    int sliceIndex = 0;
    int sliceCount = 0;
    float position = 0.0f; // mm of surface
    int32_t lastSteps = 0;
    bool pauseRequested = false, paused = false, stopRequested = false, stopPressed = false;
    bool stopNotConfirmedSaid = false; // this press's unconfirmed stop was said
    bool firstShow = true;
    bool planReady = true; // the opener's plan can be used unchanged
    bool updating = false;
    float elapsedSeconds = 0.0f, elapsedBase = 0.0f;

    QDoubleSpinBox *sbSplitSize = nullptr, *sbOverlap = nullptr, *sbObjDiameter = nullptr;
    QDoubleSpinBox *sbMaxShapeSize = nullptr, *sbOutputCenter = nullptr, *sbJogDist = nullptr;
    QLabel *lblSplitSize = nullptr, *lblOverlap = nullptr, *lblObjDiameter = nullptr;
    QLabel *lblMaxShapeSize = nullptr, *lblMaxShapeSize_2 = nullptr;
    QLabel *lblPosition = nullptr, *lblStatus = nullptr, *lblTime = nullptr;
    QCheckBox *cbRunWholeShapes = nullptr;
    QRadioButton *rbRunByShapes = nullptr, *rbRunBySlices = nullptr;
    QPushButton *pbShowCenter = nullptr, *pbJogZero = nullptr, *pbJogNeg = nullptr, *pbJogPos = nullptr;
    QPushButton *pbSetZero = nullptr, *pbStart = nullptr, *pbPause = nullptr, *pbStop = nullptr;
    QPushButton *pbFrame = nullptr, *pbSetup = nullptr, *pbSanityCheck = nullptr;
    QDialogButtonBox *buttonBox = nullptr;

    void loadSettings();
    void saveSettings();
    void updateSplitInfo();
    void showPosition();
    void updateElapsedTime();
    void runStep();
    void planSlices();
    void setSliceTarget(RotarySlice &slice) const { planner.setSliceTarget(slice); }

public slots:
    void on_pbStart_clicked();
    void on_pbSetup_clicked();
    void on_pbPause_clicked();
    void on_pbStop_clicked();
    void on_pbFrame_clicked();
    void on_pbShowCenter_clicked();
    void on_RotaryRunner_Galvo_finished(int result);
    void on_pbJogPos_clicked();
    void on_pbJogNeg_clicked();
    void on_pbJogZero_clicked();
    void on_pbSetZero_clicked();
    void on_cbRunWholeShapes_stateChanged(int state);
    void on_sbSplitSize_valueChanged(double value);
    void on_sbObjDiameter_valueChanged(double value);
    void on_pbSanityCheck_clicked();
    // While a run is under way the dialog stays: a close would leave the
    // slice running and the job series flag set.
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;
    void timerEvent(QTimerEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void buildForm();
    // The form's values into the record: Start, Frame and the sanity check
    // each take their own share.
    void readForm(bool forStart, bool forFrame);
    float lengthFactor() const;
    int lengthDecimals() const;
    float fieldSize(int axis) const;
    bool moveRotary(int32_t minSpeed, int32_t maxSpeed, int32_t target, bool relative);
    void sayMoveRefused();
    bool rebuildPlan();
    // False when the protocol refused the slice's job.
    bool sendSlice(RotarySlice &slice);
    // False when the protocol refused it.
    bool sendClosingJob();
    // The head of the two slice states: true while busy, or when a stop
    // ended the run.
    bool waitOrStop();
    void handleSliceWait();
    void finishRun();
    // Runs the frame dialog with Start and Frame held off, so the machine's
    // start and frame inputs cannot run a job or a second frame under it.
    void runFrameDialog(RotaryRunner_Frame &dialog);
    void jog(float distance);
    void sleepIdle() const;
    void pollInputs();

    QElapsedTimer m_elapsed;
    int m_shownSeconds = -1;
    bool m_sliceRun = false; // this run sent at least one slice
    GalvoInputReader m_inputs; // the board's inputs are this dialog's
    // What went wrong after the last slice (the closing job, the return),
    // said once the run has ended.
    QStringList m_endProblems;
};
