#pragma once

// The rectangle shape, centred on its local origin, optionally with rounded
// corners (a negative radius rounds them inwards); and the bounds helpers
// that the other generated and box-shaped shapes share.

#include "model/shapes/pathshape.h"

#include <memory>

class RectShape : public Shape
{
public:
    RectShape();
    ~RectShape() override;

    ShapeType type() const override { return ShapeType::Rect; }
    PathShape *toPath() override;

    // Handles and outline points near a world point (model/shape_hittest.cpp).
    void hitTest(const Point2 &point, float tolerance, QList<HitRecord> &hits, int flags) override;

    // Editable properties after the three shared ones (model/shapeproperties.cpp).
    int propertyCount() const override;
    bool propertyNames(int index, PropertyInfo &info) const override;
    bool getFloatProperty(int index, float &value) const override;
    bool getIntProperty(int index, int &value) const override;
    bool setFloatProperty(int index, float value) override;
    bool setIntProperty(int index, int value) override;
    bool isClosed() override { return true; }
    RectShape *clone(ShapeCloneObserver *observer = nullptr) const override;
    void updateBounds() override;
    void addToOutputBounds(const Matrix2 &extra, Rect2 &box, bool &boxValid,
                           bool ignoreOutputSwitch, bool ignoreFrameSwitch) override;
    bool isFillable() override { return true; }
    void notifyDependents() override;

    // Box bounds and output bounds of a shape centred on its origin; barcodes
    // and bitmaps share them.
    static void updateBoxBounds(Shape &shape, float halfWidth, float halfHeight);
    static void addBoxToOutputBounds(const Shape &shape, float halfWidth, float halfHeight,
                                     const Matrix2 &extra, Rect2 &box, bool &boxValid,
                                     bool ignoreOutputSwitch, bool ignoreFrameSwitch);

    float halfWidth = 0.0f;
    float halfHeight = 0.0f;
    float cornerRadius = 0.0f;
    std::unique_ptr<PathShape> generated;

private:
    void generatePath();
};

// The finishing step of generators whose shape bounds are cheap: the path
// takes over the shape's exact bounds.
void shareExactBounds(Shape &owner, PathShape &path);
// Whether a layer lets output bounds be widened at all.
bool layerAllowsOutputBounds(const Shape &shape, bool ignoreOutputSwitch, bool ignoreFrameSwitch);
