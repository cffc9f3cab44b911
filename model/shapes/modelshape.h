#pragma once

// The 3-D model shape, a mesh that only project files bring, shown in the
// design as its wireframe seen along Z; and the mesh-to-wireframe projection.

#include "app/core/box3.h"
#include "app/core/matrix3.h"
#include "app/core/point2.h"
#include "app/core/point3.h"
#include "model/shapes/pathshape.h"

#include <QList>

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

// One polygon of a model mesh: vertex indices in order around the face.
struct Face
{
    QList<int32_t> indices;
    Point3 normal;

    // The project file marks these "T", every other face "P".
    bool isTriangle() const { return indices.size() == 3; }
};

// The wireframe of a mesh seen along Z, as plain lists: every vertex projects
// to one point (equal points merge) and every face edge becomes one line
// between point indices (an edge shared by two faces appears once).
struct Wireframe
{
    std::vector<Point2> points;
    std::vector<std::pair<int, int>> lines;
    // Faces left out because an index lies outside the vertex list.
    int badFaces = 0;
};

Wireframe buildWireframe(const QList<Point3> &vertices, const QList<Face> &faces,
                         const Matrix3 &projection);

// Projected after the model's own 3-D transform, which turns and scales the
// mesh about the centre of its vertex box, whatever the coordinates in the
// file. Models cannot be picked, offer no properties and take no part in
// output bounds or change tracking.
class ModelShape : public Shape
{
public:
    ModelShape();
    ~ModelShape() override;

    ShapeType type() const override { return ShapeType::Model; }
    PathShape *toPath() override;
    bool isClosed() override { return true; }
    ModelShape *clone(ShapeCloneObserver *observer = nullptr) const override;
    void updateBounds() override;
    void addToOutputBounds(const Matrix2 &, Rect2 &, bool &, bool, bool) override {}
    bool intersectsRect(const Rect2 &, bool) override { return false; }
    bool isNearOutline(const Point2 &, float, Shape **, bool) override { return false; }
    bool isLayerHidden() const override { return false; }
    bool propertyNames(int, PropertyInfo &) const override { return false; }
    bool getFloatProperty(int, float &) const override { return false; }
    bool getIntProperty(int, int &) const override { return false; }
    bool setFloatProperty(int, float) override { return false; }
    bool setIntProperty(int, int) override { return false; }
    void parentTransformChanged() override {}
    void markChanged() override {}
    void clearChanged() override {}
    bool hasVectorPath() const override { return false; }
    bool isFillable() override { return false; }
    void notifyDependents() override;

    const Matrix3 &xform3d() const { return xform; }
    void setXForm3d(const Matrix3 &m);
    // Call only while projectionStale is set; clear it afterwards.
    void updateProjection();
    Box3 projectedBox();

    // Filled by the project reader on a new model ("Vert3List", "FaceList").
    QList<Point3> vertices;
    QList<Face> faces;
    bool asWireframe = true; // "AsWireframe"
    float ppmm = 4.0f;       // "Ppmm"

    Box3 vertexBox;
    bool vertexBoxStale = true;
    Point3 centre;
    bool centreStale = true;
    Matrix3 centring;
    Matrix3 xform; // "XForm3d"
    Matrix3 projection;
    bool projectionStale = true;
    Box3 projBox;
    bool projBoxStale = true;
    std::unique_ptr<PathShape> generated;

private:
    void generatePath();
};
