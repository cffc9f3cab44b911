#pragma once

// What the test-pattern dialogs share: the generated design they own (layers
// and the shapes on them), the numbering every generated layer gets, and the
// window options a test run switches off and restores.

#include "app/core/rect2.h"
#include "model/layers/cutsetting.h"
#include "model/shapes/shape.h"

#include <QLabel>
#include <QList>
#include <QString>

#include <memory>
#include <vector>

class JobRoadHost;

// The test dialogs' forms: a widget under its form name, a right-aligned
// name label.
template <class T>
T *namedWidget(T *widget, const char *name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

inline QLabel *rightLabel(const QString &text, const char *name)
{
    auto *label = namedWidget(new QLabel(text), name);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

// A generated test outside the open design. Layers are declared before the
// shapes, so the shapes that point at them go first.
struct TestPattern
{
    std::vector<std::unique_ptr<CutSetting>> layers;
    std::vector<std::unique_ptr<Shape>> shapes;
    Rect2 bounds;

    // The shapes as the job road takes them (still owned here).
    QList<Shape *> shapeList() const;
};

// A palette entry of its own, of the kind the test generators set, and the
// layer's order number: the job builder keeps one plan layer per order
// number, so layers sharing one would burn with the first one's settings.
void numberTestLayer(CutSetting &layer, int paletteIndex, int ordinal);

// Switches the run options off for the life of a test run and restores them
// however the run ends: always the three preferences "SimpleMode",
// "Optimize_OptimizeCuts" and "ShowLaserPosition", and with windowOptions
// also the window's Cut Selected and Optimize switches.
class RunOptionsGuard
{
public:
    RunOptionsGuard(JobRoadHost *host, bool windowOptions);
    ~RunOptionsGuard();
    RunOptionsGuard(const RunOptionsGuard &) = delete;
    RunOptionsGuard &operator=(const RunOptionsGuard &) = delete;

private:
    JobRoadHost *m_host; // not owned; null leaves the window's switches alone
    bool m_simple = false, m_optimize = false, m_position = false;
    bool m_cutSelected = false, m_swapped = false;
};
