// The rectangle a job covers, the cylinder-correction check, the job-name
// numbering and the switches that framing and test runs flip for a while.

#include "ui/mainwindow/mainwindow.h"

#include "app/core/rect2.h"
#include "ui/mainwindow/job/jobroadrules.h"
#include "ui/mainwindow/leastform.h"

bool MainWindow::checkOutputBounds(Rect2 &bounds, bool includeEverything, bool checkWorkArea, bool &outOfArea)
{
    (void)bounds;
    (void)includeEverything;
    (void)checkWorkArea;
    outOfArea = false;
    leastForm("checkOutputBounds");
    return false;
}

bool MainWindow::outputBounds(Rect2 &bounds)
{
    bool outOfArea = false;
    return checkOutputBounds(bounds, false, false, outOfArea);
}

int MainWindow::cylinderCorrectionCheck(const QList<Shape *> &shapes, Rect2 &validArea, bool askUser, bool force)
{
    (void)shapes;
    (void)validArea;
    (void)askUser;
    (void)force;
    leastForm("cylinderCorrectionCheck");
    return CylinderFits;
}

void MainWindow::showCorrectionArea(const Rect2 &area)
{
    (void)area;
    leastForm("showCorrectionArea");
}

QByteArray MainWindow::incrementTrailingNumber(const QByteArray &name)
{
    return jobroad::incrementTrailingNumber(name);
}

void MainWindow::sendGCodeToController(const QByteArray &gcode, bool fromFile, bool upload, bool last)
{
    (void)gcode;
    (void)fromFile;
    (void)upload;
    (void)last;
    leastForm("sendGCodeToController");
}

void MainWindow::runAdvancedFraming(QWidget *parent, const QList<Shape *> &shapes, bool &startRequested,
                                    Point2 &offset)
{
    (void)parent;
    (void)shapes;
    (void)offset;
    startRequested = false;
    leastForm("runAdvancedFraming");
}

void MainWindow::collectShapesInRect(Shape *group, const Rect2 &rect, QList<Shape *> &out, int &crossing)
{
    (void)group;
    (void)rect;
    (void)out;
    (void)crossing;
    leastForm("collectShapesInRect");
}

void MainWindow::focusCanvasAndCommitEdits()
{
    leastForm("focusCanvasAndCommitEdits");
}

void MainWindow::frameCheckFocused()
{
    focusCanvasAndCommitEdits();
    frameGalvo(true, true, true, true, nullptr);
}

bool MainWindow::setCutSelected(bool on)
{
    (void)on;
    leastForm("setCutSelected");
    return false;
}

bool MainWindow::swapOptimizeCuts(bool on)
{
    (void)on;
    leastForm("swapOptimizeCuts");
    return false;
}

void MainWindow::setFirstTargetChecked(bool checked)
{
    (void)checked;
    leastForm("setFirstTargetChecked");
}
