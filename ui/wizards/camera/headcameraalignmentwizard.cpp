// The least HeadCameraAlignmentWizard.

#include "ui/wizards/camera/headcameraalignmentwizard.h"

HeadCameraAlignmentWizard::HeadCameraAlignmentWizard(QWidget *parent, LaserDevice *device,
                                                     const QString &cameraId)
    : LeastDialog(parent, tr("Head Camera Alignment")), m_device(device), m_cameraId(cameraId)
{
    setObjectName(QStringLiteral("HeadCameraAlignmentWizard"));
}
