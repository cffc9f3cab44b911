#pragma once

#include <QList>
#include <QString>

// Stand-in for the connection-type registry until the connections land:
// keys, names, icons and ids, without factories.
struct ConnectionType
{
    QString key;         // what device profiles store
    QString displayName;
    QString iconPath;
    int id = 0;
};

// The registry in its fixed order.
const QList<ConnectionType> &connectionTypes();
// Null for an unknown id or key (keys compare exactly).
const ConnectionType *findConnectionType(int id);
const ConnectionType *findConnectionType(const QString &key);
