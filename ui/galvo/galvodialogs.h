#pragma once

// Least forms of the galvo dialogs that main-window commands run by class,
// made and run through the dialog factory. The galvo devices' own work
// replaces each by its real class under the same name; the correction
// wizard, the correction test, the rotary set-ups, the cylinder projection
// and the taper warp are real already.

#include "ui/dialogs/dialogfactory.h"
#include "ui/galvo/calibration/galvocorrectiontest.h"
#include "ui/galvo/calibration/galvocorrectionwizard.h"
#include "ui/galvo/cylinder/projectionsetupdialog.h"
#include "ui/galvo/cylinder/taperwarpdialog.h"
#include "ui/galvo/rotary/rotarysetupdialog.h"
#include "ui/galvo/rotary/rotarysetupdialog_galvo.h"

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
