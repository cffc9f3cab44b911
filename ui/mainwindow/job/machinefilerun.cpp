// A machine file is read in one piece; it must fit the memory the system can
// still give, since a failed allocation would end the program and an
// overcommitted one might end it later.

#include "ui/mainwindow/job/machinefilerun.h"

#include <QFile>
#include <QFileInfo>

#include <new>

QByteArray machineFileJobName(const QString &path)
{
    return QFileInfo(path).baseName().toUpper().toLocal8Bit();
}

MachineFileRead readMachineFile(const QString &path, uint64_t availableMemory, QByteArray &data)
{
    data.clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return MachineFileRead::OpenFailed;
    const qint64 size = file.size();
    if (size >= kMachineFileSizeLimit)
        return MachineFileRead::Read;
    if (availableMemory != 0 && uint64_t(size) > availableMemory)
        return MachineFileRead::OpenFailed;
    try {
        data.resize(size);
    } catch (const std::bad_alloc &) {
        data = QByteArray();
        return MachineFileRead::OpenFailed;
    }
    qint64 done = 0;
    while (done < size) {
        const qint64 got = file.read(data.data() + done, size - done);
        if (got <= 0) {
            data = QByteArray();
            return MachineFileRead::OpenFailed;
        }
        done += got;
    }
    return MachineFileRead::Read;
}
