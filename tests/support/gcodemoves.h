#pragma once

// The moves a GRBL machine makes of the G-code lines a test captured, for
// checking a job's cuts against its design by hand.

#include <QByteArray>
#include <QList>
#include <QRegularExpression>
#include <QString>

#include <cmath>
#include <vector>

namespace gcodemoves {

struct Point
{
    double x = 0, y = 0;
};

inline double distance(const Point &a, const Point &b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

// One G0 or G1 move that went somewhere, with the modal words in force.
struct Move
{
    Point from, to;
    double s = 0, f = 0;
    int tool = 5, air = 9;
    bool rapid = false;
};

// Reads the lines as GRBL does: G90/G91, G0/G1, X Y S F words kept modal,
// M3/M4/M5 and M8/M9 remembered; "$" lines (settings, homing, jogs) are the
// controller's own and leave the program's state alone.
inline std::vector<Move> movesOf(const QList<QByteArray> &lines, Point at = {})
{
    std::vector<Move> moves;
    bool relative = false;
    int motion = 0, tool = 5, air = 9;
    double s = 0, f = 0;
    static const QRegularExpression word(QStringLiteral("([GMXYSF])(-?[0-9.]+)"));
    for (const QByteArray &line : lines) {
        if (line.startsWith('$'))
            continue;
        bool hasXY = false;
        Point target = at;
        for (auto m = word.globalMatch(QString::fromLatin1(line)); m.hasNext();) {
            const auto w = m.next();
            const QChar letter = w.captured(1).at(0);
            const double v = w.captured(2).toDouble();
            if (letter == QLatin1Char('G')) {
                if (v == 90)
                    relative = false;
                else if (v == 91)
                    relative = true;
                else if (v == 0 || v == 1)
                    motion = int(v);
            } else if (letter == QLatin1Char('M')) {
                if (v == 3 || v == 4 || v == 5)
                    tool = int(v);
                else if (v == 8 || v == 9)
                    air = int(v);
            } else if (letter == QLatin1Char('X')) {
                target.x = relative ? target.x + v : v;
                hasXY = true;
            } else if (letter == QLatin1Char('Y')) {
                target.y = relative ? target.y + v : v;
                hasXY = true;
            } else if (letter == QLatin1Char('S')) {
                s = v;
            } else if (letter == QLatin1Char('F')) {
                f = v;
            }
        }
        if (hasXY) {
            moves.push_back({at, target, s, f, tool, air, motion == 0});
            at = target;
        }
    }
    return moves;
}

} // namespace gcodemoves
