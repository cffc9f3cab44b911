// The frame outline shared by the DSP families, and the duration text of
// the Ruida counters.

#include "CoreGui/laser/dsp/dspframe.h"

#include <QString>

QList<Point2> frameTrace(const QList<Point2> &points, Point2 head, Point2 offset)
{
    QList<Point2> placed;
    for (const Point2 &p : points)
        placed.append(Point2(p.x + offset.x, p.y + offset.y));
    if (placed.isEmpty())
        return placed;
    int nearest = 0;
    double best = -1.0;
    for (int i = 0; i < placed.size(); ++i) {
        const double dx = double(placed[i].x) - head.x, dy = double(placed[i].y) - head.y;
        const double d = dx * dx + dy * dy;
        // The first of equally near points wins.
        if (best < 0.0 || d < best) {
            best = d;
            nearest = i;
        }
    }
    QList<Point2> trace = placed.mid(nearest) + placed.mid(0, nearest);
    trace.append(trace.first());
    return trace;
}

QString formatDuration(int seconds)
{
    const int hours = seconds / 3600;
    const int minutes = (seconds - hours * 3600) / 60;
    return QString::asprintf("%d:%02d:%02d", hours, minutes, seconds % 60);
}
