// Camera endpoints of the fake HTTP server.

#include "fakes/http/fakehttpcamera.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>

#include <unistd.h>

namespace {

// Plays a network camera by encoding single-colour pictures in memory and serving them from fixed
// paths. The handler is built once with its pictures and then given to a server, which
// startLoopbackCamera creates without one.
QByteArray writeImage(QSize size, QColor colour, const char *format)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.write(image);
    return bytes;
}

} // namespace

QByteArray fakeCameraJpeg(QSize size, QColor colour)
{
    return writeImage(size, colour, "jpeg");
}

QByteArray fakeCameraPng(QSize size, QColor colour)
{
    return writeImage(size, colour, "png");
}

FakeHttpServer::Handler fakeCameraHandler(const QByteArray &configJson, QSize streamSize)
{
    // Encoded once up front; the handler captures the bytes by value, so it depends on nothing of
    // the caller's when run on the server's thread.
    const QByteArray jpeg = fakeCameraJpeg(streamSize);
    const QByteArray png = fakeCameraPng(streamSize);
    return [configJson, jpeg, png](const FakeHttpRequest &r) {
        FakeHttpResponse a;
        // Paths arrive without their leading slash.
        if (r.path == "config") {
            a.body = configJson;
        } else if (r.path.startsWith("streamJpg/")) {
            a.contentType = "image/jpeg";
            a.body = jpeg;
        } else if (r.path == "camera/take_photo") {
            a.contentType = "image/png";
            a.body = png;
        } else {
            a.status = 404;
            a.contentType = "text/plain";
            a.body = "not found";
        }
        return a;
    };
}

std::unique_ptr<FakeHttpServer> startLoopbackCamera(quint16 port, const QString &host)
{
    if (!host.isEmpty()) {
        auto server = std::make_unique<FakeHttpServer>(QHostAddress(host), port);
        return server->isListening() ? std::move(server) : nullptr;
    }
    const int first = 2 + int(::getpid() % 250);
    for (int i = 0; i < 250; ++i) {
        // Walks 2 to 251 once, wrapping at the end. Process id 1234 gives first = 2 + 234 = 236,
        // so it tries 236 to 251, then 2 to 235.
        const int n = 2 + (first - 2 + i) % 250;
        auto server = std::make_unique<FakeHttpServer>(QHostAddress(QStringLiteral("127.0.0.%1").arg(n)), port);
        if (server->isListening())
            return server;
    }
    return nullptr;
}
