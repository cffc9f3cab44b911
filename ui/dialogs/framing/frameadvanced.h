#pragma once

// Least form of the "Live Framing" dialog of galvo machines, made and run
// through the dialog factory. It traces the bounds or the convex hull of the
// shapes it is handed, for the whole job or path by path, over the
// protocol's repeating red-light frame, and its Start hands the job back to
// the caller (jobs are not run inside it; with them asked to run inside,
// Start stays disabled). The galvo board's end-of-job outputs are left to
// the dialog for its whole life, as the real dialog needs. The live-framing
// work replaces it with the real dialog under the same name: no live
// transform, containment tree, image bounds, tool-layer outline, contours
// (mode 3 traces nothing) or cylinder correction here.

#include "app/core/point2.h"
#include "ui/dialogs/dialogfactory.h"

#include <QDialog>
#include <QList>
#include <QSet>

class Protocol;
class QCheckBox;
class QLabel;
class QPushButton;
class Shape;

class FrameAdvanced : public QDialog
{
    Q_OBJECT
public:
    explicit FrameAdvanced(QWidget *parent = nullptr);
    // Stores the check boxes and the frame mode as the framing preferences.
    ~FrameAdvanced() override;

    // The shapes to frame and the ones (array copies) that move no
    // top-level shape of the design; neither is owned. Rebuilds the outlines.
    void setShapes(const QList<Shape *> &shapes, const QSet<Shape *> &skip);
    void configure(bool moveAllowed, bool scaleAllowed, bool rotateAllowed, bool applyToShapes,
                   bool runInDialog);
    // Starts the poll and the protocol's live frame.
    void beginFraming();
    // 1 Bounds, 2 Hull, 3 Contour; any other value becomes 1.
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
    QList<Point2> currentFramePath() const;

    Protocol *protocol = nullptr; // not owned; null: the machine is never touched
    // Results, read after exec: the caller starts the job through the main
    // window's Start; a start was asked for; how far the design was moved (mm).
    bool startViaMainWindow = false;
    bool startRequested = false;
    Point2 liveOffset;

    // How long Start waits for a busy machine to finish before it goes on.
    static constexpr int kBusyWaitLimitMs = 5000;
    static int busyWaitLimitMs; // kBusyWaitLimitMs; tests shorten it

    QPushButton *pbFrame = nullptr;
    QPushButton *pbOFrame = nullptr;
    QPushButton *pbCFrame = nullptr;
    QCheckBox *cbIndividually = nullptr;
    QCheckBox *cbOutsideOnly = nullptr;
    QCheckBox *cbImageBounds = nullptr;
    QCheckBox *cbToolLayersOnly = nullptr;
    QPushButton *pbStart = nullptr;
    QLabel *lblModeStatus = nullptr;

private slots:
    void on_FrameAdvanced_finished(int result);
    void on_pbFrame_clicked();
    void on_pbOFrame_clicked();
    void on_pbCFrame_clicked();
    void on_cbIndividually_stateChanged(int state);
    void on_cbOutsideOnly_stateChanged(int state);
    void on_cbToolLayersOnly_stateChanged(int state);
    void on_pbStart_clicked();

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    enum FramePathId { NoPath = -1, BoundsAll, BoundsEach, HullAll, HullEach, PathCount };

    void computeOutlines();
    void updateModeStatus();

    QList<Shape *> m_shapes;
    QSet<Shape *> m_skip;
    bool m_moveAllowed = true;
    bool m_scaleAllowed = true;
    bool m_rotateAllowed = true;
    bool m_applyToShapes = true;
    bool m_runInDialog = true;
    int m_timerId = 0;
    int m_mode = 0;
    QList<Point2> m_framePaths[PathCount];
    int m_current = NoPath;
    int m_lastSent = NoPath;
};
