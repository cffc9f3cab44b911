// The least continuous-framing dialog.

#include "ui/dialogs/framing/framecontinuous.h"

FrameContinuous::FrameContinuous(QWidget *parent) : LeastDialog(parent, tr("Framing")) {}
