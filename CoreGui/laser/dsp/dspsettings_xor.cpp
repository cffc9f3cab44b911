// TopWisdom and Trocen controller settings, each read in one batch and
// written in one packet, with the simulation figures, the user origin and
// the Trocen origin mode.

#include "CoreGui/laser/connection/connection.h"
#include "CoreGui/laser/dsp/dspprogress.h"
#include "CoreGui/laser/dsp/dspscramble.h"
#include "CoreGui/laser/dsp/dspsettingscodec.h"
#include "CoreGui/laser/dsp/protocol_topwisdom.h"
#include "CoreGui/laser/dsp/protocol_trocen.h"
#include "CoreGui/laser/machinesettingvalues.h"
#include "app/core/point2.h"
#include "job/joboptions.h"

#include <QCoreApplication>

namespace {
constexpr int kSettleMs = 150;
constexpr uint8_t kTopwisdomHead = 0xD4;
constexpr uint8_t kTrocenHead = 0xD7;
constexpr uint8_t kRecord = 0x01;
constexpr int kTopwisdomSettingsReply = 531;
constexpr int kTrocenSettingsReply = 373;
constexpr uint16_t kUserOriginX = 0x0422;
constexpr uint16_t kUserOriginY = 0x0432;
constexpr int kTopwisdomOriginReply = 18;
constexpr int kTrocenOriginReply = 22;
constexpr uint16_t kOriginModeRegister = 0x0579;
constexpr int kOriginModeReply = 13;

QString translated(const char *text) { return QCoreApplication::translate("RuidaProtocol", text); }

const QList<uint16_t> kTopwisdomRegisters = {
    521, 522, 535, 529, 530, 531, 518, 1,    10,  11,  12,  32,  33,  35,  36,  37,  38,  40,  1060, 48,
    49,  51,  52,  53,  54,  56,  1076, 64,  65,  67,  68,  69,  70,  72,  1092, 80, 81,  83,  84,   85,
    86,  88,  1108, 96, 97,  99,  100, 101, 102, 104, 1124, 16, 17,  18,  19,  22,  512, 532, 23};
const QList<uint16_t> kTrocenRegisters = {5,  513, 530, 532, 529, 521, 514, 522, 549, 12, 112, 113, 259, 260,
                                          257, 1402, 1403, 32, 33, 35, 36, 37, 38, 48, 49, 51, 52, 53,
                                          54, 64, 65, 67, 68, 69, 70, 80, 81, 83, 84, 85, 86};

// Every record head 01 address in the reply, from `start` in steps of four.
QList<QPair<uint16_t, int32_t>> walkRecords(const QByteArray &reply, int start, uint8_t head)
{
    QList<QPair<uint16_t, int32_t>> out;
    int i = start;
    while (i + 4 <= reply.size()) {
        if (uint8_t(reply[i]) == head && reply[i + 1] == kRecord && i + 9 <= reply.size()) {
            const uint16_t address = uint16_t(uint8_t(reply[i + 2]) << 8 | uint8_t(reply[i + 3]));
            out.append({address, dsp::decode35(reply, i + 4)});
            i += 9;
        } else {
            i += 4;
        }
    }
    return out;
}

// Both families mask a settings value's first group to four bits, as Ruida does.
void appendGroups(QByteArray &out, int32_t value) { dsp::append35(out, value, dsp::kMask35Ruida); }
} // namespace

// --- TopWisdom ---

bool Protocol_Topwisdom::readSettingRegisters(QList<QPair<uint16_t, int32_t>> &pairs)
{
    ConnectionUse hold(connection, fixedTimeoutMs, kSettleMs);
    showProgress(3, translated("Reading controller settings..."));
    SettingsProgressScope scope(*this);
    QByteArray packet = dsp::readRequests(QByteArray(2, '\0'), kTopwisdomHead, kTopwisdomRegisters);
    if (progressDialog)
        progressDialog->setValue(1);
    if (progressDialog)
        progressDialog->setValue(2);
    QByteArray reply;
    if (!sendFramed(std::move(packet), reply, kTopwisdomSettingsReply))
        return false;
    pairs = walkRecords(reply, replyHeaderLength, kTopwisdomHead);
    return true;
}

bool Protocol_Topwisdom::sendSettingRegisters(const QList<QPair<uint16_t, int32_t>> &pairs)
{
    if (pairs.isEmpty())
        return true;
    ConnectionUse hold(connection, fixedTimeoutMs, kSettleMs);
    QByteArray packet(2, '\0');
    for (const auto &[r, v] : pairs) {
        packet.append(char(kTopwisdomHead)).append(char(0x01));
        dsp::appendU16(packet, r);
        appendGroups(packet, v);
        appendGroups(packet, v);
    }
    QByteArray reply;
    return sendFramed(std::move(packet), reply, 0);
}

bool Protocol_Topwisdom::readMachineSettings(MachineSettingValues &values)
{
    return readDecodedSettings(
        DspSettingsFamily::Topwisdom, 0, [this](RegisterValues &pairs) { return readSettingRegisters(pairs); },
        values);
}

bool Protocol_Topwisdom::writeMachineSettings(MachineSettingValues &values)
{
    return writeEncodedSettings(
        DspSettingsFamily::Topwisdom, 0, [this](const RegisterValues &pairs) { return sendSettingRegisters(pairs); },
        values);
}

bool Protocol_Topwisdom::userOrigin(Point2 &p)
{
    ConnectionUse hold(connection, fixedTimeoutMs, kSettleMs);
    QByteArray packet = dsp::readRequests(QByteArray(2, '\0'), kTopwisdomHead, {kUserOriginX, kUserOriginY});
    QByteArray reply;
    if (!sendFramed(std::move(packet), reply, kTopwisdomOriginReply))
        return false;
    int32_t x = 0, y = 0;
    // Half an origin would place a frame or job at an unread value.
    if (!dsp::findRecord(reply, replyHeaderLength, kTopwisdomHead, kRecord, kUserOriginX, x)
        || !dsp::findRecord(reply, replyHeaderLength, kTopwisdomHead, kRecord, kUserOriginY, y))
        return false;
    p.x = float(x) / 1000.0f;
    p.y = float(y) / 1000.0f;
    return true;
}

// --- Trocen ---

bool Protocol_Trocen::readSettingRegisters(QList<QPair<uint16_t, int32_t>> &pairs)
{
    ConnectionUse hold(connection, networkTimeoutMs, kSettleMs);
    showProgress(3, translated("Reading controller settings..."));
    SettingsProgressScope scope(*this);
    QByteArray packet = dsp::readRequests(packetStart(), kTrocenHead, kTrocenRegisters);
    if (progressDialog)
        progressDialog->setValue(1);
    if (progressDialog)
        progressDialog->setValue(2);
    QByteArray reply;
    if (!sendFramed(std::move(packet), reply, kTrocenSettingsReply))
        return false;
    pairs = walkRecords(reply, replyHeaderLength, kTrocenHead);
    return true;
}

bool Protocol_Trocen::sendSettingRegisters(const QList<QPair<uint16_t, int32_t>> &pairs)
{
    ConnectionUse hold(connection, networkTimeoutMs, kSettleMs);
    // Only an idle controller takes its settings.
    for (int i = 0; i < 2; ++i) {
        uint32_t word = 0;
        if (!readStatusWord(word) || word != 0)
            return false;
    }
    QByteArray packet = packetStart();
    for (const auto &[r, v] : pairs) {
        packet.append(char(kTrocenHead)).append(char(0x01));
        dsp::appendU16(packet, r);
        appendGroups(packet, v);
    }
    QByteArray reply;
    return sendFramed(std::move(packet), reply, 4);
}

bool Protocol_Trocen::readMachineSettings(MachineSettingValues &values)
{
    return readDecodedSettings(
        DspSettingsFamily::Trocen, 0, [this](RegisterValues &pairs) { return readSettingRegisters(pairs); },
        values);
}

bool Protocol_Trocen::writeMachineSettings(MachineSettingValues &values)
{
    return writeEncodedSettings(
        DspSettingsFamily::Trocen, 0, [this](const RegisterValues &pairs) { return sendSettingRegisters(pairs); },
        values);
}

bool Protocol_Trocen::readSimParams(SimSettings &settings)
{
    return readSimFigures(
        DspSettingsFamily::Trocen, 0, [this](RegisterValues &pairs) { return readSettingRegisters(pairs); },
        settings);
}

bool Protocol_Trocen::userOrigin(Point2 &p)
{
    ConnectionUse hold(connection, networkTimeoutMs, kSettleMs);
    if (!connection || !connection->isOpen())
        return false;
    QByteArray packet = dsp::readRequests(packetStart(), kTrocenHead, {kUserOriginX, kUserOriginY});
    QByteArray reply;
    if (!sendFramed(std::move(packet), reply, kTrocenOriginReply))
        return false;
    int32_t x = 0, y = 0;
    if (dsp::findRecord(reply, replyHeaderLength, kTrocenHead, kRecord, kUserOriginX, x))
        p.x = float(x) / 1000.0f;
    if (!dsp::findRecord(reply, replyHeaderLength, kTrocenHead, kRecord, kUserOriginY, y))
        return false;
    p.y = float(y) / 1000.0f;
    return true;
}

bool Protocol_Trocen::readOriginMode(StartFromMode &mode)
{
    if (!connection)
        return false;
    ConnectionUse hold(connection, networkTimeoutMs, kSettleMs);
    if (!connection->isOpen())
        return true;
    QByteArray packet = dsp::readRequests(packetStart(), kTrocenHead, {kOriginModeRegister});
    QByteArray reply;
    if (!sendFramed(std::move(packet), reply, kOriginModeReply))
        return true;
    int32_t value = 0;
    if (!dsp::findRecord(reply, replyHeaderLength, kTrocenHead, kRecord, kOriginModeRegister, value))
        return true;
    // Bits 1 and 2 of the value's last seven-bit group.
    switch ((uint32_t(value) & 0x7F) >> 1 & 0x3) {
    case 0:
        mode = StartFromMode::AbsoluteCoords;
        return true;
    case 1:
        mode = StartFromMode::UserOrigin;
        return true;
    case 2:
        mode = StartFromMode::CurrentPosition;
        return true;
    default:
        return false;
    }
}
