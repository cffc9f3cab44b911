#pragma once

// A JSON number taken into a typed field only when it fits the field: a
// double above the float range would become infinity (saved as null, so the
// next load silently resets it), one beyond an integer's range would wrap.
// Readers of the program's own files use these so that what they read is
// what they write back.

#include <QJsonValue>
#include <QString>

#include <cstdint>

enum class JsonNumberFit {
    NotANumber, // no JSON number at all: the reader treats the key as absent
    Fits,
    OutOfRange, // a number the field cannot hold
};

// Integers are cut toward zero first, as the files' readers have always done.
JsonNumberFit jsonNumberFit(const QJsonValue &value, float &target);
JsonNumberFit jsonNumberFit(const QJsonValue &value, int32_t &target);
JsonNumberFit jsonNumberFit(const QJsonValue &value, uint32_t &target);

void warnJsonNumberRefused(const QString &key, double value);

// The same, and a refused number logs one warning naming the key. target is
// changed only when the result is true.
template <class T>
bool readJsonNumber(const QJsonValue &value, const QString &key, T &target)
{
    const JsonNumberFit fit = jsonNumberFit(value, target);
    if (fit == JsonNumberFit::OutOfRange)
        warnJsonNumberRefused(key, value.toDouble());
    return fit == JsonNumberFit::Fits;
}
