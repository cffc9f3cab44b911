// Copy, Cut and Paste of shapes, the paste of foreign clipboard contents,
// and files and art dropped on the window.

#include "ui/mainwindow/mainwindow.h"

#include "ui/mainwindow/leastform.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>

// Reports copy and paste calls to leastForm by name and reads none of their arguments, so neither
// shapes nor clipboard contents change here. copySelection answers false on every call, which
// tells a caller that nothing was copied.
bool MainWindow::copySelection()
{
    leastForm("copySelection");
    return false;
}

void MainWindow::pasteShapes(bool offsetPaste, bool atMenuPoint)
{
    Q_UNUSED(offsetPaste)
    Q_UNUSED(atMenuPoint)
    leastForm("pasteShapes");
}

// offset is a non-const reference but is not written, so the caller's value is the same after the
// call.
void MainWindow::pasteFromMimeData(const QMimeData *data, const Point2 &target, bool useTarget, bool centre,
                                   Point2 &offset)
{
    Q_UNUSED(data)
    Q_UNUSED(target)
    Q_UNUSED(useTarget)
    Q_UNUSED(centre)
    Q_UNUSED(offset)
    leastForm("pasteFromMimeData");
}

// The two bools stand in the opposite order to pasteFromMimeData: centre first, then useTarget.
// The compiler accepts them swapped.
void MainWindow::pasteShapeList(const QByteArray &bytes, bool centre, bool useTarget, Point2 &offset,
                                const Point2 &target)
{
    Q_UNUSED(bytes)
    Q_UNUSED(centre)
    Q_UNUSED(useTarget)
    Q_UNUSED(offset)
    Q_UNUSED(target)
    leastForm("pasteShapeList");
}

void MainWindow::dragEnterEvent(QDragEnterEvent *event)
{
    QMainWindow::dragEnterEvent(event);
}

void MainWindow::dropEvent(QDropEvent *event)
{
    QMainWindow::dropEvent(event);
}
