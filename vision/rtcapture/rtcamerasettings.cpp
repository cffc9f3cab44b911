// Reading and writing the picture controls of a running stream.

#include "vision/rtcapture/rtcamerasettings.h"

#include "platform/capture/capturebackend.h"
#include "vision/rtcapture/rtvisionworker.h"

namespace {

// Ties each settings key to a display name and a capture control, so that one table drives both
// reading and writing. The get and set functions look up the running stream by camera id and
// format, walk the table in order and handle one control per row through RT_readControl or
// RT_applyControl. Both then call the completion callback before they return, whether or not a
// stream was found.
struct ControlRow
{
    const char *key;
    const char *name;
    capture::PictureControl control;
};

// In the order they are read and written.
constexpr ControlRow kControls[] = {
    {"contrast", "Contrast", capture::PictureControl::Contrast},
    {"brightness", "Brightness", capture::PictureControl::Brightness},
    {"exposure", "Exposure", capture::PictureControl::Exposure},
    {"whitebalance", "White Balance", capture::PictureControl::WhiteBalance},
    {"focus", "Focus", capture::PictureControl::Focus},
    {"pan", "Pan", capture::PictureControl::Pan},
    {"tilt", "Tilt", capture::PictureControl::Tilt},
    {"roll", "Roll", capture::PictureControl::Roll},
    {"zoom", "Zoom", capture::PictureControl::Zoom},
    {"hue", "Hue", capture::PictureControl::Hue},
};

} // namespace

namespace RTVisionAPI {

QVariantMap RT_readControl(const QString &name, capture::CaptureStream &stream, capture::PictureControl control)
{
    capture::ControlState s;
    // A failed read may have filled part of the state, so it is reset to the defaults before the
    // record is built.
    if (!stream.readControl(control, s).ok())
        s = capture::ControlState();
    // These entries are present even for an unsupported control; value and auto are added only
    // when they apply. A control with a value but no automatic mode thus has value and lacks auto,
    // so readers should test for both keys.
    QVariantMap record{{QStringLiteral("name"), name},
                       {QStringLiteral("has_value"), s.supported},
                       {QStringLiteral("has_auto"), s.hasAuto},
                       {QStringLiteral("default"), s.defaultValue},
                       {QStringLiteral("min"), s.minimum},
                       {QStringLiteral("max"), s.maximum},
                       {QStringLiteral("step"), s.step}};
    if (s.supported)
        record.insert(QStringLiteral("value"), s.value);
    if (s.hasAuto)
        record.insert(QStringLiteral("auto"), s.autoOn);
    return record;
}

void RT_applyControl(const VisionCameraSettings &settings, const QString &key, capture::CaptureStream &stream,
                     capture::PictureControl control)
{
    // A key missing from the map leaves its control untouched, which lets a caller send just the
    // controls it wants to change.
    const auto it = settings.constFind(key);
    if (it == settings.constEnd())
        return;
    // Write results are not examined: a control the camera refuses stays as it is.
    if (it->contains(QStringLiteral("auto")))
        stream.setControlAuto(control, it->value(QStringLiteral("auto")).toBool());
    // Only auto and value are looked at, so a record from RT_readControl can be passed back whole;
    // its limits and name are ignored.
    if (it->contains(QStringLiteral("value")))
        stream.setControlValue(control, it->value(QStringLiteral("value")).toDouble());
}

void RT_getCameraSettings(const QString &id, int format, std::function<void(VisionCameraSettings)> done)
{
    VisionCameraSettings settings;
    if (RTStreamEntry *entry = RT_getStream(id, format))
        for (const ControlRow &row : kControls)
            settings.insert(QLatin1String(row.key),
                            RT_readControl(QString::fromLatin1(row.name), *entry->stream, row.control));
    // Calling an empty std::function throws, so a caller may pass none.
    if (done)
        done(settings);
}

void RT_setCameraSettings(const QString &id, int format, const VisionCameraSettings &settings,
                          std::function<void()> done)
{
    if (RTStreamEntry *entry = RT_getStream(id, format))
        for (const ControlRow &row : kControls)
            RT_applyControl(settings, QLatin1String(row.key), *entry->stream, row.control);
    // The callback carries no result: it runs after the writes, and equally when no stream was
    // found.
    if (done)
        done();
}

} // namespace RTVisionAPI
