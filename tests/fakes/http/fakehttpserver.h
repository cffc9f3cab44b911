#pragma once

// A loopback HTTP server on its own thread for the HTTP device tests: records
// every request (method, path, query, headers, body, arrival time) and
// answers through a handler the test sets, or, in silent mode, accepts and
// never answers. An answer may also close without a word or trickle its body
// (endlessly, if asked).

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QString>

#include <functional>

class QThread;
class FakeHttpServerCore;

struct FakeHttpRequest
{
    QByteArray method;
    QByteArray path;  // without the leading "/"
    QByteArray query; // as sent, still percent-encoded
    QMap<QByteArray, QByteArray> headers; // names in lower case
    QByteArray body;
    qint64 atMs = 0; // arrival, on FakeHttpServer::nowMs's clock

    // The query's items in the order sent, decoded.
    QList<QPair<QByteArray, QByteArray>> queryItems() const;
};

struct FakeHttpResponse
{
    int status = 200;
    QByteArray contentType = "application/json";
    QByteArray body;
    QByteArray location; // sent as "Location" when not empty (a redirect)
    bool silent = false; // keep the connection open and send nothing
    bool closeWithoutAnswer = false;
    // The body in chunks of this many bytes, one every trickleIntervalMs;
    // endless: no length, and chunks until the client goes.
    int trickleBytes = 0;
    int trickleIntervalMs = 10;
    bool endless = false;
};

// A certificate and its key (PEM) for a server that speaks TLS.
struct FakeHttpTls
{
    QByteArray certificatePem;
    QByteArray keyPem;
};

class FakeHttpServer
{
public:
    using Handler = std::function<FakeHttpResponse(const FakeHttpRequest &)>;

    // On 127.0.0.1 and a free port.
    FakeHttpServer();
    // The same over TLS with this certificate (QSslServer); not listening
    // when Qt has no TLS backend.
    explicit FakeHttpServer(const FakeHttpTls &tls);
    // On the address and port the test chooses; see isListening.
    FakeHttpServer(const QHostAddress &address, quint16 port);
    ~FakeHttpServer();

    bool isListening() const { return m_port != 0; }
    quint16 port() const { return m_port; }
    // A steady clock in milliseconds, the one requests are stamped with.
    static qint64 nowMs();
    QHostAddress address() const { return m_address; }
    // "ADDRESS:PORT" ("127.0.0.1:PORT"), the form the connection's host takes.
    QString hostText() const;

    void setHandler(Handler handler);
    void setSilent(bool silent);

    QList<FakeHttpRequest> requests() const;
    QList<QByteArray> paths() const;
    void clearRequests();
    // Bounded: true once at least n requests have come.
    bool waitForRequests(int n, int timeoutMs) const;

    // Called on the server thread.
    FakeHttpResponse answer(const FakeHttpRequest &request);

private:
    void begin(const QHostAddress &address, quint16 port, const FakeHttpTls *tls = nullptr);

    QThread *m_thread = nullptr;
    FakeHttpServerCore *m_core = nullptr;
    QHostAddress m_address;
    quint16 m_port = 0;
    mutable QMutex m_lock;
    Handler m_handler;
    bool m_silent = false;
    QList<FakeHttpRequest> m_requests;
};

// The multipart body's parts as (headers block, content).
QList<QPair<QByteArray, QByteArray>> splitMultipart(const QByteArray &body,
                                                    const QByteArray &contentType);
