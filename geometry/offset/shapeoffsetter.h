#pragma once

// Growing and shrinking shapes by a distance on Clipper's offsetting engine:
// welding (offset 0, mitred), kerf compensation, offset fills (the repeated
// series) and the Offset Shapes command all run through this one class.

#include <polyclipping/clipper.hpp>

#include <QList>

#include <atomic>
#include <functional>
#include <cstdint>
#include <memory>
#include <vector>

class CutSetting;
class GroupShape;
class PathShape;
class PathTree;
class Progress;
class Shape;

// What cornerStyle selects: the join type of corners and the end type of
// open paths. Other values leave the previous types in place.
enum OffsetCornerStyle : int {
    OffsetCorner_Round = 0,  // jtRound, etOpenRound
    OffsetCorner_Square = 1, // jtSquare, etOpenSquare
    OffsetCorner_Mitre = 2,  // jtMiter, etOpenButt
};

// Reusable over one input: the flattened paths, their containment tree and
// the fed engine are kept between computes with other distances; the cache
// is keyed on the flattening tolerance alone, so a new input needs clear().
class ShapeOffsetter
{
public:
    ShapeOffsetter();
    ~ShapeOffsetter();
    ShapeOffsetter(const ShapeOffsetter &) = delete;
    ShapeOffsetter &operator=(const ShapeOffsetter &) = delete;

    // One offset of shapes by distance, or the repeated series: result is
    // then null (nothing remains), one PathShape, or a GroupShape of them.
    // coarse flattens at 0.125 mm and never fits arcs; fitArcs 1 fits them.
    void compute(bool coarse, uint8_t fitArcs);
    // Deletes the prepared paths and the tree.
    void clear();

    // Flattening, containment tree, orientation, then (re)feeding the engine.
    void prepare();
    // A group feeds each member; a path's runs of lines become polygons.
    void feedShape(Shape *shape);
    // Innermost contours first, each started near where the last one ended.
    void sortResults(GroupShape *group);
    // Signed area, summed over a group's members.
    static float totalArea(Shape *shape);

    // Millimetres to the engine's integer units.
    static constexpr double kScale = 2048.0;
    // The flattening tolerance when coarse is set.
    static constexpr float kCoarseTolerance = 0.125f;
    // The finest flattening ever used, whatever the output tolerance.
    static constexpr float kFineToleranceCap = 0.03125f;

    float distance = 0.0f; // mm; positive grows, negative shrinks
    int cornerStyle = OffsetCorner_Round;
    QList<Shape *> shapes; // borrowed
    bool repeat = false;   // steps 0, 1, 2 ... times distance until nothing remains
    float cachedTolerance = -1.0f;
    std::vector<std::unique_ptr<PathShape>> paths; // world-space, flattened
    std::unique_ptr<Shape> result;                 // the caller takes it over
    Progress *progress = nullptr;                  // not owned
    // Not owned. Once it reads true, compute stops at its next step with no
    // result: a preview nobody waits for any more.
    const std::atomic_bool *cancel = nullptr;
    int progressMin = 0;
    int progressMax = 0;
    bool coarse = false;
    uint8_t fitArcs = 0;
    bool skipInnerOuter = false; // no tree, no orientation, no dialog
    bool quiet = false;          // the tree without its dialog (off the window's thread)
    bool outerOnly = false;      // only depth-0 paths are offset
    bool reverseOrder = false;   // reverses the contours of a repeated offset
    // The engine ran out of memory in the last compute, which then has no
    // result: a series cut short is not the offset asked for.
    bool outOfMemory = false;
    ClipperLib::ClipperOffset engine{2.0, 0.25};
    int openEndType = ClipperLib::etOpenRound;
    double scale = kScale;
    int joinType = ClipperLib::jtRound;
    int fedJoinType = -1;
    bool fedOuterOnly = false;
    QList<int> layerCounts;            // input paths per layer index
    QList<CutSetting *> layersByIndex; // not owned
    float progressArea = 0.01f;
    std::unique_ptr<PathTree> tree;

    bool cancelled() const { return cancel && cancel->load(); }

    // Tests only, process-wide: runs before the engine's step k, where it
    // may throw as memory running out in the engine would (std::bad_alloc).
    static inline std::function<void(int step)> engineFaultHook;

private:
    // One step of the series (or the single offset) as shapes, or null.
    std::unique_ptr<Shape> buildStep(const ClipperLib::Paths &polygons, CutSetting *layer) const;
    CutSetting *resultLayer() const;
    // valid false: the polygon held a coordinate that is not finite.
    void addPolygon(const ClipperLib::Path &polygon, bool valid, bool closed);

    bool m_preparedAnew = false;
    ClipperLib::Path m_polygon;
};
