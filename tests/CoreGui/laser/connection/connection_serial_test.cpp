// Serial connections over pseudo-terminals and injected port lists: allowed
// ids, the port search order, both classes' traffic, the worker's blocks,
// retries and drop on removal, and the flavours' serial set-up.

#include "CoreGui/laser/connection/connection_serial.h"
#include "CoreGui/laser/connection/connectiontype.h"
#include "CoreGui/laser/gcode/protocol_gcode_custom.h"
#include "CoreGui/laser/gcode/protocol_gcode_flavours.h"
#include "app/core/debuglog.h"
#include "fakes/fakegrbl.h"
#include "tests/CoreGui/laser/connection/connectionlogcapture.h"
#include "model/document/laserdevice.h"
#include "support/waitfor.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QMutex>
#include <QMutexLocker>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QThread>

#include <fcntl.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <thread>

namespace {

bool waitFor(const std::function<bool()> &pred, int ms = kHangMs)
{
    return pollUntil(pred, ms);
}

struct ListerReset
{
    ~ListerReset() { setSerialPortLister({}); }
};

// The port search sees this one port only.
void listOnly(const SerialPortRecord &r)
{
    setSerialPortLister([r] { return QList<SerialPortRecord>{r}; });
}

SerialPortRecord missingPort(const QString &name, quint16 vid, quint16 pid)
{
    SerialPortRecord r;
    r.name = name;
    r.systemLocation = QStringLiteral("/dev/ttyVT_missing_") + name;
    r.vendorId = vid;
    r.productId = pid;
    r.hasVendorId = r.hasProductId = true;
    return r;
}

// Reads from the pty master until pred holds for what arrived (bounded).
QByteArray readMaster(int fd, const std::function<bool(const QByteArray &)> &pred, int ms = kHangMs)
{
    QByteArray got;
    QElapsedTimer t;
    t.start();
    char buf[4096];
    while (!pred(got) && t.elapsed() < ms) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n > 0)
            got.append(buf, int(n));
        else
            QThread::msleep(2);
    }
    return got;
}

// Queues bytes until the terminal's own buffer and the outgoing ring are
// full. Nobody reads the master: the bytes stay, and no drain ever ends.
void fillUnread(Connection_Serial_Async &c)
{
    const QByteArray lots(8192, 'y');
    for (int i = 0; i < 100 && c.write(lots.constData(), int(lots.size())) > 0; ++i)
        QThread::msleep(20);
}

} // namespace

TEST(SerialConnection, AllowedIdText)
{
    const struct
    {
        const char *text;
        QList<uint32_t> ids;
        const char *port;
    } cases[] = {
        {"0x6001:0x0403", {0x6001u | 0x0403u << 16}, ""},
        {"24577:1027", {24577u | 1027u << 16}, ""},
        {"COM7", {}, "COM7"},
        {"1:2:3", {}, ""},
        {"70000:1", {}, ""},
        {"65535:1,x:1,,22336:1155", {65535u | 1u << 16, 22336u | 1155u << 16}, ""},
    };
    for (const auto &c : cases) {
        Connection_Serial_Sync s;
        s.setAllowedDevices(QString::fromLatin1(c.text));
        EXPECT_EQ(s.allowedIds, c.ids) << c.text;
        EXPECT_EQ(s.portName, QString::fromLatin1(c.port)) << c.text;
    }
}

TEST(SerialConnection, FactoryAndDefaults)
{
    std::unique_ptr<Connection> threaded(createConnection(0, true));
    std::unique_ptr<Connection> direct(createConnection(0, false));
    ASSERT_TRUE(dynamic_cast<Connection_Serial_Async *>(threaded.get()));
    ASSERT_TRUE(dynamic_cast<Connection_Serial_Sync *>(direct.get()));
    auto *s = static_cast<Connection_Serial *>(direct.get());
    EXPECT_EQ(s->connectionType(), 0);
    EXPECT_EQ(s->baudRate, 115200);
    EXPECT_EQ(s->blockSize, 3968);
    EXPECT_FALSE(s->enableDtr || s->hardwareFlow || s->textBased);
}

TEST(SerialConnection, MatchingNeedsASerialDeviceNode)
{
    ListerReset reset;
    SerialPortRecord usb = missingPort(QStringLiteral("ttyUSB0"), 0x0403, 0x6001);
    usb.systemLocation = QStringLiteral("/dev/ttyUSB0");
    EXPECT_TRUE(serialPortInfoMatches(usb, 0));
    EXPECT_TRUE(serialPortInfoMatches(usb, 0x6001u | 0x0403u << 16));
    EXPECT_TRUE(serialPortInfoMatches(usb, 0x6001u)); // any vendor
    EXPECT_FALSE(serialPortInfoMatches(usb, 0x6002u | 0x0403u << 16));
    EXPECT_FALSE(serialPortInfoMatches(usb, 0x6001u | 0x0404u << 16));

    // A pseudo-terminal of the test's own, never a fixed node another
    // program may hold.
    PtyPair pty;
    ASSERT_TRUE(pty.isOpen());
    const SerialPortRecord pts = pty.record(0x0403, 0x6001);
    EXPECT_FALSE(serialPortInfoMatches(pts, 0)); // only from an injected list

    // A file that is no device node is never opened, even when listed.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("ttyFAKE"));
    ASSERT_TRUE(QFile(file).open(QIODevice::WriteOnly));
    SerialPortRecord plain = usb;
    plain.systemLocation = file;
    setSerialPortLister([&] { return QList<SerialPortRecord>{plain, pts}; });
    EXPECT_TRUE(serialPortInfoMatches(pts, 0));
    EXPECT_FALSE(serialPortInfoMatches(plain, 0));
    LogCapture log;
    Connection_Serial_Sync s;
    s.enableDtr = true; // no settle wait
    EXPECT_TRUE(s.open(0));
    EXPECT_EQ(s.lastPort(), pts.name);
    EXPECT_FALSE(log.withPrefix(QStringLiteral("    name: ")).contains(QStringLiteral("ttyUSB0")));
    s.close();
}

// With no port named (the port box's "(Auto)") only a port behind a USB
// device is opened: a built-in UART is listed whether or not anything is
// wired to it. Named, it opens like any other.
TEST(SerialConnection, TheAutomaticChoiceTakesOnlyAPortBehindAUsbDevice)
{
    ListerReset reset;
    PtyPair uartPair, usbPair;
    ASSERT_TRUE(uartPair.isOpen() && usbPair.isOpen());
    SerialPortRecord uart = uartPair.record(0, 0, QStringLiteral("ttyS0"));
    uart.hasVendorId = uart.hasProductId = false;
    uart.manufacturer.clear();
    uart.description.clear();
    QList<SerialPortRecord> listed{uart};
    setSerialPortLister([&] { return listed; });
    {
        LogCapture log;
        Connection_Serial_Sync s;
        s.enableDtr = true; // no settle wait
        EXPECT_FALSE(s.open(0));
        EXPECT_FALSE(log.has(QStringLiteral("Port open succeeded")));
        EXPECT_TRUE(s.lastPort().isEmpty());
    }
    // Listed first, the UART still gives way to the USB adapter after it.
    listed.append(usbPair.record());
    for (bool threaded : {false, true}) {
        SCOPED_TRACE(threaded ? "threaded" : "direct");
        std::unique_ptr<Connection> c(createConnection(0, threaded));
        auto *serial = static_cast<Connection_Serial *>(c.get());
        serial->enableDtr = true;
        ASSERT_TRUE(c->open(kHangMs));
        EXPECT_EQ(serial->lastPort(), usbPair.record().name);
        c->close();
    }
    Connection_Serial_Sync named;
    named.enableDtr = true;
    named.portName = uart.name;
    ASSERT_TRUE(named.open(0));
    EXPECT_EQ(named.lastPort(), uart.name);
    named.close();
}

TEST(SerialConnection, SearchOrderPerIdAndLastPortFirst)
{
    ListerReset reset;
    const uint32_t first = 0x1111u | 0x2222u << 16, second = 0x3333u | 0x4444u << 16;
    QList<SerialPortRecord> ports{missingPort("a", 0x4444, 0x3333), missingPort("b", 0x2222, 0x1111),
                                  missingPort("c", 0x4444, 0x3333)};
    setSerialPortLister([&] { return ports; });
    {
        LogCapture log;
        Connection_Serial_Sync s;
        s.allowedIds = {first, second};
        EXPECT_FALSE(s.open(0));
        EXPECT_EQ(log.withPrefix(QStringLiteral("    name: ")), (QStringList{"b", "a", "c"}));
    }
    // The last-used port, third in the list, is tried first.
    PtyPair pty;
    ASSERT_TRUE(pty.isOpen());
    ports[2] = pty.record(0x4444, 0x3333, QStringLiteral("c"));
    Connection_Serial_Sync s;
    ASSERT_TRUE(s.open(0));
    EXPECT_EQ(s.lastPort(), QStringLiteral("c"));
    s.close();
    ports[2] = missingPort("c", 0x4444, 0x3333);
    LogCapture log;
    EXPECT_FALSE(s.open(0));
    EXPECT_EQ(log.withPrefix(QStringLiteral("    name: ")), (QStringList{"c", "a", "b"}));
    // A configured port name lets only that port qualify.
    s.portName = QStringLiteral("a");
    LogCapture named;
    EXPECT_FALSE(s.open(0));
    EXPECT_EQ(named.withPrefix(QStringLiteral("Found port: ")).size(), 1);
}

TEST(SerialConnection, BothClassesWriteAndReadLines)
{
    ListerReset reset;
    PtyPair pty;
    ASSERT_TRUE(pty.isOpen());
    listOnly(pty.record());
    for (bool threaded : {false, true}) {
        std::unique_ptr<Connection> c(createConnection(0, threaded));
        static_cast<Connection_Serial *>(c.get())->enableDtr = true; // no settle wait
        ASSERT_TRUE(c->open(kHangMs)) << threaded;
        EXPECT_EQ(c->write("G0 X1\n", 6), 6);
        const QByteArray out = readMaster(pty.master(), [](const QByteArray &b) { return b.endsWith('\n'); });
        EXPECT_EQ(out, QByteArray("G0 X1\n")) << threaded;
        ASSERT_EQ(::write(pty.master(), "ok\r\nerr", 7), 7);
        QByteArray line;
        ASSERT_TRUE(waitFor([&] { return c->readLine(line); })) << threaded;
        EXPECT_EQ(line, QByteArray("ok\r\n"));
        // A line without its end: the timed read gives what came, the
        // untimed direct read stops waiting for the rest.
        if (threaded) {
            EXPECT_FALSE(static_cast<Connection_Serial_Async *>(c.get())->readLine(line, 100));
        } else {
            QElapsedTimer t;
            t.start();
            QByteArray part;
            static_cast<Connection_Serial_Sync *>(c.get())->readLine(part);
            EXPECT_EQ(part, QByteArray("err"));
            EXPECT_LT(t.elapsed(), 4000);
        }
        ASSERT_EQ(::write(pty.master(), "or:1\n", 5), 5);
        QByteArray rest;
        ASSERT_TRUE(waitFor([&] {
            c->read(rest);
            return rest.endsWith('\n');
        }));
        EXPECT_TRUE(rest.endsWith("or:1\n"));
        c->close();
        EXPECT_FALSE(c->isOpen());
    }
}

// The port the user typed as a link to a pseudo-terminal opens through the
// system's own list (no injected one), and a greeting sent while the port
// settles reaches the reader without the noise before it.
TEST(SerialConnection, AnEnteredLinkOpensAndKeepsTheGreetingOfTheSettle)
{
    ListerReset reset;
    PtyPair pty;
    ASSERT_TRUE(pty.isOpen());
    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("ttyBridge"));
    ASSERT_TRUE(QFile::link(pty.slavePath(), link));
    for (bool threaded : {false, true}) {
        std::unique_ptr<Connection> c(createConnection(0, threaded));
        auto *serial = static_cast<Connection_Serial *>(c.get());
        serial->setAllowedDevices(link);
        serial->greetingStarts = {QByteArrayLiteral("Grbl ")};
        ASSERT_FALSE(serial->enableDtr); // the full settle wait
        // The greeting comes while the port settles, after some noise.
        std::thread greeter([&] {
            QThread::msleep(300);
            const QByteArray sent = "\xf0\x80junk\r\nGrbl 1.1h ['$' for help]\r\nok\r\n";
            EXPECT_EQ(::write(pty.master(), sent.constData(), size_t(sent.size())), sent.size());
        });
        const bool opened = c->open(kHangMs);
        greeter.join();
        ASSERT_TRUE(opened) << threaded;
        EXPECT_TRUE(c->isDevicePresent());
        QByteArray line;
        ASSERT_TRUE(waitFor([&] { return c->readLine(line); })) << threaded;
        EXPECT_EQ(line, QByteArray("Grbl 1.1h ['$' for help]\r\n")) << threaded;
        line.clear();
        ASSERT_TRUE(waitFor([&] { return c->readLine(line); })) << threaded;
        EXPECT_EQ(line, QByteArray("ok\r\n"));
        EXPECT_EQ(c->write("$I\n", 3), 3);
        EXPECT_EQ(readMaster(pty.master(), [](const QByteArray &b) { return b.endsWith('\n'); }),
                  QByteArray("$I\n"));
        c->close();
    }
}

TEST(SerialConnection, WorkerWritesBlocksOfAtMostTheBlockSize)
{
    ListerReset reset;
    PtyPair pty;
    ASSERT_TRUE(pty.isOpen());
    listOnly(pty.record());
    Connection_Serial_Async c;
    c.enableDtr = true;
    c.textBased = true;
    ASSERT_TRUE(c.open(kHangMs));
    LogCapture log;
    const QByteArray job(8000, 'x');
    int taken = 0;
    while (taken < job.size()) {
        c.waitForWriteSpace(int(job.size()) - taken);
        taken += c.write(job.constData() + taken, int(job.size()) - taken);
    }
    const QByteArray got = readMaster(pty.master(), [&](const QByteArray &b) { return b.size() >= job.size(); });
    EXPECT_EQ(got, job);
    // The worker logs a block once it is written: the last line may come
    // after its bytes have reached the master.
    const auto logged = [&] {
        int total = 0;
        for (const QString &b : log.withPrefix(QStringLiteral("O: ")))
            total += int(b.size());
        return total;
    };
    EXPECT_TRUE(waitFor([&] { return logged() >= int(job.size()); })) << logged();
    const QStringList blocks = log.withPrefix(QStringLiteral("O: "));
    ASSERT_FALSE(blocks.isEmpty());
    for (const QString &b : blocks)
        EXPECT_LE(b.size(), 3968);
    EXPECT_EQ(logged(), 8000);
    EXPECT_EQ(blocks.first().size(), 3968);
}

TEST(SerialConnection, DrainWaitTakesTheTimeOutsMagnitude)
{
    ListerReset reset;
    PtyPair pty;
    ASSERT_TRUE(pty.isOpen());
    listOnly(pty.record());
    Connection_Serial_Async c;
    c.enableDtr = true;
    ASSERT_TRUE(c.open(kHangMs));
    fillUnread(c);
    for (int timeout : {300, -300}) {
        QElapsedTimer t;
        t.start();
        c.waitForBytesWritten(timeout);
        EXPECT_GE(t.elapsed(), 290) << timeout;
        EXPECT_LT(t.elapsed(), 3000) << timeout;
    }
}

// A close that outlasts its wait gives up the drain and lets the worker let
// go of the port by itself: a worker terminated inside the port's close
// aborts the whole program.
TEST(SerialConnection, ClosingOnAStuckPortLetsTheWorkerFinish)
{
    ListerReset reset;
    struct WaitReset
    {
        ~WaitReset() { Connection_Serial_Async::closeWaitMs = Connection_Serial::kCloseWaitMs; }
    } waitReset;
    Connection_Serial_Async::closeWaitMs = 50;
    for (bool flushed : {false, true}) {
        PtyPair pty;
        ASSERT_TRUE(pty.isOpen());
        listOnly(pty.record());
        Connection_Serial_Async c;
        c.enableDtr = true;
        ASSERT_TRUE(c.open(kHangMs)) << flushed;
        fillUnread(c);
        LogCapture log;
        if (flushed)
            c.closeWhenFlushed();
        else
            c.close();
        EXPECT_FALSE(c.isOpen()) << flushed;
        EXPECT_TRUE(log.has(QStringLiteral("Serial worker still busy after 50 ms"))) << flushed;
        EXPECT_TRUE(log.has(QStringLiteral("Finishing serial port disconnect"))) << flushed;
    }
}

TEST(SerialConnection, WorkerKeepsSearchingAndReopensAfterRemoval)
{
    ListerReset reset;
    std::atomic<int> listings{0};
    auto pty = std::make_unique<PtyPair>();
    ASSERT_TRUE(pty->isOpen());
    QMutex m;
    QList<SerialPortRecord> ports;
    setSerialPortLister([&] {
        ++listings;
        QMutexLocker lock(&m);
        return ports;
    });
    Connection_Serial_Async c;
    c.enableDtr = true;
    EXPECT_FALSE(c.open(1200)); // stops waiting once a search failed
    QThread::msleep(1000);
    const int searches = listings;
    EXPECT_GE(searches, 2); // one about every 250 ms
    EXPECT_LE(searches, 12);
    {
        QMutexLocker lock(&m);
        ports = {pty->record()};
    }
    ASSERT_TRUE(waitFor([&] { return c.isOpen(); }));
    EXPECT_EQ(c.linkLossCount(), 0);

    // Bytes queued when the terminal goes away must not reach the next one.
    // A removed port leaves the listing first: its terminal number is free
    // for another pair, which the search would otherwise open at once.
    {
        QMutexLocker lock(&m);
        ports.clear();
    }
    pty->closeMaster();
    ASSERT_TRUE(waitFor([&] { return !c.isOpen(); }));
    EXPECT_EQ(c.linkLossCount(), 1);
    const QByteArray stale(6000, 's');
    c.write(stale.constData(), int(stale.size()));
    auto fresh = std::make_unique<PtyPair>();
    ASSERT_TRUE(fresh->isOpen());
    {
        QMutexLocker lock(&m);
        ports = {fresh->record()};
    }
    ASSERT_TRUE(waitFor([&] { return c.isOpen(); }));
    c.write("G0\n", 3);
    const QByteArray got =
        readMaster(fresh->master(), [](const QByteArray &b) { return b.endsWith("G0\n"); });
    EXPECT_EQ(got, QByteArray("G0\n"));
}

TEST(SerialConnection, FlavoursSetUpTheirSerialPort)
{
    ListerReset reset;
    setSerialPortLister([] { return QList<SerialPortRecord>{}; });
    const uint32_t gerbil = 22336u | 1155u << 16, smoothie = 24597u | 7504u << 16;
    struct Case
    {
        std::function<Protocol_GCode_Base *()> make;
        int baud;
        bool dtr, flow, text;
        QList<uint32_t> ids;
    };
    const Case cases[] = {
        {[] { return new Protocol_GRBL; }, 57600, true, false, true, {}},
        {[] { return new Protocol_Gerbil_STM; }, 230400, true, true, true, {gerbil}},
        {[] { return new Protocol_Smoothie; }, 115200, true, true, true, {smoothie}},
        {[] { return new Protocol_Marlin; }, 57600, true, false, true, {}},
        {[] { return new Protocol_CanCam; }, 57600, false, false, true, {}},
    };
    for (const Case &k : cases) {
        LaserDevice device;
        device.settings[QStringLiteral("BaudRate")] = 57600;
        device.settings[QStringLiteral("EnableDTR")] = true;
        std::unique_ptr<Protocol_GCode_Base> p(k.make());
        p->setDevice(&device);
        Connection_Serial_Sync c;
        p->setConnection(&c);
        EXPECT_EQ(c.baudRate, k.baud) << p->name().toStdString();
        EXPECT_EQ(c.enableDtr, k.dtr) << p->name().toStdString();
        EXPECT_EQ(c.hardwareFlow, k.flow) << p->name().toStdString();
        EXPECT_EQ(c.textBased, k.text) << p->name().toStdString();
        EXPECT_EQ(c.allowedIds, k.ids) << p->name().toStdString();
        EXPECT_EQ(p->connection, &c);
    }
    // Gerbil keeps ids the connection already has.
    Protocol_Gerbil_STM gerbilProtocol;
    Connection_Serial_Sync withIds;
    withIds.setAllowedDevices(QStringLiteral("1:2"));
    gerbilProtocol.setConnection(&withIds);
    EXPECT_EQ(withIds.allowedIds, QList<uint32_t>{1u | 2u << 16});

    // The custom flavour reads its keys, the port text included.
    LaserDevice device;
    device.settings[QStringLiteral("BaudRate")] = 9600;
    device.settings[QStringLiteral("IsTextBased")] = true;
    device.settings[QStringLiteral("UseHardwareFlow")] = true;
    device.settings[QStringLiteral("TargetPort")] = QStringLiteral("24577:1027");
    device.settings[QStringLiteral("TargetBufferSize")] = 200;
    Protocol_GCode_Custom custom;
    custom.setDevice(&device);
    Connection_Serial_Sync c;
    custom.setConnection(&c);
    if (custom.allowsCommunication()) {
        EXPECT_EQ(c.baudRate, 9600);
        EXPECT_TRUE(c.textBased);
        EXPECT_TRUE(c.hardwareFlow);
        EXPECT_EQ(c.allowedIds, QList<uint32_t>{24577u | 1027u << 16});
        EXPECT_EQ(custom.targetBufferSize, 200);
    } else {
        EXPECT_EQ(c.baudRate, 115200); // only stored
    }
}

TEST(SerialConnection, PortFailureIsReportedOncePerFailure)
{
    ListerReset reset;
    setSerialPortLister([] { return QList<SerialPortRecord>{missingPort("ttyS9", 1, 2)}; });
    struct Messages : ProtocolMsgCallback
    {
        void postMessage(const QString &text, int) override
        {
            QMutexLocker lock(&mutex);
            texts << text;
        }
        int count(const QString &text)
        {
            QMutexLocker lock(&mutex);
            return int(texts.count(text));
        }
        QMutex mutex;
        QStringList texts;
    } messages;
    LaserDevice device;
    device.homeOnStartup = false;
    Connection_Serial_Async c;
    c.setAllowedDevices(QStringLiteral("ttyS9"));
    {
        Protocol_GRBL grbl;
        grbl.msgCallback = &messages;
        grbl.setDevice(&device);
        grbl.setConnection(&c);
        ASSERT_TRUE(grbl.init());
        const QString text = QStringLiteral("Port failed to open - already in use?");
        ASSERT_TRUE(waitFor([&] { return messages.count(text) == 1; }));
        QThread::msleep(800); // the worker retries meanwhile
        EXPECT_TRUE(c.portOpenFailed);
        EXPECT_EQ(messages.count(text), 1);
    }
    c.close();
}

// A second program that holds a terminal the way serial programs do: a
// UUCP lock file ("LCK..pts_3" in the first lock folder that is open to us)
// naming the process, here a "sleep", in QLockFile's layout. Both go at the
// end of the scope.
class PortHolder
{
public:
    explicit PortHolder(const QString &device)
    {
        m_process.start(QStringLiteral("sleep"), {QStringLiteral("60")});
        if (!m_process.waitForStarted())
            return;
        QString name = device.startsWith(QLatin1String("/dev/")) ? device.mid(5) : device;
        name.replace(QLatin1Char('/'), QLatin1Char('_'));
        for (const char *folder : {"/var/lock", "/etc/locks", "/var/spool/locks", "/var/spool/uucp", "/tmp"}) {
            const QFileInfo info(QString::fromLatin1(folder));
            if (!info.isReadable() || !info.isWritable())
                continue;
            const QString path = info.filePath() + QStringLiteral("/LCK..") + name;
            if (QFile::exists(path))
                return; // someone else's: left alone
            QFile f(path);
            if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly))
                return;
            m_lock = path;
            f.write(QByteArray::number(m_process.processId()) + "\nsleep\n"
                    + QSysInfo::machineHostName().toUtf8() + "\n");
            return;
        }
    }
    ~PortHolder() { release(); }
    bool holds() const { return !m_lock.isEmpty(); }
    void release()
    {
        if (!m_lock.isEmpty())
            QFile::remove(m_lock);
        m_lock.clear();
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

private:
    QProcess m_process;
    QString m_lock;
};

// A port another program holds fails to open with the same words every
// retry: the status line is told once that it is in use, the retries go on,
// and the port is taken as soon as the other program lets it go. The same
// for the configured port and for one the search picked by itself.
TEST(SerialConnection, APortAnotherProgramHoldsIsToldOnceAndTakenWhenFreed)
{
    for (const bool configured : {true, false}) {
        SCOPED_TRACE(configured ? "the configured port" : "an automatic choice");
        ListerReset reset;
        FakeGrblPty fake;
        ASSERT_TRUE(fake.isOpen());
        const SerialPortRecord record = fake.record();
        listOnly(record);
        PortHolder holder(record.systemLocation);
        ASSERT_TRUE(holder.holds());
        struct Messages : ProtocolMsgCallback
        {
            void postMessage(const QString &text, int kind) override
            {
                QMutexLocker lock(&mutex);
                texts << QPair<QString, int>(text, kind);
            }
            int count(const QString &text, int kind)
            {
                QMutexLocker lock(&mutex);
                return int(texts.count(QPair<QString, int>(text, kind)));
            }
            QMutex mutex;
            QList<QPair<QString, int>> texts;
        } messages;
        LaserDevice device;
        device.homeOnStartup = false;
        Connection_Serial_Async c;
        if (configured)
            c.setAllowedDevices(record.name);
        {
            Protocol_GRBL grbl;
            grbl.msgCallback = &messages;
            grbl.setDevice(&device);
            grbl.setConnection(&c);
            ASSERT_TRUE(grbl.init());
            const QString told =
                QStringLiteral("The port %1 is in use by another program: waiting for it to be free.").arg(record.name);
            ASSERT_TRUE(waitFor([&] { return messages.count(told, -1) == 1; }));
            QThread::msleep(800); // the worker retries every 250 ms meanwhile
            EXPECT_EQ(messages.count(told, -1), 1);
            EXPECT_EQ(c.portInUse(), record.name);
            EXPECT_FALSE(c.isOpen());
            holder.release();
            ASSERT_TRUE(waitFor([&] { return grbl.isConnected(); }));
            EXPECT_TRUE(c.portInUse().isEmpty());
            EXPECT_EQ(messages.count(told, -1), 1);
        }
        c.close();
    }
}

// The window closes and deletes its connection before the protocol's
// deferred delete runs: a device with no port keeps the stream thread polling
// it, so the thread must have ended by then.
TEST(SerialConnection, ReleasingAPortlessPairStopsTheStreamBeforeTheConnectionGoes)
{
    ListerReset reset;
    setSerialPortLister([] { return QList<SerialPortRecord>{}; });
    struct Messages : ProtocolMsgCallback
    {
        void postMessage(const QString &text, int) override
        {
            QMutexLocker lock(&mutex);
            texts << text;
        }
        bool has(const QString &text)
        {
            QMutexLocker lock(&mutex);
            return texts.contains(text);
        }
        QMutex mutex;
        QStringList texts;
    } messages;
    LaserDevice device;
    device.homeOnStartup = false;
    auto grbl = std::make_unique<Protocol_GRBL>();
    grbl->msgCallback = &messages;
    grbl->setDevice(&device);
    auto *connection = new Connection_Serial_Async;
    Protocol *protocol = grbl.get();
    protocol->setConnection(connection);
    ASSERT_TRUE(protocol->init());
    ASSERT_TRUE(waitFor([&] { return messages.has(QStringLiteral("Waiting for connection...")); }));
    QThread::msleep(100); // the thread polls the closed port meanwhile
    EXPECT_FALSE(connection->isOpen());

    protocol->stopThreads();
    EXPECT_EQ(grbl->streamThread, nullptr);
    connection->close();
    delete connection;
    QThread::msleep(100); // a thread left running would read the freed connection now
    grbl.reset();
}

TEST(SerialConnection, ResetPulsesAndReopensAsALoss)
{
    ListerReset reset;
    PtyPair pty;
    ASSERT_TRUE(pty.isOpen());
    listOnly(pty.record());
    Connection_Serial_Async c;
    c.enableDtr = true; // refused on a terminal: logged, cleared, and the open goes on
    ASSERT_TRUE(c.open(kHangMs));
    c.resetDevice();
    ASSERT_TRUE(waitFor([&] { return c.linkLossCount() == 1; }));
    ASSERT_TRUE(waitFor([&] { return c.isOpen(); }));
    c.write("$X\n", 3);
    const QByteArray got = readMaster(pty.master(), [](const QByteArray &b) { return b.endsWith("$X\n"); });
    EXPECT_EQ(got, QByteArray("$X\n"));
}
