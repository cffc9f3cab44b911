#pragma once

// The window's routines whose owners have not landed yet say that they
// were asked, and do nothing else.

#include "app/core/debuglog.h"

#include <QDebug>

inline void leastForm(const char *name)
{
    if (debugLogFlag)
        qDebug() << "MainWindow:" << name << "is not built yet";
}
