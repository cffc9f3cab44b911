// Installs the SVG translator behind the nest command's hooks.

#include "io/translatorservices.h"

#include "geometry/nest/nestservices.h"
#include "io/importlimits.h"
#include "io/svgtranslator.h"

#include <QDomElement>

// Fills a translator record with three capture-free callbacks and hands it over by move, so that
// the layer holding the record can export outlines, read transforms and check nesting. The limit
// callback answers with an empty string for input within bounds and with the message text
// otherwise.
void installTranslatorServices()
{
    NestTranslator t;
    t.exportOutlines = [](QList<Shape *> &shapes, QIODevice *device) {
        SVGTranslator svg;
        svg.exportIds = true;
        svg.exportFillsSeparately = true;
        return svg.exportFile(shapes, device);
    };
    t.parseTransform = [](const QDomElement &element) { return SVGTranslator::parseTransform(element); };
    t.readLimit = [](const QByteArray &bytes) {
        return xmlNestingWithin(bytes.constData(), bytes.size()) ? QString()
                                                                  : importLimitText(ImportLimit::ElementDepth);
    };
    setNestTranslator(std::move(t));
}
