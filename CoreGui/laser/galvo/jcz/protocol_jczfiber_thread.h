#pragma once

// The worker thread that alone holds the USB conversation with a JCZ LMC
// board: it waits for the board, loads its card driver when it has none,
// identifies and starts it, polls status and inputs, carries out the
// requests the protocol object posts, hands queued list packets to the board
// and ends or stops them, and feeds the latches of the external inputs.
//
// The GUI thread reaches it through the request word, the mode flags, the
// settings copies and the list under listMutex; everything both sides touch
// while the thread runs is atomic. One exchange lock orders every write and
// its reply, so the job output's position read from the GUI thread never
// interleaves with the thread's polls.

#include "CoreGui/laser/galvo/inputlatch.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QMutex>
#include <QRecursiveMutex>
#include <QThread>

#include <atomic>
#include <cstdint>
#include <deque>
#include <span>

class Connection;
class Protocol_JCZFiber;

// One write of the card driver image into the board's USB microcontroller.
struct CardDriverRecord
{
    uint16_t address;
    uint16_t length; // 1 to 16; 0 ends the table
    const uint8_t *bytes;
};
// The image the program carries: the board maker's program, which this
// build does not have, so the table is empty and such a board is not flashed.
std::span<const CardDriverRecord> jczCardDriverImage();

class Protocol_JCZFiber_Thread : public QThread
{
    Q_OBJECT
public:
    explicit Protocol_JCZFiber_Thread(Protocol_JCZFiber *owner = nullptr);
    // Stops the loop when it still runs, so the thread always ends whole.
    ~Protocol_JCZFiber_Thread() override;

    // ---- the board's wire format (jczcodec.cpp) ----
    static constexpr int kCommandBytes = 12;
    static constexpr int kReplyBytes = 8;
    static constexpr int kPacketBytes = 3072; // 256 list commands
    static constexpr int kPacketCommands = kPacketBytes / kCommandBytes;
    static constexpr uint16_t kVendorId = 0x9588;
    static constexpr uint16_t kProductId = 0x9899;           // running its driver
    static constexpr uint16_t kDriverlessProductId = 0x9980; // driver to be loaded
    static constexpr uint8_t kOutEndpoint = 0x02;
    static constexpr uint8_t kInEndpoint = 0x88;
    static constexpr uint8_t kStatusBusy = 0x04;
    static constexpr uint8_t kStatusPaused = 0x08;
    static constexpr uint8_t kStatusReady = 0x20;
    static constexpr uint8_t kStatusAxisBusy = 0x40;
    static constexpr uint16_t kRedGuideBit = 0x100; // output word bit of the guide light

    // A command frame: opcode, then five words, little-endian; unnamed words 0.
    static QByteArray packCommand(uint16_t opcode, uint16_t p1 = 0, uint16_t p2 = 0, uint16_t p3 = 0,
                                  uint16_t p4 = 0, uint16_t p5 = 0);
    // Appends one frame (list packets, the stop and shutdown packets).
    static void encodeCommand(QByteArray &out, uint16_t opcode, uint16_t p1 = 0, uint16_t p2 = 0,
                              uint16_t p3 = 0, uint16_t p4 = 0, uint16_t p5 = 0);
    // A field position in board units (centre 0) as the board's word (centre 0x8000).
    static uint16_t positionWord(int32_t p) { return uint16_t((p + 32768) & 0xFFFF); }
    // The reply's two data words (bytes 2-3 and 4-5); false under 8 bytes.
    static bool replyDataWords(const QByteArray &reply, uint16_t &first, uint16_t &second);
    // The board signature: bytes 2 and 3; false under 8 bytes.
    static bool replySignature(const QByteArray &reply, uint8_t &byte2, uint8_t &byte3);
    // The input word, active low on the wire, inverted; false under 8 bytes.
    static bool replyInputWord(const QByteArray &reply, uint16_t &word);
    // 24-bit magnitude in bytes 2-4, sign in bit 7 of byte 5; false under 8 bytes.
    static bool replyAxisPosition(const QByteArray &reply, int32_t &position);
    // An axis target as sign and magnitude: low 16 bits, then 15 bits and the sign.
    static void axisTargetWords(int32_t target, uint16_t &low, uint16_t &high);

    // ---- states and requests ----
    enum LinkState : int32_t { kDisconnected = 0, kConnected = 1, kIdle = 3, kExecuting = 4 };
    enum Request : int32_t {
        kNoRequest = 0,
        kResendParameters = 1,
        kStartList = 2,
        kPause = 3,
        kResume = 4,
        kStop = 5,
        kMoveAxis = 7,
        kReadAxis = 8,
        kRestoreOutputs = 9,
    };
    // axisTarget after a failed axis position read.
    static constexpr int32_t kAxisReadFailed = int32_t(0x80000000u);

    // The waits of the board conversation, named so tests can shorten them.
    struct Timing
    {
        int replyTimeoutMs = 300;   // both libusb time-outs
        int reconnectMs = 500;      // between attempts to open the board
        int openSettleMs = 100;     // after opening, and after flashing the driver
        int busyWaitMs = 20;        // in state 1 while busy, and after a drop
        int idleMs = 1;             // each idle pass
        int endWatchMs = 10;        // each turn while a list ends
        int pausePollMs = 50;       // while a paused list waits for resume or stop
        int idleBoardLimitMs = 5000; // the most a stop or shutdown waits for an idle board
        int axisSettleMs = 500;     // a move that never shows axis busy counts done after this
    };
    Timing timing;

    // ---- the link (jczlink.cpp) ----
    // One frame in one write; a short write is written once more, a second
    // short write sets linkError. Nothing is sent while linkError is set.
    void sendCommand(uint16_t opcode, uint16_t p1 = 0, uint16_t p2 = 0, uint16_t p3 = 0, uint16_t p4 = 0,
                     uint16_t p5 = 0);
    // Reads until the array holds the wanted bytes; a read that fails or
    // brings nothing sets linkError. A closed connection just ends the reading.
    void readReply(QByteArray &reply, int wanted = kReplyBytes);
    // sendCommand, readReply and the status bits, as one exchange.
    void sendCommandWithReply(QByteArray &reply, uint16_t opcode, uint16_t p1 = 0, uint16_t p2 = 0,
                              uint16_t p3 = 0, uint16_t p4 = 0, uint16_t p5 = 0);
    void sendCommandWithReply(uint16_t opcode, uint16_t p1 = 0, uint16_t p2 = 0, uint16_t p3 = 0,
                              uint16_t p4 = 0, uint16_t p5 = 0);
    // The status bits of a reply of 7 bytes or more; with inputs also the
    // input word, which feeds the latches.
    void parseReply(const QByteArray &reply, bool withInputs);
    void readStatus();
    void readInputs();
    // 0x0C: false (outputs untouched) without a full reply. Also called by
    // the job output on the GUI thread.
    bool readPosition(uint16_t &x, uint16_t &y);
    void parkRedDot();
    // Empties the send queue and the pending list, and sets every last-sent
    // value to "nothing sent" (-1), so a new list sends each kind afresh.
    void resetList();

    // The output word: each writes it with 0x21 when its port is set.
    void setBusyOutput(bool on);
    void setRedLightOutput(bool on); // kept on while "RedLightAlways"
    void setReadyOutput(bool on);
    void setDoneOutput(bool on);

    // ---- list batching (jczlist.cpp) ----
    void queueListCommand(uint16_t opcode, uint16_t p1 = 0, uint16_t p2 = 0, uint16_t p3 = 0,
                          uint16_t p4 = 0, uint16_t p5 = 0);
    // Nothing while a stop is posted: a stopped list's commands are dropped.
    void flushListBuffer(bool last);
    void queueLongDelay(int64_t microseconds);
    void queueJumpSpeed(double mmPerSecond);
    void queueMarkSpeed(double mmPerSecond);
    // A speed as the 16-bit board word, held within the word.
    int32_t speedWord(double mmPerSecond) const;
    void queueJumpTo(double x, double y, bool applyDelay);
    void queueMarkTo(double x, double y);
    void queueLaserPower(double power, bool force);
    int32_t jumpDelayFor(double distance) const;

    // ---- start-up (jczstartup.cpp) ----
    void connectBoard();
    bool startupLmc2Lite();
    bool startupLmc4();
    bool startupSequenceUsbLite();
    void sendStartupParamsShared();
    void sendStartupParamsLmc2Lite();
    void sendStartupParamsLmc4();
    void sendStartupParamsUsbLite();
    // The parameter set of the board kind found at connection (request 1).
    void sendStartupParamsForKind();
    void sendStandby(float frequencyKHz, float pulseUs, bool on);
    // The correction table from the owner, or the null table (jczcorrection.cpp).
    void sendCorrectionTable();

    // ---- list execution, end and stop (jczexecution.cpp) ----
    void startJobExecution();
    void sendNextPacket();
    void pauseList();
    void resumeList();
    void endJob();
    void watchJobEnd();
    void terminateJob();
    void shutdownBoard();
    void reportJobCompleted();
    void pulseDoneOutput();
    void restoreStatusOutputs();
    bool readAxisPosition(int axis, int32_t &position);
    void runAxisMove();

    // ---- card driver (jczcarddriver.cpp) ----
    void flashCardDriver();
    std::span<const CardDriverRecord> cardDriverImage = jczCardDriverImage();

    // ---- fields ----
    std::atomic<bool> quitRequested{false};
    std::atomic<int32_t> linkState{kDisconnected};
    std::atomic<bool> boardReady{false}, boardBusy{false}, boardPaused{false}, axisBusy{false};
    std::atomic<uint16_t> inputWord{0}; // already inverted
    std::atomic<bool> jobMode{false};   // the queued list is a marking job
    std::atomic<bool> frameMode{true};  // the queued list is a red-light frame
    std::atomic<int32_t> request{kNoRequest};
    std::atomic<bool> requestDone{true};
    std::atomic<bool> boardFound{false};
    std::atomic<bool> linkError{false};
    // The last marking job ended by a lost link, not by the board reporting
    // its end; the job output clears it as it queues the next one.
    std::atomic<bool> jobCutOff{false};

    InputLatch frameLatch{QStringLiteral("Frame"), false, true};
    InputLatch markLatch{QStringLiteral("Mark"), true, true};
    InputLatch stopLatch{QStringLiteral("Stop"), false, false};
    InputLatch doorLatch{QStringLiteral("Door"), false, false};

    Protocol_JCZFiber *owner = nullptr; // not owned
    Connection *connection = nullptr;   // not owned; the owner's, taken when the loop starts

    struct QueueEntry
    {
        QByteArray bytes; // one list packet
        bool last = false; // the final packet of its list
    };
    std::deque<QueueEntry> packetQueue; // guarded by listMutex
    std::atomic<int32_t> packetsSent{0}, packetsQueued{0};
    QMutex listMutex;
    QByteArray pendingList; // guarded by listMutex

    // The list encoder's state; -1 in a last-sent value is "nothing sent".
    int32_t lastJumpSpeed = -1, lastMarkSpeed = -1, lastJumpDelay = -1;
    // The job output's change-only values: laser-on and laser-off delays
    // (µs, signed), the polygon delay (10 µs units) and the source period.
    int32_t lastLaserOnDelay = kNothingSent, lastLaserOffDelay = kNothingSent;
    int32_t lastPolygonDelay = kNothingSent, lastPeriod = kNothingSent;
    static constexpr int32_t kNothingSent = 0x7F7F7F7F; // no job value reaches it
    int32_t lastPower = -1;       // laser types 0 and 2
    int32_t lastAnalogPower = -1; // laser types 1 and 3
    int32_t lastX = 0, lastY = 0; // board units
    int32_t lastWordX = -1, lastWordY = -1;
    double lastAngle = 0.0;
    bool hasLastAngle = false;

    // Copies of the owner's port settings.
    std::atomic<int8_t> readyPortBit{-1}, busyPortBit{-1};
    std::atomic<bool> readyBitHigh{true}, busyBitHigh{true};
    std::atomic<int8_t> doorProtectPortBit{-1}, doneMarkPortBit{-1};
    std::atomic<bool> doorProtectBitHigh{true}, doneMarkBitHigh{true};
    std::atomic<int32_t> doneMarkDuration{50}; // ms
    std::atomic<int8_t> redLightPortBit{-1}, startFramePortBit{-1}, startMarkPortBit{-1}, stopMarkPortBit{-1};
    std::atomic<bool> oscillatorOnDemand{false};
    std::atomic<bool> redLightBitHigh{true}, startFrameBitHigh{true}, startMarkBitHigh{true}, stopMarkBitHigh{true};
    std::atomic<bool> redLightAlways{false};
    std::atomic<float> redDotRestX{0.0f}, redDotRestY{0.0f}; // board units

    // Copies of the owner's laser settings.
    std::atomic<int32_t> laserType{1}, fiberType{0};
    std::atomic<float> maxFreq{80.0f};   // kHz
    std::atomic<float> ticklePulse{1.0f}; // µs
    std::atomic<float> tickleFreq{5.0f};  // kHz
    std::atomic<float> uvMinPulse{1.0f}, uvMaxPulse{20.0f};
    std::atomic<float> spiSimmer{0.0f};
    std::atomic<bool> tickleEnable{true}, pwmEnabled{true}, qPulseWidthEnabled{false};
    std::atomic<bool> simmerOn{false};
    // The stop packet's jump speed while the encoder has sent none (mm/s).
    std::atomic<float> defaultJumpSpeed{4000.0f};

    uint16_t outputWord = 0; // as last written, or about to be, with 0x21
    std::atomic<bool> executionStarted{false};
    bool appliedRedLightAlways = false;
    bool oscillatorOpen = false;

    // What the list encoders use.
    double speedFactor = 1.0; // board speed value per mm/s
    int32_t minJumpDelay = 0, maxJumpDelay = 0; // µs
    int32_t maxJumpDistance = 0;                // board units
    double pulsePeriodNs = 0.0;
    std::atomic<float> fieldSize{100.0f}; // mm
    bool galvo1IsX = true;
    float galvo1Scale = 1.0f, galvo2Scale = 1.0f;

    // The external axis request.
    std::atomic<int32_t> axisIndex{0}, axisParam1{0}, axisParam2{0}, axisParam3{0};
    std::atomic<int32_t> axisTarget{0}; // also the answer of request 8
    std::atomic<bool> axisPrepare{false};

    std::atomic<int32_t> boardKind{0};
    QElapsedTimer jobTimer;

    // Tests leave out the real waits of the routines they call directly.
    bool sleepBetweenPolls = true;
    static constexpr int kMaxWaitPolls = 100000;
    int maxWaitPolls = kMaxWaitPolls;

protected:
    void run() override;

private:
    void connectPass();
    // The link is opened and closed under the exchange lock: an exchange of
    // the GUI thread (the job's position read) never runs on a link being
    // replaced.
    void closeLink();
    void idlePass();
    void executingPass();
    // Writes a whole packet, or sets linkError.
    void writePacket(const QByteArray &packet);
    // Reads the status while the board is busy, up to the idle-board limit.
    void waitWhileBusy(bool withInputs);
    void exchange(QByteArray &reply, uint16_t opcode, uint16_t p1 = 0, uint16_t p2 = 0, uint16_t p3 = 0,
                  uint16_t p4 = 0, uint16_t p5 = 0);
    void writeFrame(const QByteArray &frame);
    // Sets one output's bit and writes the word, when the port is connected.
    void driveOutput(int bit, bool high, bool active);
    bool fiberQuery() const;
    void startupOutputs();
    void post(const QString &text);
    void nap(int ms);
    // A speed word, queued only when it differs from the last one sent.
    void queueSpeed(uint16_t opcode, double mmPerSecond, int32_t &last);
    void clearRequest(int32_t which);

    // One command and its reply, and the link's open and close.
    QRecursiveMutex m_exchange;
    int m_pass = 0;
    // A move whose axis-busy bit has not risen yet.
    bool m_axisSettling = false;
    QElapsedTimer m_axisSettle;
};
