// Clearing the stream thread's collected reply text.

#include "CoreGui/laser/gcode/gcodereplytext.h"

#include "CoreGui/laser/gcode/protocol_gcode_base.h"
#include "CoreGui/laser/gcode/protocol_gcode_thread.h"

#include <QMutexLocker>

// Empties the text while holding the thread's replyLock; qobject_cast gives null for a null
// pointer or another kind of protocol, and those calls simply return.
void clearStreamReplyText(Protocol *protocol)
{
    auto *gcode = qobject_cast<Protocol_GCode_Base *>(protocol);
    if (!gcode || !gcode->streamThread)
        return;
    QMutexLocker lock(&gcode->streamThread->replyLock);
    gcode->streamThread->collectedText.clear();
}
