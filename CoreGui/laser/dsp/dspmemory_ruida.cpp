// Ruida jobs in controller memory: sending a job to run or to store under a
// name, the file list, finding, running, selecting and deleting stored files,
// and the axis list.

#include "CoreGui/laser/connection/connection.h"
#include "CoreGui/laser/controllerfile.h"
#include "CoreGui/laser/dsp/dspmemory.h"
#include "CoreGui/laser/dsp/dspprogress.h"
#include "CoreGui/laser/dsp/dspscramble.h"
#include "CoreGui/laser/dsp/protocol_ruida.h"
#include "CoreGui/laser/protocolsupport.h"
#include "model/document/laserdevice.h"

#include <QCoreApplication>
#include <QDebug>
#include <QElapsedTimer>
#include <QThread>

#include <algorithm>

namespace {

constexpr int kSettleMs = 150;
// Values compared with connectionType(). Serial and FTDI shorten the packet, UDP may shrink it to
// the link's own limit, and UDP and the bridge get the higher rate limit.
constexpr int kSerial = 0, kFtdi = 1, kUdp = 2, kBridge = 4;

constexpr uint16_t kFreeMemoryRegister = 0x0407;
constexpr uint16_t kFileCountRegister = 0x0405;
// The values of these two registers are discarded; reading them shows whether the controller still
// answers.
constexpr uint16_t kCheckRegisterA = 0x057E;
constexpr uint16_t kCheckRegisterB = 0x0B12;
// File numbers are added to this base and start at 1, so the first file's time is at 0x0711.
constexpr uint16_t kJobTimeRegisterBase = 0x0710;

// Packet sizes include two leading bytes that are not job data: 1002 leaves room for 1000 job
// bytes.
constexpr int kPacketBytes = 1002;
constexpr int kPacketBytesSerial = 997;
constexpr int kPacketBytes1Gb = 1012;
constexpr int kPacketBytesMemory = 1024;
constexpr double kRateLimit = 300.0;        // bytes per ms
constexpr double kRateLimitNetwork = 600.0; // UDP and the bridge

constexpr int kFileLimit = 99;
constexpr int kFileLimitRDC8445S = 1000;
constexpr int kDeletionCheckTries = 8;
constexpr int kDeletionStepMs = 250;
constexpr int kDeletionWindowRange = 1000;
constexpr int kStoredSettleMs = 250;
constexpr int kUploadDrainMs = 1000;

QString translated(const char *text, const char *disambiguation = nullptr)
{
    return QCoreApplication::translate("RuidaProtocol", text, disambiguation);
}

// Appending byte by byte keeps embedded zeros, which many commands contain, and taking ints lets
// values such as 0xE8 be written without casts.
QByteArray bytes(std::initializer_list<int> list)
{
    QByteArray out;
    for (int b : list)
        out.append(char(b));
    return out;
}

// A command runs from a byte with the top bit set to the next one.
qsizetype commandEnd(const QByteArray &job, qsizetype at)
{
    // Starting one past `at` makes the result always greater than `at`, so loops that step from
    // command to command end even if the data does not begin with a command byte. For 88 01 02 D9
    // the command at 0 ends at 3.
    qsizetype i = at + 1;
    while (i < job.size() && !(uint8_t(job[i]) & 0x80))
        ++i;
    return i;
}

qsizetype longestCommand(const QByteArray &job)
{
    qsizetype longest = 0;
    for (qsizetype at = 0; at < job.size();) {
        const qsizetype end = commandEnd(job, at);
        longest = std::max(longest, end - at);
        at = end;
    }
    return longest;
}

// Whole commands from `offset` that fit in `room` bytes.
int wholeCommands(const QByteArray &job, qsizetype offset, int room)
{
    // Commands of 400, 400 and 300 bytes with room for 1000 give 800. If the first command alone
    // does not fit, the result is 0, which PacketLoop treats as failure; transferJob rules that
    // out beforehand with longestCommand.
    qsizetype end = offset;
    while (end < job.size()) {
        const qsizetype next = commandEnd(job, end);
        if (next - offset > room)
            break;
        end = next;
    }
    return int(end - offset);
}

// E8 01 n and the name in its reply: the reply's first four bytes are
// dropped and the terminating zero with them.
bool readFileName(Protocol_Ruida &p, int number, QByteArray &name)
{
    // `number` counts from 1, unlike the indexes handed out by findControllerFile.
    if (!p.sendCommand14(0xE801, number))
        return false;
    QByteArray reply;
    // A reply of exactly four bytes is accepted and gives an empty name.
    if (!p.readTextReply(reply) || reply.size() < 4)
        return false;
    name = reply.mid(4);
    const qsizetype zero = name.indexOf('\0');
    if (zero >= 0)
        name.truncate(zero);
    return true;
}

// Turns an index counted from 0 into the controller's number counted from 1 and appends it twice,
// as the delete command expects: index 0 gives number 1 and number 1.
QByteArray fileNumberTwice(int index)
{
    QByteArray out;
    dsp::append14(out, index + 1);
    dsp::append14(out, index + 1);
    return out;
}

} // namespace

QMap<char, int> Protocol_Ruida::axisSettingNumbers(const QMap<int, double> &settings) const
{
    return dsp::axisStepSettings(settings, false);
}

// Later rules override earlier ones: a stored job uses the memory size whatever the link or model,
// and the UDP limit is applied last because it can only lower the result. A stored job over UDP
// with a limit of 500 gets 500, with a limit of 1400 it keeps 1024.
int Protocol_Ruida::transferPacketSize(bool toMemory)
{
    int size = kPacketBytes;
    // Without a connection the type is -1, which matches no link rule, so the pointer is not used
    // further down.
    const int type = connection ? connection->connectionType() : -1;
    if (type == kSerial || type == kFtdi)
        size = kPacketBytesSerial;
    if (model == RDC644XG_LY_1Gb)
        size = kPacketBytes1Gb;
    if (toMemory)
        size = kPacketBytesMemory;
    if (type == kUdp) {
        const int mtu = connection->maxPacketSize();
        // A limit of 0 or less is ignored and the chosen size stays.
        if (mtu > 0 && mtu < size) {
            size = mtu;
            qDebug() << "MTU changed:" << mtu;
        }
    }
    return size;
}

int Protocol_Ruida::storableFileCount() const
{
    return model == RDC8445S ? kFileLimitRDC8445S : kFileLimit;
}

// Reads the stored names one after the other until one matches. The return value tells only
// whether the communication worked; a file that is not there gives true with `index` at -1.
// Callers therefore have to test both.
bool Protocol_Ruida::findControllerFile(const QByteArray &name, int &index)
{
    ConnectionUse hold(connection, networkTimeoutMs, kSettleMs);
    index = -1;
    showProgress(dsp::kWindowRange, translated("Looking for file..."), false);
    uint32_t status = 0;
    int32_t count = 0;
    // If any of these steps fails, `ok` is false and the loop below is not entered.
    bool ok = detectController() && readStatusWord(status) && readRegister(kFileCountRegister, count);
    // A count past what the controller can hold is garbage.
    count = std::min(count, int32_t(storableFileCount()));
    for (int i = 1; ok && i <= count; ++i) {
        // `count` is at least 1 inside the loop, so the division is defined.
        if (progressDialog)
            progressDialog->setValue(int(qint64(dsp::kWindowRange) * i / count));
        QByteArray stored;
        ok = readFileName(*this, i, stored);
        // An exact comparison that respects case, and the first match wins. The index handed back
        // counts from 0, one less than the number just read.
        if (ok && stored == name) {
            index = i - 1;
            break;
        }
    }
    closeProgress();
    return ok;
}

// Appends to `files` without clearing it. Only a missing controller or an unreadable count returns
// false; a later read that fails ends the list early and still returns true with the entries
// gathered so far.
bool Protocol_Ruida::listControllerFiles(QList<ControllerFile> &files, bool withTimes)
{
    ConnectionUse hold(connection, networkTimeoutMs, kSettleMs);
    showProgress(dsp::kWindowRange, translated("Getting file list..."), true);
    int32_t count = 0;
    if (!detectController() || !readRegister(kFileCountRegister, count)) {
        closeProgress();
        return false;
    }
    // The count is a wide register: one past what the controller can hold
    // is garbage, and would keep the window up name after empty name.
    count = std::min(count, int32_t(storableFileCount()));
    for (int i = 1; i <= count; ++i) {
        if (progressDialog) {
            progressDialog->setValue(int(qint64(dsp::kWindowRange) * i / count));
            // Cancel keeps the names read so far.
            if (progressDialog->cancelled())
                break;
        }
        ControllerFile file;
        if (!readFileName(*this, i, file.name))
            break;
        if (withTimes) {
            int32_t ms = 0;
            // Leaving here happens before the append, so a file whose time could not be read is
            // not listed.
            if (!readRegister(uint16_t(kJobTimeRegisterBase + i), ms))
                break;
            file.info = dsp::jobTimeText(ms);
        }
        files.append(file);
    }
    closeProgress();
    return true;
}

namespace {

// Asks for the stored name and makes room for it. Returns a result code;
// on success `name` is the name to announce.
int prepareStoredFile(Protocol_Ruida &p, int32_t fileCount, QByteArray &name)
{
    const int limit = p.model == RDC8445S ? dsp::kNameLimitRDC8445S : dsp::kNameLimit;
    name = dsp::offeredFileName("<UNTITLED>", limit);
    bool overwrite = false;
    // Without a device, or if the setting leaves the variable alone, `overwrite` starts as false.
    if (p.device)
        p.device->getSettingBool("overwriteFileByDefault", overwrite);
    const int asked = dsp::promptStoredName(translated("Enter a name for the target file", "enter filename prompt"),
                                            translated("Filename: ", "enter filename prompt"), limit, true, name,
                                            overwrite, p.msgCallback);
    if (asked != dsp::kResultOk)
        return asked;
    // Stored only once the name was accepted, so cancelling the prompt does not change the
    // default.
    if (p.device)
        p.device->setSettingBool("overwriteFileByDefault", overwrite);

    int index = -1;
    if (!p.findControllerFile(name, index))
        return dsp::kResultFailed;
    p.closeProgress();
    if (!p.init())
        return dsp::kResultFailed;

    if (index < 0) {
        const bool big = p.model == RDC8445S;
        // The limit matters only for a new name, since replacing a file frees its place first.
        // With a limit of 99, a count of 98 passes and 99 is refused.
        if (fileCount >= p.storableFileCount()) {
            playFailedTransferSound();
            showProtocolAlert(translated("Too many files"),
                              big ? translated("Your controller has 1000 files stored, and will reject new files unless "
                                       "some are deleted.")
                                  : translated("Your controller has 99 files stored, and will reject new files unless "
                                       "some are deleted."),
                              false, 0);
            return dsp::kResultRefused;
        }
    } else {
        // The question is skipped when overwriting was already agreed to in the name prompt.
        if (!overwrite && !showProtocolAlert(translated("Overwrite?"), translated("File exists already - overwrite it?"), true, 0))
            return dsp::kResultRefused;
        // The old file is deleted first, and the new name is announced only after the controller
        // answers again.
        if (!p.sendBytes(bytes({0xE8, 0x00}) + fileNumberTwice(index)))
            return dsp::kResultFailed;
        bool back = false;
        // Sleeps before each probe, giving the deletion up to 8 x 250 ms = 2 s plus the time the
        // probes take. Running out of tries counts as a communication failure.
        for (int i = 0; i < kDeletionCheckTries && !back; ++i) {
            QThread::msleep(kDeletionStepMs);
            back = p.detectController();
        }
        if (!back)
            return dsp::kResultFailed;
    }
    // The zero ending the name is appended explicitly because joining byte arrays does not send
    // their hidden terminator. The job packets follow this announcement.
    if (!p.sendBytes(bytes({0xE8, 0x02, 0xE7, 0x01}) + name + QByteArray(1, '\0')))
        return dsp::kResultFailed;
    return dsp::kResultOk;
}

} // namespace

// All checks and questions come before the first job byte: link, idle state, packet size, free
// memory, registers and, for a stored job, the name. Each of them can return without touching
// inTransfer or progress, which are set only around the packet loop and reset on both of its
// exits.
int Protocol_Ruida::transferJob(const QByteArray &job, bool isScrambled, bool toMemory, bool runAfter)
{
    // Its prompts and progress window run the window's events.
    const TransferWait transfer(*this);
    ConnectionUse hold(connection, networkTimeoutMs, kSettleMs);
    // Job bytes are kept unscrambled here because each packet is scrambled as a whole just before
    // it is sent; a job in scrambled file form would otherwise be scrambled twice.
    const QByteArray wire = dsp::ruidaWireJob(job, isScrambled, scrambleValue);
    if (!isConnected() || !detectController())
        return dsp::kResultFailed;
    uint32_t status = 0;
    // A controller that is running a job is reported as a failure, like an unreadable status.
    if (!readStatusWord(status) || (status & kStatusRunning))
        return dsp::kResultFailed;

    // Without toMemory a command never spans two packets, so the longest one
    // must fit; a link whose packets hold nothing could never send at all.
    const int packetSize = transferPacketSize(toMemory);
    // A stored job may be cut anywhere, so one byte of room is enough. Otherwise a 997-byte packet
    // has room for 995 bytes, and a job containing a 996-byte command is refused.
    const qsizetype needed = toMemory ? 1 : longestCommand(wire);
    if (packetSize - 2 < needed) {
        const int room = std::max(packetSize - 2, 0);
        dsp::tell(msgCallback,
                  toMemory ? translated("The job was not sent: a packet on this connection carries only %1 bytes.")
                                 .arg(room)
                           : translated("The job was not sent: it holds a command of %1 bytes, but a packet on "
                                        "this connection carries only %2 bytes.")
                                 .arg(needed)
                                 .arg(room),
                  1);
        return dsp::kResultRefused;
    }

    int32_t freeBytes = 0;
    if (!readRegister(kFreeMemoryRegister, freeBytes))
        return dsp::kResultFailed;
    // Only a warning: the user may go on, since space taken by a file about to be replaced still
    // counts as used here.
    if (freeBytes < wire.size()) {
        playFailedTransferSound();
        const QString text =
            translated("Your file is %1 Kb, but your controller has only %2 Kb free.  Continue?\n\n(If you are "
               "overwriting a file of the same size it is likely safe to ignore this)")
                .arg(double(wire.size()) / 1024.0, 0, 'f', 1)
                .arg(double(freeBytes) / 1024.0, 0, 'f', 1);
        if (!showProtocolAlert(translated("Possible low controller memory"), text, true, 0))
            return dsp::kResultRefused;
    }
    // Of these values only the file count is used, for the limit check in prepareStoredFile; the
    // others just have to be readable.
    int32_t fileCount = 0, unused = 0;
    if (!readRegister(kFileCountRegister, fileCount) || !readRegister(kCheckRegisterA, unused)
        || !readRegister(kCheckRegisterB, unused) || !detectController())
        return dsp::kResultFailed;

    // Stays empty for a job that is not stored. For a stored one it receives the accepted name,
    // which is needed again to find the file after the upload.
    QByteArray name;
    if (toMemory) {
        const int prepared = prepareStoredFile(*this, fileCount, name);
        if (prepared != dsp::kResultOk)
            return prepared;
    }

    const int type = connection->connectionType();
    const int room = packetSize - 2;
    // The window has to be opened before the loop is set up, because the loop keeps a plain
    // pointer to it. For the same reason it is closed only after run() has returned.
    showProgress(dsp::kWindowRange, dsp::sendingLabel(wire.size()), false);
    inTransfer = true;
    dsp::PacketLoop loop;
    loop.nextPayload = [&](qsizetype offset) {
        // Stored jobs fill each packet: 2500 bytes with room for 1022 go as 1022, 1022 and 456.
        // Other jobs end each packet at a command boundary.
        return toMemory ? int(std::min<qsizetype>(room, wire.size() - offset)) : wholeCommands(wire, offset, room);
    };
    loop.send = [&](qsizetype offset, int payload, int) {
        // The two leading bytes start as zero and are scrambled along with the payload. They are
        // the reason `room` is two less than the packet size.
        QByteArray packet(2, '\0');
        packet.append(wire.constData() + offset, payload);
        scramble(packet.data(), int(packet.size()));
        return sendPacket(packet.data(), int(packet.size()));
    };
    loop.rateLimitBytesPerMs = (type == kUdp || type == kBridge) ? kRateLimitNetwork : kRateLimit;
    loop.window = progressDialog.get();
    loop.progress = &progress;
    if (!loop.run(wire.size())) {
        inTransfer = false;
        // During the loop progress lies between 0 and 1; -1 is the value it is given once no
        // transfer is active.
        progress = -1.0f;
        dsp::tell(msgCallback, dsp::sendFailedText());
        // Stops whatever the controller took of the job; nothing is resent.
        sendBytes(bytes({0xE7, 0x00, 0xD7}));
        closeProgress();
        return dsp::kResultFailed;
    }
    // Comes after the loop has stopped its clock, so the speed reported below does not include
    // this wait.
    connection->waitForBytesWritten(networkTimeoutMs);
    dsp::tell(msgCallback, dsp::sendSucceededText(wire.size(), loop.elapsedMs));
    inTransfer = false;
    progress = -1.0f;

    if (toMemory) {
        QThread::msleep(kStoredSettleMs);
        // Both the value and the outcome are ignored, so a failed read here does not turn a
        // completed upload into a failure.
        readRegister(kFileCountRegister, unused);
        if (runAfter) {
            int index = -1;
            // The file's place in the list is looked up afresh by name, as nothing in the upload
            // returns an index. An answer without a match counts as not found.
            const bool found = findControllerFile(name, index) && index >= 0;
            closeProgress();
            // The job has already been sent at this point, so this failure concerns finding or
            // starting it.
            if (!found || !runControllerFileByIndex(index))
                return dsp::kResultFailed;
        }
    }
    closeProgress();
    return dsp::kResultOk;
}

int Protocol_Ruida::sendJobData(const QByteArray &data, bool isScrambled, bool)
{
    const int result = transferJob(data, isScrambled, false, false);
    // The sound is for failures only; a refusal, such as a cancelled question, passes through
    // without it.
    if (result == dsp::kResultFailed)
        playFailedTransferSound();
    return result;
}

int Protocol_Ruida::uploadFile(const QByteArray &data, bool isScrambled, bool runAfter)
{
    // Checked here because the connection is used directly further down.
    if (!connection)
        return dsp::kResultFailed;
    ConnectionUse hold(connection, networkTimeoutMs, kSettleMs);
    const int result = transferJob(data, isScrambled, true, runAfter);
    if (result == dsp::kResultFailed)
        playFailedTransferSound();
    // Gives pending bytes up to a second to leave before the hold on the connection ends. With
    // runAfter, commands have already gone back and forth after the job.
    if (result == dsp::kResultOk && !runAfter)
        connection->waitForBytesWritten(kUploadDrainMs);
    // Unlike the sound, this message also follows a refusal, including a prompt the user
    // cancelled.
    if (result != dsp::kResultOk)
        dsp::tell(msgCallback, translated("File upload failed"));
    return result;
}

namespace {

// Holds the connection, finds the file and runs `op` on its index.
template <class Op>
bool byName(Protocol_Ruida &p, const QByteArray &name, Op op)
{
    // Held across both search and operation. The result is false if the link fails, the name is
    // missing or `op` itself fails.
    ConnectionUse hold(p.connection, p.networkTimeoutMs, kSettleMs);
    int index = -1;
    const bool found = p.findControllerFile(name, index) && index >= 0;
    // The search window is closed before `op` runs, since deletion opens a window of its own.
    p.closeProgress();
    return found && op(index);
}

// Run and select, as delete and the job transfer: never while the
// controller reports a running job.
bool sendFileCommand(Protocol_Ruida &p, uint16_t command, int index)
{
    ConnectionUse hold(p.connection, p.networkTimeoutMs, kSettleMs);
    // The command is sent only if ensureIdle succeeds. Indexes count from 0 and the controller's
    // file numbers from 1, hence the addition.
    return p.ensureIdle() && p.sendCommand14(command, index + 1);
}

} // namespace

bool Protocol_Ruida::controllerFileOpA(const QByteArray &name, bool flag)
{
    return byName(*this, name, [&](int index) { return controllerFileOpB(index, flag); });
}

bool Protocol_Ruida::runControllerFileByIndex(int index) { return sendFileCommand(*this, 0xE803, index); }

bool Protocol_Ruida::runControllerFileByName(const QByteArray &name)
{
    return byName(*this, name, [&](int index) { return runControllerFileByIndex(index); });
}

// True means only that the command was sent; no time is read back here. listControllerFiles is
// where times are fetched.
bool Protocol_Ruida::estimateFileTimeByIndex(int index) { return sendFileCommand(*this, 0xE804, index); }

bool Protocol_Ruida::estimateFileTimeByName(const QByteArray &name)
{
    return byName(*this, name, [&](int index) { return estimateFileTimeByIndex(index); });
}

// Sends the delete command for one file, then polls a register until the controller answers. False
// after the command has gone out means the deletion was not confirmed, not that the file is still
// there.
bool Protocol_Ruida::deleteControllerFileByIndex(int index)
{
    ConnectionUse hold(connection, networkTimeoutMs, kSettleMs);
    if (!ensureIdle() || !sendBytes(bytes({0xE8, 0x00}) + fileNumberTwice(index)))
        return false;
    // The controller answers again once the deletion is done. A lost link or
    // a controller that never comes back is no success.
    showProgress(kDeletionWindowRange, translated("Waiting for file deletion..."), true);
    QElapsedTimer timer;
    timer.start();
    bool done = false;
    for (;;) {
        // The extent of the work is unknown, so the bar stays at the middle of its range;
        // switching between 500 and 501 gives the window a changed value on each round.
        if (progressDialog)
            progressDialog->setValue(500);
        QThread::msleep(kDeletionStepMs);
        if (progressDialog)
            progressDialog->setValue(501);
        int32_t unused = 0;
        // Any successful read counts, whatever its value.
        if (readRegister(kCheckRegisterA, unused)) {
            done = true;
            break;
        }
        // Tested after the read, so at least one probe is made even if the wait limit is very
        // short.
        if (!isConnected() || (progressDialog && progressDialog->cancelled())
            || timer.elapsed() >= deletionWaitLimitMs)
            break;
    }
    closeProgress();
    return done;
}

bool Protocol_Ruida::deleteControllerFileByName(const QByteArray &name)
{
    return byName(*this, name, [&](int index) { return deleteControllerFileByIndex(index); });
}

bool Protocol_Ruida::deleteAllControllerFiles()
{
    ConnectionUse hold(connection, networkTimeoutMs, kSettleMs);
    // The same command as for a single file, with zeros in place of the two file numbers. It
    // returns as soon as the bytes are sent and, unlike the single deletion, does not wait for the
    // controller to answer again.
    return ensureIdle() && sendBytes(bytes({0xE8, 0x00, 0x00, 0x00, 0x00, 0x00}));
}
