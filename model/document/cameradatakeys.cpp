#include "model/document/cameradatakeys.h"

#include <QJsonArray>

namespace {

enum class KeyKind { Boolean, Number, Integer, Numbers };

struct CameraKey
{
    const char *name;
    KeyKind kind;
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

bool fits(const CameraKey &key, const QJsonValue &value)
{
    switch (key.kind) {
    case KeyKind::Boolean:
        return value.isBool();
    case KeyKind::Number:
        return value.isDouble();
    case KeyKind::Integer:
        return value.isDouble() && value.toDouble() == double(qint64(value.toDouble()));
    case KeyKind::Numbers: {
        if (!value.isArray())
            return false;
        const QJsonArray numbers = value.toArray();
        if (numbers.size() < key.minCount || numbers.size() > key.maxCount)
            return false;
        for (const QJsonValue &n : numbers)
            if (!n.isDouble())
                return false;
        return true;
    }
    }
    return false;
}

} // namespace

namespace cameradata {

const QStringList &keys()
{
    static const QStringList names = [] {
        QStringList out;
        for (const CameraKey &key : kCameraKeys)
            out << QString::fromLatin1(key.name);
        return out;
    }();
    return names;
}

bool usable(const QString &key, const QJsonValue &value)
{
    for (const CameraKey &k : kCameraKeys)
        if (key == QLatin1String(k.name))
            return fits(k, value);
    return false;
}

} // namespace cameradata
