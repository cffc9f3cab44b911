// The base translator's answers for a format that cannot read or write yet:
// nothing imported, nothing exported.

#include "io/translator.h"

#include "io/importlimits.h"
#include "model/shapes/shape.h"


Translator::~Translator() = default;

Shape *Translator::importFile(const char *, qint64)
{
    return nullptr;
}

bool Translator::exportFile(QList<Shape *> &, QIODevice *)
{
    return false;
}

Shape *Translator::importChecked(const char *data, qint64 length, bool quiet)
{
    Shape *shape = importFile(data, length);
    if (!shape || shapeTreeBoundsFinite(shape))
        return shape;
    delete shape;
    reportCoordinatesOutOfRange(quiet);
    return nullptr;
}
