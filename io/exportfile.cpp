// The exporters' atomic file write over QSaveFile.

#include "io/exportfile.h"

#include "io/translator.h"

#include <QSaveFile>

bool exportToFile(Translator &translator, QList<Shape *> &shapes, const QString &path)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (!translator.exportFile(shapes, &file)) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}
