// Printing the design at its real size (scaled down only when it does not
// fit the page), centred on its own bounds, through the canvas's own shape
// passes with the printer as the paint device.

#include "app/core/appstate.h"
#include "app/core/debuglog.h"
#include "model/document/appprefs.h"
#include "model/document/projectdocument.h"
#include "model/layers/cutsetting.h"
#include "model/shapes/bitmapshape.h"
#include "model/shapes/groupshape.h"
#include "model/shapes/pathshape.h"
#include "model/shapes/selection.h"
#include "model/shapes/textshape.h"
#include "model/shapes/variabletext.h"
#include "ui/canvas/canvasprefs.h"
#include "ui/canvas/editwindow.h"
#include "ui/canvas/viewscale.h"

#include <QCoreApplication>
#include <QDebug>
#include <QPainter>
#include <QPainterPath>
#include <QPrintDialog>
#include <QPrinter>

#include <algorithm>
#include <cmath>

namespace {

// Black stands in whenever there is no colour to use: for a black-only print, for a null layer and
// for a layer without a palette entry.
QColor printColour(const CutSetting *layer, bool inColour)
{
    if (!inColour || !layer || !layer->paletteEntry)
        return Qt::black;
    return layer->paletteEntry->color;
}

// Everything the print changes in the canvas, put back afterwards.
struct SavedView
{
    // Copies the values while the canvas still describes the widget, so it has to be built before
    // the first view member is changed. The units per pixel are not a member of the window and are
    // fetched through their own accessor.
    explicit SavedView(EditWindow &w)
        : canvas(w), zoom(w.zoom), centre(w.viewCenter), view(w.viewTransform),
          inverse(w.inverseTransform), image(w.imageTransform), visible(w.visibleArea),
          widget(w.widgetArea), unitsPerPixel(designUnitsPerPixel())
    {
    }
    // Runs on each way out of the print, early returns included. updateTransform() comes last
    // because it works from the restored zoom and centre. If the widget has no size it returns
    // without touching anything, and then the transforms copied back here are what remains.
    ~SavedView()
    {
        canvas.zoom = zoom;
        canvas.viewCenter = centre;
        canvas.viewTransform = view;
        canvas.inverseTransform = inverse;
        canvas.imageTransform = image;
        canvas.visibleArea = visible;
        canvas.widgetArea = widget;
        setDesignUnitsPerPixel(unitsPerPixel);
        canvas.updateTransform();
    }
    EditWindow &canvas;
    float zoom;
    Point2 centre;
    QTransform view, inverse, image;
    Rect2 visible, widget;
    float unitsPerPixel;
};

} // namespace

// Asks for the printer settings and leaves the drawing to printOnto(). An empty document or a
// cancelled dialog returns before anything in the canvas has changed.
void EditWindow::printDesign(bool inColour)
{
    ProjectDocument *document = appState().document;
    if (!document || document->isEmpty())
        return;
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, this);
    dialog.setWindowTitle(QCoreApplication::translate("EditWindow", "Print your design"));
    // The dialog offers "selection" only when something is selected. printOnto() later reads the
    // choice back through printRange().
    if (!selectedShapes().isEmpty())
        dialog.setOption(QAbstractPrintDialog::PrintSelection, true);
    if (dialog.exec() != QDialog::Accepted)
        return;
    printOnto(printer, inColour);
}

// Points the canvas's view members at the page, runs the shape passes on the printer and lets
// SavedView put the widget's view back. The printer must already be set up, since its range,
// resolution and page layout are read here.
void EditWindow::printOnto(QPrinter &printer, bool inColour)
{
    ProjectDocument *document = appState().document;
    if (!document)
        return;
    QList<Shape *> shapes;
    if (printer.printRange() == QPrinter::Selection)
        shapes = selectedShapes();
    else
        for (Shape *s = document->firstShape(); s; s = GroupShape::nextSibling(s))
            shapes.append(s);
    if (shapes.isEmpty())
        return;

    const SavedView saved(*this);
    const QRect paint = printer.pageLayout().paintRectPixels(printer.resolution());
    const QRectF page = printer.pageRect(QPrinter::Millimeter);
    // The negated comparisons also catch NaN. Past this point both page sizes are divisors.
    if (paint.isEmpty() || !(page.width() > 0.0) || !(page.height() > 0.0))
        return;
    // Printer pixels per millimetre, used for the log line alone. At 600 dpi it is about 23.62,
    // and 23.62 * 25.4 gives the 600 back.
    const double k = paint.width() / page.width();
    if (debugLogFlag)
        qDebug() << "Page DPmm:" << k << "DPI:" << k * 25.4;

    // The variable text is refreshed before the bounds are measured, so that scale and centre are
    // worked out from the document in the state in which it is printed.
    variableText().openCsvFile(false);
    const bool wasPrinting = variableTextEnabled;
    variableTextEnabled = true;
    document->refreshVariableText();

    Rect2 bounds;
    bool any = false;
    for (Shape *s : std::as_const(shapes)) {
        if (s->isLayerHidden())
            continue;
        // The first visible shape sets the rectangle and later ones grow it, so the default value
        // of Rect2 never enters the union.
        if (any)
            bounds.unite(s->bounds());
        else
            bounds = s->bounds();
        any = true;
    }
    viewCenter = Point2(bounds.x + bounds.width / 2.0f, bounds.y + bounds.height / 2.0f);
    // Pixels per design millimetre. Dividing by the larger of design and page keeps small designs
    // at real size: on a page 200 mm and 4724 pixels wide, a 100 mm design still gets 4724 / 200 =
    // 23.62, while a 400 mm one gets 11.81, half size. The smaller of the two axes serves both,
    // which keeps the proportions.
    const double s = std::min(paint.width() / std::max(double(bounds.width), page.width()),
                              paint.height() / std::max(double(bounds.height), page.height()));
    const AppPrefs &prefs = canvasPrefs();
    // The painter's origin is the corner of the printable area.
    QTransform t;
    // A point passes through these steps in reverse: the centre of the design is moved to the
    // origin, the scale is applied, then the origin goes to the middle of the page. Design y grows
    // upwards and page y downwards, hence the negative y scale when mirrorY is off.
    t.translate(paint.width() / 2.0, paint.height() / 2.0);
    t.scale(prefs.mirrorX ? -s : s, prefs.mirrorY ? s : -s);
    t.translate(-viewCenter.x, -viewCenter.y);
    viewTransform = t;
    inverseTransform = t.inverted();
    // The transform has no rotation or shear, so m11 of the inverse is the plain scale, 1 / 23.62
    // = 0.042 mm per pixel at 600 dpi. It is negative when x is mirrored, hence the fabs.
    setDesignUnitsPerPixel(float(std::fabs(inverseTransform.m11())));
    paintStats = CanvasPaintStats();
    displayToleranceSq = prefs.curveTolerance * prefs.curveTolerance;
    // Two opposite corners of the printable area taken back to design space, so that visibleArea
    // describes the page instead of the widget.
    const QPointF a = inverseTransform.map(QPointF(0, 0));
    const QPointF b = inverseTransform.map(QPointF(paint.width(), paint.height()));
    visibleArea = Rect2(Point2(float(a.x()), float(a.y())), Point2(float(b.x()), float(b.y())));
    widgetArea = Rect2(0, 0, float(paint.width()), float(paint.height()));

    paintingSuppressed = true;
    QPainter painter;
    // If the printer cannot be started nothing is drawn, but the flags and the variable text below
    // are still put back.
    if (painter.begin(&printer)) {
        printShapes(&painter, shapes, Matrix2::identity, inColour);
        painter.end();
    }
    paintingSuppressed = false;
    // Puts back the earlier value and not simply false, then refreshes again so that the document
    // follows it.
    variableTextEnabled = wasPrinting;
    document->refreshVariableText();
}

// Draws layer by layer, and within a layer fill first, then lines, then pictures. The three tests
// are independent, so one layer may take part in several passes.
void EditWindow::printShapes(QPainter *painter, const QList<Shape *> &shapes, const Matrix2 &parent,
                             bool inColour)
{
    collectLayerBuckets(shapes, parent, 0, false, false);
    for (auto it = layerOrder.cbegin(); it != layerOrder.cend(); ++it) {
        for (CutSetting *layer : *it) {
            if (!layer)
                continue;
            const QList<CanvasShapeRecord> &records = layerBuckets[layer];
            const QColor colour = printColour(layer, inColour);
            if (layer->hasFillOrOffset()) {
                // All outlines of the layer go into one path that is filled once. A new
                // QPainterPath uses the odd-even rule, so an outline lying inside another of the
                // same layer leaves a hole instead of being painted over.
                QPainterPath fill;
                for (const CanvasShapeRecord &r : records) {
                    PathShape *path = r.shape->toPath();
                    if (!path || r.shape->isLayerHidden()
                        || (!r.shape->isClosed() && !path->isContinuous()))
                        continue;
                    // walkOutline() is handed the path and the target but no transform, so this
                    // member has to be set for each record before the call.
                    imageTransform = r.world.toQTransform(viewTransform);
                    walkOutline(*path, false, false, nullptr, &fill);
                }
                painter->setPen(Qt::NoPen);
                painter->fillPath(fill, colour);
            }
            if (layer->hasLine()) {
                painter->setBrush(Qt::NoBrush);
                // A cosmetic pen of width 0 is drawn one device pixel wide whatever the painter's
                // transform. The black print uses width 1 in the painter's own units instead.
                QPen pen(colour, inColour ? 0 : 1);
                pen.setCosmetic(inColour);
                painter->setPen(pen);
                for (const CanvasShapeRecord &r : records) {
                    imageTransform = r.world.toQTransform(viewTransform);
                    printPathShape(painter, r.shape);
                }
            }
            if (layer->isImage()) {
                for (const CanvasShapeRecord &r : records) {
                    imageTransform = r.world.toQTransform(viewTransform);
                    printBitmapShape(painter, r.shape);
                }
            }
        }
    }
    // The records hold shape pointers, so they are dropped as soon as the passes are done.
    layerBuckets.clear();
    layerOrder.clear();
}

// Bitmaps are turned away because they can have a path too and would otherwise get a frame around
// the picture.
void EditWindow::printPathShape(QPainter *painter, Shape *shape)
{
    PathShape *path = shape->toPath();
    if (!path || shape->isLayerHidden() || shape->type() == ShapeType::Bitmap)
        return;
    walkOutline(*path, false, false, painter, nullptr);
}

void EditWindow::printBitmapShape(QPainter *painter, Shape *shape)
{
    if (shape->type() != ShapeType::Bitmap || shape->isLayerHidden())
        return;
    auto *bitmap = static_cast<BitmapShape *>(shape);
    // The shape stores half sizes around its own centre: a halfWidth of 50 gives a picture 100
    // wide.
    const double w = 2.0 * double(bitmap->halfWidth);
    const double h = 2.0 * double(bitmap->halfHeight);
    if (!bitmap->toPath() || !(w > 0.0) || !(h > 0.0))
        return;
    // The left factor applies first: it shifts the picture's corner from the origin to minus the
    // half sizes, which centres it on the shape's origin, and imageTransform then carries it to
    // the page.
    QTransform t = QTransform::fromTranslate(-bitmap->halfWidth, -bitmap->halfHeight) * imageTransform;
    // A turn far too small to see: the print engine then resamples the
    // picture through the whole transform instead of placing it as a blit.
    t.rotate(0.00001);
    float kx = 1.0f, ky = 1.0f;
    pictureScale(t, bitmap, kx, ky);
    const QPixmap pixmap = bitmap->displayPixmap(std::min(kx, ky));
    if (pixmap.isNull())
        return;
    const QTransform saved = painter->transform();
    // Replaces the painter's transform instead of adding to it, since t already leads all the way
    // to device pixels. The old one is put back below for the shapes that follow.
    painter->setTransform(t);
    painter->setRenderHint(QPainter::SmoothPixmapTransform, kx < 1.0f || ky < 1.0f);
    painter->setOpacity(1.0);
    // The whole pixmap is stretched over the w by h rectangle, so its pixel count affects the
    // sharpness but not the printed size.
    painter->drawPixmap(QRectF(0, 0, w, h), pixmap, QRectF(pixmap.rect()));
    painter->setTransform(saved);
}
