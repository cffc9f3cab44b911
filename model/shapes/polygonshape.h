#pragma once

// The polygon shape: a regular polygon centred on its local origin, its
// corners on the ellipse of the two radii.

#include "model/shapes/pathshape.h"

#include <memory>

class PolygonShape : public Shape
{
public:
    PolygonShape();
    ~PolygonShape() override;

    ShapeType type() const override { return ShapeType::Polygon; }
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
    PolygonShape *clone(ShapeCloneObserver *observer = nullptr) const override;
    void updateBounds() override;
    void addToOutputBounds(const Matrix2 &extra, Rect2 &box, bool &boxValid,
                           bool ignoreOutputSwitch, bool ignoreFrameSwitch) override;
    bool isFillable() override { return true; }
    void notifyDependents() override;

    float radiusX = 0.0f;
    float radiusY = 0.0f;
    int32_t sides = 6; // "N"; cut to kMaxOutlineCount when generating
    std::unique_ptr<PathShape> generated;

private:
    void generatePath();
};
