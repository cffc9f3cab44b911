#pragma once

// The galvo dialogs that main-window commands run by class, made and run
// through the dialog factory.

#include "ui/dialogs/dialogfactory.h"
#include "ui/galvo/calibration/galvocorrectiontest.h"
#include "ui/galvo/calibration/galvocorrectionwizard.h"
#include "ui/galvo/cylinder/projectionsetupdialog.h"
#include "ui/galvo/cylinder/taperwarpdialog.h"
#include "ui/galvo/repeat/repeatmarking_galvo.h"
#include "ui/galvo/rotary/rotarysetupdialog.h"
#include "ui/galvo/rotary/rotarysetupdialog_galvo.h"
#include "ui/galvo/settings/devicesettingsdialog_galvo.h"
