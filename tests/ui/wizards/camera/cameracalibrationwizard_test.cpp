// The lens calibration from live tag views, driven as a user drives it:
// frames of a generated tag board through a known camera come from a fake
// camera worker, Next, Capture, Discard, Back and Save are clicked, and the
// result is read from the device profile and the fake machines.

#include "ui_cameracalibrationwizard.h"
#include "ui_mainwindow.h"

#include "app/core/appstate.h"
#include "app/core/laserevent.h"
#include "CoreGui/laser/gcode/protocol_orvix.h"
#include "model/document/appprefs.h"
#include "model/document/laserdevice.h"
#include "support/gcodecontrollerrig.h"
#include "support/waitfor.h"
#include "tests/fakes/recordingprotocol.h"
#include "tests/support/alertrecorder.h"
#include "tests/ui/mainwindow/actionskit.h"
#include "tests/fakes/vision/handcamerasource.h"
#include "tests/vision/calibration/calibrationviews.h"
#include "ui/dialogs/dialogfactory.h"
#include "ui/docks/camera/cameracontrolwidget.h"
#include "ui/help/desktopurl.h"
#include "ui/machine/core_machinecontrol.h"
#include "ui/wizards/camera/cameracalibrationwizard.h"
#include "vision/cameracap.h"
#include "vision/calibration/lenssolve.h"

#include <QJsonArray>
#include <QMutex>
#include <QPainter>
#include <QSvgRenderer>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

const cv::Size kViewSize(1280, 720);

// The camera the views are made with (as the lens solve's own tests use).
TestCamera boardCamera()
{
    TestCamera c;
    c.size = kViewSize;
    c.K = (cv::Mat_<double>(3, 3) << 1000, 0, 645, 0, 1005, 355, 0, 0, 1);
    c.D = (cv::Mat_<double>(5, 1) << -0.12, 0.05, 0.001, -0.0005, 0);
    return c;
}

QImage greyImage(const cv::Mat &m)
{
    return QImage(m.data, m.cols, m.rows, int(m.step), QImage::Format_Grayscale8).copy();
}

const ViewRenderer &renderer()
{
    static const ViewRenderer r(boardCamera());
    return r;
}

// The whole board from each of the solve poses.
const std::vector<QImage> &boardViews()
{
    static const std::vector<QImage> views = [] {
        std::vector<QImage> out;
        const TargetPicture board = markerBoardPicture();
        unsigned seed = 1;
        for (const TestPose &pose : calibrationPoses(560))
            out.push_back(greyImage(renderer().render(board, pose, seed++)));
        return out;
    }();
    return views;
}

// The board seen straight on with only its first n tags printed.
QImage partialBoard(int n)
{
    std::vector<int> ids;
    for (int i = 0; i < n; ++i)
        ids.push_back(kMarkerBoardFirstId + i);
    return greyImage(renderer().render(markerBoardPicture(22.0, 4, ids), TestPose{}, 7));
}

// Debug lines, from any thread.
struct LogLines
{
    LogLines()
    {
        QMutexLocker lock(&mutex());
        sink() = &lines;
        previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &m) {
            QMutexLocker lock(&mutex());
            if (sink())
                sink()->append(m);
        });
    }
    ~LogLines()
    {
        qInstallMessageHandler(previous);
        QMutexLocker lock(&mutex());
        sink() = nullptr;
    }
    int count(const QString &text)
    {
        QMutexLocker lock(&mutex());
        int n = 0;
        for (const QString &line : lines)
            n += line.contains(text);
        return n;
    }
    static QMutex &mutex()
    {
        static QMutex m;
        return m;
    }
    static QStringList *&sink()
    {
        static QStringList *s = nullptr;
        return s;
    }
    QStringList lines;
    QtMessageHandler previous = nullptr;
};

// The LaserEvent types sent while it is the receiver, in order.
struct EventLog : QObject
{
    EventLog() : previous(LaserEvent::receiver()) { LaserEvent::setReceiver(this); }
    ~EventLog() override { LaserEvent::setReceiver(previous); }
    bool event(QEvent *e) override
    {
        types << int(e->type()) - QEvent::User + 1000;
        return true;
    }
    QObject *previous;
    QList<int> types;
};

void click(QAbstractButton *button)
{
    ASSERT_TRUE(button->isEnabled()) << button->objectName().toStdString();
    QTest::mouseClick(button, Qt::LeftButton);
}

QList<double> numbers(const LaserDevice &device, const char *key)
{
    QList<double> out;
    for (const QJsonValue &v : device.settings.value(QLatin1String(key)).toArray())
        out.append(v.toDouble());
    return out;
}

// One frame through the camera, waited for until its job completed.
bool deliver(FakeVisionWorker *worker, CameraCalibrationWizard &wizard, const QImage &image)
{
    const qint64 before = wizard.preview.cacheKey();
    emitImage(worker, 0, image);
    return processUntil([&] { return wizard.preview.cacheKey() != before && wizard.tasks.isIdle(); }, kHangMs);
}

void chooseHistory(CameraCalibrationWizard &wizard, const QString &frames)
{
    QComboBox *box = wizard.form()->cbSamples;
    box->setCurrentIndex(box->findText(frames));
}

// A fake camera of the views' size, current in the camera front end.
class CameraCalibrationWizardTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_device = appState().device;
        m_protocol = appState().protocol;
        appState().device = &device;
        appState().protocol = nullptr;
        source = new HandSource; // owned by the front end's registry
        cameraCap().sourceList.addSource(source);
        worker = source->add("cam0", "Cam 0");
        worker->modes.add(0, QSize(kViewSize.width, kViewSize.height), "NV12", 30, false);
        ASSERT_TRUE(cameraCap().SelectCamera(source->devices[0]));
        settle();
    }
    void TearDown() override
    {
        cameraCap().closeCamera();
        cameraCap().sourceList.clear();
        appState().device = m_device;
        appState().protocol = m_protocol;
    }
    static void settle()
    {
        for (int i = 0; i < 8; ++i)
            QCoreApplication::processEvents();
    }
    bool deliver(CameraCalibrationWizard &wizard, const QImage &image) { return ::deliver(worker, wizard, image); }
    // Next on the first page, with the stream started.
    void begin(CameraCalibrationWizard &wizard)
    {
        wizard.show();
        click(wizard.form()->pbNext);
        ASSERT_EQ(wizard.page, 1);
        ASSERT_TRUE(wizard.stream);
    }
    LaserDevice device;
    HandSource *source = nullptr;
    FakeVisionWorker *worker = nullptr;

private:
    LaserDevice *m_device = nullptr;
    Protocol *m_protocol = nullptr;
};

} // namespace

TEST_F(CameraCalibrationWizardTest, OpensOnTheSetUpPageWithItsForm)
{
    CameraCalibrationWizard wizard(nullptr, &device, "cam0");
    Ui::CameraCalibrationWizard &ui = *wizard.form();
    EXPECT_EQ(wizard.windowTitle(), "Camera Calibration Wizard");
    EXPECT_EQ(wizard.size(), QSize(1100, 750));
    EXPECT_EQ(wizard.cameraId(), "cam0");
    QStringList items;
    for (int i = 0; i < ui.cbSamples->count(); ++i)
        items << ui.cbSamples->itemText(i);
    EXPECT_EQ(items, (QStringList{"32", "24", "16", "12", "8", "6", "4", "3", "2", "1"}));
    EXPECT_EQ(ui.cbSamples->currentIndex(), 4);
    EXPECT_EQ(wizard.markers->depth(), 8);
    EXPECT_DOUBLE_EQ(ui.sbDistance->minimum(), 0);
    EXPECT_DOUBLE_EQ(ui.sbDistance->maximum(), 100);
    EXPECT_DOUBLE_EQ(ui.sbDistance->singleStep(), 1);
    EXPECT_DOUBLE_EQ(ui.sbDistance->value(), 10);
    EXPECT_DOUBLE_EQ(ui.sbZDistance->maximum(), 10);
    EXPECT_DOUBLE_EQ(ui.sbZDistance->value(), 1);
    EXPECT_EQ(ui.lbDistUnits->text(), "mm");
    EXPECT_EQ(ui.swPages->currentIndex(), 0);
    EXPECT_FALSE(ui.pbBack->isEnabled());
    EXPECT_TRUE(ui.pbNext->isEnabled());
    EXPECT_FALSE(ui.pbCapture->isEnabled());
    EXPECT_FALSE(ui.pbDiscard->isEnabled());
    EXPECT_FALSE(ui.lblLabsIcon->pixmap().isNull());
    for (QLabel *step : {ui.lbStep1, ui.lbStep2, ui.lbStep3})
        EXPECT_FALSE(step->pixmap().isNull()) << step->objectName().toStdString();
    EXPECT_TRUE(ui.label_12->text().contains("Click here to download the calibration pattern"));
    EXPECT_FALSE(wizard.stream);

    // The link opens a printable board, which reads back as the 54 tags
    // the wizard tracks, row by row at its pitch.
    QList<QUrl> opened;
    setDesktopUrlOpener([&](const QUrl &url) {
        opened << url;
        return true;
    });
    emit ui.label_12->linkActivated(QStringLiteral("target"));
    setDesktopUrlOpener({});
    ASSERT_EQ(opened.size(), 1);
    ASSERT_TRUE(opened[0].isLocalFile());
    QSvgRenderer svg(opened[0].toLocalFile());
    ASSERT_TRUE(svg.isValid());
    QImage printed(svg.viewBoxF().size().toSize() * 4, QImage::Format_Grayscale8); // 4 px per mm
    printed.fill(Qt::white);
    {
        QPainter painter(&printed);
        svg.render(&painter);
    }
    cv::Mat page(printed.height(), printed.width(), CV_8UC1, printed.bits(), size_t(printed.bytesPerLine()));
    std::vector<std::vector<cv::Point2f>> corners;
    std::vector<int> ids;
    detectTargetTags(page, corners, ids);
    ASSERT_EQ(ids.size(), 54u);
    const TargetLayout layout = targetLayout(FrameProcessingJob{});
    const int first = int(std::min_element(ids.begin(), ids.end()) - ids.begin());
    for (size_t i = 0; i < ids.size(); ++i) {
        ASSERT_TRUE(layout.count(ids[i])) << ids[i];
        // Each tag's first corner lies at its layout place from the first tag's, 4 px per mm.
        const cv::Point3f at = layout.at(ids[i]) - layout.at(ids[size_t(first)]);
        EXPECT_NEAR(corners[i][0].x - corners[size_t(first)][0].x, at.x * 4, 2.0) << ids[i];
        EXPECT_NEAR(corners[i][0].y - corners[size_t(first)][0].y, at.y * 4, 2.0) << ids[i];
    }

    // Each show reads the device's lens afresh, without its samples.
    device.setSettingNumberList("cameraMatrix", {900, 0, 0, 0, 905, 0, 640, 360, 1});
    device.setSettingNumberList("distortionMatrix", {0.1, 0, 0, 0, 0});
    wizard.show();
    ASSERT_TRUE(wizard.deviceModel);
    EXPECT_TRUE(wizard.deviceModel->lensValid);
    EXPECT_DOUBLE_EQ(wizard.deviceModel->cameraMatrix.at<double>(0, 0), 900);
}

// Capture follows the tags matched in the history; the sample count drives
// the texts, Discard and Next; Back stops the stream.
TEST_F(CameraCalibrationWizardTest, CaptureNeedsThirteenTagsAndTheSamplesLeadTheTexts)
{
    LogLines log;
    CameraCalibrationWizard wizard(nullptr, &device, "cam0");
    Ui::CameraCalibrationWizard &ui = *wizard.form();
    begin(wizard);
    EXPECT_EQ(ui.swPages->currentIndex(), 1);
    EXPECT_EQ(ui.swTagProperties->currentIndex(), 1);
    EXPECT_FALSE(ui.pbNext->isEnabled());
    EXPECT_EQ(ui.lblInstructions->text(), "Capture a series of samples. Try to keep the same tags in view but in a "
                                          "range of positions and orientations.");

    ASSERT_TRUE(deliver(wizard, partialBoard(12)));
    EXPECT_TRUE(ui.lbStatus->text().startsWith("found 12 calibration tags in ")) << ui.lbStatus->text().toStdString();
    EXPECT_TRUE(ui.lbStatus->text().endsWith("ms"));
    EXPECT_FALSE(ui.pbCapture->isEnabled());
    EXPECT_TRUE(ui.bmPreview->hasImage());
    EXPECT_EQ(ui.bmPreview->markerPoints, QList<QPointF>{QPointF(640, -360)});
    ASSERT_TRUE(deliver(wizard, partialBoard(13)));
    EXPECT_TRUE(ui.lbStatus->text().startsWith("found 13 calibration tags in "));
    EXPECT_TRUE(ui.pbCapture->isEnabled());
    EXPECT_EQ(wizard.frameWidth, 1280.0f);
    EXPECT_EQ(wizard.frameHeight, 720.0f);

    // Discarding the only sample takes Discard and Next away again.
    click(ui.pbCapture);
    EXPECT_EQ(wizard.sampleCount, 1);
    EXPECT_TRUE(ui.pbDiscard->isEnabled());
    EXPECT_TRUE(ui.pbNext->isEnabled());
    EXPECT_EQ(ui.lblInstructions->text(), "1 samples captured. Try to capture more. Press Next when done.");
    EXPECT_EQ(wizard.samples->imagePoints.size(), 4u);
    click(ui.pbDiscard);
    EXPECT_EQ(wizard.sampleCount, 0);
    EXPECT_TRUE(wizard.samples->imagePoints.empty());
    EXPECT_FALSE(ui.pbDiscard->isEnabled());
    EXPECT_FALSE(ui.pbNext->isEnabled());

    for (int n = 1; n <= 9; ++n)
        click(ui.pbCapture);
    EXPECT_EQ(ui.lblInstructions->text(), "9 samples captured. You have enough, but can continue collecting more for "
                                          "increased accuracy. Press Next when done.");
    click(ui.pbDiscard);
    EXPECT_EQ(ui.lblInstructions->text(), "8 samples captured. Try to capture more. Press Next when done.");

    // Back from the capture page: the stream stops and the camera's state is logged.
    click(ui.pbBack);
    EXPECT_EQ(wizard.page, 0);
    EXPECT_FALSE(wizard.stream);
    EXPECT_TRUE(wizard.cancel.isCancelled());
    EXPECT_EQ(log.count("Camera Diagnostics:"), 1);
    EXPECT_EQ(ui.swPages->currentIndex(), 0);
    EXPECT_EQ(log.count("CAMERA_CALIBRATION: start"), 1);
}

TEST(CameraCalibrationWizardModels, TheLowestErrorIsPreselectedAndZeroIsNoResult)
{
    struct Case
    {
        float standard, extended, fisheye;
        int index;
    };
    const Case cases[] = {
        {0.8f, 0.5f, 0.6f, 1},  {0.0f, 1200.0f, 900.0f, 2}, {0.0f, 0.0f, 0.0f, 0}, {0.4f, 0.5f, 0.6f, 0},
        {0.8f, 0.0f, 0.6f, 2},  {1200.0f, 0.0f, 0.0f, 0},   {0.5f, 0.5f, 0.5f, 0}, {0.8f, 0.5f, 0.4f, 2},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CameraCalibrationWizard::preselectedModel(c.standard, c.extended, c.fisheye), c.index)
            << c.standard << " " << c.extended << " " << c.fisheye;
}

// The whole road on generated views: nine captures, three models from them,
// the preselected one found near the known camera, the undistorted view,
// the device's own model, and Save on an Orvix writing it to the board too.
TEST_F(CameraCalibrationWizardTest, GeneratedViewsGiveTheKnownLensSavedOnTheDeviceAndTheOrvix)
{
    struct OrvixRig : gcodetest::ControllerRig<Protocol_GRBL_Orvix>
    {
        OrvixRig() : ControllerRig() {}
    } rig;
    ASSERT_TRUE(rig.start());
    appState().protocol = rig.protocol.get();
    appState().device = &rig.device;
    EventLog events;
    LogLines log;

    CameraCalibrationWizard wizard(nullptr, &rig.device, "cam0");
    Ui::CameraCalibrationWizard &ui = *wizard.form();
    // One frame of history per capture: each view stands alone.
    chooseHistory(wizard, "1");
    EXPECT_EQ(wizard.markers->depth(), 1);
    begin(wizard);
    for (const QImage &view : boardViews()) {
        ASSERT_TRUE(deliver(wizard, view));
        ASSERT_TRUE(ui.pbCapture->isEnabled()) << ui.lbStatus->text().toStdString();
        click(ui.pbCapture);
    }
    ASSERT_EQ(wizard.sampleCount, int(boardViews().size()));

    click(ui.pbNext);
    ASSERT_EQ(wizard.page, 2);
    EXPECT_EQ(ui.swTagProperties->currentIndex(), 2);
    EXPECT_EQ(ui.lblInstructions->text(), "Choose the camera model which seems least distorted, especially around "
                                          "the corners. If you are unsure, the lower error is often correct.");
    ASSERT_EQ(ui.cbCameraModel->count(), 4);
    const QStringList texts{"Standard Camera", "Extended Camera", "Fisheye Camera", "Original Calibration"};
    const QStringList data{"standard", "extended", "fisheye", "device"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(ui.cbCameraModel->itemText(i), texts[i]);
        EXPECT_EQ(ui.cbCameraModel->itemData(i).toString(), data[i]);
    }
    for (const char *kind : {"standard", "extended", "fisheye"})
        EXPECT_EQ(log.count(QStringLiteral("CAMERA_CALIBRATION: %1 calibration in").arg(kind)), 1) << kind;
    ASSERT_TRUE(wizard.standardModel && wizard.extendedModel && wizard.fisheyeModel);
    EXPECT_FALSE(wizard.standardModel->cameraIsFisheye);
    EXPECT_TRUE(wizard.fisheyeModel->cameraIsFisheye);
    EXPECT_EQ(wizard.standardModel->solverFlags, 0x20000);
    EXPECT_EQ(wizard.extendedModel->solverFlags, 0x6C000);
    // Each model is its own copy of the samples.
    EXPECT_EQ(wizard.standardModel->imagePoints.size(), wizard.samples->imagePoints.size());
    EXPECT_EQ(wizard.samples->cameraSizeX, 1280);
    EXPECT_EQ(wizard.samples->cameraSizeY, 720);

    const int chosen = CameraCalibrationWizard::preselectedModel(wizard.standardModel->avgReprojectionError,
                                                                 wizard.extendedModel->avgReprojectionError,
                                                                 wizard.fisheyeModel->avgReprojectionError);
    EXPECT_EQ(ui.cbCameraModel->currentIndex(), chosen);
    ASSERT_TRUE(wizard.currentModel);
    const CameraCalibration &model = *wizard.currentModel;
    ASSERT_TRUE(model.lensValid);
    EXPECT_EQ(ui.lbErrorValue->text(), QString::number(double(model.avgReprojectionError), 'g', 6));
    // The standard model meets the lens solve's own tolerance on all four
    // intrinsics. The chosen one has the lowest error; when that is the
    // extended model, its tilted sensor trades the principal point against
    // the tilt, so only its focal lengths are held to it.
    const cv::Mat K = boardCamera().K;
    for (const auto &[r, c] : {std::pair{0, 0}, {1, 1}, {0, 2}, {1, 2}})
        EXPECT_NEAR(wizard.standardModel->cameraMatrix.at<double>(r, c), K.at<double>(r, c), 0.01 * K.at<double>(r, c))
            << r << c;
    for (int i : {0, 1})
        EXPECT_NEAR(model.cameraMatrix.at<double>(i, i), K.at<double>(i, i), 0.01 * K.at<double>(i, i)) << i;
    EXPECT_LE(model.avgReprojectionError, wizard.standardModel->avgReprojectionError);
    EXPECT_LT(model.avgReprojectionError, 0.5f); // about the views' noise

    // The device has no lens yet: its item shows no error.
    ui.cbCameraModel->setCurrentIndex(3);
    EXPECT_EQ(wizard.currentModel, wizard.deviceModel);
    EXPECT_EQ(ui.lbErrorValue->text(), "-");
    ui.cbCameraModel->setCurrentIndex(chosen);

    // The model page shows the picture undistorted with the chosen model.
    ASSERT_TRUE(deliver(wizard, boardViews()[0]));
    EXPECT_TRUE(ui.lbStatus->text().isEmpty());
    EXPECT_FALSE(ui.pbCapture->isEnabled());
    cv::Mat expected;
    cv::Mat view(kViewSize, CV_8UC1);
    std::memcpy(view.data, boardViews()[0].constBits(), view.total()); // rows are 1280 bytes, unpadded
    wizard.currentModel->UndistortImage(view, expected);
    const QImage shown = wizard.preview.convertToFormat(QImage::Format_Grayscale8);
    ASSERT_EQ(shown.size(), QSize(1280, 720));
    EXPECT_EQ(shown.pixelColor(200, 100).red(), expected.at<uchar>(100, 200));
    EXPECT_EQ(shown.pixelColor(1100, 650).red(), expected.at<uchar>(650, 1100));

    click(ui.pbNext);
    ASSERT_EQ(wizard.page, 3);
    EXPECT_EQ(ui.pbNext->text(), "Save");
    EXPECT_EQ(ui.lblInstructions->text(), "Calibration complete. Check the view and then Save if acceptable.");
    click(ui.pbNext);
    EXPECT_EQ(wizard.result(), int(QDialog::Accepted));
    EXPECT_EQ(events.types, (QList<int>{1003, 1034}));
    const QList<double> stored = numbers(rig.device, "cameraMatrix");
    ASSERT_EQ(stored.size(), 9);
    EXPECT_DOUBLE_EQ(stored[0], model.cameraMatrix.at<double>(0, 0));
    EXPECT_DOUBLE_EQ(stored[6], model.cameraMatrix.at<double>(0, 2));
    EXPECT_EQ(rig.device.settings.value("cameraSizeX").toInt(), 1280);
    EXPECT_EQ(rig.device.settings.value("cameraIsFisheye").toBool(), model.cameraIsFisheye);
    EXPECT_EQ(numbers(rig.device, "distortionMatrix").size(), int(model.distortionMatrix.total()));
    // The board gets the same numbers: fx first.
    ASSERT_TRUE(pollUntil([&] {
        const QList<QByteArray> lines = rig.controller.lines();
        return !lines.isEmpty() && lines.last().startsWith("SetCameraValue:");
    }, kHangMs));
    EXPECT_TRUE(rig.controller.lines().last().startsWith(
        "SetCameraValue:" + QByteArray::number(model.cameraMatrix.at<double>(0, 0), 'f', 10) + ","));
    ASSERT_TRUE(rig.idle());
    appState().protocol = nullptr;
}

// Save on other machines writes the device alone; an impostor that only
// calls itself "Orvix" is asked nothing.
TEST_F(CameraCalibrationWizardTest, SaveElsewhereWritesOnlyTheDevice)
{
    device.setSettingNumberList("cameraMatrix", {900, 0, 0, 0, 905, 0, 640, 360, 1});
    device.setSettingNumberList("distortionMatrix", {0.1, 0.01, 0, 0, 0});
    for (const char *name : {"Recording", "Orvix", "Faelite Pro"}) {
        RecordingProtocol machine{QString::fromLatin1(name)};
        appState().protocol = &machine;
        EventLog events;
        CameraCalibrationWizard wizard(nullptr, &device, "cam0");
        Ui::CameraCalibrationWizard &ui = *wizard.form();
        begin(wizard);
        ASSERT_TRUE(deliver(wizard, boardViews()[0]));
        click(ui.pbCapture);
        click(ui.pbNext);
        // The device's own lens, chosen and saved back unchanged.
        ui.cbCameraModel->setCurrentIndex(3);
        click(ui.pbNext);
        machine.take();
        click(ui.pbNext);
        EXPECT_EQ(wizard.result(), int(QDialog::Accepted)) << name;
        EXPECT_TRUE(machine.take().isEmpty()) << name;
        EXPECT_EQ(events.types, (QList<int>{1003, 1034})) << name;
        EXPECT_EQ(numbers(device, "cameraMatrix"), (QList<double>{900, 0, 0, 0, 905, 0, 640, 360, 1})) << name;
        EXPECT_EQ(device.settings.value("cameraIsFisheye").toBool(), false);
    }
    appState().protocol = nullptr;
}

// The solve lets the dialog's events through between its models: a second
// Next pressed meanwhile finds the buttons off, the models are built once
// and the model choice is the page that follows.
TEST_F(CameraCalibrationWizardTest, ASecondNextDuringTheSolveIsNotTaken)
{
    CameraCalibrationWizard wizard(nullptr, &device, "cam0");
    Ui::CameraCalibrationWizard &ui = *wizard.form();
    begin(wizard);
    ASSERT_TRUE(deliver(wizard, boardViews()[0]));
    click(ui.pbCapture);
    bool nextOn = true;
    bool backOn = true;
    QObject during;
    QTimer::singleShot(0, &during, [&] {
        nextOn = ui.pbNext->isEnabled();
        backOn = ui.pbBack->isEnabled();
        QTest::mouseClick(ui.pbNext, Qt::LeftButton);
    });
    QTest::mouseClick(ui.pbNext, Qt::LeftButton);
    EXPECT_FALSE(nextOn);
    EXPECT_FALSE(backOn);
    EXPECT_EQ(wizard.page, 2);
    EXPECT_EQ(ui.pbNext->text(), "Next");
    EXPECT_TRUE(ui.pbNext->isEnabled());
    EXPECT_TRUE(ui.pbBack->isEnabled());
    // Three models and the original calibration, each once.
    EXPECT_EQ(ui.cbCameraModel->count(), 4);
}

// A completion arriving once the wizard is gone only says so.
TEST_F(CameraCalibrationWizardTest, AFrameCompletingAfterTheWizardWentOnlyLogs)
{
    LogLines log;
    auto wizard = std::make_unique<CameraCalibrationWizard>(nullptr, &device, "cam0");
    begin(*wizard);
    emitImage(worker, 0, boardViews()[1]);
    ASSERT_TRUE(processUntil([&] { return !wizard->tasks.isIdle(); }, kHangMs));
    wizard.reset();
    settle();
    EXPECT_EQ(log.count("CAMERA_CALIBRATION: processCapturedFrame cancelled, !dialog_exists"), 1);
    EXPECT_EQ(log.count("CAMERA_CALIBRATION: end"), 1);
}

// The jog buttons move by the wizard's own distances, in the display units,
// and leave the tool settings' jog distances as they were.
TEST_F(CameraCalibrationWizardTest, JogsUseTheWizardsDistancesAndRestoreTheToolSettings)
{
    RecordingProtocol machine;
    machine.device = &device;
    device.width = 300;
    device.height = 200;
    appState().protocol = &machine;
    Core_MachineControl control;
    Core_MachineControl *const controlBefore = appState().machineControl;
    appState().machineControl = &control;
    ToolSettings &tools = appState().toolModel.settings();
    tools.setJogDistance(2.5f, nullptr);
    tools.setJogZDistance(0.5f, nullptr);
    AppPrefs prefs;
    AppPrefs *const prefsBefore = appState().prefs;
    appState().prefs = &prefs;
    ToolState &state = appState().toolModel.state();
    state.setWorkOffset(ToolPosition(0, 0, 0, 0), nullptr);
    state.setPosition(ToolPosition(100, 100, 0, 0), Machine, nullptr);
    state.setPosition(ToolPosition(100, 100, 0, 0), Work, nullptr);

    for (int mode : {0, 2}) {
        appState().uiUnits.setMode(mode);
        CameraCalibrationWizard wizard(nullptr, &device, "cam0");
        Ui::CameraCalibrationWizard &ui = *wizard.form();
        // 5 mm, or half an inch.
        ui.sbDistance->setValue(mode == 0 ? 5.0 : 0.5);
        ui.sbZDistance->setValue(mode == 0 ? 2.0 : 0.1);
        const QString d = mode == 0 ? "5" : "12.7", z = mode == 0 ? "2" : "2.54";
        machine.take();
        click(ui.pbRight);
        click(ui.pbLeft);
        click(ui.pbYRear);
        click(ui.pbYFront);
        const QStringList jogs = machine.take().filter("JogXY(");
        ASSERT_EQ(jogs.size(), 4) << mode;
        EXPECT_TRUE(jogs[0].startsWith("JogXY(" + d + ", 0,")) << jogs[0].toStdString();
        EXPECT_TRUE(jogs[1].startsWith("JogXY(-" + d + ", 0,")) << jogs[1].toStdString();
        EXPECT_TRUE(jogs[2].startsWith("JogXY(0, " + d + ",")) << jogs[2].toStdString();
        EXPECT_TRUE(jogs[3].startsWith("JogXY(0, -" + d + ",")) << jogs[3].toStdString();
        EXPECT_FLOAT_EQ(tools.jogDistance(), 2.5f);
        click(ui.pbJogZPos);
        click(ui.pbJogZNeg);
        const QStringList zJogs = machine.take().filter("JogZ(");
        ASSERT_EQ(zJogs.size(), 2) << mode;
        EXPECT_TRUE(zJogs[0].startsWith("JogZ(" + z + ",")) << zJogs[0].toStdString();
        EXPECT_TRUE(zJogs[1].startsWith("JogZ(-" + z + ",")) << zJogs[1].toStdString();
        EXPECT_FLOAT_EQ(tools.jogZDistance(), 0.5f);
    }
    appState().uiUnits.setMode(0);
    appState().machineControl = controlBefore;
    appState().prefs = prefsBefore;
    appState().protocol = nullptr;
}

// Setup > Calibrate Camera Lens with Tag Tracking on the real window: without
// a camera only the warning; with one chosen in the dock the real wizard,
// whose Save leaves its model on the device and tells the window.
TEST(CameraCalibrationWizardWindow, TheSetupMenuRunsTheWizardAndSaveStoresTheLens)
{
    AlertRecorder boxes;
    ScriptedDialogs dialogs;
    LaserDevice device;
    device.width = 300;
    device.height = 200;
    RecordingProtocol protocol;
    protocol.device = &device;
    ActionsFixture fixture;
    MainWindow &window = fixture.window;
    Ui::MainWindow &ui = *window.ui;
    appState().device = &device;
    appState().protocol = &protocol;
    window.applySimpleMode(false);
    ASSERT_TRUE(ui.actionCamera_Calibrate_Lens->isEnabled());

    ui.actionCamera_Calibrate_Lens->trigger();
    EXPECT_EQ(boxes.titles, QStringList{"Choose Camera First"});
    EXPECT_TRUE(dialogs.made().isEmpty());

    auto *cameras = new HandSource; // the window's teardown frees the registry's sources
    cameraCap().sourceList.addSource(cameras);
    FakeVisionWorker *worker = cameras->add("cam0", "Cam 0");
    worker->modes.add(0, QSize(kViewSize.width, kViewSize.height), "NV12", 30, false);
    window.cameraDock()->selectCameraById("cam0");
    // Chosen, and running with its modes known.
    ASSERT_TRUE(processUntil([&] {
        int w = 0, h = 0;
        return window.cameraDock()->cameraAvailable() && cameraCap().CurrentResolution(&w, &h);
    }, kHangMs));

    struct WindowEvents : QObject
    {
        bool eventFilter(QObject *, QEvent *e) override
        {
            const int type = int(e->type()) - QEvent::User + 1000;
            if (type == 1003 || type == 1034)
                types << type;
            return false;
        }
        QList<int> types;
    } events;
    window.installEventFilter(&events);

    QList<double> saved;
    dialogs.answer("CameraCalibrationWizard", [&](QDialog &d) {
        auto *wizard = qobject_cast<CameraCalibrationWizard *>(&d);
        EXPECT_NE(wizard, nullptr);
        if (!wizard)
            return int(QDialog::Rejected);
        EXPECT_EQ(wizard->device, &device);
        EXPECT_EQ(wizard->cameraId(), "cam0");
        Ui::CameraCalibrationWizard &form = *wizard->form();
        wizard->show();
        chooseHistory(*wizard, "1");
        QTest::mouseClick(form.pbNext, Qt::LeftButton);
        for (size_t i = 0; i < 4; ++i) {
            EXPECT_TRUE(deliver(worker, *wizard, boardViews()[i]));
            EXPECT_TRUE(form.pbCapture->isEnabled()) << i;
            QTest::mouseClick(form.pbCapture, Qt::LeftButton);
        }
        QTest::mouseClick(form.pbNext, Qt::LeftButton); // the three models
        EXPECT_TRUE(wizard->currentModel && wizard->currentModel->lensValid);
        if (wizard->currentModel)
            for (int c = 0; c < 3; ++c)
                for (int r = 0; r < 3; ++r)
                    saved << wizard->currentModel->cameraMatrix.at<double>(r, c);
        QTest::mouseClick(form.pbNext, Qt::LeftButton);
        QTest::mouseClick(form.pbNext, Qt::LeftButton); // Save
        return wizard->result();
    });
    ui.actionCamera_Calibrate_Lens->trigger();
    EXPECT_EQ(dialogs.run(), QList<QByteArray>{"CameraCalibrationWizard"});
    ASSERT_EQ(saved.size(), 9);
    EXPECT_EQ(numbers(device, "cameraMatrix"), saved);
    EXPECT_EQ(device.settings.value("cameraSizeX").toInt(), 1280);
    EXPECT_EQ(events.types, (QList<int>{1003, 1034}));
    EXPECT_EQ(boxes.titles.size(), 1);
    window.removeEventFilter(&events);
    appState().protocol = nullptr;
    appState().device = nullptr;
}
