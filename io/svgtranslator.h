#pragma once

// The SVG translator: export of shapes as an SVG document in millimetres,
// and the reader of an element's "transform" list.
//
// Least form: the export writes every shape as a "path" element of its
// generated outline; the fill-layer merge and the circle, rect and image
// elements, and the import side, come with the full translator.

#include "app/core/matrix2.h"
#include "io/translator.h"

#include <QString>

class QDomElement;
class QXmlStreamWriter;

class SVGTranslator : public Translator
{
public:
    QString name() const override;
    static Translator *create();

    // False for an empty list, with nothing written; otherwise the whole
    // document is written and true returned (the device's errors are not
    // looked at). The caller keeps the shapes and opens the device.
    bool exportFile(QList<Shape *> &shapes, QIODevice *device) override;

    // The element's "transform" list as one matrix, the first entry applied
    // last (the SVG meaning); the identity when there is none. Reading stops
    // at the first word that is no transform kind, with a debug line.
    static Matrix2 parseTransform(const QDomElement &element);

    bool exportIds = false;             // an "id" with the export number on every element
    bool exportFillsSeparately = false; // no merging of fill-layer shapes
    int nextExportId = 1;               // reset to 1 by every export

private:
    void writeDocument(const QList<Shape *> &shapes, QXmlStreamWriter &writer);
    void collectShapes(Shape *shape, QList<Shape *> &direct, QList<Shape *> &owned);
    void writeShape(QXmlStreamWriter &writer, Shape *shape);
    void writePath(QXmlStreamWriter &writer, Shape *shape);
    void writeTransform(QXmlStreamWriter &writer, Shape *shape);
    void writeStyle(QXmlStreamWriter &writer, Shape *shape);

    // The axis signs of the current device's mirror flags (the preferences'
    // copies): x -1 when mirrored, y +1 when mirrored, else -1.
    Point2 m_flip{1.0f, -1.0f};
};

// Six decimals in fixed notation, then trailing zeros and a final "." cut:
// 2.5 gives "2.5", 3 gives "3", 0.1234567 gives "0.123457".
QString formatSvgNumber(double value);
