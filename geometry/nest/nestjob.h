#pragma once

// The hand-off to an outside nesting service: the outlines of the shapes go
// out as an SVG file, the user nests them in the browser, and the nested
// file's transforms move the shapes, as one undo step.

#include "app/core/matrix2.h"

#include <QDomElement>
#include <QHash>
#include <QList>
#include <QMap>

#include <memory>

class PathShape;
class PathTree;
struct PathTreeNode;
class Shape;

// The working record of one nest command; the caller owns it for one call.
class NestJob
{
public:
    NestJob();
    // Frees the tree and every outline.
    ~NestJob();
    NestJob(const NestJob &) = delete;
    NestJob &operator=(const NestJob &) = delete;

    float curveTolerance = 0.2f; // mm, flattening of the outlines
    float spacing = 1.0f;        // mm; each exported outline grows by half of it
    std::unique_ptr<PathTree> pathTree;
    QHash<Shape *, PathShape *> pathOfShape; // the last outline made from a shape
    QHash<PathShape *, Shape *> shapeOfPath;
    QList<PathShape *> paths;      // every outline (owned)
    QList<PathShape *> outerPaths; // the outermost ones, exported
    QMap<int32_t, Matrix2> placements; // read back, by path id
    Matrix2 svgFlip;
    Matrix2 svgFlipInverse;
};

// The exchange file: the downloads folder followed by this name.
inline constexpr char kNestFileName[] = "/VantorNest.svg";
// The downloads folder followed by kNestFileName.
QString nestFilePath();

// Gap closing of the outlines, mm.
inline constexpr float kNestGapTolerance = 0.0001f;

// The whole command over shapes (the caller passes every top-level shape
// when nothing is selected). Changes the design only through the pushed
// "Nest Shapes" step; the exchange file is gone however it ends.
void nestShapes(NestJob &job, const QList<Shape *> &shapes);
// The outlines of one shape: one per part.
void addNestShape(NestJob &job, Shape *shape);
// Placements of the paths below element, with parent applied after the
// element's own transform.
void readNestedSvg(NestJob &job, const QDomElement &element, const Matrix2 &parent);
// The new transforms of the node's source shape and of everything inside
// it, for a move placement in design space.
void applyPlacement(NestJob &job, PathTreeNode *node, const Matrix2 &placement, QList<Shape *> &shapes,
                    QList<Matrix2> &transforms);
