// The 250 ms tick: the command socket, the tool time-out and the queued
// protocol messages; the auto-save timer's ticks and the galvo timer's.

#include "ui/mainwindow/mainwindow.h"

#include "CoreGui/laser/protocol.h"
#include "app/core/appstate.h"
#include "ui/docks/consolewidget.h"

#include <QLabel>
#include <QTimer>
#include <QTimerEvent>

// Routes the window's timer events by id and does the periodic work of the tick. tick() sees to
// the command socket, ends an expired tool, reads command data and then drains the protocol
// messages into the status label or the console dock.
void MainWindow::timerEvent(QTimerEvent *event)
{
    const int id = event->timerId();
    // startTimer() returns 0 on failure, so an id of 0 must not match a member.
    if (id != 0 && id == m_tickTimerId) {
        tick();
        return;
    }
    if (id != 0 && id == m_autoSaveTimerId) {
        autoSaveTick();
        return;
    }
    if (id != 0 && id == m_galvoTimerId)
        return; // the galvo preview's tick comes with the galvo framing
    // Timers not matched above may belong to the base class.
    QMainWindow::timerEvent(event);
}

void MainWindow::tick()
{
    // Tried again on each tick while commandSocket is null.
    if (!commandSocket)
        bindCommandSocket();
    if (toolTimeoutMs > 0 && toolTimer.isValid() && toolTimer.hasExpired(toolTimeoutMs)) {
        // Cleared before selectTool(), so the time-out fires once and a new one set during that
        // call survives.
        toolTimeoutMs = 0;
        selectTool(1);
    }
    readCommandData();
    drainProtocolMessages();
}

void MainWindow::drainProtocolMessages()
{
    // The loop runs over this local list; messages queued meanwhile wait for the next drain.
    const QList<QPair<QString, int>> messages = m_protocolMessages.takeAll();
    for (const auto &[text, kind] : messages) {
        const Protocol *protocol = appState().protocol;
        if (!protocol || !protocol->isGCodeDialect()) {
            m_statusLabel2->setText(text);
            continue;
        }
        if (kind == -1) {
            m_statusLabel2->setText(text);
            continue;
        }
        if (kind == -3) {
            // Runs from the event loop after this drain has ended, and not at all if the window is
            // destroyed first. The message's text is not shown.
            QTimer::singleShot(50, this, &MainWindow::ShowMachineSizeMismatch);
            continue;
        }
        m_consoleDock->appendText(text, kind >= 1);
        // Kind 0 is appended with false and leaves the dock as it is; kind 1 is appended with true
        // and brings the dock forward, unless the text is a soft limit error.
        if (kind >= 1 && !protocol->isSoftLimitError(text)) {
            m_consoleDock->show();
            m_consoleDock->raise();
        }
    }
}
