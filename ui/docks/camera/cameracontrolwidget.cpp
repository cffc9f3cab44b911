// The camera dock: the camera list, the live preview's requests, the
// device's camera data and the context menu.

#include "ui/docks/camera/cameracontrolwidget.h"

#include "CoreGui/laser/faelite/protocol_faelite.h"
#include "CoreGui/laser/protocol.h"
#include "app/core/appstate.h"
#include "app/core/laserevent.h"
#include "model/document/laserdevice.h"
#include "ui/canvas/canvashost.h"
#include "ui/canvas/editwindow.h"
#include "ui/docks/camera/defaultlens.h"
#include "ui/wizards/camera/cameramachinedata.h"
#include "vision/cameracap.h"
#include "vision/device/visiondevice.h"

#include "ui_cameracontrolwidget.h"

#include <QDebug>
#include <QMenu>
#include <QSignalBlocker>

#include <climits>
#include <cmath>

namespace {

// The context menu counts how many of these five keys the device's settings hold, and offers the
// export from three upwards.
const char *const kCalibrationKeys[] = {"cameraIsFisheye", "cameraMatrix", "distortionMatrix",
                                        "inversePerspective", "mapScale"};

QString sizeText(int width, int height)
{
    return QString::number(width) + QLatin1Char('x') + QString::number(height);
}

} // namespace

// The dock starts without a camera. Choosing a list entry runs the selection slot, which calls
// selectCamera; the front end then reports through readyForCapture, and only that sets the
// camera's request for the live preview.
CameraControlWidget::CameraControlWidget(QWidget *parent)
    : QDockWidget(parent), m_ui(std::make_unique<Ui::CameraControlWidget>())
{
    qRegisterMetaType<VTCamInfo>("VTCamInfo");
    m_ui->setupUi(this);
    m_lastRequestId = INT_MAX;
    m_propertyDescriptions = propertyDescriptions();
    for (const QString &id : propertyIds())
        addPropertyControl(id);
    m_ui->pbSave->setEnabled(true);
    m_ui->pbTrace->setEnabled(false);
    m_ui->pbUpdateOverlay->setEnabled(false);

    // The identity supplies the zeros and the 1 in the bottom right corner. The focal lengths then
    // go on the diagonal and the optical centre into the last column, the usual layout of a
    // pinhole camera matrix.
    m_calibration.cameraMatrix = cv::Mat::eye(3, 3, CV_64F);
    m_calibration.cameraMatrix.at<double>(0, 0) = kDefaultLensFx;
    m_calibration.cameraMatrix.at<double>(1, 1) = kDefaultLensFy;
    m_calibration.cameraMatrix.at<double>(0, 2) = kDefaultLensCx;
    m_calibration.cameraMatrix.at<double>(1, 2) = kDefaultLensCy;
    // This constructor leaves the five elements uninitialised, so the loop has to write each of
    // them.
    m_calibration.distortionMatrix = cv::Mat(5, 1, CV_64F);
    for (int k = 0; k < 5; ++k)
        m_calibration.distortionMatrix.at<double>(k) = kDefaultLensDistortion[k];

    m_ui->twCameraOptions->setCurrentIndex(0);
    connect(&cameraCap().sourceList, &VisionSourceList::deviceChange, this, &CameraControlWidget::devicesChanged);
    connect(&cameraCap(), &CameraCap::settingsUpdate, this, &CameraControlWidget::settingsUpdated);
    if (CanvasHost *h = host())
        h->setCameraCaptureEnabled(false);
    setStatusText(QString());

    m_settingsPoll.setTimerType(Qt::CoarseTimer);
    m_settingsPoll.setInterval(kSettingsPollMs);
    connect(&m_settingsPoll, &QTimer::timeout, this, [] { cameraCap().RequestSettings(); });
    // The poll runs from here on, whether or not a camera is open, and asks for the settings about
    // twice a second.
    m_settingsPoll.start();
    m_dockHidden.setTimerType(Qt::CoarseTimer);
    m_dockHidden.setSingleShot(true);
    connect(&m_dockHidden, &QTimer::timeout, this, &CameraControlWidget::dockVisibilityTimeout);
    connect(this, &QDockWidget::visibilityChanged, this, &CameraControlWidget::dockVisibilityChanged);
}

CameraControlWidget::~CameraControlWidget()
{
    // Has to come first, because it still uses the form, the canvas's host and the front end's
    // signals.
    closeCamera();
    for (CameraPropertyControl *control : std::as_const(m_propertyControls)) {
        // Deleting the page also takes it out of its parent, so Qt does not delete it a second
        // time. The control itself is a plain struct outside Qt's ownership and needs its own
        // delete.
        delete control->page; // with its label, slider and box
        delete control;
    }
    m_propertyControls.clear();
    // A restart begun by CameraPreferencesChanged may still be waiting for its callback, which
    // captures this object. The cancelled token makes it return before it touches a member.
    m_restartToken.cancel();
}

CanvasHost *CameraControlWidget::host() const
{
    EditWindow *c = canvas();
    return c ? c->host() : nullptr;
}

EditWindow *CameraControlWidget::canvas() const
{
    return programCanvas();
}

void CameraControlWidget::retranslate()
{
    m_ui->retranslateUi(this);
    // Pages made before keep their titles.
    m_propertyDescriptions = propertyDescriptions();
}

// ---- the live preview ----

void CameraControlWidget::setStreamRequest(int requester, bool wanted)
{
    // The four requesters index m_streamRequests directly, so a number outside 0 to 3 is ignored.
    if (requester < 0 || requester > 3)
        return;
    m_streamRequests[requester] = wanted;
    // A grid capture replaces the dock's two conditions but not the camera's. With the camera
    // ready, the dock hidden and a grid running, the preview runs; when the grid ends it stops,
    // unless the dock has been shown again with the display awake.
    const bool run = m_streamRequests[CameraReadyRequest]
                     && (m_streamRequests[GridCaptureRequest]
                         || (m_streamRequests[DockVisibleRequest] && m_streamRequests[DisplayAwakeRequest]));
    // Only a change of the combined result acts. Repeating a request, or withdrawing one that did
    // not decide the result, neither restarts nor interrupts the preview.
    if (run == m_streaming)
        return;
    if (run) {
        m_previewToken.cancel();
        // Each run gets a token of its own, since the previous one has just been cancelled.
        m_previewToken = Cancellable();
        cameraCap().StartPreview(m_ui->swPreviewStack, m_previewToken);
    } else {
        stopPreview();
    }
    m_streaming = run;
}

// Does not touch m_streaming. Each caller in this file sets it afterwards; if it stayed true, the
// next request to run would look like no change and the preview would not start.
void CameraControlWidget::stopPreview()
{
    m_previewToken.cancel();
    cameraCap().StopPreview();
    m_ui->swPreviewStack->setToolTip(QString());
    if (QLabel *label = CameraCap::PreviewLabel(m_ui->swPreviewStack))
        label->setPixmap(QPixmap());
}

void CameraControlWidget::dockVisibilityTimeout()
{
    setStreamRequest(DockVisibleRequest, false);
}

void CameraControlWidget::dockVisibilityChanged(bool visible)
{
    if (!visible) {
        // The request is withdrawn only when the timer fires. A dock hidden and shown again within
        // the grace time, as when switching between tabbed docks, keeps its preview without a
        // restart.
        m_dockHidden.start(dockHiddenGraceMs);
    } else {
        m_dockHidden.stop();
        setStreamRequest(DockVisibleRequest, true);
    }
}

// ---- the camera list ----

void CameraControlWidget::fillCameraList()
{
    QComboBox *list = m_ui->cbCamera;
    // Clearing and refilling the list moves the current index. Unblocked, that would run the
    // selection slot, which closes the open camera and changes the device's stored camera.
    const QSignalBlocker block(list);
    const int oldIndex = std::max(list->currentIndex(), 0);
    // Both the index and the entry's data must be read before the clear. An empty list has index
    // -1, which counts as 0 here.
    const VTCamInfo old = list->currentData().value<VTCamInfo>();
    list->clear();
    list->addItem(tr("None"));
    CameraCap &cap = cameraCap();
    cap.RefreshCameraList();
    for (const CameraCap::CameraEntry &entry : std::as_const(cap.cameraList))
        list->addItem(entry.name, QVariant::fromValue(VTCamInfo{entry.name, entry.id}));

    int index = oldIndex;
    // The old position is tried first, then the id is searched for. If the chosen camera was entry
    // 2 and is now entry 1, the ids at 2 differ and the loop returns 1. For "None" both ids are
    // empty, so entry 0 matches and stays.
    const bool sameAtOldIndex =
        oldIndex < list->count() && list->itemData(oldIndex).value<VTCamInfo>().id == old.id;
    if (!sameAtOldIndex) {
        for (int i = 1; i < list->count(); ++i) {
            if (list->itemData(i).value<VTCamInfo>().id == old.id && !old.id.isEmpty()) {
                index = i;
                break;
            }
        }
    }
    list->setCurrentIndex(index < list->count() ? index : 0);
}

void CameraControlWidget::selectCameraById(const QString &id)
{
    // Kept even when no such camera is found, so that devicesChanged can try the same id again
    // when the device list changes.
    m_rememberedId = id;
    QComboBox *list = m_ui->cbCamera;
    if (id.isEmpty()) {
        list->setCurrentIndex(0);
        applyDeviceCameraDefaults();
        settingsClear();
        cameraCap().FillFpsCombo(m_ui->cbCameraFPS);
        return;
    }
    // The camera is already the chosen one, so only the device's data is applied again and the
    // stream is left alone.
    if (list->currentIndex() > 0 && list->currentData().value<VTCamInfo>().id == id) {
        applyDeviceCameraDefaults();
        resetCameraCalibrationState(m_calibration);
        return;
    }
    fillCameraList();
    CameraCap &cap = cameraCap();
    VisionDevice *found = cap.sourceList.FindDeviceId(id, true);
    if (!found)
        found = cap.sourceList.FindDeviceId(id, false);
    if (found) {
        // The list is searched for the id of the device that was found, not for the id asked for.
        const QString foundId = found->id();
        for (int i = 1; i < list->count(); ++i) {
            if (list->itemData(i).value<VTCamInfo>().id == foundId) {
                // setCurrentIndex emits nothing when the index stays the same, which is possible
                // because fillCameraList just set it with signals blocked. The slot is then called
                // directly, or the camera would not be opened.
                if (list->currentIndex() == i)
                    on_cbCamera_currentIndexChanged(i);
                else
                    list->setCurrentIndex(i); // the selection slot opens it
                return;
            }
        }
    }
    closeCamera();
    {
        // Unblocked, moving to "None" would run the selection slot and clear the device's stored
        // camera, so a camera that is merely unplugged would be forgotten. The closing is
        // therefore done by hand above.
        const QSignalBlocker block(list);
        list->setCurrentIndex(0);
    }
    applyDeviceCameraDefaults();
}

// The order matters: closeCamera also disconnects the capture signals, so connectCamera must
// follow it, and it comes before SelectCamera so that signals sent while the camera opens already
// arrive.
bool CameraControlWidget::selectCamera(const VTCamInfo &info)
{
    closeCamera();
    m_lastRequestId = -1;
    applyDeviceCameraDefaults();
    resetCameraCalibrationState(m_calibration);
    connectCamera(true);
    return cameraCap().SelectCamera(info.id);
}

// Qt::UniqueConnection makes a repeated call with true harmless; without it a slot would run twice
// for one signal.
void CameraControlWidget::connectCamera(bool on)
{
    CameraCap *cap = &cameraCap();
    if (on) {
        connect(cap, &CameraCap::readyForCapture, this, &CameraControlWidget::readyForCapture, Qt::UniqueConnection);
        connect(cap, &CameraCap::processCapturedImage, this, &CameraControlWidget::processCapturedImage,
                Qt::UniqueConnection);
        connect(cap, &CameraCap::displayCaptureError, this, &CameraControlWidget::DisplayCaptureError,
                Qt::UniqueConnection);
    } else {
        disconnect(cap, &CameraCap::readyForCapture, this, &CameraControlWidget::readyForCapture);
        disconnect(cap, &CameraCap::processCapturedImage, this, &CameraControlWidget::processCapturedImage);
        disconnect(cap, &CameraCap::displayCaptureError, this, &CameraControlWidget::DisplayCaptureError);
    }
}

void CameraControlWidget::closeCamera()
{
    stopPreview();
    cameraCap().closeCamera();
    m_traceRequested = false;
    // Comes after the front end has let go of the camera, so the tooltip is rebuilt without a
    // current resolution.
    updateCameraInfo();
    m_ui->pbSave->setEnabled(false);
    m_ui->pbTrace->setEnabled(false);
    m_ui->pbUpdateOverlay->setEnabled(false);
    if (CanvasHost *h = host())
        h->setCameraCaptureEnabled(false);
    connectCamera(false);
    // The preview's requests follow the camera that is gone.
    m_streamRequests[CameraReadyRequest] = false;
    // Both flags are written directly, since the preview was stopped at the top; going through
    // setStreamRequest could stop it a second time.
    m_streaming = false;
}

void CameraControlWidget::on_cbCamera_currentIndexChanged(int index)
{
    LaserDevice *device = appState().device;
    const QVariant data = m_ui->cbCamera->itemData(index);
    // "None" was added without data, and index -1 has none either, so both end up here. Choosing
    // "None" also clears the device's stored camera, so the choice lasts.
    if (!data.isValid()) {
        closeCamera();
        settingsClear();
        cameraCap().FillFpsCombo(m_ui->cbCameraFPS);
        if (device) {
            device->lastCamera.clear();
            device->lastCameraName.clear();
        }
        return;
    }
    const VTCamInfo info = data.value<VTCamInfo>();
    selectCamera(info);
    if (device) {
        device->lastCamera = info.id;
        device->lastCameraName = info.name;
    }
}

void CameraControlWidget::on_cbCamera_popupShown()
{
    fillCameraList();
}

void CameraControlWidget::on_cbCameraFPS_currentIndexChanged(int index)
{
    LaserDevice *device = appState().device;
    if (!device)
        return;
    bool ok = false;
    const float rate = m_ui->cbCameraFPS->itemData(index).toFloat(&ok);
    // An entry without a numeric rate, or with one below 0.01, means no preference: the key is
    // removed instead of storing 0. A rate of 29.97 is stored as it is.
    if (!ok || std::fabs(rate) < 0.01f)
        device->removeSetting("preferredCameraFPS");
    else
        device->setSettingFloat("preferredCameraFPS", rate);
    LaserEvent::send(1035);
}

void CameraControlWidget::devicesChanged()
{
    qDebug() << "CAMERA_CONTROL: devices changed";
    // An open camera is left alone when devices come and go. Without one, the id last asked for is
    // tried again.
    if (!cameraCap().hasDevice())
        selectCameraById(m_rememberedId);
}

// Also called with false, which turns the buttons and the canvas's capture off again and withdraws
// the camera's preview request.
void CameraControlWidget::readyForCapture(bool ready)
{
    m_ui->pbUpdateOverlay->setEnabled(ready);
    m_ui->pbTrace->setEnabled(ready);
    m_ui->pbSave->setEnabled(ready);
    if (CanvasHost *h = host())
        h->setCameraCaptureEnabled(ready);
    updateCameraInfo();
    cameraCap().FillModeFpsCombo(m_ui->cbCameraFPS);
    cameraCap().RequestSettings();
    setStreamRequest(CameraReadyRequest, ready);
}

void CameraControlWidget::CameraPreferencesChanged()
{
    if (!cameraCap().hasDevice())
        return;
    qDebug() << "CAMERA_CONTROL: prefs changed, restarting camera";
    stopPreview();
    // stopPreview leaves this flag alone. Cleared here, it lets the preview start again once the
    // reopened camera is ready.
    m_streaming = false;
    const Cancellable token = m_restartToken;
    // The rest runs when the front end reports that it has stopped. The list is read only then, so
    // a choice made in the meantime counts, and with "None" chosen nothing is reopened.
    cameraCap().Stop([this, token] {
        if (token.isCancelled())
            return;
        const QVariant data = m_ui->cbCamera->currentData();
        if (data.isValid())
            selectCamera(data.value<VTCamInfo>());
    });
}

// ---- the device's camera data ----

void CameraControlWidget::applyDeviceCameraDefaults()
{
    AppState &state = appState();
    LaserDevice *device = state.device;
    if (!device)
        return;
    // Comes before the device's settings are read below, so that those reads see anything it
    // changes in them.
    readCameraDataFromMachine(state.protocol);
    // The device's own data stands until the machine takes it; the user is
    // told, in place of a reload that would quietly bring the older back.
    const QString previousNote = m_machineNote;
    m_machineNote = machineHoldsOlderCameraData(device)
                        ? tr("The machine holds older camera data than this device: the device's data is used.")
                        : QString();
    // Only an empty status or the note shown until now is replaced; another message, such as a
    // capture error, stays. That is why the previous note is saved before the new one overwrites
    // it.
    if (m_ui->lblStatus->text().isEmpty() || m_ui->lblStatus->text() == previousNote)
        setStatusText(QString());
    m_calibration.fromJson(device);
    updateCameraInfo();

    QList<double> adjust;
    // The four numbers count only together: a list of three sets all the boxes to 0. The order is
    // width, height, X shift, Y shift, as saveAdjustments writes it.
    const bool haveAdjust = device->getSettingNumberList("backgroundAdjust", adjust) && adjust.size() == 4;
    m_ui->sbWidth->setValue(haveAdjust ? adjust[0] : 0.0);
    m_ui->sbHeight->setValue(haveAdjust ? adjust[1] : 0.0);
    m_ui->sbXShift->setValue(haveAdjust ? adjust[2] : 0.0);
    m_ui->sbYShift->setValue(haveAdjust ? adjust[3] : 0.0);

    // The defaults are set first, so a key this device lacks does not keep the previous device's
    // value. The default offset, 320 by 240, is the middle of the default 640 by 480 resolution.
    m_headCamera = false;
    m_cameraScale = 1.0f;
    m_cameraOffsetX = 320.0f;
    m_cameraOffsetY = 240.0f;
    m_cameraResolutionX = 640.0f;
    m_cameraResolutionY = 480.0f;
    bool flag = false;
    if (device->getSettingBool("isHeadCamera", flag))
        m_headCamera = flag;
    float value = 0.0f;
    if (device->getSettingFloat("cameraScale", value))
        m_cameraScale = value;
    if (device->getSettingFloat("cameraOffsetX", value))
        m_cameraOffsetX = value;
    if (device->getSettingFloat("cameraOffsetY", value))
        m_cameraOffsetY = value;
    if (device->getSettingFloat("cameraResolutionX", value))
        m_cameraResolutionX = value;
    if (device->getSettingFloat("cameraResolutionY", value))
        m_cameraResolutionY = value;
}

void CameraControlWidget::resetForDevice()
{
    applyDeviceCameraDefaults();
    resetCameraCalibrationState(m_calibration);
}

void CameraControlWidget::saveAdjustments()
{
    // The order must match the one applyDeviceCameraDefaults reads. The list replaces the stored
    // one as a whole.
    const QList<double> adjust{m_ui->sbWidth->value(), m_ui->sbHeight->value(), m_ui->sbXShift->value(),
                               m_ui->sbYShift->value()};
    AppState &state = appState();
    LaserDevice *device = state.device;
    if (!device)
        return;
    device->setSettingNumberList("backgroundAdjust", adjust);
    // The Orvix board keeps no adjustments. Written before the device is
    // stored, so a machine that refuses it is remembered with the device.
    Protocol *protocol = state.protocol;
    if (protocol && qobject_cast<Protocol_FaeliteCard *>(protocol))
        writeCameraDataToMachine(protocol, this);
    LaserEvent::send(1003);
}

void CameraControlWidget::on_pbSave_clicked()
{
    saveAdjustments();
}

// With a 1920x1080 camera and a lens calibrated at 1280x720, the tooltip gives the resolution,
// then "Calibrated: 1280x720", then whether it is aligned. The calibrated size is left out when it
// equals the current one. Without a camera, calibration or alignment the tooltip is empty.
void CameraControlWidget::updateCameraInfo()
{
    const CameraCalibration &c = m_calibration;
    const QString calibratedSize = (c.cameraSizeX == 0 && c.cameraSizeY == 0)
                                       ? tr("unknown resolution")
                                       : sizeText(c.cameraSizeX, c.cameraSizeY);
    QString text;
    if (cameraCap().hasDevice()) {
        int width = 0;
        int height = 0;
        cameraCap().CurrentResolution(&width, &height);
        text = tr("Resolution") + QStringLiteral(": ") + sizeText(width, height) + QLatin1Char('\n');
        if (!c.lensValid)
            text += tr("Not Calibrated,") + QLatin1Char(' ');
        else if (c.cameraSizeX == width && c.cameraSizeY == height)
            text += tr("Calibrated,") + QLatin1Char(' ');
        else
            text += tr("Calibrated") + QStringLiteral(": ") + calibratedSize + QLatin1Char('\n');
        text += c.hasPerspective ? tr("Aligned") : tr("Not Aligned");
    } else {
        if (c.lensValid) {
            text = tr("Calibrated") + QStringLiteral(": ") + calibratedSize;
            if (c.hasPerspective)
                text += QLatin1Char('\n');
        }
        if (c.hasPerspective)
            text += tr("Aligned");
    }
    m_ui->cbCamera->setToolTip(text);
}

// ---- status and pages ----

void CameraControlWidget::setStatusText(const QString &text)
{
    // Without news of its own the page keeps saying that the machine is behind.
    const QString shown = text.isEmpty() ? m_machineNote : text;
    m_ui->lblStatus->setText(shown);
    // Any text brings the status page to the front; with neither a message nor a note the page is
    // hidden.
    showOptionsTab(m_ui->tbStatus, !shown.isEmpty(), true);
}

void CameraControlWidget::showOptionsTab(QWidget *page, bool visible, bool makeCurrent)
{
    QTabWidget *tabs = m_ui->twCameraOptions;
    const int index = tabs->indexOf(page);
    if (index < 0)
        return;
    if (!visible) {
        // The first page is made current before the shown one is hidden; otherwise the tab widget
        // would pick the next page itself.
        if (tabs->currentIndex() == index)
            tabs->setCurrentIndex(0);
        tabs->setTabVisible(index, false);
        return;
    }
    tabs->setTabVisible(index, true);
    if (makeCurrent)
        tabs->setCurrentIndex(index);
}

void CameraControlWidget::settingsReload()
{
    cameraCap().RequestSettings();
}

void CameraControlWidget::on_twCameraOptions_currentChanged(int)
{
    // Asks at once, so the newly shown page need not wait for the next poll.
    cameraCap().RequestSettings();
}

void CameraControlWidget::DisplayCameraError()
{
}

// ---- what the window asks ----

bool CameraControlWidget::cameraAvailable() const
{
    return cameraCap().hasDevice();
}

QString CameraControlWidget::selectedCameraId() const
{
    // "None" carries no data, so the conversion gives a default VTCamInfo with an empty id.
    return m_ui->cbCamera->currentData().value<VTCamInfo>().id;
}

// ---- the context menu ----

void CameraControlWidget::on_CameraControlWidget_customContextMenuRequested(QPoint pos)
{
    CanvasHost *h = host();
    const QList<QAction *> actions = h ? h->cameraActions() : QList<QAction *>();
    QMenu menu(this);
    // The host's first action is offered even without a device; the remaining ones follow the
    // export and import entries only when there is one.
    if (!actions.isEmpty())
        menu.addAction(actions.value(0));
    if (LaserDevice *device = appState().device) {
        int present = 0;
        for (const char *key : kCalibrationKeys)
            present += device->settings.contains(QLatin1String(key)) ? 1 : 0;
        menu.addSeparator();
        // Three of the five keys are enough: a device with a camera matrix, a distortion matrix
        // and a map scale can be exported, one with only the first two cannot.
        m_ui->actionExport_Camera_Settings->setEnabled(present >= 3);
        menu.addAction(m_ui->actionExport_Camera_Settings);
        menu.addAction(m_ui->actionImport_Camera_Settings);
        menu.addSeparator();
        for (int i = 1; i < actions.size(); ++i)
            menu.addAction(actions[i]);
    }
    // The menu lives on the stack, which works because exec returns only after it has closed. It
    // does not own the actions added to it, so they survive it.
    menu.exec(mapToGlobal(pos));
}
