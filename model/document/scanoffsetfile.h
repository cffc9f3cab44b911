#pragma once

// ScanOffset rows as JSON: the device profile's "ReverseIntervals" arrays and
// the scanning-offset file (.vtso), {"ScanOffsets": [rows]}, share one form
// of a row, {"LineShift", "Speed", "StartAdjust"}.

#include "model/document/scanoffset.h"

#include <QByteArray>
#include <QJsonArray>
#include <QList>

// The rows in list order, each value the row's float widened to double.
QJsonArray scanOffsetsToJson(const QList<ScanOffset> &rows);

// The rows of such an array in its order. Elements that are not objects are
// skipped; a member that is missing, not a number or beyond a float keeps
// the previous element's value, 0 for the first element.
QList<ScanOffset> scanOffsetsFromJson(const QJsonArray &array);

// The indented .vtso document of the rows.
QByteArray scanOffsetFileBytes(const QList<ScanOffset> &rows);
