#pragma once

// What the galvo dialogs need of the main window beyond its job road, so
// that they include nothing of it and are tested with a recording host. The
// window installs itself at construction; without a host the dialogs run no
// job.

#include "ui/dialogs/jobroadhost.h"

#include <QList>

class Shape;
struct Rect2;

class GalvoWindowHost : public JobRoadHost
{
public:
    // What the galvo dialogs use of the window's design and galvo state
    // (the job road's calls are JobRoadHost's). Without a window each does
    // nothing: no shapes, no framing, nothing drawn.

    // Cylinder projection: the shapes a job would output now (false, after
    // telling the user, when there are none), the valid area of the current
    // correction (0 when it is off) and that area drawn as one undo step.
    virtual bool collectOutputShapes(QList<Shape *> &shapes);
    virtual int cylinderCorrectionCheck(const QList<Shape *> &shapes, Rect2 &validArea, bool askUser, bool force);
    virtual void showCorrectionArea(const Rect2 &area);

    // Rotary set-up: mirrors the output vertically about the bed, or not.
    virtual void setRotaryOutputMirror(bool mirror);

    // Repeat marking: the window's galvo framing (its start request comes
    // back through completed).
    virtual void frameGalvo(bool allowMove = true, bool allowScaleRotate = true, bool applyToShapes = true,
                            bool runInDialog = true, bool *completed = nullptr);

    // Rotary marking: after a run, true when the design has output variable
    // text (its serial number then advances as Auto-Advance says).
    virtual bool advanceVariableText();
};

// The program's host; null when none is installed.
GalvoWindowHost *galvoWindowHost();
void setGalvoWindowHost(GalvoWindowHost *host);
