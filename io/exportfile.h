#pragma once

// Writing an export to a file through a temporary file in the same folder,
// so that a failed export leaves the old file whole.

#include "app/core/atomicfile.h"

#include <QList>
#include <QString>

class Shape;
class Translator;

// Written when the translator wrote the whole file and it replaced the
// target; otherwise (target untouched, no temporary left) not opened when the
// file could not be created, and the system's reason when a write failed
// (none when the translator refused).
FileWriteResult exportToFile(Translator &translator, QList<Shape *> &shapes, const QString &path);
