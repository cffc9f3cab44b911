#pragma once

// Least form of the CameraAlignmentWizard (issue 93, Camera II, replaces it by the real
// wizard under the same name), made and run through the dialog factory.

#include "ui/dialogs/dialogfactory.h"

#include <QString>

class LaserDevice;
class Protocol;

class CameraAlignmentWizard : public LeastDialog
{
    Q_OBJECT
public:
    CameraAlignmentWizard(QWidget *parent, LaserDevice *device, Protocol *protocol, const QString &cameraId);
    LaserDevice *device() const { return m_device; }
    Protocol *protocol() const { return m_protocol; }
    QString cameraId() const { return m_cameraId; }

private:
    LaserDevice *m_device = nullptr; // not owned
    Protocol *m_protocol = nullptr;  // not owned
    QString m_cameraId;
};
