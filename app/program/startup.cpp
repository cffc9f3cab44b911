// Start-up steps: the layer hooks, the start arguments, startup.ini, and the
// file hand-over to the running instance as one loopback UDP datagram.

#include "app/program/startup.h"

#include "CoreGui/laser/protocolservices.h"
#include "app/core/appversion.h"
#include "app/core/statictables.h"
#include "app/program/appstate_build.h"
#include "geometry/geometryservices.h"
#include "io/translatorservices.h"
#include "job/preview/previewservices.h"
#include "model/document/documentservices.h"
#include "model/layers/cutlibrary.h"
#include "platform/longpathname.h"
#include "platform/udpsocketowner.h"
#include "platform/vantormutex.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
bool g_firstInstance = true;
}

void installLayerServices()
{
    installAppStateObjects();
    installCutLibraryFinder();
    installDocumentServices();
    installGeometryServices();
    installPreviewServices();
    installProtocolServices();
    installTranslatorServices();
}

QString instanceMutexName()
{
    return QStringLiteral("VantorMutex");
}

StartOptions parseStartArguments(int argc, char **argv)
{
    StartOptions o;
    // Flags count at any position, and other arguments, such as a file path, are passed over.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-d") == 0)
            o.debugLog = true;
        else if (std::strcmp(argv[i], "--forcenew") == 0)
            o.forceNew = true;
    }
    return o;
}

QByteArray handOverDatagram(const QString &path)
{
    const QString longPath = longPathName(path);
    // An empty path skips QFileInfo, leaving the bare prefix as the datagram.
    const QString absolute = longPath.isEmpty() ? longPath : QFileInfo(longPath).absoluteFilePath();
    return QByteArrayLiteral("LOADFILE:") + absolute.toUtf8();
}

namespace {

// Closes the descriptor on every way out.
struct SocketGuard {
    int fd;
    ~SocketGuard()
    {
        // A failed socket() leaves -1 here, which must not be closed.
        if (fd >= 0)
            ::close(fd);
    }
};

sockaddr_in loopback(quint16 port)
{
    sockaddr_in a{};
    a.sin_family = AF_INET;
    // Port and address are stored in network byte order, which the sender check in awaitReply has
    // to match.
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
}

bool ownedByThisUser(quint16 port)
{
    const std::optional<uid_t> owner = udpSocketOwner(QHostAddress(QHostAddress::LocalHost), port);
    // A port without a known owner counts as not ours.
    return owner && *owner == ::getuid();
}

// Waits for the window's "OK" from the instance port; other datagrams on the
// reply port are not the answer and are passed over.
bool awaitReply(int sock, const HandOverChannel &channel)
{
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        // The limit covers the whole wait, so stray datagrams can't extend it: with 1000 ms
        // allowed and one arriving at 400, the next poll gets 600.
        const qint64 left = channel.replyTimeoutMs - clock.elapsed();
        if (left <= 0)
            return false;
        pollfd p{sock, POLLIN, 0};
        const int ready = ::poll(&p, 1, int(left));
        // An interrupting signal is not a timeout; the loop polls again with the time that is
        // left.
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return false;
        // A longer datagram is cut to 16 bytes, which still can't compare equal to the two-byte
        // answer.
        char reply[16];
        sockaddr_in from{};
        socklen_t fromSize = sizeof(from);
        const ssize_t n = ::recvfrom(sock, reply, sizeof(reply), 0, reinterpret_cast<sockaddr *>(&from), &fromSize);
        if (n < 0)
            continue;
        if (from.sin_addr.s_addr != htonl(INADDR_LOOPBACK) || ntohs(from.sin_port) != channel.instancePort)
            continue;
        // The first datagram from the instance port settles it: any other text ends the wait with
        // false. The owner is looked up again because the port may have changed hands since the
        // check before sending.
        return QByteArray(reply, int(n)) == "OK" && ownedByThisUser(channel.instancePort);
    }
}

} // namespace

// Runs the cheap checks first, then binds, checks the port's owner, sends and waits. True comes
// only after a confirmed answer, and main then exits; every false lets main carry on with a full
// start of its own. The guard closes the socket on each return, which frees the reply port.
bool sendToRunningInstance(int argc, char **argv, const VantorMutex &mutex, const HandOverChannel &channel)
{
    if (argc < 2)
        return false;
    // Only the first argument is tested here, so a start whose first argument is "-d" is never
    // handed over.
    if (std::strcmp(argv[1], "-d") == 0)
        return false;
    if (!mutex.exists())
        return false;

    SocketGuard sock{::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0)};
    if (sock.fd < 0) {
        qDebug() << "socket failed with error:" << errno;
        return false;
    }
    // The window answers on the reply port and finds this socket's owner by
    // it; without the port, no answer could reach this start.
    const sockaddr_in self = loopback(channel.replyPort);
    // Bound before sending, so the answer can't arrive ahead of the port. Binding fails if another
    // socket already holds the port, and this start then goes on alone.
    if (::bind(sock.fd, reinterpret_cast<const sockaddr *>(&self), sizeof(self)) != 0) {
        qDebug() << "bind failed with error:" << errno;
        return false;
    }
    // Another user's program on the port would read the path and drop it.
    if (!ownedByThisUser(channel.instancePort)) {
        qDebug() << "Hand-over port held by another user or by nobody";
        return false;
    }
    // The last argument is taken as the file: with a and b given, only b is handed over.
    const QByteArray datagram = handOverDatagram(QString::fromLocal8Bit(argv[argc - 1]));
    const sockaddr_in to = loopback(channel.instancePort);
    const ssize_t sent = ::sendto(sock.fd, datagram.constData(), size_t(datagram.size()), MSG_NOSIGNAL,
                                  reinterpret_cast<const sockaddr *>(&to), sizeof(to));
    if (sent != ssize_t(datagram.size())) {
        qDebug() << "sendto failed with error:" << errno;
        return false;
    }
    // A completed send doesn't show that anyone read the datagram, so success depends on the
    // answer.
    if (!awaitReply(sock.fd, channel)) {
        qDebug() << "No answer from the running instance";
        return false;
    }
    return true;
}

bool isFirstInstance()
{
    return g_firstInstance;
}

void setFirstInstance(bool first)
{
    g_firstInstance = first;
}
