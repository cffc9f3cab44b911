#pragma once

// Least form of the job preview, made and run through the dialog factory:
// the program closes it at once with nothing chosen. The preview's own work
// replaces it under the same name.

#include "app/core/point2.h"
#include "ui/dialogs/dialogfactory.h"

#include <array>
#include <cstdint>

struct CutPlan;

class PreviewDialog : public LeastDialog
{
    Q_OBJECT
public:
    // What the preview's "from here" actions ask the caller to re-run.
    enum FromHere : int { None = 0, Start = 1, Send = 2, Save = 3 };

    PreviewDialog(QWidget *parent, CutPlan *plan, const Point2 &anchor);

    CutPlan *plan() const { return m_plan; }
    const Point2 &anchor() const { return m_anchor; }

    // The chosen action and the motion segment it resumes at (item, pass,
    // primitive); None unless the dialog was accepted through one.
    int fromHere() const { return m_fromHere; }
    const std::array<int32_t, 3> &resumePoint() const { return m_resumePoint; }
    void chooseFromHere(int action, const std::array<int32_t, 3> &resumePoint);

private:
    CutPlan *m_plan;
    Point2 m_anchor;
    int m_fromHere = None;
    std::array<int32_t, 3> m_resumePoint{};
};
