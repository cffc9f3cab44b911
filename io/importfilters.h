#pragma once

// The filters of the file dialogs that read designs and pictures: Open,
// Import, Multi Trace and the Replace Image picker share these, so a format
// added to the registry reaches every one of them. Least form, marked for
// the import dialogs' owner: the texts and order are final, the remaining
// filters of that work (export filters, suffix completion) are not here.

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
