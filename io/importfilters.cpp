#include "io/importfilters.h"

#include "io/translatordescriptor.h"

#include <QCoreApplication>

namespace {

// The main window's dialogs show these, so they translate there.
QString tr(const char *text)
{
    return QCoreApplication::translate("MainWindow", text);
}

} // namespace

QString imageFilePatterns()
{
    QStringList patterns;
    for (const QString &ext : imageFileExtensions())
        patterns << QStringLiteral("*.") + ext;
    return patterns.join(QLatin1Char(' '));
}

QString vectorFilePatterns()
{
    return TranslatorDescriptor::importWildcards().join(QLatin1Char(' '));
}

QString imageFileFilter()
{
    return tr("Image files (%1)").arg(imageFilePatterns());
}

QStringList importFileFilters()
{
    const QString vectors = vectorFilePatterns();
    return {tr("All supported (%1)").arg(vectors + QLatin1Char(' ') + imageFilePatterns()), imageFileFilter(),
            tr("Vector files (%1)").arg(vectors)};
}
