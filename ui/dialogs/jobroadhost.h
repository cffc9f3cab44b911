#pragma once

// What the job and framing dialogs need of the main window's job road, so
// that they include nothing of the window (which sits on the floor above)
// and are tested with a recording host. The window installs itself at
// construction and takes itself out before its members go; without a host
// these calls do nothing: no job, no framing, every option off.

#include <QByteArray>
#include <QList>

struct CutPlan;
struct Point2;
struct Rect2;
class Protocol;
class QWidget;
class Shape;

class JobRoadHost
{
public:
    virtual ~JobRoadHost() = default;

    // The window's own job output of the design (mode 0 builds into plan
    // for the caller, 1 starts on the device); true when the job was built,
    // or went to the machine. A refusal is said by the window.
    virtual bool outputJob(int mode, CutPlan *plan);
    // Encodes a built plan inside the protocol and drops the bytes; true
    // when the machine took the job (a refusal is said by the window).
    virtual bool generateMachineJob(CutPlan &plan);
    // Outputs the caller's shapes instead of the document's.
    virtual void runJob(QList<Shape *> &shapes, const Rect2 &bounds, int mode, CutPlan *plan,
                        QWidget *previewParent);
    // Traces rect on the machine, placed as the job of jobBounds would be.
    virtual void frameRectangle(const Rect2 &jobBounds, const Rect2 &rect, float power, bool refire);
    // The live-framing dialog over the shapes; whether a start was asked
    // for and how far the outline was moved (mm) come back. Without a window
    // neither is touched.
    virtual void runAdvancedFraming(QWidget *parent, const QList<Shape *> &shapes, bool &startRequested,
                                    Point2 &offset);
    // The protocol's answer: 0 when it took the G-code (or there was none to
    // send), else its refusal; without a window nothing is taken.
    virtual int sendGCodeToController(const QByteArray &gcode, bool fromFile, bool upload, bool last);
    // Each sets the window's option and answers its previous state.
    virtual bool setCutSelected(bool on);
    virtual bool swapOptimizeCuts(bool on);
    // Before a road starts the machine: the test fire and the tool go off.
    // false when the test fire's off did not go out (nothing may start);
    // true without a window, which leaves no test fire on.
    virtual bool laserOffBeforeRun();
    // The window's Start refusal, for every road that starts a job: true
    // without an active protocol, while it is busy or a transfer waits
    // (nothing said: the state line shows it); the window adds its word
    // for a machine that has not answered.
    virtual bool refusesStart(bool criticalBox);
    // The questions every road asks before a job runs on the machine: is it
    // there, busy, taking a file, in alarm, its door open (only for a run;
    // a stored send asks no door), then the test fire goes off. true when
    // one refused, each refusal said. The window adds its word for a
    // machine that has not answered; without a window the boxes are the same.
    virtual bool refusesJobStart(bool run = true, QWidget *parent = nullptr);
};

// The machine's part of refusesJobStart, said over parent.
bool machineRefusesJob(Protocol *protocol, bool run, QWidget *parent);

// What sendGCodeToController answers when there is no machine to take it.
inline constexpr int kGCodeNotTaken = 2;

// The program's host; null when none is installed.
JobRoadHost *jobRoadHost();
void setJobRoadHost(JobRoadHost *host);
