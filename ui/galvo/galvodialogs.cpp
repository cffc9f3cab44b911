// The least galvo dialogs.

#include "ui/galvo/galvodialogs.h"

// Builds the repeat marking dialog on LeastDialog and keeps the given protocol and device
// pointers.
RepeatMarking_Galvo::RepeatMarking_Galvo(QWidget *parent, Protocol *protocol, LaserDevice *device)
    : LeastDialog(parent, tr("Repeat Marking")), m_protocol(protocol), m_device(device)
{
    setObjectName(QStringLiteral("RepeatMarking_Galvo"));
}
