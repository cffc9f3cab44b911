#pragma once

// A fake DSP controller for protocol tests, one core per family, written
// from the packet layouts: it unscrambles each packet with its own scramble
// value, checks the Ruida checksum, acknowledges, and serves register reads
// from a register map. Two fronts carry it: an in-memory connection of any
// type id, and a loopback UDP socket on 127.0.0.1 (an ephemeral port, or
// the controller's own fixed one inside a test's network namespace). The
// Ruida core also reads the jobs it is given as the controller does, from
// the job's byte layout, and runs them at a pace of the test's choosing.

#include "CoreGui/laser/connection/connection.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QMutex>

#include <chrono>

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>

enum class DspFamily { Ruida, Topwisdom, Trocen };

// A Ruida job read opcode by opcode: every opcode has its top bit set and
// every operand byte its top bit clear, so a command is its opcode and the
// bytes up to the next opcode. Positions are job micrometres, speeds µm/s,
// powers the 14-bit words (percent × 163.83).
struct RuidaJobStep
{
    bool cut = false; // A8 to AB: the laser on; 88 to 8B: a move
    int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    int layer = -1;              // CA 02 n in force
    int32_t speed = -1;          // C9 02 in force
    int minPower = -1, maxPower = -1; // laser 1: C6 01 and C6 02 in force
};
struct RuidaLayerRecord
{
    int32_t speed = -1;               // C9 04 n
    int minPower = -1, maxPower = -1; // C6 31 n, C6 32 n
    int32_t colour = -1;              // CA 06 n: R + 256 G + 65536 B
};
struct RuidaJob
{
    int startFrom = -1; // D8 12: 0, D8 11: 1, D8 10: 2
    QList<RuidaJobStep> steps;
    QMap<int, RuidaLayerRecord> layers;
    QList<int32_t> dots; // C6 10: each dot's time in µs, in job order
    // The trailer: E5 05 and the byte sum before it plus the closing D7.
    bool hasChecksum = false, checksumMatches = false;
    bool complete = false; // ends with D7
    // Moves and cuts whose operands do not fit their opcode (skipped).
    int malformedMoves = 0;
    QList<RuidaJobStep> cuts() const;
};
// The plain (unscrambled) job bytes read; a job file on disk is unscrambled
// first with its scramble value.
RuidaJob readRuidaJob(const QByteArray &plain);
QByteArray unscrambleRuidaFile(uint8_t value, QByteArray bytes);

class FakeDspCore
{
public:
    // The scramble value starts at the family's table default.
    explicit FakeDspCore(DspFamily family);

    // One packet as it arrived: a whole datagram (`network`), or the bytes a
    // serial or USB write carried (no checksum or header). Returns the
    // replies, each one datagram or one chunk of the stream.
    QList<QByteArray> handle(const QByteArray &wire, bool network);

    DspFamily family;
    uint8_t scrambleValue;
    QMap<uint16_t, int32_t> registers;
    // Ruida registers read as text: DA 01 address, the text, a zero byte.
    QMap<uint16_t, QByteArray> textRegisters;

    // What arrived, unscrambled, without checksum or header.
    QList<QByteArray> packets;
    int checksumErrors = 0;

    // Failure knobs.
    int dropAckOfPacket = -1;  // index into packets whose reply is withheld
    int dropAcksFrom = -1;     // from this packet on nothing is answered
    int nonAckOfPacket = -1;   // that packet gets a wrong byte in place of the ack
    bool silent = false;       // answers nothing
    bool replyShort = false;   // register replies lose their last byte
    bool wrongHeader = false;  // TopWisdom/Trocen acknowledge with id + 2
    bool busy = false;         // the status word reports a running job
    QList<uint16_t> missingRegisters; // read requests for these get no record

    // Register writes in arrival order; they also land in `registers`.
    // A write whose repeated value groups differ counts in badRepeats.
    QList<QPair<uint16_t, int32_t>> writes;
    int badRepeats = 0;

    // The head follows the moves it is sent: registers 0x0421, 0x0431,
    // 0x0441 and 0x0451 hold X, Y, Z and U in micrometres.
    static constexpr uint16_t kHeadRegisters[4] = {0x0421, 0x0431, 0x0441, 0x0451};

    // Controller memory. The file count (0x0405), the free memory (0x0407)
    // and the job times (0x0710 + n) answer from here unless `registers`
    // holds the address.
    struct StoredFile
    {
        QByteArray name;
        QByteArray content;
        int32_t timeMs = 0;
    };
    QList<StoredFile> files;
    int32_t freeMemory = 16 * 1024 * 1024;
    // The last byte of a job: a stored file is complete when its content
    // ends with it (Ruida and Trocen; a TopWisdom job carries its length).
    char fileEnd;
    // After a deletion the controller ignores this many packets (busy).
    int busyAfterDelete = 0;
    // What the file commands asked for: 1-based numbers.
    QList<int> ranFiles, selectedFiles;
    int jobStarts = 0; // TopWisdom E1 04 D1 00, Trocen D8 43
    int aborts = 0;    // Ruida E7 00 D7

    // Ruida jobs that ran: a job streamed from its start block to its D7,
    // or a stored file run by E8 03. Each step takes stepMs of the run (0:
    // the whole job at once); D8 02 and D8 03 pause and resume it, D8 01
    // stops it where it is. While it runs the status word (0x0400) has bit
    // 0 set, bit 1 while paused.
    int stepMs = 0;
    int stops = 0, pauses = 0, resumes = 0;
    // Each job that was started, as read, and the steps of all of them the
    // head has done by now; both safe from the test's thread.
    QList<RuidaJob> jobsRun() const;
    QList<RuidaJobStep> stepsDone() const;
    bool jobRunning() const;
    QList<uint16_t> dataCounters; // Trocen's counters over UDP
    QList<int> unlistedFiles;     // Trocen: numbers the list reply leaves out
    int listPadding = 0;          // Trocen: zero bytes after a list reply's records
    bool receiving() const { return m_receiving; }

private:
    QList<QByteArray> handleRuida(const QByteArray &wire, bool network);
    QList<QByteArray> handleXor(const QByteArray &wire, bool network);
    QByteArray records(uint8_t head, const QByteArray &command);
    void followMoves(const QByteArray &command);
    void recordWrites(const QByteArray &command);
    int32_t registerValue(uint16_t address) const;
    bool ruidaFiles(const QByteArray &body, QList<QByteArray> &out);
    bool xorFiles(const QByteArray &plain, bool network, QByteArray &payload);
    void takeData(const QByteArray &data);
    void deleteFile(int number);
    bool ruidaRun(const QByteArray &body);
    void runJob(const QByteArray &plain);
    void advance() const;

    bool m_receiving = false;
    StoredFile m_pending;
    qsizetype m_expected = -1; // TopWisdom: the job's own length
    int m_busyLeft = 0;

    // The Ruida run: the job being streamed, the job running and how far.
    QByteArray m_stream;
    bool m_streaming = false;
    mutable QMutex m_runMutex;
    QList<RuidaJob> m_jobsRun;
    mutable QList<RuidaJobStep> m_done;
    mutable int m_next = 0;          // next step of the last job
    mutable bool m_running = false, m_paused = false;
    mutable std::chrono::steady_clock::time_point m_stepClock;
};

// The in-memory front. Writes go to the core; replies are read one per
// read() call, as a datagram link would hand them over.
class FakeDspConnection : public Connection
{
public:
    FakeDspConnection(FakeDspCore &core, int typeId) : m_core(core), m_type(typeId) {}
    int connectionType() const override { return m_type; }
    bool isOpen() override { return m_open; }
    bool open(int) override
    {
        ++opens;
        m_open = true;
        return true;
    }
    void start() override { m_open = true; }
    void close() override { m_open = false; }
    void closeAndDiscard() override
    {
        ++closes;
        m_open = false;
    }
    int write(const char *data, int len) override;
    bool read(QByteArray &buf) override;
    bool readLine(QByteArray &) override { return false; }
    // Queues a reply of the test's own making.
    void serve(const QByteArray &reply);
    // The write with this index (counted from 0) takes one byte less.
    int shortWriteAt = -1;
    // What the link reports as its largest datagram (0: no limit).
    int mtu = 0;
    // Above 0: each reply comes out in pieces of this many bytes, one per
    // read, as a serial or USB stream hands a long reply over.
    int replyPieceBytes = 0;
    int maxPacketSize() override { return mtu; }
    // Bytes written, as one list entry per write call.
    QList<QByteArray> writes() const;

    int opens = 0;
    int closes = 0;

private:
    FakeDspCore &m_core;
    int m_type;
    std::atomic<bool> m_open{false};
    mutable QMutex m_mutex;
    QList<QByteArray> m_replies;
    QList<QByteArray> m_writes;
};

// The loopback UDP front: serves the core from its own thread on
// 127.0.0.1 until destroyed. Replies go back to the sender's address. A
// fixed port (a controller's own, 50200 for Ruida) is for tests inside a
// network namespace of their own; port() is 0 when it could not be bound.
class FakeDspUdpPeer
{
public:
    explicit FakeDspUdpPeer(FakeDspCore &core, quint16 fixedPort = 0);
    ~FakeDspUdpPeer();
    quint16 port() const { return m_port; }

private:
    FakeDspCore &m_core;
    int m_fd = -1;
    quint16 m_port = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// The network bridge front: a TCP listener on a loopback address and port
// of the test's choosing (the bridge's port is fixed, so each test takes an
// address of its own in 127.0.0.0/8), one client at a time, carrying the
// core behind the relay framing: a type byte, a big-endian 16-bit length,
// the payload. Each payload goes to the core as one datagram; each reply goes
// back as one message. listening() is false when the address was taken.
class FakeDspRelayPeer
{
public:
    FakeDspRelayPeer(FakeDspCore &core, const char *address, quint16 port);
    ~FakeDspRelayPeer();
    bool listening() const { return m_listen >= 0; }
    int accepted() const { return m_accepted; }

private:
    void serve(int client);

    FakeDspCore &m_core;
    int m_listen = -1;
    std::atomic<int> m_accepted{0};
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};
