/*
 * Builds the dialogs' filter strings from the image extensions and the translator registry, and
 * reads an extension back out of such a string. The list functions join patterns with single
 * blanks inside "(*.ext ...)", and applyFilterSuffix relies on that form.
 */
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

QStringList exportFileFilters()
{
    return TranslatorDescriptor::exportFilters();
}

// With path "part", an empty suffix and the filter "Pictures (*.bmp *.jpg)", the text between
// "(*." and the first blank is "bmp", so path becomes "part.bmp" and suffix "bmp".
void applyFilterSuffix(QString &path, QString &suffix, const QString &filter)
{
    if (!suffix.isEmpty())
        return;
    const qsizetype start = filter.indexOf(QLatin1String("(*."));
    if (start < 0)
        return;
    // Skips the three characters "(*.", so the extension starts without its dot.
    const qsizetype from = start + 3;
    qsizetype end = filter.indexOf(QLatin1Char(')'), from);
    if (end < 0)
        return;
    // A filter of several patterns names its first extension only.
    const qsizetype blank = filter.indexOf(QLatin1Char(' '), from);
    if (blank >= 0 && blank < end)
        end = blank;
    const QString extension = filter.mid(from, end - from);
    if (!path.endsWith(QLatin1Char('.')))
        path += QLatin1Char('.');
    path += extension;
    suffix = extension;
}
