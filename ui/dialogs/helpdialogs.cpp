// Least help dialogs: titled like their home classes, closed at once.

#include "ui/dialogs/helpdialogs.h"

HelpDialog::HelpDialog(QWidget *parent) : LeastDialog(parent, tr("Help and Notes")) {}

