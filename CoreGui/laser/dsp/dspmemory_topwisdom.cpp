// TopWisdom jobs in controller memory: sending a job under a name (to run
// or only to store), the file list with its job times, running and deleting
// stored files, and the axis list.

#include "CoreGui/laser/connection/connection.h"
#include "CoreGui/laser/controllerfile.h"
#include "CoreGui/laser/dsp/dspmemory.h"
#include "CoreGui/laser/dsp/dspprogress.h"
#include "CoreGui/laser/dsp/dspscramble.h"
#include "CoreGui/laser/dsp/protocol_topwisdom.h"
#include "CoreGui/laser/protocolsupport.h"

#include <QCoreApplication>
#include <QDebug>
#include <QElapsedTimer>
#include <QThread>

#include <algorithm>

namespace {

// Sends, lists, runs and deletes controller files through sendFramed, with packets that begin with
// two zero bytes. transferJob does the sending for both sendJobData and uploadFile and differs
// only in its flags. The by-name calls first read the whole list and turn the name into its
// position there; listing numbers the files from 0, while run and delete packets carry that index
// plus one. jobStarted is set once a start or run command has gone through, and from then on it
// refuses further starts.
constexpr int kSettleMs = 150;
constexpr int kUdp = 2;
constexpr int kPayloadBytes = 998;
constexpr int kNameFirst = 8; // the program-tag field of the job header
constexpr int kNameReplyMs = 800;
// Four leading bytes, then the five-byte number that readFileTime decodes from offset 4.
constexpr int kTimeReplyBytes = 9;
// Indexes travel as 14-bit values.
constexpr int kIndexLimit = 1 << 14;

QString translated(const char *text, const char *disambiguation = nullptr)
{
    return QCoreApplication::translate("TopwisdomProtocol", text, disambiguation);
}

QByteArray framed(std::initializer_list<int> list)
{
    QByteArray out(2, '\0');
    for (int b : list)
        out.append(char(b));
    return out;
}

// Takes the packet by value and returns it, so calls can be nested to append several numbers.
QByteArray withIndex(QByteArray packet, int value)
{
    dsp::append14(packet, value);
    return packet;
}

// E1 01 i, then a reply that ends in a 0 byte; the first four bytes are
// dropped and the name is cut at its terminating zero.
bool readFileName(Protocol_Topwisdom &p, int index, QByteArray &name)
{
    QByteArray reply;
    // Asks sendFramed for no reply bytes, because the length of a name is not known beforehand;
    // the loop below collects the answer itself.
    if (!p.sendFramed(withIndex(framed({0xE1, 0x01}), index), reply, 0))
        return false;
    // Only bytes read from here on may count towards the name, and the loop detects new data by
    // the growth of this buffer.
    reply.clear();
    Connection *c = p.connection;
    const bool udp = c->connectionType() == kUdp;
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < kNameReplyMs) {
        const qsizetype before = reply.size();
        c->read(reply);
        if (reply.size() == before) {
            QThread::msleep(1);
            continue;
        }
        // Over UDP the first data to arrive ends the wait. Otherwise the reply may come in pieces,
        // so reading goes on until it ends in zero; the four-byte minimum keeps a zero within the
        // leading bytes from passing for the end.
        if (udp || (reply.size() >= 4 && reply.back() == 0))
            break;
    }
    // A timeout with nothing read, or with a name still lacking its final zero, ends here as a
    // failure.
    if (reply.isEmpty() || reply.back() != 0)
        return false;
    name = reply.mid(4);
    // The name still carries its zero here, so the suffix is four bytes long: "ABCOUT" plus zero
    // is 7 bytes, the dot goes in at 3 and gives "ABC.OUT". A name that is just "OUT" has size 4
    // and stays as it is.
    if (name.size() > 4 && name.endsWith(QByteArray("OUT", 3) + QByteArray(1, '\0')))
        name.insert(name.size() - 4, '.');
    return true;
}

bool readFileTime(Protocol_Topwisdom &p, int index, int32_t &ms)
{
    QByteArray reply;
    if (!p.sendFramed(withIndex(framed({0xE1, 0x06}), index), reply, kTimeReplyBytes))
        return false;
    if (reply.size() < p.replyHeaderLength + kTimeReplyBytes)
        return false;
    ms = dsp::decode35(reply, p.replyHeaderLength + 4);
    return true;
}

} // namespace

QMap<char, int> Protocol_Topwisdom::axisSettingNumbers(const QMap<int, double> &settings) const
{
    return dsp::axisStepSettings(settings, true);
}

bool Protocol_Topwisdom::listControllerFiles(QList<ControllerFile> &files, bool)
{
    ConnectionUse hold(connection, fixedTimeoutMs, kSettleMs);
    if (!isConnected())
        return false;
    showProgress(kIndexLimit, translated("Getting file list..."), true);
    // No file count is read: the list ends at the first index whose name cannot be read, is empty,
    // or starts with 0xFF or zero.
    for (int i = 0; i < kIndexLimit; ++i) {
        if (progressDialog) {
            progressDialog->setValue(i);
            // Cancel keeps the names read so far.
            if (progressDialog->cancelled())
                break;
        }
        QByteArray name;
        if (!readFileName(*this, i, name) || name.isEmpty() || uint8_t(name[0]) == 0xFF || name[0] == 0)
            break;
        // Drops the terminating zero, which would otherwise make the comparison in
        // findControllerFile fail.
        const qsizetype zero = name.indexOf('\0');
        if (zero >= 0)
            name.truncate(zero);
        int32_t ms = 0;
        // Unlike a missing name, a missing time fails the whole listing; entries appended before
        // it stay in the caller's list.
        if (!readFileTime(*this, i, ms)) {
            closeProgress();
            return false;
        }
        files.append({name, dsp::jobTimeText(ms)});
    }
    closeProgress();
    return true;
}

// The result tells whether the list could be read, not whether the name is in it: an absent name
// gives true with index -1. With duplicate names the first one wins.
bool Protocol_Topwisdom::findControllerFile(const QByteArray &name, int &index)
{
    index = -1;
    QList<ControllerFile> files;
    if (!listControllerFiles(files, true))
        return false;
    for (int i = 0; i < files.size(); ++i) {
        if (files[i].name == name) {
            index = i;
            break;
        }
    }
    return true;
}

int Protocol_Topwisdom::transferJob(const QByteArray &job, bool isScrambled, bool upload, bool runAfter)
{
    // A second job would start over the first.
    if (jobStarted && (!upload || runAfter)) {
        dsp::tell(msgCallback, translated("The controller is running a job: stop it before starting another."), 1);
        return dsp::kResultRefused;
    }
    // Its prompt and progress window run the window's events.
    const TransferWait transfer(*this);
    qDebug() << "sending" << job.size() << "bytes";
    QByteArray name = dsp::offeredFileName("<untitled>", dsp::kNameLimit);
    bool overwrite = false;
    const int asked = dsp::promptStoredName(
        QCoreApplication::translate("TopWisdomProtocol", "Enter a name for the target file", "enter filename prompt"),
        QCoreApplication::translate("TopWisdomProtocol", "Filename: ", "enter filename prompt"), dsp::kNameLimit,
        false, name, overwrite, msgCallback);
    // Any other outcome goes back unchanged; the callers play the failure sound for kResultFailed
    // only, so a refusal stays silent.
    if (asked != dsp::kResultOk)
        return asked;

    QByteArray wire = dsp::xorWireJob(job, isScrambled, scrambleValue);
    // Guards the replace below, which needs the whole name field to lie within the job.
    if (wire.size() < kNameFirst + dsp::kNameLimit) {
        dsp::tell(msgCallback, translated("The job is too short to be sent: it has no header to carry the file name."), 1);
        return dsp::kResultRefused;
    }
    // Pads with zeros or cuts the name to exactly kNameLimit bytes, so the job keeps its length
    // and nothing after the field moves. It comes after xorWireJob, so that conversion does not
    // touch the name.
    wire.replace(kNameFirst, dsp::kNameLimit, name.leftJustified(dsp::kNameLimit, '\0', true));

    ConnectionUse hold(connection, fixedTimeoutMs, kSettleMs);
    if (!isConnected())
        return dsp::kResultFailed;
    showProgress(dsp::kWindowRange, dsp::sendingLabel(wire.size()));
    inTransfer = true;
    dsp::PacketLoop loop;
    // A job of 2500 bytes goes out as payloads of 998, 998 and 504; with the two leading bytes a
    // full packet has 1000.
    loop.nextPayload = [&](qsizetype offset) { return int(std::min<qsizetype>(kPayloadBytes, wire.size() - offset)); };
    loop.send = [&](qsizetype offset, int payload, int) {
        QByteArray packet(2, '\0');
        packet.append(wire.constData() + offset, payload);
        QByteArray reply;
        return sendFramed(packet, reply, 0);
    };
    loop.window = progressDialog.get();
    loop.progress = &progress;
    const bool sent = loop.run(wire.size());
    inTransfer = false;
    // Back to the value that stands for no transfer, on success and failure alike.
    progress = -1.0f;
    if (!sent) {
        dsp::tell(msgCallback, dsp::sendFailedText());
        closeProgress();
        return dsp::kResultFailed;
    }
    dsp::tell(msgCallback, dsp::sendSucceededText(wire.size(), loop.elapsedMs));
    closeProgress();
    // Skipped only for an upload that is just to be stored. If the start command fails, the result
    // is kResultFailed although all the job's bytes have been sent.
    if (!upload || runAfter) {
        QByteArray reply;
        if (!sendFramed(framed({0xE1, 0x04, 0xD1, 0x00}), reply, 0)) {
            qDebug() << "Job failed to start after sending";
            return dsp::kResultFailed;
        }
        jobStarted = true;
        pauseToggled = false;
    }
    return dsp::kResultOk;
}

int Protocol_Topwisdom::sendJobData(const QByteArray &data, bool isScrambled, bool)
{
    const int result = transferJob(data, isScrambled, false, true);
    if (result == dsp::kResultFailed)
        playFailedTransferSound();
    return result;
}

int Protocol_Topwisdom::uploadFile(const QByteArray &data, bool isScrambled, bool runAfter)
{
    const int result = transferJob(data, isScrambled, true, runAfter);
    if (result == dsp::kResultFailed)
        playFailedTransferSound();
    if (result == dsp::kResultOk)
        dsp::tell(msgCallback, translated("File upload succeeded"));
    return result;
}

namespace {

// Run and delete by index: never over a running job. The controller has no
// status word to ask, so the protocol's own busy state answers.
bool sendIndexCommand(Protocol_Topwisdom &p, QByteArray packet)
{
    if (p.isBusy())
        return false;
    ConnectionUse hold(p.connection, p.fixedTimeoutMs, kSettleMs);
    QByteArray reply;
    return p.sendFramed(packet, reply, 0);
}

// Looks the name up and passes its index to op. False covers an unreadable list, an unknown name
// and a failed op alike. The hold spans both steps, and each of them takes a hold of its own
// inside it.
template <class Op>
bool byName(Protocol_Topwisdom &p, const QByteArray &name, Op op)
{
    ConnectionUse hold(p.connection, p.fixedTimeoutMs, kSettleMs);
    int index = -1;
    const bool found = p.findControllerFile(name, index) && index >= 0;
    p.closeProgress();
    return found && op(index);
}

} // namespace

bool Protocol_Topwisdom::runControllerFileByIndex(int index)
{
    // jobStarted is tested first, so a refused run sends nothing. Index 0 goes out as number 1.
    if (jobStarted || !sendIndexCommand(*this, withIndex(framed({0xE1, 0x03}), index + 1)))
        return false;
    jobStarted = true;
    pauseToggled = false;
    return true;
}

bool Protocol_Topwisdom::runControllerFileByName(const QByteArray &name)
{
    return byName(*this, name, [&](int index) { return runControllerFileByIndex(index); });
}

bool Protocol_Topwisdom::deleteControllerFileByIndex(int index)
{
    // The same number is appended twice: index 4 sends 5 and 5.
    return sendIndexCommand(*this, withIndex(withIndex(framed({0xE1, 0x00}), index + 1), index + 1));
}

bool Protocol_Topwisdom::deleteControllerFileByName(const QByteArray &name)
{
    return byName(*this, name, [&](int index) { return deleteControllerFileByIndex(index); });
}

bool Protocol_Topwisdom::deleteAllControllerFiles()
{
    ConnectionUse hold(connection, fixedTimeoutMs, kSettleMs);
    QList<ControllerFile> files;
    if (!listControllerFiles(files, false))
        return false;
    showProgress(int(files.size()), translated("Deleting all files..."));
    // From the last one, so the numbers of those still to go stay put.
    bool ok = true;
    // Stops at the first delete that fails, which includes a refusal by sendIndexCommand while
    // busy; files deleted before that stay deleted. With three files the indexes run 2, 1, 0 and
    // the progress 1, 2, 3.
    for (int i = int(files.size()) - 1; ok && i >= 0; --i) {
        ok = deleteControllerFileByIndex(i);
        if (progressDialog)
            progressDialog->setValue(int(files.size()) - i);
    }
    closeProgress();
    return ok;
}
