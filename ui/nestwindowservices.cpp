// The file dialog over the main window and the desktop's browser behind the
// nest command's hooks.

#include "ui/nestwindowservices.h"

#include "app/core/mainwindowobject.h"
#include "geometry/nest/nestservices.h"
#include "ui/filedialogs.h"

#include <QDebug>
#include <QDesktopServices>
#include <QUrl>
#include <QWidget>

void installNestWindowServices()
{
    NestWindowHooks hooks;
    hooks.getFileNameExt = [](const QString &title, const QString &folder, const QString &filter) {
        return getFileNameExt(qobject_cast<QWidget *>(mainWindowObject()), title, folder, filter);
    };
    hooks.openUrl = [](const QUrl &url) {
        if (!QDesktopServices::openUrl(url))
            qDebug().noquote() << "Could not open" << url.toString();
    };
    setNestWindowHooks(std::move(hooks));
}
