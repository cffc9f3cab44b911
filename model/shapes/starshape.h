#pragma once

// The star shapes, plain and with a second ring of points, both generated
// from their parameters into a path centred on the local origin.

#include "model/shapes/pathshape.h"

#include <memory>

// A star centred on its local origin: outer points on the ellipse of the radii,
// inner points at ratio of them, edges straight or bulged.
class StarShape : public Shape
{
public:
    StarShape();
    ~StarShape() override;

    ShapeType type() const override { return ShapeType::Star; }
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
    StarShape *clone(ShapeCloneObserver *observer = nullptr) const override;
    void updateBounds() override;
    void addToOutputBounds(const Matrix2 &extra, Rect2 &box, bool &boxValid,
                           bool ignoreOutputSwitch, bool ignoreFrameSwitch) override;
    bool isFillable() override { return true; }
    void notifyDependents() override;

    float radiusX = 0.0f;
    float radiusY = 0.0f;
    float ratio = 0.4f;
    float bulge = 0.0f;
    int32_t points = 5; // "N"; cut to kMaxOutlineCount when generating
    std::unique_ptr<PathShape> generated;

private:
    void generatePath();
};

// A star with a second ring of points (at ratio2) between the inner ones.
class DualStarShape : public Shape
{
public:
    DualStarShape();
    ~DualStarShape() override;

    ShapeType type() const override { return ShapeType::DualStar; }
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
    DualStarShape *clone(ShapeCloneObserver *observer = nullptr) const override;
    void updateBounds() override;
    void addToOutputBounds(const Matrix2 &extra, Rect2 &box, bool &boxValid,
                           bool ignoreOutputSwitch, bool ignoreFrameSwitch) override;
    bool isFillable() override { return true; }
    void notifyDependents() override;

    float radiusX = 0.0f;
    float radiusY = 0.0f;
    float ratio = 0.4f;
    float ratio2 = 0.7f;
    float bulge = 0.0f;
    int32_t points = 5;
    std::unique_ptr<PathShape> generated;

private:
    void generatePath();
};
