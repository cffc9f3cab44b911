#pragma once

// Least forms of the device settings dialogs that main-window commands open
// by class, made and run through the dialog factory. Each is replaced by
// its real class, under the same name, by the device settings dialogs'
// own work.

#include "ui/dialogs/dialogfactory.h"

class Protocol;

// What an Orvix machine reports about itself; the opener sets protocol to
// the active protocol before running it.
class OrvixDeviceInfo : public LeastDialog
{
    Q_OBJECT
public:
    explicit OrvixDeviceInfo(QWidget *parent = nullptr);

    Protocol *protocol = nullptr; // not owned
};
