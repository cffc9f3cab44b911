// TopWisdom start-up: the scramble value proved by the bed-size query, and
// the found message.

#include "CoreGui/laser/dsp/dspscramble.h"
#include "CoreGui/laser/dsp/protocol_topwisdom.h"
#include "app/core/debuglog.h"

#include <QCoreApplication>
#include <QDebug>

namespace {
constexpr int kSettleMs = 150;
constexpr int kAttempts = 2;
constexpr int kBedReplyLength = 18;
constexpr uint8_t kRead = 0xD4;
constexpr uint8_t kRecord = 0x01;
constexpr uint16_t kBedWidthRegister = 0x0026;
constexpr uint16_t kBedHeightRegister = 0x0036;

QString translated(const char *text) { return QCoreApplication::translate("TopwisdomProtocol", text); }
} // namespace

bool Protocol_Topwisdom::readBedSize()
{
    ConnectionUse hold(connection, fixedTimeoutMs, kSettleMs);
    QByteArray packet = dsp::readRequests(QByteArray(2, '\0'), kRead, {kBedWidthRegister, kBedHeightRegister});
    QByteArray reply;
    if (!sendFramed(std::move(packet), reply, kBedReplyLength))
        return false;
    // Bytes from a controller with another value do not hold the records:
    // that is no answer, or detection would settle on a wrong value.
    int32_t width = 0, height = 0;
    if (!dsp::findRecord(reply, replyHeaderLength, kRead, kRecord, kBedWidthRegister, width)
        || !dsp::findRecord(reply, replyHeaderLength, kRead, kRecord, kBedHeightRegister, height))
        return false;
    bedWidth = float(width) / 1000.0f;
    bedHeight = float(height) / 1000.0f;
    return true;
}

bool Protocol_Topwisdom::init()
{
    ConnectionUse hold(connection, fixedTimeoutMs, kSettleMs);
    loadDeviceSettings();
    controllerFound = false;
    jobStarted = false;
    pauseToggled = false;
    const TopwisdomScrambleTable &table = topwisdomScrambleTable();
    bool found = false;
    for (int attempt = 0; attempt < kAttempts && !found; ++attempt) {
        if (debugLogFlag)
            qDebug() << "Checking key" << candidateIndex;
        setScrambleValue(table.candidate(candidateIndex));
        ConnectionUse again(connection, fixedTimeoutMs, kSettleMs);
        if (readBedSize()) {
            detectionNeeded = false;
            found = true;
        } else if (detectionNeeded) {
            candidateIndex = (candidateIndex + 1) % TopwisdomScrambleTable::kCandidates;
        }
    }
    if (!found) {
        if (msgCallback)
            msgCallback->postMessage(translated("No device found"), 0);
        return false;
    }
    controllerFound = true;
    if (debugLogFlag)
        qDebug() << "Init success";
    if (msgCallback && scrambleValue == table.defaultValue)
        msgCallback->postMessage(translated("Found TopWisdom device"), 0);
    return true;
}
