#pragma once

// Least forms of the helper dialogs and panels the main window opens (the
// alignment and boolean helpers, closing shapes with a tolerance, the
// centre finder), made through the dialog factory. Each is
// replaced by its real class, under the same name, by the helper dialogs'
// own work.

#include "ui/dialogs/dialogfactory.h"

class Protocol;

class AlignToolsHelper : public LeastDialog
{
    Q_OBJECT
public:
    explicit AlignToolsHelper(QWidget *parent = nullptr);
};

class BooleanHelper : public LeastDialog
{
    Q_OBJECT
public:
    explicit BooleanHelper(QWidget *parent = nullptr);
};

class CloseShapesWidget : public LeastDialog
{
    Q_OBJECT
public:
    explicit CloseShapesWidget(QWidget *parent = nullptr);
};

// The centre finder, modeless: the user jogs to points on a circle's edge
// through the active protocol.
class CenterFinderDialog : public LeastDialog
{
    Q_OBJECT
public:
    CenterFinderDialog(QWidget *parent, Protocol *protocol);
    Protocol *protocol() const { return m_protocol; }

private:
    Protocol *m_protocol = nullptr; // not owned
};
