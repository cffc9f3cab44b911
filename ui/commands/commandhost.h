#pragma once

// What the design commands need of the window that runs them, so that they
// are tested with a fake host and include nothing of the window.

#include <QList>

class CutSetting;
class EditWindow;
class OriginWidget;
class QWidget;
class Selection;
class Shape;
struct Matrix2;
struct Point2;
struct Rect2;

class CommandHost
{
public:
    virtual ~CommandHost() = default;

    // ---- arrange commands ----
    // Moves the machine's head to a design point; no undo step.
    virtual void SetLaserPosition(const Point2 &position) = 0;
    // The edit bar's origin chooser; null while there is none.
    virtual OriginWidget *editOrigin() const = 0;

    // ---- selection, grouping, path, cut and clean-up commands ----
    // The window's selection, first selected first.
    virtual Selection &selection() = 0;
    // Makes the tool current (1 is the Select tool).
    virtual void selectTool(int id) = 0;
    // The canvas's current tool ends what it is doing; the canvas repaints.
    virtual void finishToolAction() = 0;
    // Auto-save is paused while a long command runs; starting does nothing
    // while the timer runs or auto-save is off.
    virtual void startAutoSaveTimer() = 0;
    virtual void stopAutoSaveTimer() = 0;
    // While busy the canvas's timer does no work.
    virtual void setCommandBusy(bool busy) = 0;
    // The print-and-cut alignment, identity when none is active.
    virtual const Matrix2 &outputTransform() const = 0;
    // The job's reference rectangle in output coordinates.
    virtual bool checkOutputBounds(Rect2 &bounds, bool includeEverything, bool checkWorkArea, bool &outOfArea) = 0;
    // The layer chosen in the cut-layer list, or null.
    virtual CutSetting *selectedCutSetting() const = 0;
    // The parent of the boxes and progress dialogs the commands open.
    virtual QWidget *commandParent() = 0;

    // ---- image commands and the dialogs they open ----
    virtual EditWindow *canvas() const = 0;
    // Each locked shape, and every group with its children, gets an unlock
    // step; asUndoGroup wraps them in an "Unlock Shapes" group of their own.
    virtual void unlockShapes(const QList<Shape *> &shapes, bool asUndoGroup) = 0;
    // The layer list and quick settings shown again after a layer changed.
    virtual void RedrawQuickCutSettings() = 0;
};
