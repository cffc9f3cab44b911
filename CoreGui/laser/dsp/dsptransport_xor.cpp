// TopWisdom and Trocen packets: XOR-scrambled sends checked by the id + 1
// reply header, reply reads and the helpers that build common commands.

#include "CoreGui/laser/connection/connection.h"
#include "CoreGui/laser/dsp/dspprogress.h"
#include "CoreGui/laser/dsp/dspscramble.h"
#include "CoreGui/laser/dsp/protocol_topwisdom.h"
#include "CoreGui/laser/dsp/protocol_trocen.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QThread>

namespace {
constexpr int kUdp = 2;
constexpr int kTopwisdomTransferWaitMs = 6000;
constexpr int kAnyLengthFrom = 4092;
constexpr int kSettleMs = 150;

void drain(Connection *c)
{
    QByteArray junk;
    for (int i = 0; i < 1000 && c->read(junk); ++i)
        junk.clear();
}

// Bytes 2 and 3 name the packet (a one-byte command has only byte 2).
uint16_t packetId(const char *buffer, int length, uint16_t scramble16)
{
    const uint8_t lo = length > 3 ? uint8_t(buffer[3]) : 0;
    return uint16_t((uint8_t(buffer[2]) << 8 | lo) ^ scramble16);
}

bool headerAcknowledges(const QByteArray &reply, uint16_t id)
{
    const uint16_t want = uint16_t(id + 1);
    return reply.size() >= 4 && reply[0] == 0 && reply[1] == 0 && uint8_t(reply[2]) == uint8_t(want >> 8)
        && uint8_t(reply[3]) == uint8_t(want & 0xFF);
}

// The shared reply loop; `xorValue` unscrambles (TopWisdom passes none).
// Off UDP a reply may come in pieces; `whole`, when given, ends the wait as
// soon as the pieces so far make the reply.
bool readXorReply(Connection *c, QByteArray &reply, int expected, int limitMs, const uint8_t *xorValue,
                  const Protocol_Trocen::ReplyWhole &whole = {})
{
    reply.clear();
    if (!c)
        return false;
    const bool udp = c->connectionType() == kUdp;
    QByteArray plain; // what came so far, unscrambled, for `whole`
    QElapsedTimer timer;
    timer.start();
    while (reply.size() < expected && timer.elapsed() < limitMs) {
        const qsizetype before = reply.size();
        c->read(reply);
        if (reply.size() > before) {
            if (udp) {
                if (xorValue)
                    dsp::xorUnscramble(*xorValue, reply);
                return true;
            }
            if (whole) {
                QByteArray piece = reply.mid(before);
                if (xorValue)
                    dsp::xorUnscramble(*xorValue, piece);
                plain += piece;
                if (whole(plain))
                    break;
            }
        } else {
            QThread::msleep(1);
        }
    }
    if (reply.isEmpty())
        return false;
    if (xorValue)
        dsp::xorUnscramble(*xorValue, reply);
    if (expected >= kAnyLengthFrom)
        return true;
    return reply.size() == expected;
}
} // namespace

// --- TopWisdom ---

void Protocol_Topwisdom::setScrambleValue(uint8_t value)
{
    scrambleValue = value;
    scrambleValue16 = uint16_t(value << 8 | value);
}

void Protocol_Topwisdom::scramble(char *buffer, int length) const { dsp::xorScramble(scrambleValue, buffer, length); }

bool Protocol_Topwisdom::readReply(QByteArray &reply, int expectedLength, int timeoutMs)
{
    return readXorReply(connection, reply, expectedLength, timeoutMs, nullptr);
}

bool Protocol_Topwisdom::sendPacket(char *buffer, int length, QByteArray &reply, int expectedReply)
{
    Connection *c = connection;
    if (!c || !c->isOpen() || length < 3)
        return false;
    const uint16_t id = packetId(buffer, length, scrambleValue16);
    const int waitMs = inTransfer ? kTopwisdomTransferWaitMs : ackWaitMs;
    const int attempts = inTransfer ? 2 : 1;
    if (c->connectionType() != kUdp) {
        c->waitForWriteSpace(length - 2);
        // A command cut short would land in the middle of the next one.
        if (c->write(buffer + 2, length - 2) != length - 2)
            return false;
        if (expectedReply < 1)
            return true;
        return readReply(reply, expectedReply, inTransfer ? waitMs * 2 : waitMs);
    }
    drain(c);
    reply.clear();
    for (int attempt = 0; attempt < attempts; ++attempt) {
        if (c->write(buffer, length) != length)
            return false;
        if (readReply(reply, expectedReply, waitMs) && headerAcknowledges(reply, id))
            return true;
        qDebug() << "Comm received a non-ack - bad";
    }
    return false;
}

bool Protocol_Topwisdom::sendFramed(QByteArray packet, QByteArray &reply, int expectedReply)
{
    scramble(packet.data(), int(packet.size()));
    return sendPacket(packet.data(), int(packet.size()), reply, expectedReply);
}

static bool sendBuilt(Protocol_Topwisdom &p, QByteArray packet, int expectedReply)
{
    QByteArray reply;
    return p.sendFramed(packet, reply, expectedReply);
}

bool Protocol_Topwisdom::sendByte(uint8_t b)
{
    QByteArray packet(2, '\0');
    packet.append(char(b));
    return sendBuilt(*this, packet, 0);
}

bool Protocol_Topwisdom::sendCommand(uint16_t command)
{
    QByteArray packet(2, '\0');
    dsp::appendU16(packet, command);
    return sendBuilt(*this, packet, 0);
}

QByteArray Protocol_Topwisdom::speedPacket(float speed)
{
    QByteArray packet(2, '\0');
    packet.append(char(0xC5)).append(char(0x02));
    dsp::append35(packet, dsp::micrometres(speed), dsp::kMask35Topwisdom);
    for (uint8_t laser : {0x01, 0x02, 0x08, 0x03})
        packet.append(char(0xC0)).append(char(laser)).append('\0').append('\0');
    return packet;
}

bool Protocol_Topwisdom::sendMove(int32_t value1, int32_t value2)
{
    QByteArray packet(2, '\0');
    packet.append(char(0x85));
    dsp::append35(packet, value1, dsp::kMask35Topwisdom);
    dsp::append35(packet, value2, dsp::kMask35Topwisdom);
    inTransfer = true;
    const bool ok = sendBuilt(*this, packet, 11);
    inTransfer = false;
    return ok;
}

void Protocol_Topwisdom::showProgress(int maximum, const QString &label, bool cancellable)
{
    progressMaximum = maximum;
    progressWait.emplace(*this);
    openDspProgress(progressDialog, maximum, label, cancellable, 200);
}

void Protocol_Topwisdom::closeProgress()
{
    closeDspProgress(progressDialog, progressMaximum);
    progressWait.reset();
}

// --- Trocen ---

void Protocol_Trocen::setScrambleValue(uint8_t value)
{
    scrambleValue = value;
    scrambleValue16 = uint16_t(value << 8 | value);
}

void Protocol_Trocen::scramble(char *buffer, int length) const { dsp::xorScramble(scrambleValue, buffer, length); }

void Protocol_Trocen::unscramble(QByteArray &bytes) const { dsp::xorUnscramble(scrambleValue, bytes); }

bool Protocol_Trocen::readReply(QByteArray &reply, int expectedLength, int timeoutMs, const ReplyWhole &whole)
{
    return readXorReply(connection, reply, expectedLength, timeoutMs, &scrambleValue, whole);
}

bool Protocol_Trocen::sendPacket(char *buffer, int length, QByteArray &reply, int expectedReply,
                                 const ReplyWhole &whole)
{
    Connection *c = connection;
    if (!c || !c->isOpen() || length < 4)
        return false;
    const uint16_t id = packetId(buffer, length, scrambleValue16);
    if (c->connectionType() != kUdp) {
        // A reply whose wait ended early (the file list's, at its last
        // name) may leave its padding behind: it is no part of this one.
        drain(c);
        c->waitForWriteSpace(length - 2);
        if (c->write(buffer + 2, length - 2) != length - 2)
            return false;
        // Off the network the reply has no header.
        const int n = expectedReply - 4;
        if (n < 1)
            return true;
        return readReply(reply, n, usbReplyWaitMs, whole);
    }
    drain(c);
    const int waitMs = inTransfer ? networkTimeoutMs : ackWaitMs;
    const int attempts = inTransfer ? 2 : 1;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        if (c->write(buffer, length) != length)
            return false;
        if (readReply(reply, expectedReply, waitMs) && headerAcknowledges(reply, id))
            return true;
        qDebug() << "Comm received a non-ack - bad";
    }
    return false;
}

QByteArray Protocol_Trocen::packetStart()
{
    QByteArray packet(3, '\0');
    packet.append(char(0x01));
    return packet;
}

bool Protocol_Trocen::sendCommand(uint16_t command)
{
    QByteArray packet = packetStart();
    dsp::appendU16(packet, command);
    return sendRawPacket(packet);
}

bool Protocol_Trocen::sendFramed(QByteArray packet, QByteArray &reply, int expectedReply, const ReplyWhole &whole)
{
    scramble(packet.data(), int(packet.size()));
    return sendPacket(packet.data(), int(packet.size()), reply, expectedReply, whole);
}

bool Protocol_Trocen::sendRawPacket(const QByteArray &framed)
{
    QByteArray reply;
    return sendFramed(framed, reply, 4);
}

bool Protocol_Trocen::sendValuePair(int32_t value1, int32_t value2)
{
    QByteArray packet = packetStart();
    packet.append(char(0xD8)).append(char(0x72));
    dsp::append35(packet, value1, dsp::kMask35Ruida);
    dsp::append35(packet, value2, dsp::kMask35Ruida);
    return sendRawPacket(packet);
}

bool Protocol_Trocen::readStatusWord(uint32_t &word)
{
    ConnectionUse hold(connection, networkTimeoutMs, kSettleMs);
    QByteArray packet = packetStart();
    packet.append(char(0xD7)).append('\0').append(char(0x06)).append(char(0x51));
    QByteArray reply;
    if (!sendFramed(std::move(packet), reply, 13))
        return false;
    const int h = replyHeaderLength;
    if (reply.size() < h + 9 || uint8_t(reply[h]) != 0xD7 || uint8_t(reply[h + 1]) != 0x01
        || uint8_t(reply[h + 2]) != 0x06 || uint8_t(reply[h + 3]) != 0x51)
        return false;
    word = uint32_t(dsp::decode35(reply, h + 4));
    return true;
}

void Protocol_Trocen::showProgress(int maximum, const QString &label, bool cancellable)
{
    progressMaximum = maximum;
    progressWait.emplace(*this);
    openDspProgress(progressDialog, maximum, label, cancellable, 100);
}

void Protocol_Trocen::closeProgress()
{
    closeDspProgress(progressDialog, progressMaximum);
    progressWait.reset();
}
