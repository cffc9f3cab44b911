// The road from the design to the machine: Start, Send, Save and Preview
// build the same job from the same shapes with the same options.

#include "ui/mainwindow/mainwindow.h"

#include "app/core/rect2.h"
#include "job/joboptions.h"
#include "job/plan/cutplan.h"
#include "ui/mainwindow/job/jobroadrules.h"
#include "ui/mainwindow/leastform.h"

bool MainWindow::isGenerating() const
{
    return m_generating > 0;
}

void MainWindow::startJob()
{
    leastForm("startJob");
}

void MainWindow::outputJob(int mode, CutPlan *plan)
{
    (void)mode;
    (void)plan;
    leastForm("outputJob");
}

void MainWindow::runJob(QList<Shape *> &shapes, const Rect2 &bounds, int mode, CutPlan *plan, QWidget *previewParent)
{
    sendJob(shapes, bounds, mode, startFromMode(), plan, previewParent);
}

void MainWindow::sendJob(QList<Shape *> &shapes, const Rect2 &bounds, int mode, int startFrom, CutPlan *plan,
                         QWidget *previewParent)
{
    (void)shapes;
    (void)bounds;
    (void)mode;
    (void)startFrom;
    (void)plan;
    (void)previewParent;
    leastForm("sendJob");
}

void MainWindow::jobOptionsFromDevice(JobOptions &options, const Point2 &origin, float zStart, const Rect2 &bounds)
{
    (void)bounds;
    options.originX = origin.x;
    options.originY = origin.y;
    options.startZ = zStart;
    leastForm("jobOptionsFromDevice");
}

void MainWindow::generateMachineJob(CutPlan &plan)
{
    (void)plan;
    leastForm("generateMachineJob");
}

// The landed cut-setting record has no per-run increments yet: nothing to
// apply until the layer settings carry them.
bool MainWindow::applyLayerRunIncrements()
{
    leastForm("applyLayerRunIncrements");
    return false;
}

void MainWindow::saveMachineFile(const QByteArray &data)
{
    (void)data;
    leastForm("saveMachineFile");
}

// ---- the job buttons (least forms until the job control buttons land) ----

void MainWindow::on_pbStart_clicked()
{
    leastForm("on_pbStart_clicked");
}

void MainWindow::on_pbSendFile_clicked()
{
    leastForm("on_pbSendFile_clicked");
}

void MainWindow::on_pbSaveToUFile_clicked()
{
    leastForm("on_pbSaveToUFile_clicked");
}

void MainWindow::on_actionSave_cut_file_triggered()
{
    leastForm("on_actionSave_cut_file_triggered");
}

void MainWindow::on_actionPreview_triggered()
{
    leastForm("on_actionPreview_triggered");
}

void MainWindow::on_pbRunFile_clicked()
{
    leastForm("on_pbRunFile_clicked");
}

void MainWindow::on_pbFrame_clicked()
{
    leastForm("on_pbFrame_clicked");
}

void MainWindow::on_pbOFrame_clicked()
{
    leastForm("on_pbOFrame_clicked");
}
