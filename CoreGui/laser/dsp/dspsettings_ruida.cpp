// Ruida controller settings read and written register by register, the
// simulation figures taken from them, the user origin and the
// scanning-offset table.

#include "CoreGui/laser/dsp/dspprogress.h"
#include "CoreGui/laser/dsp/dspsettings.h"
#include "CoreGui/laser/dsp/dspsettingscodec.h"
#include "CoreGui/laser/dsp/protocol_ruida.h"
#include "CoreGui/laser/machinesettingvalues.h"
#include "model/document/scanoffset.h"
#include "app/core/point2.h"
#include "app/core/debuglog.h"

#include <QCoreApplication>
#include <QDebug>

#include <cmath>
#include <limits>

namespace {
constexpr int kSettleMs = 150;
constexpr uint16_t kUserOriginX = 1060;
constexpr uint16_t kUserOriginY = 1076;
constexpr uint16_t kScanHeader = 1348;
constexpr uint16_t kScanSpeeds = 1349;
constexpr uint16_t kScanOffsets = 1365;
constexpr uint32_t kScanMarker = 0x77885500;
constexpr int kScanEntries = 16;
// Written as 0 after every settings or table write.
constexpr uint16_t kClosingRegisters[2] = {519, 523};

QString translated(const char *text) { return QCoreApplication::translate("RuidaProtocol", text); }

QList<uint16_t> settingRegisters(int model)
{
    QList<uint16_t> list = {5,   522, 515, 513, 521, 514, 538, 540, 539, 16, 4,  548, 564, 549, 565, 14,
                            11,  567, 526, 512, 43,  59,  12,  32,  48,  64, 80, 550, 543, 545, 561, 562,
                            33,  35,  36,  37,  38,  39,  40,  41,  42,  49, 51, 52,  53,  54,  55,  56,
                            57,  58,  65,  67,  68,  69,  70,  71,  72,  73, 74, 81,  83,  84,  85,  86,
                            87,  88,  89,  90,  18,  19,  17,  26,  27,  24, 25, 23,  28,  29};
    if (isRdc6445Class(model))
        list << 533 << 534 << 557 << 563 << 568 << 849 << 850 << 783 << 576 << 577 << 578 << 579;
    return list;
}
} // namespace

bool Protocol_Ruida::readSettingRegisters(QList<QPair<uint16_t, int32_t>> &pairs)
{
    ConnectionUse hold(connection, networkTimeoutMs, kSettleMs);
    if (!ensureIdle() || !detectController())
        return false;
    const QList<uint16_t> list = settingRegisters(model);
    showProgress(int(list.size()), translated("Reading controller settings..."), false);
    SettingsProgressScope scope(*this);
    QList<QPair<uint16_t, int32_t>> read;
    for (int i = 0; i < list.size(); ++i) {
        int32_t value = 0;
        if (!readRegister(list[i], value))
            return false;
        read.append({list[i], value});
        if (progressDialog)
            progressDialog->setValue(i);
    }
    pairs = read;
    return true;
}

bool Protocol_Ruida::writeClosingRegisters()
{
    for (uint16_t reg : kClosingRegisters)
        if (!writeSetting(reg, 0))
            return false;
    return true;
}

bool Protocol_Ruida::sendSettingRegisters(const QList<QPair<uint16_t, int32_t>> &pairs)
{
    ConnectionUse hold(connection, networkTimeoutMs, kSettleMs);
    if (!ensureIdle() || !detectController())
        return false;
    {
        showProgress(int(pairs.size()), translated("Writing controller settings..."), false);
        SettingsProgressScope scope(*this);
        for (int i = 0; i < pairs.size(); ++i) {
            if (!writeSetting(pairs[i].first, pairs[i].second))
                return false;
            if (progressDialog)
                progressDialog->setValue(i);
        }
    }
    return writeClosingRegisters();
}

bool Protocol_Ruida::readMachineSettings(MachineSettingValues &values)
{
    return readDecodedSettings(
        DspSettingsFamily::Ruida, model, [this](RegisterValues &pairs) { return readSettingRegisters(pairs); },
        values);
}

bool Protocol_Ruida::writeMachineSettings(MachineSettingValues &values)
{
    return writeEncodedSettings(
        DspSettingsFamily::Ruida, model, [this](const RegisterValues &pairs) { return sendSettingRegisters(pairs); },
        values);
}

bool Protocol_Ruida::readSimParams(SimSettings &settings)
{
    return readSimFigures(
        DspSettingsFamily::Ruida, model, [this](RegisterValues &pairs) { return readSettingRegisters(pairs); },
        settings);
}

bool Protocol_Ruida::userOrigin(Point2 &p)
{
    ConnectionUse hold(connection, networkTimeoutMs, kSettleMs);
    if (!detectController())
        return false;
    int32_t x = 0, y = 0;
    if (!readRegister(kUserOriginX, x))
        return false;
    p.x = float(x) / 1000.0f;
    if (!readRegister(kUserOriginY, y))
        return false;
    p.y = float(y) / 1000.0f;
    return true;
}

bool Protocol_Ruida::writeScanOffsets(const QList<ScanOffset> &offsets)
{
    const ScanOffsetCapacity capacity = scanOffsetCapacity();
    const int n = int(std::min<qsizetype>(offsets.size(), capacity.rows));
    // Every value must fit its register or half before anything is sent.
    QList<QPair<uint16_t, int32_t>> writes;
    writes.append({kScanHeader, int32_t(kScanMarker + uint32_t(n))});
    QList<QPair<uint16_t, int32_t>> halves;
    for (int i = 0; i < n; ++i) {
        const ScanOffset &e = offsets[i];
        const double speed = std::trunc(double(e.speed) * 1000.0);
        if (!std::isfinite(speed) || speed < -2147483648.0 || speed > 2147483647.0 || !capacity.holds(e)) {
            if (debugLogFlag)
                qDebug() << "Scanning offset refused, entry" << i;
            return false;
        }
        writes.append({uint16_t(kScanSpeeds + i), int32_t(speed)});
        const auto a = int32_t(std::round(double(e.lineShift) * capacity.perMm));
        const auto b = int32_t(std::round(double(e.startAdjust) * capacity.perMm));
        halves.append({uint16_t(kScanOffsets + i), int32_t((uint32_t(a) << 16) | (uint32_t(b) & 0xFFFFu))});
    }
    ConnectionUse hold(connection, networkTimeoutMs, kSettleMs);
    if (!ensureIdle() || !detectController())
        return false;
    if (!writeSetting(writes[0].first, writes[0].second))
        return false;
    for (int i = 0; i < n; ++i)
        if (!writeSetting(writes[i + 1].first, writes[i + 1].second)
            || !writeSetting(halves[i].first, halves[i].second))
            return false;
    return writeClosingRegisters();
}

ScanOffsetCapacity Protocol_Ruida::scanOffsetCapacity() const
{
    // Each offset is one signed 16-bit half of its register, in micrometres.
    return {kScanEntries, 1000.0, std::numeric_limits<int16_t>::min(), std::numeric_limits<int16_t>::max()};
}

bool Protocol_Ruida::scanTableCount(int &count)
{
    if (detectionNeeded && !init())
        return false;
    if (!detectController())
        return false;
    uint32_t word = 0;
    if (!readStatusAndExtents(word) || (word & kStatusRunning))
        return false;
    int32_t header = 0;
    if (!readRegister(kScanHeader, header))
        return false;
    const uint32_t u = uint32_t(header);
    if ((u & ~0xFFu) != kScanMarker || (u & 0xFF) > kScanEntries)
        return false;
    count = int(u & 0xFF);
    return true;
}

bool Protocol_Ruida::canReadScanOffsets() const
{
    // The answer comes from the controller's own table header.
    auto &self = const_cast<Protocol_Ruida &>(*this);
    ConnectionUse hold(self.connection, networkTimeoutMs, kSettleMs);
    int count = 0;
    return self.scanTableCount(count);
}

bool Protocol_Ruida::readScanOffsets(QList<ScanOffset> &offsets)
{
    ConnectionUse hold(connection, networkTimeoutMs, kSettleMs);
    int count = 0;
    if (!scanTableCount(count))
        return false;
    offsets.clear();
    for (int i = 0; i < count; ++i) {
        int32_t speed = 0, pair = 0;
        if (!readRegister(uint16_t(kScanSpeeds + i), speed) || !readRegister(uint16_t(kScanOffsets + i), pair))
            return false;
        ScanOffset e;
        e.speed = float(speed) / 1000.0f;
        e.lineShift = float(int16_t(uint32_t(pair) >> 16)) / 1000.0f;
        e.startAdjust = float(int16_t(uint32_t(pair) & 0xFFFF)) / 1000.0f;
        offsets.append(e);
    }
    return true;
}
