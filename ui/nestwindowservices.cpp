// The file dialog over the main window and the desktop's browser behind the
// nest command's hooks.

#include "ui/nestwindowservices.h"

#include "app/core/mainwindowobject.h"
#include "geometry/nest/nestservices.h"
#include "ui/dialogs/filedialogs.h"
#include "ui/help/desktopurl.h"

#include <QDebug>
#include <QUrl>
#include <QWidget>

void installNestWindowServices()
{
    NestWindowHooks hooks;
    hooks.getFileNameExt = [](const QString &title, const QString &folder, const QString &filter) {
        return getFileNameExt(qobject_cast<QWidget *>(mainWindowObject()), title, filter, folder,
                              FileDialogOpenFile, QString(), QString());
    };
    hooks.openUrl = [](const QUrl &url) {
        if (!openDesktopUrl(url))
            qDebug().noquote() << "Could not open" << url.toString();
    };
    setNestWindowHooks(std::move(hooks));
}
