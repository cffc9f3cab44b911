#pragma once

// The outline a DSP frame traces: the job's points placed by the offset,
// started at the point nearest the head and closed on that point again.

#include "app/core/point2.h"

#include <QList>

QList<Point2> frameTrace(const QList<Point2> &points, Point2 head, Point2 offset);
// "%d:%02d:%02d" of a count of seconds.
QString formatDuration(int seconds);
