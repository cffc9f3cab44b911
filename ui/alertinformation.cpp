// The information box behind showAlertInformation.

#include "ui/alertinformation.h"

#include "app/core/mainwindowobject.h"
#include "geometry/misc/alertinformation.h"

#include <QMessageBox>
#include <QWidget>

void installAlertInformation()
{
    // The main window is looked up at each call, not at installation; if it is no widget, the box
    // has no parent.
    setAlertInformationHook([](const QString &title, const QString &text) {
        QMessageBox::information(qobject_cast<QWidget *>(mainWindowObject()), title, text);
    });
}
