// The least galvo dialogs.

#include "ui/galvo/galvodialogs.h"

RepeatMarking_Galvo::RepeatMarking_Galvo(QWidget *parent, Protocol *protocol, LaserDevice *device)
    : LeastDialog(parent, tr("Repeat Marking")), m_protocol(protocol), m_device(device)
{
    setObjectName(QStringLiteral("RepeatMarking_Galvo"));
}

TaperWarpDialog::TaperWarpDialog(QWidget *parent) : LeastDialog(parent, tr("Taper Warp"))
{
    setObjectName(QStringLiteral("TaperWarpDialog"));
}

void TaperWarpDialog::setShapes(const QList<Shape *> &shapes)
{
    m_shapes = shapes;
}

UndoGroup *TaperWarpDialog::takePendingStep()
{
    UndoGroup *step = m_pendingStep;
    m_pendingStep = nullptr;
    return step;
}

ProjectionSetupDialog::ProjectionSetupDialog(QWidget *parent, Protocol *protocol)
    : LeastDialog(parent, tr("Cylinder Projection")), m_protocol(protocol)
{
    setObjectName(QStringLiteral("ProjectionSetupDialog"));
}

RotarySetupDialog::RotarySetupDialog(QWidget *parent) : LeastDialog(parent, tr("Rotary Setup"))
{
    setObjectName(QStringLiteral("RotarySetupDialog"));
}

RotarySetupDialog_Galvo::RotarySetupDialog_Galvo(QWidget *parent) : LeastDialog(parent, tr("Rotary Setup"))
{
    setObjectName(QStringLiteral("RotarySetupDialog_Galvo"));
}
