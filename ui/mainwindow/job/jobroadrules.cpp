#include "ui/mainwindow/job/jobroadrules.h"

#include "app/core/atomicfile.h"
#include "job/plan/cutplan.h"
#include "model/layers/cutsetting.h"
#include "model/shapes/shape.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QIODevice>

#include <algorithm>
#include <cctype>
#include <cmath>

namespace jobroad {

QByteArray incrementTrailingNumber(const QByteArray &name)
{
    qsizetype end = name.size();
    while (end > 0 && !std::isdigit(static_cast<unsigned char>(name.at(end - 1))))
        --end;
    if (end == 0)
        return name;
    qsizetype start = end;
    while (start > 0 && std::isdigit(static_cast<unsigned char>(name.at(start - 1))))
        --start;
    const qsizetype width = end - start;
    // Digits past any integer width carry through by hand, so a run of any
    // length counts up.
    QByteArray digits = name.mid(start, width);
    qsizetype i = width - 1;
    for (; i >= 0; --i) {
        if (digits[i] != '9') {
            ++digits[i];
            break;
        }
        digits[i] = '0';
    }
    QByteArray out = name;
    out.replace(start, width, digits);
    return out;
}

const CutSetting *zeroSpeedLayer(const CutPlan &plan)
{
    for (const Shape *item : plan.items) {
        const CutSetting *layer = item ? item->layer : nullptr;
        if (!layer)
            continue;
        for (const CutSubLayer &sub : layer->subLayers)
            if (sub.suboutput && !sub.defaultSpeed && !(sub.speed > 0.0f && std::isfinite(sub.speed)))
                return layer;
    }
    return nullptr;
}

bool rotaryScaleIsZero(const JobOptions &options)
{
    return options.rotaryMode != 0 && !(options.rotarySteps > 0.0f && std::isfinite(options.rotarySteps));
}

JobOptions freshJobOptions()
{
    JobOptions o;
    o.originX = 0.0f;
    o.originY = 0.0f;
    o.startFromMode = StartFromMode::AbsoluteCoords;
    o.alignH = 0;
    o.alignV = 2;
    o.mirrorX = false;
    o.mirrorY = false;
    o.startZ = 0.0f;
    o.rotaryMode = 0;
    o.rotaryAxis = 1;
    o.rotarySteps = 360.0f;
    o.rotaryDiameter = 100.0f;
    o.feederEnabled = false;
    o.feedFirst = false;
    o.feedPause = false;
    o.feedDistance = 0.0f;
    o.feedDelay = 0.0f;
    o.feedRepeatCount = 0;
    o.startFromHere = false;
    o.resumeItem = 0;
    o.resumePass = 0;
    o.resumePrimitive = 0;
    return o;
}

float feedDistance(int distanceType, float jobHeight, float bedHeight, float manualDistance, float adjust)
{
    const float base = distanceType == 0 ? jobHeight : distanceType == 1 ? bedHeight : manualDistance;
    return base + adjust;
}

MachineFileFilter machineFileFilter(const QString &typeName, const QStringList &extensions,
                                    const QString &lastSuffix)
{
    MachineFileFilter out;
    out.extensions = extensions;
    const bool preferred = !lastSuffix.isEmpty() && extensions.contains(lastSuffix, Qt::CaseSensitive);
    if (preferred) {
        out.extensions.removeAll(lastSuffix);
        out.extensions.prepend(lastSuffix);
    }
    QString list;
    for (const QString &ext : std::as_const(out.extensions)) {
        if (!list.isEmpty())
            list += QLatin1Char(' ');
        list += QStringLiteral("*.") + ext;
    }
    out.filter = typeName + QStringLiteral(" (") + list + QLatin1Char(')');
    return out;
}

QString defaultMachineFileName(const QString &projectPath)
{
    const QString base = QFileInfo(projectPath).completeBaseName();
    if (base.isEmpty() || base == QLatin1String("<untitled>"))
        return {};
    return base;
}

QString completeMachineFileName(const QString &name, const QStringList &extensions)
{
    if (!QFileInfo(name).suffix().isEmpty() || extensions.isEmpty())
        return name;
    return name.endsWith(QLatin1Char('.')) ? name + extensions.first() : name + QLatin1Char('.') + extensions.first();
}

QString writingLabel(qint64 written, qint64 total)
{
    return QCoreApplication::translate("MainWindow", "Writing %1 of %2 Mb...")
        .arg(written / kBytesPerMb)
        .arg(total / kBytesPerMb);
}

ChunkWriter plainChunkWriter()
{
    return [](QIODevice &file, const char *data, qint64 size) { return file.write(data, size); };
}

bool writeMachineFile(const QString &path, const QByteArray &data, const ChunkWriter &writer,
                      const ChunkProgress &progress, QString *error)
{
    const FileWriteResult result = saveFileAtomically(path, [&](QIODevice &file) {
        const qint64 size = data.size();
        for (qint64 written = 0; written < size;) {
            const qint64 chunk = std::min(kMachineFileChunk, size - written);
            if (writer(file, data.constData() + written, chunk) != chunk)
                return false;
            written += chunk;
            if (progress)
                progress(written);
        }
        return true;
    });
    if (!result && error)
        *error = result.reason;
    return result.written;
}

} // namespace jobroad
