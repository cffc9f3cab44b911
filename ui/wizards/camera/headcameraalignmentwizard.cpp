/*
 * Takes the user through aligning a head-mounted camera on two pages: the first sets up and runs a
 * target, the second steps through numbered states on the live picture, and the last step stores
 * scale, offsets and perspective in the device. The mode picks the states, 0 to 7 for manual and 8
 * to 10 for tags, and Next and Back walk these before changing the page. Entering page 1 reloads
 * the calibration and starts the stream; page 0 and the destructor stop it. Length and speed boxes
 * show the user's units, and their slots divide by the unit factor.
 */
#include "ui/wizards/camera/headcameraalignmentwizard.h"

#include "CoreGui/laser/protocol.h"
#include "app/core/appstate.h"
#include "app/core/laserevent.h"
#include "model/document/appprefs.h"
#include "model/document/laserdevice.h"
#include "model/document/projectdocument.h"
#include "model/layers/cutsetting.h"
#include "model/shapes/shape.h"
#include "ui/alerts/alertbox.h"
#include "ui/canvas/canvashost.h"
#include "ui/canvas/editwindow.h"
#include "ui/dialogs/cutsettings/editcutsettingwithundo.h"
#include "ui/machine/core_machinecontrol.h"
#include "ui/machine/pausepress.h"
#include "ui/widgets/graphicsviewzoom.h"
#include "ui/wizards/camera/cameramachinedata.h"
#include "ui/wizards/camera/headcameraalignmentform.h"
#include "vision/cameracap.h"
#include "vision/device/visiondevice.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDebug>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileInfo>
#include <QGraphicsView>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>

#include <utility>

namespace {

const Units &units()
{
    return appState().uiUnits;
}

// Stored lengths times this factor give the shown ones, and shown lengths divided by it give the
// stored ones. A zero or negative factor becomes 1, which keeps the divisions in the slots valid.
float lengthFactor()
{
    const float f = units().lengthFactor;
    return f > 0.0f ? f : 1.0f;
}

float speedFactor()
{
    const float f = units().speedFactor;
    return f > 0.0f ? f : 1.0f;
}

// Null when the program has no canvas, so callers test the result before using it.
CanvasHost *windowHost()
{
    EditWindow *canvas = programCanvas();
    return canvas ? canvas->host() : nullptr;
}

} // namespace

HeadCameraAlignmentWizard::HeadCameraAlignmentWizard(QWidget *parent, LaserDevice *device, const QString &cameraId)
    : QDialog(parent), m_device(device), m_cameraId(cameraId), ui(new HeadCameraAlignmentForm)
{
    qDebug() << "HeadCameraAlignmentWizard";
    // 1. The form and the two layers over the preview, markers first.
    ui->setupUi(this);
    m_markersLayer = std::make_shared<VisionMarkersInteractionLayer>();
    // The slots are not connected yet, so the form's starting choice of 8 samples is read here by
    // hand.
    m_markersLayer->setHistoryDepth(ui->cbSamples->currentText().toInt());
    m_gridcrossLayer.visible = true;
    ui->bmPreview->layers << m_markersLayer.get() << &m_gridcrossLayer;

    // 2. The layer editors' buttons.
    const QIcon settingsIcon(QStringLiteral(":/res/icons/settings-24-128.png"));
    for (QPushButton *b : {ui->pbEditLineMat, ui->pbEditFillMat}) {
        b->setIcon(settingsIcon);
        b->setIconSize(QSize(24, 24));
    }

    // 3. The target's two layers.
    m_lineSetting = new CutSetting;
    m_fillSetting = new CutSetting;
    m_lineSetting->subLayer(0).type = CutType_Line;
    m_fillSetting->subLayer(0).type = CutType_Fill;
    // These values repeat what the boxes get below, 10 for power and 100 for speed. Setting the
    // boxes does not reach the layers yet, because their slots are connected at the end of the
    // constructor, so both places must be changed together.
    for (CutSetting *layer : {m_lineSetting, m_fillSetting}) {
        CutSubLayer &sub = layer->subLayer(0);
        sub.minPower = sub.maxPower = 10.0f;
        sub.speed = 100.0f;
        sub.runBlower = false;
        sub.autoBlower = false;
    }

    // 4. The boxes in the user's units.
    const Units &u = units();
    for (QDoubleSpinBox *speed : {ui->sbLineSpeed, ui->sbFillSpeed})
        u.setupSpeedSpinBox(speed, 1.0, 10000.0, 10.0, 0);
    ui->sbLinePower->setValue(10.0);
    ui->sbFillPower->setValue(10.0);
    ui->sbLineSpeed->setValue(100.0 * speedFactor());
    ui->sbFillSpeed->setValue(100.0 * speedFactor());
    // The box is set up before its value is set, since a spin box cuts a value to the range it has
    // at that moment.
    u.setupLengthSpinBox(ui->sbTagSize, 2.0, 100.0, 1.0, 1);
    u.setupLengthSpinBox(ui->sbTextSize, 2.0, 100.0, 1.0, 1);
    ui->sbTagSize->setValue(4.0 * lengthFactor());
    ui->sbTextSize->setValue(5.0 * lengthFactor());
    u.setupLengthSpinBox(ui->sbDistance, 0.0, 100.0, 1.0, 1);
    u.setupLengthSpinBox(ui->sbZDistance, 0.0, 10.0, 1.0, 1);
    ui->sbDistance->setValue(10.0 * lengthFactor());
    ui->sbZDistance->setValue(1.0 * lengthFactor());
    for (QLabel *l : {ui->lbDistUnits, ui->lbZDistUnits, ui->lbTagSizeUnits, ui->lbTextSizeUnits, ui->lbSupportUnits,
                      ui->lbMaterialUnits})
        l->setText(u.lengthAbbrev);
    for (QLabel *l : {ui->lbLineSpeedUnits, ui->lbFillSpeedUnits})
        l->setText(u.speedAbbrev);

    // 5.
    ui->pbAutoCenter->setEnabled(false);
    updateHeightControls();

    // 6.
    m_readyFlag = false;
    m_page = 0;
    m_perspectiveValid = false;
    m_cameraRotation = 0.0f;
    ui->swPreviewStack->setCurrentIndex(0);
    ui->swTagProperties->setCurrentIndex(0);
    ui->swPages->setCurrentIndex(0);
    setPage(0);

    // 7.
    connect(ui->bmPreview, &BitmapInteractionWidget::imageDoubleClicked, this,
            &HeadCameraAlignmentWizard::do_image_doubleClicked);
    m_viewZoom = new GraphicsViewZoom(ui->gvWorkspace);
    // Connecting comes last so that the starting values above run no slots; otherwise filling the
    // boxes could write to the layers, the preferences or the document. The slots are found by the
    // object names the form has set.
    QMetaObject::connectSlotsByName(this);
}

HeadCameraAlignmentWizard::~HeadCameraAlignmentWizard()
{
    qDebug() << "~HeadCameraAlignmentWizard";
    // The stream goes first, so that a late frame finds its token cancelled before the members it
    // would use are taken apart.
    StopStream();
    // The target is cleared while the two layers made for it still exist.
    clearTarget();
    // The preview widget is a child of the dialog and outlives the wizard's members, so its list
    // of layer pointers is emptied before those layers go.
    ui->bmPreview->layers.clear();
    delete m_viewZoom;
    delete m_lineSetting;
    delete m_fillSetting;
    // Frees only the struct of pointers; the widgets belong to the dialog, whose base class
    // deletes them afterwards.
    delete ui;
    ui = nullptr;
}

void HeadCameraAlignmentWizard::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Connecting after the form chose its mode means no signal has applied it. Calling the handler
    // here brings m_mode, the pattern group and the picture in line with the combo box at every
    // show.
    on_cbMode_currentIndexChanged(ui->cbMode->currentIndex());
}

// Works as a latch: the first true turns Next on, and later calls change nothing. A false never
// turns Next off, and repeated trues do not undo a later disabling.
void HeadCameraAlignmentWizard::readyForCapture(bool ready)
{
    if (ready && !m_readyFlag) {
        ui->pbNext->setEnabled(true);
        m_readyFlag = true;
    }
}

// The saved picture is removed as soon as it is reported. The test leaves folders and missing
// paths alone, and the first argument is not used.
void HeadCameraAlignmentWizard::imageSaved(int, QString path)
{
    if (QFileInfo(path).isFile())
        QFile::remove(path);
}

// Positions measured before a move no longer fit the picture, so the marker history is dropped
// together with the shown position, and auto centering is turned off. The jogs and homing call
// this before they move the machine.
void HeadCameraAlignmentWizard::clearMeasurement()
{
    if (m_markersLayer)
        m_markersLayer->clearHistory();
    ui->pbAutoCenter->setEnabled(false);
    ui->lbPosX->setText(QString());
    ui->lbPosY->setText(QString());
}

// ---- pages and states ----

void HeadCameraAlignmentWizard::setPage(int page)
{
    if (page == 0) {
        ui->pbBack->setEnabled(false);
        ui->pbNext->setEnabled(true);
        ui->swPreviewStack->setCurrentIndex(0);
        ui->swTagProperties->setCurrentIndex(0);
        StopStream();
    } else if (page == 1) {
        ui->pbBack->setEnabled(true);
        ui->pbNext->setEnabled(true);
        // Each entry starts from an empty calibration filled from the device, so nothing from an
        // earlier visit to this page is carried over.
        m_calibration = CameraCalibration();
        m_calibration.fromJson(m_device);
        resetCameraCalibrationState(m_calibration);
        // The mode is read on entering the page. Manual starts at 0 and tags at 8, the same first
        // states that Back uses as its limits.
        m_state = m_mode == 0 ? 0 : 8;
        // The state is entered after the buttons are set, so what it does to them stands, and
        // before the stream starts, so the first frame already meets a chosen state.
        enterState();
        StartStream();
    }
}

// A false result means the state does not apply, and Next and Back then pass over it. States up to
// 7 belong to manual alignment, higher ones to tags.
bool HeadCameraAlignmentWizard::enterState()
{
    return m_state <= 7 ? enterManualState() : enterTagState();
}

void HeadCameraAlignmentWizard::on_pbNext_clicked()
{
    if (m_page == 1) {
        const int last = m_mode == 0 ? 7 : 10;
        // Moves on to the nearest state that accepts. In tag mode at state 8, a refusal by 9 leads
        // straight on to 10. When none accepts, or the last state was already reached, control
        // falls through to the page change.
        while (m_state < last) {
            ++m_state;
            if (enterState())
                return;
        }
    }
    // From page 0 this opens page 1. From page 1, 1 + 1 is not below the count of 2, so the
    // results are stored instead.
    if (m_page + 1 < ui->swPages->count()) {
        m_page += 1;
        ui->swPages->setCurrentIndex(m_page);
        setPage(m_page);
        return;
    }
    storeResults();
}

void HeadCameraAlignmentWizard::on_pbBack_clicked()
{
    if (m_page == 1) {
        const int first = m_mode == 0 ? 0 : 8;
        // At the first state, 0 or 8, the loop does not run and Back returns to the set-up page,
        // which stops the stream. The same happens when every earlier state refuses.
        while (m_state > first) {
            --m_state;
            if (enterState())
                return;
        }
    }
    if (m_page - 1 >= 0) {
        m_page -= 1;
        ui->swPages->setCurrentIndex(m_page);
        setPage(m_page);
    }
}

// Order matters here: the settings and the alignment go into the device, then the machine is
// written, and event 1034 is sent at the end. Without a device nothing is stored, but the dialog
// still closes as accepted.
void HeadCameraAlignmentWizard::storeResults()
{
    LaserDevice *device = m_device;
    if (device) {
        device->setSettingBool("isHeadCamera", true);
        // One scale is kept for both axes, their mean: 1.02 and 0.98 are stored as 1.00.
        device->setSettingFloat("cameraScale", (m_scaleX + m_scaleY) / 2.0f);
        device->setSettingFloat("cameraOffsetX", m_cameraOffsetX);
        device->setSettingFloat("cameraOffsetY", m_cameraOffsetY);
        device->setSettingFloat("cameraResolutionX", m_resolutionX);
        device->setSettingFloat("cameraResolutionY", m_resolutionY);
        device->setSettingFloat("mapScale", 1.0f);

        Protocol *protocol = appState().protocol;
        if (ui->cbSaveZPosition->isChecked()) {
            // A height that the protocol does not support stays 0 and so takes nothing off the Z
            // position.
            float support = 0.0f, material = 0.0f, z = 0.0f;
            if (protocol && protocol->supportsFocusHeight() && appState().prefs)
                support = appState().prefs->supportHeight();
            if (protocol && protocol->supportsMaterialHeight() && appState().document)
                material = appState().document->materialHeight;
            const ToolPosition machine = appState().toolModel.state().position(Machine);
            if (machine.isValid(ToolPosition::Z))
                z = machine.z();
            // The Z position is stored without what lies under the camera, so it can serve other
            // thicknesses: Z 40 with a support of 5 and material of 3 gives 32.
            device->setSettingFloat("cameraHeadZStart", z - support - material);
        }

        // The origin's mirror, then the translation back onto the picture.
        cv::Mat stored = m_perspective.empty() ? cv::Mat::eye(3, 3, CV_64F) : m_perspective.clone();
        // The matrix is cloned above because copies of a cv::Mat share their data, and the
        // mirroring would otherwise change m_perspective itself. Without a measured perspective
        // the identity is the start.
        const double w = double(m_previewImage.width()), h = double(m_previewImage.height());
        if (const AppPrefs *prefs = appState().prefs) {
            // Negating row 0 and adding w times row 2 turns a projected x into w - x. With w =
            // 1920 a point at 100 lands on 1820, and the identity's first row becomes -1, 0, 1920.
            // Row 2 is never changed, so the X and Y mirrors do not affect each other.
            for (int c = 0; c < 3; ++c) {
                if (prefs->mirrorX)
                    stored.at<double>(0, c) = -stored.at<double>(0, c) + w * stored.at<double>(2, c);
                if (prefs->mirrorY)
                    stored.at<double>(1, c) = -stored.at<double>(1, c) + h * stored.at<double>(2, c);
            }
        }
        // The picture size goes along with the matrix and is the same one the mirroring used, so
        // the two belong together.
        m_calibration.writeAlignmentJson(device, stored, cv::Size(m_previewImage.width(), m_previewImage.height()));
        // The dock's reload on 1034 reads the machine's copy of a machine
        // that keeps one, so the machine has the new alignment first.
        writeCameraDataToMachine(protocol, this);
        LaserEvent::send(1003);

        qDebug() << "Saved head camera alignment:";
        qDebug() << "  cameraScale:" << (m_scaleX + m_scaleY) / 2.0f;
        qDebug() << "  cameraOffsetX:" << m_cameraOffsetX;
        qDebug() << "  cameraOffsetY:" << m_cameraOffsetY;
        qDebug() << "  cameraResolutionX:" << m_resolutionX;
        qDebug() << "  cameraResolutionY:" << m_resolutionY;
        qDebug() << "  perspectiveMatrix: [";
        // Each printed line holds one column of the matrix, so the log shows it transposed.
        for (int col = 0; col < 3; ++col)
            qDebug().noquote() << QStringLiteral("    %1,%2,%3")
                                      .arg(stored.at<double>(0, col))
                                      .arg(stored.at<double>(1, col))
                                      .arg(stored.at<double>(2, col));
        qDebug() << "]";
        LaserEvent::send(1034);
    }
    accept();
}

// ---- the job buttons ----

void HeadCameraAlignmentWizard::on_pbPreview_clicked()
{
    // The four job slots differ only in the number they pass: 4 for Preview, 3 for Save, 2 for
    // Send and 1 for Start.
    runTargetJob(4);
}

void HeadCameraAlignmentWizard::on_pbSave_clicked()
{
    runTargetJob(3);
}

void HeadCameraAlignmentWizard::on_pbSend_clicked()
{
    runTargetJob(2);
}

void HeadCameraAlignmentWizard::on_pbStart_clicked()
{
    runTargetJob(1);
}

void HeadCameraAlignmentWizard::on_pbStop_clicked()
{
    Protocol *protocol = appState().protocol;
    // The alert appears only when a protocol exists and its stop() reports false.
    if (protocol && !protocol->stop())
        showStopNotConfirmedAlert(this);
}

void HeadCameraAlignmentWizard::on_pbPause_clicked()
{
    Protocol *protocol = appState().protocol;
    // Filled in by the call below. The button's text changes only when that call succeeds, so a
    // failed press leaves the old text.
    bool pausedNow = false;
    if (protocol && pressPauseButton(*protocol, pausedNow, this))
        ui->pbPause->setText(pausedNow ? tr("Resume") : tr("Pause"));
}

// ---- jogging ----

void HeadCameraAlignmentWizard::jogXY(float dx, float dy)
{
    ToolSettings &settings = appState().toolModel.settings();
    // The user's own jog distance is kept and put back after the move, so a jog from this dialog
    // does not change the setting used elsewhere.
    const float kept = settings.jogDistance();
    clearMeasurement();
    if (Core_MachineControl *control = appState().machineControl)
        control->jogByDistance(dx, dy, 0.0f);
    settings.setJogDistance(kept, nullptr);
}

void HeadCameraAlignmentWizard::jogZ(float dz)
{
    ToolSettings &settings = appState().toolModel.settings();
    const float kept = settings.jogZDistance();
    clearMeasurement();
    if (Core_MachineControl *control = appState().machineControl)
        control->jogZByDistance(dz);
    settings.setJogZDistance(kept, nullptr);
}

void HeadCameraAlignmentWizard::on_pbYRear_clicked()
{
    // The shown distance is divided by the factor to get the stored unit: with a factor of 0.04, a
    // box at 0.4 asks for a move of 10. The other jog slots differ in axis and sign.
    jogXY(0.0f, float(ui->sbDistance->value()) / lengthFactor());
}

void HeadCameraAlignmentWizard::on_pbYFront_clicked()
{
    jogXY(0.0f, -float(ui->sbDistance->value()) / lengthFactor());
}

void HeadCameraAlignmentWizard::on_pbRight_clicked()
{
    jogXY(float(ui->sbDistance->value()) / lengthFactor(), 0.0f);
}

void HeadCameraAlignmentWizard::on_pbLeft_clicked()
{
    jogXY(-float(ui->sbDistance->value()) / lengthFactor(), 0.0f);
}

void HeadCameraAlignmentWizard::on_pbJogZNeg_clicked()
{
    jogZ(-float(ui->sbZDistance->value()) / lengthFactor());
}

void HeadCameraAlignmentWizard::on_pbJogZPos_clicked()
{
    jogZ(float(ui->sbZDistance->value()) / lengthFactor());
}

void HeadCameraAlignmentWizard::on_pbHomeXY_clicked()
{
    // Homing moves the head as well, so the measurement is dropped here too.
    clearMeasurement();
    if (Core_MachineControl *control = appState().machineControl)
        control->HomeXY_clicked();
}

// ---- the set-up page ----

void HeadCameraAlignmentWizard::on_cbEnableText_stateChanged(int)
{
    // Read when the tag target is built.
}

void HeadCameraAlignmentWizard::on_cbMode_currentIndexChanged(int index)
{
    // An index other than 0 or 1, such as -1 for no selection, leaves the mode as it was. The mode
    // set here decides which states page 1 runs through.
    if (index == 0) {
        m_mode = 0;
        ui->gbPattern->hide();
        ui->lbPatternPreview->setPixmap(QPixmap(QStringLiteral(":/res/graphics/alignment-headmount.png")));
    } else if (index == 1) {
        m_mode = 1;
        ui->gbPattern->show();
        ui->lbPatternPreview->setPixmap(QPixmap(QStringLiteral(":/res/graphics/alignment-headtags.png")));
    }
}

// The power box has room for one value and shows the maximum. A layer edited to powers 5 to 20
// shows 20, and the signal would then set both to 20.
void HeadCameraAlignmentWizard::afterLayerEdit(CutSetting *layer, bool line)
{
    QDoubleSpinBox *power = line ? ui->sbLinePower : ui->sbFillPower;
    QDoubleSpinBox *speed = line ? ui->sbLineSpeed : ui->sbFillSpeed;
    // Shown without writing back: the power box sets both powers, which
    // would undo an edited minimum.
    const QSignalBlocker blockPower(power);
    // The box rounds to its decimals, so writing back the shown speed could alter the edited one
    // slightly.
    const QSignalBlocker blockSpeed(speed);
    power->setValue(double(layer->subLayer(0).maxPower));
    speed->setValue(double(layer->subLayer(0).speed) * speedFactor());
}

// The pattern layers go with the wizard, so their edits leave no step on
// the program's undo stack.
void HeadCameraAlignmentWizard::on_pbEditLineMat_clicked()
{
    editDialogCutSetting(this, m_lineSetting, true);
    afterLayerEdit(m_lineSetting, true);
}

void HeadCameraAlignmentWizard::on_pbEditFillMat_clicked()
{
    editDialogCutSetting(this, m_fillSetting, false);
    afterLayerEdit(m_fillSetting, false);
}

void HeadCameraAlignmentWizard::on_sbLinePower_valueChanged(double v)
{
    CutSubLayer &sub = m_lineSetting->subLayer(0);
    // Typing a power gives the layer one constant power and replaces a separate minimum set in the
    // layer editor.
    sub.minPower = sub.maxPower = float(v);
}

void HeadCameraAlignmentWizard::on_sbLineSpeed_valueChanged(double v)
{
    // Reverses the conversion used for showing the speed: with a factor of 60, a stored 100 is
    // shown as 6000 and 6000 is stored as 100.
    m_lineSetting->subLayer(0).speed = float(v) / speedFactor();
}

void HeadCameraAlignmentWizard::on_sbFillPower_valueChanged(double v)
{
    CutSubLayer &sub = m_fillSetting->subLayer(0);
    sub.minPower = sub.maxPower = float(v);
}

void HeadCameraAlignmentWizard::on_sbFillSpeed_valueChanged(double v)
{
    m_fillSetting->subLayer(0).speed = float(v) / speedFactor();
}

void HeadCameraAlignmentWizard::on_cbSamples_currentIndexChanged(int)
{
    // The depth comes from the entry's text and not its index: index 4 reads "8" and keeps 8
    // frames.
    if (m_markersLayer)
        m_markersLayer->setHistoryDepth(ui->cbSamples->currentText().toInt());
}

void HeadCameraAlignmentWizard::on_sbSupportHeight_valueChanged(double v)
{
    Protocol *protocol = appState().protocol;
    if (!protocol || !protocol->supportsFocusHeight())
        return;
    // The preference is shared with the rest of the program, so the main window's height fields
    // are synced after the new value is stored.
    if (AppPrefs *prefs = appState().prefs)
        prefs->setSupportHeight(float(v) / lengthFactor());
    if (CanvasHost *host = windowHost())
        host->syncHeightFields();
}

void HeadCameraAlignmentWizard::on_sbMaterialHeight_valueChanged(double v)
{
    Protocol *protocol = appState().protocol;
    // The material height belongs to the open document, so without one there is nowhere to store
    // it and the edit is ignored.
    if (!protocol || !protocol->supportsMaterialHeight() || !appState().document)
        return;
    appState().document->materialHeight = float(v) / lengthFactor();
    if (CanvasHost *host = windowHost())
        host->syncHeightFields();
}

void HeadCameraAlignmentWizard::updateHeightControls()
{
    // Both flags start as false on each call, so with no protocol or no Z axis they do not keep
    // values from an earlier machine.
    m_enableZ = false;
    m_relativeZOnly = false;
    Protocol *protocol = appState().protocol;
    if (!protocol || !protocol->hasZAxis())
        return;
    if (LaserDevice *device = appState().device) {
        device->getSettingBool("EnableZ", m_enableZ);
        device->getSettingBool("RelativeZOnly", m_relativeZOnly);
    }
    // A Z axis that is enabled but limited to relative moves does not qualify. Saving the Z
    // position is then unticked and disabled, and the height group is hidden.
    const bool zCapable = m_enableZ && !m_relativeZOnly;
    ui->cbSaveZPosition->setEnabled(zCapable);
    ui->cbSaveZPosition->setChecked(zCapable);

    const Units &u = units();
    // The boxes' slots write to the preferences and the document. The blockers keep the setting up
    // and the zeros below from overwriting the user's stored heights.
    const QSignalBlocker blockSupport(ui->sbSupportHeight);
    const QSignalBlocker blockMaterial(ui->sbMaterialHeight);
    u.setupLengthSpinBox(ui->sbSupportHeight, 0.0, 50.0, 0.1, 1);
    u.setupLengthSpinBox(ui->sbMaterialHeight, 0.0, 300.0, 0.1, 1);
    ui->lbSupportUnits->setText(u.lengthAbbrev);
    ui->lbMaterialUnits->setText(u.lengthAbbrev);
    if (zCapable) {
        ui->grpHeightControl->setEnabled(true);
        ui->grpHeightControl->show();
        const bool support = protocol->supportsFocusHeight();
        const bool material = protocol->supportsMaterialHeight();
        // The casts give the list one element type; a label and a spin box side by side would not
        // compile.
        for (QWidget *w : {static_cast<QWidget *>(ui->lbSupportHeight), static_cast<QWidget *>(ui->sbSupportHeight),
                           static_cast<QWidget *>(ui->lbSupportUnits)})
            w->setVisible(support);
        for (QWidget *w : {static_cast<QWidget *>(ui->lbMaterialHeight), static_cast<QWidget *>(ui->sbMaterialHeight),
                           static_cast<QWidget *>(ui->lbMaterialUnits)})
            w->setVisible(material);
        if (support && appState().prefs)
            ui->sbSupportHeight->setValue(double(appState().prefs->supportHeight()) * lengthFactor());
        if (material) {
            const ProjectDocument *doc = appState().document;
            ui->sbMaterialHeight->setValue(doc ? double(doc->materialHeight) * lengthFactor() : 0.0);
        }
    } else {
        ui->sbSupportHeight->setValue(0.0);
        ui->sbMaterialHeight->setValue(0.0);
        ui->grpHeightControl->setEnabled(false);
        ui->grpHeightControl->hide();
    }
}

// ---- the stream ----

void HeadCameraAlignmentWizard::StartStream()
{
    // A cancelled token stays cancelled, so each stream gets a new one. The callback holds the
    // token of its own stream, and a late frame from an earlier stream is not taken for one of the
    // new stream.
    m_streamCancel = Cancellable();
    const Cancellable cancel = m_streamCancel;
    // The stream can hold the callback longer than the wizard lives. The guarded pointer covers a
    // deleted wizard, and the token covers a stream that was stopped while the wizard remains.
    QPointer<HeadCameraAlignmentWizard> self(this);
    m_stream = cameraCap().startStream(
        0, 0, 0.0f,
        [self, cancel](VisionFrame frame) {
            if (!self || cancel.isCancelled()) {
                qDebug() << "container went away!";
                return;
            }
            self->processCapturedFrame(frame, cancel);
        },
        [] { qDebug() << "  capture stream closed"; });
}

void HeadCameraAlignmentWizard::StopStream()
{
    // The token is cancelled before the stream is stopped, so a frame delivered during the stop is
    // already ignored.
    m_streamCancel.cancel();
    // The member is emptied before stop() is called, so a second call finds no stream. That also
    // makes the call harmless when none was started, as when the constructor sets page 0.
    if (std::shared_ptr<VisionStreamer> stream = std::exchange(m_stream, nullptr))
        stream->stop();
}
