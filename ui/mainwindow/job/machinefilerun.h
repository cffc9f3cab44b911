#pragma once

// Reading a machine file that the user hands the machine to run or store,
// and the controller job name it is stored under.

#include <QByteArray>
#include <QString>

#include <cstdint>

// Files of this size or more are read as empty (nine hex digits: 0x7FFFFFFFF).
inline constexpr qint64 kMachineFileSizeLimit = 34359738367;

// The file's name without folder and suffixes, upper case, in the local
// 8-bit encoding: "cut job.rd" gives "CUT JOB".
QByteArray machineFileJobName(const QString &path);

enum class MachineFileRead { Read, OpenFailed };
// The whole file into data. Open failure, a file larger than the memory
// the system reports available (0: not reported, no limit), a buffer that
// cannot be had and a short read all give OpenFailed and no data; a file
// at or above the size limit gives Read and no data.
MachineFileRead readMachineFile(const QString &path, uint64_t availableMemory, QByteArray &data);
