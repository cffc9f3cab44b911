// The first show's restore, and the docks' visibility per machine.

#include "ui/mainwindow/windowgeometry.h"

#include "app/core/appstate.h"
#include "app/core/debuglog.h"
#include "model/document/appprefs.h"
#include "model/document/laserdevice.h"
#include "ui/machine/keyboardmodifiers.h"
#include "ui/mainwindow/dockstateregistry.h"

#include <QDebug>
#include <QDockWidget>
#include <QGuiApplication>
#include <QMainWindow>
#include <QPoint>
#include <QScreen>
#include <QSizeF>

namespace {

// Puts back the stored window layout on the first show and keeps the docks' visibility in the
// current device's settings. restoreWindowGeometry hands a stored state to the restore step and
// applies the dock visibility afterwards, so the device's choice wins over what restoreState did
// to the same docks. Saving and applying walk the same registry and use its keys as setting names.
void restoreSavedLayout(QMainWindow &window, const AppPrefs &prefs)
{
    const bool shift = heldKeyboardModifiers().testFlag(Qt::ShiftModifier);
    const bool sizeValid = prefs.windowSizeX > 0.0f && prefs.windowSizeY > 0.0f;
    if (shift || !sizeValid) {
        if (debugLogFlag && !sizeValid)
            qDebug() << "WinSize" << QSizeF(prefs.windowSizeX, prefs.windowSizeY) << "not valid.";
        return;
    }
    // A state that does not read leaves the form's arrangement.
    window.restoreState(prefs.windowState, 0);
    const QPoint position(int(prefs.windowPosX), int(prefs.windowPosY));
    // With one screen of 1920 by 1080 at the origin, a stored place of 2500, 100 is on no screen,
    // so neither place nor size is applied. Maximising below still happens.
    if (QGuiApplication::screenAt(position)) {
        window.move(position);
        window.resize(int(prefs.windowSizeX), int(prefs.windowSizeY));
    } else if (debugLogFlag) {
        qDebug() << "WinPos" << position << "not within known display bounds.";
    }
    if (prefs.windowIsMaximized)
        window.showMaximized();
}

} // namespace

void restoreWindowGeometry(QMainWindow &window, bool &firstShow)
{
    if (debugLogFlag)
        qDebug() << "main showEvent";
    if (!firstShow)
        return;
    const AppPrefs *prefs = appState().prefs;
    if (prefs && !prefs->windowState.isEmpty())
        restoreSavedLayout(window, *prefs);
    applyDockVisibility();
    firstShow = false;
    if (debugLogFlag)
        qDebug() << "main showEvent completed";
}

void applyDockVisibility()
{
    const LaserDevice *device = appState().device;
    if (!device)
        return;
    const DockStateRegistry &registry = dockStateRegistry();
    for (auto it = registry.docks.cbegin(); it != registry.docks.cend(); ++it) {
        QDockWidget *dock = it.value();
        if (!dock)
            continue;
        // A device setting wins over the registry's default, and a dock with neither is hidden.
        bool visible = registry.defaults.value(it.key(), false);
        bool stored = false;
        if (device->getSettingBool(it.key().constData(), stored))
            visible = stored;
        // The dock's own shown or hidden state, whether or not the window
        // is on screen yet.
        if (dock->isHidden() == visible)
            dock->setVisible(visible);
    }
}

void storeDockVisibility()
{
    LaserDevice *device = appState().device;
    if (!device)
        return;
    const DockStateRegistry &registry = dockStateRegistry();
    for (auto it = registry.docks.cbegin(); it != registry.docks.cend(); ++it) {
        // isHidden tells a dock's own state; isVisible would also be false for shown docks while
        // the window itself is hidden.
        if (const QDockWidget *dock = it.value())
            device->setSettingBool(it.key().constData(), !dock->isHidden());
    }
}
