#pragma once

// The property steps of barcodes, polygons and rectangles, the creation of
// drawn shapes, and the indexed property edit of any shape.

#include "app/core/point2.h"
#include "model/shapes/barcodeshape.h"
#include "model/undo/undomanager.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>

class DualStarShape;
class EllipseShape;
struct LayerPaletteEntry;
class PolygonShape;
class RectShape;
class Shape;
class StarShape;

// The content, variable text and symbol settings of one barcode.
class UndoChangeBarCodeSettings : public UndoNode
{
public:
    UndoChangeBarCodeSettings(BarCodeShape *shape, const QByteArray &content, int32_t variableMode,
                              int32_t variableOffset, const BarCodeSettings &settings);

    QString name() const override;
    void undo() override;
    void redo() override;

    BarCodeShape *shape;
    QByteArray oldContent;
    QByteArray newContent;
    int32_t oldVariableMode = 0;
    int32_t newVariableMode = 0;
    int32_t oldVariableOffset = 0;
    int32_t newVariableOffset = 0;
    BarCodeSettings oldSettings;
    BarCodeSettings newSettings;

private:
    void apply(const QByteArray &content, int32_t mode, int32_t offset, const BarCodeSettings &settings);
};

// The side count of a polygon; the drags of one handle merge into one step.
class UndoChangePolygonSides : public UndoNode
{
public:
    UndoChangePolygonSides(PolygonShape *shape, int32_t sides);

    QString name() const override;
    void undo() override;
    void redo() override;
    int mergeId() const override { return UndoMerge_PolygonSides; }
    bool mergeWith(UndoNode *previous) override;

    PolygonShape *shape;
    int32_t oldSides;
    int32_t newSides;

private:
    void apply(int32_t sides);
};

// The corner radius of a rectangle; the drags of one handle merge.
class UndoChangeRectCornerRadius : public UndoNode
{
public:
    UndoChangeRectCornerRadius(RectShape *shape, float radius);

    QString name() const override;
    void undo() override;
    void redo() override;
    int mergeId() const override { return UndoMerge_CornerRadius; }
    bool mergeWith(UndoNode *previous) override;

    RectShape *shape;
    float oldRadius;
    float newRadius;

private:
    void apply(float radius);
};

// What the creation commands share: the new shape is appended to the
// document, taken out again on undo, and owned by the command exactly while
// it is out.
class UndoCreateShape : public UndoNode
{
public:
    ~UndoCreateShape() override;

    void undo() override;
    void redo() override;

    bool owned = true;
    Shape *shape;

protected:
    // Gives the shape its layer and placement (mirrored when asked).
    UndoCreateShape(Shape *shape, const Point2 &centre, const LayerPaletteEntry *layer, bool mirrored);
    void add();
};

class UndoCreateRect : public UndoCreateShape
{
public:
    UndoCreateRect(const Point2 &centre, const Point2 &size, const LayerPaletteEntry *layer, float cornerRadius);
    QString name() const override;
    RectShape *rect() const;
};

class UndoCreateEllipse : public UndoCreateShape
{
public:
    UndoCreateEllipse(const Point2 &centre, const Point2 &size, const LayerPaletteEntry *layer);
    QString name() const override;
    EllipseShape *ellipse() const;
};

class UndoCreatePolygon : public UndoCreateShape
{
public:
    UndoCreatePolygon(const Point2 &centre, const Point2 &size, const LayerPaletteEntry *layer, int32_t sides);
    QString name() const override;
    PolygonShape *polygon() const;
};

class UndoCreateStar : public UndoCreateShape
{
public:
    UndoCreateStar(const Point2 &centre, const Point2 &size, const LayerPaletteEntry *layer, int32_t points,
                   float ratio, float bulge);
    QString name() const override;
    StarShape *star() const;
};

class UndoCreateDualStar : public UndoCreateShape
{
public:
    UndoCreateDualStar(const Point2 &centre, const Point2 &size, const LayerPaletteEntry *layer, int32_t points,
                       float ratio, float ratio2, float bulge);
    QString name() const override;
    DualStarShape *dualStar() const;
};

// The value of one indexed shape property: tag 0 switch, 1 integer, 2 float.
struct ShapePropertyValue
{
    int32_t tag = 1;
    union {
        int32_t i;
        float f;
    } value{0};

    static ShapePropertyValue ofInt(int32_t tag, int32_t v)
    {
        ShapePropertyValue p;
        p.tag = tag;
        p.value.i = v;
        return p;
    }
    static ShapePropertyValue ofFloat(float v)
    {
        ShapePropertyValue p;
        p.tag = 2;
        p.value.f = v;
        return p;
    }
};

// Sets one indexed property on a shape and, for a group, on every
// descendant (depth first).
class UndoChangeShapeProperties : public UndoNode
{
public:
    UndoChangeShapeProperties(Shape *shape, int32_t property, ShapePropertyValue value, bool notify);

    QString name() const override;
    void undo() override;
    void redo() override;

    QList<Shape *> shapes;
    QList<ShapePropertyValue> oldValues;
    int32_t property;
    bool notify;
    ShapePropertyValue newValue;

private:
    void record(Shape *shape);
    static void set(Shape *shape, int32_t property, const ShapePropertyValue &value);
    void sendEvents();
};
