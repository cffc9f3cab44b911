// The connection types in their fixed order, and their look-ups by id and by
// key that device profiles go through.

#include "CoreGui/laser/connection/connectiontype.h"

#include "CoreGui/laser/connection/connection.h"
#include "CoreGui/laser/connection/connection_cdm.h"
#include "CoreGui/laser/connection/connection_http.h"
#include "CoreGui/laser/connection/connection_libusb.h"
#include "CoreGui/laser/connection/connection_serial.h"
#include "CoreGui/laser/connection/connection_tcp.h"
#include "CoreGui/laser/connection/connection_tcprelay.h"
#include "CoreGui/laser/connection/connection_udp.h"

#include <QCoreApplication>

namespace {

// Gives a transport without a threaded variant the signature the registry's factory needs; the
// flag is ignored.
template <class T>
Connection *make(bool)
{
    return new T;
}

// The one factory that heeds the flag: true picks the serial class with a worker, false the one
// without.
Connection *makeSerial(bool threaded)
{
    if (threaded)
        return new Connection_Serial_Async;
    return new Connection_Serial_Sync;
}

// Looks the text up under the fixed context "Connection", since a free function has no class
// context of its own.
QString tr(const char *text)
{
    return QCoreApplication::translate("Connection", text);
}

} // namespace

// Built on the first call and never changed after, so pointers into it stay valid for the rest of
// the run. The display names are translated at that moment, so a translator must be installed
// earlier to have an effect. An id is not a position: "CDM" comes first but has id 1, while id 0
// is "Serial".
const QList<ConnectionType> &connectionTypes()
{
    static const QList<ConnectionType> types = {
        {QStringLiteral("CDM"), tr("Packet/USB"), QStringLiteral(":/res/icons/usb-off-128.png"), 1,
         &make<Connection_CDM>},
        {QStringLiteral("LibUSB"), tr("USB"), QStringLiteral(":/res/icons/usb-off-128.png"), 5,
         &make<Connection_LibUSB>},
        {QStringLiteral("TCP"), tr("Ethernet/TCP"), QStringLiteral(":/res/icons/ethernet-off-128.png"), 3,
         &make<Connection_TCP>},
        {QStringLiteral("UDP"), tr("Ethernet/UDP"), QStringLiteral(":/res/icons/ethernet-off-128.png"), 2,
         &make<Connection_UDP>},
        {QStringLiteral("Serial"), tr("Serial/USB"), QStringLiteral(":/res/icons/usb-off-128.png"), 0,
         &makeSerial},
        {QStringLiteral("HTTP"), tr("Ethernet/HTTP"), QStringLiteral(":/res/icons/ethernet-off-128.png"), 7,
         &make<Connection_HTTP_Sync>},
        {QStringLiteral("TCP_R"), tr("Vantor Bridge"), QStringLiteral(":/res/icons/vt_bridge-128.png"), 4,
         &make<Connection_TCP_Relay>},
        {QStringLiteral("None"), tr("None"), QStringLiteral(":/res/icons/ban-128.png"), 10,
         &make<Connection_None>},
    };
    return types;
}

// Compares ids entry by entry instead of indexing, because the ids have gaps and are out of order:
// 4 finds "TCP_R", 6 finds nothing.
const ConnectionType *findConnectionType(int id)
{
    for (const ConnectionType &t : connectionTypes()) {
        if (t.id == id)
            return &t;
    }
    return nullptr;
}

// Matches the untranslated key, so a stored profile finds its type whatever the language.
const ConnectionType *findConnectionType(const QString &key)
{
    for (const ConnectionType &t : connectionTypes()) {
        if (t.key == key)
            return &t;
    }
    return nullptr;
}
