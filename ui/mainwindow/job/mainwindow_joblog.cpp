// The job log: one row per job started on the machine and per job stored in
// the controller's memory. A log that cannot be written never stops a job.

#include "ui/mainwindow/mainwindow.h"

#include "app/core/appstate.h"
#include "app/core/settingsfolders.h"
#include "model/document/laserdevice.h"
#include "model/document/projectdocument.h"
#include "ui/mainwindow/job/joblog.h"

#include <QDateTime>

void MainWindow::appendJobLog(const QString &sentFile)
{
    const AppState &state = appState();
    const QString device = state.device ? state.device->name : QString();
    const QString project = state.document ? state.document->filePath : QString();
    appendJobLogRow(jobLogPath(defaultDocumentsFolder()),
                    jobLogRow(QDateTime::currentDateTime(), device, project, sentFile));
}
