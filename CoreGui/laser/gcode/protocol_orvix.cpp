// The Orvix's factory values, focus offset and probe sequence.

#include "CoreGui/laser/gcode/protocol_orvix.h"

#include "CoreGui/laser/gcode/gcodecapture.h"
#include "app/core/debuglog.h"
#include "model/document/laserdevice.h"

#include <QDebug>
#include <QJsonArray>

#include <cmath>

namespace {

// The order of the seventeen values is shared by the write and the read below: 0 to 3 from the
// camera matrix, 4 to 7 distortion, 8 to 15 perspective, 16 the map scale. A change to one side
// must be made to the other.
constexpr int kCameraValueCount = 17;

// The numbers of a settings array of exactly count elements, or nothing.
QList<double> numbers(const LaserDevice &device, const char *key, qsizetype count)
{
    const QJsonValue v = device.settings.value(QLatin1String(key));
    // A missing key, a value that is no array and a wrong length all give an empty list, so the
    // callers need only test for emptiness.
    if (!v.isArray() || v.toArray().size() != count)
        return {};
    QList<double> out;
    for (const QJsonValue &e : v.toArray()) {
        // One element that is no number discards the whole array, never just that element, since
        // the callers go by index.
        if (!e.isDouble())
            return {};
        out.append(e.toDouble());
    }
    return out;
}

QJsonArray jsonArray(const QList<double> &values)
{
    QJsonArray a;
    for (double v : values)
        a.append(v);
    return a;
}

} // namespace

Protocol_GRBL_Orvix::Protocol_GRBL_Orvix()
{
    sMax = 1000.0f;
    sDecimals = 1;
    targetBufferSize = 250;
    omitLeadingZero = false;
    suppressRepeatedMotion = false;
    zFocusOffset = kDefaultZFocusOffset;
    // Set from the start so that the first refreshZFocusOffset() looks at the profile instead of
    // staying with the default.
    zFocusOffsetChanged = true;
}

Protocol_GRBL_Orvix::~Protocol_GRBL_Orvix() = default;

void Protocol_GRBL_Orvix::refreshZFocusOffset()
{
    if (!zFocusOffsetChanged)
        return;
    readFloat("ZFocusOffset", zFocusOffset);
    zFocusOffsetChanged = false;
}

// The probe is moved over the spot, touches down fast, lifts 1 mm and touches again slowly for the
// height that counts. G92 then names that height minus the offset: with 12.5 it becomes Z-12.50,
// so "G0Z0" rises 12.5 mm before the sideways move is undone. The offset is used as it stands;
// only refreshZFocusOffset() takes a new one from the profile.
QByteArray Protocol_GRBL_Orvix::focusCommand() const
{
    // The first boards (version "1.0", or one that never said) have their
    // probe 48 mm from the lens and a fixed focus.
    if (firmwareVersion.isEmpty() || firmwareVersion == "1.0")
        return QByteArrayLiteral("G21G91G0X48\nG38.2Z-85F300\nG0Z1\nG38.2Z-2F20\n"
                                 "G90G92Z-10.0\nG0Z0\nG91G0X-48\nG90\n");
    QByteArray out = "G21G91G0X40.5\nG38.2Z-85F300\nG0Z1\nG38.2Z-2F20\nG90G92Z";
    out += QByteArray::number(double(-zFocusOffset), 'f', 2);
    out += "\nG0Z0\nG91G0X-40.5\nG90\n";
    return out;
}

bool Protocol_GRBL_Orvix::readDeviceInfo()
{
    const QByteArray reply = captureReply(*this, QByteArray("\xB2\n", 2), false);
    // Cleared before the reply is tested, so a silent board leaves no values of an earlier read.
    // The empty firmware version then makes focusCommand() choose its 48 mm sequence.
    deviceName.clear();
    hardwareVersion.clear();
    firmwareVersion.clear();
    cameraValues.clear();
    if (reply.isEmpty())
        return false;
    const QByteArray text = reply.trimmed();
    if (text.size() > 1 && text.startsWith("INFO:")) {
        for (const QByteArray &field : text.mid(5).split(',')) {
            if (field.startsWith("NM:")) {
                deviceName = field.mid(3);
            } else if (field.startsWith("HV:")) {
                hardwareVersion = field.mid(3);
            } else if (field.startsWith("SV:")) {
                firmwareVersion = field.mid(3);
            } else if (field.startsWith("CM:")) {
                bool ok = false;
                const float v = field.mid(3).toFloat(&ok);
                // An unreadable value is kept as 0 because the position in the list is its
                // meaning: dropping it would shift every later one.
                cameraValues.append(ok ? v : 0.0f);
            }
        }
    }
    return true;
}

float Protocol_GRBL_Orvix::adcTemperature(int reading)
{
    // The voltage in whole millivolts, as the board's own divider gives it.
    const double v = double(reading * 3300 / 4096) / 1000.0;
    // A reading of 0 gives r = 100 and so 0 degrees; 2048 gives 1.65 V, r of about 124.05 and
    // about 61.5 degrees. Up to a reading of 4095 the voltage stays below 3.3, which keeps the
    // divisor well above zero.
    const double r = (42.0 * v + 306.0) / (3060.0 - 21.0 * v) * 1000.0;
    return float((r - 100.0) / 0.3908019959926605);
}

bool Protocol_GRBL_Orvix::readAdcValues()
{
    const QByteArray reply = captureReply(*this, QByteArray("\xB1\n", 2), false);
    adcValues.clear();
    if (!reply.isEmpty()) {
        const QList<QByteArray> parts = reply.trimmed().split(';');
        // The values are looked for in the second ';' section only, as in "x;ADC:10,20,30,40".
        if (parts.size() > 1 && parts[1].startsWith("ADC:"))
            for (const QByteArray &n : parts[1].mid(4).split(','))
                adcValues.append(n.trimmed().toInt()); // unreadable reads as 0
    }
    // The order differs: the second temperature comes from the fourth reading, and the second
    // reading is not used. With fewer than four readings the earlier temperatures stay.
    if (adcValues.size() >= 4) {
        temperatures[0] = adcTemperature(adcValues[0]);
        temperatures[1] = adcTemperature(adcValues[3]);
        temperatures[2] = adcTemperature(adcValues[2]);
    }
    return true;
}

bool Protocol_GRBL_Orvix::writeCameraCalibration()
{
    if (debugLogFlag)
        qDebug() << "attempting write to device";
    if (!isConnected() || isBusy() || !device) {
        if (debugLogFlag)
            qDebug() << "laser is busy";
        return false;
    }
    // Starts as zeros, so a matrix missing from the profile or malformed is sent as zeros.
    double values[kCameraValueCount] = {};
    const QList<double> matrix = numbers(*device, "cameraMatrix", 9);
    if (!matrix.isEmpty()) {
        values[0] = matrix[0];
        values[1] = matrix[4];
        values[2] = matrix[6];
        values[3] = matrix[7];
    }
    const QList<double> distortion = numbers(*device, "distortionMatrix", 4);
    for (qsizetype i = 0; i < distortion.size(); ++i)
        values[4 + i] = distortion[i];
    // The board keeps eight values of the perspective; the profile keeps the
    // whole 3 x 3 matrix, which is the same correction once its last
    // element is scaled to 1.
    QList<double> perspective = numbers(*device, "inversePerspective", 8);
    const QList<double> full = numbers(*device, "inversePerspective", 9);
    // A last element of 2 turns a first element of 3 into 1.5. One that is zero or not finite
    // cannot be divided by, and the perspective then stays empty.
    if (!full.isEmpty() && full[8] != 0.0 && std::isfinite(full[8])) {
        perspective.clear();
        for (int i = 0; i < 8; ++i)
            perspective.append(full[i] / full[8]);
    }
    for (qsizetype i = 0; i < perspective.size(); ++i)
        values[8 + i] = perspective[i];
    const QJsonValue scale = device->settings.value(QStringLiteral("mapScale"));
    values[16] = scale.isDouble() ? scale.toDouble() : 1.0;

    QByteArray command = "SetCameraValue:";
    for (int i = 0; i < kCameraValueCount; ++i) {
        if (i)
            command += ',';
        // Fixed notation with a '.' whatever the locale, so a comma can only be a separator.
        command += QByteArray::number(values[i], 'f', 10);
    }
    command += '\n';
    if (!sendCommand(command.constData(), false))
        return false;
    if (debugLogFlag)
        qDebug() << "-- Success!";
    return true;
}

bool Protocol_GRBL_Orvix::readCameraCalibration()
{
    if (debugLogFlag)
        qDebug() << "attempting restore from device";
    if (!isConnected() || isBusy() || !device) {
        if (debugLogFlag)
            qDebug() << "laser is busy";
        return false;
    }
    readDeviceInfo();
    // The result of readDeviceInfo() needs no test: it empties the list first, so a failed read
    // ends here too, with the profile untouched.
    if (cameraValues.size() < kCameraValueCount) {
        if (debugLogFlag)
            qDebug() << "-- no camera data read";
        return false;
    }
    QList<double> v;
    for (float f : cameraValues)
        v.append(double(f));
    QJsonObject &s = device->settings;
    // The inverse of the write's picks: elements 0, 4, 6 and 7 come from the board, the others are
    // constants.
    s[QStringLiteral("cameraMatrix")] = jsonArray({v[0], 0.0, 0.0, 0.0, v[1], 0.0, v[2], v[3], 1.0});
    s[QStringLiteral("distortionMatrix")] = jsonArray(v.mid(4, 4));
    // The profile holds the full 3 x 3 perspective matrix.
    s[QStringLiteral("inversePerspective")] = jsonArray(v.mid(8, 8) << 1.0);
    s[QStringLiteral("mapScale")] = v[16];
    s[QStringLiteral("cameraIsFisheye")] = true;
    if (debugLogFlag)
        qDebug() << "-- Success!";
    return true;
}
