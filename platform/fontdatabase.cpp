#include "platform/fontdatabase.h"

#include <QFile>
#include <QFontDatabase>

void refreshFontDatabase()
{
    // Adding and at once removing a font is what makes Qt read the system's
    // fonts again; the font itself is never used.
    QFile file(QStringLiteral(":/res/fonts/GarbageFont.ttf"));
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QByteArray data = file.readAll();
    if (data.isEmpty())
        return;
    const int id = QFontDatabase::addApplicationFontFromData(data);
    if (id >= 0)
        QFontDatabase::removeApplicationFont(id);
}
