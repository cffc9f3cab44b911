// The least CameraAlignmentWizard.

#include "ui/wizards/camera/cameraalignmentwizard.h"

CameraAlignmentWizard::CameraAlignmentWizard(QWidget *parent, LaserDevice *device, Protocol *protocol,
                                             const QString &cameraId)
    : LeastDialog(parent, tr("Camera Alignment")), m_device(device), m_protocol(protocol), m_cameraId(cameraId)
{
    setObjectName(QStringLiteral("CameraAlignmentWizard"));
}
