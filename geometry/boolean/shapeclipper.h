#pragma once

// The polygon boolean engine: a subject and a clip shape (single shapes or
// groups) turned into closed world polygons, combined by Clipper under the
// even-odd rule and turned back into paths on the layer most inputs share.

#include <QList>

#include <memory>

namespace ClipperLib {
class Clipper;
}

class Shape;

// Any other value acts as ClipDifference.
enum ClipOperation : int {
    ClipDifference = 0, // subject minus clip
    ClipIntersection = 1,
    ClipUnion = 2,
    ClipExclusiveOr = 3,
};

// Built on the caller's stack; the caller sets subject and clip, runs
// execute and takes result. Subject, clip and result are never deleted here.
class ShapeClipper
{
public:
    // Coordinates cross to the library multiplied by this, as 64-bit integers.
    static constexpr double kScale = 4096.0;
    // Curves of the inputs are flattened within this (mm).
    static constexpr float kFlattenTolerance = 0.025f;
    // Library points nearer than this in both coordinates are one vertex.
    static constexpr float kMergeDistance = 0.0125f;

    ShapeClipper();
    ~ShapeClipper();
    ShapeClipper(const ShapeClipper &) = delete;
    ShapeClipper &operator=(const ShapeClipper &) = delete;

    // Stores subject (operation) clip in result: one path, a group of
    // several, or null when nothing is left. May run more than once; each
    // run drops the previous run's converted paths, not its result.
    void execute(int operation);

    Shape *subject = nullptr; // not owned
    Shape *clip = nullptr;    // not owned
    QList<Shape *> subjectPaths; // owned world paths, one per connected part
    QList<Shape *> clipPaths;    // owned
    Shape *result = nullptr;     // the caller's once set
    std::unique_ptr<ClipperLib::Clipper> clipper;
    // Per layer index, how many input paths lie on that layer.
    QList<int> layerHistogram;

private:
    void prepare();
    void clearPaths();
    // Hands the shape's runs of lines to the library as closed polygons.
    void addShape(Shape *shape, bool asClip);
};
