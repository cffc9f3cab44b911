// Fuzz entry of the art library reader: a library file made from the input,
// then every graphic's preview and data read back.

#include "fuzzimport.h"

#include "model/document/artlibrary.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzzInitialize();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("fuzz.vtart"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return 0;
        file.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    ArtLibrary library;
    if (!library.load(path))
        return 0;
    QByteArray bytes;
    for (int i = 0; i < library.entries.size(); ++i) {
        library.readEntryPreview(i, bytes);
        library.readEntryData(i, bytes, true);
    }
    return 0;
}
