// Flood-fill orderings of the scan rows: islands of connected spans for
// ordinary machines, and the galvo serpentine that writes span by span.

#include "geometry/raster/rasterscanner.h"

#include "app/core/progress.h"
#include "model/shapes/pathshape.h"

#include <QDebug>
#include <QElapsedTimer>

#include <cmath>
#include <limits>

namespace {

// Orders the burn spans of the scan rows for flood filling, reading each row's crossings as start
// and end pairs. emitSnake copies the rows, refills them with one island of chained spans at a
// time and hands each island to emitLines. emitSnakeGalvo walks the rows itself, removing each
// span as it appends the span's two vertices to output. Both consume the crossings. The logarithm
// weighs distances in emitSnake's choice; at zero it gives minus infinity, so a span centred
// exactly on the previous one wins.
double L(double v)
{
    return std::log(v);
}

Vert walkVertex(const Point2 &p, float power)
{
    Vert v(p.x, p.y);
    v.c0x = power;
    v.c1x = power;
    v.c0y = 0.0f;
    v.c1y = 0.0f;
    v.flag = 0;
    return v;
}

} // namespace

// The search starts one step past row, so row -1 with step 1 begins at 0. -1 means no span is left
// on that side.
int RasterScanner::nextNonEmptyRow(int row, int step) const
{
    if (step == 0)
        return -1;
    for (int r = row + step; r >= 0 && r < rows.size(); r += step) {
        if (rows.at(r).size() >= 2)
            return r;
    }
    return -1;
}

int RasterScanner::nearestSpanRow(int row, int step, float x, float rowCost) const
{
    if (step == 0)
        return -1;
    int best = -1;
    double bestCost = std::numeric_limits<double>::infinity();
    double travelled = 0.0;
    for (int r = row + step; r >= 0 && r < rows.size(); r += step) {
        const QList<Crossing> &c = rows.at(r);
        for (qsizetype k = 0; k + 1 < c.size(); k += 2) {
            const double mid = (double(c.at(k).x) + c.at(k + 1).x) * 0.5;
            // The adjoining row adds no travel. With x = 10 and a row cost of 0.1, a span centred
            // at 14 there costs 4, while one centred at 10 twenty-one rows away costs 2 and wins.
            const double cost = std::fabs(mid - x) + travelled;
            if (cost < bestCost) {
                bestCost = cost;
                best = r;
            }
        }
        // Once a candidate is found, the search ends after 50 of accumulated row cost; without one
        // it runs to the end of the table.
        if (best >= 0 && travelled > 50.0)
            break;
        travelled += rowCost;
    }
    return best;
}

void RasterScanner::emitSnake(float offset, bool bidir, bool ramp, float rampLength,
                              const SpatialQuery *rampGrid)
{
    QList<QList<Crossing>> remaining = rows;
    qint64 left = 0;
    // An unpaired last crossing is not taken by the loops below; counting it would keep the outer
    // loop from ending.
    for (const QList<Crossing> &r : std::as_const(remaining))
        left += r.size() & ~qsizetype(1);
    // Each pass takes at least one span from every row that still has one, so left falls to 0.
    while (left > 0) {
        for (QList<Crossing> &r : rows)
            r.clear();
        bool started = false;
        double a = 0.0, b = 0.0;
        for (int r = 0; r < remaining.size(); ++r) {
            QList<Crossing> &rem = remaining[r];
            const qsizetype spans = rem.size() / 2;
            if (spans == 0)
                continue;
            qsizetype take = spans - 1;
            if (started) {
                double bestCost = std::numeric_limits<double>::infinity();
                int k = 1;
                bool any = false;
                for (qsizetype j = spans - 1; j >= 0; --j, ++k) {
                    const double s = rem.at(2 * j).x;
                    const double e = rem.at(2 * j + 1).x;
                    // a to b is the extent taken in the previous row. With 0 to 10, a span 2 to 6,
                    // second from the right, costs ln 2 + 4 = 4.69; the rightmost at 12 to 20
                    // costs ln 22 + ln 2 + ln 10 + 2 = 8.09, so the first is taken.
                    double cost = L(std::fabs((s + e) - (a + b)));
                    if (s < a)
                        cost += L(a - s);
                    if (s > b)
                        cost += L(s - b);
                    if (e < a)
                        cost += L(a - e);
                    if (e > b)
                        cost += L(e - b);
                    cost += 2.0 * k;
                    if (!any || cost < bestCost) {
                        bestCost = cost;
                        take = j;
                        any = true;
                    }
                }
            }
            const Crossing cs = rem.at(2 * take);
            const Crossing ce = rem.at(2 * take + 1);
            rem.remove(2 * take, 2);
            insertCrossing(cs.x, cs.winding, cs.power, r);
            insertCrossing(ce.x, ce.winding, ce.power, r);
            left -= 2;
            a = cs.x;
            b = ce.x;
            started = true;
            // Neighbours closer than the run-up join this island's row.
            for (bool grew = true; grew;) {
                grew = false;
                for (qsizetype j = 0; j + 1 < rem.size(); j += 2) {
                    const double s = rem.at(j).x;
                    const double e = rem.at(j + 1).x;
                    // With leadIn 5 and an island of 0 to 10, a span from 14 to 20 joins, and the
                    // widened 0 to 20 then reaches one starting at 24. The loop restarts after
                    // each join, since the indices have shifted and the extent has grown.
                    if (std::fabs(s - b) <= leadIn || std::fabs(e - a) <= leadIn) {
                        const Crossing js = rem.at(j);
                        const Crossing je = rem.at(j + 1);
                        rem.remove(j, 2);
                        insertCrossing(js.x, js.winding, js.power, r);
                        insertCrossing(je.x, je.winding, je.power, r);
                        left -= 2;
                        a = std::min(a, s);
                        b = std::max(b, e);
                        grew = true;
                        break;
                    }
                }
            }
        }
        emitLines(output, offset, bidir, ramp, rampLength, rampGrid);
    }
    for (QList<Crossing> &r : rows)
        r.clear();
}

// Each round finds a row, burns one span in it and flips the direction. While spans overlap the
// last one in x, the walk goes to the next filled row; when none does, jump makes the next round
// search both sides by cost.
void RasterScanner::emitSnakeGalvo(float offset, bool connect)
{
    PathShape *out = output;
    if (!out)
        return;
    qint64 total = 0;
    for (const QList<Crossing> &r : std::as_const(rows))
        total += r.size();
    qint64 consumed = 0;
    QElapsedTimer clock;
    clock.start();
    qint64 lastUpdate = -101; // the first span already reports

    int row = -1;
    int step = 1;
    bool forward = true;
    bool havePrevious = false;
    float prevEntry = 0.0f, prevExit = 0.0f;
    int prevRow = -1;
    bool jump = true;
    auto currentRowHasSpan = [&] { return row >= 0 && row < rows.size() && rows.at(row).size() >= 2; };
    auto done = [] { qDebug() << "Done? (snake fill terminated early)"; };
    for (;;) {
        int next = -1;
        // Spans left only in the row just burned are still burned: the
        // searches below never look at the current row.
        bool withinRow = false;
        if (!jump) {
            next = nextNonEmptyRow(row, step);
            if (next < 0) {
                step = -step;
                next = nextNonEmptyRow(row, step);
            }
        } else {
            const float exitX = havePrevious ? prevExit : 0.0f;
            const int r1 = nearestSpanRow(row, step, exitX, interval);
            const int r2 = nearestSpanRow(row, -step, exitX, interval);
            if (r1 >= 0 && r2 >= 0) {
                // The side fewer rows away wins; a tie keeps the direction.
                if (std::abs(r2 - row) < std::abs(r1 - row)) {
                    next = r2;
                    step = -step;
                } else {
                    next = r1;
                }
            } else if (r1 >= 0) {
                next = r1;
            } else if (r2 >= 0) {
                next = r2;
                step = -step;
            }
            jump = false;
        }
        if (next < 0) {
            if (!currentRowHasSpan()) {
                done();
                break;
            }
            next = row;
            withinRow = true;
        }
        row = next;
        QList<Crossing> &c = rows[row];
        qsizetype chosen = -1;
        float bestDist = std::numeric_limits<float>::infinity();
        const float target = havePrevious ? prevExit : 0.0f;
        for (qsizetype k = 0; k + 1 < c.size(); k += 2) {
            const float s = c.at(k).x;
            const float e = c.at(k + 1).x;
            // A span must overlap the previous one in x to continue the chain. Spans left in the
            // same row lie beside it, so the test is dropped for them.
            if (havePrevious && !withinRow) {
                const float lo = std::min(prevEntry, prevExit);
                const float hi = std::max(prevEntry, prevExit);
                if (e < lo || s > hi)
                    continue;
            }
            const float entry = forward ? s : e;
            const float dist = std::fabs(entry - target);
            if (dist < bestDist) {
                bestDist = dist;
                chosen = k;
            }
        }
        // Forgetting the previous span also lifts the overlap test, so the next round can take a
        // span from whichever row it reaches and the loop does not stall.
        if (chosen < 0) {
            jump = true;
            havePrevious = false;
            continue;
        }
        const Crossing cs = c.at(chosen);
        const Crossing ce = c.at(chosen + 1);
        const float entry = forward ? cs.x : ce.x;
        const float exit = forward ? ce.x : cs.x;
        const float power = forward ? cs.power : ce.power;
        const float y = rowY.at(row) + offset;
        const int entryIndex = int(out->verts.size());
        out->verts.append(walkVertex(fromScan.map(Point2(entry, y)), power));
        // The previous exit is the last vertex added, hence entryIndex - 1. Links join adjoining
        // rows and stay shorter than ten intervals along x, so under 1 mm at 0.1 mm.
        if (connect && havePrevious && !withinRow && std::abs(row - prevRow) <= 1
            && std::fabs(entry - prevExit) < 10.0f * interval && entryIndex > 0)
            out->prims.append(Prim(Prim::Line, entryIndex - 1, entryIndex));
        out->verts.append(walkVertex(fromScan.map(Point2(exit, y)), power));
        out->prims.append(Prim(Prim::Line, entryIndex, entryIndex + 1));
        c.remove(chosen, 2);
        consumed += 2;
        forward = !forward;
        prevEntry = entry;
        prevExit = exit;
        prevRow = row;
        havePrevious = true;

        if (progressDialog && clock.elapsed() - lastUpdate > 100) {
            lastUpdate = clock.elapsed();
            progressDialog->setValue(progressBase + int(qint64(progressSpan) * consumed / std::max<qint64>(1, total)));
            // A cancel leaves the spans written so far in output.
            if (progressDialog->wasCanceled())
                break;
        }
    }
}
