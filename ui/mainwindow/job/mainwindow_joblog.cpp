// The job log: one row per job started on the machine and per job stored in
// the controller's memory. A log that cannot be written never stops a job.

#include "ui/mainwindow/mainwindow.h"

#include "app/core/appstate.h"
#include "app/core/settingsfolders.h"
#include "model/document/laserdevice.h"
#include "model/document/projectdocument.h"
#include "ui/mainwindow/job/joblog.h"

#include <QDateTime>
#include <QDir>

void MainWindow::appendJobLog(const QString &sentFile)
{
    const AppState &state = appState();
    const QString device = state.device ? state.device->name : QString();
    const QString project = state.document ? state.document->filePath : QString();
    const QString path = jobLogPath(defaultDocumentsFolder());
    const bool written = appendJobLogRow(path, jobLogRow(QDateTime::currentDateTime(), device, project, sentFile));
    // Said where errors are seen, without stopping the job; once for a run
    // of failures, not for every job of it.
    if (!written && !m_jobLogFailing)
        postMessage(tr("The job log %1 could not be written: this job has no row in it.")
                        .arg(QDir::toNativeSeparators(path)),
                    1);
    m_jobLogFailing = !written;
}
