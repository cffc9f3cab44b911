// Project-file shapes as one imported group, read by the project reader into
// a document of their own.

#include "io/vtrntranslator.h"

#include "io/importlimits.h"
#include "io/translatoralert.h"
#include "model/document/projectdocument.h"
#include "model/shapes/groupshape.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QList>

QString VTRNTranslator::name() const
{
    return QStringLiteral("VTRN");
}

Translator *VTRNTranslator::create()
{
    return new VTRNTranslator;
}

Shape *VTRNTranslator::importFile(const char *data, qint64 length)
{
    if (!data || length <= 0)
        return nullptr;
    // The shape reader recurses once per nested group.
    if (!xmlNestingWithin(data, length)) {
        reportImportLimit(ImportLimit::ElementDepth, false);
        return nullptr;
    }

    QByteArray bytes = QByteArray::fromRawData(data, qsizetype(length));
    QBuffer device(&bytes);
    if (!device.open(QIODevice::ReadOnly))
        return nullptr;
    ProjectDocument doc; // deletes whatever is still listed when it goes
    doc.ReadShapes(&device, false);
    device.close();

    // The document's own count includes groups; a file of empty groups
    // imports nothing, so count the shapes inside them.
    if (doc.allShapes(false).isEmpty())
        return nullptr;

    doc.applyDeviceMirroring();

    // Every number read is finite, but a transform can still multiply a shape
    // past the float range. Such a shape would poison every view and job it
    // reaches, and links and arrays tie shapes together, so the import stops.
    if (!shapeTreeBoundsFinite(doc.shapes)) {
        translatorAlert(QCoreApplication::translate("VTRNTranslator", "Error reading shapes"),
                        QCoreApplication::translate("VTRNTranslator",
                                                    "The file holds shapes with coordinates out of range."));
        return nullptr;
    }

    auto *group = new GroupShape;
    while (Shape *s = doc.firstShape()) {
        doc.removeShape(s, false);
        group->addChild(s, false);
    }
    group->invalidate();
    return group;
}
