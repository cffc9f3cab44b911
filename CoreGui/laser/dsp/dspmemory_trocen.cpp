// Trocen jobs in controller memory: sending a job to run (stored as
// "VANTOR") or to store under a prompted name, the file list, running and
// deleting stored files, and the axis list.

#include "CoreGui/laser/connection/connection.h"
#include "CoreGui/laser/controllerfile.h"
#include "CoreGui/laser/dsp/dspmemory.h"
#include "CoreGui/laser/dsp/dspprogress.h"
#include "CoreGui/laser/dsp/dspscramble.h"
#include "CoreGui/laser/dsp/protocol_trocen.h"
#include "CoreGui/laser/protocolsupport.h"

#include <QCoreApplication>
#include <QDebug>

#include <algorithm>

namespace {

constexpr int kSettleMs = 150;
constexpr int kUdp = 2;
constexpr int kPayloadBytes = 1024;
constexpr int kAckReply = 4;
constexpr int kCountReply = 13;
constexpr int kListReply = 4096;
constexpr int kListBatch = 40;
constexpr int kListNameBytes = 12;
// File numbers travel as 16-bit values.
constexpr int32_t kFileNumberLimit = 0xFFFF;

QString translated(const char *text, const char *disambiguation = nullptr)
{
    return QCoreApplication::translate("TrocenProtocol", text, disambiguation);
}

QByteArray framed(std::initializer_list<int> list)
{
    QByteArray out(3, '\0');
    out.append(char(0x01));
    for (int b : list)
        out.append(char(b));
    return out;
}

QByteArray withIndex(QByteArray packet, int value)
{
    dsp::append14(packet, value);
    return packet;
}

bool readFileCount(Protocol_Trocen &p, int32_t &count)
{
    QByteArray packet = framed({0xD7, 0x00, 0x04, 0x05});
    QByteArray reply;
    if (!p.sendFramed(std::move(packet), reply, kCountReply))
        return false;
    const int h = p.replyHeaderLength;
    if (reply.size() < h + 9 || uint8_t(reply[h]) != 0xD7 || uint8_t(reply[h + 1]) != 0x01
        || uint8_t(reply[h + 2]) != 0x04 || uint8_t(reply[h + 3]) != 0x05)
        return false;
    count = dsp::decode35(reply, h + 4);
    return true;
}

// One batch of E7 01 k records, walked from start; with files, an entry
// per file is appended. A file whose record is missing gets an empty name:
// the previous file's name would lead the user to run or delete the wrong
// file. True when the batch's last record has come with its whole name
// (ended by a zero byte, or filling its field): the reply is complete.
bool walkNames(const QByteArray &reply, int start, int first, int last, QList<ControllerFile> *files)
{
    qsizetype at = start;
    bool lastWhole = false;
    for (int k = first; k <= last; ++k) {
        ControllerFile file;
        // Zero bytes are never part of a record; those ahead of the first
        // are what a reply read before left of its padding.
        while (at < reply.size() && reply[at] == 0)
            ++at;
        if (at + 4 <= reply.size() && uint8_t(reply[at]) == 0xE7 && uint8_t(reply[at + 1]) == 0x01
            && uint8_t(reply[at + 2]) == uint8_t(k >> 8) && uint8_t(reply[at + 3]) == uint8_t(k & 0xFF)) {
            at += 4;
            file.name = reply.mid(at, kListNameBytes);
            const qsizetype zero = file.name.indexOf('\0');
            if (zero >= 0)
                file.name.truncate(zero);
            if (k == last)
                lastWhole = zero >= 0 || reply.size() - at >= kListNameBytes;
            for (int n = 0; n < kListNameBytes && at < reply.size() && reply[at] != 0; ++n)
                ++at;
        }
        if (files)
            files->append(file);
    }
    return lastWhole;
}

} // namespace

QMap<char, int> Protocol_Trocen::axisSettingNumbers(const QMap<int, double> &settings) const
{
    return dsp::axisStepSettings(settings, false);
}

bool Protocol_Trocen::listControllerFiles(QList<ControllerFile> &files, bool)
{
    ConnectionUse hold(connection, networkTimeoutMs, kSettleMs);
    showProgress(dsp::kWindowRange, translated("Getting file list..."), true);
    int32_t count = 0;
    if (!readFileCount(*this, count)) {
        closeProgress();
        return false;
    }
    qDebug() << "FileCount:" << count;
    count = std::min(count, kFileNumberLimit);
    for (int first = 1; first <= count; first += kListBatch) {
        const int last = std::min(count, first + kListBatch - 1);
        if (progressDialog) {
            progressDialog->setValue(int(qint64(dsp::kWindowRange) * (first - 1) / count));
            // Cancel keeps the names read so far.
            if (progressDialog->cancelled())
                break;
        }
        QByteArray packet = framed({});
        for (int k = first; k <= last; ++k) {
            packet.append(char(0xE7)).append(char(0x01));
            dsp::appendU16(packet, uint16_t(k));
        }
        // The batch names its files: the reply is whole once the last one's
        // record is in, and the wait ends there instead of at its limit.
        const int header = replyHeaderLength;
        const ReplyWhole whole = [header, first, last](const QByteArray &plain) {
            return walkNames(plain, header, first, last, nullptr);
        };
        QByteArray reply;
        if (!sendFramed(std::move(packet), reply, kListReply, whole)) {
            closeProgress();
            return false;
        }
        walkNames(reply, replyHeaderLength, first, last, &files);
    }
    closeProgress();
    return true;
}

int Protocol_Trocen::transferJob(const QByteArray &job, bool isScrambled, bool upload, bool runAfter)
{
    // Its prompt and progress window run the window's events.
    const TransferWait transfer(*this);
    ConnectionUse hold(connection, networkTimeoutMs, kSettleMs);
    const QByteArray wire = dsp::xorWireJob(job, isScrambled, scrambleValue);
    if (!isOpenAndIdle()) {
        qDebug() << "Controller busy or not answering";
        return dsp::kResultFailed;
    }
    QByteArray name = QByteArrayLiteral("VANTOR");
    if (upload) {
        name = dsp::offeredFileName("<UNTITLED>", dsp::kNameLimitTrocen);
        bool overwrite = false;
        const int asked = dsp::promptStoredName(translated("Enter a name for the target file", "filename prompt"),
                                                translated("Filename: ", "filename prompt"), dsp::kNameLimitTrocen, false,
                                                name, overwrite, msgCallback);
        if (asked != dsp::kResultOk)
            return asked;
    }
    if (!sendRawPacket(framed({0xE7, 0x02, 0xE8, 0x01}) + name + QByteArray(1, '\0'))) {
        dsp::tell(msgCallback, dsp::sendFailedText());
        return dsp::kResultFailed;
    }

    // Only datagrams carry the packet counter.
    const bool udp = connection->connectionType() == kUdp;
    showProgress(dsp::kWindowRange, dsp::sendingLabel(wire.size()));
    inTransfer = true;
    dsp::PacketLoop loop;
    loop.nextPayload = [&](qsizetype offset) { return int(std::min<qsizetype>(kPayloadBytes, wire.size() - offset)); };
    loop.send = [&](qsizetype offset, int payload, int number) {
        QByteArray packet(2, '\0');
        if (udp)
            dsp::appendU16(packet, uint16_t(number + 1));
        packet.append(wire.constData() + offset, payload);
        QByteArray reply;
        return sendFramed(std::move(packet), reply, kAckReply);
    };
    loop.window = progressDialog.get();
    loop.progress = &progress;
    const bool sent = loop.run(wire.size());
    inTransfer = false;
    progress = -1.0f;
    if (!sent) {
        dsp::tell(msgCallback, dsp::sendFailedText());
        closeProgress();
        return dsp::kResultFailed;
    }
    dsp::tell(msgCallback, dsp::sendSucceededText(wire.size(), loop.elapsedMs));
    closeProgress();
    if (!upload || runAfter) {
        if (!sendCommand(0xD843))
            return dsp::kResultFailed;
        markJobStarted();
    }
    return dsp::kResultOk;
}

int Protocol_Trocen::sendJobData(const QByteArray &data, bool isScrambled, bool)
{
    const int result = transferJob(data, isScrambled, false, true);
    if (result == dsp::kResultFailed)
        playFailedTransferSound();
    return result;
}

int Protocol_Trocen::uploadFile(const QByteArray &data, bool isScrambled, bool runAfter)
{
    const int result = transferJob(data, isScrambled, true, runAfter);
    if (result == dsp::kResultOk)
        dsp::tell(msgCallback, translated("File upload succeeded"));
    if (result == dsp::kResultFailed)
        playFailedTransferSound();
    return result;
}

namespace {

// Run, delete and delete all, as the job transfer: only while the controller
// reports no running job.
bool sendWhenIdle(Protocol_Trocen &p, const QByteArray &packet)
{
    ConnectionUse hold(p.connection, p.networkTimeoutMs, kSettleMs);
    if (!p.isOpenAndIdle()) {
        qDebug() << "Controller busy or not answering";
        return false;
    }
    return p.sendRawPacket(packet);
}

} // namespace

bool Protocol_Trocen::controllerFileOpA(const QByteArray &, bool)
{
    closeProgress();
    return false;
}

bool Protocol_Trocen::runControllerFileByIndex(int index)
{
    if (!sendWhenIdle(*this, withIndex(framed({0xE7, 0x03}), index + 1)))
        return false;
    markJobStarted();
    return true;
}

// The controller is addressed by index only.
bool Protocol_Trocen::runControllerFileByName(const QByteArray &)
{
    ConnectionUse hold(connection, networkTimeoutMs, kSettleMs);
    return false;
}

bool Protocol_Trocen::deleteControllerFileByIndex(int index)
{
    return sendWhenIdle(*this, withIndex(withIndex(framed({0xE7, 0x00}), index + 1), index + 1));
}

bool Protocol_Trocen::deleteControllerFileByName(const QByteArray &)
{
    ConnectionUse hold(connection, networkTimeoutMs, kSettleMs);
    return false;
}

bool Protocol_Trocen::deleteAllControllerFiles()
{
    return sendWhenIdle(*this, framed({0xE7, 0x00, 0x00, 0x00, 0x00, 0x00}));
}
