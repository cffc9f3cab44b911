#pragma once

// The placement steps: move, scale, rotate, shear, mirrored copies, set
// positions or transforms, a path's transform baked in, and 3D model turns.

#include "app/core/matrix2.h"
#include "app/core/matrix3.h"
#include "app/core/point2.h"
#include "model/shapes/pathlist.h"
#include "model/undo/undomanager.h"

#include <QList>
#include <QMap>
#include <QSet>
#include <QString>

class ArrayShape;
class ModelShape;
class PathShape;
class Shape;

// Moves shapes by one offset; moves of the same shapes close in time merge.
class UndoMoveShapes : public UndoNode
{
public:
    UndoMoveShapes(const QList<Shape *> &shapes, const Point2 &offset);
    UndoMoveShapes(Shape *shape, const Point2 &offset);

    QString name() const override { return QStringLiteral("Move selection"); }
    void undo() override;
    void redo() override;
    int mergeId() const override { return UndoMerge_MoveShapes; }
    bool mergeWith(UndoNode *previous) override;

    QList<Shape *> shapes;
    Point2 offset;
    qint32 timestamp = 0;
    // Per shape, its transform before the move and after it: Undo and Redo
    // put them back, so a run of merged moves gives back exactly what was.
    QList<Matrix2> transformsBefore;
    QList<Matrix2> transformsAfter;

private:
    void apply(const Point2 &by);
};

// Scales (or flips, with factors of -1) about a centre.
class UndoScaleShapes : public UndoNode
{
public:
    UndoScaleShapes(const QList<Shape *> &shapes, const Point2 &scale, const Point2 &centre);
    UndoScaleShapes(Shape *shape, const Point2 &scale);

    QString name() const override { return QStringLiteral("Scale Selection"); }
    void undo() override;
    void redo() override;

    Point2 scale;
    Point2 centre;
    QList<Shape *> shapes;
    QList<Matrix2> savedTransforms;
    QList<Point2> savedSizes;
    // Taken before the change: re-projecting onto the changed outline would
    // already have dropped or moved tabs.
    QList<QList<Point2>> savedTabs;
    // A scaled bent text's bend point before the change.
    QList<Point2> savedBends;
    QList<bool> sizeScaled;
    bool flipX = false;
    bool flipY = false;
    bool mirror = false;
    QMap<ArrayShape *, QSet<Shape *>> arrayMembers;

private:
    bool uniform() const;
    bool skipped(const Shape *s) const;
    void toggleArrays();
};

class UndoRotateShapes : public UndoNode
{
public:
    UndoRotateShapes(const QList<Shape *> &shapes, float angle, const Point2 &centre);

    QString name() const override { return QStringLiteral("Rotate Selection"); }
    void undo() override;
    void redo() override;

    Point2 centre;
    float angle; // radians
    QList<Shape *> shapes;
    QList<Matrix2> savedTransforms;
};

class UndoShearShapes : public UndoNode
{
public:
    UndoShearShapes(const QList<Shape *> &shapes, const Point2 &shear, const Point2 &centre);

    QString name() const override { return QStringLiteral("Shear Selection"); }
    void undo() override;
    void redo() override;

    Point2 shear;
    Point2 centre;
    QList<Shape *> shapes;
    QList<Matrix2> savedTransforms;
    QList<QList<Point2>> savedTabs;
};

// Adds reflected copies of shapes; the copies are owned while undone.
class UndoMirrorShapes : public UndoNode
{
public:
    UndoMirrorShapes(const QList<Shape *> &shapes, const Matrix2 &reflection);
    ~UndoMirrorShapes() override;

    QString name() const override { return QStringLiteral("Mirror Selection"); }
    void undo() override;
    void redo() override;

    QList<Shape *> copies;
    bool copiesDetached = false;
};

class UndoSetShapePositions : public UndoNode
{
public:
    UndoSetShapePositions(const QList<Shape *> &shapes, const QList<Point2> &offsets);

    QString name() const override { return QStringLiteral("Set selection positions"); }
    void undo() override;
    void redo() override;

    QList<Shape *> shapes;
    QList<Point2> offsets;
    // Per shape, its transform before and after: Undo and Redo put them back.
    QList<Matrix2> transformsBefore;
    QList<Matrix2> transformsAfter;

private:
    void apply();
};

class UndoSetShapeTransforms : public UndoNode
{
public:
    UndoSetShapeTransforms(const QList<Shape *> &shapes, const QList<Matrix2> &transforms, const QString &name);

    QString name() const override;
    void undo() override;
    void redo() override;

    QList<Shape *> shapes;
    QList<Matrix2> newTransforms;
    QList<Matrix2> oldTransforms;
    QString label;

private:
    void apply(const QList<Matrix2> &transforms);
};

// Moves a path's transform into its vertices; inert for an identity transform.
class UndoBakeTransform : public UndoNode
{
public:
    explicit UndoBakeTransform(PathShape *path);

    QString name() const override;
    void undo() override;
    void redo() override;

    PathShape *path;
    Matrix2 savedTransform;
    bool active = false;
    VertList savedVerts;
};

class UndoRotateModel : public UndoNode
{
public:
    UndoRotateModel(ModelShape *model, float ax, float ay, float az);

    QString name() const override { return QStringLiteral("Rotate Model"); }
    void undo() override;
    void redo() override;

    float angles[3]; // degrees about x, y, z
    ModelShape *model;
    Matrix3 savedXForm;
};

class UndoScaleModel : public UndoNode
{
public:
    UndoScaleModel(ModelShape *model, float fx, float fy, float fz);

    QString name() const override { return QStringLiteral("Scale Model"); }
    void undo() override;
    void redo() override;

    float factors[3];
    ModelShape *model;
    Matrix3 savedXForm;
};
