// The least galvo rotary runner.

#include "ui/galvo/rotaryrunner_galvo.h"

RotaryRunner_Galvo::RotaryRunner_Galvo(QWidget *parent) : LeastDialog(parent, tr("Rotary Marking")) {}
