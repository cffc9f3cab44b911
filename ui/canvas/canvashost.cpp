// The window interface of the canvas has no behaviour of its own.

#include "ui/canvas/canvashost.h"

#include <QMainWindow>
#include <QToolBar>

CanvasHost::~CanvasHost() = default;

void CanvasHost::placeToolBarLeft(QToolBar *bar)
{
    auto *window = bar ? qobject_cast<QMainWindow *>(bar->parentWidget()) : nullptr;
    if (!window)
        return;
    window->addToolBarBreak(Qt::LeftToolBarArea);
    window->addToolBar(Qt::LeftToolBarArea, bar);
}

void CanvasHost::pasteShapeList(const QByteArray &, bool, bool, Point2 &, const Point2 &)
{
}

Shape *CanvasHost::loadFileAsShape(const QString &, const Point2 &, bool)
{
    return nullptr;
}
