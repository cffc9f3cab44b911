#pragma once

// Stand-in for the connection-type registry until the connections land: the
// keys device profiles store, with names, icons and ids but no factories.

#include <QList>
#include <QString>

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
