#pragma once

// The filters of the file dialogs that read and write designs and pictures:
// Open, Import, Export, Multi Trace, the art browser and the Replace Image
// picker share these, so a format added to the registry reaches every one
// of them. The saved-name suffix rule of the save dialogs is here too.

#include <QString>
#include <QStringList>

// "*.bmp *.jpg ..." over the image extensions, one blank apart.
QString imageFilePatterns();
// "*.ext" of every importable registered format, in registry order.
QString vectorFilePatterns();
// "Image files (%1)" over imageFilePatterns.
QString imageFileFilter();
// "All supported (%1)", "Image files (%1)", "Vector files (%1)", in that order.
QStringList importFileFilters();
// "<Name> Files (*.ext ...)" for every exportable registered format, in
// registry order.
QStringList exportFileFilters();

// A path chosen without a suffix (suffix empty) gets the filter's first
// extension, after a "." unless it already ends in one; suffix becomes that
// extension. A path with a suffix, or a filter without "(*.", is left alone.
void applyFilterSuffix(QString &path, QString &suffix, const QString &filter);
