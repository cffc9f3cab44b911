// The local command channel: one command per UDP datagram on 127.0.0.1,
// one reply ("OK", "!" or "?") to the sender's host on the reply port. The
// second start hands its file over through it; other local programs load,
// import, pick a device, start a job or close the program. Binding to
// loopback keeps other hosts out, and a sender that is not a loopback
// address is dropped all the same. Other users of this machine reach
// loopback too: a datagram is obeyed only when the socket it was sent from
// belongs to this window's user, so a sender must keep its socket open
// until the reply.

#include "ui/mainwindow/mainwindow.h"

#include "CoreGui/laser/protocol.h"
#include "app/core/appstate.h"
#include "app/core/debuglog.h"
#include "app/core/instanceport.h"
#include "model/document/projectdocument.h"
#include "platform/udpsocketowner.h"
#include "ui/dialogs/filedialogs.h"
#include "ui/mainwindow/services/commanddatagram.h"
#include "ui_mainwindow.h"

#include <QApplication>
#include <QComboBox>
#include <QDebug>
#include <QNetworkDatagram>
#include <QTimer>
#include <QUdpSocket>

#include <unistd.h>

#include <utility>

namespace {

quint16 s_commandPort = kInstancePort;
quint16 s_replyPort = kInstanceReplyPort;

// Datagrams read per call; the rest wait for the next tick.
constexpr int kDatagramsPerCall = 64;
// How much of a datagram the log shows.
constexpr int kLoggedDatagramBytes = 200;

// How often a forced close looks whether the transfer it waits for ended.
constexpr int kTransferPollMs = 100;

const QByteArray kOk = QByteArrayLiteral("OK");
const QByteArray kRefused = QByteArrayLiteral("!");
const QByteArray kUnknown = QByteArrayLiteral("?");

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

bool MainWindow::modalDialogOpen()
{
    return QApplication::activeModalWidget() || fileDialogProgramRunning();
}

void MainWindow::readCommandData()
{
    // A file handed over while a dialog was open goes first: it came
    // before whatever waits in the socket now.
    runWaitingLoad();
    if (!commandSocket)
        return;
    for (int left = kDatagramsPerCall; left > 0 && commandSocket && commandSocket->hasPendingDatagrams(); --left) {
        const QNetworkDatagram datagram = commandSocket->receiveDatagram();
        if (!datagram.isValid())
            break;
        const QHostAddress sender = datagram.senderAddress();
        if (!sender.isLoopback()) {
            if (debugLogFlag)
                qDebug() << "Command channel: datagram from another host dropped";
            continue;
        }
        // The path or text of another user's datagram stays out of the log.
        const std::optional<uid_t> owner = udpSocketOwner(sender, quint16(datagram.senderPort()));
        if (!owner || *owner != ::getuid()) {
            qDebug() << "Command channel: datagram from another user or an unknown sender dropped";
            continue;
        }
        const QByteArray data = datagram.data();
        if (data.isEmpty())
            continue;
        qDebug() << "DGRec:" << data.left(kLoggedDatagramBytes);
        if (!runCommandDatagram(data, sender))
            return;
    }
}

std::function<void()> MainWindow::quitHook;

void MainWindow::quitOnceTransferEnds()
{
    const Protocol *protocol = appState().protocol;
    if (protocol && protocol->isTransferring()) {
        QTimer::singleShot(kTransferPollMs, this, &MainWindow::quitOnceTransferEnds);
        return;
    }
    if (quitHook)
        quitHook();
    else
        QCoreApplication::quit();
}

bool MainWindow::runCommandDatagram(const QByteArray &data, const QHostAddress &sender)
{
    QUdpSocket *socket = commandSocket;
    auto reply = [&](const QByteArray &text) { socket->writeDatagram(text, sender, commandReplyPort()); };
    const CommandDatagram command = parseCommandDatagram(data);
    const bool load = command.command == CommandDatagram::LoadFile || command.command == CommandDatagram::ForceLoad;
    // A box or a tool dialog is waiting for the user: only PING is answered,
    // and a file to open waits for the dialog to close. A second start
    // hands its file over this way and exits; refused, it would run as a
    // second program.
    const bool dialogOpen = modalDialogOpen() || modelessDialog;
    if (command.command != CommandDatagram::Ping && dialogOpen && !load) {
        reply(kRefused);
        return true;
    }
    QString path;
    if (command.takesPath()) {
        path = command.path();
        if (path.isEmpty()) {
            reply(kRefused);
            return true;
        }
    }
    if (load && dialogOpen) {
        m_waitingLoad = WaitingLoad{command.command == CommandDatagram::ForceLoad, path};
        reply(kOk);
        return true;
    }

    AppState &state = appState();
    switch (command.command) {
    case CommandDatagram::LoadFile:
    case CommandDatagram::ForceLoad:
        // The answer goes first: closing the open project may ask about its
        // changes, and a second start waits only so long before it runs as
        // a program of its own.
        reply(kOk);
        loadFromChannel(command.command == CommandDatagram::ForceLoad, path);
        return true;
    case CommandDatagram::Close:
        // The answer goes first: the close may ask questions, then end the program.
        reply(kOk);
        QApplication::closeAllWindows();
        return false;
    case CommandDatagram::ForceClose:
        reply(kOk);
        // A running job ends as Stop ends it, not cut off by the teardown.
        stopMachineBeforeTeardown();
        quitOnceTransferEnds();
        return false;
    case CommandDatagram::Import: {
        activateWindow();
        raise();
        const Point2 centre(state.workspace.bedSize.x / 2.0f, state.workspace.bedSize.y / 2.0f);
        importFile(path, centre, true, true);
        reply(kOk);
        return true;
    }
    case CommandDatagram::Laser: {
        // A running job keeps its device.
        if (machineInUse()) {
            reply(kRefused);
            return true;
        }
        // Exact text: a name differing in case is another device.
        const QString name = command.text();
        for (int i = 0; i < ui->cbDeviceList->count(); ++i) {
            if (ui->cbDeviceList->itemText(i) == name) {
                ui->cbDeviceList->setCurrentIndex(i);
                reply(kOk);
                return true;
            }
        }
        reply(kRefused);
        return true;
    }
    case CommandDatagram::Start: {
        // Straight to the output, past the Start button's framing; the job
        // road asks the start questions, and its refusal is the answer.
        const bool started = state.protocol && outputJob(JobStart, nullptr);
        reply(started ? kOk : kRefused);
        return started;
    }
    case CommandDatagram::Status: {
        const Protocol *protocol = state.protocol;
        const bool idle = protocol && !protocol->isBusy();
        reply(idle ? kOk : kRefused);
        return idle;
    }
    case CommandDatagram::Ping:
        reply(kOk);
        return true;
    case CommandDatagram::Unknown:
        break;
    }
    reply(kUnknown);
    return false;
}

void MainWindow::loadFromChannel(bool force, const QString &path)
{
    activateWindow();
    raise();
    if (!force) {
        // As from the command line: an imported design is named after its file.
        loadProjectFile(path, true, true, false);
        return;
    }
    // A path the loader refuses leaves the project, and its unsaved
    // changes, as they are.
    if (refusesNonRegularFile(path, true))
        return;
    // Automation asks for no save question.
    if (ProjectDocument *document = appState().document)
        document->modified = false;
    loadProjectFile(path, false, false, false);
}

void MainWindow::runWaitingLoad()
{
    if (!m_waitingLoad || modalDialogOpen() || modelessDialog || appState().closing)
        return;
    const WaitingLoad waiting = *std::exchange(m_waitingLoad, std::nullopt);
    loadFromChannel(waiting.force, waiting.path);
}
