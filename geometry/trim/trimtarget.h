#pragma once

// Trimming a path at its crossings: the record of the stretch to remove
// around a picked point (found from every crossing of the picked run), and
// the rebuild of the path without it as one undo step.

#include "app/core/point2.h"
#include "app/core/rect2.h"

#include <QList>
#include <QMap>
#include <QSet>

struct Matrix2;
class PathShape;
class Shape;

// One place where a run primitive is cut.
struct TrimCrossing
{
    int primitive = 0; // run primitive
    double t = 0.0;    // along it, 0 to 1
    Point2 point;      // world
    Shape *shape = nullptr; // the top-level shape that cuts (the target for a curve crossing itself)
};

// Run primitive index -> its crossings, in the order found.
using TrimCrossingMap = QMap<int, QList<TrimCrossing>>;

// What prepare found before choosing the stretch: the run through the picked
// primitive and every cut on it (world points by run position, primitive +
// t), kept even when there were none.
struct TrimCollection
{
    Shape *shape = nullptr;
    PathShape *path = nullptr;
    QList<int> run;
    bool closedRun = false;
    QMap<double, Point2> cuts;
    QSet<Shape *> crossingShapes;
    int from = -1; // the primitive prepare was given
    bool fromZeroLength = false;
    bool valid = false;
};

// Owned by the trim tool: prepared while the pointer moves, applied on
// release, then cleared. Borrows every shape it names.
class TrimTarget
{
public:
    static constexpr float kMargin = 0.05f;
    // Primitives and ends closer than this are the same place.
    static constexpr float kZeroLength = 0.0001f;
    // A crossing this close (in both coordinates) to a vertex the run
    // primitive shares with the other one is that vertex, not a crossing.
    static constexpr float kSharedVertex = 0.0004f;

    // For a point picked on a top-level shape's path at primitive and t;
    // true when a stretch to remove was found.
    bool prepare(Shape *shape, int primitive, float t);
    // Whether a point on shape at primitive lies on the run the last prepare
    // collected; the caller vouches that nothing changed since. repick then
    // answers as prepare would, from the kept cuts.
    bool canRepick(const Shape *shape, int primitive) const;
    bool repick(int primitive, float t);
    // Trims the prepared stretch; join re-joins the pieces to the paths
    // that cut them (the tool passes false while Ctrl is held).
    void apply(bool join);
    // Drops the stretch; the collection stays until forgetCollection.
    void clear();
    void forgetCollection() { collected = TrimCollection(); }

    // Crossings of run primitive prim (world bounds primBounds) with the
    // tested shape (the candidate or one leaf member of it), recorded with
    // the candidate as crossing shape; returns how many were added.
    int collectCrossings(Shape *candidate, Shape *tested, PathShape *runPath, int prim,
                         const Rect2 &primBounds, TrimCrossingMap &crossings);
    int collectMemberCrossings(Shape *candidate, Shape *member, PathShape *runPath, int prim,
                               TrimCrossingMap &crossings);
    // Whether a hit of run primitive prim (world ends a, b) with primitive
    // other of tested is only the vertex the two share on the run's path.
    bool atSharedVertex(const PathShape *runPath, int prim, const Point2 &a, const Point2 &b,
                        const PathShape *tested, int other, const Point2 &hit) const;
    // Of the curve intersections: a quarter of "OutputTolerance".
    static float curveTolerance();

    float margin = kMargin;
    Shape *target = nullptr;
    PathShape *path = nullptr;
    // Primitive indices of the connected part holding the picked one, ascending.
    QList<int> run;
    QSet<Shape *> crossingShapes;
    Point2 cutPoint1;
    int pickedPosition = -1;
    int cutIndex1 = -1; // run positions
    Point2 cutPoint2;
    int cutIndex2 = -1;
    float t1 = 0.0f;
    float t2 = 0.0f;
    bool closedRun = false;
    TrimCollection collected;

private:
    // The stretch around run position primitive + t among the collected cuts.
    bool pick(int primitive, float t);
};

// World bounds of a line (its ends) or a curve (ends and controls); false
// for any other primitive. world defaults to the path's own world transform.
bool primitiveWorldBounds(const PathShape *path, int prim, Rect2 &out,
                          const Matrix2 *world = nullptr);

// Replaces the record's target by the pieces left once its stretch is cut
// out, in one undo group "Trim Path", re-joined to the crossing paths when
// join is set. Changes nothing for a record without both cut indices.
void trimPath(const TrimTarget &record, bool join);

// The trim a script asks for: prepared with the standard margin, applied with
// the re-join, timed in the debug log. False when no stretch was found.
bool runScriptedTrim(Shape *shape, int primitive, float t);
