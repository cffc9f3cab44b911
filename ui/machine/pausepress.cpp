#include "ui/machine/pausepress.h"

#include "CoreGui/laser/protocol.h"
#include "ui/alerts/alertbox.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

bool pressPauseButton(Protocol &protocol, bool &pausedNow, QWidget *parent)
{
    const bool wasPaused = protocol.isPaused();
    pausedNow = wasPaused;
    if (!(wasPaused ? protocol.resume() : protocol.pause())) {
        sayPauseNotTaken(wasPaused, parent);
        return false;
    }
    // No events run here: the press is whole before the next one is read.
    QElapsedTimer waited;
    waited.start();
    while ((pausedNow = protocol.isPaused()) == wasPaused && waited.elapsed() < kPauseReadBackLimitMs)
        QThread::msleep(kPauseReadBackStepMs);
    return pausedNow != wasPaused;
}

void sayPauseNotTaken(bool resume, QWidget *parent)
{
    auto tr = [](const char *text) { return QCoreApplication::translate("PausePress", text); };
    if (resume)
        showAlertWarning(tr("Resume"), tr("The machine did not take the resume: the job stays paused."), false, false,
                         parent);
    else
        showAlertWarning(tr("Pause"), tr("The machine did not take the pause: a running job goes on."), false, false,
                         parent);
}
