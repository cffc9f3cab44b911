// Serial connections: allowed ids, port selection and opening, the direct
// class, and the threaded class with its worker loop.

#include "CoreGui/laser/connection/connection_serial.h"

#include "app/core/debuglog.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSerialPort>
#include <QStringList>

#include <algorithm>
#include <cstdlib>

#include <unistd.h>

namespace {

constexpr int kWriteWaitMs = 15;
constexpr int kReadChunk = 1024;
constexpr int kLeaveDrainMs = 500;
constexpr int kDtrSteps = 20;
constexpr int kCloseSyncWaitMs = 2000;
constexpr qint64 kReleaseDrainMs = 1000;

// A port that refuses the open though its device file lets us read and
// write is held by another program: Qt's lock file or exclusive mode.
bool heldByAnotherProgram(const QSerialPort &port, const QString &path)
{
    return port.error() == QSerialPort::PermissionError && ::access(path.toLocal8Bit().constData(), R_OK | W_OK) == 0;
}

bool readIdField(const QString &text, uint32_t &value)
{
    bool ok = false;
    const qulonglong v = text.startsWith(QLatin1String("0x")) ? text.mid(2).toULongLong(&ok, 16)
                                                               : text.toULongLong(&ok, 10);
    if (!ok || v >= 65536)
        return false;
    value = uint32_t(v);
    return true;
}

// A refused setting on a pseudo-terminal (DTR, RTS, some baud rates) is not
// a failure of the port; its error is cleared, or every later cycle would
// report it as a read error.
void refused(QSerialPort &port, const char *what, bool &logged)
{
    if (!logged && debugLogFlag)
        qDebug().noquote() << "Serial setting refused:" << what << port.errorString();
    logged = true;
    port.clearError();
}

void clearTimeout(QSerialPort &port)
{
    if (port.error() == QSerialPort::TimeoutError)
        port.clearError();
}

QString errorName(QSerialPort::SerialPortError e)
{
    switch (e) {
    case QSerialPort::DeviceNotFoundError: return QStringLiteral("DeviceNotFoundError");
    case QSerialPort::PermissionError: return QStringLiteral("PermissionError");
    case QSerialPort::OpenError: return QStringLiteral("OpenError");
    case QSerialPort::WriteError: return QStringLiteral("WriteError");
    case QSerialPort::ReadError: return QStringLiteral("ReadError");
    case QSerialPort::ResourceError: return QStringLiteral("ResourceError");
    case QSerialPort::UnsupportedOperationError: return QStringLiteral("UnsupportedOperationError");
    case QSerialPort::TimeoutError: return QStringLiteral("TimeoutError");
    case QSerialPort::NotOpenError: return QStringLiteral("NotOpenError");
    default: return QStringLiteral("UnknownError");
    }
}

} // namespace

bool serialPortInfoMatches(const SerialPortRecord &port, uint32_t packedId)
{
    const uint32_t product = packedId & 0xFFFF;
    const uint32_t vendor = packedId >> 16;
    if (product != 0 && product != port.productId)
        return false;
    if (vendor != 0 && vendor != port.vendorId)
        return false;
    if (port.entered)
        return true;
    const QString &node = port.systemLocation;
    if (node.startsWith(QLatin1String("/dev/tty")) || node.startsWith(QLatin1String("/dev/rfcomm")))
        return true;
    return serialPortListerInjected() && node.startsWith(QLatin1String("/dev/pts/"));
}

// ---- Connection_Serial ----

void Connection_Serial::setAllowedDevices(const QString &text)
{
    allowedIds.clear();
    if (!text.contains(QLatin1Char(':'))) {
        portName = text;
        return;
    }
    for (const QString &item : text.split(QLatin1Char(','))) {
        const QStringList fields = item.split(QLatin1Char(':'));
        if (fields.size() != 2)
            continue;
        uint32_t product = 0, vendor = 0;
        if (!readIdField(fields[0], product) || !readIdField(fields[1], vendor))
            continue;
        allowedIds.append(product | vendor << 16);
    }
}

bool Connection_Serial::isDevicePresent()
{
    for (const SerialPortRecord &p : availablePorts(portName)) {
        if (serialPortInfoMatches(p, 0))
            return true;
    }
    return false;
}

QString Connection_Serial::lastPort() const
{
    QMutexLocker lock(&m_nameMutex);
    return m_lastPortName;
}

QString Connection_Serial::portInUse() const
{
    QMutexLocker lock(&m_nameMutex);
    return m_portInUse;
}

void Connection_Serial::logTrafficBytes(const char *prefix, const QByteArray &bytes) const
{
    if (!debugLogFlag || bytes.isEmpty())
        return;
    if (textBased)
        qDebug().noquote() << prefix << QString::fromLatin1(bytes);
    else
        logTraffic(prefix, bytes.constData(), int(bytes.size()));
}

void Connection_Serial::logStartRules() const
{
    if (!debugLogFlag)
        return;
    if (allowedIds.isEmpty())
        qDebug() << "Any ID allowed";
    for (uint32_t id : allowedIds)
        qDebug() << "Allowed VID:" << (id >> 16) << "PID:" << (id & 0xFFFF);
    if (!portName.isEmpty())
        qDebug().noquote() << "Looking for port:" << portName;
}

std::unique_ptr<QSerialPort> Connection_Serial::openFirstPort(SerialPortRecord &opened, bool worker,
                                                              const std::function<bool()> &stop)
{
    const int passes = std::max<int>(1, int(allowedIds.size()));
    QList<SerialPortRecord> ports = availablePorts(portName);
    const QString last = lastPort();
    if (!last.isEmpty()) {
        for (int k = 1; k < ports.size(); ++k) {
            if (ports[k].name == last) {
                ports.move(k, 0);
                break;
            }
        }
    }
    for (int p = 0; p < passes; ++p) {
        if (stop())
            return nullptr;
        const uint32_t wanted = allowedIds.isEmpty() ? 0 : allowedIds[p];
        for (const SerialPortRecord &info : ports) {
            if (stop())
                return nullptr;
            if (!serialPortInfoMatches(info, wanted))
                continue;
            // An automatic choice takes only a port behind a USB device: a
            // built-in UART is listed whether anything is wired to it or not.
            if (portName.isEmpty() && !info.hasVendorId)
                continue;
            if (debugLogFlag) {
                qDebug() << "-- candidate port PID" << info.productId << "VID" << info.vendorId;
                qDebug().noquote() << "    mfr: " << info.manufacturer;
                qDebug().noquote() << "    prod:" << info.description;
                qDebug().noquote() << "    name:" << info.name;
            }
            if (!portName.isEmpty()) {
                if (info.name != portName)
                    continue;
                if (debugLogFlag)
                    qDebug() << " - found matching port name";
            }
            if (debugLogFlag)
                qDebug().noquote() << "Found port: PID" << info.productId << "VID" << info.vendorId
                                   << "Manufacturer:" << info.manufacturer << "Product:"
                                   << info.description << "Name:" << info.name;
            auto port = std::make_unique<QSerialPort>();
            const QString path = info.systemLocation.isEmpty() ? info.name : info.systemLocation;
            port->setPortName(path);
            if (!port->open(QIODevice::ReadWrite)) {
                qDebug().noquote() << "Port open failed" << info.name << port->errorString();
                if (heldByAnotherProgram(*port, path)) {
                    QMutexLocker lock(&m_nameMutex);
                    m_portInUse = info.name;
                }
                if (worker && !portName.isEmpty() && info.name == portName)
                    portOpenFailed = true;
                continue;
            }
            // Applied on the open port, so a refused value is reported by the
            // call that refused it instead of failing the whole open.
            bool logged = false;
            if (!port->setBaudRate(baudRate))
                refused(*port, "baud rate", logged);
            const bool flowSet =
                port->setFlowControl(hardwareFlow ? QSerialPort::HardwareControl : QSerialPort::NoFlowControl);
            if (hardwareFlow && debugLogFlag)
                qDebug() << "HWFlow:" << flowSet;
            if (!flowSet)
                refused(*port, "flow control", logged);
            if (!port->setDataBits(QSerialPort::Data8) || !port->setParity(QSerialPort::NoParity) ||
                !port->setStopBits(QSerialPort::OneStop))
                refused(*port, "8N1", logged);
            qDebug().noquote() << "Port open succeeded" << info.name;
            {
                QMutexLocker lock(&m_nameMutex);
                m_lastPortName = info.name;
                m_portInUse.clear();
            }
            if (worker)
                portOpenFailed = false;
            opened = info;
            return port;
        }
    }
    return nullptr;
}

QByteArray Connection_Serial::keptGreeting(const QByteArray &stale, const QList<QByteArray> &starts)
{
    qsizetype first = -1;
    for (const QByteArray &start : starts) {
        if (start.isEmpty())
            continue;
        const qsizetype at = stale.indexOf(start);
        if (at >= 0 && (first < 0 || at < first))
            first = at;
    }
    return first < 0 ? QByteArray() : stale.mid(first);
}

bool Connection_Serial::preparePort(QSerialPort &port, const std::function<bool()> &stop, QByteArray &kept)
{
    bool logged = false;
    if (enableDtr) {
        if (!port.setDataTerminalReady(true))
            refused(port, "DTR", logged);
    } else {
        for (int i = 0; i < kDtrSteps && !stop(); ++i)
            QThread::msleep(kDtrSettleMs / kDtrSteps);
        if (stop())
            return false;
    }
    if (!hardwareFlow && !port.setRequestToSend(true))
        refused(port, "RTS", logged);
    port.waitForReadyRead(1);
    clearTimeout(port);
    const QByteArray stale = port.readAll();
    logTrafficBytes(" II:", stale);
    kept = keptGreeting(stale, greetingStarts);
    return true;
}

// ---- Connection_Serial_Sync ----

Connection_Serial_Sync::Connection_Serial_Sync() = default;

Connection_Serial_Sync::~Connection_Serial_Sync()
{
    close();
}

void Connection_Serial_Sync::start()
{
    if (m_port)
        return;
    m_isPortOpen = false;
    SerialPortRecord info;
    const auto never = [] { return false; };
    std::unique_ptr<QSerialPort> port = openFirstPort(info, false, never);
    if (!port)
        return;
    m_port = std::move(port);
    m_portInfo = std::make_unique<SerialPortRecord>(info);
    m_kept.clear();
    preparePort(*m_port, never, m_kept);
    m_isPortOpen = true;
}

bool Connection_Serial_Sync::open(int)
{
    start();
    return m_isPortOpen;
}

void Connection_Serial_Sync::close()
{
    if (m_port) {
        m_port->clearError();
        while (m_port->isOpen() &&
               (m_port->error() == QSerialPort::NoError || m_port->error() == QSerialPort::TimeoutError) &&
               m_port->bytesToWrite() > 0) {
            if (!m_port->waitForBytesWritten(kCloseSyncWaitMs))
                break;
        }
    }
    m_port.reset();
    m_portInfo.reset();
    m_isPortOpen = false;
    m_kept.clear();
}

void Connection_Serial_Sync::closeWhenFlushed()
{
    waitForBytesWritten(1000);
    close();
}

void Connection_Serial_Sync::resetDevice()
{
    closeAndDiscard();
    start();
}

int Connection_Serial_Sync::write(const char *data, int len)
{
    if (!m_port)
        return 0;
    int taken = 0;
    while (taken < len) {
        const qint64 n = m_port->write(data + taken, len - taken);
        if (n < 0)
            break;
        m_port->waitForBytesWritten(kWriteWaitMs);
        clearTimeout(*m_port);
        taken += int(n);
    }
    logTrafficBytes("O:", QByteArray(data, taken));
    return taken;
}

void Connection_Serial_Sync::flush()
{
    if (m_port)
        m_port->flush();
}

void Connection_Serial_Sync::waitForBytesWritten(int timeoutMs)
{
    if (!m_port)
        return;
    clearTimeout(*m_port);
    const int limit = std::abs(timeoutMs);
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < limit && m_port->isOpen() &&
           (m_port->error() == QSerialPort::NoError || m_port->error() == QSerialPort::TimeoutError) &&
           m_port->bytesToWrite() > 0) {
        m_port->waitForBytesWritten(int(std::min<qint64>(500, limit - timer.elapsed())));
    }
}

bool Connection_Serial_Sync::readFailed(const char *when)
{
    qWarning().noquote() << "Serial read error:" << errorName(m_port->error()) << m_port->errorString()
                         << when;
    return false;
}

bool Connection_Serial_Sync::takeKeptLine(QByteArray &line)
{
    if (m_kept.isEmpty())
        return false;
    const qsizetype nl = m_kept.indexOf('\n');
    const qsizetype n = nl < 0 ? m_kept.size() : nl + 1;
    line += m_kept.left(n);
    m_kept.remove(0, n);
    return nl >= 0;
}

bool Connection_Serial_Sync::read(QByteArray &buf)
{
    if (!m_port || !m_isPortOpen)
        return false;
    if (!m_kept.isEmpty()) {
        buf += m_kept;
        m_kept.clear();
        return true;
    }
    if (m_port->bytesAvailable() == 0 && !m_port->waitForReadyRead(1)) {
        clearTimeout(*m_port);
        if (m_port->error() == QSerialPort::NoError)
            return false;
    }
    clearTimeout(*m_port);
    if (m_port->error() != QSerialPort::NoError) {
        readFailed("");
        closeAndDiscard();
        return false;
    }
    const QByteArray bytes = m_port->readAll();
    if (m_port->error() != QSerialPort::NoError && m_port->error() != QSerialPort::TimeoutError)
        return readFailed("after the read");
    buf += bytes;
    logTrafficBytes("  I:", bytes);
    return !bytes.isEmpty();
}

bool Connection_Serial_Sync::readLine(QByteArray &line)
{
    if (!m_port || !m_isPortOpen)
        return false;
    const bool fromKept = !m_kept.isEmpty();
    if (takeKeptLine(line))
        return true;
    if (!fromKept && m_port->bytesAvailable() == 0) {
        m_port->waitForReadyRead(1);
        clearTimeout(*m_port);
        if (m_port->bytesAvailable() == 0)
            return false;
    }
    // The rest of a started line may wait for the next byte this long, so a
    // partial line cannot block the reading thread for good.
    char c = 0;
    while (m_port->isOpen()) {
        if (m_port->bytesAvailable() == 0 && !m_port->waitForReadyRead(kLineByteWaitMs)) {
            clearTimeout(*m_port);
            break;
        }
        if (m_port->read(&c, 1) != 1)
            break;
        line += c;
        if (c == '\n')
            break;
    }
    return m_port->isOpen();
}

bool Connection_Serial_Sync::readLine(QByteArray &line, int timeoutMs)
{
    if (!m_port || !m_isPortOpen)
        return false;
    line.clear();
    if (takeKeptLine(line))
        return true;
    QElapsedTimer timer;
    timer.start();
    char c = 0;
    while (m_port->isOpen() && timer.elapsed() < timeoutMs) {
        if (m_port->bytesAvailable() == 0 && !m_port->waitForReadyRead(1)) {
            clearTimeout(*m_port);
            continue;
        }
        if (m_port->read(&c, 1) != 1)
            continue;
        line += c;
        if (c == '\n')
            break;
    }
    return !line.isEmpty();
}

// ---- SerialThread ----

SerialThread::SerialThread(Connection_Serial_Async *c)
    : m_connection(c), m_received(&c->m_received), m_outgoing(&c->m_outgoing)
{
}

SerialThread::~SerialThread() = default;

bool SerialThread::openPort()
{
    if (m_port)
        return true;
    if (quit)
        return true;
    connected = false;
    SerialPortRecord info;
    const auto stop = [this] { return stopOpening(); };
    std::unique_ptr<QSerialPort> port = m_connection->openFirstPort(info, true, stop);
    if (!port) {
        openFailed = true;
        return connected;
    }
    m_blockSize = std::max(1, m_connection->blockSize);
    m_buffer.resize(size_t(std::max(m_blockSize, kReadChunk)));
    m_port = std::move(port);
    m_portInfo = std::make_unique<SerialPortRecord>(info);
    hasPort = true;
    // What was queued while the link was down was meant for a controller
    // that is gone.
    if (m_lostLink.exchange(false))
        m_outgoing->reset();
    QByteArray kept;
    if (quit || !m_connection->preparePort(*m_port, [this] { return bool(quit); }, kept)) {
        openFailed = true;
        return false;
    }
    // The greeting goes ahead of everything read from now on.
    for (int stored = 0; stored < kept.size() && !quit;) {
        stored += m_received->put(kept.constData() + stored, int(kept.size()) - stored);
        if (stored < kept.size())
            QThread::msleep(1);
    }
    connected = true;
    return true;
}

void SerialThread::releasePort(bool keepRunning)
{
    if (debugLogFlag)
        qDebug() << "Entering serial port disconnect";
    const bool wasConnected = connected;
    if (m_port) {
        if (debugLogFlag)
            qDebug() << "Serial non null";
        if (keepRunning) {
            // The reopen resets many controllers: nothing of the old text
            // may follow into the fresh one.
            m_port->clear(QSerialPort::Output);
        }
        clearTimeout(*m_port);
        // Bounded as a whole: close waits for the worker's leaving, this
        // drain included, however long a stuck port holds its bytes.
        QElapsedTimer waited;
        waited.start();
        while (m_port->isOpen() && m_port->error() == QSerialPort::NoError && m_port->bytesToWrite() > 0 &&
               waited.elapsed() < kReleaseDrainMs) {
            if (!m_port->waitForBytesWritten(int(kReleaseDrainMs - waited.elapsed())))
                break;
        }
    }
    m_port.reset();
    m_portInfo.reset();
    hasPort = false;
    connected = false;
    if (keepRunning) {
        m_outgoing->reset();
        if (wasConnected) {
            ++m_connection->m_linkLosses;
            m_lostLink = true;
        }
    }
    if (debugLogFlag)
        qDebug() << "Finishing serial port disconnect";
}

void SerialThread::writeStep(int pending, bool &wrote)
{
    const int n = m_outgoing->take(m_buffer.data(), std::min(m_blockSize, pending));
    if (n <= 0)
        return;
    const qint64 written = m_port->write(m_buffer.data(), n);
    m_port->waitForBytesWritten(kWriteWaitMs);
    wrote = true;
    clearTimeout(*m_port);
    if (written < 0) {
        qWarning() << " Serial port write error - no data sent";
        releasePort(true);
        return;
    }
    if (m_port->error() != QSerialPort::NoError) {
        qWarning().noquote() << " Serial write error:" << m_port->errorString();
        m_port->clearError();
        releasePort(true);
        return;
    }
    m_connection->logTrafficBytes("O:", QByteArray(m_buffer.data(), n));
}

void SerialThread::receiveStep()
{
    if (!m_port)
        return;
    if (m_port->bytesAvailable() == 0 && !m_port->waitForReadyRead(1)) {
        if (!m_portInfo) {
            releasePort(true);
            return;
        }
    }
    if (m_port->error() == QSerialPort::TimeoutError)
        m_port->clearError();
    if (m_port->error() == QSerialPort::ResourceError)
        return; // the next cycle drops the port
    if (m_port->error() != QSerialPort::NoError) {
        // A hung-up terminal reads as end of file, not as a lost resource;
        // its node is gone, as a removed adapter's is.
        if (m_portInfo && !m_portInfo->systemLocation.isEmpty() &&
            !QFileInfo::exists(m_portInfo->systemLocation)) {
            qWarning().noquote() << " Serial device became unavailable:" << m_port->errorString();
            m_port->clearError();
            releasePort(true);
            return;
        }
        qWarning().noquote() << "Serial read error:" << errorName(m_port->error()) << m_port->errorString();
        m_port->clearError();
        return;
    }
    const int room = std::min(m_received->freeSpace(), kReadChunk);
    if (room <= 0 || m_port->bytesAvailable() == 0)
        return;
    const qint64 n = m_port->read(m_buffer.data(), room);
    if (n <= 0)
        return;
    int stored = 0;
    while (stored < n && !quit) {
        stored += m_received->put(m_buffer.data() + stored, int(n) - stored);
        if (stored < n)
            QThread::msleep(1);
    }
    m_connection->logTrafficBytes("  I:", QByteArray(m_buffer.data(), int(n)));
}

void SerialThread::run()
{
    m_connection->logStartRules();
    while (!quit) {
        if (m_port && resetRequest) {
            bool logged = false;
            if (!m_port->setDataTerminalReady(true))
                refused(*m_port, "DTR", logged);
            QThread::msleep(Connection_Serial::kResetPulseMs);
            if (!m_port->setDataTerminalReady(false))
                refused(*m_port, "DTR", logged);
            releasePort(true);
            resetRequest = false;
            continue;
        }
        if (!m_port) {
            if (m_received->count() > 0)
                m_received->reset();
            if (!openPort() && !quit && !finishWhenDrained) {
                for (int waited = 0; waited < Connection_Serial::kSearchRetryMs && !quit; waited += 10)
                    QThread::msleep(10);
                continue;
            }
        }
        if (m_port && flushRequest) {
            m_port->flush();
            flushRequest = false;
        }
        bool wrote = false;
        int pending = 0;
        if (m_port && !quit) {
            if (m_port->error() == QSerialPort::ResourceError) {
                qWarning().noquote() << " Serial device became unavailable:" << m_port->errorString();
                m_port->clearError();
                releasePort(true);
                continue;
            }
            if (m_port->bytesToWrite() == 0) {
                pending = m_outgoing->count();
                if (pending == 0)
                    drainRequest = false;
            } else {
                wrote = true;
                if (m_port->waitForBytesWritten(1)) {
                    pending = m_outgoing->count();
                    if (pending == 0 && m_port->bytesToWrite() == 0)
                        drainRequest = false;
                }
                clearTimeout(*m_port);
            }
        }
        if (!m_port && finishWhenDrained)
            quit = true;
        if (pending >= 1 && m_port && !quit)
            writeStep(pending, wrote);
        if (m_port && finishWhenDrained) {
            if (m_port->bytesToWrite() == 0 && m_outgoing->count() == 0)
                quit = true;
            else if (m_port->bytesToWrite() > 0)
                m_port->waitForBytesWritten(10);
            clearTimeout(*m_port);
        }
        receiveStep();
        if (!wrote)
            QThread::msleep(1);
    }
    if (m_port && m_port->bytesToWrite() > 0)
        m_port->waitForBytesWritten(kLeaveDrainMs);
    releasePort(false);
}

// ---- Connection_Serial_Async ----

Connection_Serial_Async::Connection_Serial_Async() = default;

Connection_Serial_Async::~Connection_Serial_Async()
{
    close();
}

void Connection_Serial_Async::start()
{
    if (m_thread)
        return;
    m_thread = std::make_unique<SerialThread>(this);
    m_thread->start(QThread::HighPriority);
}

bool Connection_Serial_Async::open(int timeoutMs)
{
    return waitUntilOpen(timeoutMs, [this] { return m_thread && m_thread->openFailed; });
}

bool Connection_Serial_Async::isOpen()
{
    return m_thread && m_thread->connected;
}

void Connection_Serial_Async::stopWorker(bool drained)
{
    if (m_thread) {
        if (drained)
            m_thread->finishWhenDrained = true;
        else
            m_thread->quit = true;
        // The worker is never terminated: cancelled inside a call such as the
        // port's close it aborts the whole program. Past the wait a drain is
        // given up instead, and every wait of the worker's leaving is bounded.
        if (!m_thread->wait(closeWaitMs)) {
            qWarning() << "Serial worker still busy after" << closeWaitMs << "ms: giving up its drain";
            m_thread->quit = true;
            m_thread->wait();
        }
        m_thread.reset();
    }
    m_received.reset();
    m_outgoing.reset();
}

void Connection_Serial_Async::close()
{
    stopWorker(false);
}

void Connection_Serial_Async::closeAndDiscard()
{
    stopWorker(false);
}

void Connection_Serial_Async::closeWhenFlushed()
{
    stopWorker(true);
}

void Connection_Serial_Async::resetDevice()
{
    if (m_thread)
        m_thread->resetRequest = true;
}

int Connection_Serial_Async::write(const char *data, int len)
{
    return m_outgoing.put(data, len);
}

void Connection_Serial_Async::waitForWriteSpace(int bytes)
{
    if (m_outgoing.freeSpace() >= bytes)
        return;
    QElapsedTimer timer;
    timer.start();
    while (isOpen() && m_outgoing.freeSpace() < bytes && timer.elapsed() < kWriteSpaceWaitMs)
        QThread::msleep(3);
}

void Connection_Serial_Async::flush()
{
    // The port lives in the worker's thread: the worker acts on the request
    // in its next cycle.
    if (m_thread && m_thread->hasPort)
        m_thread->flushRequest = true;
    m_received.reset();
}

void Connection_Serial_Async::waitForBytesWritten(int timeoutMs)
{
    if (!m_thread)
        return;
    m_thread->drainRequest = true;
    const int limit = std::abs(timeoutMs);
    QElapsedTimer timer;
    timer.start();
    while (m_thread->drainRequest && isOpen() && timer.elapsed() < limit)
        QThread::msleep(2);
}

bool Connection_Serial_Async::read(QByteArray &buf)
{
    const int n = m_received.count();
    if (n <= 0)
        return false;
    const qsizetype old = buf.size();
    buf.resize(old + n);
    const int got = m_received.take(buf.data() + old, n);
    buf.resize(old + got);
    return got > 0;
}

bool Connection_Serial_Async::readLine(QByteArray &line)
{
    line.clear();
    const int n = m_received.count();
    if (n <= 0)
        return false;
    line.resize(n);
    line.resize(m_received.takeLine(line.data(), n));
    return !line.isEmpty();
}

bool Connection_Serial_Async::readLine(QByteArray &line, int timeoutMs)
{
    line.clear();
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < timeoutMs) {
        if (m_received.count() > 0 && readLine(line))
            return true;
        QThread::msleep(1);
    }
    return !line.isEmpty();
}
