// Ruida packets: scrambled sends with their acknowledgement, reply reads and
// the helpers that build the common commands.

#include "CoreGui/laser/connection/connection.h"
#include "CoreGui/laser/dsp/dspprogress.h"
#include "CoreGui/laser/dsp/dspscramble.h"
#include "CoreGui/laser/dsp/protocol_ruida.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QThread>

namespace {
constexpr int kUdp = 2;
constexpr int kBridge = 4;
constexpr int kGetAckTransferWaitMs = 5000;
constexpr int kReplyWaitMs = 800;
constexpr int kSettingReplyNetMs = 300;
constexpr int kSettingReplyOtherMs = 100;
constexpr int kBridgeUnackedAbove = 500;
constexpr int kSettleMs = 150;
constexpr uint16_t kFirmwareTextRegister = 0x057F;

void drain(Connection *c)
{
    QByteArray junk;
    // Bounded: a peer that never stops talking must not hold the send.
    for (int i = 0; i < 1000 && c->read(junk); ++i)
        junk.clear();
}
} // namespace

bool Protocol_Ruida::isNetwork(const Connection *c)
{
    return c->connectionType() == kUdp || c->connectionType() == kBridge;
}

uint8_t Protocol_Ruida::unscrambleByte(uint8_t value, uint8_t b) { return dsp::ruidaUnscrambleByte(value, b); }

void Protocol_Ruida::findScrambleValue(uint8_t &out, uint8_t scrambled, uint8_t plain)
{
    dsp::findScrambleValue(out, scrambled, plain);
}

void Protocol_Ruida::defaultScramblePair(uint8_t pair[2])
{
    pair[0] = ruidaScrambleTable().defaultValue;
    pair[1] = ruidaAckByte(pair[0]);
}

void Protocol_Ruida::setScrambleValue(uint8_t value)
{
    scrambleValue = value;
    ackByte = ruidaAckByte(value);
}

void Protocol_Ruida::scramble(char *buffer, int length) const { dsp::ruidaScramble(scrambleValue, buffer, length); }

void Protocol_Ruida::unscramble(QByteArray &bytes) const { dsp::ruidaUnscramble(scrambleValue, bytes); }

// Shared by the plain and the capturing send; `capture` stops at the first
// reply that is not the acknowledgement.
static bool ruidaSend(Protocol_Ruida &p, char *buffer, int length, bool capture, int transferWaitMs,
                      uint8_t *received)
{
    Connection *c = p.connection;
    if (!c || !c->isOpen() || length < 2)
        return false;
    if (!Protocol_Ruida::isNetwork(c)) {
        // Serial and FTDI carry no checksum and no acknowledgement.
        c->waitForWriteSpace(length - 2);
        // A command cut short would land in the middle of the next one.
        const bool whole = c->write(buffer + 2, length - 2) == length - 2;
        c->waitForBytesWritten(500);
        if (!whole)
            return false;
        if (received)
            *received = p.ackByte; // nothing to read back: taken as acknowledged
        return true;
    }
    drain(c);
    const int waitMs = p.inTransfer ? transferWaitMs : p.ackWaitMs;
    if (c->write(buffer, length) != length)
        return false;
    if (c->connectionType() == kBridge && c->isOpen() && length > kBridgeUnackedAbove) {
        if (received)
            *received = p.ackByte;
        return true;
    }
    QElapsedTimer timer;
    timer.start();
    QByteArray reply;
    while (timer.elapsed() < waitMs) {
        reply.clear();
        c->read(reply);
        if (reply.isEmpty()) {
            QThread::msleep(1);
            continue;
        }
        if (reply.size() == 1 && uint8_t(reply[0]) == p.ackByte) {
            if (received)
                *received = p.ackByte;
            return true;
        }
        qDebug() << "Comm received a non-ack - bad";
        if (capture) {
            if (received)
                *received = uint8_t(reply[0]);
            return false;
        }
    }
    return false;
}

bool Protocol_Ruida::sendPacket(char *buffer, int length)
{
    return ruidaSend(*this, buffer, length, false, networkTimeoutMs, nullptr);
}

bool Protocol_Ruida::sendPacketGetAck(char *buffer, int length, uint8_t &received)
{
    return ruidaSend(*this, buffer, length, true, kGetAckTransferWaitMs, &received);
}

static bool ruidaRead(Protocol_Ruida &p, QByteArray &reply, int expected, int limitMs)
{
    reply.clear();
    Connection *c = p.connection;
    if (!c)
        return false;
    const bool net = Protocol_Ruida::isNetwork(c);
    QElapsedTimer timer;
    timer.start();
    while (reply.size() < expected && timer.elapsed() < limitMs) {
        const qsizetype before = reply.size();
        c->read(reply);
        if (reply.size() > before) {
            if (net) {
                // A datagram is one whole reply.
                p.unscramble(reply);
                return true;
            }
        } else {
            QThread::msleep(1);
        }
    }
    if (reply.isEmpty())
        return false;
    p.unscramble(reply);
    return reply.size() == expected;
}

bool Protocol_Ruida::readReply(QByteArray &reply, int expectedLength)
{
    return ruidaRead(*this, reply, expectedLength, kReplyWaitMs);
}

bool Protocol_Ruida::readTextReply(QByteArray &reply)
{
    reply.clear();
    if (!connection)
        return false;
    const char scrambledZero = char(uint8_t(scrambleValue + 1));
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < kReplyWaitMs) {
        if (reply.size() >= 4 && reply.back() == scrambledZero)
            break;
        const qsizetype before = reply.size();
        connection->read(reply);
        if (reply.size() == before)
            QThread::msleep(1);
    }
    if (reply.isEmpty())
        return false;
    unscramble(reply);
    return reply.back() == 0;
}

namespace {
QByteArray ruidaPacket() { return QByteArray(2, '\0'); }
} // namespace

static bool sendBuilt(Protocol_Ruida &p, QByteArray packet)
{
    p.scramble(packet.data(), int(packet.size()));
    return p.sendPacket(packet.data(), int(packet.size()));
}

bool Protocol_Ruida::requestSetting(uint16_t address)
{
    QByteArray packet = ruidaPacket();
    packet.append(char(0xDA)).append('\0');
    dsp::appendU16(packet, address);
    return sendBuilt(*this, packet);
}

bool Protocol_Ruida::readSetting(uint16_t address, QByteArray &reply, int expectedLength, uint8_t &received)
{
    QByteArray packet = ruidaPacket();
    packet.append(char(0xDA)).append('\0');
    dsp::appendU16(packet, address);
    scramble(packet.data(), int(packet.size()));
    if (!sendPacketGetAck(packet.data(), int(packet.size()), received))
        return false;
    return ruidaRead(*this, reply, expectedLength,
                     isNetwork(connection) ? kSettingReplyNetMs : kSettingReplyOtherMs);
}

bool Protocol_Ruida::sendCommand(uint16_t command)
{
    QByteArray packet = ruidaPacket();
    dsp::appendU16(packet, command);
    return sendBuilt(*this, packet);
}

bool Protocol_Ruida::sendCommand14(uint16_t command, int32_t value)
{
    QByteArray packet = ruidaPacket();
    dsp::appendU16(packet, command);
    dsp::append14(packet, value);
    return sendBuilt(*this, packet);
}

bool Protocol_Ruida::sendCommand35(uint16_t command, int32_t value)
{
    QByteArray packet = ruidaPacket();
    dsp::appendU16(packet, command);
    dsp::append35(packet, value, dsp::kMask35Ruida);
    return sendBuilt(*this, packet);
}

bool Protocol_Ruida::writeSetting(uint16_t address, int32_t value)
{
    QByteArray packet = ruidaPacket();
    packet.append(char(0xDA)).append(char(0x01));
    dsp::appendU16(packet, address);
    // The first group is the unsigned top four bits.
    const uint32_t u = uint32_t(value);
    QByteArray groups;
    groups.append(char((u >> 28) & 0x7F));
    groups.append(char((u >> 21) & 0x7F));
    groups.append(char((u >> 14) & 0x7F));
    groups.append(char((u >> 7) & 0x7F));
    groups.append(char(u & 0x7F));
    packet.append(groups).append(groups);
    return sendBuilt(*this, packet);
}

bool Protocol_Ruida::sendAxisCommand(uint16_t subCode, int32_t value)
{
    QByteArray packet = ruidaPacket();
    packet.append(char(0xD9));
    dsp::appendU16(packet, subCode);
    dsp::append35(packet, value, dsp::kMask35Ruida);
    return sendBuilt(*this, packet);
}

bool Protocol_Ruida::sendAxisCommand2(uint16_t subCode, int32_t value1, int32_t value2)
{
    QByteArray packet = ruidaPacket();
    packet.append(char(0xD9));
    dsp::appendU16(packet, subCode);
    dsp::append35(packet, value1, dsp::kMask35Ruida);
    dsp::append35(packet, value2, dsp::kMask35Ruida);
    return sendBuilt(*this, packet);
}

bool Protocol_Ruida::readRegister(uint16_t address, int32_t &value)
{
    if (!requestSetting(address))
        return false;
    QByteArray reply;
    if (!readReply(reply, 9) || reply.size() != 9)
        return false;
    if (uint8_t(reply[0]) != 0xDA || uint8_t(reply[1]) != 0x01 || uint8_t(reply[2]) != uint8_t(address >> 8)
        || uint8_t(reply[3]) != uint8_t(address & 0xFF))
        return false;
    value = dsp::decode35(reply, 4);
    return true;
}

bool Protocol_Ruida::readFirmwareText(QByteArray &text)
{
    text.clear();
    const bool whole = requestSetting(kFirmwareTextRegister) && readTextReply(text);
    text = text.mid(4);
    if (text.endsWith('\0'))
        text.chop(1);
    return whole;
}

bool Protocol_Ruida::sendBytes(const QByteArray &command) { return sendBuilt(*this, ruidaPacket() + command); }

bool Protocol_Ruida::readStatusWord(uint32_t &word)
{
    ConnectionUse hold(connection, networkTimeoutMs, kSettleMs);
    if (!connection)
        return false;
    // The first read wakes the controller; its value is not used.
    if (requestSetting(0x057E)) {
        QByteArray reply;
        readReply(reply, 9);
    }
    int32_t value = 0;
    if (!readRegister(0x0400, value))
        return false;
    word = uint32_t(value);
    return true;
}

bool Protocol_Ruida::readStatusAndExtents(uint32_t &word)
{
    ConnectionUse hold(connection, networkTimeoutMs, kSettleMs);
    if (!readStatusWord(word))
        return false;
    for (uint16_t address : {uint16_t(0x0026), uint16_t(0x0036), uint16_t(0x0021), uint16_t(0x0031)}) {
        int32_t value = 0;
        if (!readRegister(address, value))
            return false;
    }
    return true;
}

bool Protocol_Ruida::ensureIdle()
{
    ConnectionUse hold(connection, networkTimeoutMs, kSettleMs);
    if (!detectController())
        return false;
    uint32_t word = 0;
    if (!readStatusWord(word) || (word & kStatusRunning))
        return false;
    return detectController();
}

void Protocol_Ruida::showProgress(int maximum, const QString &label, bool cancellable)
{
    progressMaximum = maximum;
    progressWait.emplace(*this);
    openDspProgress(progressDialog, maximum, label, cancellable, 100);
}

void Protocol_Ruida::closeProgress()
{
    closeDspProgress(progressDialog, progressMaximum);
    progressWait.reset();
}
