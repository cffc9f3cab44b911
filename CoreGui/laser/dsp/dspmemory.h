#pragma once

// What the three DSP families share when they store jobs in controller
// memory: the stored-name rules and prompt, the job-time text, the copy of a
// job that goes on the wire, and the packet loop with its progress, rate
// limit and user texts.

#include <QByteArray>
#include <QMap>
#include <QString>

#include <cstdint>
#include <functional>

class DspProgress;
class ProtocolMsgCallback;

namespace dsp {

// Result codes of the send, upload, run and delete operations.
inline constexpr int kResultOk = 0;
inline constexpr int kResultRefused = 1; // cancelled by the user or refused before sending
inline constexpr int kResultFailed = 2;  // communication failure

// Stored-name lengths.
inline constexpr int kNameLimit = 8;
inline constexpr int kNameLimitRDC8445S = 16;
inline constexpr int kNameLimitTrocen = 12;

// The name offered by the prompt: the last one of this run, else the open
// project's base name, upper-cased; empty or `untitled` gives
// "VANTORIX". Cut to `limit`.
QByteArray offeredFileName(const char *untitled, int limit);

// The controllers end a name at a 0 byte and read every byte with the top
// bit set as an opcode, so only printable ASCII may be stored. Empty passes.
bool isStorableName(const QByteArray &name);

// Asks for the stored name, upper-cases the answer and checks it. A refused
// name is reported through `callback`. On acceptance the name is kept as the
// run's last one. Returns kResultOk or kResultRefused.
int promptStoredName(const QString &title, const QString &label, int limit, bool canCheckFiles,
                     QByteArray &name, bool &overwrite, ProtocolMsgCallback *callback);

// "%d:%02d.%03d", or "%d:%02d:%02d.%03d" from one hour on.
QByteArray jobTimeText(int32_t ms);

// The bytes that go on the wire: `job` itself, or an unscrambled copy of a
// job read from disk in its scrambled file form.
QByteArray ruidaWireJob(const QByteArray &job, bool isScrambled, uint8_t value);
QByteArray xorWireJob(const QByteArray &job, bool isScrambled, uint8_t value);

// The axes' step-length settings: X 0x21, Y 0x31, Z 0x41, U 0x51 and, on
// TopWisdom, V 0x61, restricted to the settings the controller reported.
QMap<char, int> axisStepSettings(const QMap<int, double> &settings, bool withV);

// A message to the user's console (level 0) when a callback is set.
void tell(ProtocolMsgCallback *callback, const QString &text, int level = 0);

// The transfer texts the three families share.
QString sendingLabel(qsizetype length);
QString sendFailedText();
QString sendSucceededText(qsizetype length, qint64 elapsedMs);

// How often the window follows the transfer, counted in packets.
inline constexpr int kValueEveryPackets = 16;
inline constexpr int kLabelEveryPackets = 128;
inline constexpr int kWindowRange = 10000;
// The rate is measured over this many packets; above it the sender sleeps.
inline constexpr int kRateRingPackets = 8;
inline constexpr int kRateSleepMs = 5;

// Sends `length` job bytes in packets. `nextPayload` gives the job bytes the
// packet at `offset` carries (always at least one); `send` builds and sends
// that packet. `progress` (the protocol's progress value) runs from 0 to 1,
// the window (may be null) follows. A rate limit of 0 means none.
struct PacketLoop
{
    std::function<int(qsizetype offset)> nextPayload;
    std::function<bool(qsizetype offset, int payload, int packetNumber)> send;
    double rateLimitBytesPerMs = 0.0;
    DspProgress *window = nullptr;
    float *progress = nullptr;

    // True when every packet went; elapsedMs is the whole loop.
    bool run(qsizetype length);
    qint64 elapsedMs = 0;
    int packets = 0;
};

} // namespace dsp
