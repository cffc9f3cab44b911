#pragma once

// One job file kept in a controller's memory, as the protocols list them.

#include <QByteArray>

struct ControllerFile
{
    QByteArray name; // as the controller stores it
    // Free text about the file; the DSP controllers give its running time.
    QByteArray info;
};
