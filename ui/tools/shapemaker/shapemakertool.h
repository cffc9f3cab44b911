#pragma once

// The shape maker: the selected outlines are cut where they cross, the
// closed regions between them are offered for picking by click or drag, and
// the picked regions stay in the drawing as new paths when the tool ends.
// The user's shapes wait outside the drawing meanwhile; at the end they come
// back, and a result replaces them as one undoable step.

#include "ui/canvas/uitool.h"
#include "ui/tools/shapemaker/shapemakerregions.h"

#include <QHash>
#include <QList>
#include <QPainterPath>
#include <QPointF>
#include <QSet>
#include <QTransform>

class ProjectDocument;

class ShapeMakerTool : public UITool, public ShapeMakerRegions
{
public:
    explicit ShapeMakerTool(EditWindow *canvas);
    ~ShapeMakerTool() override;

    void mousePress(Point2 &point) override;
    void refresh() override {}
    void mouseMove(Point2 &point) override;
    void mouseRelease(Point2 &point) override;
    bool allowsEditCommands() override { return false; }
    void drawOverlay(QPainter *painter, const QTransform &view) override;
    const char *name() const override { return "ShapeMaker"; }
    bool showsTemporaryShapes() const override { return true; }
    // The regions' overlay outlines are flattened again at the next paint.
    void shapesChanged() override;

    // Midpoint subdivision in screen space, at most six levels deep.
    void flattenCurve(const QPointF pts[4], int depth);

    QList<Shape *> sources; // not owned while in the drawing
    QSet<PathShape *> picked;
    bool pressed = false;
    QList<QPointF> scratch;
    // Each shown region's outline in widget pixels, for the view it was
    // flattened in; the regions only change on a release.
    QHash<const PathShape *, QPainterPath> outlines;
    QTransform outlinesView;
    int flattenings = 0; // region outlines the overlay flattened
    bool savedFilledView = false;

private:
    QPainterPath flattenedRegion(const PathShape *path, const QTransform &view);

    // Where each source was before it left the drawing, in removal order.
    QList<Shape *> sourcePlaces;
    ProjectDocument *document = nullptr;

    void finish();
};
