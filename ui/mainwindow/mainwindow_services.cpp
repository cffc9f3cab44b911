// The auto-save timer, the recent fonts, the variable text and the galvo
// frame's shapes.

#include "ui/mainwindow/mainwindow.h"

#include "ui/mainwindow/leastform.h"

// Passes each request to leastForm under the method's own name, and the methods with a result then
// return false. autoSave() stops the auto-save timer before it picks a path and starts it again on
// both ways out after that, so the two timer calls have to stay paired.
void MainWindow::startAutoSaveTimer()
{
    leastForm("startAutoSaveTimer");
}

void MainWindow::stopAutoSaveTimer()
{
    leastForm("stopAutoSaveTimer");
}

bool MainWindow::showCylinderCorrectionOnMain()
{
    leastForm("showCylinderCorrectionOnMain");
    return false;
}

bool MainWindow::showRotaryOnMain()
{
    leastForm("showRotaryOnMain");
    return false;
}

void MainWindow::recordRecentFont(const FontEntry &font)
{
    (void)font;
    leastForm("recordRecentFont");
}

bool MainWindow::advanceVariableText()
{
    leastForm("advanceVariableText");
    return false;
}

// The lists, the set and outside are references that keep the caller's values, so outside must be
// initialised before the call.
void MainWindow::collectGalvoFrameShapes(Shape *shape, const Rect2 &area, QList<Shape *> &out, QSet<Shape *> &arrays,
                                         QList<Shape *> &temporaries, bool &outside)
{
    (void)shape;
    (void)area;
    (void)out;
    (void)arrays;
    (void)temporaries;
    (void)outside;
    leastForm("collectGalvoFrameShapes");
}
