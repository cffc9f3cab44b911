#include <QSaveFile>

// A QSaveFile named in a comment or "QSaveFile" in a text passes; the one
// committed below does not.
bool saveShapes(const QString &path)
{
    const char *why = "QSaveFile";
    QSaveFile file(path);
    return why && file.open(QIODevice::WriteOnly) && file.commit();
}
