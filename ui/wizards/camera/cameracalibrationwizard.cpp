// The least CameraCalibrationWizard.

#include "ui/wizards/camera/cameracalibrationwizard.h"

CameraCalibrationWizard::CameraCalibrationWizard(QWidget *parent, LaserDevice *device, const QString &cameraId)
    : LeastDialog(parent, tr("Camera Lens Calibration")), m_device(device), m_cameraId(cameraId)
{
    setObjectName(QStringLiteral("CameraCalibrationWizard"));
}
