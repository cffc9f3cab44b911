// Hands the desktop's file-open requests to the handler the entry installs,
// and drops them while there is no main window.

#include "app/program/vtapplication.h"

#include "app/core/mainwindowobject.h"

#include <QDir>
#include <QFileOpenEvent>
#include <QStringList>

namespace {
VTApplication::FileOpenHandler g_fileOpenHandler = nullptr;
}

VTApplication::VTApplication(int &argc, char **argv) : QApplication(argc, argv)
{
    // The program's own plug-ins come before the system's: Qt gives a key
    // to the first plug-in that declares it, and the icon engine the program
    // ships declares "svg" too, which the system's SVG engine would take.
    // Done before any icon is made, while no loader has read the folders.
    const QString own = QDir(applicationDirPath()).canonicalPath();
    QStringList paths = libraryPaths();
    paths.removeAll(own);
    paths.prepend(own);
    setLibraryPaths(paths);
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
