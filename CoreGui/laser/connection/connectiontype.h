#pragma once

// The connection-type registry: the keys device profiles store, with names,
// icons, ids and the factory of each transport.

#include <QList>
#include <QString>

#include <functional>

class Connection;

struct ConnectionType
{
    QString key;         // what device profiles store
    QString displayName; // translated in the context "Connection"
    QString iconPath;
    int id = 0;
    // Takes whether serial I/O runs on a worker.
    std::function<Connection *(bool)> factory;
};

// The registry in its fixed order.
const QList<ConnectionType> &connectionTypes();
// Null for an unknown id or key (keys compare exactly).
const ConnectionType *findConnectionType(int id);
const ConnectionType *findConnectionType(const QString &key);
