#pragma once

// The path shape: the free-form path of a design and the outline format of
// every other shape. Its members are spread over pathshape_*.cpp by concern.

#include "model/shapes/pathlist.h"
#include "model/shapes/shape.h"

#include <QList>

#include <cstdint>
#include <vector>

// Primitives refer to vertices by index; their order wraps (the first follows
// the last). A part is a maximal run of primitives each starting at the vertex
// index where the previous one ended; it is closed when its last primitive
// ends at the index where its first one starts.
class PathShape : public Shape
{
public:
    PathShape();
    ~PathShape() override;

    ShapeType type() const override { return ShapeType::Path; }
    PathShape *toPath() override { return this; }
    bool isClosed() override;
    PathShape *clone(ShapeCloneObserver *observer = nullptr) const override;
    void updateBounds() override;
    void addToOutputBounds(const Matrix2 &extra, Rect2 &box, bool &boxValid,
                           bool ignoreOutputSwitch, bool ignoreFrameSwitch) override;
    bool isFillable() override { return isClosed(); }

    // Vertices, control points, midpoints and outline points near a world
    // point (model/shape_hittest.cpp).
    void hitTest(const Point2 &point, float tolerance, QList<HitRecord> &hits, int flags) override;
    // Whether the closed path lies on that side of primitive prim's chord; an
    // open path answers true.
    bool interiorAbove(int prim);
    bool interiorBelow(int prim);
    bool interiorLeft(int prim);
    bool interiorRight(int prim);

    // Every part ends on the position where it began (positions, not indices).
    bool isContinuous();
    // A break between consecutive primitives whose vertices also differ; the
    // wrap from the last primitive to the first is not looked at.
    bool isMultiPart() const;
    bool isAllLines() const;

    // Appends the other path's lists unchanged (its transform is not applied).
    void appendPath(const PathShape &other);
    // Control polygon of a cubic; false (nothing written) for a line.
    bool getBezierPoints(int prim, Point2 out[4]) const;
    // How many primitive ends name the vertex.
    int vertexUseCount(int vertex) const;

    // Node deletion and its exact undo. saved receives the primitives as they
    // were; incoming/outgoing are their indices (-1 when absent).
    bool deleteVertex(int vertex, int &incoming, int &outgoing, Vert &removed,
                      QList<Prim> &saved);
    void restoreVertex(int vertex, int incoming, int outgoing, const Vert &removed,
                       const QList<Prim> &saved, int startVertexValue);

    // Inserts v at index; primitives keep their geometry, none uses v yet.
    void insertVertex(const Vert &v, int index);
    // First primitive whose start differs from its predecessor's end (the
    // order wraps); false when the path is one closed part or empty.
    bool findPartBreak(int &first, int &previous) const;
    // Whether vertex is a free end of an open path, and the primitive there.
    bool findOpenEnd(int vertex, int &prim) const;

    // Builders used by importers and generators.
    void addLine(const Point2 &from, const Point2 &to);
    void addArc(const Point2 &from, const Point2 &to, const Point2 &centre, float radius,
                float startAngle, float endAngle, bool clockwise);
    // height: distance of the arc's middle from the chord; negative = clockwise.
    void addBulgeArc(const Point2 &from, const Point2 &to, float height);

    // Empties both lists and gives back their capacity; used by the shapes
    // that regenerate their outline into a path they keep.
    void clearGeometry();

    // When a document is open: share the lists through its pools.
    void attachToDocumentPools();

    // ---- measurement, editing, containment, cutting, duplicates, order ----
    // (model/pathshape_measure.cpp, _contain.cpp, _split.cpp, _order.cpp)

    // Under matrix, or under the world transform when null.
    double length(const Matrix2 *matrix);
    // Positive counter-clockwise; an open path gets the area of its closing chord.
    float signedArea(const Matrix2 *matrix);
    // Moves the own transform into the vertices. Mode 1 leaves a pure translation.
    void bakeTransform(int mode);
    void reverse();
    void rotateStartTo(int k);
    // Drops unreferenced vertices and merges equal ones.
    void compactVertices();
    bool closeGaps(float tolerance, bool merge);
    // Appends one new path per part (owned by the list's owner).
    void breakApart(QList<Shape *> &list);
    // A new path (caller owns it) or null. The joined path closes when its
    // two free ends lie within closeTolerance (negative: the gap tolerance).
    PathShape *joinWith(PathShape *other, float tolerance, float closeTolerance = -1.0f);

    // World coordinates; a point on an edge is inside.
    bool containsPoint(const Point2 &p, bool *onEdge);
    bool containsPath(PathShape *other);
    // Raw coordinates, every primitive a straight segment.
    bool containsPathPolygon(PathShape *other, bool skipCrossings);
    bool intersectsRect(const Rect2 &rect, bool includeHidden) override;
    bool isNearOutline(const Point2 &point, float tolerance, Shape **hit,
                       bool includeHidden) override;
    // One closed run of lines turning one way.
    bool isConvex();
    bool containsPathConvex(PathShape *other, bool checkBounds);

    // true: inside and outside are two new paths the caller owns. false: they
    // are null or this path itself.
    bool splitByShape(PathShape *cutter, PathShape **inside, PathShape **outside);

    // The same primitives in world coordinates, in cyclic order either way round.
    bool isDuplicateOf(const PathShape *other, float tolerance) const;
    // One primitive in world coordinates with both vertices' control points
    // (left at zero for a line), as the duplicate test compares them.
    struct WorldPrim
    {
        int type = 0;
        Point2 s, s0, s1; // start vertex: position, c0, c1
        Point2 e, e0, e1; // end vertex: position, c0, c1
    };
    // Appends every primitive in world coordinates, for callers that test
    // one path against many.
    void appendWorldPrims(std::vector<WorldPrim> &out) const;
    // isDuplicateOf over two paths' world primitives, n of each (n > 0).
    static bool sameWorldPrims(const WorldPrim *a, const WorldPrim *b, qsizetype n, float tolerance);
    bool orderPrimitivesAsChains();
    // Index of the primitive whose world start is nearest to point.
    int nearestStartPrimitive(const Point2 &point) const;

    // ---- world-path clean-up, fitting, leads ----
    // (model/worldpath.cpp, pathshape_fit.cpp, pathshape_leads.cpp)

    // Drops segments no longer than tolerance and merges collinear line pairs.
    bool simplifyLines(float tolerance);
    // Straight curves become lines, nearly collinear runs of lines one line.
    bool fitLines(float tolerance);
    // Runs of lines on a circle become cubic arcs of at most a quarter turn.
    bool fitArcs(float tolerance);
    // Cuts every segment longer than maxLength into equal lines.
    void splitLongSegments(float maxLength);
    // Angle in degrees; style 0 straight, 1 arc. Meant for world paths.
    void addLeadInOut(bool leadIn, bool leadOut, float length, float angle, int style);

    // ---- tab gaps and perforation (model/pathshape_tabs.cpp) ----
    // Measured along the chords of the primitives in world coordinates.

    // True once the summed chord lengths reach length.
    bool isLongerThan(float length);
    // Lengths to cut before, between and after the tabs found on the path,
    // each tab taking width w.
    QList<float> tabIntervals(float w);
    // Appends one new path per cut, gap or mark (owned by the list's owner).
    // tabCutPower r above 1 is a percentage; pulseWidth p is the mark pitch.
    void splitAtTabs(QList<PathShape *> &pieces, float w, float r, float p);
    // New paths the caller owns; empty when no tab was found on the path.
    PathShape *withTabGaps(float w, float r, float p);
    PathShape *withTabGapsAndPerforation(float w, float r, float p, float dash, float gap,
                                         float firstDash);
    PathShape *perforate(float dash, float gap, float firstDash);

    Point2 vertexPoint(int vertex) const { return {verts[vertex].x, verts[vertex].y}; }

    PrimList prims;
    VertList verts;
    int32_t startVertex = -1; // -1 = none ("StartV")
    int32_t direction = 0;    // "Direction"
    // Raster and fill output: the direction of the scan lines, degrees
    // (0, 180 and +-90 are the axis-parallel scans).
    float scanAngle = 0.0f;
    // Classification bits of the geometry operations and the job builder;
    // clones keep ClonedPathFlags.
    uint8_t pathFlags = 0;
    static constexpr uint8_t RasterOutlineFlag = 0x01; // stands for a bitmap's area
    static constexpr uint8_t TabPieceFlag = 0x02;      // a gap or mark piece of a tab
    // Output of an offset fill. Shares its bit with TabPieceFlag: tab pieces
    // are temporary and never become job items.
    static constexpr uint8_t OffsetFillFlag = 0x02;
    static constexpr uint8_t OddDepthFlag = 0x04;      // odd depth in the containment tree
    static constexpr uint8_t InnerFlag = 0x08;         // inside an odd number of closed paths
    static constexpr uint8_t ClonedPathFlags = 0x01 | 0x04 | 0x08;
    int32_t treeIndex = -1; // position in the list of the latest containment-tree build
    int32_t value1 = 0;
    int32_t value2 = -1;
    bool mark = false;     // not copied by clones
    void *link = nullptr;  // not copied by clones

private:
    void appendVertexIfNew(const Point2 &p);
};
