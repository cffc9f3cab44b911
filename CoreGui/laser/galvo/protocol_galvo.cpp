// The bodies both galvo protocols share.

#include "CoreGui/laser/galvo/protocol_galvo.h"

#include "CoreGui/laser/protocolsupport.h"
#include "CoreGui/laser/rotarykeys.h"
#include "job/sim/simsettings.h"
#include "model/document/laserdevice.h"
#include "model/layers/cutsetting.h"
#include "model/shapes/pathshape.h"

#include <QCoreApplication>
#include <QDebug>

#include <algorithm>

#include <cmath>

void Protocol_Galvo::loadDeviceSettings()
{
    readGalvoSettings(settings, device, m_kind);
}

bool Protocol_Galvo::readSimParams(SimSettings &sim)
{
    // Corner and speed factors stay the caller's; the Z axis has no mirror.
    SimSettings::setGalvoDefaults(sim);
    const SimSettings plain;
    sim.maxSpeedZ = plain.maxSpeedZ;
    sim.maxAccelZ = plain.maxAccelZ;
    sim.scanAccelZ = plain.scanAccelZ;
    sim.rapidSpeed = settings.jumpSpeed;
    return true;
}

bool Protocol_Galvo::supportsQPulseWidth() const
{
    if (settings.laserType == 2)
        return true;
    // Only MOPA fiber sources take a pulse width.
    if (settings.laserType == 1 && (settings.fiberType == 1 || settings.fiberType == 3))
        return settings.qPulseWidthEnabled;
    return false;
}

bool Protocol_Galvo::rotarySettings(bool &enabled, int32_t &axis, float &steps, float &diameter)
{
    return readRotaryKeys(device, enabled, axis, steps, diameter);
}

bool Protocol_Galvo::setRotarySettings(bool enabled, int32_t axis, float steps, float diameter)
{
    return writeRotaryKeys(device, enabled, axis, steps, diameter);
}

bool Protocol_Galvo::rotaryEnabled(bool &on)
{
    return readRotaryMode(device, on);
}

bool Protocol_Galvo::setRotaryEnabled(bool on)
{
    return writeRotaryMode(device, on);
}

bool Protocol_Galvo::galvoRotarySettings(GalvoRotaryConfig &config)
{
    return readGalvoRotary(device, config);
}

bool Protocol_Galvo::setGalvoRotarySettings(const GalvoRotaryConfig &config)
{
    return writeGalvoRotary(device, config);
}

bool Protocol_Galvo::externalAxisSettings(ExternalAxisConfig &config, int axis)
{
    return readExternalAxis(device, config, axis);
}

bool Protocol_Galvo::setExternalAxisSettings(const ExternalAxisConfig &config, int axis)
{
    return writeExternalAxis(device, config, axis);
}

bool Protocol_Galvo::fieldReadyForJob() const
{
    const float field = settings.fieldSize;
    if (std::isfinite(field) && field > 0.0f && fieldTransformFinite())
        return true;
    showProtocolAlert(QCoreApplication::translate("Protocol_Galvo", "No usable field"),
                      QCoreApplication::translate("Protocol_Galvo",
                                                  "The field size of %1 mm places no job on the field. Set a field "
                                                  "size of %2 to %3 mm in Device Settings.")
                          .arg(double(field))
                          .arg(double(LaserDevice::kMinBedSize))
                          .arg(double(LaserDevice::kMaxBedSize)),
                      false, 0);
    return false;
}

bool Protocol_Galvo::GenerateCuts(CutPlan &plan, JobOptions &options, QByteArray &out, bool flag)
{
    const float h = settings.fieldSize / 2.0f;
    m_jobHandedOver = runGalvoJob(plan, options, out, flag, Point2(h, h));
    return m_jobHandedOver;
}

QString Protocol_Galvo::jobCompletedText(qint64 elapsedMs)
{
    const qint64 s = std::llround(double(elapsedMs) / 1000.0);
    const qint64 m = s / 60;
    const qint64 h = m / 60;
    const QLatin1Char zero('0');
    if (h < 1)
        return QCoreApplication::translate("jcz_thread", "Job completed in %1:%2").arg(m).arg(s - 60 * m, 2, 10, zero);
    return QCoreApplication::translate("jcz_thread", "Job completed in %1:%2:%3")
        .arg(h)
        .arg(m - 60 * h, 2, 10, zero)
        .arg(s - 60 * m, 2, 10, zero);
}

PathShape *galvoItemPath(Shape *item)
{
    if (!item || item->type() != ShapeType::Path) {
        qDebug().noquote() << QStringLiteral("hit a non-path shape during output");
        return nullptr;
    }
    PathShape *path = item->toPath();
    if (!path || path->prims.isEmpty() || path->verts.isEmpty() || !item->layer || item->layer->subLayers.isEmpty())
        return nullptr;
    return path;
}

bool galvoPowerVaries(const PathShape &path)
{
    const float p0 = path.verts.first().c0x;
    return std::any_of(path.verts.cbegin(), path.verts.cend(), [p0](const Vert &v) { return v.c0x != p0; });
}
