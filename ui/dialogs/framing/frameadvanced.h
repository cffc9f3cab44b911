#pragma once

// Least form of the "Live Framing" dialog of galvo machines, made and run
// through the dialog factory: it takes what its callers hand it under the
// names its real form keeps and answers nothing (no start, no offset). The
// galvo board's end-of-job outputs are left to the dialog for its whole
// life, as the real dialog needs. The live-framing work replaces it with
// the real dialog under the same name.

#include "app/core/point2.h"
#include "ui/dialogs/dialogfactory.h"

#include <QList>
#include <QSet>

class Protocol;
class Shape;

class FrameAdvanced : public LeastDialog
{
    Q_OBJECT
public:
    explicit FrameAdvanced(QWidget *parent = nullptr);
    ~FrameAdvanced() override;

    // The shapes to frame and the ones (array copies) that move no
    // top-level shape of the design; neither is owned.
    void setShapes(const QList<Shape *> &shapes, const QSet<Shape *> &skip);
    void configure(bool moveAllowed, bool scaleAllowed, bool rotateAllowed, bool applyToShapes,
                   bool runInDialog);
    void beginFraming();

    const QList<Shape *> &shapes() const { return m_shapes; }
    const QSet<Shape *> &skipSet() const { return m_skip; }
    bool moveAllowed() const { return m_moveAllowed; }
    bool scaleAllowed() const { return m_scaleAllowed; }
    bool rotateAllowed() const { return m_rotateAllowed; }
    bool applyToShapes() const { return m_applyToShapes; }
    bool runInDialog() const { return m_runInDialog; }
    bool framingBegun() const { return m_framingBegun; }

    Protocol *protocol = nullptr; // not owned; null: the machine is never touched
    // Results, read after exec: the caller starts the job through the main
    // window's Start; a start was asked for; how far the design was moved (mm).
    bool startViaMainWindow = false;
    bool startRequested = false;
    Point2 liveOffset;

private:
    QList<Shape *> m_shapes;
    QSet<Shape *> m_skip;
    bool m_moveAllowed = true;
    bool m_scaleAllowed = true;
    bool m_rotateAllowed = true;
    bool m_applyToShapes = true;
    bool m_runInDialog = true;
    bool m_framingBegun = false;
};
