#pragma once

// The fillet tool (tool 13): rounds the corner node of a selected path or
// parametric shape under the pointer with an arc of the window's fillet
// radius, restores a corner an earlier rounding made when its arc is
// clicked, and otherwise selects shapes. The cursor tells whether the
// hovered corner can be rounded.

#include "app/core/matrix2.h"
#include "model/shapes/pathlist.h"
#include "ui/canvas/uitool.h"

#include <vector>

class PathShape;
class Shape;

enum FilletCheck : int {
    FilletPossible = 0,
    FilletNotPossible = 1,
    FilletNoRoom = 2,
    FilletCurvedSide = 3,
};

// What the straight-corner check found, in world coordinates.
struct StraightCorner
{
    int incoming = -1; // segment i, ending at the corner
    int outgoing = -1; // segment j
    Point2 corner;
    Point2 centre;
    Point2 tangentIn;  // P1, on segment i
    Point2 tangentOut; // P2, on segment j
    bool turn = false;
};

// The corner at vertex v of shape rounded with radius r from its two
// lines: FilletPossible with the arc's centre and tangent points, or why not.
int straightCornerCheck(Shape *shape, int vertex, float radius, StraightCorner &out);
// The arc (four points a piece, world coordinates) from P1 to P2 of a
// straight corner.
QList<Point2> straightCornerArc(const StraightCorner &corner, float radius);
// A piece of a source segment and the same piece moved sideways by the
// radius (world coordinates), with its parameters on segment k.
struct OffsetPiece
{
    Point2 start, end;
    Point2 offsetStart, offsetEnd;
    float t0 = 0.0f, t1 = 0.0f;
    int segment = -1;
};

// What the general check found: the arc's centre where the offsets of the
// two sides cross, and the tangent parameters on the segments there.
struct GeneralCorner
{
    Point2 centre;
    int outgoing = -1;
    float outgoingT = 0.0f;
    int incoming = -1;
    float incomingT = 0.0f;
    bool side = false;
    QList<OffsetPiece> outgoingPieces;
    QList<OffsetPiece> incomingPieces;
};

// The corner at vertex v rounded by offsetting the segments beside it
// (curves or sides too short for the straight rule) and intersecting the
// offsets: FilletPossible, FilletNotPossible or FilletNoRoom.
int generalCornerCheck(Shape *shape, int vertex, float radius, GeneralCorner &out);
// Segment k of the shape's path offset by radius to the corner's inner
// side, appended as pieces; reverse samples it from its end.
void offsetSegment(Shape *shape, int segment, float radius, bool side, bool reverse,
                   QList<OffsetPiece> &out);
// A world-coordinate copy of path with the general corner's arc in place
// of the corner (the caller owns it); null when it cannot be built.
PathShape *roundedCopy(PathShape *path, const GeneralCorner &corner, float radius);

// Whether segment k of a path lies on a rounding: a run of arcs of one
// centre and radius between two lines that meet beyond them. first and
// last are the run's segments.
bool roundingArcRun(Shape *shape, int segment, int &first, int &last);

class FilletTool : public UITool
{
public:
    static constexpr float kPressPixels = 4.0f;
    static constexpr float kArcMatch = 0.001f;

    // Shows the window's radius entry; the destructor hides it.
    explicit FilletTool(EditWindow *canvas);
    ~FilletTool() override;

    void mousePress(Point2 &point) override;
    void refresh() override;
    void mouseMove(Point2 &point) override;
    void mouseRelease(Point2 &point) override;
    bool isBusy() override { return false; }
    // The hovered corner is checked again on the next move.
    void shapesChanged() override;
    bool cancel() override;
    void drawOverlay(QPainter *painter, const QTransform &view) override;
    bool keyPress(QKeyEvent *event) override;
    const char *name() const override { return "Fillet"; }

    // Rounds the target corner in one undo step; false when nothing changed.
    bool roundCorner();
    // Puts back the sharp corner of the target's arc run.
    bool restoreCorner();

    int classification = FilletNoRoom;
    Point2 hoverPoint;
    Point2 pressPoint;
    Shape *target = nullptr; // not owned
    int targetVertex = -1;
    int targetSegment = -1;
    int arcFirst = -1;
    int arcLast = -1;
    bool straightCorner = false;
    GeneralCorner general;

    // The corner the last classification was made for, with what it read: a
    // move over the same corner of the same outline at the same radius keeps
    // its answer instead of offsetting the sides again.
    struct CheckedCorner
    {
        Shape *shape = nullptr; // compared, never followed
        int vertex = -1;
        float radius = 0.0f;
        Matrix2 world;
        std::vector<Vert> verts;
        std::vector<Prim> prims;
        int result = FilletNoRoom;
        bool straight = false;
        GeneralCorner general;
    };
    CheckedCorner checked;
    // How many corner checks the hover ran (the cache's tests count them).
    int cornerChecks = 0;

private:
    int classify(Shape *shape, int vertex);
    // classify, answered from the last check when nothing it read changed.
    int hoverClassify(Shape *shape, int vertex);
    bool roundPath(PathShape *path, int vertex);
    void selectAt(const Point2 &q);
    float radius() const;
};
