// The one main-window pointer behind mainWindowObject().
#include "app/core/mainwindowobject.h"

namespace {
QObject *g_mainWindow = nullptr;
}

void setMainWindowObject(QObject *window)
{
    g_mainWindow = window;
}

QObject *mainWindowObject()
{
    return g_mainWindow;
}
