// The first show's restore, and the docks' visibility per machine.

#include "ui/mainwindow/startup/windowgeometry.h"

#include "app/core/appstate.h"
#include "app/core/debuglog.h"
#include "model/document/appprefs.h"
#include "model/document/laserdevice.h"
#include "ui/machine/keyboardmodifiers.h"
#include "ui/mainwindow/startup/dockstateregistry.h"

#include <QDebug>
#include <QDockWidget>
#include <QFrame>
#include <QScrollArea>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QScreen>
#include <QSizeF>

#include <algorithm>

namespace {

// The stored place and size, when they read; an empty rectangle otherwise.
// maximized: the stored size read and the window was maximised.
QRect restoreSavedLayout(QMainWindow &window, const AppPrefs &prefs, bool &maximized)
{
    const bool shift = heldKeyboardModifiers().testFlag(Qt::ShiftModifier);
    const bool sizeValid = prefs.windowSizeX > 0.0f && prefs.windowSizeY > 0.0f;
    if (shift || !sizeValid) {
        if (debugLogFlag && !sizeValid)
            qDebug() << "WinSize" << QSizeF(prefs.windowSizeX, prefs.windowSizeY) << "not valid.";
        return {};
    }
    // A state that does not read leaves the form's arrangement.
    window.restoreState(prefs.windowState, 0);
    maximized = prefs.windowIsMaximized;
    const QPoint position(int(prefs.windowPosX), int(prefs.windowPosY));
    if (!QGuiApplication::screenAt(position)) {
        if (debugLogFlag)
            qDebug() << "WinPos" << position << "not within known display bounds.";
        return {};
    }
    return QRect(position, QSize(int(prefs.windowSizeX), int(prefs.windowSizeY)));
}

} // namespace

QRect fittedWindowGeometry(const QRect &wanted, const QRect &available, const QMargins &frame)
{
    // Client rectangles: the frame sits around them.
    const QRect room = available.marginsRemoved(frame);
    if (wanted.isValid() && room.contains(wanted))
        return wanted;
    return room;
}

void fitWindowToScreen(QMainWindow &window, const QRect &stored)
{
    QScreen *screen = stored.isValid() ? QGuiApplication::screenAt(stored.topLeft()) : nullptr;
    if (!screen)
        screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // Known once the window has its platform window (the first show).
    const QRect outer = window.frameGeometry();
    const QRect inner = window.geometry();
    const QMargins frame(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                         outer.bottom() - inner.bottom());
    const QRect available = screen->availableGeometry();
    QRect wanted = stored;
    if (!wanted.isValid()) {
        // Nothing stored: the window's own place, else its size in the
        // free area's corner.
        wanted = inner;
        if (!available.marginsRemoved(frame).contains(wanted))
            wanted.moveTopLeft(available.marginsRemoved(frame).topLeft());
    }
    window.setGeometry(fittedWindowGeometry(wanted, available, frame));
}

void restoreWindowGeometry(QMainWindow &window, bool &firstShow)
{
    if (debugLogFlag)
        qDebug() << "main showEvent";
    if (!firstShow)
        return;
    const AppPrefs *prefs = appState().prefs;
    QRect stored;
    bool maximized = false;
    if (prefs && !prefs->windowState.isEmpty())
        stored = restoreSavedLayout(window, *prefs, maximized);
    // The stored place when it fits the screen's free area, else that area.
    if (maximized)
        window.showMaximized();
    else
        fitWindowToScreen(window, stored);
    applyDockVisibility();
    firstShow = false;
    if (debugLogFlag)
        qDebug() << "main showEvent completed";
}

void letDocksShrink(QMainWindow &window, int minimumHeight)
{
    for (QDockWidget *dock : window.findChildren<QDockWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        QWidget *content = dock->widget();
        if (!content || qobject_cast<QScrollArea *>(content))
            continue;
        // The controls keep their size and scroll; the dock does not force
        // the window taller than the screen.
        auto *scroll = new QScrollArea(dock);
        scroll->setObjectName(dock->objectName() + QStringLiteral("Scroll"));
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        scroll->setWidget(content);
        dock->setWidget(scroll);
        dock->setMinimumHeight(std::min(dock->minimumHeight(), minimumHeight));
    }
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
        if (const QDockWidget *dock = it.value())
            device->setSettingBool(it.key().constData(), !dock->isHidden());
    }
}
