// The window's timers: the 250 ms status tick (the machine's state on the
// laser dock, the queued protocol messages, the command channel), the
// auto-save check and the galvo marker's start, frame and door inputs; and
// the show event.

#include "ui/mainwindow/mainwindow.h"

#include "CoreGui/laser/protocol.h"
#include "CoreGui/laserstatus.h"
#include "app/core/appstate.h"
#include "app/core/debuglog.h"
#include "model/document/appprefs.h"
#include "model/layers/cutsetting.h"
#include "model/layers/layerpalette.h"
#include "ui/docks/consolewidget.h"
#include "ui/docks/move/movelaserdock.h"
#include "ui/docks/move/movelaserwidget.h"
#include "ui/galvo/galvoinputreader.h"
#include "ui_mainwindow.h"

#include <QCheckBox>
#include <QDebug>
#include <QLabel>
#include <QTimer>
#include <QTimerEvent>

void MainWindow::timerEvent(QTimerEvent *event)
{
    const int id = event->timerId();
    if (m_galvoTimerId && id == m_galvoTimerId)
        pollGalvoInputs();
    else if (m_autoSaveTimerId && id == m_autoSaveTimerId)
        autoSaveTick();
    else if (m_tickTimerId && id == m_tickTimerId)
        tick();
    else
        readCommandData();
}

void MainWindow::tick()
{
    // A port another program held may be free by now.
    if (!commandSocket)
        bindCommandSocket();
    if (toolTimeoutMs > 0 && toolTimer.isValid() && toolTimer.hasExpired(toolTimeoutMs)) {
        toolTimeoutMs = 0;
        selectTool(1);
    }

    LaserStatus *status = ui->lsLaserStatus;
    Protocol *protocol = appState().protocol;
    // No other device or port while a job runs or is paused: the switch
    // would cut it off.
    const bool inUse = machineInUse();
    ui->cbDeviceList->setEnabled(!inUse);
    ui->cbSerialPort->setEnabled(!inUse);
    if (!protocol) {
        // Messages wait until a protocol is back; the command channel does
        // not: a second start hands its file over before any device exists,
        // and what needs a machine is refused.
        status->setState(0);
        readCommandData();
        return;
    }
    const bool busy = protocol->isBusy();
    const bool online = protocol->isConnected();
    const float progress = protocol->jobProgress();
    const float elapsed = protocol->elapsedJobTime();
    const float remaining = protocol->remainingJobTime();

    // While a job runs the caption may read "Resume"; it reads "Pause" again
    // once the job ends or the connection drops.
    if (!online) {
        if (!m_pauseShowsPause)
            setPauseCaption(true);
        status->setState(0);
    } else {
        if (!busy && !m_pauseShowsPause)
            setPauseCaption(true);
        // An open port is not a machine: Ready waits for its first reply.
        if (!busy && !protocol->hasAnswered())
            status->setState(0);
        // No job runs, yet the laser burns or waits for the next move: the
        // machine is not ready, and the state line says what it reports.
        else if (!busy && protocol->reportsToolOn())
            status->setState(6);
        // A locked controller refuses jobs and moves: never "Ready".
        else if (protocol->isInAlarm())
            status->setState(4);
        // A galvo marker reports -1 as its elapsed time while it frames.
        else if (elapsed == -1.0f && protocol->isGalvo() && !protocol->isPaused())
            status->setState(busy ? 3 : 1);
        else if (busy && protocol->isPaused())
            status->setState(5);
        else
            status->setState(busy ? 2 : 1);
    }

    // A rotary kept on the controller can only be switched while connected.
    if (protocol->supportsRotary())
        ui->cbRotaryEnabled->setEnabled(online || !protocol->supportsRotaryReadBack());

    if (busy && progress >= 0.0f && protocol->supportsOverrides())
        m_moveDock->moveWidget()->showAdjustPage();
    else
        m_moveDock->moveWidget()->showMovePage();

    status->setProgress(progress);
    status->setTimes(elapsed, remaining);

    drainProtocolMessages();
    resumeMachineSizePrompt();
    readCommandData();
}

void MainWindow::drainProtocolMessages()
{
    // The queue's lock is held only while the waiting entries are taken,
    // never while one is shown: a protocol thread posting meanwhile waits
    // for no widget.
    const QList<QPair<QString, int>> messages = m_protocolMessages.takeAll();
    const Protocol *protocol = appState().protocol;
    if (!protocol)
        return;
    for (const auto &[text, code] : messages)
        showProtocolMessage(*protocol, text, code);
}

void MainWindow::showProtocolMessage(const Protocol &protocol, const QString &text, int code)
{
    // Outside the G-code family there is no console stream to follow.
    if (!protocol.isGCodeDialect()) {
        m_statusLabel2->setText(text);
        return;
    }
    if (code > 0) {
        // A soft-limit refusal is expected while jogging at the edge.
        if (!protocol.isSoftLimitError(text)) {
            m_consoleDock->show();
            m_consoleDock->raise();
        }
    } else if (code == -1) {
        m_statusLabel2->setText(text);
    } else if (code == -3) {
        schedulePrompt("ShowMachineSizeMismatch", &MainWindow::ShowMachineSizeMismatch);
    }
    m_consoleDock->appendText(text, code > 0);

    const AppPrefs *prefs = appState().prefs;
    if (!prefs)
        return;
    if (prefs->showAlarm2Helper && text == QLatin1String("ALARM:2"))
        schedulePrompt("ShowAlarm2Help", &MainWindow::ShowAlarm2Help);
    else if (prefs->showConnectionLostHelper && text == m_connectionLostText)
        schedulePrompt("ShowConnectionLostHelp", &MainWindow::ShowConnectionLostHelp);
}

std::function<void(const char *)> MainWindow::promptRunHook;

void MainWindow::schedulePrompt(const char *name, void (MainWindow::*prompt)())
{
    // Out of the drain: the prompt's box must not run inside the tick.
    QTimer::singleShot(kHelpPromptDelayMs, this, [this, name, prompt] {
        if (promptRunHook)
            promptRunHook(name);
        (this->*prompt)();
    });
}

bool MainWindow::anyLayerSetToOutput()
{
    for (const bool image : {false, true}) {
        for (const CutSetting *layer : defaultCutSettingList(image)) {
            if (layer && layer->priority >= 0 && layer->doOutput && layer->subLayerCount() > 0
                && layer->subLayer(0).type != CutType_Tool)
                return true;
        }
    }
    return false;
}

void MainWindow::pollGalvoInputs()
{
    Protocol *protocol = appState().protocol;
    if (!protocol)
        return;
    // A dialog that acts on the inputs reads them itself while it is open:
    // a press read here would be lost to it.
    if (GalvoInputReader::windowReads()) {
        const bool start = protocol->externalStartTriggered();
        const bool frame = protocol->externalFrameTriggered();
        if ((start || frame) && !modalDialogOpen()) {
            if (debugLogFlag) {
                if (start)
                    qDebug() << "External start triggered (main)";
                if (frame)
                    qDebug() << "External frame triggered (main)";
            }
            auto refuse = [this](const QString &text) {
                showHighlitMessage(text, true);
                QTimer::singleShot(kNoticeClearMs, this, &MainWindow::ClearHighlitMessage_Slot);
            };
            if (ui->cbCutSelected->isChecked()) {
                if (m_selection.shapes.isEmpty()) {
                    refuse(tr("Start Marking triggered, but nothing selected."));
                    return;
                }
            } else if (!anyLayerSetToOutput()) {
                refuse(tr("Start Marking triggered, but no layers set to output."));
                return;
            }
            if (frame)
                on_pbFrame_clicked();
            else
                on_pbStart_clicked();
            return;
        }
    }
    // The machine paused itself (door or pause input): the button offers Resume.
    if (protocol->isPaused() && m_pauseShowsPause) {
        if (protocol->isDoorOpen())
            m_statusLabel2->setText(tr("Door opened - automatically paused."));
        setPauseCaption(false);
    }
}

void MainWindow::showEvent(QShowEvent *)
{
    restoreWindowGeometry();
}
