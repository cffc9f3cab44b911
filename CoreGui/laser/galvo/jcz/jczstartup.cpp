// The JCZ board start-up: the board kind from its signature, each kind's
// start-up sequence, and the parameter sets that bring the board into a
// known state (sent again for request 1).

#include "CoreGui/laser/galvo/jcz/jczopcodes.h"
#include "CoreGui/laser/galvo/jcz/protocol_jczfiber_thread.h"

#include "app/core/debuglog.h"

#include <QCoreApplication>
#include <QDebug>

#include <cmath>

namespace {

// Takes a board from unknown to ready for lists. connectBoard reads the signature, sets boardKind
// and runs the start-up sequence of that kind; each sequence ends in a parameter set, which opens
// with sendStartupParamsShared and closes with startupOutputs. sendStartupParamsForKind enters at
// the parameter set alone, so it relies on the boardKind that connectBoard stored. linkState turns
// to kIdle only after the whole sequence has gone out.
void debugLine(const char *text)
{
    if (debugLogFlag)
        qDebug().noquote() << QString::fromLatin1(text);
}

// A value for a 16-bit word, truncated and kept within the range; a value
// that is not a number (a zero frequency) takes the low end.
uint16_t boundedWord(double v, double low, double high)
{
    // The test is negated because every comparison with NaN is false, which sends NaN to the low
    // end. Infinity, as from 10000 / 0.0, passes it and is cut to high below.
    if (!(v >= low))
        return uint16_t(low);
    // The cut comes before the cast, since converting a double beyond the range of uint16_t is
    // undefined.
    return uint16_t(std::trunc(std::min(v, high)));
}

// One row of the detection table. The text is only marked for translation here and translated in
// connectBoard, which lets the table be constexpr.
struct Signature
{
    uint8_t byte2, byte3;
    int kind;
    const char *found;
};

// Tried in this order; 02 4C is kind 4 or 5 (below).
constexpr Signature kSignatures[] = {
    {0x08, 0x84, 1, QT_TRANSLATE_NOOP("jcz_fiber_thread", "Found LMC2-Lite")},
    {0x20, 0x8C, 2, QT_TRANSLATE_NOOP("jcz_fiber_thread", "Found LMC2-Lite-Digital")},
    {0x21, 0x84, 3, QT_TRANSLATE_NOOP("jcz_fiber_thread", "Found USB-Lite")},
    {0x20, 0x94, 3, QT_TRANSLATE_NOOP("jcz_fiber_thread", "Found USB-Lite")},
    {0x02, 0x84, 3, QT_TRANSLATE_NOOP("jcz_fiber_thread", "Found USB-Lite")},
    {0x01, 0x23, 6, QT_TRANSLATE_NOOP("jcz_fiber_thread", "Found LMC-Dynamic")},
    {0x02, 0x4C, 4, QT_TRANSLATE_NOOP("jcz_fiber_thread", "Found LMC4")},
    {0x02, 0x23, 4, QT_TRANSLATE_NOOP("jcz_fiber_thread", "Found LMC4")},
    {0x23, 0xA4, 7, QT_TRANSLATE_NOOP("jcz_fiber_thread", "Found USB-Lite dual-source")},
};

} // namespace

// Gates kFiberStatus in all three start-up sequences, so a board set up for another laser source
// is not asked for it.
bool Protocol_JCZFiber_Thread::fiberQuery() const
{
    return laserType == 1 && fiberType >= 1 && fiberType <= 3;
}

void Protocol_JCZFiber_Thread::connectBoard()
{
    debugLine("Running startup sequence");
    QByteArray identify, signature;
    sendCommandWithReply(identify, JczOp::kIdentify);
    sendCommandWithReply(signature, JczOp::kReadStatus, 1);
    // Zero stands for not detected. It stays zero when the signature can't be read, and the check
    // after the loop then leaves without touching linkState.
    boardKind = 0;
    uint8_t b2 = 0, b3 = 0;
    QString found;
    bool recognised = false;
    if (replySignature(signature, b2, b3)) {
        for (const Signature &s : kSignatures) {
            if (s.byte2 != b2 || s.byte3 != b3)
                continue;
            recognised = true;
            boardKind = s.kind;
            found = QCoreApplication::translate("jcz_fiber_thread", s.found);
            // Both LMC4 variants share the signature 02 4C; the fifth byte of the identify reply
            // tells them apart. The size test guards that index, and a shorter reply leaves the
            // board as kind 4.
            if (b2 == 0x02 && b3 == 0x4C && identify.size() > 4 && uint8_t(identify[4]) == 0x0C) {
                boardKind = 5;
                // Only the message differs for laser type 1; the board is still started as kind 5.
                found = laserType == 1 ? QCoreApplication::translate("jcz_fiber_thread",
                                                                     "Found LMC4 Digital - Wrong laser type chosen")
                                       : QCoreApplication::translate("jcz_fiber_thread", "Found LMC4 Digital");
            }
            break;
        }
        if (!recognised) {
            post(QStringLiteral("Unrecognized board signature: ") +
                 QString::fromLatin1(signature.left(kReplyBytes).toHex()));
            // An unknown board is started like a USB-Lite. recognised stays false, which keeps the
            // empty found text from being posted at the end.
            boardKind = 3;
        }
    }
    // No signature yet: the main loop tries again on its next pass.
    if (boardKind == 0)
        return;
    sendCommandWithReply(JczOp::kIdentify);
    switch (boardKind) {
    case 1:
    case 2:
        startupLmc2Lite();
        break;
    case 4:
    case 5:
        startupLmc4();
        break;
    // Kinds 3, 6 and 7 share this sequence.
    default:
        startupSequenceUsbLite();
        break;
    }
    // isConnected answers true from here on, so this has to follow the start-up commands.
    linkState = kIdle;
    if (recognised)
        post(found);
}

bool Protocol_JCZFiber_Thread::startupLmc2Lite()
{
    debugLine("Running startup sequence (LMC2_Lite)");
    // The board's data words, only logged; always, as the board's record.
    for (int pass = 0; pass < 4; ++pass) {
        QByteArray dump;
        // Two passes of 56 words, then two of 8, make 128 reads.
        const int count = pass < 2 ? 56 : 8;
        for (int index = 0; index < count; ++index) {
            QByteArray reply;
            exchange(reply, JczOp::kReadData, uint16_t(index));
            if (reply.size() >= 4) {
                // Byte 3 goes ahead of byte 2, so each word is logged with its bytes in the
                // reverse of the reply order. A reply under 4 bytes adds nothing, and the words
                // after it move up.
                dump.append(reply[3]);
                dump.append(reply[2]);
            }
        }
        qDebug() << dump;
    }
    // The two kinds take the same commands in a different order: kind 2 prepares first and again
    // after rereading eight data words, kind 1 prepares once. Both end on kPrepare and kSetup40
    // directly before the parameters.
    if (boardKind == 2) {
        sendCommandWithReply(JczOp::kPrepare);
        readStatus();
        sendCommandWithReply(JczOp::kIdentify);
        if (fiberQuery())
            sendCommandWithReply(JczOp::kFiberStatus);
        sendCommandWithReply(JczOp::kSetup66);
        sendCommandWithReply(JczOp::kSetup66);
        for (int index = 0; index < 8; ++index) {
            QByteArray ignored;
            exchange(ignored, JczOp::kReadData, uint16_t(index));
        }
        sendCommandWithReply(JczOp::kPrepare);
        sendCommandWithReply(JczOp::kSetup40, 1);
    } else {
        sendCommandWithReply(JczOp::kIdentify);
        readStatus();
        sendCommandWithReply(JczOp::kIdentify);
        if (fiberQuery())
            sendCommandWithReply(JczOp::kFiberStatus);
        sendCommandWithReply(JczOp::kPrepare);
        sendCommandWithReply(JczOp::kSetup40, 1);
    }
    sendStartupParamsLmc2Lite();
    return true;
}

bool Protocol_JCZFiber_Thread::startupLmc4()
{
    debugLine(boardKind == 5 ? "Running startup sequence (LMC4_Digi)" : "Running startup sequence (LMC4)");
    for (int round = 0; round < 2; ++round) {
        sendCommandWithReply(JczOp::kIdentify);
        readStatus();
        sendCommandWithReply(JczOp::kIdentify);
        // Kind 5 is never asked for the fiber status, even when the settings name a fiber source.
        if (boardKind == 4 && fiberQuery())
            sendCommandWithReply(JczOp::kFiberStatus);
    }
    sendCommandWithReply(JczOp::kPrepare);
    sendStartupParamsLmc4();
    return true;
}

bool Protocol_JCZFiber_Thread::startupSequenceUsbLite()
{
    debugLine("Running startup sequence (USB_Lite)");
    for (int round = 0; round < 2; ++round) {
        sendCommandWithReply(JczOp::kIdentify);
        readStatus();
        sendCommandWithReply(JczOp::kIdentify);
        if (fiberQuery())
            sendCommandWithReply(JczOp::kFiberStatus);
    }
    sendCommandWithReply(JczOp::kPrepare);
    sendStartupParamsUsbLite();
    return true;
}

// The period counts 100 ns steps and the width 50 ns steps: 5 kHz and 1 µs give 10000 / 5 = 2000
// and 1000 / 50 = 20.
void Protocol_JCZFiber_Thread::sendStandby(float frequencyKHz, float pulseUs, bool on)
{
    const uint16_t period = boundedWord(10000.0 / double(frequencyKHz), 1, 32767);
    // Cut to whole nanoseconds first, then to whole steps: 1.23 µs becomes 1230 ns and 24 steps,
    // not 25.
    const double widthNs = std::trunc(double(pulseUs) * 1000.0);
    const uint16_t width = boundedWord(std::trunc(widthNs / 50.0), 0, 65535);
    sendCommandWithReply(JczOp::kStandby, period, width, on ? 1 : 0);
}

void Protocol_JCZFiber_Thread::sendStartupParamsShared()
{
    debugLine("Sending startup params (Shared)");
    // Read once, so that all branches below decide on the same values even if the settings are
    // copied again meanwhile.
    const int lt = laserType, ft = fiberType, kind = boardKind;
    sendCorrectionTable();
    sendCommandWithReply(JczOp::kListEnd, 0);
    if (lt == 0)
        sendCommandWithReply(JczOp::kLaserMode, 0);
    else if (lt >= 1 && lt <= 3)
        sendCommandWithReply(JczOp::kLaserMode, 1);
    sendCommandWithReply(JczOp::kSetup17, 1);
    sendCommandWithReply(JczOp::kSetup1C, 1);
    sendStandby(tickleFreq, ticklePulse, tickleEnable);
    sendCommandWithReply(JczOp::kSetup1A, 200);
    if ((pwmEnabled && lt == 0) || lt == 1 || lt == 2) {
        // A maximum of 20 kHz gives 500, sent as both the PWM and the laser period. Laser type 0
        // gets them only with PWM enabled.
        const uint16_t v = boundedWord(10000.0 / double(maxFreq.load()), 1, 32767);
        sendCommandWithReply(JczOp::kPwmPeriod, v);
        sendCommandWithReply(JczOp::kLaserPeriod, v);
    }
    if (lt == 3) {
        // Scales a fraction of 0 to 1 to 12 bits: 0.5 gives 2047.5, rounded to 2048.
        const double simmer = std::round(double(spiSimmer.load()) * 4095.0);
        sendCommandWithReply(JczOp::kSimmer, boundedWord(simmer, 0, 4095), simmerOn ? 1 : 0);
        sendCommandWithReply(JczOp::kSourceValue23, 0);
    }
    if ((kind == 1 || kind == 3 || kind == 4 || kind == 6 || kind == 7) && lt == 1) {
        // Stays 0, which closes the oscillator, for fiber types other than 1 and 3 and when it is
        // opened on demand.
        uint16_t open = 0;
        if (ft == 1 || ft == 3) {
            sendCommandWithReply(JczOp::kFiber2F, 1);
            sendCommandWithReply(JczOp::kFiber30, 0);
            oscillatorOpen = true;
            open = oscillatorOnDemand ? 0 : 1;
        }
        sendCommandWithReply(JczOp::kOscillator, open);
    }
    if (lt == 2)
        sendCommandWithReply(JczOp::kSourceValue23, 0);
    if (kind == 2 || kind == 4 || kind == 5 || kind == 6)
        sendCommandWithReply(JczOp::kSetup2E, 0xFFB, 1, 0x199, 100);
    // A 110 mm field gives 148.9, rounded to 149.
    const uint16_t scale = boundedWord(std::round(16384.0 / double(fieldSize.load())), 0, 65535);
    sendCommandWithReply(JczOp::kFieldScale, 0, scale, 1000, 0x18);
}

// The end of every parameter set: the output word with ready active, busy
// inactive and the red light as "RedLightAlways" says, and the red dot at rest.
void Protocol_JCZFiber_Thread::startupOutputs()
{
    // Two of the three parameter sets have written 0 to the outputs by now; this puts the kept
    // word back before the single outputs are set.
    sendCommandWithReply(JczOp::kWriteOutputs, outputWord);
    setReadyOutput(true);
    setBusyOutput(false);
    setRedLightOutput(false);
    readStatus();
    parkRedDot();
}

void Protocol_JCZFiber_Thread::sendStartupParamsLmc2Lite()
{
    sendStartupParamsShared();
    debugLine("Sending startup params (LMC2_Lite)");
    sendCommandWithReply(JczOp::kWriteOutputs, 0);
    sendCommandWithReply(JczOp::kSetup3A);
    // Kind 2 shares the rest of this set but skips these two commands.
    if (boardKind == 1) {
        sendCommandWithReply(JczOp::kSetup31, 4);
        sendCommandWithReply(JczOp::kSetup31, 1);
    }
    sendCommandWithReply(JczOp::kSetup3A);
    readStatus();
    readInputs();
    startupOutputs();
}

void Protocol_JCZFiber_Thread::sendStartupParamsLmc4()
{
    sendStartupParamsShared();
    debugLine("Sending startup params (LMC4)");
    sendCommandWithReply(JczOp::kSetup3A);
    sendCommandWithReply(JczOp::kBoardValue, 0x7FF);
    sendCommandWithReply(JczOp::kSetup3A);
    readStatus();
    startupOutputs();
}

void Protocol_JCZFiber_Thread::sendStartupParamsUsbLite()
{
    sendStartupParamsShared();
    debugLine("Sending startup params (USB_Lite)");
    sendCommandWithReply(JczOp::kSetup3A);
    sendCommandWithReply(JczOp::kWriteOutputs, 0);
    sendCommandWithReply(JczOp::kSetup3A);
    sendCommandWithReply(JczOp::kBoardValue, 0xCCB);
    readStatus();
    startupOutputs();
}

// Sends the parameters without identifying the board again or changing linkState. With boardKind
// still 0 nothing is sent.
void Protocol_JCZFiber_Thread::sendStartupParamsForKind()
{
    switch (boardKind) {
    case 1:
    case 2:
        sendStartupParamsLmc2Lite();
        break;
    case 4:
    case 5:
        sendStartupParamsLmc4();
        break;
    case 3:
    case 6:
    case 7:
        sendStartupParamsUsbLite();
        break;
    default:
        break;
    }
}
