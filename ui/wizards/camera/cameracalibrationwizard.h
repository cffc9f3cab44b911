#pragma once

// Least form of the CameraCalibrationWizard (issue 93, Camera II, replaces it by the real
// wizard under the same name), made and run through the dialog factory.

#include "ui/dialogs/dialogfactory.h"

#include <QString>

class LaserDevice;

class CameraCalibrationWizard : public LeastDialog
{
    Q_OBJECT
public:
    CameraCalibrationWizard(QWidget *parent, LaserDevice *device, const QString &cameraId);
    LaserDevice *device() const { return m_device; }
    QString cameraId() const { return m_cameraId; }

private:
    LaserDevice *m_device = nullptr; // not owned
    QString m_cameraId;
};
