#pragma once

// A scripted progress sink and readers of scan output for the scan-engine tests.

#include "app/core/progress.h"
#include "model/shapes/pathshape.h"

#include <QString>
#include <QStringList>

#include <vector>

// Records values and labels; reports a cancel from the given poll on
// (counting from 1; 0 never cancels).
class ScriptedProgress : public Progress
{
public:
    explicit ScriptedProgress(int cancelAtPoll = 0) : m_cancelAt(cancelAtPoll) {}
    void setValue(int value) override { values.push_back(value); }
    bool wasCanceled() const override
    {
        ++polls;
        return m_cancelAt > 0 && polls >= m_cancelAt;
    }
    void setLabelText(const QString &text) override { labels.append(text); }

    std::vector<int> values;
    QStringList labels;
    mutable int polls = 0;

private:
    int m_cancelAt;
};

struct Span
{
    float x0, y0, x1, y1, power;
    bool rowStart;
};

// Two-vertex primitives only (burn spans), in output order.
inline std::vector<Span> spans(const PathShape &p)
{
    std::vector<Span> out;
    for (const Prim &q : p.prims) {
        if (q.start == q.end)
            continue;
        const Vert &a = p.verts.at(q.start), &b = p.verts.at(q.end);
        out.push_back({a.x, a.y, b.x, b.y, a.c0x, (a.flag & 0xFF) == 1});
    }
    return out;
}

// Single-vertex primitives (overscan points and dots).
inline std::vector<Vert> points(const PathShape &p)
{
    std::vector<Vert> out;
    for (const Prim &q : p.prims)
        if (q.start == q.end)
            out.push_back(p.verts.at(q.start));
    return out;
}

inline double burnLength(const PathShape &p)
{
    double total = 0.0;
    for (const Span &s : spans(p))
        total += std::hypot(double(s.x1) - s.x0, double(s.y1) - s.y0);
    return total;
}
