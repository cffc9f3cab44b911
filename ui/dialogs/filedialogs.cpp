// The Qt file dialog behind the program's file-open requests.

#include "ui/filedialogs.h"

#include <QFileDialog>

QStringList getFileNameExt(QWidget *parent, const QString &title, const QString &folder, const QString &filter)
{
    const QString path = QFileDialog::getOpenFileName(parent, title, folder, filter);
    return path.isEmpty() ? QStringList() : QStringList{path};
}
