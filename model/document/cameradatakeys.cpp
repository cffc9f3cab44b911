/*
 * Judges a camera value against one table that gives each key its JSON kind and, for arrays, the
 * permitted lengths. refusal finds the row by name and refusalOf tests the value by the row's
 * kind. The answer is a translated reason, and an empty string means acceptance, which usable
 * turns into a bool. keys takes its names from the same table, so a row added there is at once
 * both listed and checked.
 */
#include "model/document/cameradatakeys.h"

#include "app/core/jsonnumber.h"

#include <QCoreApplication>
#include <QJsonArray>

#include <cmath>

namespace {

enum class KeyKind { Boolean, Number, Integer, Numbers };

struct CameraKey
{
    const char *name;
    KeyKind kind;
    // Both bounds are inclusive; equal ones demand an exact length, as 9 and 9 do for
    // cameraMatrix.
    int minCount = 0; // arrays only
    int maxCount = 0;
};

const CameraKey kCameraKeys[] = {
    {"cameraIsFisheye", KeyKind::Boolean},   {"cameraMatrix", KeyKind::Numbers, 9, 9},
    {"distortionMatrix", KeyKind::Numbers, 4, 14}, {"inversePerspective", KeyKind::Numbers, 9, 9},
    {"mapScale", KeyKind::Number},           {"cameraSizeX", KeyKind::Integer},
    {"cameraSizeY", KeyKind::Integer},       {"isHeadCamera", KeyKind::Boolean},
    {"cameraScale", KeyKind::Number},        {"cameraOffsetX", KeyKind::Number},
    {"cameraOffsetY", KeyKind::Number},      {"cameraHeadZStart", KeyKind::Number},
    {"cameraResolutionX", KeyKind::Number},  {"cameraResolutionY", KeyKind::Number},
    {"backgroundAdjust", KeyKind::Numbers, 4, 4},
};

QString tr(const char *text)
{
    return QCoreApplication::translate("CameraData", text);
}

// The readers take a number only when the field it goes into holds it: a
// float for the scales and offsets, a 32-bit integer for the frame sizes.
// Anything else reads as a missing key.
QString refusalOf(const CameraKey &key, const QJsonValue &value)
{
    switch (key.kind) {
    case KeyKind::Boolean:
        return value.isBool() ? QString() : tr("not true or false");
    case KeyKind::Number: {
        if (!value.isDouble())
            return tr("not a number");
        float number = 0.0f;
        return jsonNumberFit(value, number) == JsonNumberFit::Fits ? QString() : tr("out of range");
    }
    case KeyKind::Integer: {
        if (!value.isDouble())
            return tr("not a number");
        const double number = value.toDouble();
        // A fraction gets its own reason before the range is tested: 640.5 is refused here, while
        // 3000000000 is whole, goes on and is too large for int32_t.
        if (std::isfinite(number) && std::trunc(number) != number)
            return tr("not a whole number");
        int32_t whole = 0;
        return jsonNumberFit(value, whole) == JsonNumberFit::Fits ? QString() : tr("out of range");
    }
    case KeyKind::Numbers: {
        if (!value.isArray())
            return tr("not a list of numbers");
        const QJsonArray numbers = value.toArray();
        for (const QJsonValue &n : numbers)
            if (!n.isDouble())
                return tr("not a list of numbers");
        // Only a list made up of numbers gets as far as the length test: three numbers for
        // distortionMatrix give "not a list of 4 to 14 numbers".
        if (numbers.size() < key.minCount || numbers.size() > key.maxCount)
            return key.minCount == key.maxCount ? tr("not a list of %1 numbers").arg(key.minCount)
                                                : tr("not a list of %1 to %2 numbers").arg(key.minCount).arg(key.maxCount);
        return {};
    }
    }
    return tr("not camera data");
}

} // namespace

namespace cameradata {

const QStringList &keys()
{
    // Built at the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const QStringList names = [] {
        QStringList out;
        for (const CameraKey &key : kCameraKeys)
            out << QString::fromLatin1(key.name);
        return out;
    }();
    return names;
}

QString refusal(const QString &key, const QJsonValue &value)
{
    for (const CameraKey &k : kCameraKeys)
        if (key == QLatin1String(k.name))
            return refusalOf(k, value);
    return tr("not camera data");
}

bool usable(const QString &key, const QJsonValue &value)
{
    return refusal(key, value).isEmpty();
}

} // namespace cameradata
