#pragma once

// Import of the shapes of a project file (this program's own and the sibling
// product's) into an open drawing; layers, notes and settings of the file
// are not imported.

#include "io/translator.h"

class VTRNTranslator : public Translator
{
public:
    QString name() const override;
    static Translator *create();

    // One group holding the file's top-level shapes in file order, mirrored
    // to the active device; null for a file that is no shape list or project,
    // holds no shape outside empty groups, or nests too deep.
    Shape *importFile(const char *data, qint64 length) override;
};
