// The loopback HTTP server of the tests: a QTcpServer on 127.0.0.1 living on
// a thread of its own, so a client blocking the test's thread is still served.

#include "fakes/http/fakehttpserver.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <chrono>
#include <memory>

// Serves HTTP from a worker thread while the test's thread drives and inspects it. The core object
// lives on the worker: it accepts sockets, gathers bytes until a request is whole, and asks the
// owning FakeHttpServer for the answer. The owner records the request and picks silence, the
// handler's answer or a default one, which the core writes at once or in timed pieces. The request
// list, handler and silent flag are shared by both threads under m_lock. Setup and teardown of the
// core run on the worker while the caller blocks.
class FakeHttpServerCore : public QObject
{
public:
    explicit FakeHttpServerCore(FakeHttpServer *owner) : m_owner(owner) {}

    // Returns the bound port, or 0 on failure. A port of 0 asks the system for a free one, so the
    // result comes from the server and not from the argument. Must run on the core's thread, since
    // the server made here belongs to the thread that creates it.
    quint16 listen(const QHostAddress &address, quint16 port, const FakeHttpTls *tls)
    {
        if (tls) {
            if (!QSslSocket::supportsSsl())
                return 0;
            QSslConfiguration conf = QSslConfiguration::defaultConfiguration();
            conf.setLocalCertificate(QSslCertificate(tls->certificatePem, QSsl::Pem));
            conf.setPrivateKey(QSslKey(tls->keyPem, QSsl::Rsa, QSsl::Pem));
            auto *server = new QSslServer(this);
            server->setSslConfiguration(conf);
            m_server = server;
        } else {
            m_server = new QTcpServer(this);
        }
        if (!m_server->listen(address, port))
            return 0;
        // A TLS server files its socket only once the handshake is done,
        // after newConnection; the later signal picks those up.
        auto take = [this] {
            // Drains whatever is ready. Both signals may fire for one connection, and the second
            // run then finds nothing.
            while (QTcpSocket *s = m_server->nextPendingConnection()) {
                s->setParent(this);
                // Owned by the connection below, so it goes with the socket or
                // with this server, whichever goes first.
                auto buffer = std::make_shared<QByteArray>();
                // A request may arrive in several pieces, so the bytes pile up in the buffer and
                // serve() tries again after each.
                connect(s, &QTcpSocket::readyRead, this, [this, s, buffer] {
                    *buffer += s->readAll();
                    serve(s, *buffer);
                });
                connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        };
        connect(m_server, &QTcpServer::newConnection, this, take);
        connect(m_server, &QTcpServer::pendingConnectionAvailable, this, take);
        return m_server->serverPort();
    }

private:
    void serve(QTcpSocket *s, QByteArray &buffer)
    {
        for (;;) {
            const int end = buffer.indexOf("\r\n\r\n");
            // The headers are not complete; the bytes stay in the buffer for the next readyRead.
            if (end < 0)
                return;
            FakeHttpRequest r;
            r.atMs = FakeHttpServer::nowMs();
            const QList<QByteArray> lines = buffer.left(end).split('\n');
            // Splitting at the line feed leaves the carriage return, which trimmed() removes.
            // value() gives empty fields for a malformed first line instead of reading out of
            // range.
            const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
            r.method = first.value(0);
            QByteArray target = first.value(1);
            const int q = target.indexOf('?');
            if (q >= 0) {
                r.query = target.mid(q + 1);
                target = target.left(q);
            }
            // "/a/b?x=1" becomes path "a/b" and query "x=1".
            r.path = target.startsWith('/') ? target.mid(1) : target;
            for (int i = 1; i < lines.size(); ++i) {
                const int colon = lines[i].indexOf(':');
                if (colon > 0)
                    r.headers.insert(lines[i].left(colon).trimmed().toLower(),
                                     lines[i].mid(colon + 1).trimmed());
            }
            // A missing or unreadable length counts as 0. With the blank line at offset 100 and a
            // length of 20, the request is whole at 124 bytes.
            const int length = r.headers.value("content-length", "0").toInt();
            if (buffer.size() < end + 4 + length)
                return;
            r.body = buffer.mid(end + 4, length);
            buffer.remove(0, end + 4 + length);
            const FakeHttpResponse a = m_owner->answer(r);
            // The socket stays open with no reply, so the client runs into its own timeout.
            if (a.silent)
                return;
            if (a.closeWithoutAnswer) {
                s->disconnectFromHost();
                return;
            }
            QByteArray head = "HTTP/1.1 " + QByteArray::number(a.status) + " X\r\nContent-Type: "
                              + a.contentType + "\r\n";
            // Without a length the client cannot tell where the body ends and keeps reading.
            if (!a.endless)
                head += "Content-Length: " + QByteArray::number(a.body.size()) + "\r\n";
            if (!a.location.isEmpty())
                head += "Location: " + a.location + "\r\n";
            head += "Connection: close\r\n\r\n";
            if (a.trickleBytes <= 0) {
                s->write(head + a.body);
                // Qt sends what is still waiting to be written before it closes the connection.
                s->disconnectFromHost();
                return;
            }
            s->write(head);
            trickle(s, a);
            return;
        }
    }

    // The timer is the socket's child, so it stops when the client goes.
    void trickle(QTcpSocket *s, const FakeHttpResponse &a)
    {
        auto *timer = new QTimer(s);
        auto sent = std::make_shared<qsizetype>(0);
        const QByteArray chunk = a.endless && a.body.isEmpty() ? QByteArray(a.trickleBytes, 'x') : QByteArray();
        // The answer is captured by value because the caller's copy is gone before the first tick.
        connect(timer, &QTimer::timeout, s, [s, a, sent, chunk, timer] {
            if (a.endless) {
                // An endless answer with a body repeats the same first trickleBytes bytes at each
                // tick; it does not advance through the body.
                s->write(chunk.isEmpty() ? a.body.left(a.trickleBytes) : chunk);
                return;
            }
            // A body of 10 bytes with trickleBytes 4 goes out as 4, 4 and 2. sent then reads 12,
            // which ends the loop.
            s->write(a.body.mid(*sent, a.trickleBytes));
            *sent += a.trickleBytes;
            if (*sent >= a.body.size()) {
                timer->stop();
                s->disconnectFromHost();
            }
        });
        timer->start(a.trickleIntervalMs);
    }

    FakeHttpServer *m_owner;
    QTcpServer *m_server = nullptr;
};

QList<QPair<QByteArray, QByteArray>> FakeHttpRequest::queryItems() const
{
    QList<QPair<QByteArray, QByteArray>> items;
    // Splitting an empty array would give one empty item.
    if (query.isEmpty())
        return items;
    for (const QByteArray &item : query.split('&')) {
        // Cut at the first equals sign and decoded afterwards, so "c=x=y" gives "c" and "x=y", and
        // an encoded "&" or "=" stays inside its value. A plus sign is not turned into a space.
        const int eq = item.indexOf('=');
        items.append({QByteArray::fromPercentEncoding(item.left(eq)),
                      QByteArray::fromPercentEncoding(eq < 0 ? QByteArray() : item.mid(eq + 1))});
    }
    return items;
}

FakeHttpServer::FakeHttpServer() : m_thread(new QThread)
{
    begin(QHostAddress(QHostAddress::LocalHost), 0);
}

FakeHttpServer::FakeHttpServer(const QHostAddress &address, quint16 port) : m_thread(new QThread)
{
    begin(address, port);
}

FakeHttpServer::FakeHttpServer(const FakeHttpTls &tls) : m_thread(new QThread)
{
    begin(QHostAddress(QHostAddress::LocalHost), 0, &tls);
}

void FakeHttpServer::begin(const QHostAddress &address, quint16 port, const FakeHttpTls *tls)
{
    m_address = address;
    m_core = new FakeHttpServerCore(this);
    m_core->moveToThread(m_thread);
    m_thread->start();
    // The thread must be running by now, or this blocks forever. Blocking also keeps the tls
    // pointer valid during the call and has m_port set before the constructor returns.
    QMetaObject::invokeMethod(
        m_core, [this, address, port, tls] { m_port = m_core->listen(address, port, tls); },
        Qt::BlockingQueuedConnection);
}

qint64 FakeHttpServer::nowMs()
{
    using namespace std::chrono;
    // A steady clock, so a test can compare its own nowMs() with a request's atMs even if the
    // system time changes.
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

FakeHttpServer::~FakeHttpServer()
{
    // The core goes first, on its own thread and while the event loop still runs, because its
    // sockets and timers belong there. The server must not be destroyed from that thread: a
    // blocking call to itself would deadlock.
    QMetaObject::invokeMethod(
        m_core, [this] { delete m_core; }, Qt::BlockingQueuedConnection);
    m_thread->quit();
    m_thread->wait();
    delete m_thread;
}

QString FakeHttpServer::hostText() const
{
    return m_address.toString() + QLatin1Char(':') + QString::number(m_port);
}

void FakeHttpServer::setHandler(Handler handler)
{
    QMutexLocker lock(&m_lock);
    m_handler = std::move(handler);
}

void FakeHttpServer::setSilent(bool silent)
{
    QMutexLocker lock(&m_lock);
    m_silent = silent;
}

QList<FakeHttpRequest> FakeHttpServer::requests() const
{
    QMutexLocker lock(&m_lock);
    // A copy, so the caller can walk it while new requests come in.
    return m_requests;
}

QList<QByteArray> FakeHttpServer::paths() const
{
    QMutexLocker lock(&m_lock);
    QList<QByteArray> out;
    for (const FakeHttpRequest &r : m_requests)
        out.append(r.path);
    return out;
}

void FakeHttpServer::clearRequests()
{
    QMutexLocker lock(&m_lock);
    m_requests.clear();
}

// Polls until n requests are recorded. Recording happens before the handler runs, so true does not
// mean that the last one has been answered.
bool FakeHttpServer::waitForRequests(int n, int timeoutMs) const
{
    QElapsedTimer t;
    t.start();
    for (;;) {
        {
            // Held for the check alone; keeping it through the sleep would stop the worker from
            // recording anything.
            QMutexLocker lock(&m_lock);
            if (m_requests.size() >= n)
                return true;
        }
        if (t.elapsed() > timeoutMs)
            return false;
        QThread::msleep(5);
    }
}

FakeHttpResponse FakeHttpServer::answer(const FakeHttpRequest &request)
{
    Handler handler;
    {
        QMutexLocker lock(&m_lock);
        // Recorded before the silent check, so unanswered requests show up in the list too.
        m_requests.append(request);
        if (m_silent) {
            FakeHttpResponse r;
            r.silent = true;
            return r;
        }
        // Copied under the lock and called outside it, so a handler may use requests() or
        // setHandler() without deadlock. It runs on the worker thread, so what it shares with the
        // test needs its own guarding.
        handler = m_handler;
    }
    if (handler)
        return handler(request);
    FakeHttpResponse r;
    r.body = "{\"success\": true}";
    return r;
}

// Returns each part as its header block and its content. Without a boundary in contentType the
// list is empty.
QList<QPair<QByteArray, QByteArray>> splitMultipart(const QByteArray &body,
                                                    const QByteArray &contentType)
{
    QList<QPair<QByteArray, QByteArray>> parts;
    const int b = contentType.indexOf("boundary=");
    if (b < 0)
        return parts;
    QByteArray boundary = contentType.mid(b + 9);
    if (boundary.startsWith('"'))
        boundary = boundary.mid(1, boundary.indexOf('"', 1) - 1);
    const QByteArray delim = "--" + boundary;
    int pos = body.indexOf(delim);
    while (pos >= 0) {
        pos += delim.size();
        // Two dashes after the delimiter mark the end of the whole body.
        if (body.mid(pos, 2) == "--")
            break;
        pos += 2; // CRLF after the delimiter
        // The line break before a delimiter belongs to the delimiter, so it is searched for
        // together with it and kept out of the content. A last part with no delimiter after it is
        // dropped.
        const int next = body.indexOf("\r\n" + delim, pos);
        if (next < 0)
            break;
        const QByteArray part = body.mid(pos, next - pos);
        const int split = part.indexOf("\r\n\r\n");
        parts.append({part.left(split), part.mid(split + 4)});
        // Steps over that line break, so pos is at the delimiter again as the loop expects.
        pos = next + 2;
    }
    return parts;
}
