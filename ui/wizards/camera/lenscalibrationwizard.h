#pragma once

// Least form of the LensCalibrationWizard (issue 93, Camera II, replaces it by the real
// wizard under the same name), made and run through the dialog factory.

#include "ui/dialogs/dialogfactory.h"

#include <QString>

class LaserDevice;
class Protocol;

// The lens calibration; when it ends it may ask to go on to the alignment
// of the camera it names.
class LensCalibrationWizard : public LeastDialog
{
    Q_OBJECT
public:
    LensCalibrationWizard(QWidget *parent, const QString &cameraId, LaserDevice *device, Protocol *protocol);
    QString cameraId() const { return m_cameraId; }
    LaserDevice *device() const { return m_device; }
    Protocol *protocol() const { return m_protocol; }
    // Read after the wizard ran; its last page (and tests' scripts) set them.
    bool continueToAlignment() const { return m_continue; }
    QString alignmentCameraId() const { return m_alignmentCameraId; }
    void setContinueToAlignment(bool on, const QString &cameraId)
    {
        m_continue = on;
        m_alignmentCameraId = cameraId;
    }

private:
    QString m_cameraId;
    LaserDevice *m_device = nullptr; // not owned
    Protocol *m_protocol = nullptr;  // not owned
    bool m_continue = false;
    QString m_alignmentCameraId;
};
