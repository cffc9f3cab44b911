// The lens calibration wizard driven as a user drives it, on a camera of
// hand-made frames: views of the marker board through a known camera, the
// captures judged and committed step by step, the presets filtered by the
// camera's size and the device's calibration, and the result stored on the
// device and on the machines that keep one.

#include "ui_lenscalibrationwizard.h"
#include "ui_mainwindow.h"

#include "ui/wizards/camera/lenscalibrationwizard.h"

#include "CoreGui/laser/faelite/protocol_faelite.h"
#include "CoreGui/laser/gcode/protocol_orvix.h"
#include "app/core/appstate.h"
#include "model/document/appprefs.h"
#include "model/document/laserdevice.h"
#include "tests/CoreGui/laser/faelite/faelitecardrig.h"
#include "tests/app/core/eventrecorder.h"
#include "tests/fakes/recordingprotocol.h"
#include "tests/fakes/vision/handcamerasource.h"
#include "tests/ui/mainwindow/windowfixture.h"
#include "ui/dialogs/dialogfactory.h"
#include "ui/docks/camera/cameracontrolwidget.h"
#include "ui/wizards/camera/cameraalignmentwizard.h"
#include "tests/support/waitfor.h"
#include "ui/help/desktopurl.h"
#include "tests/vision/calibration/calibrationviews.h"
#include "vision/cameracap.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QTest>

#include <opencv2/imgproc.hpp>

#include <gtest/gtest.h>

#include <memory>

namespace {

QImage greyImage(const cv::Mat &m)
{
    return QImage(m.data, m.cols, m.rows, int(m.step), QImage::Format_Grayscale8).copy();
}

TestCamera knownCamera()
{
    TestCamera c;
    c.size = cv::Size(1280, 720);
    c.K = (cv::Mat_<double>(3, 3) << 1000, 0, 645, 0, 1005, 355, 0, 0, 1);
    c.D = (cv::Mat_<double>(5, 1) << -0.12, 0.05, 0.001, -0.0005, 0);
    return c;
}

// Nine views of the board: the solve tests' poses and two more.
std::vector<QImage> boardViews()
{
    const ViewRenderer renderer(knownCamera());
    const TargetPicture target = markerBoardPicture();
    std::vector<TestPose> poses = calibrationPoses(560);
    poses.push_back({12, -18, 4, -10, 10, 530});
    poses.push_back({-12, 18, -4, 10, -10, 590});
    std::vector<QImage> views;
    unsigned seed = 1;
    for (const TestPose &pose : poses)
        views.push_back(greyImage(renderer.render(target, pose, seed++)));
    return views;
}

// The board with its cells shuffled, flat in the frame: every tag is found
// but no camera sees them where they are.
QImage shuffledBoard()
{
    const TargetPicture target = markerBoardPicture();
    const cv::Mat board = target.image;
    cv::Mat shuffled = board.clone();
    const int cell = int(30 * target.pxPerMm);
    const int origin = int((target.marginMm - 4) * target.pxPerMm);
    for (int r = 0; r < 9; ++r)
        for (int c = 0; c < 6; ++c) {
            const int from = (r * 6 + c) * 23 % 54; // a permutation of the 54 cells
            const cv::Rect dst(origin + c * cell, origin + r * cell, cell, cell);
            const cv::Rect src(origin + (from % 6) * cell, origin + (from / 6) * cell, cell, cell);
            board(src).copyTo(shuffled(dst));
        }
    cv::Mat small;
    cv::resize(shuffled, small, cv::Size(), 0.5, 0.5, cv::INTER_AREA);
    cv::Mat frame(720, 1280, CV_8UC1, cv::Scalar(255));
    small.copyTo(frame(cv::Rect(300, 20, small.cols, small.rows)));
    return greyImage(frame);
}

constexpr int kWaitMs = kHangMs;

class LensWizard : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_device = appState().device;
        m_prefs = appState().prefs;
        m_protocol = appState().protocol;
        appState().device = &device;
        appState().prefs = &prefs;
        appState().protocol = nullptr;
        prefs.cameraPreviewFps = 0;
        source = new HandSource;
        cameraCap().sourceList.addSource(source);
        LensCalibrationWizard::setCameraPresets({});
    }
    void TearDown() override
    {
        wizard.reset();
        cameraCap().closeCamera();
        cameraCap().sourceList.clear();
        LensCalibrationWizard::setCameraPresets(
            LensCalibrationWizard::readPresetList(QString::fromLatin1(LensCalibrationWizard::kPresetListResource)));
        appState().device = m_device;
        appState().prefs = m_prefs;
        appState().protocol = m_protocol;
    }

    // A camera of that frame size, selected and running.
    void useCamera(QSize size)
    {
        worker = source->add(QStringLiteral("cam0"), QStringLiteral("Cam 0"));
        worker->modes.add(0, size, "NV12", 30, false);
        source->refresh();
        ASSERT_TRUE(cameraCap().SelectCamera(source->devices.last()));
        settle();
    }
    static void settle()
    {
        for (int i = 0; i < 8; ++i)
            QCoreApplication::processEvents();
    }
    // The wizard shown on the protocol given, its preview running.
    void open(Protocol *protocol = nullptr, LaserDevice *on = nullptr)
    {
        wizard = std::make_unique<LensCalibrationWizard>(nullptr, QStringLiteral("cam0"), on ? on : &device, protocol);
        wizard->show();
        settle();
    }
    Ui::LensCalibrationWizard &form() { return *wizard->form(); }
    QStringList presetLabels()
    {
        QStringList out;
        for (int i = 0; i < form().cbCameraPreset->count(); ++i)
            out << form().cbCameraPreset->itemText(i);
        return out;
    }
    void choosePreset(const QString &label)
    {
        const int at = form().cbCameraPreset->findText(label);
        ASSERT_GE(at, 0) << label.toStdString();
        form().cbCameraPreset->setCurrentIndex(at);
    }
    // Capture clicked, the camera's next frame showing image; the status text.
    QString capture(const QImage &image)
    {
        form().lblCaptureStatus->clear();
        QTest::mouseClick(form().pbCapture, Qt::LeftButton);
        EXPECT_EQ(form().pbCapture->text(), "Capturing image...");
        EXPECT_TRUE(processUntil([&] { return worker->framesOut == 0; }, kWaitMs));
        emitImage(worker, 0, image);
        EXPECT_TRUE(processUntil([&] { return !form().lblCaptureStatus->text().isEmpty(); }, kWaitMs));
        settle();
        return form().lblCaptureStatus->text();
    }
    void click(QPushButton *button)
    {
        QTest::mouseClick(button, Qt::LeftButton);
        settle();
    }

    LaserDevice device;
    AppPrefs prefs;
    HandSource *source = nullptr; // owned by the front end's registry
    FakeVisionWorker *worker = nullptr;
    std::unique_ptr<LensCalibrationWizard> wizard;

private:
    LaserDevice *m_device = nullptr;
    AppPrefs *m_prefs = nullptr;
    Protocol *m_protocol = nullptr;
};

QImage pixmapImage(const QLabel *label)
{
    return label->pixmap().toImage().convertToFormat(QImage::Format_RGB32);
}

} // namespace

TEST_F(LensWizard, FormAsTheUserFindsIt)
{
    useCamera(QSize(1280, 720));
    open();
    EXPECT_EQ(wizard->windowTitle(), "Lens Calibration Wizard");
    EXPECT_EQ(wizard->size(), QSize(921, 524));
    EXPECT_FALSE(wizard->windowFlags().testFlag(Qt::WindowContextHelpButtonHint));
    EXPECT_EQ(form().stackedWidget->currentIndex(), 0);
    EXPECT_EQ(form().cbCalibrationPattern->currentText(), "AprilTags 6x9");
    EXPECT_EQ(form().cbCalibrationPattern->currentIndex(), 1);
    EXPECT_TRUE(form().rbFisheyeLens->isChecked());
    EXPECT_TRUE(form().cbHoneycombCheck->isChecked());
    EXPECT_TRUE(form().pbNext->isEnabled());
    EXPECT_FALSE(form().pbBack->isEnabled());
    EXPECT_FALSE(form().lblCaptureAngle->isVisible());
    // Without camera rows only the two codes that always apply.
    EXPECT_EQ(presetLabels(), QStringList({"(None - do full calibration)", "(None - precalibrated camera)"}));
    // The preview runs in the picture page.
    emitImage(worker, 0, QImage(1280, 720, QImage::Format_Grayscale8));
    EXPECT_TRUE(processUntil([&] { return !form().lblImage->pixmap().isNull(); }, kWaitMs));
    EXPECT_EQ(form().swPreview->currentIndex(), 1);
}

// Nine captures of generated views, one of them refused after a good one
// left Next enabled: the refused view never reaches the stored lens, which
// is the camera the views were made with.
TEST_F(LensWizard, NineCapturesStoreTheKnownLensAndNeverARefusedView)
{
    const std::vector<QImage> views = boardViews();
    ASSERT_EQ(views.size(), 9u);
    useCamera(QSize(1280, 720));
    EventRecorder events;
    open();
    form().rbStandardLens->click();
    click(form().pbNext);
    ASSERT_EQ(form().stackedWidget->currentIndex(), 1);
    EXPECT_FALSE(form().pbNext->isEnabled());
    EXPECT_FALSE(form().cbHoneycombCheck->isVisibleTo(wizard.get())); // only for the circle grid
    EXPECT_TRUE(form().pbCapture->isEnabled());

    // The first step's pictures: its target 120 high, the pattern held flat.
    const QPixmap target(":/res/graphics/tictac_1.jpg");
    ASSERT_FALSE(target.isNull());
    EXPECT_EQ(form().lblTicTac->pixmap().size(), QSize(120 * target.width() / target.height(), 120));
    EXPECT_EQ(pixmapImage(form().lblCaptureAngle),
              QImage(":/res/graphics/capture_angle_overhead.png").convertToFormat(QImage::Format_RGB32));

    QString status = capture(views[0]);
    EXPECT_TRUE(status.startsWith("Image 1 (1280 x 720) ")) << status.toStdString();
    EXPECT_TRUE(status.contains(" Markers found - Score: ")) << status.toStdString();
    EXPECT_TRUE(status.endsWith(" Click Next")) << status.toStdString();
    EXPECT_TRUE(form().pbNext->isEnabled());
    EXPECT_EQ(form().pbCapture->text(), "Capture");
    EXPECT_FALSE(form().lblCapResult->pixmap().isNull());
    EXPECT_LE(form().lblCapResult->pixmap().width(), 400);
    EXPECT_LE(form().lblCapResult->pixmap().height(), 300);

    // A capture scored above 10 is refused; Next stays as it was.
    status = capture(shuffledBoard());
    EXPECT_TRUE(status.contains(" Markers found - Score: ")) << status.toStdString();
    EXPECT_TRUE(status.endsWith(" - try again")) << status.toStdString();
    EXPECT_TRUE(form().pbNext->isEnabled());
    click(form().pbNext);
    EXPECT_EQ(wizard->calibration().wizardCounter, 1);
    // The good view went at the retake and the refused one with its refusal.
    EXPECT_TRUE(wizard->calibration().imagePoints.empty());
    EXPECT_EQ(wizard->calibration().committedIndex, 0);

    for (int step = 1; step <= 8; ++step) {
        EXPECT_FALSE(form().pbNext->isEnabled() && form().pbNext->text() == "Next") << step;
        if (step == 1) { // from the second step, standard lens: tilted a little
            EXPECT_EQ(pixmapImage(form().lblCaptureAngle),
                      QImage(":/res/graphics/capture_angle_overhead_flat.png").convertToFormat(QImage::Format_RGB32));
        }
        status = capture(views[size_t(step)]);
        EXPECT_TRUE(status.contains(" Markers found - Score: ")) << step << status.toStdString();
        ASSERT_TRUE(status.endsWith(" Click Next")) << step << status.toStdString();
        EXPECT_EQ(form().pbNext->text(), "Next");
        click(form().pbNext);
        EXPECT_EQ(wizard->calibration().committedIndex, 4 * step) << step;
    }
    ASSERT_EQ(form().stackedWidget->currentIndex(), 2);
    EXPECT_EQ(form().pbNext->text(), "Finish");
    EXPECT_TRUE(form().pbNext->isEnabled());
    EXPECT_EQ(wizard->calibration().imagePoints.size(), 32u);

    click(form().pbNext);
    EXPECT_EQ(wizard->result(), int(QDialog::Accepted));
    EXPECT_FALSE(wizard->continueToAlignment());
    QList<double> k;
    ASSERT_TRUE(device.getSettingNumberList("cameraMatrix", k));
    ASSERT_EQ(k.size(), 9);
    // Column order: fx, 0, 0, 0, fy, 0, cx, cy, 1; within the solve tests' 1 %.
    EXPECT_NEAR(k[0], 1000.0, 10.0);
    EXPECT_NEAR(k[4], 1005.0, 10.05);
    EXPECT_NEAR(k[6], 645.0, 6.45);
    EXPECT_NEAR(k[7], 355.0, 3.55);
    EXPECT_EQ(device.settings.value("cameraSizeX").toInt(), 1280);
    EXPECT_EQ(device.settings.value("cameraSizeY").toInt(), 720);
    EXPECT_FALSE(device.settings.value("cameraIsFisheye").toBool());
    EXPECT_EQ(device.settings.value("distortionMatrix").toArray().size(), 5);
    EXPECT_EQ(events.types(), (QList<int>{QEvent::User + 3, QEvent::User + 34}));
}

TEST_F(LensWizard, ScoresAreJudgedAtTheirBounds)
{
    const struct
    {
        float score;
        const char *remark;
    } cases[] = {
        {0.49f, " - Great! Click Next"},    {0.5f, " - Not bad! Click Next"},
        {10.0f, " - Not bad! Click Next"},  {10.01f, " - try again"},
        {9990.0f, " - try again"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(LensCalibrationWizard::scoreRemark(c.score), c.remark) << c.score;
}

// From the sixth step a running error of at most 0.3 lets the user skip;
// Back walks the steps down, rolling the commits back, to the options.
TEST_F(LensWizard, SkipFromTheSixthStepAndBackRollsTheCommitsBack)
{
    useCamera(QSize(1280, 720));
    open();
    click(form().pbNext);
    CameraCalibration &record = wizard->calibration();
    for (float error : {0.3f, 0.31f}) {
        record.wizardCounter = 4;
        record.avgReprojectionError = error;
        form().pbNext->setEnabled(true); // as a good capture leaves it
        click(form().pbNext);
        EXPECT_EQ(record.wizardCounter, 5);
        if (error <= 0.3f) {
            EXPECT_TRUE(form().pbNext->isEnabled());
            EXPECT_EQ(form().pbNext->text(), "Skip");
            click(form().pbNext); // Skip
            EXPECT_EQ(record.wizardCounter, 6);
            EXPECT_EQ(form().pbNext->text(), "Skip");
        } else {
            EXPECT_FALSE(form().pbNext->isEnabled());
        }
    }

    // Back from the first step: the options again, the sets rolled back.
    record.wizardCounter = 1;
    record.imagePoints.assign(8, {cv::Point2f(1, 1)});
    record.objectPoints.assign(8, {cv::Point3f(1, 1, 0)});
    record.commitStack = {0, 4};
    record.committedIndex = 8;
    click(form().pbBack);
    EXPECT_EQ(record.wizardCounter, 0);
    EXPECT_EQ(form().stackedWidget->currentIndex(), 1);
    EXPECT_EQ(record.imagePoints.size(), 4u);
    click(form().pbBack);
    EXPECT_EQ(form().stackedWidget->currentIndex(), 0);
    EXPECT_TRUE(record.imagePoints.empty());
    EXPECT_FALSE(form().pbBack->isEnabled());
}

// The camera rows that match the camera's size, the reset and rotate codes
// when the device's calibration qualifies; a camera row's file applied.
TEST_F(LensWizard, PresetsFollowTheCameraSizeAndTheDevicesCalibration)
{
    QTemporaryDir dir;
    const QString lensFile = dir.filePath("cam5mp.vtcm");
    {
        QFile f(lensFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(R"({"cameraIsFisheye": false, "cameraMatrix": [1900, 0, 0, 0, 1910, 0, 1290, 970, 1],
                    "distortionMatrix": [0.1, -0.2, 0.01, 0.02, 0.3, 9, 9]})");
    }
    LensCalibrationWizard::setCameraPresets({{"5MP wide", 2592, 1944, lensFile},
                                             {"8MP", 3840, 2160, dir.filePath("none.vtcm")},
                                             {"5MP missing", 2592, 1944, dir.filePath("missing.vtcm")}});
    useCamera(QSize(2592, 1944));
    const QStringList always{"(None - do full calibration)", "(None - precalibrated camera)"};
    const QString reset = "(Current calibration - reset resolution)";
    const QString rotate = "(Current calibration - rotate back 90 degrees)";
    const struct
    {
        int storedW, storedH; // 0: no calibration on the device
        QStringList codes;
    } cases[] = {
        {0, 0, {}},
        {2592, 1944, {}},
        {1280, 720, {reset}},
        {1944, 2592, {reset, rotate}},
    };
    for (const auto &c : cases) {
        device.settings = QJsonObject();
        if (c.storedW) {
            device.settings.insert("cameraMatrix", QJsonArray{1000, 0, 0, 0, 1010, 0, 640, 360, 1});
            device.settings.insert("distortionMatrix", QJsonArray{0, 0, 0, 0, 0});
            device.settings.insert("cameraSizeX", c.storedW);
            device.settings.insert("cameraSizeY", c.storedH);
        }
        open();
        EXPECT_EQ(presetLabels(), (always + c.codes + QStringList{"5MP wide", "5MP missing"})) << c.storedW;
        wizard.reset();
    }

    // The camera row's file: the matrix column by column, five coefficients.
    device.settings = QJsonObject();
    EventRecorder events;
    open();
    choosePreset("5MP wide");
    click(form().pbNext);
    ASSERT_EQ(form().stackedWidget->currentIndex(), 2);
    EXPECT_EQ(form().pbNext->text(), "Finish");
    click(form().pbNext);
    EXPECT_EQ(device.settings.value("cameraMatrix").toArray(), (QJsonArray{1900, 0, 0, 0, 1910, 0, 1290, 970, 1}));
    EXPECT_EQ(device.settings.value("distortionMatrix").toArray(), (QJsonArray{0.1, -0.2, 0.01, 0.02, 0.3}));
    EXPECT_EQ(device.settings.value("cameraSizeX").toInt(), 2592);
    EXPECT_EQ(events.types(), (QList<int>{QEvent::User + 3, QEvent::User + 34}));
    wizard.reset();

    // A file that cannot be read falls back to the full calibration.
    open();
    choosePreset("5MP missing");
    click(form().pbNext);
    EXPECT_EQ(form().stackedWidget->currentIndex(), 1);
}

TEST_F(LensWizard, RotateBackTurnsTheDevicesLensAndRotatedCamerasGetNoPresets)
{
    // The device's lens was measured on the camera turned the other way.
    device.settings.insert("cameraMatrix", QJsonArray{1000, 0, 0, 0, 1010, 0, 640, 360, 1});
    device.settings.insert("distortionMatrix", QJsonArray{0.1, 0, 0, 0, 0});
    device.settings.insert("cameraSizeX", 1280);
    device.settings.insert("cameraSizeY", 720);
    useCamera(QSize(720, 1280));
    open();
    choosePreset("(Current calibration - rotate back 90 degrees)");
    click(form().pbNext);
    ASSERT_EQ(form().stackedWidget->currentIndex(), 2);
    click(form().pbNext);
    EXPECT_EQ(device.settings.value("cameraMatrix").toArray(), (QJsonArray{1010, 0, 0, 0, 1000, 0, 360, 640, 1}));
    EXPECT_EQ(device.settings.value("cameraSizeX").toInt(), 720);
    EXPECT_EQ(device.settings.value("cameraSizeY").toInt(), 1280);
    wizard.reset();

    // With the picture turned by 90 degrees the presets are hidden and Next
    // starts the full calibration.
    prefs.cameraRotate90 = true;
    open();
    EXPECT_TRUE(form().cbCameraPreset->isHidden());
    EXPECT_TRUE(form().lblUsePreset->isHidden());
    EXPECT_TRUE(form().lblUsePresetDesc->isHidden());
    click(form().pbNext);
    EXPECT_EQ(form().stackedWidget->currentIndex(), 1);
}

// Finish stores on the device and, chosen by the protocol's name, on the
// Faelite card machines (their lens file) and the Orvix (its camera
// numbers); a protocol that only calls itself so gets nothing.
TEST_F(LensWizard, FinishWritesTheMachinesThatKeepALens)
{
    useCamera(QSize(1280, 720));
    const auto finishPrecalibrated = [this](Protocol *protocol, LaserDevice &on) {
        open(protocol, &on);
        choosePreset("(None - precalibrated camera)");
        click(form().pbNext);
        ASSERT_EQ(form().stackedWidget->currentIndex(), 2);
        click(form().pbNext);
        EXPECT_EQ(on.settings.value("cameraMatrix").toArray(), (QJsonArray{1, 0, 0, 0, 1, 0, 0, 0, 1}));
        wizard.reset();
    };
    {
        faelitetest::CardRig<Protocol_Faelite2> rig;
        rig.protocol.settleSteps = 1;
        ASSERT_TRUE(rig.start());
        finishPrecalibrated(&rig.protocol, rig.device);
        EXPECT_TRUE(rig.idle());
        const QJsonObject written =
            QJsonDocument::fromJson(rig.card.file("/sd/lensdata.txt").value_or(QByteArray())).object();
        EXPECT_EQ(written.value("cameraMatrix").toArray(), (QJsonArray{1, 0, 0, 0, 1, 0, 0, 0, 1}));
        EXPECT_EQ(written.value("distortionMatrix").toArray(), (QJsonArray{0, 0, 0, 0, 0}));
    }
    {
        faelitetest::CardRig<Protocol_GRBL_Orvix> rig;
        ASSERT_TRUE(rig.start());
        finishPrecalibrated(&rig.protocol, rig.device);
        EXPECT_TRUE(rig.idle());
        QByteArray expected = "SetCameraValue:1.0000000000,1.0000000000,0.0000000000,0.0000000000";
        QByteArray sent;
        for (const QByteArray &line : rig.fake->grbl.lines())
            if (line.startsWith("SetCameraValue:"))
                sent = line;
        EXPECT_TRUE(sent.startsWith(expected)) << sent.constData();
    }
    RecordingProtocol impostor(QStringLiteral("Orvix"));
    finishPrecalibrated(&impostor, device);
    EXPECT_TRUE(impostor.take().isEmpty());
}

TEST_F(LensWizard, AlignCameraStoresAndAsksForTheAlignmentOfTheSameCamera)
{
    useCamera(QSize(1280, 720));
    EventRecorder events;
    open();
    choosePreset("(None - precalibrated camera)");
    click(form().pbNext);
    click(form().pbAlignCamera);
    EXPECT_EQ(wizard->result(), int(QDialog::Accepted));
    EXPECT_TRUE(wizard->continueToAlignment());
    EXPECT_EQ(wizard->alignmentCameraId(), "cam0");
    EXPECT_TRUE(device.settings.contains("cameraMatrix"));
    EXPECT_EQ(events.types(), (QList<int>{QEvent::User + 3, QEvent::User + 34}));
}

// What the capture page says and shows: the Faelite 2's own target
// pictures, the size as the turned picture has it, a noisy circle-grid
// frame refused before any search, and the pictures of a fisheye step.
TEST_F(LensWizard, StatusTextsAndPicturesFollowTheMachineThePatternAndTheRotation)
{
    useCamera(QSize(1280, 720));
    RecordingProtocol faelite2(QStringLiteral("Faelite 2 / Core"));
    open(&faelite2);
    click(form().pbNext);
    ASSERT_EQ(form().stackedWidget->currentIndex(), 1);
    const QPixmap f2(":/res/faelite/f2_tictac_1.jpg");
    ASSERT_FALSE(f2.isNull());
    EXPECT_EQ(pixmapImage(form().lblTicTac), f2.scaled(120 * f2.width() / f2.height(), 120)
                                                 .toImage()
                                                 .convertToFormat(QImage::Format_RGB32));
    EXPECT_TRUE(form().lblCaptureAngle->pixmap().isNull());
    wizard.reset();

    // Turned by 90 degrees the frame's size reads the other way round.
    prefs.cameraRotate90 = true;
    open();
    click(form().pbNext);
    QImage blank(1280, 720, QImage::Format_Grayscale8);
    blank.fill(255);
    EXPECT_EQ(capture(blank), "Image 0 (720 x 1280) Pattern NOT found - try again");
    EXPECT_FALSE(form().pbNext->isEnabled());
    wizard.reset();
    prefs.cameraRotate90 = false;

    // A circle grid over a honeycomb: the noise check refuses the frame.
    open();
    form().cbCalibrationPattern->setCurrentIndex(CameraCalibration::CircleGrid);
    click(form().pbNext);
    EXPECT_TRUE(form().cbHoneycombCheck->isVisibleTo(wizard.get()));
    QImage honeycomb(1280, 720, QImage::Format_Grayscale8);
    for (int y = 0; y < honeycomb.height(); ++y)
        for (int x = 0; x < honeycomb.width(); ++x)
            honeycomb.scanLine(y)[x] = uchar(((x / 2 + y / 2) % 2) * 255);
    EXPECT_EQ(capture(honeycomb), "Image 0 (1280 x 720) Noisy image (honeycomb visible?) - try again");

    // A fisheye lens holds the pattern towards the camera after the first step.
    wizard->calibration().cameraIsFisheye = true;
    wizard->calibration().wizardCounter = 0;
    form().pbNext->setEnabled(true);
    click(form().pbNext);
    EXPECT_EQ(pixmapImage(form().lblCaptureAngle),
              QImage(":/res/graphics/capture_angle_overhead_facing.png").convertToFormat(QImage::Format_RGB32));
    EXPECT_EQ(pixmapImage(form().lblTicTac).height(), 120);
}

// The download link opens the printable pattern of the chosen kind from a
// folder of the user's own; printed (rendered at 4 pixels per mm) it is
// what the captures detect.
TEST_F(LensWizard, TheDownloadLinkOpensAPrintablePatternTheCapturesDetect)
{
    QList<QUrl> opened;
    setDesktopUrlOpener([&opened](const QUrl &url) {
        opened << url;
        return true;
    });
    useCamera(QSize(1280, 720));
    open();
    for (int kind : {CameraCalibration::MarkerBoard, CameraCalibration::CircleGrid}) {
        form().cbCalibrationPattern->setCurrentIndex(kind);
        opened.clear();
        QLabel *link = form().label_10;
        const QPoint onText(8, link->height() / 2);
        QTest::mouseClick(link, Qt::LeftButton, {}, onText);
        ASSERT_EQ(opened.size(), 1) << kind;
        ASSERT_TRUE(opened[0].isLocalFile());
        const QFileInfo file(opened[0].toLocalFile());
        ASSERT_TRUE(file.isFile());
        EXPECT_EQ(QFileInfo(file.path()).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup), 0);

        QSvgRenderer svg(file.filePath());
        ASSERT_TRUE(svg.isValid());
        QImage page(840, 1188, QImage::Format_Grayscale8); // A4 at 4 px per mm
        page.fill(255);
        {
            QPainter painter(&page);
            svg.render(&painter);
        }
        CameraCalibration record;
        record.targetType = kind;
        bool found = false;
        int markers = 0;
        record.processFrame(page, nullptr, &found, &markers, false, false);
        EXPECT_TRUE(found) << kind;
        EXPECT_EQ(markers, kind == CameraCalibration::MarkerBoard ? 54 : 44);
    }
    setDesktopUrlOpener({});
}

// A capture that comes after the wizard went does nothing.
TEST_F(LensWizard, AFrameAfterTheWizardWentIsIgnored)
{
    useCamera(QSize(1280, 720));
    open();
    click(form().pbNext);
    QTest::mouseClick(form().pbCapture, Qt::LeftButton);
    wizard.reset();
    emitImage(worker, 0, QImage(1280, 720, QImage::Format_Grayscale8));
    settle();
    SUCCEED();
}

// Laser Tools > Calibrate Camera Lens on the real window, with a camera
// chosen in the dock on a machine that communicates: nine captures, then
// Align Camera, which stores the lens and opens the alignment of the same
// camera.
TEST(LensWizardWindow, CalibrateCameraLensStoresTheLensAndGoesOnToTheAlignment)
{
    const std::vector<QImage> views = boardViews();
    WindowFixture fixture;
    MainWindow &window = *fixture.window;
    Ui::MainWindow &ui = *window.ui;
    auto *cameras = new HandSource; // the window's teardown frees the registry's sources
    cameraCap().sourceList.addSource(cameras);
    FakeVisionWorker *camera = cameras->add("bed-cam", "Bed Cam");
    camera->modes.add(0, QSize(1280, 720), "NV12", 30, false);
    window.show();

    auto *machine = new LaserDevice;
    machine->name = QStringLiteral("Lens Test Machine");
    machine->connectionTypeId = 2;
    machine->lastCamera = QStringLiteral("bed-cam");
    appState().prefs->devices.append(machine);
    ui.cbDeviceList->addItem(machine->name, int(appState().prefs->devices.size() - 1));
    ui.cbDeviceList->setCurrentIndex(ui.cbDeviceList->count() - 1);
    for (int i = 0; i < 8; ++i)
        QCoreApplication::processEvents();
    ASSERT_EQ(appState().device, machine);
    RecordingProtocol protocol;
    protocol.device = machine;
    appState().protocol = &protocol;
    window.applySimpleMode(false);
    ASSERT_EQ(window.cameraDock()->selectedCameraId(), "bed-cam");
    ASSERT_TRUE(ui.actionCamera_Calibrate->isEnabled());

    ScriptedDialogs dialogs;
    bool real = false;
    dialogs.answer("LensCalibrationWizard", [&](QDialog &d) {
        auto *lens = qobject_cast<LensCalibrationWizard *>(&d);
        if (!lens)
            return int(QDialog::Rejected);
        real = true;
        Ui::LensCalibrationWizard &form = *lens->form();
        lens->show();
        for (int i = 0; i < 8; ++i)
            QCoreApplication::processEvents();
        // On the button's circle: the row is wider than its text.
        QTest::mouseClick(form.rbStandardLens, Qt::LeftButton, {}, QPoint(6, form.rbStandardLens->height() / 2));
        EXPECT_TRUE(form.rbStandardLens->isChecked());
        QTest::mouseClick(form.pbNext, Qt::LeftButton);
        for (const QImage &view : views) {
            form.lblCaptureStatus->clear();
            QTest::mouseClick(form.pbCapture, Qt::LeftButton);
            // The dock's preview and the wizard's hold frames for a moment.
            if (!processUntil([&] { return camera->framesOut == 0; }, kWaitMs))
                return int(QDialog::Rejected);
            emitImage(camera, 0, view);
            if (!processUntil([&] { return !form.lblCaptureStatus->text().isEmpty(); }, kWaitMs))
                return int(QDialog::Rejected);
            QTest::mouseClick(form.pbNext, Qt::LeftButton);
        }
        EXPECT_EQ(form.stackedWidget->currentIndex(), 2);
        QTest::mouseClick(form.pbAlignCamera, Qt::LeftButton);
        return lens->result();
    });
    QString alignedCamera;
    LaserDevice *alignedDevice = nullptr;
    dialogs.answer("CameraAlignmentWizard", [&](QDialog &d) {
        auto *align = qobject_cast<CameraAlignmentWizard *>(&d);
        if (align) {
            alignedCamera = align->cameraId();
            alignedDevice = align->device();
        }
        return int(QDialog::Rejected);
    });
    ui.actionCamera_Calibrate->trigger();
    EXPECT_TRUE(real);
    EXPECT_EQ(dialogs.run(), (QList<QByteArray>{"LensCalibrationWizard", "CameraAlignmentWizard"}));
    EXPECT_EQ(alignedCamera, "bed-cam");
    EXPECT_EQ(alignedDevice, machine);
    QList<double> k;
    ASSERT_TRUE(machine->getSettingNumberList("cameraMatrix", k));
    ASSERT_EQ(k.size(), 9);
    EXPECT_NEAR(k[0], 1000.0, 10.0);
    EXPECT_NEAR(k[4], 1005.0, 10.05);
    EXPECT_EQ(machine->settings.value("cameraSizeX").toInt(), 1280);
    // The dock took the new lens up (1034).
    EXPECT_NEAR(window.cameraDock()->calibration().cameraMatrix.at<double>(0, 0), k[0], 1e-9);
    appState().protocol = nullptr;
}
