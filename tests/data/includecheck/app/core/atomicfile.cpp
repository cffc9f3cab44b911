#include <QSaveFile>

// The one home of QSaveFile: passed.
bool writeWhole(const QString &path)
{
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.commit();
}
