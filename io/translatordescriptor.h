#pragma once

// The file-format registry: the formats that import and export each
// extension, for the file dialogs' filters and for picking a translator.

#include "app/core/minlist.h"

#include <QString>
#include <QStringList>

class Translator;

// Every entry is a static object that appends itself to the registry during
// static initialisation; registry order is the order of the file dialogs'
// filters and of createFor's first-match search.
class TranslatorDescriptor : public MinNode
{
public:
    using Factory = Translator *(*)();

    enum Mode { Export = 0, Import = 1 };

    TranslatorDescriptor(const QString &name, const QStringList &extensions,
                         bool importable, bool exportable, Factory factory);
    ~TranslatorDescriptor() override;

    QString name;
    QStringList extensions; // lower case, without the dot
    bool importable;
    bool exportable;
    Factory factory;

    // Created on first use; never owns (nor deletes) the static entries.
    static MinList &registry();
    static TranslatorDescriptor *first();
    TranslatorDescriptor *nextDescriptor() const;

    // A new translator of the first format that takes the extension (any
    // case) in the mode, owned by the caller; null when none does or for a
    // mode other than Import or Export.
    static Translator *createFor(const QString &extension, int mode);
    // True for an importable format's extension or an image suffix.
    static bool canImport(const QString &suffix);

    // Filter pieces of the file dialogs, in registry order: "*.ext" for each
    // extension of each importable format, and "Name Files (*.a *.b)" for
    // each exportable format.
    static QStringList importWildcards();
    static QStringList exportFilters();
};

const QStringList &imageFileExtensions();
bool isImageFileName(const QString &fileName);
