// The program's job-road host and the window-less defaults.

#include "ui/dialogs/jobroadhost.h"

#include "CoreGui/laser/protocol.h"
#include "app/core/appstate.h"
#include "ui/alerts/alertbox.h"

#include <QCoreApplication>

namespace {
JobRoadHost *g_host = nullptr; // not owned: the window clears it as it goes
}

JobRoadHost *jobRoadHost()
{
    return g_host;
}

void setJobRoadHost(JobRoadHost *host)
{
    g_host = host;
}

bool JobRoadHost::outputJob(int, CutPlan *)
{
    return false;
}

bool JobRoadHost::generateMachineJob(CutPlan &)
{
    return false;
}

void JobRoadHost::runJob(QList<Shape *> &, const Rect2 &, int, CutPlan *, QWidget *) {}

void JobRoadHost::frameRectangle(const Rect2 &, const Rect2 &, float, bool) {}

void JobRoadHost::runAdvancedFraming(QWidget *, const QList<Shape *> &, bool &, Point2 &) {}

int JobRoadHost::sendGCodeToController(const QByteArray &, bool, bool, bool)
{
    return kGCodeNotTaken;
}

bool JobRoadHost::setCutSelected(bool)
{
    return false;
}

bool JobRoadHost::swapOptimizeCuts(bool)
{
    return false;
}

bool JobRoadHost::laserOffBeforeRun()
{
    return true;
}

bool JobRoadHost::refusesStart(bool)
{
    const Protocol *protocol = appState().protocol;
    return !protocol || protocol->isBusy() || protocol->isTransferring();
}

bool JobRoadHost::refusesJobStart(bool run, QWidget *parent)
{
    return machineRefusesJob(appState().protocol, run, parent) || !laserOffBeforeRun();
}

bool machineRefusesJob(Protocol *protocol, bool run, QWidget *parent)
{
    auto tr = [](const char *text) { return QCoreApplication::translate("JobStart", text); };
    if (!protocol)
        return true;
    // A ready machine may sit behind a link the platform cannot see.
    if (!protocol->isReady() && !protocol->isDevicePresent()) {
        showAlertCritical(tr("No device found"), tr("The laser does not appear to be connected to your computer"),
                          false, false, parent);
        return true;
    }
    if (protocol->isBusy()) {
        showAlertWarning(tr("Machine busy"),
                         tr("The machine is still running a job.\nWait for it to finish, or stop it, first."), false,
                         false, parent);
        return true;
    }
    if (protocol->isTransferring()) {
        showAlertWarning(tr("Machine busy"), tr("The machine is taking a file.\nWait for it to finish first."), false,
                         false, parent);
        return true;
    }
    // Without the poll the last report may be old: the machine is asked
    // once more before it is refused (the wait runs no events, so nothing
    // read above changes meanwhile).
    if (protocol->isInAlarm() && (!protocol->refreshState() || protocol->isInAlarm())) {
        // The way that frees this machine: an unlock where it cannot home.
        const QString way = protocol->canHome() == false
                                ? tr("The machine reports an alarm and takes no job.\nIt cannot home: unlock it "
                                     "by typing $X in the Console, then set the origin again.")
                                : tr("The machine reports an alarm and takes no job.\nHome or unlock it first.");
        showAlertWarning(tr("Machine locked"), way, false, false, parent);
        return true;
    }
    // The boards read their door only once a job runs: it is asked here.
    if (run && protocol->isDoorOpen()) {
        showDoorOpenAlert(parent);
        return true;
    }
    return false;
}
