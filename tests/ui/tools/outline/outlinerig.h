#pragma once

// A canvas rig for the outline tools: the node rig's paths and selection,
// with one of the tab, fillet or scissor tools made current.

#include "ui/tools/node/noderig.h"

#include "model/shapes/groupshape.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>

class OutlineRig : public NodeRig
{
public:
    // Selects the shapes and makes the tool current.
    template <class T>
    T *use(int toolId, const QList<Shape *> &shapes = {})
    {
        if (!shapes.isEmpty())
            select(shapes);
        host->selectTool(toolId);
        host->calls.clear();
        return static_cast<T *>(tool());
    }
    UITool *tool() const { return DrawRig::tool(); }
    // As the window system delivers one: the second press comes as the
    // double-click event.
    void doubleClickAt(const Point2 &p)
    {
        press(p);
        release(p);
        const QPointF at(px(p));
        QMouseEvent second(QEvent::MouseButtonDblClick, at, canvas.mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                           Qt::NoModifier);
        QApplication::sendEvent(&canvas, &second);
        release(p);
    }
    // The pixel's colour in the overlay alone, drawn over white.
    QImage overlay()
    {
        QImage image(canvas.size(), QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        tool()->visibleRect = Rect2(Point2(-1000, -1000), Point2(2000, 2000));
        tool()->drawOverlay(&painter, canvas.viewTransform);
        return image;
    }
    QRgb at(const QImage &image, const Point2 &p) const { return image.pixel(px(p)); }
    // Puts shapes into a new top-level group.
    GroupShape *group(const QList<Shape *> &members)
    {
        auto *g = new GroupShape;
        for (Shape *s : members) {
            appState().document->removeShape(s, false);
            g->addChild(s, true);
        }
        g->layer = defaultLayer();
        appState().document->addShape(g, false);
        return g;
    }
};

inline bool isWhite(QRgb c)
{
    return qRed(c) > 250 && qGreen(c) > 250 && qBlue(c) > 250;
}
