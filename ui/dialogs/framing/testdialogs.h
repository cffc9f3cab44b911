#pragma once

// Least forms of the focus and interval test dialogs,
// made and run through the dialog factory. Each is replaced by its real
// class, under the same name, by the test dialogs' own work; they are
// handed what they need and include nothing of the main window.

#include "ui/dialogs/dialogfactory.h"

#include <QList>

class LaserDevice;
class Protocol;

class FocusTest : public LeastDialog
{
    Q_OBJECT
public:
    FocusTest(QWidget *parent, Protocol *protocol, LaserDevice *device);
    Protocol *protocol() const { return m_protocol; }
    LaserDevice *device() const { return m_device; }

private:
    Protocol *m_protocol = nullptr;  // not owned
    LaserDevice *m_device = nullptr; // not owned
};

class IntervalTest : public LeastDialog
{
    Q_OBJECT
public:
    IntervalTest(QWidget *parent, LaserDevice *device);
    LaserDevice *device() const { return m_device; }

private:
    LaserDevice *m_device = nullptr; // not owned
};
