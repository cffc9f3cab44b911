// The device switch's connection set-up by type.

#include "CoreGui/laser/connection/connectionsetup.h"

#include "CoreGui/laser/connection/connection_http.h"
#include "CoreGui/laser/connection/connection_tcp.h"
#include "CoreGui/laser/connection/connection_tcprelay.h"
#include "CoreGui/laser/connection/connection_udp.h"
#include "CoreGui/laser/protocol.h"
#include "model/document/laserdevice.h"

#include <QDebug>

namespace {
constexpr quint16 kBridgePort = 5005;
}

// The branch follows the object's real class, not the type id, so a new transport that needs an
// address needs a branch here too. A type without one is returned as it was made.
Connection *createDeviceConnection(const Protocol &protocol, const LaserDevice &device)
{
    Connection *c = createConnection(device.connectionTypeId, protocol.isStreamed());
    if (!c)
        return nullptr;
    if (auto *udp = qobject_cast<Connection_UDP *>(c)) {
        quint16 local = 0, remote = 0;
        protocol.networkPorts(local, remote);
        // The ports go in before the host, because setHost warns when the local port is still 0.
        udp->setPorts(local, remote);
        udp->setHost(device.info);
    } else if (auto *tcp = qobject_cast<Connection_TCP *>(c)) {
        quint16 port = 0;
        // A protocol without a TCP port leaves port at 0; the connection is still set up and
        // returned, with only the debug line to tell.
        if (!protocol.GetTCPPort(port))
            qDebug() << "Protocol::GetTCPPort() failed - TCP connection unsupported by this protocol object";
        tcp->setPorts(port, port);
        tcp->setHost(device.info);
    } else if (auto *relay = qobject_cast<Connection_TCP_Relay *>(c)) {
        relay->setPorts(kBridgePort, kBridgePort);
        relay->setHost(device.info);
    } else if (auto *http = qobject_cast<Connection_HTTP_Sync *>(c)) {
        http->setHost(device.info);
    }
    return c;
}
