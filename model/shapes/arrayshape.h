#pragma once

// The virtual array shape, a live grid of copies of its source shapes, and the
// placement of its cells (spacing, shifts, mirroring, random turns).

#include "model/shapes/gridarraysettings.h"
#include "model/shapes/shape.h"

#include <QList>

#include <cstdint>

// The preferences' "MirrorX" and "MirrorY" as the array generator sees them.
struct ArrayMirrorState
{
    bool mirrorX = false;
    bool mirrorY = false;
};

// The sources stay ordinary shapes of the document (the array does not own
// them); the copies are generated on demand whenever a source or a parameter
// has changed, and belong to the array's record until a caller takes them.
class ArrayShape : public Shape
{
public:
    ArrayShape();
    // Deletes the copies still held and clears the array link of every
    // source that points here; the sources themselves survive.
    ~ArrayShape() override;

    ShapeType type() const override { return ShapeType::VirtualArray; }
    PathShape *toPath() override { return nullptr; }
    bool isClosed() override;
    // Shares the sources, copies the parameters and regenerates.
    ArrayShape *clone(ShapeCloneObserver *observer = nullptr) const override;
    void updateBounds() override;
    void addToOutputBounds(const Matrix2 &extra, Rect2 &box, bool &boxValid,
                           bool ignoreOutputSwitch, bool ignoreFrameSwitch) override;
    bool intersectsRect(const Rect2 &, bool) override { return false; }
    bool isNearOutline(const Point2 &, float, Shape **, bool) override { return false; }
    void hitTest(const Point2 &, float, QList<HitRecord> &, int) override {}
    bool isLayerHidden() const override { return true; }
    bool isLayerOutput() const override;
    void parentTransformChanged() override {}
    void markChanged() override {}
    void clearChanged() override {}
    bool hasVectorPath() const override { return true; }
    bool isFillable() override { return false; }
    void notifyDependents() override;

    // A shape a source needs (a text's path, an image's mask) comes along as
    // a dependency: it counts for bounds, closedness and output, but is not
    // copied.
    void addSourceShape(Shape *shape, bool update, bool asDependency);
    void addSourceShapes(const QList<Shape *> &shapes);
    // Whether any source remains. The removed shape loses its array link and
    // dependency mark, so it never reaches this array once it is gone.
    bool removeSourceShape(Shape *shape, bool update);
    bool replaceSourceShape(Shape *oldShape, Shape *newShape, bool update);
    // Point every source's array link here (claim) or clear it (release),
    // refreshing each source; the source list itself stays as it is.
    void claimSources();
    void releaseSources();
    ArrayShape *cloneWithoutSources() const;
    // All sources, dependencies included.
    QList<Shape *> sourceShapes() const { return sources; }

    void regenerate(bool force);
    // Fresh copies the caller owns; the array keeps none.
    QList<Shape *> generatedShapes();
    QList<QList<Matrix2>> cellList();

    // One transform per grid cell into settings.placements; false when there
    // is nothing to place.
    static bool computeCopies(GridArraySettings &settings);

    // The preferences sit above the shape model, so the program installs the
    // reader of the mirror switches; without one both are off.
    using MirrorStateReader = ArrayMirrorState (*)();
    static void setMirrorStateReader(MirrorStateReader reader);
    static ArrayMirrorState mirrorState();

    QList<Shape *> sources; // not owned
    GridArraySettings settings;
    bool dirty = true;
    bool selectedOnly = false;
    uint8_t mirrorXMemory = 0;
    uint8_t mirrorYMemory = 0;

private:
    void copyArrayState(ArrayShape &to) const;
    static MirrorStateReader s_mirrorReader;
};
