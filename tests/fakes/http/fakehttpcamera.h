#pragma once

// The camera side of the loopback HTTP server: a network camera's "/config"
// document and its "/streamJpg/<key>" pictures, and the snapshot camera's
// "/camera/take_photo", on a loopback address of the test's own. Test cases
// run in parallel processes, and the cameras' ports are fixed, so each
// process takes its own 127.0.0.N.

#include "fakes/http/fakehttpserver.h"

#include <QByteArray>
#include <QColor>
#include <QSize>
#include <QString>

#include <memory>

// Pictures made with Qt's image writer.
QByteArray fakeCameraJpeg(QSize size, QColor colour = Qt::darkCyan);
QByteArray fakeCameraPng(QSize size, QColor colour = Qt::darkMagenta);

// Answers "/config" with configJson, "/streamJpg/..." with a JPEG of
// streamSize, "/camera/take_photo" with a PNG of streamSize, anything else 404.
FakeHttpServer::Handler fakeCameraHandler(const QByteArray &configJson, QSize streamSize);

// A server on 127.0.0.N:port. With host empty N is picked from the process
// id (the next one when taken); otherwise host is used as given. Null when
// nothing could be bound.
std::unique_ptr<FakeHttpServer> startLoopbackCamera(quint16 port, const QString &host = QString());
