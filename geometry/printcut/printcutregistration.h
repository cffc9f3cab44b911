#pragma once

// Print-and-cut registration: two target shapes of the design paired with
// the head positions where their printed marks lie, the check that the two
// pairs are far enough apart, and the rings the canvas draws round them.

#include "app/core/point2.h"
#include "app/core/rect2.h"

#include <functional>

class Protocol;
class QPainter;
class QTransform;
class Shape;

class PrintCutRegistration
{
public:
    // Records the first pair; valid when the head position is known.
    void setFirstTarget(Shape *shape, Protocol *protocol);
    // Records the second pair; valid when the head position is known and
    // both the design and the machine distances reach kMinSeparation.
    void setSecondTarget(Shape *shape, Protocol *protocol);
    // Drops pairs whose shapes left the document or moved, and shows the
    // state on the main window's two target actions.
    void validate();
    void reset();
    // Rings round the valid targets, in view (pixel) coordinates; the canvas
    // calls it after the shapes.
    void drawMarkers(QPainter &painter, const QTransform &view) const;

    static constexpr float kMinSeparation = 1.0f; // mm, in the design and on the machine
    static constexpr int kRingPen = 5;            // pixels
    static constexpr int kAlignRingGrowth = 6;    // pixels added to the radius

    Shape *firstShape = nullptr; // not owned
    Rect2 firstRect;
    Point2 firstTarget;
    Point2 firstActual; // less the device's process offset when it is enabled
    bool firstValid = false;
    Shape *secondShape = nullptr; // not owned
    Rect2 secondRect;
    Point2 secondTarget;
    Point2 secondActual;
    bool secondValid = false;
    bool alignScaled = false;   // "Align Output to Targets"
    bool alignUnscaled = false; // "Align Output to Targets (no scaling)"

private:
    bool readTarget(Shape *shape, Protocol *protocol, Shape *&target, Rect2 &rect, Point2 &centre,
                    Point2 &actual);
};

// The one registration of the run, made at start-up; null before that.
PrintCutRegistration *printCutRegistration();
void setPrintCutRegistration(PrintCutRegistration *registration);

// The protocols sit above geometry: the protocol layer installs the head
// position query (Protocol::positionXY). Without it no position is known.
using PositionXYReader = bool (*)(Protocol *protocol, float &x, float &y);
void setPositionXYReader(PositionXYReader reader);

// What the main window shows of the registration; it installs these.
struct PrintCutWindowHooks
{
    // The checked state of "Set First Target Position" and "Set Second
    // Target Position".
    std::function<void(bool firstValid, bool secondValid)> showTargetState;
    // The main window's print-and-cut reset: resets the record, unchecks
    // both target actions and refreshes. Without it the record resets itself.
    std::function<void(PrintCutRegistration &registration)> resetPrintCut;
};
void setPrintCutWindowHooks(PrintCutWindowHooks hooks);
