#pragma once

// Least forms of the galvo dialogs that main-window commands run by class,
// made and run through the dialog factory. The galvo devices' own work
// replaces each by its real class under the same name; the correction
// wizard and the correction test are real already.

#include "ui/dialogs/dialogfactory.h"
#include "ui/galvo/calibration/galvocorrectiontest.h"
#include "ui/galvo/calibration/galvocorrectionwizard.h"

#include <QList>

#include <cstdint>

class LaserDevice;
class Protocol;
class Shape;
class UndoGroup;

// Runs the job a set number of times, advancing an external axis between
// runs; given the active protocol and device.
class RepeatMarking_Galvo : public LeastDialog
{
    Q_OBJECT
public:
    RepeatMarking_Galvo(QWidget *parent, Protocol *protocol, LaserDevice *device);

    Protocol *protocol() const { return m_protocol; }
    LaserDevice *device() const { return m_device; }

private:
    Protocol *m_protocol = nullptr;  // not owned
    LaserDevice *m_device = nullptr; // not owned
};

// Warps the selection for marking on a tapered object. Its pending step is
// the warp shown in the design while it is open: the caller pushes it on
// OK, undoes and deletes it on Cancel. It may be null (the least dialog
// makes none, nor does the real one for a selection without width or
// height); the dialog never deletes it.
class TaperWarpDialog : public LeastDialog
{
    Q_OBJECT
public:
    explicit TaperWarpDialog(QWidget *parent = nullptr);

    void setShapes(const QList<Shape *> &shapes);
    const QList<Shape *> &shapes() const { return m_shapes; }
    UndoGroup *pendingStep() const { return m_pendingStep; }
    // Hands the step to the caller, leaving none.
    UndoGroup *takePendingStep();
    // The warp's own updates (and tests' scripts) set it.
    void setPendingStep(UndoGroup *step) { m_pendingStep = step; }

private:
    QList<Shape *> m_shapes; // not owned
    UndoGroup *m_pendingStep = nullptr;
};

// The cylinder projection: the opener fills the five values from the
// protocol and reads them back after acceptance.
class ProjectionSetupDialog : public LeastDialog
{
    Q_OBJECT
public:
    ProjectionSetupDialog(QWidget *parent, Protocol *protocol);
    Protocol *protocol() const { return m_protocol; }

    bool enabled = false;
    int32_t axis = 0;
    float diameter = 0.0f;
    float focus = 0.0f;
    bool convex = false;

private:
    Protocol *m_protocol = nullptr; // not owned
};

// The rotary set-up of other devices (RotarySetupDialog) and of galvo
// devices (RotarySetupDialog_Galvo); the opener sets device and protocol
// before running it.
class RotarySetupDialog : public LeastDialog
{
    Q_OBJECT
public:
    explicit RotarySetupDialog(QWidget *parent = nullptr);
    LaserDevice *device = nullptr; // not owned
    Protocol *protocol = nullptr;  // not owned
};

class RotarySetupDialog_Galvo : public LeastDialog
{
    Q_OBJECT
public:
    explicit RotarySetupDialog_Galvo(QWidget *parent = nullptr);
    LaserDevice *device = nullptr; // not owned
    Protocol *protocol = nullptr;  // not owned
};
