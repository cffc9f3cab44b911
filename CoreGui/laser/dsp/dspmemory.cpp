// The stored-name rules, the job-time text and the packet loop the DSP
// families share for jobs kept in controller memory.

#include "CoreGui/laser/dsp/dspmemory.h"

#include "CoreGui/laser/dsp/dspprogress.h"
#include "CoreGui/laser/dsp/dspscramble.h"
#include "CoreGui/laser/protocol.h"
#include "CoreGui/laser/protocolsupport.h"
#include "app/core/appstate.h"
#include "model/document/projectdocument.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace dsp {

QByteArray offeredFileName(const char *untitled, int limit)
{
    // A name kept from an earlier prompt wins; the document's path is looked at only without one.
    // completeBaseName drops just the last suffix, so "part.v2.ext" is offered as "PART.V2".
    QByteArray name = appState().lastControllerFileName;
    if (name.isEmpty() && appState().document)
        name = QFileInfo(appState().document->filePath).completeBaseName().toLatin1().toUpper();
    // A document that was never saved has an empty path and so an empty base name, which ends here
    // too. Both sides are upper-cased, so the placeholder matches in any case.
    if (name.isEmpty() || name.toUpper() == QByteArray(untitled).toUpper())
        name = QByteArrayLiteral("VANTORIX");
    // Cutting comes last, so the fallback obeys the limit as well; its 8 letters just fit
    // kNameLimit.
    return name.left(limit);
}

bool isStorableName(const QByteArray &name)
{
    for (char c : name) {
        // As uint8_t a byte such as 0xC4 compares as 196 and fails the upper bound, whether or not
        // char is signed.
        const uint8_t b = uint8_t(c);
        if (b < 0x20 || b > 0x7E)
            return false;
    }
    return true;
}

int promptStoredName(const QString &title, const QString &label, int limit, bool canCheckFiles,
                     QByteArray &name, bool &overwrite, ProtocolMsgCallback *callback)
{
    if (!promptTargetFilename(title, label, limit, name, overwrite, canCheckFiles))
        return kResultRefused;
    // The upper-cased form goes back to the caller through `name`. Later lookups compare stored
    // names byte for byte, so the same form has to be used for sending and searching.
    name = name.toUpper();
    if (!isStorableName(name)) {
        tell(callback,
             QCoreApplication::translate("DspProtocol",
                                         "The file name \"%1\" cannot be stored: the controller takes only "
                                         "letters, digits, blanks and plain punctuation (ASCII).")
                 .arg(QString::fromLatin1(name)),
             1);
        return kResultRefused;
    }
    // Reached only by an accepted name, so a cancelled or refused one is not offered next time.
    appState().lastControllerFileName = name;
    return kResultOk;
}

QByteArray jobTimeText(int32_t ms)
{
    // Negative times count as zero. 65250 gives "1:05.250" and 3725042 gives "1:02:05.042".
    const int64_t total = ms < 0 ? 0 : ms;
    const int64_t millis = total % 1000;
    const int64_t seconds = (total / 1000) % 60;
    const int64_t minutes = (total / 60000) % 60;
    const int64_t hours = total / 3600000;
    // Ample room: the largest int32_t gives "596:31:23.647".
    char text[48];
    if (hours > 0)
        std::snprintf(text, sizeof text, "%d:%02d:%02d.%03d", int(hours), int(minutes), int(seconds),
                      int(millis));
    else
        std::snprintf(text, sizeof text, "%d:%02d.%03d", int(minutes), int(seconds), int(millis));
    return QByteArray(text);
}

QByteArray ruidaWireJob(const QByteArray &job, bool isScrambled, uint8_t value)
{
    if (!isScrambled)
        return job;
    // Unscrambling works in place, so it is done on a copy and the caller's job keeps its file
    // form.
    QByteArray copy = job;
    ruidaUnscramble(value, copy);
    return copy;
}

QByteArray xorWireJob(const QByteArray &job, bool isScrambled, uint8_t value)
{
    if (!isScrambled)
        return job;
    QByteArray copy = job;
    xorUnscramble(value, copy);
    return copy;
}

QMap<char, int> axisStepSettings(const QMap<int, double> &settings, bool withV)
{
    QMap<char, int> all{{'X', 0x21}, {'Y', 0x31}, {'Z', 0x41}, {'U', 0x51}};
    if (withV)
        all.insert('V', 0x61);
    QMap<char, int> out;
    for (auto it = all.cbegin(); it != all.cend(); ++it) {
        // Unreported axes are left out altogether: settings holding just 0x21 and 0x31 give X and
        // Y.
        if (settings.contains(it.value()))
            out.insert(it.key(), it.value());
    }
    return out;
}

void tell(ProtocolMsgCallback *callback, const QString &text, int level)
{
    if (callback)
        callback->postMessage(text, level);
}

QString sendingLabel(qsizetype length)
{
    return QCoreApplication::translate("RuidaProtocol", "Sending %1 Kb").arg(double(length) / 1024.0, 0, 'f', 2);
}

QString sendFailedText() { return QCoreApplication::translate("RuidaProtocol", "File send failed"); }

QString sendSucceededText(qsizetype length, qint64 elapsedMs)
{
    // At least 1 ms is assumed, which keeps the rate finite for a tiny job. 204800 bytes in 2000
    // ms read as 200 Kb @ 100.0 Kb/sec.
    const double seconds = double(std::max<qint64>(elapsedMs, 1)) / 1000.0;
    return QCoreApplication::translate("RuidaProtocol", "File send successful: %1 Kb @ %2 Kb/sec")
        .arg(qint64(length / 1024))
        .arg(double(length) / 1024.0 / seconds, 0, 'f', 1);
}

namespace {
QString remainingLabel(qsizetype length, qsizetype sent, qsizetype remaining, qint64 elapsedMs)
{
    // The average since the start, not the current speed: 250000 bytes sent in 5000 ms make 50000
    // bytes per second, so 750000 remaining bytes show as 0:15. With no measurable time yet the
    // label shows 0:00.
    const double bytesPerSecond = elapsedMs > 0 ? double(sent) / double(elapsedMs) * 1000.0 : 0.0;
    const qint64 seconds = bytesPerSecond > 0.0 ? qint64(std::llround(double(remaining) / bytesPerSecond)) : 0;
    return QCoreApplication::translate("RuidaProtocol", "Sending %1 Kb - %2:%3")
        .arg(double(length) / 1024.0, 0, 'f', 2)
        .arg(seconds / 60)
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}
} // namespace

bool PacketLoop::run(qsizetype length)
{
    QElapsedTimer timer;
    timer.start();
    struct Slot
    {
        qint64 startMs = 0;
        int bytes = 0;
    };
    Slot ring[kRateRingPackets];
    qsizetype offset = 0;
    packets = 0;
    if (progress)
        *progress = 0.0f;
    // A length of 0 skips the loop and counts as success with no packet sent.
    while (offset < length) {
        const int payload = nextPayload(offset);
        // A packet that carries nothing would never end the loop.
        if (payload <= 0 || payload > length - offset) {
            elapsedMs = timer.elapsed();
            return false;
        }
        // Taken before sending, so the time spent inside `send` counts towards the measured rate.
        const qint64 startMs = timer.elapsed();
        // `packets` is raised only after a successful send, so packet numbers start at 0 and the
        // final count excludes a failed packet.
        if (!send(offset, payload, packets)) {
            elapsedMs = timer.elapsed();
            return false;
        }
        offset += payload;
        ++packets;
        ring[(packets - 1) % kRateRingPackets] = {startMs, payload};
        const qsizetype remaining = length - offset;
        const double fraction = 1.0 - double(remaining) / double(length);
        if (progress)
            *progress = float(fraction);
        // Checked from the ninth packet on, when all slots are filled. After packet 9 slot 0 is
        // the newest and slot 1, holding packet 2, the oldest. 8000 bytes in 20 ms are 400 bytes
        // per ms, so a limit of 300 causes one sleep.
        if (rateLimitBytesPerMs > 0.0 && packets > kRateRingPackets) {
            // The oldest slot is the one written next.
            const qint64 spanMs = timer.elapsed() - ring[packets % kRateRingPackets].startMs;
            int bytes = 0;
            for (const Slot &s : ring)
                bytes += s.bytes;
            // A span of 0 ms is taken as too fast, which also keeps the division from being
            // reached.
            if (spanMs <= 0 || double(bytes) / double(spanMs) > rateLimitBytesPerMs)
                QThread::msleep(kRateSleepMs);
        }
        if (window && packets % kValueEveryPackets == 0)
            window->setValue(int(fraction * kWindowRange));
        if (window && packets % kLabelEveryPackets == 0)
            window->setLabel(remainingLabel(length, offset, remaining, timer.elapsed()));
    }
    elapsedMs = timer.elapsed();
    return true;
}

} // namespace dsp
