#pragma once

// Least forms of the test-run dialogs (focus, interval and material tests),
// made and run through the dialog factory. Each is replaced by its real
// class, under the same name, by the test dialogs' own work; they are
// handed what they need and include nothing of the main window.

#include "ui/dialogs/dialogfactory.h"

#include <QList>

class CutSetting;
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

// Burns a grid of speed and power steps with the three layers the window
// keeps for it; the user's edits of them stay for the next test.
class MaterialTest : public LeastDialog
{
    Q_OBJECT
public:
    MaterialTest(QWidget *parent, Protocol *protocol, const QList<CutSetting *> &layers);
    Protocol *protocol() const { return m_protocol; }
    const QList<CutSetting *> &layers() const { return m_layers; }

private:
    Protocol *m_protocol = nullptr; // not owned
    QList<CutSetting *> m_layers;   // the window's
};
