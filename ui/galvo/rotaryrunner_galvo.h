#pragma once

// Least form of the "Rotary Marking" dialog that runs a built job slice by
// slice on a galvo machine with a rotary, made and run through the dialog
// factory: it takes what the job road hands it and is rejected, so nothing
// runs. The galvo devices' rotary work replaces it with the real dialog
// under the same name.

#include "app/core/matrix2.h"
#include "ui/dialogs/dialogfactory.h"

#include <QList>

class LaserDevice;
class Protocol;
class Shape;
struct CutPlan;

class RotaryRunner_Galvo : public LeastDialog
{
    Q_OBJECT
public:
    explicit RotaryRunner_Galvo(QWidget *parent = nullptr);

    // Set by the opener after construction; none is owned.
    Protocol *protocol = nullptr;
    LaserDevice *device = nullptr;
    CutPlan *plan = nullptr;
    QList<Shape *> shapes; // the shapes the plan was built from
    Matrix2 printCutTransform = Matrix2::identity; // the window's output transform
};
