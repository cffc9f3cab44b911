// The dock keys' table and the program's registry.

#include "ui/mainwindow/startup/dockstateregistry.h"

#include <QDockWidget>

// Holds the fixed table of dock keys and the one registry, whose add() looks up a key's default
// visibility in that table.
const std::array<DockStateKey, 9> &dockStateKeys()
{
    static const std::array<DockStateKey, 9> keys{{
        {"DockState_Move", true},
        {"DockState_Console", false},
        {"DockState_Macros", false},
        {"DockState_LaserFiles", false},
        {"DockState_VariableText", true},
        {"DockState_ShapeProperties", false},
        {"DockState_Camera", true},
        {"DockState_ArtBrowser", false},
        {"DockState_CutLibrary", true},
    }};
    return keys;
}

void DockStateRegistry::add(const QByteArray &key, QDockWidget *dock)
{
    bool visible = false;
    for (const DockStateKey &k : dockStateKeys()) {
        if (key == k.key)
            visible = k.visible;
    }
    // Adding a key again replaces both entries. The QPointer turns null when its dock is deleted,
    // but the key stays until clear().
    docks.insert(key, dock);
    defaults.insert(key, visible);
}

void DockStateRegistry::clear()
{
    docks.clear();
    defaults.clear();
}

DockStateRegistry &dockStateRegistry()
{
    // Built at the first call.
    static DockStateRegistry registry;
    return registry;
}
