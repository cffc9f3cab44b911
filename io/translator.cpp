// The base translator's answers for a format that cannot read or write yet:
// nothing imported, nothing exported.

#include "io/translator.h"

Translator::~Translator() = default;

Shape *Translator::importFile(const char *, qint64)
{
    return nullptr;
}

bool Translator::exportFile(QList<Shape *> &, QIODevice *)
{
    return false;
}
