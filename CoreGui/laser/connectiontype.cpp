// The connection types in their fixed order, and their look-ups by id and by
// key that device profiles go through.

#include "CoreGui/laser/connectiontype.h"

const QList<ConnectionType> &connectionTypes()
{
    static const QList<ConnectionType> types = {
        {QStringLiteral("CDM"), QStringLiteral("Packet/USB"), QStringLiteral(":/res/icons/usb-off-128.png"), 1},
        {QStringLiteral("LibUSB"), QStringLiteral("USB"), QStringLiteral(":/res/icons/usb-off-128.png"), 5},
        {QStringLiteral("TCP"), QStringLiteral("Ethernet/TCP"), QStringLiteral(":/res/icons/ethernet-off-128.png"), 3},
        {QStringLiteral("UDP"), QStringLiteral("Ethernet/UDP"), QStringLiteral(":/res/icons/ethernet-off-128.png"), 2},
        {QStringLiteral("Serial"), QStringLiteral("Serial/USB"), QStringLiteral(":/res/icons/usb-off-128.png"), 0},
        {QStringLiteral("HTTP"), QStringLiteral("Ethernet/HTTP"), QStringLiteral(":/res/icons/ethernet-off-128.png"), 7},
        {QStringLiteral("TCP_R"), QStringLiteral("Vantor Bridge"), QStringLiteral(":/res/icons/vt_bridge-128.png"), 4},
        {QStringLiteral("None"), QStringLiteral("None"), QStringLiteral(":/res/icons/ban-128.png"), 10},
    };
    return types;
}

const ConnectionType *findConnectionType(int id)
{
    for (const ConnectionType &t : connectionTypes()) {
        if (t.id == id)
            return &t;
    }
    return nullptr;
}

const ConnectionType *findConnectionType(const QString &key)
{
    for (const ConnectionType &t : connectionTypes()) {
        if (t.key == key)
            return &t;
    }
    return nullptr;
}
