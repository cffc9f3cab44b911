#pragma once

// What the galvo dialogs need of the main window, so that they include
// nothing of it and are tested with a recording host. The window installs
// itself at construction; without a host the dialogs run no job.

#include <QList>

struct CutPlan;
class QWidget;
class Shape;
struct Rect2;

class GalvoWindowHost
{
public:
    virtual ~GalvoWindowHost() = default;

    // What the galvo dialogs use of the window's job road and design. Without
    // a window each does nothing: no shapes, no job, no framing, nothing
    // drawn, every option off.

    // Outputs the caller's shapes instead of the document's, as the window's
    // own job output does (mode 1 starts the job on the device).
    virtual void runJob(QList<Shape *> &shapes, const Rect2 &bounds, int mode, CutPlan *plan,
                        QWidget *previewParent);
    // Each sets the window's option and answers its previous state.
    virtual bool setCutSelected(bool on);
    virtual bool swapOptimizeCuts(bool on);

    // Cylinder projection: the shapes a job would output now (false, after
    // telling the user, when there are none), the valid area of the current
    // correction (0 when it is off) and that area drawn as one undo step.
    virtual bool collectOutputShapes(QList<Shape *> &shapes);
    virtual int cylinderCorrectionCheck(const QList<Shape *> &shapes, Rect2 &validArea, bool askUser, bool force);
    virtual void showCorrectionArea(const Rect2 &area);

    // Rotary set-up: mirrors the output vertically about the bed, or not.
    virtual void setRotaryOutputMirror(bool mirror);

    // Repeat marking: the window's own job start and galvo framing (its
    // start request comes back through completed).
    virtual void outputJob(int mode, CutPlan *plan);
    virtual void frameGalvo(bool allowMove = true, bool allowScaleRotate = true, bool applyToShapes = true,
                            bool runInDialog = true, bool *completed = nullptr);

    // Rotary marking: after a run, true when the design has output variable
    // text (its serial number then advances as Auto-Advance says).
    virtual bool advanceVariableText();
};

// The program's host; null when none is installed.
GalvoWindowHost *galvoWindowHost();
void setGalvoWindowHost(GalvoWindowHost *host);
