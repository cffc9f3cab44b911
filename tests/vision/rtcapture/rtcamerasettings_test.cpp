/*
 * Checks how camera controls become named settings and how changed settings are written back, over
 * a fake capture backend. A rig holds the fake, a worker bound to its camera and the last reply;
 * reads and writes through the worker need start and startMode first and do nothing before. The
 * free functions answer through callbacks even when no stream runs.
 */
#include "vision/rtcapture/rtcamerasettings.h"

#include "fakes/vision/fakecapturebackend.h"
#include "support/qtprinters.h"
#include "vision/rtcapture/rtvisionworker.h"

#include <gtest/gtest.h>

using namespace RTVisionAPI;
using capture::PictureControl;

namespace {

// Controls built here share one range, 0 to 10 with default 5. Exposure's 120 lies outside it and
// still passes unclamped, both when read and when written.
capture::ControlState state(bool supported, bool hasAuto, double value, bool autoOn)
{
    capture::ControlState s;
    s.supported = supported;
    s.hasAuto = hasAuto;
    s.defaultValue = 5;
    s.minimum = 0;
    s.maximum = 10;
    s.step = 1;
    s.value = value;
    s.autoOn = autoOn;
    return s;
}

struct SettingsRig
{
    SettingsRig()
    {
        FakeCamera cam = FakeCaptureBackend::camera("cam", "Cam", {FakeCaptureBackend::format("YUYV", 8, 4)});
        cam.controls[PictureControl::Brightness] = state(true, false, 3, false);
        cam.controls[PictureControl::Exposure] = state(true, true, 120, true);
        // Has an automatic mode but no value, the reverse of brightness, so the two keys can be
        // checked apart.
        cam.controls[PictureControl::WhiteBalance] = state(false, true, 0, false);
        cam.failingControls.insert(PictureControl::Focus);
        fake.addCamera(cam);
        worker.deviceId = "cam";
        QObject::connect(&worker, &VisionWorker::cameraSettings, [this](VisionCameraSettings s) {
            got = s;
            ++replies;
        });
    }
    // Stops the worker while the whole rig is alive: got and replies, which the signal handler
    // writes, are declared after the worker and so are destroyed before it.
    ~SettingsRig() { worker.stop(); }

    FakeCaptureBackend fake;
    RTVisionWorker worker;
    VisionCameraSettings got;
    int replies = 0;
};

} // namespace

TEST(RTCameraSettings, AReadGivesTheTenControls)
{
    SettingsRig rig;
    rig.worker.requestSettings(); // before any stream: nothing
    EXPECT_EQ(rig.replies, 0);
    rig.worker.start();
    rig.worker.startMode(0);
    rig.worker.requestSettings();
    ASSERT_EQ(rig.replies, 1);
    EXPECT_EQ(rig.got.keys(), (QStringList{"brightness", "contrast", "exposure", "focus", "hue", "pan", "roll",
                                           "tilt", "whitebalance", "zoom"}));
    EXPECT_EQ(rig.got["whitebalance"]["name"], QVariant("White Balance"));
    EXPECT_EQ(rig.got["brightness"], (QVariantMap{{"name", "Brightness"}, {"has_value", true}, {"has_auto", false},
                                                  {"default", 5.0}, {"min", 0.0}, {"max", 10.0}, {"step", 1.0},
                                                  {"value", 3.0}}));
    EXPECT_EQ(rig.got["exposure"]["auto"], QVariant(true));
    EXPECT_EQ(rig.got["exposure"]["value"], QVariant(120.0));
    // The value key is present only with has_value and the auto key only with has_auto, so a
    // reader has to expect either to be absent.
    EXPECT_FALSE(rig.got["whitebalance"].contains("value"));
    EXPECT_EQ(rig.got["whitebalance"]["auto"], QVariant(false));
    // A control whose read fails reads like an unsupported one.
    EXPECT_EQ(rig.got["focus"], (QVariantMap{{"name", "Focus"}, {"has_value", false}, {"has_auto", false},
                                             {"default", 0.0}, {"min", 0.0}, {"max", 0.0}, {"step", 0.0}}));
    EXPECT_EQ(rig.got["roll"]["has_value"], QVariant(false));
}

TEST(RTCameraSettings, AWriteSetsTheAutomaticModeFirst)
{
    SettingsRig rig;
    rig.worker.updateSettings({{"exposure", {{"auto", false}, {"value", 120}}}}); // no stream: nothing
    EXPECT_TRUE(rig.fake.controlWrites().isEmpty());
    rig.worker.start();
    rig.worker.startMode(0);
    VisionCameraSettings change;
    change["zoom"] = {{"value", 2.5}, {"min", 99}};
    change["exposure"] = {{"value", 120}, {"auto", false}};
    change["unknown"] = {{"value", 1}};
    rig.worker.updateSettings(change);
    // Writes go by control name, exposure before zoom, not by the order of insertion, and auto
    // goes before value within a control. The min entry and the unknown control cause no write.
    EXPECT_EQ(rig.fake.controlWrites(), (QStringList{"exposure auto 0", "exposure value 120", "zoom value 2.5"}));
}

TEST(RTCameraSettings, WithoutAStreamAReadIsEmptyAndBothAnswer)
{
    SettingsRig rig;
    bool read = false, written = false;
    // Starts with an entry, so an empty result proves that the callback replaced it.
    VisionCameraSettings got{{"x", {}}};
    RT_getCameraSettings("cam", 0, [&](VisionCameraSettings s) {
        got = s;
        read = true;
    });
    RT_setCameraSettings("cam", 0, {{"exposure", {{"auto", true}}}}, [&] { written = true; });
    // The callbacks capture locals by reference and must have run before the two calls return.
    EXPECT_TRUE(read);
    EXPECT_TRUE(got.isEmpty());
    EXPECT_TRUE(written);
    EXPECT_TRUE(rig.fake.controlWrites().isEmpty());
}
