#pragma once

// Least form of the small device dialogs that the start-up checks open,
// made and run through the dialog factory. Replaced by the real dialog,
// under the same name, by the small device dialogs' own work.

#include "ui/dialogs/dialogfactory.h"

// Shown when no device profile exists. Its codes: 0 ask again at the next
// event-loop turn, 1 work without a machine, anything else quit.
class InitialDeviceDialog : public LeastDialog
{
    Q_OBJECT
public:
    enum Answer : int { AskAgain = 0, NoMachine = 1, Quit = 2 };

    // Its least answer is "work without a machine": a rejection would ask
    // again at once, forever, and quitting would end the program.
    explicit InitialDeviceDialog(QWidget *parent = nullptr);
};
