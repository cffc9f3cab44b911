#pragma once

// The DXF export's pieces outside the translator class: the group writer,
// the nearest colour number and the points of a polyline run.

#include <QColor>
#include <QVariant>

class QTextStream;

// One point of a polyline run in world millimetres; bulge is the DXF bulge
// of the segment that starts here (0 for a straight one).
struct DxfRunPoint
{
    double x = 0.0;
    double y = 0.0;
    double bulge = 0.0;
};

// Two lines: two spaces and the code, then the value (a string, a 32-bit
// integer, a float or a double in the stream's real-number form). Any other
// value type writes an empty line and a debug message.
void writeDxfGroup(QTextStream &out, int code, const QVariant &value);

// The colour number 1 to 255 nearest to the colour (sum of squared channel
// differences; the lowest number wins a tie).
int nearestAciIndex(const QColor &colour);
