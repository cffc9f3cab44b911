// The least Camera Control dock.

#include "ui/docks/camera/cameracontrolwidget.h"

CameraControlWidget::CameraControlWidget(QWidget *parent) : QDockWidget(parent)
{
    setObjectName(QStringLiteral("CameraControlWidget"));
    setContextMenuPolicy(Qt::CustomContextMenu);
    setWidget(new QWidget(this));
    retranslate();
}

CameraControlWidget::~CameraControlWidget() = default;

void CameraControlWidget::applyDeviceCameraDefaults()
{
}

void CameraControlWidget::CameraPreferencesChanged()
{
}

void CameraControlWidget::captureImage()
{
}

void CameraControlWidget::fillCameraList()
{
}

void CameraControlWidget::selectCameraById(const QString &)
{
}

void CameraControlWidget::closeCamera()
{
}

void CameraControlWidget::retranslate()
{
    setWindowTitle(tr("Camera Control"));
}

void CameraControlWidget::selectCameraByName(const QString &name)
{
    // The camera library maps stored names to ids; until it lands the
    // stored name is the id.
    m_selectedId = name;
}

void CameraControlWidget::reloadCamera()
{
    if (cameraSelected())
        emit cameraReloaded();
}
