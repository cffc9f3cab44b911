#pragma once

// What the design commands need of the window that runs them, so that they
// are tested with a fake host and include nothing of the window.

class OriginWidget;
struct Point2;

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

    // ---- image commands and the dialogs they open ----
};
