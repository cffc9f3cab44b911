// The source list's deletion and the front end's event filter.

#include "vision/cameracap.h"

#include <QEvent>

#include <utility>

void VisionSourceList::clear()
{
    // Taken out first, so a source's destructor never sees itself listed.
    const QList<VisionSource *> taken = std::exchange(static_cast<QList<VisionSource *> &>(*this), {});
    for (VisionSource *source : taken)
        delete source;
}

bool CameraCap::event(QEvent *event)
{
    if (int(event->type()) == WakeEventType)
        return true;
    return QObject::event(event);
}
