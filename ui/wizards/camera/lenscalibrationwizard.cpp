// The least LensCalibrationWizard.

#include "ui/wizards/camera/lenscalibrationwizard.h"

LensCalibrationWizard::LensCalibrationWizard(QWidget *parent, const QString &cameraId, LaserDevice *device,
                                             Protocol *protocol)
    : LeastDialog(parent, tr("Lens Calibration")), m_cameraId(cameraId), m_device(device), m_protocol(protocol)
{
    setObjectName(QStringLiteral("LensCalibrationWizard"));
}
