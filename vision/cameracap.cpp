// The front end's event filter.

#include "vision/cameracap.h"

#include <QEvent>

bool CameraCap::event(QEvent *event)
{
    if (int(event->type()) == WakeEventType)
        return true;
    return QObject::event(event);
}
