/*
 * Gives Qt a new Pallasite engine per request, loaded with the named file if there is one.
 */
#include "pallasiteplugin.h"

#include "pallasite.h"

QIconEngine *PallasitePlugin::create(const QString &fileName)
{
    auto *engine = new Pallasite;
    if (!fileName.isNull()) {
        // The product logos keep their own colours.
        static const QString logos = QStringLiteral(
            ":/res/icons/quivera-square-256.png:/res/icons/vantor-square-256.png");
        // A substring search in the joined list; a match turns recolouring off.
        engine->setRecolor(!logos.contains(fileName));
        engine->addFile(fileName, QSize(), QIcon::Normal, QIcon::Off);
    }
    return engine;
}
