// Ruida start-up: the scramble-value search, the model from the hardware
// code, the found message and the bed size read at connect.

#include "CoreGui/laser/connection/connection.h"
#include "CoreGui/laser/dsp/dspscramble.h"
#include "CoreGui/laser/dsp/protocol_ruida.h"
#include "app/core/debuglog.h"

#include <QCoreApplication>
#include <QDebug>
#include <QElapsedTimer>

namespace {
constexpr int kBridge = 4;
constexpr int kSettleMs = 150;
// The acknowledge code, before scrambling.
constexpr uint8_t kAckCode = 0xCC;
// Register 0x057E holds the hardware code in its upper 16 bits.
constexpr uint16_t kHardwareRegister = 0x057E;
constexpr uint16_t kCheckRegister = 0x0004;
constexpr uint16_t kBedWidthRegister = 0x0026;
constexpr uint16_t kBedHeightRegister = 0x0036;
constexpr uint16_t kTubeRegister = 0x0010;
constexpr int32_t kTube1Bit = 0x2000;
constexpr int32_t kTube2Bit = 0x4000;
constexpr int32_t kTube2PresentBit = 0x8000;
// Empty replies over the network before the search gives up.
constexpr int kSilentAttemptLimit = 2;

QString translated(const char *text) { return QCoreApplication::translate("RuidaProtocol", text); }
} // namespace

bool Protocol_Ruida::detectController()
{
    ConnectionUse hold(connection, networkTimeoutMs, kSettleMs);
    QElapsedTimer timer;
    timer.start();
    if (!connection || !connection->isOpen())
        return false;
    const RuidaScrambleTable &table = ruidaScrambleTable();
    const bool network = isNetwork(connection);

    // With the value known, one more try confirms it; otherwise every
    // candidate gets its turn.
    int allowance = detectionNeeded ? RuidaScrambleTable::kCandidates : 1;
    QByteArray reply;
    bool answered = false;

    if (detectionNeeded && network) {
        if (debugLogFlag)
            qDebug() << "Sending initial test query";
        setScrambleValue(table.candidate(candidateIndex));
        // A controller with another value answers with its own acknowledge
        // byte, from which that value follows.
        uint8_t received = ackByte;
        if (readSetting(kHardwareRegister, reply, 9, received) && reply.size() == 9) {
            detectionNeeded = false;
            allowance = 0;
        } else if (received != ackByte) {
            uint8_t found = 0;
            dsp::findScrambleValue(found, received, kAckCode);
            if (debugLogFlag)
                qDebug().noquote() << QStringLiteral("Found magic: %1 (0x%2)").arg(found).arg(found, 0, 16);
            for (int i = 0; i < RuidaScrambleTable::kCandidates; ++i) {
                if (table.candidate(i) == found) {
                    candidateIndex = i;
                    break;
                }
            }
        }
    }

    for (int attempt = 0; attempt <= allowance; ++attempt) {
        if (attempt == RuidaScrambleTable::kCandidates)
            break;
        if (debugLogFlag)
            qDebug() << "Checking key" << candidateIndex;
        setScrambleValue(table.candidate(candidateIndex));
        reply.clear();
        uint8_t received = ackByte;
        // A short reply is no answer (but it is not silence either).
        if (readSetting(kHardwareRegister, reply, 9, received) && reply.size() == 9) {
            detectionNeeded = false;
            answered = true;
            break;
        }
        if (reply.isEmpty() && network
            && (attempt >= kSilentAttemptLimit || timer.elapsed() > networkTimeoutMs))
            break;
        if (detectionNeeded)
            candidateIndex = (candidateIndex + 1) % RuidaScrambleTable::kCandidates;
        if (attempt == allowance) {
            // Out of tries without an answer: the model and the found flag
            // stay as they were.
            return false;
        }
    }

    if (!answered) {
        setScrambleValue(table.defaultValue);
        controllerFound = false;
        return false;
    }

    controllerFound = true;
    const uint32_t value = uint32_t(dsp::decode35(reply, 4));
    const int code = ruidaModelForHardwareCode(uint16_t(value >> 16));
    if (code < 0) {
        model = RDC644XG;
        detectionNeeded = true;
    } else {
        model = code;
    }
    if (debugLogFlag)
        qDebug().noquote() << QStringLiteral("Hardware: 0x") + QString::number(value, 16);

    int32_t ignored = 0;
    if (!readRegister(kHardwareRegister, ignored) || !readRegister(kCheckRegister, ignored))
        return false;
    if (model == RDC644XS && !readRegister(kCheckRegister, ignored))
        return false;
    if (model == RDC5121) {
        QByteArray text;
        readFirmwareText(text);
        qDebug().noquote() << "5121 FW Ver:" << QString::fromLatin1(text);
        combinedXYMove = false;
    }
    return true;
}

bool Protocol_Ruida::init()
{
    ConnectionUse hold(connection, networkTimeoutMs, kSettleMs);
    loadDeviceSettings();
    auto tell = [this](const QString &text) {
        if (msgCallback && !text.isEmpty())
            msgCallback->postMessage(text, 0);
    };
    const bool bridge = connection && connection->connectionType() == kBridge;
    if (bridge && connection->isRelayUnreachable()) {
        tell(translated("Vantor Bridge not found"));
        return false;
    }
    if (!detectController()) {
        tell(bridge ? translated("No device connected to Vantor Bridge") : translated("No device found"));
        if (debugLogFlag)
            qDebug() << "StartCommand failed";
        return false;
    }
    if (debugLogFlag)
        qDebug() << "StartCommand success";

    const RuidaStartupText text = ruidaStartupText(model);
    modelTag = QString::fromLatin1(text.tag);
    QString message = translated(text.message);
    if (model == RDLC220) {
        // The Voccell variant is told apart only by its own scramble value.
        const std::optional<uint8_t> own = ruidaModelTable().value(QStringLiteral("RDLC220")).scramble;
        if (own && *own != ruidaScrambleTable().defaultValue && scrambleValue == *own)
            message = translated("Found Voccell DLS (RDLC220)");
    }
    tell(message);

    int32_t width = 0, height = 0, tubes = 0, ignored = 0;
    if (!readRegister(kBedWidthRegister, width) || !readRegister(kBedHeightRegister, height)
        || !readRegister(0x0021, ignored) || !readRegister(0x0031, ignored)
        || !readRegister(kTubeRegister, tubes) || !readRegister(0x001E, ignored)
        || !readRegister(kCheckRegister, ignored))
        return false;
    bedWidth = float(width) / 1000.0f;
    bedHeight = float(height) / 1000.0f;

    int tubeMask = ((tubes & kTube1Bit) ? 1 : 0) | ((tubes & kTube2Bit) ? 2 : 0);
    if (!(tubes & kTube2PresentBit))
        tubeMask &= 1;
    if (debugLogFlag)
        qDebug() << "Tube enable mask:" << tubeMask;
    if (laser2Enabled && laserCount() >= 2) {
        if (debugLogFlag)
            qDebug() << "forcing to 3";
        laserMask = 3;
    } else {
        laserMask = 1;
    }
    return true;
}
