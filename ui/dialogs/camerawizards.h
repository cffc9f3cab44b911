#pragma once

// Least forms of the camera chooser and the camera wizards, made and run
// through the dialog factory. Each is replaced by its real class, under the
// same name, by the camera wizards' own work.

#include "ui/dialogs/dialogfactory.h"

#include <QString>

class LaserDevice;
class Protocol;

class CameraChooser : public LeastDialog
{
    Q_OBJECT
public:
    CameraChooser(QWidget *parent, LaserDevice *device);
    LaserDevice *device() const { return m_device; }

private:
    LaserDevice *m_device = nullptr; // not owned
};

// Which alignment to run: 1 the camera over the bed, 2 the head camera.
class CameraTypeChooser : public LeastDialog
{
    Q_OBJECT
public:
    enum Choice : int { NoChoice = 0, BedCamera = 1, HeadCamera = 2 };
    explicit CameraTypeChooser(QWidget *parent = nullptr);
    bool hasChoice() const { return m_choice != NoChoice; }
    int choice() const { return m_choice; }
    void setChoice(int choice) { m_choice = choice; }

private:
    int m_choice = NoChoice;
};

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

class HeadCameraAlignmentWizard : public LeastDialog
{
    Q_OBJECT
public:
    HeadCameraAlignmentWizard(QWidget *parent, LaserDevice *device, const QString &cameraId);
    LaserDevice *device() const { return m_device; }
    QString cameraId() const { return m_cameraId; }

private:
    LaserDevice *m_device = nullptr; // not owned
    QString m_cameraId;
};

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
