#include "ui/wizards/camera/cameramachinedata.h"

#include "CoreGui/laser/faelite/protocol_faelite.h"
#include "CoreGui/laser/gcode/protocol_orvix.h"
#include "CoreGui/laser/protocol.h"

#include <QString>

void writeCameraDataToMachine(Protocol *protocol)
{
    if (!protocol)
        return;
    const QString type = protocol->name();
    if (type == QLatin1String("Faelite 2 / Core") || type == QLatin1String("Faelite Pro")) {
        if (auto *card = qobject_cast<Protocol_FaeliteCard *>(protocol))
            card->writeCameraCalibration();
    } else if (type == QLatin1String("Orvix")) {
        if (auto *orvix = qobject_cast<Protocol_GRBL_Orvix *>(protocol))
            orvix->writeCameraCalibration();
    }
}
