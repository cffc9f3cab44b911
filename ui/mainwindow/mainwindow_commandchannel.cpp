// The local command channel: a UDP socket on 127.0.0.1 that takes the hand-over
// of the program's own second start ("LOADFILE:" and an absolute path).
// Binding to loopback keeps other hosts out; the sender, the datagram's form
// and the file are still checked, since any local user can send.

#include "ui/mainwindow/mainwindow.h"

#include "app/core/debuglog.h"
#include "app/core/instanceport.h"
#include "io/translatordescriptor.h"

#include <QApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QNetworkDatagram>
#include <QStringDecoder>
#include <QUdpSocket>

#include <climits>

namespace {

quint16 s_commandPort = kInstancePort;
quint16 s_replyPort = kInstanceReplyPort;

const QByteArray kLoadFile = QByteArrayLiteral("LOADFILE:");

void dropped(const char *why)
{
    if (debugLogFlag)
        qDebug() << "Command channel: datagram dropped:" << why;
}

} // namespace

quint16 MainWindow::commandPort()
{
    return s_commandPort;
}

void MainWindow::setCommandPort(quint16 port)
{
    s_commandPort = port;
}

quint16 MainWindow::commandReplyPort()
{
    return s_replyPort;
}

void MainWindow::setCommandReplyPort(quint16 port)
{
    s_replyPort = port;
}

bool MainWindow::bindCommandSocket()
{
    if (commandSocket)
        return true;
    auto *socket = new QUdpSocket(this);
    // Not shared: a second instance must not receive this one's commands.
    if (!socket->bind(QHostAddress(QHostAddress::LocalHost), commandPort(), QUdpSocket::DontShareAddress)) {
        delete socket;
        return false;
    }
    commandSocket = socket;
    return true;
}

QString MainWindow::commandFilePath(const QByteArray &datagram)
{
    if (!datagram.startsWith(kLoadFile))
        return {};
    const QByteArray bytes = datagram.mid(kLoadFile.size());
    if (bytes.isEmpty() || bytes.size() > PATH_MAX || bytes.contains('\0'))
        return {};
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString path = decoder.decode(bytes);
    if (decoder.hasError() || !QDir::isAbsolutePath(path))
        return {};
    return path;
}

bool MainWindow::commandFileReadable(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile())
        return false;
    // Projects (vtrn, vtrn2) are among the importable formats.
    return TranslatorDescriptor::canImport(info.suffix());
}

void MainWindow::readCommandData()
{
    if (!commandSocket)
        return;
    // Bounded by what is queued now; later datagrams wait for the next tick.
    for (int left = 64; left > 0 && commandSocket->hasPendingDatagrams(); --left) {
        const QNetworkDatagram datagram = commandSocket->receiveDatagram();
        if (!datagram.isValid())
            break;
        const QHostAddress sender = datagram.senderAddress();
        if (!sender.isLoopback()) {
            dropped("not from this host");
            continue;
        }
        const QByteArray data = datagram.data();
        if (data.isEmpty())
            continue;
        auto reply = [&](const QByteArray &text) {
            commandSocket->writeDatagram(text, sender, commandReplyPort());
        };
        if (QApplication::activeModalWidget() || modelessDialog) {
            reply(QByteArrayLiteral("!"));
            continue;
        }
        const QString path = commandFilePath(data);
        if (path.isEmpty()) {
            dropped("not a well-formed hand-over");
            continue;
        }
        if (!commandFileReadable(path)) {
            dropped("no file of a type the program reads");
            continue;
        }
        activateWindow();
        raise();
        const QString suffix = QFileInfo(path).suffix().toLower();
        const bool project = suffix == QLatin1String("vtrn") || suffix == QLatin1String("vtrn2");
        loadProjectFile(path, project, true, false);
        reply(QByteArrayLiteral("OK"));
    }
}
