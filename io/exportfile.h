#pragma once

// Writing an export to a file through a temporary file in the same folder,
// so that a failed export leaves the old file whole.

#include <QList>
#include <QString>

class Shape;
class Translator;

// True when the translator wrote the whole file and it replaced the target;
// false (target untouched, no temporary left) when the file could not be
// created, the translator refused or a write failed.
bool exportToFile(Translator &translator, QList<Shape *> &shapes, const QString &path);
