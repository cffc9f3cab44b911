#pragma once

// The regions behind the shape maker: the selected outlines broken into
// pieces, the places where two pieces cross, the closed areas traced from
// crossing to crossing, their outlines as new paths, and the merging of two
// regions along the border they share. Pure geometry: nothing here changes
// the drawing.

#include "app/core/point2.h"

#include <QHash>
#include <QList>
#include <QSet>

class PathShape;
class Shape;

// One place where two different pieces cross. Side 0 is piece a (earlier in
// the pieces list), side 1 is piece b.
struct ShapeMakerCrossing
{
    PathShape *a = nullptr;
    PathShape *b = nullptr;
    int32_t primA = 0;
    int32_t primB = 0;
    float tA = 0.0f;
    float tB = 0.0f;
    float x = 0.0f;
    float y = 0.0f;

    PathShape *piece(int side) const { return side ? b : a; }
    int32_t prim(int side) const { return side ? primB : primA; }
    float param(int side) const { return side ? tB : tA; }
    // Primitive index plus parameter on that side.
    float position(int side) const { return float(prim(side)) + param(side); }
};

// One stretch of a region's border along one piece, between two crossings.
struct ShapeMakerSegment
{
    PathShape *piece = nullptr;
    int32_t entryPrim = 0;
    float entryT = 0.0f;
    int32_t entryCrossing = -1;
    int32_t exitPrim = 0;
    float exitT = 0.0f;
    int32_t exitCrossing = -1;
    bool forward = true;
};

struct ShapeMakerRegion
{
    QList<ShapeMakerSegment> segments; // in travel order
    PathShape *path = nullptr;         // design coordinates, identity transform
    bool kept = false;
};

struct ShapeMakerEdgeKey
{
    PathShape *piece = nullptr;
    int32_t from = -1;
    int32_t to = -1;
    bool forward = true;

    bool operator==(const ShapeMakerEdgeKey &o) const
    {
        return piece == o.piece && from == o.from && to == o.to && forward == o.forward;
    }
};

size_t qHash(const ShapeMakerEdgeKey &key, size_t seed = 0);

// The shape maker's data and computation; the tool derives from it, so the
// operations are the tool's own.
class ShapeMakerRegions
{
public:
    ShapeMakerRegions() = default;
    // Deletes the pieces and every region path still held.
    virtual ~ShapeMakerRegions();
    ShapeMakerRegions(const ShapeMakerRegions &) = delete;
    ShapeMakerRegions &operator=(const ShapeMakerRegions &) = delete;

    // Drops the shapes that take no part from sources (bitmaps, models,
    // groups, arrays) and breaks the rest into pieces.
    void collectPieces(QList<Shape *> &sources);
    void findCrossings();
    void findRegions();
    // False when the region was traced before (or the walk would repeat).
    bool traceRegion(int crossing, int mode, QList<ShapeMakerSegment> &out);
    Point2 tangentAt(const ShapeMakerCrossing &crossing, int side, bool forward) const;
    // A new path the caller owns.
    PathShape *buildRegionPath(const ShapeMakerRegion &region) const;
    static void joinRunningSegments(QList<ShapeMakerSegment> &segments);
    // Whether two segments run along the same stretch in opposite senses.
    static bool shareStretch(const ShapeMakerSegment &a, const ShapeMakerSegment &b);
    void mergeRegions(ShapeMakerRegion &i, int ia, ShapeMakerRegion &j, int ib) const;
    void logRegion(const ShapeMakerRegion &region) const;

    // Deletes every piece and region path and empties the lists.
    void clearRegions();

    QList<PathShape *> pieces; // owned
    QList<ShapeMakerCrossing> crossings;
    QList<ShapeMakerRegion> regions; // paths owned until handed on
    QSet<ShapeMakerEdgeKey> tracedEdges;

private:
    // Closed state and primitive count of each piece, filled by findCrossings.
    struct PieceInfo
    {
        bool closed = false;
        int primCount = 0;
        int index = 0;
    };
    QHash<const PathShape *, PieceInfo> info;
    PieceInfo pieceInfo(const PathShape *piece) const { return info.value(piece); }
};
