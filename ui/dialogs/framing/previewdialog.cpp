/*
 * Keeps the plan pointer and a copy of the anchor, and records a chosen action with its resume
 * point for the caller.
 */
#include "ui/dialogs/framing/previewdialog.h"

PreviewDialog::PreviewDialog(QWidget *parent, CutPlan *plan, const Point2 &anchor)
    : LeastDialog(parent, tr("Preview")), m_plan(plan), m_anchor(anchor)
{
    setObjectName(QStringLiteral("PreviewDialog"));
    setWindowFlag(Qt::Dialog);
}

void PreviewDialog::chooseFromHere(int action, const std::array<int32_t, 3> &resumePoint)
{
    m_fromHere = action;
    m_resumePoint = resumePoint;
}
