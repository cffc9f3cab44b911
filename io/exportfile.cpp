// The exporters' atomic file write.

#include "io/exportfile.h"

#include "io/translator.h"

// Passes saveFileAtomically a callback that runs the translator's exportFile on the device it is
// handed.
FileWriteResult exportToFile(Translator &translator, QList<Shape *> &shapes, const QString &path)
{
    return saveFileAtomically(path, [&](QIODevice &device) { return translator.exportFile(shapes, &device); });
}
