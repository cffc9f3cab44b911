#pragma once

// Least forms of the helper dialogs and panels the main window opens (the
// alignment and boolean helpers, closing shapes with a tolerance), made
// through the dialog factory. Each is
// replaced by its real class, under the same name, by the helper dialogs'
// own work.

#include "ui/dialogs/dialogfactory.h"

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
