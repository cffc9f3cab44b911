#pragma once

// Which optional docks the main window has and whether each shows by
// default, keyed by the dock key under which each machine's profile
// remembers the dock's visibility. Filled by the main window as it makes its
// docks; empty before.

#include <QByteArray>
#include <QMap>
#include <QPointer>

#include <array>

class QDockWidget;

// The optional docks' keys and default visibility.
struct DockStateKey
{
    const char *key;
    bool visible;
};
const std::array<DockStateKey, 9> &dockStateKeys();

// Keys compare as byte strings (shorter first on a common prefix).
struct DockStateRegistry
{
    QMap<QByteArray, QPointer<QDockWidget>> docks;
    QMap<QByteArray, bool> defaults;

    // The dock under key, with the key's default from the table (hidden for
    // a key the table does not know).
    void add(const QByteArray &key, QDockWidget *dock);
    void clear();
};

// The program's one registry.
DockStateRegistry &dockStateRegistry();
