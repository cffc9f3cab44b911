// Setting the work area sizes; each change is sent to the main window at once
// as a change notice, so the views follow the new area.

#include "app/core/workspace.h"

#include "app/core/laserevent.h"

void Workspace::setBedSize(const Point2 &size)
{
    bedSize = size;
    activeSize = size;
    LaserEvent::send(WorkAreaChanged);
}

void Workspace::setAlternateAreaSize(const Point2 &size)
{
    alternateAreaSize = size;
    LaserEvent::send(WorkAreaStored);
}
