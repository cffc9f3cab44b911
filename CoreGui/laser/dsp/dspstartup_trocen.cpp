// Trocen start-up and position reads: the scramble value proved by a
// position read, the firmware generation, the bed size and the found message.

#include "CoreGui/laser/connection/connection.h"
#include "CoreGui/laser/dsp/dspscramble.h"
#include "CoreGui/laser/dsp/dsptoolmove.h"
#include "CoreGui/laser/dsp/protocol_trocen.h"
#include "app/core/appstate.h"
#include "app/core/debuglog.h"
#include "app/core/toolmodel.h"

#include <QCoreApplication>
#include <QDebug>

namespace {
constexpr int kSettleMs = 150;
constexpr uint8_t kRead = 0xD7;
constexpr uint8_t kRecord = 0x01;
constexpr uint16_t kPositionRegisters[4] = {0x0421, 0x0431, 0x0441, 0x0451};
constexpr int kXYReplyLength = 22;
constexpr int kXYZUReplyLength = 40;
constexpr uint16_t kFirmwareRegister = 0x076D;
constexpr int kFirmwareReplyLength = 13;
constexpr int32_t kNewFirmwareMark = 0xAAAA;
constexpr uint16_t kBedWidthRegister = 0x0026;
constexpr uint16_t kBedHeightRegister = 0x0036;
constexpr int kBedReplyLength = 22;

QString translated(const char *text) { return QCoreApplication::translate("TrocenProtocol", text); }

QByteArray readRequest(const QList<uint16_t> &registers)
{
    return dsp::readRequests(Protocol_Trocen::packetStart(), kRead, registers);
}
} // namespace

// Reads X and Y, and with z and u also the third and fourth axis, in one
// exchange; only a reply holding X and Y counts.
static bool readTrocenPosition(Protocol_Trocen &p, float &x, float &y, std::optional<float> *z,
                               std::optional<float> *u)
{
    ConnectionUse hold(p.connection, p.networkTimeoutMs, kSettleMs);
    if (!p.connection || !p.connection->isOpen())
        return false;
    const bool all = z && u;
    QByteArray packet = readRequest(QList<uint16_t>(kPositionRegisters, kPositionRegisters + (all ? 4 : 2)));
    QByteArray reply;
    if (!p.sendFramed(std::move(packet), reply, all ? kXYZUReplyLength : kXYReplyLength))
        return false;
    return takeReadPosition(reply, p.replyHeaderLength, kRead, kRecord, kPositionRegisters, x, y, z, u);
}

bool Protocol_Trocen::position(float &x, float &y, std::optional<float> &z, std::optional<float> &u)
{
    return readTrocenPosition(*this, x, y, &z, &u);
}

bool Protocol_Trocen::positionXY(float &x, float &y) { return readTrocenPosition(*this, x, y, nullptr, nullptr); }

bool Protocol_Trocen::readNewFirmwareFlag(bool &flag)
{
    ConnectionUse hold(connection, networkTimeoutMs, kSettleMs);
    if (!connection || !connection->isOpen())
        return false;
    QByteArray packet = readRequest({kFirmwareRegister});
    QByteArray reply;
    if (!sendFramed(std::move(packet), reply, kFirmwareReplyLength))
        return false;
    int32_t value = 0;
    if (!dsp::findRecord(reply, replyHeaderLength, kRead, kRecord, kFirmwareRegister, value))
        return false;
    flag = value == kNewFirmwareMark;
    return true;
}

bool Protocol_Trocen::readBedSize()
{
    ConnectionUse hold(connection, networkTimeoutMs, kSettleMs);
    QByteArray packet = readRequest({kBedWidthRegister, kBedHeightRegister});
    QByteArray reply;
    if (!sendFramed(std::move(packet), reply, kBedReplyLength))
        return false;
    int32_t width = 0, height = 0;
    if (dsp::findRecord(reply, replyHeaderLength, kRead, kRecord, kBedWidthRegister, width))
        bedWidth = float(width) / 1000.0f;
    if (!dsp::findRecord(reply, replyHeaderLength, kRead, kRecord, kBedHeightRegister, height))
        return false;
    bedHeight = float(height) / 1000.0f;
    return true;
}

bool Protocol_Trocen::init()
{
    if (!connection)
        return false;
    ConnectionUse hold(connection, networkTimeoutMs, kSettleMs);
    loadDeviceSettings();
    controllerFound = false;
    const TrocenScrambleTable &table = trocenScrambleTable();
    // Searching walks the two candidates; with the value known, two reads
    // with it decide nothing by themselves: the full read below does.
    const bool searching = detectionNeeded;
    bool found = false;
    for (int attempt = 0; attempt < 2 && !found; ++attempt) {
        if (debugLogFlag)
            qDebug() << "Checking key" << candidateIndex;
        setScrambleValue(table.candidate(candidateIndex));
        float x = 0.0f, y = 0.0f;
        if (positionXY(x, y)) {
            detectionNeeded = false;
            found = true;
        } else if (detectionNeeded) {
            candidateIndex = (candidateIndex + 1) % TrocenScrambleTable::kCandidates;
        }
    }
    if (searching && !found) {
        setScrambleValue(table.defaultValue);
        return false;
    }

    float x = 0.0f, y = 0.0f;
    std::optional<float> z, u;
    if (!position(x, y, z, u))
        return false;
    controllerFound = true;
    if (debugLogFlag)
        qDebug() << "Init (GetPositions) success";
    bool flag = false;
    if (readNewFirmwareFlag(flag))
        qDebug() << "New FW version:" << flag;
    else
        qDebug() << "New FW version query failed";
    newFirmware = flag;

    if (msgCallback)
        msgCallback->postMessage(scrambleValue == table.defaultValue ? translated("Found Trocen/AWC device")
                                                                     : translated("Found LightObject X7-DSP Device"),
                                 0);
    return true;
}
