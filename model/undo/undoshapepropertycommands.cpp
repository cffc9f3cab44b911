// The property and creation bodies: drawn shapes start on a palette layer
// (layer 0 otherwise), polygons and stars mirrored as the machine is.

#include "model/undo/undoshapepropertycommands.h"

#include "app/core/appstate.h"
#include "app/core/laserevent.h"
#include "model/document/laserdevice.h"
#include "model/document/projectdocument.h"
#include "model/layers/cutsetting.h"
#include "model/layers/layerpalette.h"
#include "model/shapes/ellipseshape.h"
#include "model/shapes/groupshape.h"
#include "model/shapes/polygonshape.h"
#include "model/shapes/rectshape.h"
#include "model/shapes/starshape.h"
#include "model/undo/undohooks.h"

namespace {

// Light first, then full: what every barcode field change gets.
void refreshBarcodeField(Shape *shape)
{
    lightRefresh(shape);
    shape->invalidate();
}

void sendHandleEvents()
{
    LaserEvent::send(ShapesEdited);
    LaserEvent::send(ShapePropertiesChanged);
    LaserEvent::send(ShapesTransformed);
}

void sendCreateEvents()
{
    LaserEvent::send(ShapesAddedOrRemoved);
    LaserEvent::send(LayersChanged);
}

// The palette's 32 layers; anything else draws on layer 0.
CutSetting *creationLayer(const LayerPaletteEntry *entry)
{
    int index = entry ? entry->index : 0;
    if (index < 0 || index > 31)
        index = 0;
    return defaultCutSettingForLayer(index, false);
}

// Drawn star and polygon outlines follow the machine's mirroring. Without a
// device both switches count as off.
Point2 deviceMirrorScale()
{
    const LaserDevice *device = appState().device;
    const bool mirrorX = device && device->mirrorX;
    const bool mirrorY = device && device->mirrorY;
    return Point2(mirrorX ? -1.0f : 1.0f, mirrorY ? 1.0f : -1.0f);
}

} // namespace

// ---- UndoChangeBarCodeSettings ----

UndoChangeBarCodeSettings::UndoChangeBarCodeSettings(BarCodeShape *shape, const QByteArray &content,
                                                     int32_t variableMode, int32_t variableOffset,
                                                     const BarCodeSettings &settings)
    : shape(shape), oldContent(shape->content), newContent(content), oldVariableMode(shape->variableMode),
      newVariableMode(variableMode), oldVariableOffset(shape->variableOffset), newVariableOffset(variableOffset),
      oldSettings(shape->settings()), newSettings(settings)
{
    redo();
}

QString UndoChangeBarCodeSettings::name() const
{
    return QStringLiteral("Edit BarCode Settings");
}

void UndoChangeBarCodeSettings::apply(const QByteArray &content, int32_t mode, int32_t offset,
                                      const BarCodeSettings &settings)
{
    shape->content = content;
    refreshBarcodeField(shape);
    shape->variableMode = mode;
    refreshBarcodeField(shape);
    shape->variableOffset = offset;
    refreshBarcodeField(shape);
    shape->setSettings(settings);
    refreshBarcodeField(shape);
    refreshShape(shape);
    LaserEvent::send(ShapesEdited);
}

void UndoChangeBarCodeSettings::undo()
{
    apply(oldContent, oldVariableMode, oldVariableOffset, oldSettings);
}

void UndoChangeBarCodeSettings::redo()
{
    apply(newContent, newVariableMode, newVariableOffset, newSettings);
}

// ---- UndoChangePolygonSides ----

UndoChangePolygonSides::UndoChangePolygonSides(PolygonShape *shape, int32_t sides)
    : shape(shape), oldSides(shape->sides), newSides(sides)
{
    apply(newSides);
}

QString UndoChangePolygonSides::name() const
{
    return QStringLiteral("Set polygon sides");
}

void UndoChangePolygonSides::apply(int32_t sides)
{
    shape->sides = sides;
    refreshShape(shape);
    sendHandleEvents();
}

void UndoChangePolygonSides::undo()
{
    apply(oldSides);
}

void UndoChangePolygonSides::redo()
{
    apply(newSides);
}

bool UndoChangePolygonSides::mergeWith(UndoNode *previous)
{
    if (previous->mergeId() != UndoMerge_PolygonSides)
        return false;
    oldSides = static_cast<UndoChangePolygonSides *>(previous)->oldSides;
    return true;
}

// ---- UndoChangeRectCornerRadius ----

UndoChangeRectCornerRadius::UndoChangeRectCornerRadius(RectShape *shape, float radius)
    : shape(shape), oldRadius(shape->cornerRadius), newRadius(radius)
{
    apply(newRadius);
}

QString UndoChangeRectCornerRadius::name() const
{
    return newRadius == 0.0f ? QStringLiteral("Clear corner radius") : QStringLiteral("Set corner radius");
}

void UndoChangeRectCornerRadius::apply(float radius)
{
    shape->cornerRadius = radius;
    refreshShape(shape);
    sendHandleEvents();
}

void UndoChangeRectCornerRadius::undo()
{
    apply(oldRadius);
}

void UndoChangeRectCornerRadius::redo()
{
    apply(newRadius);
}

bool UndoChangeRectCornerRadius::mergeWith(UndoNode *previous)
{
    if (previous->mergeId() != UndoMerge_CornerRadius)
        return false;
    oldRadius = static_cast<UndoChangeRectCornerRadius *>(previous)->oldRadius;
    return true;
}

// ---- creation commands ----

UndoCreateShape::UndoCreateShape(Shape *shape, const Point2 &centre, const LayerPaletteEntry *layer,
                                 bool mirrored)
    : shape(shape)
{
    shape->layer = creationLayer(layer);
    Matrix2 m;
    if (mirrored)
        m.scale(deviceMirrorScale());
    m.setTranslation(centre);
    shape->setTransform(m);
}

UndoCreateShape::~UndoCreateShape()
{
    if (owned)
        delete shape;
}

void UndoCreateShape::add()
{
    // Without a document the shape stays the command's.
    if (ProjectDocument *doc = appState().document) {
        doc->addShape(shape, true);
        owned = false;
    }
    sendCreateEvents();
}

void UndoCreateShape::redo()
{
    add();
}

void UndoCreateShape::undo()
{
    if (ProjectDocument *doc = appState().document; doc && !owned)
        doc->removeShape(shape, true);
    owned = true;
    sendCreateEvents();
}

UndoCreateRect::UndoCreateRect(const Point2 &centre, const Point2 &size, const LayerPaletteEntry *layer,
                               float cornerRadius)
    : UndoCreateShape(new RectShape, centre, layer, false)
{
    RectShape *r = rect();
    r->halfWidth = size.x * 0.5f;
    r->halfHeight = size.y * 0.5f;
    r->cornerRadius = cornerRadius;
    add();
}

QString UndoCreateRect::name() const
{
    return QStringLiteral("Create Rect");
}

RectShape *UndoCreateRect::rect() const
{
    return static_cast<RectShape *>(shape);
}

UndoCreateEllipse::UndoCreateEllipse(const Point2 &centre, const Point2 &size, const LayerPaletteEntry *layer)
    : UndoCreateShape(new EllipseShape, centre, layer, false)
{
    EllipseShape *e = ellipse();
    e->radiusX = size.x * 0.5f;
    e->radiusY = size.y * 0.5f;
    add();
}

QString UndoCreateEllipse::name() const
{
    return QStringLiteral("Create Ellipse");
}

EllipseShape *UndoCreateEllipse::ellipse() const
{
    return static_cast<EllipseShape *>(shape);
}

UndoCreatePolygon::UndoCreatePolygon(const Point2 &centre, const Point2 &size, const LayerPaletteEntry *layer,
                                     int32_t sides)
    : UndoCreateShape(new PolygonShape, centre, layer, true)
{
    PolygonShape *p = polygon();
    p->radiusX = size.x * 0.5f;
    p->radiusY = size.y * 0.5f;
    p->sides = sides;
    add();
}

QString UndoCreatePolygon::name() const
{
    return QStringLiteral("Create Polygon");
}

PolygonShape *UndoCreatePolygon::polygon() const
{
    return static_cast<PolygonShape *>(shape);
}

UndoCreateStar::UndoCreateStar(const Point2 &centre, const Point2 &size, const LayerPaletteEntry *layer,
                               int32_t points, float ratio, float bulge)
    : UndoCreateShape(new StarShape, centre, layer, true)
{
    StarShape *s = star();
    s->radiusX = size.x * 0.5f;
    s->radiusY = size.y * 0.5f;
    s->points = points;
    s->ratio = ratio;
    s->bulge = bulge;
    add();
}

QString UndoCreateStar::name() const
{
    return QStringLiteral("Create Star");
}

StarShape *UndoCreateStar::star() const
{
    return static_cast<StarShape *>(shape);
}

UndoCreateDualStar::UndoCreateDualStar(const Point2 &centre, const Point2 &size, const LayerPaletteEntry *layer,
                                       int32_t points, float ratio, float ratio2, float bulge)
    : UndoCreateShape(new DualStarShape, centre, layer, true)
{
    DualStarShape *s = dualStar();
    s->radiusX = size.x * 0.5f;
    s->radiusY = size.y * 0.5f;
    s->points = points;
    s->ratio = ratio;
    s->ratio2 = ratio2;
    s->bulge = bulge;
    add();
}

QString UndoCreateDualStar::name() const
{
    return QStringLiteral("Create Star");
}

DualStarShape *UndoCreateDualStar::dualStar() const
{
    return static_cast<DualStarShape *>(shape);
}

// ---- UndoChangeShapeProperties ----

UndoChangeShapeProperties::UndoChangeShapeProperties(Shape *shape, int32_t property, ShapePropertyValue value,
                                                     bool notify)
    : property(property), notify(notify), newValue(value)
{
    // Any tag but switch and integer is read and written as a float.
    if (newValue.tag != 0 && newValue.tag != 1)
        newValue.tag = 2;
    record(shape);
    redo();
}

QString UndoChangeShapeProperties::name() const
{
    return QStringLiteral("Edit Value");
}

void UndoChangeShapeProperties::record(Shape *shape)
{
    ShapePropertyValue old;
    old.tag = newValue.tag;
    if (old.tag == 2) {
        float f = 0.0f;
        shape->getFloatProperty(property, f);
        old.value.f = f;
    } else {
        int i = 0;
        shape->getIntProperty(property, i);
        old.value.i = i;
    }
    shapes.append(shape);
    oldValues.append(old);
    if (shape->type() == ShapeType::Group) {
        auto *group = static_cast<GroupShape *>(shape);
        for (Shape *child = group->firstChild(); child; child = GroupShape::nextSibling(child))
            record(child);
    }
}

void UndoChangeShapeProperties::set(Shape *shape, int32_t property, const ShapePropertyValue &value)
{
    if (value.tag == 2)
        shape->setFloatProperty(property, value.value.f);
    else
        shape->setIntProperty(property, value.value.i);
}

void UndoChangeShapeProperties::sendEvents()
{
    if (!notify)
        return;
    LaserEvent::send(ShapePropertiesChanged);
    LaserEvent::send(ShapesAddedOrRemoved);
}

void UndoChangeShapeProperties::redo()
{
    for (Shape *s : std::as_const(shapes))
        set(s, property, newValue);
    sendEvents();
}

void UndoChangeShapeProperties::undo()
{
    for (qsizetype i = 0; i < shapes.size(); ++i)
        set(shapes.at(i), property, oldValues.at(i));
    sendEvents();
}
