// The overhead camera alignment: the form, the pages, the target job on the
// window's job buttons, the head moves and the capture.

#include "ui/wizards/camera/cameraalignmentwizard.h"

#include "app/core/appstate.h"
#include "app/core/laserevent.h"
#include "app/core/matrix2.h"
#include "CoreGui/laser/protocol.h"
#include "model/document/appprefs.h"
#include "model/document/laserdevice.h"
#include "model/document/projectdocument.h"
#include "model/layers/cutsetting.h"
#include "model/layers/layerpalette.h"
#include "model/shapes/shape.h"
#include "ui/alerts/alertbox.h"
#include "ui/canvas/canvashost.h"
#include "ui/canvas/editwindow.h"
#include "ui/dialogs/jobroadhost.h"
#include "ui/docks/camera/defaultlens.h"
#include "ui/machine/core_machinecontrol.h"
#include "ui/widgets/bitmapinteractionwidget.h"
#include "vision/cameracap.h"
#include "vision/device/visiondevice.h"
#include "vision/device/visionframe.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDebug>
#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// Hands back the same pointer with its own type, so a widget can be made, named and stored in a
// typed form field in one expression. The object name is what findChild() and style sheets match
// on.
template <class T>
T *named(T *widget, const char *name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// Creates the label without a parent; it gets one when the layout it is added to is installed on a
// page or column widget, which then deletes it.
QLabel *textLabel(const QString &text, const char *name)
{
    auto *label = named(new QLabel(text), name);
    label->setWordWrap(true);
    return label;
}

// Shared by the line and fill power boxes. The decimals are set first because QDoubleSpinBox
// rounds its range and value to the precision in force at the time.
QDoubleSpinBox *powerBox(const char *name)
{
    auto *box = named(new QDoubleSpinBox, name);
    box->setDecimals(1);
    box->setRange(1.0, 100.0);
    box->setValue(60.0);
    return box;
}

// Divides the shorter bed side by kFitDivisor and rounds to two decimals, so that the factor
// matches a whole percentage in sbScale: a quotient of 1.987 becomes 1.99, shown as 199%. Without
// a device the result is 0, which the box raises to its minimum of 1%.
float fittedScale(const LaserDevice *device)
{
    const float narrow = device ? std::min(device->width, device->height) : 0.0f;
    return std::round(narrow / CameraAlignmentWizard::kFitDivisor * 100.0f) / 100.0f;
}

} // namespace

// Device and protocol are kept as plain pointers that the destructor does not delete; either may
// be null, and the methods below test them before use. The settings that depend on units and
// device wait for showEvent().
CameraAlignmentWizard::CameraAlignmentWizard(QWidget *parent, LaserDevice *device, Protocol *protocol,
                                             const QString &cameraId)
    : QDialog(parent), m_device(device), m_protocol(protocol), m_cameraId(cameraId)
{
    setObjectName(QStringLiteral("CameraAlignmentWizard"));
    setWindowTitle(tr("Camera Alignment Wizard"));
    resize(1000, 700);
    // Must come before the camera connections and StartPreview(), because the slots and the
    // preview callback reach straight into the widgets of m_form.
    buildForm();

    CameraCap &cap = cameraCap();
    connect(&cap, &CameraCap::readyForCapture, this, &CameraAlignmentWizard::readyForCapture);
    connect(&cap, &CameraCap::processCapturedImage, this, &CameraAlignmentWizard::processCapturedImage);
    connect(&cap, &CameraCap::imageSaved, this, &CameraAlignmentWizard::imageSaved);
    StartPreview();
}

CameraAlignmentWizard::~CameraAlignmentWizard()
{
    // The target never outlives the wizard.
    if (targetLoaded) {
        // The flag is cleared before closeProject(), so the target is closed as an unmodified
        // document. The fresh project afterwards leaves the window with something to edit.
        if (ProjectDocument *document = appState().document)
            document->modified = false;
        if (CanvasHost *h = host()) {
            h->closeProject();
            h->newProject();
        }
    }
    // Cancelled before the streamers are stopped: the frame and preview callbacks hold a copy of
    // this token and return at once when it is set, so a late one does not touch a half-destroyed
    // wizard.
    m_previewCancel.cancel();
    if (m_captureStreamer)
        m_captureStreamer->stop();
    m_captureStreamer.reset();
    if (m_streamer)
        m_streamer->stop();
    m_streamer.reset();
}

// Builds the widgets first, then the layouts and finally the connections. Widgets start without a
// parent and are adopted through their layout or stack, so the pointers in m_form are borrowed and
// must not be deleted by hand.
void CameraAlignmentWizard::buildForm()
{
    CameraAlignmentWizardForm &f = m_form;

    // The preview column.
    f.wPreviewColumn = named(new QWidget, "wPreviewColumn");
    auto *previewLayout = new QVBoxLayout(f.wPreviewColumn);
    f.lbPreview = textLabel(tr("Camera View:"), "lbPreview");
    f.swPreview = named(new QStackedWidget, "swPreview");
    // Two pages go in here, an empty one and one holding a bare label; StartPreview() later hands
    // the whole stack to the camera code.
    f.swPreview->addWidget(named(new QWidget, "pg1_CamView"));
    auto *stillPage = named(new QWidget, "pg2_Label");
    auto *stillLayout = new QVBoxLayout(stillPage);
    stillLayout->addWidget(new QLabel);
    f.swPreview->addWidget(stillPage);
    f.swPreview->setMinimumSize(320, 240);
    f.label_9 = textLabel(tr("Use these buttons to jog your laser head to clear it from the camera view:"), "label_9");
    auto *moves = new QGridLayout;
    // One row of the table below. The first field is the address of a pointer in m_form, so the
    // loop can create the button and store it in the form in the same step.
    struct Move
    {
        QPushButton **button;
        const char *name;
        const char *text;
        const char *tip;
        int row, column;
    };
    // A five by five grid seen from above, with the back of the bed in row 0. The bed positions
    // sit on the even rows and columns, the jog arrows on the cross between them, and the middle
    // cell (2, 2) stays empty. QT_TR_NOOP only marks the tips for translation; tr() in the loop
    // looks them up.
    const Move positions[] = {
        {&f.pbBL, "pbBL", "BL", QT_TR_NOOP("Back Left"), 0, 0},
        {&f.pbBM, "pbBM", "BM", QT_TR_NOOP("Back Middle"), 0, 2},
        {&f.pbBR, "pbBR", "BR", QT_TR_NOOP("Back Right"), 0, 4},
        {&f.pbML, "pbML", "ML", QT_TR_NOOP("Middle Left"), 2, 0},
        {&f.pbMR, "pbMR", "MR", QT_TR_NOOP("Middle Right"), 2, 4},
        {&f.pbFL, "pbFL", "FL", QT_TR_NOOP("Front Left"), 4, 0},
        {&f.pbFM, "pbFM", "FM", QT_TR_NOOP("Front Middle"), 4, 2},
        {&f.pbFR, "pbFR", "FR", QT_TR_NOOP("Front Right"), 4, 4},
        {&f.pb_YPos, "pb_YPos", "\u25B2", nullptr, 1, 2},
        {&f.pb_XNeg, "pb_XNeg", "\u25C0", nullptr, 2, 1},
        {&f.pb_YNeg, "pb_YNeg", "\u25BC", nullptr, 3, 2},
        {&f.pb_XPos, "pb_XPos", "\u25B6", nullptr, 2, 3},
    };
    for (const Move &m : positions) {
        *m.button = named(new QPushButton(QString::fromUtf8(m.text)), m.name);
        // The arrows have no tip, and their null must not reach tr().
        if (m.tip)
            (*m.button)->setToolTip(tr(m.tip));
        moves->addWidget(*m.button, m.row, m.column);
    }
    previewLayout->addWidget(f.lbPreview);
    previewLayout->addWidget(f.swPreview, 1);
    previewLayout->addWidget(f.label_9);
    previewLayout->addLayout(moves);

    // The pages.
    f.stackedWidget = named(new QStackedWidget, "stackedWidget");
    auto *page0 = named(new QWidget, "page_0");
    f.label_8 = textLabel(
        tr("You need to run the Lens Calibration wizard\nbefore you can perform the camera alignment."), "label_8");
    (new QVBoxLayout(page0))->addWidget(f.label_8);

    auto *page1 = named(new QWidget, "page_1");
    auto *page1Layout = new QVBoxLayout(page1);
    f.label = textLabel(tr("Select your camera:"), "label");
    f.lvCameras = named(new QListWidget, "lvCameras");
    page1Layout->addWidget(f.label);
    page1Layout->addWidget(f.lvCameras);

    auto *page2 = named(new QWidget, "page_2");
    auto *page2Layout = new QVBoxLayout(page2);
    f.label_2 = textLabel(tr("<html><head/><body><p>The machine cuts an alignment pattern of four numbered corner "
                             "marks. Cut it onto paper, cardboard or thin wood laid flat on the bed. At 100% scale "
                             "an A4 or letter sheet will do; a larger scale fills more of the camera's view and "
                             "gives a more precise alignment.</p></body></html>"),
                          "label_2");
    f.label_2->setTextFormat(Qt::RichText);
    auto *scaleRow = new QHBoxLayout;
    f.pbScaleFill = named(new QPushButton(tr("Fit Workspace")), "pbScaleFill");
    f.pbScale100 = named(new QPushButton(tr("100% Scale")), "pbScale100");
    f.label_16 = textLabel(tr("Scale:"), "label_16");
    // Whole percent from 1 to 500. Setting 100 here does not reach targetScale, since valueChanged
    // is connected only at the end of this method.
    f.sbScale = named(new QSpinBox, "sbScale");
    f.sbScale->setRange(1, 500);
    f.sbScale->setSingleStep(10);
    f.sbScale->setValue(100);
    f.sbScale->setSuffix(QStringLiteral("%"));
    scaleRow->addWidget(f.pbScaleFill);
    scaleRow->addWidget(f.pbScale100);
    scaleRow->addWidget(f.label_16);
    scaleRow->addWidget(f.sbScale);
    scaleRow->addStretch(1);
    f.label_3 = named(new QLabel, "label_3");
    const QPixmap targets(QStringLiteral(":/res/graphics/alignment-targets.png"));
    // If the resource cannot be read the pixmap is null and the label stays empty; scaling a null
    // pixmap would only produce a Qt warning.
    if (!targets.isNull())
        f.label_3->setPixmap(targets.scaledToHeight(160, Qt::SmoothTransformation));
    f.label_15 = textLabel(tr("1. Place your material on the bed and set its thickness."), "label_15");
    f.label_6 = textLabel(tr("2. Set the speed and power to mark your material clearly."), "label_6");
    f.label_14 = textLabel(tr("3. Press Frame to check that the pattern fits on the material."), "label_14");
    f.label_7 = textLabel(tr("4. Press Start to run the job, and when it is done click Next."), "label_7");
    auto *settings = new QGridLayout;
    // The speed boxes get their range, unit and value in showEvent(), where the unit settings are
    // read. Power is a percentage in any unit system, so powerBox() can finish its boxes here.
    f.sbLineSpeed = named(new QDoubleSpinBox, "sbLineSpeed");
    f.sbLinePower = powerBox("sbLinePower");
    f.sbFillSpeed = named(new QDoubleSpinBox, "sbFillSpeed");
    f.sbFillPower = powerBox("sbFillPower");
    settings->addWidget(new QLabel(tr("Line Speed:")), 0, 0);
    settings->addWidget(f.sbLineSpeed, 0, 1);
    settings->addWidget(new QLabel(tr("Line Power:")), 0, 2);
    settings->addWidget(f.sbLinePower, 0, 3);
    settings->addWidget(new QLabel(tr("Fill Speed:")), 1, 0);
    settings->addWidget(f.sbFillSpeed, 1, 1);
    settings->addWidget(new QLabel(tr("Fill Power:")), 1, 2);
    settings->addWidget(f.sbFillPower, 1, 3);
    f.cbAirAssist = named(new QCheckBox(tr("Air Assist")), "cbAirAssist");
    settings->addWidget(f.cbAirAssist, 2, 0, 1, 2);
    f.lblSupportHeight = textLabel(tr("Support Height:"), "lblSupportHeight");
    // Like the speeds, both heights depend on the display unit and are set up in showEvent(), then
    // filled by SetupPage().
    f.sbSupportHeight = named(new QDoubleSpinBox, "sbSupportHeight");
    f.lblMatThickness = textLabel(tr("Material Thickness:"), "lblMatThickness");
    f.sbMatThickness = named(new QDoubleSpinBox, "sbMatThickness");
    settings->addWidget(f.lblSupportHeight, 3, 0);
    settings->addWidget(f.sbSupportHeight, 3, 1);
    settings->addWidget(f.lblMatThickness, 3, 2);
    settings->addWidget(f.sbMatThickness, 3, 3);
    auto *jobRow = new QHBoxLayout;
    f.pbFrame = named(new QPushButton(tr("Frame")), "pbFrame");
    f.pbStart = named(new QPushButton(tr("Start")), "pbStart");
    f.pbStop = named(new QPushButton(tr("Stop")), "pbStop");
    jobRow->addWidget(f.pbFrame);
    jobRow->addWidget(f.pbStart);
    jobRow->addWidget(f.pbStop);
    page2Layout->addWidget(f.label_2);
    page2Layout->addLayout(scaleRow);
    page2Layout->addWidget(f.label_3);
    page2Layout->addWidget(f.label_15);
    page2Layout->addWidget(f.label_6);
    page2Layout->addWidget(f.label_14);
    page2Layout->addWidget(f.label_7);
    page2Layout->addLayout(settings);
    page2Layout->addLayout(jobRow);
    page2Layout->addStretch(1);

    auto *page3 = named(new QWidget, "page_3");
    auto *page3Layout = new QVBoxLayout(page3);
    f.label_10 = textLabel(tr("Press below to capture the alignment image"), "label_10");
    f.pbCapture = named(new QPushButton(tr("Capture Image")), "pbCapture");
    // SetupPage() hides this text on entering page 3, and processCapturedImage() shows it again
    // once there is a picture to judge.
    f.lblUndistortInstruction =
        textLabel(tr("When the captured image shows all four corners clearly, click Next to continue\n\n"
                     "If the capture is distorted or incomplete,\nyou may need to run the Lens Calibration wizard."),
                  "lblUndistortInstruction");
    f.lblCapView = named(new QLabel, "lblCapView");
    f.lblCapView->setMinimumSize(400, 300);
    page3Layout->addWidget(f.label_10);
    page3Layout->addWidget(f.pbCapture);
    page3Layout->addWidget(f.lblUndistortInstruction);
    page3Layout->addWidget(f.lblCapView, 1);

    auto *page4 = named(new QWidget, "page_4");
    f.label_13 = textLabel(tr("Waiting for capture to complete..."), "label_13");
    (new QVBoxLayout(page4))->addWidget(f.label_13);

    auto *page5 = named(new QWidget, "page_5");
    auto *page5Layout = new QVBoxLayout(page5);
    f.label_11 = textLabel(
        tr("Pan and Zoom to find the four corner marks, and double-click in the center of each one as precisely as "
           "you can.\nIt is important that you mark the corners in their numbered order (1, 2, 3, 4).\nTo change "
           "one, simply double-click a new point near it.  When you have marked all four corners, click Next to "
           "continue."),
        "label_11");
    f.pbUndoLast = named(new QPushButton(tr("Undo Last")), "pbUndoLast");
    f.bmPreview = named(new BitmapInteractionWidget, "bmPreview");
    f.bmPreview->setMinimumSize(400, 300);
    page5Layout->addWidget(f.label_11);
    page5Layout->addWidget(f.pbUndoLast, 0, Qt::AlignLeft);
    page5Layout->addWidget(f.bmPreview, 1);

    auto *page6 = named(new QWidget, "page_6");
    f.label_12 = textLabel(tr("You're done!  Press the Finish button below to exit."), "label_12");
    (new QVBoxLayout(page6))->addWidget(f.label_12);

    // The order of this list fixes the page numbers. page(), showPage(), SetupPage() and the Next
    // and Back slots use the bare indexes 0 to 6, so inserting or moving a page means changing all
    // of them.
    for (QWidget *p : {page0, page1, page2, page3, page4, page5, page6})
        f.stackedWidget->addWidget(p);

    // The buttons below the pages.
    auto *buttons = new QHBoxLayout;
    f.lblPleaseClick = named(new QLabel(tr("<html><head/><body><p><span style=\" font-size:18pt;\">Click marker:"
                                           "</span></p></body></html>")),
                             "lblPleaseClick");
    f.lblNextMarker = named(new QLabel, "lblNextMarker");
    f.pbZoomIn = named(new QPushButton(tr("Zoom In")), "pbZoomIn");
    f.pbZoomOut = named(new QPushButton(tr("Zoom Out")), "pbZoomOut");
    f.pbCancel = named(new QPushButton(tr("Cancel")), "pbCancel");
    f.pbBack = named(new QPushButton(tr("Back")), "pbBack");
    f.pbNext = named(new QPushButton(tr("Next")), "pbNext");
    // Push buttons in a QDialog are auto-default, so Enter in a number box could press one of
    // them. Turning this off for Next and Back keeps Enter from changing the page while a value is
    // being typed.
    f.pbNext->setAutoDefault(false);
    f.pbBack->setAutoDefault(false);
    buttons->addWidget(f.lblPleaseClick);
    buttons->addWidget(f.lblNextMarker);
    buttons->addStretch(1);
    for (QPushButton *b : {f.pbZoomIn, f.pbZoomOut, f.pbCancel, f.pbBack, f.pbNext})
        buttons->addWidget(b);

    auto *top = new QHBoxLayout;
    top->addWidget(f.wPreviewColumn);
    top->addWidget(f.stackedWidget, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addLayout(buttons);

    // The slots by their form names.
    using W = CameraAlignmentWizard;
    // Connected last, so that none of the starting values set above runs a slot on a half-built
    // form.
    connect(f.lvCameras, &QListWidget::itemSelectionChanged, this, &W::on_lvCameras_itemSelectionChanged);
    connect(f.pbNext, &QPushButton::clicked, this, &W::on_pbNext_clicked);
    connect(f.pbBack, &QPushButton::clicked, this, &W::on_pbBack_clicked);
    connect(f.pbCancel, &QPushButton::clicked, this, &W::on_pbCancel_clicked);
    connect(f.sbScale, &QSpinBox::valueChanged, this, &W::on_sbScale_valueChanged);
    connect(f.pbFrame, &QPushButton::clicked, this, &W::on_pbFrame_clicked);
    connect(f.pbStart, &QPushButton::clicked, this, &W::on_pbStart_clicked);
    connect(f.pbStop, &QPushButton::clicked, this, &W::on_pbStop_clicked);
    connect(f.pbBL, &QPushButton::clicked, this, &W::on_pbBL_clicked);
    connect(f.pbBM, &QPushButton::clicked, this, &W::on_pbBM_clicked);
    connect(f.pbBR, &QPushButton::clicked, this, &W::on_pbBR_clicked);
    connect(f.pbML, &QPushButton::clicked, this, &W::on_pbML_clicked);
    connect(f.pbMR, &QPushButton::clicked, this, &W::on_pbMR_clicked);
    connect(f.pbFL, &QPushButton::clicked, this, &W::on_pbFL_clicked);
    connect(f.pbFM, &QPushButton::clicked, this, &W::on_pbFM_clicked);
    connect(f.pbFR, &QPushButton::clicked, this, &W::on_pbFR_clicked);
    connect(f.pbCapture, &QPushButton::clicked, this, &W::on_pbCapture_clicked);
    connect(f.pbZoomIn, &QPushButton::clicked, this, &W::on_pbZoomIn_clicked);
    connect(f.pbZoomOut, &QPushButton::clicked, this, &W::on_pbZoomOut_clicked);
    connect(f.pbUndoLast, &QPushButton::clicked, this, &W::on_pbUndoLast_clicked);
    // accept() on the last page leads here; the reject() behind Cancel does not, so leaving early
    // skips whatever this slot does.
    connect(this, &QDialog::accepted, this, &W::on_CameraAlignmentWizard_accepted);
    connect(f.pb_YPos, &QPushButton::clicked, this, &W::on_pb_YPos_clicked);
    connect(f.pb_XNeg, &QPushButton::clicked, this, &W::on_pb_XNeg_clicked);
    connect(f.pb_YNeg, &QPushButton::clicked, this, &W::on_pb_YNeg_clicked);
    connect(f.pb_XPos, &QPushButton::clicked, this, &W::on_pb_XPos_clicked);
    connect(f.pbScale100, &QPushButton::clicked, this, &W::on_pbScale100_clicked);
    connect(f.pbScaleFill, &QPushButton::clicked, this, &W::on_pbScaleFill_clicked);
}

// Looked up afresh on each call rather than stored. It is null while there is no canvas, so
// callers have to test the result.
CanvasHost *CameraAlignmentWizard::host() const
{
    EditWindow *canvas = programCanvas();
    return canvas ? canvas->host() : nullptr;
}

// The stack's current index is the wizard's record of where it is; no second copy exists that
// could drift from it.
int CameraAlignmentWizard::page() const
{
    return m_form.stackedWidget->currentIndex();
}

// Switches the visible page and nothing else. Follow it with SetupPage(), or the buttons and
// fields keep the state of the page before.
void CameraAlignmentWizard::showPage(int index)
{
    m_form.stackedWidget->setCurrentIndex(index);
}

// The reason goes to the debug log alone and may be null; it has no effect on the button.
void CameraAlignmentWizard::setNextEnabled(bool on, const char *reason)
{
    m_form.pbNext->setEnabled(on);
    if (reason)
        qDebug().noquote() << (on ? "NEXT: Enabled" : "NEXT: Disabled") << reason;
    else
        qDebug().noquote() << (on ? "NEXT: Enabled" : "NEXT: Disabled");
}

void CameraAlignmentWizard::StartPreview()
{
    // The callback may run after the wizard is gone, so it captures a guarded pointer and a copy
    // of the cancel token by value instead of this. Both are tested before any member is touched.
    QPointer<CameraAlignmentWizard> self(this);
    const Cancellable cancel = m_previewCancel;
    cameraCap().StartPreview(m_form.swPreview, &m_taskQueue, m_previewCancel,
                             [self, cancel](std::shared_ptr<VisionStreamer> streamer) {
                                 if (cancel.isCancelled() || !self)
                                     return;
                                 // Keeping the streamer here lets the destructor stop it.
                                 self->m_streamer = std::move(streamer);
                                 if (self->page() == 1)
                                     self->setNextEnabled(true, "(ReadyForCapture)");
                                 self->m_form.pbCapture->setEnabled(true);
                                 self->previewReady = true;
                                 // An automatic capture needs two things, a parked head and a
                                 // running preview, and either may come last. This covers the
                                 // preview coming last; AutoFaeliteCapture() covers the head.
                                 // capturePending is cleared before the call so that one request
                                 // gives one capture.
                                 if (self->headParked && self->capturePending) {
                                     self->capturePending = false;
                                     self->on_pbCapture_clicked();
                                 }
                             });
}

void CameraAlignmentWizard::showEvent(QShowEvent *ev)
{
    QDialog::showEvent(ev);
    // A dialog gets a show event again each time it is shown after being hidden. Without this
    // guard a second one would reset the speeds and the page in the middle of the work.
    if (shownOnce)
        return;
    shownOnce = true;
    const AppState &state = appState();
    const Units &units = state.uiUnits;
    CameraAlignmentWizardForm &f = m_form;
    units.setupLengthSpinBox(f.sbSupportHeight, 0.0, 60.0, 1.0, 1);
    units.setupLengthSpinBox(f.sbMatThickness, 0.0, 300.0, 1.0, 1);
    // Galvo machines start at ten times the speed of the others and get ten times the limit. No
    // protocol counts as not galvo.
    const bool galvo = m_protocol && m_protocol->isGalvo();
    const double maxSpeed = galvo ? 5000.0 : 500.0;
    const double speed = galvo ? 500.0 : 50.0;
    for (QDoubleSpinBox *box : {f.sbFillSpeed, f.sbLineSpeed}) {
        units.setupSpeedSpinBox(box, 0.1, maxSpeed, 5.0, 1);
        // Speeds are held in a base unit and multiplied by speedFactor for display;
        // applyTargetCutSettings() divides by it again. With a factor of 60, a speed of 50 goes
        // into the box as 3000 and comes back as 50.
        box->setValue(speed * units.speedFactor);
    }
    // An exact match on the protocol name. This one flag selects the route through the pages (4
    // instead of 3), the support height field, the built-in lens and the skipping of the fitted
    // scale.
    autoCaptureDevice = m_protocol && m_protocol->name() == QLatin1String("Faelite 2 / Core");

    // The device's own lens first, so that the card machine's defaults below
    // are not read over again.
    calibration.fromJson(m_device);
    QList<double> distortion;
    QList<double> camera;
    int start = 0;
    // Both matrices must be present in the device's settings; one alone does not count as a
    // calibration. With neither these nor the built-in defaults, start stays 0 and the wizard
    // stops at the page asking for a lens calibration.
    if (m_device && m_device->getSettingNumberList("distortionMatrix", distortion)
        && m_device->getSettingNumberList("cameraMatrix", camera)) {
        start = 2;
    } else if (autoCaptureDevice) {
        qDebug() << "setting camera defaults";
        // Filled row by row: fx, 0, cx, then 0, fy, cy, then 0, 0, 1, which is the pinhole camera
        // matrix OpenCV expects.
        calibration.cameraMatrix = (cv::Mat_<double>(3, 3) << kDefaultLensFx, 0.0, kDefaultLensCx, 0.0,
                                    kDefaultLensFy, kDefaultLensCy, 0.0, 0.0, 1.0);
        // Eight coefficients, of which the first five come from the table; the last three remain
        // zero and so have no effect in OpenCV's distortion model.
        calibration.distortionMatrix = cv::Mat::zeros(8, 1, CV_64F);
        for (int k = 0; k < 5; ++k)
            calibration.distortionMatrix.at<double>(k) = kDefaultLensDistortion[k];
        calibration.cameraIsFisheye = false;
        calibration.lensValid = true;
        calibration.mapsDirty = true;
        start = 2;
    }
    // The page has to be chosen before SetupPage() runs, since that method decides what to do from
    // the current index.
    showPage(start);
    resetCameraCalibrationState(calibration);
    SetupPage();
}

void CameraAlignmentWizard::on_lvCameras_itemSelectionChanged() {}

// Moves forward along 1, 2, then 3 or 4, then 5, 6. Pages 3 and 4 are alternatives: the first
// waits for the user to press Capture, the second captures by itself. processCapturedImage() also
// calls this slot to leave page 4 without a click.
void CameraAlignmentWizard::on_pbNext_clicked()
{
    const int i = page();
    switch (i) {
    case 0:
        break;
    case 1:
        showPage(2);
        break;
    case 2:
        showPage(autoCaptureDevice ? 4 : 3);
        break;
    case 3:
    case 4:
        showPage(5);
        break;
    case 5:
        showPage(6);
        break;
    case 6:
        // A refusal keeps the user on the last page. Both outcomes return before SetupPage(),
        // because the page has not changed.
        if (finishAllowed())
            accept();
        return;
    default:
        break;
    }
    SetupPage();
}

// Mirrors the forward route. From the marking page an automatic device goes back to 2, not to 4,
// because entering page 4 starts a new capture straight away; others return to 3, where they can
// capture again.
void CameraAlignmentWizard::on_pbBack_clicked()
{
    const int i = page();
    int to = i - 1;
    if (i == 3)
        to = 2;
    else if (i == 4 || i == 5)
        to = autoCaptureDevice ? 2 : 3;
    else if (i == 6)
        to = 5;
    // Keeps the index from going below 0, as page 0 would otherwise give -1.
    showPage(std::max(to, 0));
    SetupPage();
}

void CameraAlignmentWizard::on_pbCancel_clicked()
{
    reject();
}

void CameraAlignmentWizard::readyForCapture(bool ready)
{
    // Camera readiness governs Next on page 1 only. Elsewhere Next depends on other things, such
    // as a captured picture or four markers, and must not be switched on from here.
    if (page() == 1)
        setNextEnabled(ready, "(ReadyForCapture)");
    m_form.pbCapture->setEnabled(ready);
    previewReady = ready;
    // The same rule as in the StartPreview() callback: if the head is parked and a capture is
    // still owed, readiness sets it off.
    if (headParked && ready && capturePending) {
        capturePending = false;
        on_pbCapture_clicked();
    }
}

// Brings buttons and fields into line with the current page and has to run after every page
// change. It is also where entering a page has side effects: page 3 drops the old preview, page 4
// schedules the capture, page 5 loads the picture.
void CameraAlignmentWizard::SetupPage()
{
    CameraAlignmentWizardForm &f = m_form;
    const int i = page();
    qDebug() << "CameraAlignmentWizard::SetupPage" << i;
    updateMarkerPrompt();
    f.wPreviewColumn->setVisible(i != 5);
    f.pbZoomIn->setVisible(i == 5);
    f.pbZoomOut->setVisible(i == 5);
    // Page 0 is a dead end until the lens is calibrated, so it offers no way on or back, just
    // Cancel.
    f.pbNext->setVisible(i != 0);
    f.pbBack->setVisible(i != 0);
    switch (i) {
    case 1:
        f.pbBack->setEnabled(false);
        f.pbNext->setEnabled(cameraCap().hasDevice());
        break;
    case 2: {
        f.pbBack->setEnabled(false);
        setNextEnabled(true);
        // The fitted scale is proposed on the first visit only, so a scale the user picked
        // survives going forward and back. An automatic device keeps the value targetScale already
        // holds.
        if (!targetScaleInitialised && !autoCaptureDevice) {
            targetScale = fittedScale(m_device);
            targetScaleInitialised = true;
        }
        // If the box changes, its signal writes the value back into targetScale, which thereby
        // also takes on the box's limits: a factor of 6 asks for 600%, is held at 500 and comes
        // back as 5.
        f.sbScale->setValue(int(std::lround(targetScale * 100.0f)));
        const AppState &state = appState();
        const float factor = state.uiUnits.lengthFactor;
        // The document stores the height in its own unit and lengthFactor turns it into the
        // display unit; on_pbStart_clicked() divides by the same factor. Without a document the
        // box shows 0.
        f.sbMatThickness->setValue(state.document ? double(state.document->materialHeight * factor) : 0.0);
        if (!autoCaptureDevice) {
            // Zeroed as well as hidden, because Start passes this box on whether or not it can be
            // seen.
            f.sbSupportHeight->setValue(0.0);
            f.sbSupportHeight->hide();
            f.lblSupportHeight->hide();
        } else {
            f.sbSupportHeight->setValue(10.0 * factor);
        }
        break;
    }
    case 3:
        f.pbBack->setEnabled(true);
        // Next stays off until processCapturedImage() has received a picture that is not empty.
        setNextEnabled(false);
        f.lblUndistortInstruction->hide();
        f.lblCapView->clear();
        break;
    case 4:
        f.pbBack->setEnabled(true);
        // AutoFaeliteCapture() blocks with sleeps, so it is started through the event loop, which
        // gives page 4 a chance to be drawn first. With the wizard as context object, the timer
        // does not fire once the wizard is destroyed.
        if (autoCaptureDevice)
            QTimer::singleShot(autoCaptureDelayMs, this, &CameraAlignmentWizard::AutoFaeliteCapture);
        break;
    case 5:
        f.pbBack->setEnabled(true);
        f.bmPreview->connectPoints = false;
        f.bmPreview->setImage(capturedImage);
        f.bmPreview->update();
        // Page 5 can be entered several times, and a second connection would make one double-click
        // count twice.
        if (!m_doubleClickConnected) {
            connect(f.bmPreview, &BitmapInteractionWidget::imageDoubleClicked, this,
                    &CameraAlignmentWizard::on_image_doubleClicked);
            m_doubleClickConnected = true;
        }
        // Exactly four markers are needed. This is checked on entry too, so that coming back from
        // page 6 with all four in place leaves Next available.
        setNextEnabled(f.bmPreview->markerPoints.size() == 4);
        f.pbUndoLast->setEnabled(!f.bmPreview->markerPoints.isEmpty());
        // Undoes the "Finish" caption that page 6 puts on the same button.
        f.pbNext->setText(tr("Next"));
        updateMarkerPrompt();
        break;
    case 6:
        f.pbBack->setEnabled(true);
        f.pbNext->setEnabled(true);
        f.pbNext->setText(tr("Finish"));
        break;
    default:
        break;
    }
}

// Turns percent into a factor, 150 into 1.5. It runs for changes made by code as well as by the
// user, but not when the value set equals the one already shown.
void CameraAlignmentWizard::on_sbScale_valueChanged(int arg1)
{
    targetScale = float(arg1) / 100.0f;
}

void CameraAlignmentWizard::on_pbScale100_clicked()
{
    // Set directly as well, because setValue() sends no signal when the box already stands at 100.
    targetScale = 1.0f;
    m_form.sbScale->setValue(100);
}

void CameraAlignmentWizard::on_pbScaleFill_clicked()
{
    targetScale = fittedScale(m_device);
    // lround() rather than a plain cast: a float product that lands just under a whole number
    // would otherwise lose one percent.
    m_form.sbScale->setValue(int(std::lround(targetScale * 100.0f)));
}

// ---- the target job ----

bool CameraAlignmentWizard::loadAlignmentTarget()
{
    // Puts the alignment pattern into the main window and places it on the bed. The file is loaded
    // on the first successful call; later calls go straight to the placement, so a new scale takes
    // effect without loading again. False means the target is not ready for use.
    AppState &state = appState();
    CanvasHost *h = host();
    if (!targetLoaded) {
        // The user's current project has to close first. Without a host, or if the close is
        // refused, nothing has been replaced yet.
        if (!h || !h->closeProject())
            return false;
        QFile file(targetPath);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
            qDebug() << "alignment target not readable:" << targetPath;
            return false;
        }
        auto *document = new ProjectDocument;
        document->setListSharing(true);
        if (!document->load(&file)) {
            qDebug() << "alignment target not loaded:" << targetPath;
            // Until it is handed to state.document the new document belongs to this method, so a
            // failed load has to delete it here.
            delete document;
            return false;
        }
        document->modified = false;
        state.document = document;
        // Sent after state.document has been switched, so that receivers who look there find the
        // target.
        LaserEvent::send(ProjectReplaced);
        LaserEvent::send(RepaintCanvas);
    }
    ProjectDocument *document = state.document;
    Shape *group = document ? document->firstShape() : nullptr;
    // The pattern has to be a single top-level group: the one matrix below goes on that group, and
    // a further shape beside it would be left behind.
    if (!group || group->type() != ShapeType::Group || group->next)
        return false;
    if (h)
        h->setStartFromMode(2, true);
    // Sending (1, 1) through the device conversion yields the direction of each axis. If it
    // returns (1, -1), a scale of 1.5 becomes (1.5, -1.5), which mirrors the pattern vertically so
    // that it comes out the right way round on the machine.
    const Point2 sign = state.prefs ? state.prefs->toDeviceCoords(Point2(1.0f, 1.0f)) : Point2(1.0f, 1.0f);
    const float s = targetScale;
    Matrix2 m;
    m.scale(s * sign.x, s * sign.y);
    if (m_device)
        m.translate(Point2(m_device->width / 2.0f, m_device->height / 2.0f));
    // The matrix is built from scratch out of targetScale on each call, so repeated presses of
    // Frame or Start do not enlarge the pattern step by step.
    group->setTransform(m);
    LaserEvent::send(RepaintCanvas);
    targetLoaded = true;
    return true;
}

// Called by both Frame and Start, so the two work with the same placement and with what the boxes
// say at that moment.
void CameraAlignmentWizard::applyTargetCutSettings()
{
    loadAlignmentTarget();
    const float speedFactor = appState().uiUnits.speedFactor;
    const CameraAlignmentWizardForm &f = m_form;
    struct Layer
    {
        int index;
        const QDoubleSpinBox *power;
        const QDoubleSpinBox *speed;
    };
    // Ties the pattern's layers to the form: index 0 takes the fill values, index 1 the line
    // values. The order inside each entry is power, then speed.
    for (const Layer &l : {Layer{0, f.sbFillPower, f.sbFillSpeed}, Layer{1, f.sbLinePower, f.sbLineSpeed}}) {
        CutSetting *layer = defaultCutSettingForLayer(l.index, false);
        // A layer that is missing or has no sublayer is passed over, as subLayer(0) needs at least
        // one.
        if (!layer || layer->subLayerCount() < 1)
            continue;
        CutSubLayer &sub = layer->subLayer(0);
        // Minimum and maximum are set alike, which leaves no span for the power to vary in and
        // makes the marks even.
        sub.minPower = float(l.power->value());
        sub.maxPower = float(l.power->value());
        // Back from the display unit to the base unit, the reverse of the multiplication in
        // showEvent().
        sub.speed = float(l.speed->value()) / speedFactor;
        sub.runBlower = f.cbAirAssist->isChecked();
    }
}

void CameraAlignmentWizard::on_pbFrame_clicked()
{
    applyTargetCutSettings();
    CanvasHost *h = host();
    JobRoadHost *road = jobRoadHost();
    const AppPrefs *prefs = appState().prefs;
    const int mode = prefs ? prefs->cutOrigin() : 2;
    // The call returns the earlier setting while switching it off; the value is put back at the
    // end. Framing then covers the whole pattern and not just a selection.
    const bool cutSelected = road ? road->setCutSelected(false) : false;
    if (h) {
        h->setStartFromMode(2, true);
        h->on_pbFrame_clicked();
        h->setStartFromMode(mode, true);
    }
    if (road)
        road->setCutSelected(cutSelected);
}

// Runs the pattern through the window's own Start button. Since that button reads shared
// preferences, document and window settings, the method notes them, sets its own for the job,
// presses Start and puts the old ones back.
void CameraAlignmentWizard::on_pbStart_clicked()
{
    applyTargetCutSettings();
    AppState &state = appState();
    AppPrefs *prefs = state.prefs;
    CanvasHost *h = host();
    JobRoadHost *road = jobRoadHost();
    ProjectDocument *document = state.document;

    // What the job changes, to be put back afterwards.
    struct Remembered
    {
        // The initial values stand in when prefs, document or host is null. Most are then unused,
        // as the restoring steps make the same checks; mode is used whenever there is a host,
        // hence its usable default of 2.
        bool cutPriority = false, showLaserPosition = false, simpleMode = false;
        OptimizeSettings optimize;
        double supportHeight = 0.0;
        float materialHeight = 0.0f;
        int mode = 2;
    } kept;
    if (prefs) {
        kept.cutPriority = prefs->cutPriority;
        kept.showLaserPosition = prefs->showLaserPosition;
        kept.simpleMode = prefs->simpleMode;
        kept.mode = prefs->cutOrigin();
    }
    if (document) {
        kept.optimize = document->optimizeSettings;
        kept.materialHeight = document->materialHeight;
    }
    if (h)
        kept.supportHeight = h->supportHeightBox();

    if (m_protocol && m_protocol->supportsRotary()) {
        bool rotaryOn = false;
        // The return value tells whether the state could be read, rotaryOn what it is. The
        // question is asked only if both hold.
        if (m_protocol->rotaryEnabled(rotaryOn) && rotaryOn) {
            const QString title = tr("Rotary mode enabled");
            // Declining is allowed, and the job then goes ahead with rotary mode still on.
            if (showAlertWarning(title, tr("You have rotary mode enabled. Would you like me to disable it?"), true,
                                 false, this)) {
                if (!m_protocol->setRotaryEnabled(false)) {
                    showAlertCritical(title, tr("Disabling of rotary mode did not work"), false, false, this);
                    // Leaving here needs no restoring, because none of the remembered settings has
                    // been changed yet. Keep this check ahead of the changes below.
                    return;
                }
            }
        }
    }

    // As with framing, both calls return the earlier setting, which is handed back after the job
    // has been started.
    const bool cutSelected = road ? road->setCutSelected(false) : false;
    const bool optimizeCuts = road ? road->swapOptimizeCuts(true) : false;
    if (document) {
        // A fixed cut plan for the target, so the result does not depend on how the user last set
        // the optimizer. The whole struct was copied to kept.optimize above, so fields changed
        // here are all covered by the restore.
        OptimizeSettings &o = document->optimizeSettings;
        o.innerToOuter = true;
        o.reduceTravel = true;
        o.reduceDirChanges = false;
        o.optimalEntryPoint = true;
        o.allowReverse = true;
        o.byLayer = -1;
        o.byGroup = -1;
        o.byPriority = 0;
        // From the display unit to the document's unit: with a factor of 0.1, an entry of 0.5 is
        // stored as 5.
        document->materialHeight = float(m_form.sbMatThickness->value()) / state.uiUnits.lengthFactor;
    }
    if (prefs) {
        prefs->cutPriority = false;
        prefs->showLaserPosition = false;
        prefs->simpleMode = false;
    }
    if (h) {
        h->setStartFromMode(2, true);
        // Box to box, so no unit conversion. syncHeightFields() follows at once, and both must
        // precede the press of Start for the job to see the new heights.
        h->setSupportHeightBox(m_form.sbSupportHeight->value());
        h->syncHeightFields();
        h->on_pbStart_clicked();
    }

    // Restoring begins as soon as the Start call returns, without waiting for the machine. This
    // relies on the job having taken its settings by then.
    if (prefs) {
        prefs->cutPriority = kept.cutPriority;
        prefs->showLaserPosition = kept.showLaserPosition;
        prefs->simpleMode = kept.simpleMode;
    }
    // The job may have replaced nothing, but the document is read again in
    // case the window swapped it meanwhile.
    if (document && document == state.document) {
        document->optimizeSettings = kept.optimize;
        document->materialHeight = kept.materialHeight;
    }
    if (h) {
        h->setSupportHeightBox(kept.supportHeight);
        h->syncHeightFields();
    }
    if (road) {
        road->setCutSelected(cutSelected);
    }
    if (h)
        h->setStartFromMode(kept.mode, true);
    if (road)
        road->swapOptimizeCuts(optimizeCuts);
}

void CameraAlignmentWizard::on_pbStop_clicked()
{
    if (CanvasHost *h = host())
        h->on_pbStop_clicked();
}

// ---- head moves ----

void CameraAlignmentWizard::moveHeadToBedPosition(int x, int y)
{
    // Takes a direction per axis, -1, 0 or 1, with x growing to the right and y towards the back,
    // and turns it into a point on the bed. Nothing moves when there is no machine control.
    const AppState &state = appState();
    Point2 p{float(x), float(y)};
    // Turns the direction into the machine's own axes first, so that "back" stays the back on a
    // machine whose y runs the other way.
    if (state.prefs)
        p = state.prefs->toDeviceCoords(p);
    const float w = state.workspace.activeSize.x;
    const float h = state.workspace.activeSize.y;
    if (Core_MachineControl *control = state.machineControl)
        control->SetLaserPosition(Point2(p.x * w / 2.0f + w / 2.0f, p.y * h / 2.0f + h / 2.0f));
}

// The button names give the place, back, middle or front and then left, middle or right; the
// arguments are x first, then y, so the order is reversed.
void CameraAlignmentWizard::on_pbBL_clicked() { moveHeadToBedPosition(-1, 1); }
void CameraAlignmentWizard::on_pbBM_clicked() { moveHeadToBedPosition(0, 1); }
void CameraAlignmentWizard::on_pbBR_clicked() { moveHeadToBedPosition(1, 1); }
void CameraAlignmentWizard::on_pbML_clicked() { moveHeadToBedPosition(-1, 0); }
void CameraAlignmentWizard::on_pbMR_clicked() { moveHeadToBedPosition(1, 0); }
void CameraAlignmentWizard::on_pbFL_clicked() { moveHeadToBedPosition(-1, -1); }
void CameraAlignmentWizard::on_pbFM_clicked() { moveHeadToBedPosition(0, -1); }
void CameraAlignmentWizard::on_pbFR_clicked() { moveHeadToBedPosition(1, -1); }

namespace {

// A move relative to where the head is now, unlike the bed positions above, which are absolute.
// The third distance stays 0, and without machine control the press is ignored.
void jogBy(float dx, float dy)
{
    if (Core_MachineControl *control = appState().machineControl)
        control->jogByDistance(dx, dy, 0.0f);
}

} // namespace

// The arrows move 20 units at a time along a single axis.
void CameraAlignmentWizard::on_pb_YPos_clicked() { jogBy(0.0f, 20.0f); }
void CameraAlignmentWizard::on_pb_XNeg_clicked() { jogBy(-20.0f, 0.0f); }
void CameraAlignmentWizard::on_pb_YNeg_clicked() { jogBy(0.0f, -20.0f); }
void CameraAlignmentWizard::on_pb_XPos_clicked() { jogBy(20.0f, 0.0f); }

// ---- the capture ----

void CameraAlignmentWizard::on_pbCapture_clicked()
{
    // One capture at a time. The flag is cleared at the start of processCapturedImage(), even for
    // an empty picture, so a failed attempt does not lock the button.
    if (capturing)
        return;
    capturing = true;
    // The same protection as in StartPreview(): the frame may arrive after the wizard has closed.
    QPointer<CameraAlignmentWizard> self(this);
    const Cancellable cancel = m_previewCancel;
    // The streamer is kept in a member so that the destructor can stop a capture still under way.
    m_captureStreamer = cameraCap().startStream(
        0, 1, 0.0f,
        [self, cancel](VisionFrame frame) {
            if (cancel.isCancelled() || !self)
                return;
            // A frame without data becomes a null image, which processCapturedImage() treats as a
            // failed capture.
            QImage picture = frame.data ? frame.data->image() : QImage();
            self->processCapturedImage(0, picture);
        },
        [cancel] {});
}

// Reached from the camera's signal and directly from the frame callback in on_pbCapture_clicked().
// It corrects the lens distortion, keeps the result in capturedImage for the marking page and
// opens the way forward.
void CameraAlignmentWizard::processCapturedImage(int requestId, QImage img)
{
    (void)requestId;
    capturing = false;
    qDebug() << "w:" << img.width() << "h:" << img.height();
    // Nothing to mark on an empty picture: the user captures again.
    if (img.isNull()) {
        qDebug() << "empty capture";
        return;
    }
    const AppPrefs *prefs = appState().prefs;
    calibration.UndistortImage(img, &capturedImage, true, prefs && prefs->cameraRotate90);
    // The resolution follows the width of the raw picture, so its nominal physical width stays
    // about the same, 2592 / 5800 or roughly 0.447 m. A picture 1920 pixels wide gives 4296 dots
    // per metre after the fraction is cut off.
    const int dots = int(double(img.width()) / 2592.0 * 5800.0);
    capturedImage.setDotsPerMeterX(dots);
    capturedImage.setDotsPerMeterY(dots);
    // Just a thumbnail, stretched to 400 by 300 whatever the proportions. Page 5 marks on the full
    // capturedImage.
    m_form.lblCapView->setPixmap(QPixmap::fromImage(
        capturedImage.scaled(400, 300, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
    m_form.lblUndistortInstruction->show();
    setNextEnabled(true);
    // On page 4 nobody has to press Next. The step is queued rather than called, so this method
    // and the camera code that called it finish before the page changes. On page 3 the user looks
    // at the picture first.
    if (page() == 4)
        QTimer::singleShot(0, this, &CameraAlignmentWizard::on_pbNext_clicked);
}

void CameraAlignmentWizard::imageSaved(int id, QString filename)
{
    (void)id;
    // The wizard works from the picture in memory, so the copy on disk is deleted as soon as it is
    // reported.
    if (!filename.isEmpty() && QFile::exists(filename))
        QFile::remove(filename);
}

// Parks the head out of the way and then captures. It sleeps on the thread that runs the wizard,
// so the window does not respond during the wait; the limits on attempts and time keep that wait
// bounded.
void CameraAlignmentWizard::AutoFaeliteCapture()
{
    // Noted before the wait so that the request outlives this method: if the preview is not ready
    // at the end, the preview callback or readyForCapture() picks it up.
    capturePending = true;
    Protocol *protocol = m_protocol;
    float x = 0.0f;
    float y = 0.0f;
    bool arrived = false;
    int attempts = 0;
    if (protocol) {
        protocol->sendCommand(kParkCommand, false);
        QThread::msleep(ulong(parkSettleMs));
        // The first reading, taken after the settling time, may already show arrival and skip the
        // loop. The coordinates are compared for exact equality, so a position merely close to the
        // parking point does not count.
        arrived = protocol->positionXY(x, y) && x == kParkX && y == kParkY;
        QElapsedTimer timer;
        timer.start();
        // Far from any position likely to be reported, so that the first reading in the loop is
        // not taken for a head standing still.
        float lastX = -10000.0f;
        float lastY = -10000.0f;
        if (protocol->isConnected()) {
            // The loop ends on arrival, after kParkAttempts fruitless polls, when the time is up
            // or when the connection drops.
            while (!arrived && attempts < kParkAttempts) {
                if (timer.elapsed() >= parkTimeoutMs)
                    break;
                QThread::msleep(ulong(parkPollMs));
                if (protocol->positionXY(x, y)) {
                    arrived = x == kParkX && y == kParkY;
                    qDebug() << "pos:" << x << y << "arrived:" << arrived;
                } else {
                    // Failed reads and an unmoving head share this counter, which is not reset
                    // when the head moves again. A failed read that leaves x and y as they were
                    // counts twice, here and in the comparison below.
                    ++attempts;
                    qDebug() << "getPos failed, attempt" << attempts;
                }
                if (x == lastX && y == lastY) {
                    ++attempts;
                    qDebug() << "position static, attempt" << attempts;
                }
                lastX = x;
                lastY = y;
                if (!protocol->isConnected())
                    break;
            }
        }
    }
    qDebug() << "capturing - attempts:" << attempts << "arrived:" << arrived;
    // Set whether or not the head arrived, so that a lost connection or a timeout still leads to a
    // capture and does not leave the user waiting on page 4.
    headParked = true;
    if (previewReady && capturePending) {
        // Handles what piled up during the sleeps. That may include a readyForCapture() that
        // starts the capture itself; while that one is running, the capturing flag turns the call
        // below into a no-op.
        QCoreApplication::processEvents();
        capturePending = false;
        on_pbCapture_clicked();
    }
}

// Both zoom slots pass a factor to the picture on page 5, the one page where SetupPage() shows
// their buttons. A factor above 1 enlarges and one below 1 shrinks.
void CameraAlignmentWizard::on_pbZoomIn_clicked()
{
    m_form.bmPreview->zoomBy(1.25f);
}

void CameraAlignmentWizard::on_pbZoomOut_clicked()
{
    m_form.bmPreview->zoomBy(0.6666667f);
}
