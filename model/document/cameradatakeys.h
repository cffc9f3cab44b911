#pragma once

// The camera keys of a device's "Settings" (lens, alignment and head-camera
// data) with the JSON form each of their readers takes. The camera data file
// and the machines that keep camera data of their own hand these values in
// from outside; a value of another form would read as a missing key and
// throw away the working calibration, so it is refused where it comes in.

#include <QJsonValue>
#include <QStringList>

namespace cameradata {

// The fifteen keys, in the camera data file's order (the three lens keys first).
const QStringList &keys();

// Whether value has the form the readers of key take and fits the field it
// is read into; false for any other key.
bool usable(const QString &key, const QJsonValue &value);
// Why not, for the user ("out of range"); empty when usable.
QString refusal(const QString &key, const QJsonValue &value);

} // namespace cameradata
