/*
 * Drives the Qt 6 camera worker over a null camera device. A subclass supplies the format list and
 * capabilities; start then publishes the modes, startMode opens a stream, frames pushed into its
 * sink come back through frameReady, and stop tears the session down. No event loop runs and
 * results are read right after each call, so the signals have to arrive during the call. The
 * settings test checks how capabilities become named groups of values.
 */
#include "vision/qtcapture/qt6visionworker.h"

#include "CoreGui/laser/connection/connectionlogcapture.h"
#include "support/qtprinters.h"

#include <QMediaCaptureSession>
#include <QVideoFrame>
#include <QVideoSink>

#include <gtest/gtest.h>

namespace {

// A worker over a null camera whose format list and capabilities the test gives.
struct SeamWorker : Qt6VisionWorker
{
    // formats has to be filled before start, which builds the modes from it. caps may change
    // later, as it is read again for a settings request.
    SeamWorker() : Qt6VisionWorker(QCameraDevice()) {}
    QList<Qt6CameraFormat> readFormats() override { return formats; }
    Qt6CameraCapabilities readCapabilities() override { return caps; }
    QList<Qt6CameraFormat> formats;
    Qt6CameraCapabilities caps;
};

// Frame memory can be written only while it is mapped, and unmap ends that before the frame is
// handed on. The four channel bytes are equal, so their order does not matter.
QVideoFrame smallFrame()
{
    QVideoFrame frame(QVideoFrameFormat(QSize(4, 2), QVideoFrameFormat::Format_ARGB8888));
    frame.map(QVideoFrame::WriteOnly);
    memset(frame.bits(0), 0x80, size_t(frame.mappedBytes(0)));
    frame.unmap();
    return frame;
}

} // namespace

TEST(Qt6VisionWorker, PixelFormatTextsFollowTheEnumerators)
{
    using F = QVideoFrameFormat;
    const struct
    {
        F::PixelFormat format;
        const char *text;
    } cases[] = {{F::Format_Invalid, "Invalid"},   {F::Format_ARGB8888_Premultiplied, "ARGB8888_Premultiplied"},
                 {F::Format_UYVY, "UYVY"},         {F::Format_YUYV, "YUYV"},
                 {F::Format_NV12, "NV12"},         {F::Format_Y8, "Y8"},
                 {F::Format_Jpeg, "JPEG"},         {F::Format_YUV420P10, "YUV420P10"},
                 {F::PixelFormat(32), "none"},     {F::PixelFormat(-1), "none"}};
    // 32, just past YUV420P10, and -1 lie outside the enumeration and still have to give a text.
    for (const auto &c : cases)
        EXPECT_EQ(qt6PixelFormatText(c.format), QString(c.text)) << int(c.format);
    // Pins Qt's numbering at two points, so a Qt that numbers its formats differently fails here.
    EXPECT_EQ(int(F::Format_Jpeg), 29);
    EXPECT_EQ(int(F::Format_YUV420P10), 31);
}

TEST(Qt6VisionWorker, StartBuildsModesLargestFirstWithTheCurrentOne)
{
    SeamWorker worker;
    // The fields are size, pixel format, frame rate and whether this is the camera's current
    // format. An entry's position is the index that startMode takes and formatIndex reports.
    worker.formats = {{QSize(640, 480), QVideoFrameFormat::Format_YUYV, 30, false},
                      {QSize(1920, 1080), QVideoFrameFormat::Format_Jpeg, 30, true},
                      {QSize(640, 480), QVideoFrameFormat::Format_YUYV, 15, false}};
    ModeList *published = nullptr;
    QObject::connect(&worker, &VisionWorker::started, [&](ModeList *m) { published = m; });
    worker.start();
    // The signal carries a pointer to the worker's own list, not a copy, so a receiver may use it
    // only while the worker lives.
    ASSERT_EQ(published, &worker.modes);
    ASSERT_EQ(worker.modes.modes.size(), 2u);
    const Mode *big = worker.modes.modes[0].get();
    const Mode *small = worker.modes.modes[1].get();
    EXPECT_EQ(big->name, QStringLiteral("1920x1080 JPEG"));
    EXPECT_EQ(big->formatIndex, (QMap<float, int>{{30, 1}}));
    EXPECT_EQ(worker.modes.current, big);
    EXPECT_EQ(small->name, QStringLiteral("640x480 YUYV"));
    // Entries 0 and 2 differ only in frame rate, so they share one mode that maps each rate to its
    // index in the list above.
    EXPECT_EQ(small->formatIndex, (QMap<float, int>{{30, 0}, {15, 2}}));
    worker.stop();
}

TEST(Qt6VisionWorker, StreamsOneFormatAtATimeAndKeepsItsBudget)
{
    SeamWorker worker;
    LogCapture log;
    worker.formats = {{QSize(640, 480), QVideoFrameFormat::Format_YUYV, 30, false},
                      {QSize(1920, 1080), QVideoFrameFormat::Format_Jpeg, 30, true},
                      {QSize(640, 480), QVideoFrameFormat::Format_YUYV, 15, false}};
    QList<int> formats;
    QList<VisionFrame> frames;
    QObject::connect(&worker, &VisionWorker::frameReady, [&](int f, VisionFrame frame) {
        formats << f;
        frames << frame;
    });
    int finished = 0;
    QObject::connect(&worker, &VisionWorker::finished, [&] { ++finished; });
    worker.start();

    worker.startMode(7); // not one of the camera's formats
    EXPECT_EQ(worker.activeFormat, -1);
    EXPECT_EQ(worker.sink, nullptr);
    EXPECT_TRUE(log.has("VISION Qt6: no camera format 7"));

    worker.startMode(0);
    EXPECT_EQ(worker.activeFormat, 0);
    EXPECT_TRUE(log.has("VISION Qt6: mode change QSize(640, 480) YUYV 30"));
    QMediaCaptureSession *session = worker.captureSession;
    QVideoSink *sink = worker.sink;
    ASSERT_NE(sink, nullptr);
    // Format 2 is refused while 0 runs, and stopping 1, which is not running, leaves 0 alone. A
    // caller has to stop the active format before it starts another.
    worker.startMode(2);
    EXPECT_EQ(worker.activeFormat, 0);
    worker.stopMode(1);
    EXPECT_EQ(worker.activeFormat, 0);
    worker.stopMode(0);
    EXPECT_EQ(worker.activeFormat, -1);

    // Started again: the same session and sink, and one frame per sink frame.
    worker.startMode(2);
    EXPECT_EQ(worker.captureSession, session);
    EXPECT_EQ(worker.sink, sink);
    for (int i = 0; i < 3; ++i)
        worker.sink->setVideoFrame(smallFrame());
    // Two frames may be out at once. None has been accepted yet, so the third is dropped and
    // counted instead of delivered.
    EXPECT_EQ(formats, (QList<int>{2, 2}));
    EXPECT_EQ(worker.droppedFrames, 1);
    EXPECT_EQ(worker.framesOut.load(), 2u);
    ASSERT_EQ(frames.size(), 2);
    EXPECT_EQ(frames[0]->size, QSize(4, 2));
    // The handle is the address of the shared frame data, and it is what accepted takes back.
    EXPECT_EQ(frames[0]->handle, frames[0].data.get());
    const QImage image = frames[0]->image();
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(4, 2));
    // Accepting a frame frees one of the two places, so the count falls from 2 to 1.
    worker.accepted(frames[0]->handle);
    EXPECT_EQ(worker.framesOut.load(), 1u);

    // stopMode keeps the session and sink for the next start; stop releases them along with the
    // camera and reports finished once.
    worker.stop();
    EXPECT_EQ(worker.camera, nullptr);
    EXPECT_EQ(worker.captureSession, nullptr);
    EXPECT_EQ(worker.sink, nullptr);
    EXPECT_EQ(worker.activeFormat, -1);
    EXPECT_EQ(finished, 1);
}

TEST(Qt6VisionWorker, ANullCameraStillStartsWithNoModes)
{
    // The plain worker is used here, so its own readFormats runs. A receiver of started still gets
    // a list, but an empty one.
    Qt6VisionWorker worker{QCameraDevice()};
    int started = 0;
    QObject::connect(&worker, &VisionWorker::started, [&](ModeList *m) {
        ++started;
        EXPECT_TRUE(m->modes.empty());
    });
    worker.updateSettings({}); // no camera yet: ignored
    worker.start();
    EXPECT_EQ(started, 1);
    worker.stop();
}

TEST(Qt6VisionWorker, SettingsGroupsComeFromTheSupportedFeatures)
{
    SeamWorker worker;
    VisionCameraSettings got;
    int replies = 0;
    QObject::connect(&worker, &VisionWorker::cameraSettings, [&](VisionCameraSettings s) {
        got = s;
        ++replies;
    });
    worker.requestSettings(); // no camera: no reply
    EXPECT_EQ(replies, 0);
    worker.start();

    worker.caps.features = QCamera::Feature::ColorTemperature | QCamera::Feature::FocusDistance;
    worker.caps.whiteBalanceManualSupported = true;
    worker.caps.whiteBalanceManual = true;
    worker.caps.colorTemperature = 4500;
    worker.caps.focusDistance = 0.25f;
    worker.requestSettings();
    ASSERT_EQ(replies, 1);
    // The keys come out in alphabetical order, not in the order the features were combined.
    EXPECT_EQ(got.keys(), (QStringList{"focus", "whitebalance"}));
    const auto wb = got.value("whitebalance");
    // The colour temperature is passed on because manual white balance is on; without it, as in
    // the second part, the value is 0 and auto is true.
    EXPECT_EQ(wb.value("value"), QVariant(4500));
    EXPECT_EQ(wb.value("auto"), QVariant(false));
    EXPECT_EQ(wb.value("max"), QVariant(10000));
    EXPECT_EQ(wb.value("step"), QVariant(100));
    EXPECT_EQ(wb.value("has_value"), QVariant(true));
    EXPECT_EQ(wb.value("has_auto"), QVariant(false));
    const auto focus = got.value("focus");
    EXPECT_EQ(focus.value("has_value"), QVariant(true));
    EXPECT_EQ(focus.value("default"), QVariant(0.5));
    EXPECT_EQ(focus.value("step"), QVariant(0.001));
    // 0.25 is exact in binary, so the float capability compares equal to the double.
    EXPECT_EQ(focus.value("value"), QVariant(0.25));

    Qt6CameraCapabilities all;
    all.features = QCamera::Feature::ColorTemperature | QCamera::Feature::ExposureCompensation
                   | QCamera::Feature::IsoSensitivity | QCamera::Feature::ManualExposureTime
                   | QCamera::Feature::FocusDistance | QCamera::Feature::CustomFocusPoint;
    all.exposureAuto = true;
    all.exposureTime = 0.02f;
    all.manualExposureTime = 0.5f;
    all.minimumIso = 100;
    all.maximumIso = 3200;
    all.iso = 400;
    all.colorTemperature = 3000; // not manual: reported as 0
    const VisionCameraSettings s = qt6CameraSettings(all);
    // Six features give five groups: CustomFocusPoint adds none of its own.
    EXPECT_EQ(s.keys(), (QStringList{"exposure", "exposure compensation", "focus", "iso", "whitebalance"}));
    EXPECT_EQ(s["whitebalance"]["value"], QVariant(0));
    EXPECT_EQ(s["whitebalance"]["auto"], QVariant(true));
    // With automatic exposure on, the value is exposureTime, 0.02, and not the manual setting of
    // 0.5.
    EXPECT_EQ(s["exposure"]["value"], QVariant(0.02f));
    EXPECT_EQ(s["exposure"]["default"], QVariant(0));
    EXPECT_EQ(s["exposure"]["step"], QVariant(0.1));
    EXPECT_EQ(s["exposure compensation"]["value"], QVariant(0.02f));
    EXPECT_EQ(s["exposure compensation"]["min"], QVariant(-20));
    EXPECT_EQ(s["iso"]["value"], QVariant(400.0));
    EXPECT_EQ(s["iso"]["min"], QVariant(100));
    EXPECT_EQ(s["iso"]["default"], QVariant(1000));
    EXPECT_FALSE(s["iso"].contains("auto"));
    worker.stop();
}
