#pragma once

// The line tool (tool 2): a path drawn point by point. A click places a
// corner point (or a smooth one in smooth mode, S), a click with a drag
// pulls out mirrored handles and makes a smooth point, and the segment to
// the pointer is a real, provisional part of the design that the tool
// undoes and rebuilds at every move until a click commits it. A click on
// the first point closes the path; a first click on an end of an open path
// of the current layer continues it, a later one on another such path's
// end joins the two.

#include "model/shapes/pathlist.h"
#include "ui/canvas/uitool.h"

#include <QList>

class PathShape;
class QPainter;
class UndoNode;
struct VertEdit;

class LineTool : public UITool
{
public:
    static constexpr float kDragPixels = 12.0f;        // a press farther than this pulls handles
    static constexpr float kSmoothFactor = 0.35f;      // handle length per neighbour distance
    static constexpr float kMinSquaredLength = 0.000001f;
    static constexpr float kChordTolerance = 0.0001f;  // a curve this flat becomes a line
    static constexpr float kCloseTolerance = 0.0001f;  // of the closing step
    static constexpr float kGuidePixels = 2000.0f;

    // 0 idle; 1 first segment of a new path; 2 appending; 3 first segment
    // added to an open path being continued; 4 the press after that; 5 a
    // press on an end of another open path (join).
    enum State : int { Idle = 0, FirstSegment = 1, Appending = 2, Continuing = 3, ContinuePress = 4, Joining = 5 };

    explicit LineTool(EditWindow *canvas);
    // Takes back the provisional segment (it was never clicked), but does
    // not finish or tidy the path: the committed points stay as they are.
    ~LineTool() override;

    void mousePress(Point2 &point) override;
    void refresh() override;
    void mouseMove(Point2 &point) override;
    void mouseRelease(Point2 &point) override;
    // No selection commands while a button is held (the path is being
    // rebuilt under them).
    bool allowsEditCommands() override { return !buttonHeld; }
    bool cancel() override;
    void drawOverlay(QPainter *painter, const QTransform &view) override;
    bool statusText(QString &text, bool &replace) override;
    bool keyPress(QKeyEvent *event) override;
    const char *name() const override { return "Line"; }

    // Shared by every line tool of the run, toggled by H.
    static bool showNodes;

    bool buttonHeld = false;
    bool pointSmooth = false;
    bool firstPointSmooth = false;
    bool pressOnPathEnd = false;
    bool dragging = false; // kept after the release until the next press
    bool continueFromStart = false;
    bool firstPointHasHandles = false;
    bool previousPointDragged = false;
    bool constrained = false;
    int pointCount = 0;
    Point2 pressPoint;
    Point2 previousAnchor;
    Point2 lastAnchor;
    Point2 currentPoint;
    Vert savedFirstVertex; // position, outgoing and incoming handle as released
    Point2 handlePoint;
    Point2 mirroredHandle;
    Point2 savedHandlePair[2]; // outgoing, incoming
    Point2 lastRawPosition;
    PathShape *drawnPath = nullptr;  // in the document, not owned
    PathShape *joinTarget = nullptr; // likewise
    bool undoBusy = false;
    UndoNode *provisionalEntry = nullptr; // owned by the undo manager
    bool closed = false;
    bool smoothMode = false;
    bool hintShown = false;
    int nodeMarkerSize = 3;
    int state = Idle;

private:
    // The state an ordinary press gives, before an open path's end was
    // found under it: a failed join goes on from there.
    int pressState = Idle;
    // The vertex count of a path being continued when it was taken up.
    int continuedCount = 0;

    // The press without input of its own: C places it on the first vertex
    // exactly, so neither snapping nor Shift may move it.
    void pressAt(Point2 &point, bool snapIt);
    // Snaps into out (Ctrl inverts object snapping); answers whether object
    // snapping was on.
    bool snapPosition(Point2 &p, SnapResult *out);
    // Shift's constraint about an origin, where it applies.
    void constrainAbout(Point2 &p, const Point2 &origin);
    void showHint();
    void clearHint();

    void update();
    void firstSegment();
    void appendPoint();
    void extend();
    void join();
    void finish();
    void tidy(PathShape *path);

    bool provisionalIsNewest() const;
    // Undoes the provisional entry when it is still the newest and drops it
    // from the redo list (it was never the user's step); forgets it either way.
    void discardProvisional();
    // The type of the segment to a new point after vertex last.
    int newSegmentType(const Vert &last) const;
    // Closes the path when its end came back onto its start.
    void closeIfBack();
    // The closing onto a smooth first vertex: n takes its handles.
    void closeOntoSmoothStart(Vert &n, QList<VertEdit> &edits);
};
