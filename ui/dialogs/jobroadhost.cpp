// The program's job-road host and the window-less defaults.

#include "ui/dialogs/jobroadhost.h"

#include "CoreGui/laser/protocol.h"
#include "app/core/appstate.h"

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
