#pragma once

// The job road's computations that need no window: job-name numbering, the
// fresh job options, the feed distance, and the machine-file dialog's
// filter, default name and suffix rules with the chunked file writing.

#include "job/joboptions.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

class QIODevice;

struct CutPlan;
class CutSetting;
class Protocol;
struct Rect2;

namespace jobroad {

// The work area from (0, 0) with the bed's size, the rotary's axis endless
// while the protocol reports a rotary on (for a galvo, the axis of its
// rotary record).
Rect2 workAreaFor(Protocol *protocol);

// A shape on the work area's edge counts as inside by this much (mm).
inline constexpr float kInsideTolerance = 0.0002f;

// The last run of digits increased by one at its own width: Job007 gives
// Job008, Job99 gives Job00; a name without digits comes back unchanged.
QByteArray incrementTrailingNumber(const QByteArray &name);

// The record the window starts every job and frame from; its values differ
// from the struct's own defaults (Absolute Coords, rotary axis 1, 360 steps,
// a 100 mm object).
JobOptions freshJobOptions();

// The job check before a job is written. The first layer of the plan that
// would cut at a speed of 0 (or one that is no number), the head standing
// with the laser on; null when every layer moves. A layer on the device's
// default speed takes the device's.
const CutSetting *zeroSpeedLayer(const CutPlan &plan);
// A rotary job whose steps per rotation are 0 (a scale of 0): the rotary
// never turns and every line burns over the same one.
bool rotaryScaleIsZero(const JobOptions &options);

// The feeder's advance per repeat (mm): type 0 the job's height, 1 the bed's
// height, any other the manual distance; plus the adjustment.
float feedDistance(int distanceType, float jobHeight, float bedHeight, float manualDistance, float adjust);

// The save dialog's filter for a machine-file type: the last suffix used,
// when it is one of the extensions, goes first; the others keep their order.
struct MachineFileFilter
{
    QStringList extensions; // in the order shown, the preferred one first
    QString filter;         // "type (*.a *.b)"
};
MachineFileFilter machineFileFilter(const QString &typeName, const QStringList &extensions,
                                    const QString &lastSuffix);
// The project's complete base name; none for an unsaved project.
QString defaultMachineFileName(const QString &projectPath);
// A chosen name without a suffix gets the first extension of the filter
// that was shown; any other name comes back as it is.
QString completeMachineFileName(const QString &name, const QStringList &extensions);

// Machine files are written in chunks of this size, with a progress step
// after each.
inline constexpr qint64 kMachineFileChunk = 262144;
inline constexpr qint64 kBytesPerMb = 1048576;
// "Writing %1 of %2 Mb..." in whole megabytes, rounded down.
QString writingLabel(qint64 written, qint64 total);

// Writes one chunk; answers the bytes written or -1 (tests put a failing
// writer in its place).
using ChunkWriter = std::function<qint64(QIODevice &file, const char *data, qint64 size)>;
ChunkWriter plainChunkWriter();
// Called after each chunk with the bytes written so far.
using ChunkProgress = std::function<void(qint64 written)>;
// The whole file or nothing: written through a temporary file renamed over
// path only after every chunk went out, so a failure leaves an older file of
// that name as it was. False on any failure, with the reason in error.
bool writeMachineFile(const QString &path, const QByteArray &data, const ChunkWriter &writer,
                      const ChunkProgress &progress, QString *error = nullptr);

} // namespace jobroad
