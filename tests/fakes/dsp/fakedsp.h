#pragma once

// A fake DSP controller for protocol tests, one core per family, written
// from the packet layouts: it unscrambles each packet with its own scramble
// value, checks the Ruida checksum, acknowledges, and serves register reads
// from a register map. Two fronts carry it: an in-memory connection of any
// type id, and a loopback UDP socket on 127.0.0.1 with an ephemeral port.

#include "CoreGui/laser/connection/connection.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QMutex>

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>

enum class DspFamily { Ruida, Topwisdom, Trocen };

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
    QList<uint16_t> dataCounters; // Trocen's counters over UDP
    QList<int> unlistedFiles;     // Trocen: numbers the list reply leaves out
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

    bool m_receiving = false;
    StoredFile m_pending;
    qsizetype m_expected = -1; // TopWisdom: the job's own length
    int m_busyLeft = 0;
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
// 127.0.0.1 until destroyed. Replies go back to the sender's address.
class FakeDspUdpPeer
{
public:
    explicit FakeDspUdpPeer(FakeDspCore &core);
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
