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
#include "platform/vantormutex.h"

#include <QDebug>
#include <QFileInfo>
#include <QSettings>

#include <cerrno>
#include <cstring>

#include <arpa/inet.h>
#include <netinet/in.h>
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
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-d") == 0)
            o.debugLog = true;
        else if (std::strcmp(argv[i], "--forcenew") == 0)
            o.forceNew = true;
    }
    return o;
}

StartupSettings readStartupSettings(const QString &settingsFolder)
{
    StartupSettings s;
    QSettings ini(settingsFolder + QStringLiteral("/startup.ini"), QSettings::IniFormat);
    s.reuseSingleInstance = ini.value(QStringLiteral("ReuseSingleInstance"), true).toBool();
    s.vendorKey = ini.value(QStringLiteral("VendorKey")).toString();
    return s;
}

QByteArray handOverDatagram(const QString &path)
{
    const QString longPath = longPathName(path);
    const QString absolute = longPath.isEmpty() ? longPath : QFileInfo(longPath).absoluteFilePath();
    return QByteArrayLiteral("LOADFILE:") + absolute.toUtf8();
}

bool sendToRunningInstance(int argc, char **argv, const VantorMutex &mutex)
{
    if (argc < 2)
        return false;
    if (std::strcmp(argv[1], "-d") == 0)
        return false;
    if (!mutex.exists())
        return false;

    const int sock = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (sock < 0) {
        qDebug() << "socket failed with error:" << errno;
        return false;
    }
    const QByteArray datagram = handOverDatagram(QString::fromLocal8Bit(argv[argc - 1]));

    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(kInstancePort);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const ssize_t sent = ::sendto(sock, datagram.constData(), size_t(datagram.size()), MSG_NOSIGNAL,
                                  reinterpret_cast<const sockaddr *>(&to), sizeof(to));
    if (sent != ssize_t(datagram.size())) {
        qDebug() << "sendto failed with error:" << errno;
        ::close(sock);
        return false;
    }
    if (::close(sock) != 0) {
        qDebug() << "closesocket failed with error:" << errno;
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
