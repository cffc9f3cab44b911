// Hands the desktop's file-open requests to the handler the entry installs,
// and drops them while there is no main window.

#include "app/program/vtapplication.h"

#include "app/core/mainwindowobject.h"

#include <QFileOpenEvent>

namespace {
VTApplication::FileOpenHandler g_fileOpenHandler = nullptr;
}

VTApplication::VTApplication(int &argc, char **argv) : QApplication(argc, argv)
{
}

VTApplication::~VTApplication() = default;

void VTApplication::setFileOpenHandler(FileOpenHandler handler)
{
    g_fileOpenHandler = handler;
}

bool VTApplication::event(QEvent *event)
{
    if (event->type() == QEvent::FileOpen) {
        // Without a main window the request is dropped.
        const QString path = static_cast<QFileOpenEvent *>(event)->file();
        if (mainWindowObject() && g_fileOpenHandler)
            g_fileOpenHandler(path);
        return true;
    }
    return QApplication::event(event);
}
