#pragma once

// The "Rotary Framing" dialog: turns the rotary to one frame segment at a
// time and traces its outline with the red light until the user steps to
// another; in centre mode it traces a line at the output centre instead and
// lets the user shift it. The red light stops when the dialog goes. Runs
// modally on the GUI thread; the waits around a rotary move block it.

#include "model/document/projectsettings.h"
#include "ui/dialogs/framing/arrowkeyhandler.h"
#include "ui/galvo/galvoinputreader.h"
#include "ui/galvo/rotary/rotaryframeplan.h"

#include <QDialog>
#include <QList>

#include <cstdint>
#include <limits>

class Protocol;
class QLabel;
class QPushButton;

class RotaryRunner_Frame : public QDialog
{
    Q_OBJECT
public:
    explicit RotaryRunner_Frame(QWidget *parent = nullptr);
    ~RotaryRunner_Frame() override;

    // The waits before and after a move (tries of busyWaitMs each) and the
    // pause after an accepted move, shortened by tests.
    static inline int busyWaitMs = 100;
    static inline int busyWaitTries = 50;
    static inline int settleMs = 30;
    // Centre-mode steps (mm): Shift and Ctrl, Shift, Ctrl, neither.
    static constexpr float kStepShiftCtrl = 10.0f;
    static constexpr float kStepShift = 5.0f;
    static constexpr float kStepCtrl = 0.5f;
    static constexpr float kStepPlain = 1.0f;

    // Set by the opener after construction.
    Protocol *protocol = nullptr; // not owned
    GalvoRotaryConfig config;     // a copy of the runner's record
    QList<RotaryFrameSegment> segments;
    int segmentCount = 0;
    bool centerMode = false;
    float centerBase = 0.0f;   // mm
    float centerOffset = 0.0f; // mm
    int centerAxis = 0;

    bool firstShow = true;
    int frameTimer = 0;
    int segmentIndex = 0;
    int lastFramed = -1; // the segment whose outline the protocol holds
    // Matches no real target, so the first segment always moves.
    int32_t lastSteps = std::numeric_limits<int32_t>::max();

    QPushButton *pbPrevSlice = nullptr, *pbNextSlice = nullptr;
    QLabel *lblStatus = nullptr;

    void stepSegment(int delta);
    void startFraming();

public slots:
    void on_pbPrevSlice_clicked();
    void on_pbNextSlice_clicked();

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void timerEvent(QTimerEvent *event) override;

private:
    void stopFraming();
    // Starts the frame timer and hands the segment's outline over when the
    // protocol does not hold it yet.
    void beginFrame(bool sendOutline);
    void stepCenter(int delta);
    void moveToSegment();
    // Sleeps busyWaitMs while busy (or moving) holds, at most busyWaitTries
    // times.
    template <class Busy>
    void waitWhile(Busy busy) const;

    ArrowKeyHandler m_keys;
    GalvoInputReader m_inputs; // the board's stop input is this dialog's
};
