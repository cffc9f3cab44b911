#pragma once

// The base every file-format reader and writer derives from; the format
// registry's factories make one for each import or export.

#include "io/importcolormap.h"

#include <QList>
#include <QString>

class QIODevice;
class Shape;

// One object serves one import or export and is then deleted by its caller
// through the virtual destructor.
class Translator
{
public:
    Translator() = default;
    Translator(const Translator &) = delete;
    Translator &operator=(const Translator &) = delete;
    virtual ~Translator();

    virtual QString name() const = 0;
    // The bytes are valid only during the call. Returns a new shape owned by
    // the caller, or null when nothing was imported.
    virtual Shape *importFile(const char *data, qint64 length);
    // The caller keeps the shapes and opens and closes the device.
    virtual bool exportFile(QList<Shape *> &shapes, QIODevice *device);

    // Filled by the importers of coloured art during their one import and
    // finished with assignLayers; never reset, since the object serves one
    // operation.
    ImportColorMap colorMap;
};
