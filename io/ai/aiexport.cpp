// The Illustrator PostScript export. Writes nothing yet: the writer takes
// this file's place.

#include "io/ai/aitranslator.h"

bool AITranslator::exportFile(QList<Shape *> &shapes, QIODevice *device)
{
    Q_UNUSED(shapes);
    Q_UNUSED(device);
    return false;
}
