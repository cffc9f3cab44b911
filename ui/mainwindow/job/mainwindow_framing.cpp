// Framing: the job's rectangle or outline traced on the machine, and the
// galvo framing dialog.

#include "ui/mainwindow/mainwindow.h"

#include "app/core/rect2.h"
#include "job/joboptions.h"
#include "ui/mainwindow/leastform.h"

void MainWindow::frameRectangle(const Rect2 &jobBounds, const Rect2 &rect, float power, bool refire)
{
    (void)jobBounds;
    (void)rect;
    (void)power;
    (void)refire;
    leastForm("frameRectangle");
}

void MainWindow::frameJob(QList<Point2> outline, const JobOptions &options, float power, bool refire)
{
    (void)outline;
    (void)options;
    (void)power;
    (void)refire;
    leastForm("frameJob");
}

void MainWindow::applyLaserFireSettings(LaserDevice *device)
{
    (void)device;
    leastForm("applyLaserFireSettings");
}

void MainWindow::frameGalvo(bool outline, bool rotaryAware, bool liveOffset, bool editable, bool *completed)
{
    (void)outline;
    (void)rotaryAware;
    (void)liveOffset;
    (void)editable;
    if (completed)
        *completed = false;
    leastForm("frameGalvo");
}
