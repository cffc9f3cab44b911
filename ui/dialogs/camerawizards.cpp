// The least camera wizards.

#include "ui/dialogs/camerawizards.h"

// The pointers are stored without being read, so construction does not depend on what they point
// to. The owner must keep both alive while the wizard may hand them out.
CameraAlignmentWizard::CameraAlignmentWizard(QWidget *parent, LaserDevice *device, Protocol *protocol,
                                             const QString &cameraId)
    : LeastDialog(parent, tr("Camera Alignment")), m_device(device), m_protocol(protocol), m_cameraId(cameraId)
{
    setObjectName(QStringLiteral("CameraAlignmentWizard"));
}

// Takes no protocol, unlike the alignment of the bed camera.
HeadCameraAlignmentWizard::HeadCameraAlignmentWizard(QWidget *parent, LaserDevice *device,
                                                     const QString &cameraId)
    : LeastDialog(parent, tr("Head Camera Alignment")), m_device(device), m_cameraId(cameraId)
{
    setObjectName(QStringLiteral("HeadCameraAlignmentWizard"));
}

CameraCalibrationWizard::CameraCalibrationWizard(QWidget *parent, LaserDevice *device, const QString &cameraId)
    : LeastDialog(parent, tr("Camera Lens Calibration")), m_device(device), m_cameraId(cameraId)
{
    setObjectName(QStringLiteral("CameraCalibrationWizard"));
}

// The camera id comes before the device here, the other way round from the other wizards.
// continueToAlignment() stays false until setContinueToAlignment() is called.
LensCalibrationWizard::LensCalibrationWizard(QWidget *parent, const QString &cameraId, LaserDevice *device,
                                             Protocol *protocol)
    : LeastDialog(parent, tr("Lens Calibration")), m_cameraId(cameraId), m_device(device), m_protocol(protocol)
{
    setObjectName(QStringLiteral("LensCalibrationWizard"));
}
