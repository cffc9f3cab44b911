// Searches of the file-format registry: the translator for an extension, the
// dialogs' filters, and the image suffixes that import without a translator.

#include "io/translatordescriptor.h"

#include "io/translator.h"

// Builds the format registry and searches it. Each descriptor links itself into one shared list as
// it is constructed, and every search walks that list from its head, so construction order settles
// both which format wins an extension and how the dialog filters are ordered. Images stand outside
// the list: a fixed set of suffixes makes them importable with no translator behind them.
TranslatorDescriptor::TranslatorDescriptor(const QString &name, const QStringList &extensions,
                                           bool importable, bool exportable, Factory factory)
    : name(name), extensions(extensions), importable(importable), exportable(exportable),
      factory(factory)
{
    // Going through the function makes the list exist before the first static entry needs it.
    MinList &list = registry();
    list.insertAfter(list.tail, this);
}

TranslatorDescriptor::~TranslatorDescriptor() = default;

TranslatorDescriptor *TranslatorDescriptor::first()
{
    // The cast relies on the list holding nothing but descriptors.
    return static_cast<TranslatorDescriptor *>(registry().head);
}

TranslatorDescriptor *TranslatorDescriptor::nextDescriptor() const
{
    return static_cast<TranslatorDescriptor *>(next);
}

Translator *TranslatorDescriptor::createFor(const QString &extension, int mode)
{
    // Without this check the choice below would treat any unknown mode as Export.
    if (mode != Import && mode != Export)
        return nullptr;
    for (TranslatorDescriptor *d = first(); d; d = d->nextDescriptor()) {
        const bool usable = mode == Import ? d->importable : d->exportable;
        // The whole extension must match, without a dot. A format that lacks the direction is
        // passed over: "PDF" for Export skips the import-only row and ends in null.
        if (usable && d->extensions.contains(extension, Qt::CaseInsensitive))
            return d->factory ? d->factory() : nullptr;
    }
    return nullptr;
}

bool TranslatorDescriptor::canImport(const QString &suffix)
{
    for (TranslatorDescriptor *d = first(); d; d = d->nextDescriptor()) {
        if (d->importable && d->extensions.contains(suffix, Qt::CaseInsensitive))
            return true;
    }
    // So "png" is accepted here although createFor returns null for it.
    return isImageFileName(suffix);
}

QStringList TranslatorDescriptor::importWildcards()
{
    QStringList out;
    for (TranslatorDescriptor *d = first(); d; d = d->nextDescriptor()) {
        if (!d->importable)
            continue;
        for (const QString &ext : d->extensions)
            out << QStringLiteral("*.") + ext;
    }
    return out;
}

QStringList TranslatorDescriptor::exportFilters()
{
    QStringList out;
    for (TranslatorDescriptor *d = first(); d; d = d->nextDescriptor()) {
        if (!d->exportable)
            continue;
        QStringList wildcards;
        for (const QString &ext : d->extensions)
            wildcards << QStringLiteral("*.") + ext;
        // One entry per format, such as "AutoCAD DXF Files (*.dxf)".
        out << d->name + QStringLiteral(" Files (") + wildcards.join(QLatin1Char(' '))
                   + QLatin1Char(')');
    }
    return out;
}

const QStringList &imageFileExtensions()
{
    static const QStringList extensions{"bmp", "jpg", "jpeg", "png", "gif",
                                        "tif", "tiff", "tga", "webp"};
    return extensions;
}

bool isImageFileName(const QString &fileName)
{
    // The suffix list is lower case and compared exactly. A bare suffix works too: with no dot the
    // index is -1, and the text is taken from 0.
    const QString lower = fileName.toLower();
    // Everything after the last dot, even when that dot is in a folder name.
    const QString ext = lower.mid(lower.lastIndexOf(QLatin1Char('.')) + 1);
    return imageFileExtensions().contains(ext);
}
