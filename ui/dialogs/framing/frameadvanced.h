#pragma once

// The "Live Framing" dialog of galvo machines, made and run through the
// dialog factory. While it is open the machine traces one of seven outlines
// of the job over and over; the arrow, page and rotation keys move, scale
// and rotate the design (or only the outline) and the trace follows. Start
// runs the job inside the dialog (or hands it back to the caller), again and
// again with Repeat, Run Continuously and Stop At, and the controller's
// external inputs start and stop runs; after each run the dialog frames
// again. The galvo board's end-of-job outputs are left to the dialog for its
// whole life: it sets them after each run it counts.

#include "CoreGui/laser/framepath.h"
#include "app/core/point2.h"
#include "ui/dialogs/dialogfactory.h"
#include "ui/dialogs/framing/frameoutlines.h"
#include "ui/galvo/galvoinputreader.h"

#include <QDialog>
#include <QList>
#include <QSet>

#include <memory>

class ArrowKeyHandler;
struct CutPlan;
class CylinderCorrection;
class Protocol;
class QCheckBox;
class QDialogButtonBox;
class QLabel;
class QPushButton;
class QSpinBox;
class Shape;
class UndoMoveShapes;
class UndoRotateShapes;
class UndoScaleShapes;

// Runs completed from live-framing dialogs since the program started; kept
// when a dialog closes, reset only by "Reset Count". GUI thread only.
extern int frameRepeatCount;

class FrameAdvanced : public QDialog
{
    Q_OBJECT
public:
    explicit FrameAdvanced(QWidget *parent = nullptr);
    // Stores the check boxes and the frame mode as the framing preferences
    // and leaves the live transform as one undo step.
    ~FrameAdvanced() override;

    // The shapes to frame and the ones (array copies) that move no
    // top-level shape of the design; neither is owned. Rebuilds the outlines.
    void setShapes(const QList<Shape *> &shapes, const QSet<Shape *> &skip);
    void configure(bool moveAllowed, bool scaleAllowed, bool rotateAllowed, bool applyToShapes,
                   bool runInDialog);
    // Starts the poll and the protocol's live frame.
    void beginFraming();
    // 1 Bounds, 2 Hull, 3 Contour, 0 none; any other value becomes 1.
    void setFrameMode(int mode);
    int frameMode() const { return m_mode; }
    // Makes the outline of the mode and the check boxes current.
    void selectFrameList();
    // One pass of the poll (the 0 ms timer runs it on every event-loop pass).
    void poll();

    const QList<Shape *> &shapes() const { return m_shapes; }
    const QSet<Shape *> &skipSet() const { return m_skip; }
    bool moveAllowed() const { return m_moveAllowed; }
    bool scaleAllowed() const { return m_scaleAllowed; }
    bool rotateAllowed() const { return m_rotateAllowed; }
    bool applyToShapes() const { return m_applyToShapes; }
    bool runInDialog() const { return m_runInDialog; }
    bool framingBegun() const { return m_timerId != 0; }
    // The outline the poll sends, empty when none.
    FramePath currentFramePath() const;
    const FrameOutlines &outlines() const { return m_outlines; }
    float liveScale() const { return m_liveScale; }
    float liveRotation() const { return m_liveRotation; }
    bool running() const { return m_running; }

    Protocol *protocol = nullptr; // not owned; null: the machine is never touched
    // Results, read after exec: the caller starts the job through the main
    // window's Start; a start was asked for; how far the design was moved (mm).
    bool startViaMainWindow = false;
    bool startRequested = false;
    Point2 liveOffset;

    // How long Start waits for a busy machine to finish before it gives up.
    static constexpr int kBusyWaitLimitMs = 5000;
    static int busyWaitLimitMs; // kBusyWaitLimitMs; tests shorten it
    // The blocking pauses of a start and a restart of the frame.
    static constexpr int kStartSettleMs = 50;
    static constexpr int kBusyStepMs = 10;
    static constexpr int kBusyPollMs = 1;

    QPushButton *pbFrame = nullptr;
    QPushButton *pbOFrame = nullptr;
    QPushButton *pbCFrame = nullptr;
    QCheckBox *cbIndividually = nullptr;
    QCheckBox *cbImageBounds = nullptr;
    QCheckBox *cbOutsideOnly = nullptr;
    QCheckBox *cbToolLayersOnly = nullptr;
    QPushButton *pbStart = nullptr;
    QPushButton *pbStop = nullptr;
    QPushButton *pbPause = nullptr;
    QPushButton *pbResetCounter = nullptr;
    QCheckBox *cbContinuous = nullptr;
    QLabel *lbCounter = nullptr;
    QCheckBox *cbRepeat = nullptr;
    QSpinBox *sbRepeatCount = nullptr;
    QCheckBox *cbStopAt = nullptr;
    QSpinBox *sbStopAt = nullptr;
    QLabel *lblModeStatus = nullptr;
    QDialogButtonBox *buttonBox = nullptr;

private slots:
    void on_FrameAdvanced_finished(int result);
    void on_pbFrame_clicked();
    void on_pbOFrame_clicked();
    void on_pbCFrame_clicked();
    void on_cbIndividually_stateChanged(int state);
    void on_cbOutsideOnly_stateChanged(int state);
    void on_cbToolLayersOnly_stateChanged(int state);
    void on_cbRepeat_stateChanged(int state);
    void on_cbStopAt_stateChanged(int state);
    void on_pbStart_clicked();
    void on_pbPause_clicked();
    void on_pbStop_clicked();
    void on_pbResetCounter_clicked();
    void on_cbImageBounds_stateChanged(int state);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void timerEvent(QTimerEvent *event) override;

private:
    void buildForm();
    void computeOutlines();
    void clearOutlines();
    void applyLiveTransform(const Point2 &delta, float scale, float rotation);
    void updateModeStatus();
    void updateRepeatCount();
    void sendFramePath(const FramePath &path);
    void startJob();
    // Builds the design's job into a new plan; false when the build asks the
    // dialog to close (the problem shapes are to be shown).
    bool buildPlan();
    void deletePlan();
    // The design holds variable text that advances with every job.
    bool designAdvancesPerRun() const;
    void pollRun();

    QList<Shape *> m_shapes;
    QSet<Shape *> m_skip;
    bool m_moveAllowed = true;
    bool m_scaleAllowed = true;
    bool m_rotateAllowed = true;
    bool m_applyToShapes = true;
    bool m_runInDialog = true;
    int m_timerId = 0;
    int m_mode = 0;
    float m_liveScale = 1.0f;
    float m_computedScale = 1.0f;
    float m_liveRotation = 0.0f;
    float m_computedRotation = 0.0f;
    bool m_running = false;
    bool m_lastPaused = false;
    bool m_stopRequested = false;
    Point2 m_rotaryOffset;
    std::unique_ptr<CutPlan> m_plan;
    FrameOutlines m_outlines;
    int m_current = -1;  // a FrameOutlines::PathId, -1 none
    int m_lastSent = -1; // -1: nothing sent since the last reset
    // The live transform, performed on the design and owned until pushed.
    std::unique_ptr<UndoRotateShapes> m_liveRotate;
    std::unique_ptr<UndoScaleShapes> m_liveScaleCommand;
    std::unique_ptr<UndoMoveShapes> m_liveMove;
    ArrowKeyHandler *m_arrowKeys = nullptr; // child of the dialog
    std::unique_ptr<CylinderCorrection> m_cylinder;
    bool m_cylinderEnabled = false;
    int m_cylinderAxis = 0;
    // The output-values switch of variable text was off before this dialog
    // turned it on: it goes off again with the dialog.
    bool m_clearVariableText = false;
    // The board's inputs are this dialog's from its construction on.
    GalvoInputReader m_inputs;
};
