// The protocols' message callback and the edit bar's listeners: a typed
// position, size, scale or angle becomes one undo step on the selection,
// about the anchor the edit-origin chooser names.

#include "ui/mainwindow/mainwindow.h"

#include "app/core/appstate.h"
#include "app/core/laserevent.h"
#include "model/document/appprefs.h"
#include "model/undo/undomanager.h"
#include "model/undo/undotransformcommands.h"
#include "ui/widgets/originwidget.h"

#include "ui_mainwindow.h"

#include <cmath>

namespace {

// The rotate entry takes degrees; the command turns by radians.
constexpr float kDegreesToRadians = 0.017453292f;

} // namespace

void MainWindow::postMessage(const QString &text, int kind)
{
    // Any thread: the queue trims and appends under its own lock; the tick
    // takes the records on the GUI thread.
    m_protocolMessages.postMessage(text, kind);
}

bool MainWindow::editBarMayPush() const
{
    if (!appState().document || !appState().prefs || !appState().undoManager || m_selection.shapes.isEmpty())
        return false;
    return editCommandsAllowed();
}

Point2 MainWindow::editBarPivot(const Rect2 &bounds) const
{
    int h = 1;
    int v = 1;
    if (m_editOrigin)
        m_editOrigin->origin(h, v);
    return appState().prefs->anchorPoint(bounds, h, v);
}

void MainWindow::numEditChanged(QNumEdit *edit, float value)
{
    if (edit != m_rotateEdit || value == 0.0f || !std::isfinite(value) || !editBarMayPush())
        return;
    const AppPrefs &prefs = *appState().prefs;
    const Point2 pivot = editBarPivot(boundsOfShapes(m_selection.shapes));
    float degrees = value;
    if (prefs.mirrorX != prefs.mirrorY)
        degrees = -degrees;
    appState().undoManager->push(new UndoRotateShapes(m_selection.shapes, degrees * kDegreesToRadians, pivot));
    LaserEvent::send(ShapesTransformed);
}

void MainWindow::xyControlChanged(QXYControl *control, bool isX, float value)
{
    if (!control || !std::isfinite(value) || !editBarMayPush())
        return;
    const Rect2 bounds = boundsOfShapes(m_selection.shapes);
    const Point2 pivot = editBarPivot(bounds);
    const bool lockAspect = ui->actionLock_Aspect->isChecked();
    UndoManager &undo = *appState().undoManager;

    if (control == m_sizeControl || control == m_scaleControl) {
        // A size or scale of 0 would leave shapes no later size can undo.
        if (!(value > 0.0f))
            return;
        Point2 scale(1.0f, 1.0f);
        float &typed = isX ? scale.x : scale.y;
        float &other = isX ? scale.y : scale.x;
        if (control == m_sizeControl) {
            const float current = isX ? bounds.width : bounds.height;
            if (current != 0.0f)
                typed = value / current;
        } else {
            typed = value / 100.0f;
        }
        if (lockAspect)
            other = typed;
        if (typed == 1.0f || !std::isfinite(typed) || !(typed > 0.0f))
            return;
        undo.push(new UndoScaleShapes(m_selection.shapes, scale, pivot));
    } else if (control == m_positionControl) {
        const float from = isX ? pivot.x : pivot.y;
        if (value == from)
            return;
        const float by = value - from;
        undo.push(new UndoMoveShapes(m_selection.shapes, isX ? Point2(by, 0.0f) : Point2(0.0f, by)));
    }
}
