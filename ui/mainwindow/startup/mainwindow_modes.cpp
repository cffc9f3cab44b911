// The status bar's highlighted notices and the three output modes (rotary,
// cylinder correction, print-and-cut alignment), which exclude one another.

#include "ui/mainwindow/mainwindow.h"

#include "CoreGui/laser/protocol.h"
#include "CoreGui/laser/protocolsupport.h"
#include "CoreGui/laserstatus.h"
#include "app/core/appstate.h"
#include "app/core/laserevent.h"
#include "ui/theme/stylesheets.h"

#include "ui_mainwindow.h"

#include <QLabel>
#include <QSignalBlocker>
#include <QStatusBar>

namespace {

// Writes the status bar's notices and keeps the output modes from being on together.
// m_statusLabel2 carries a passing notice, and m_highlightShown tells ClearHighlitMessage_Slot
// whether there is one to take away. updateModeIndicator reads the modes from the protocol and the
// alignment actions and carries them to the icons, the cylinder box and m_statusLabel3.
// disableConflictingModes works the other way, switching off whatever conflicts with the mode
// being kept, and makes no call to updateModeIndicator itself.
QString namedStyleSheet(const char *name)
{
    StyleSheets *sheets = appState().styleSheets;
    return sheets ? sheets->get(QLatin1String(name)) : QString();
}

QIcon modeIcon(const char *base, bool on)
{
    // The base has no suffix: ":/res/icons/cylinder-project" becomes "cylinder-project-on.png"
    // when on and "cylinder-project.png" when off, so each mode needs both pictures.
    return QIcon(QLatin1String(base) + (on ? QLatin1String("-on.png") : QLatin1String(".png")));
}

// A network Ruida reads its rotary setting from the machine, which blocks
// the GUI thread while nobody answers.
bool mayAskController(const Protocol &protocol)
{
    if (protocol.name() != QLatin1String("Ruida") || !isNetworkConnection(protocol.connection))
        return true;
    return protocol.isConnected();
}

} // namespace

void MainWindow::showHighlitMessage(const QString &text, bool info)
{
    m_statusLabel2->setText(text);
    m_statusLabel2->setStyleSheet(namedStyleSheet(info ? "LabelStatusInfo" : "LabelStatusSuccess"));
    // repaint() draws at once instead of on the next turn of the event loop, so the notice is seen
    // even when the caller goes on working.
    statusBar()->repaint();
    m_highlightShown = true;
}

void MainWindow::sayHeldValues(const QStringList &held)
{
    if (held.isEmpty() || !m_statusLabel2)
        return;
    // tr() fills %n and arg() then fills %1. Three held values A, B and C give "A (and 2 more held
    // values, named in the log)"; a single one is shown as it is.
    showHighlitMessage(held.size() == 1 ? held.first()
                                        : tr("%1 (and %n more held values, named in the log)", nullptr,
                                             int(held.size() - 1))
                                              .arg(held.first()),
                       true);
}

void MainWindow::ClearHighlitMessage_Slot()
{
    if (!m_highlightShown)
        return;
    m_statusLabel2->clear();
    m_statusLabel2->setStyleSheet(namedStyleSheet("LabelStatusNormal"));
    statusBar()->repaint();
    m_highlightShown = false;
}

void MainWindow::updateModeIndicator()
{
    if (appState().closing)
        return;
    bool rotary = false;
    bool cylinder = false;
    bool printAndCut = false;
    if (Protocol *protocol = appState().protocol) {
        if (mayAskController(*protocol)) {
            // The return value tells whether the setting could be read, and only then does the
            // value in "on" count. A mode that is unsupported or unreadable is shown as off.
            bool on = false;
            if (protocol->supportsRotary() && protocol->rotaryEnabled(on))
                rotary = on;
            on = false;
            if (protocol->supportsCylinderCorrection() && protocol->cylinderCorrectionEnabled(on))
                cylinder = on;
        }
        // This comes from the window's own actions and needs no answer from the machine, so it is
        // right even when the controller was not asked.
        printAndCut = ui->actionAlign_Output_to_Targets->isChecked()
                      || ui->actionAlign_Output_to_Targets_no_scaling->isChecked();
    }
    {
        // The box's own handler would write the flag back to the machine.
        const QSignalBlocker blocker(ui->cbCylCorEnabled);
        ui->cbCylCorEnabled->setChecked(cylinder);
    }

    QStringList names;
    if (rotary)
        names << tr("Rotary");
    if (cylinder)
        names << tr("Cylinder Correction");
    if (printAndCut)
        names << tr("Print and Cut");
    ui->actionRotary_Setup->setIcon(modeIcon(":/res/icons/rotate-rotary", rotary));
    ui->actionCylinderProject->setIcon(modeIcon(":/res/icons/cylinder-project", cylinder));
    ui->actionPrint_and_Cut->setIcon(modeIcon(":/res/icons/print_and_cut", printAndCut));

    const QString text = names.isEmpty() ? QString() : tr("Enabled Mode(s): ") + names.join(QStringLiteral(", "));
    m_statusLabel3->setText(text);
    m_statusLabel3->setStyleSheet(namedStyleSheet(text.isEmpty() ? "LabelStatusNormal" : "LabelStatusSuccess"));
    statusBar()->repaint();
}

void MainWindow::disableConflictingModes(int keep)
{
    Protocol *protocol = appState().protocol;
    if (!protocol)
        return;
    // setChecked() does not emit triggered(), so a handler bound to that signal does not run; the
    // laser status widget is therefore told here directly.
    const auto uncheckAlignment = [this] {
        ui->actionAlign_Output_to_Targets->setChecked(false);
        ui->actionAlign_Output_to_Targets_no_scaling->setChecked(false);
        ui->lsLaserStatus->setPrintAndCutMode(false, false);
    };
    switch (keep) {
    case kKeepRotary:
        protocol->setCylinderCorrectionEnabled(false);
        uncheckAlignment();
        LaserEvent::send(RepaintCanvas);
        break;
    // The alignment is the mode being kept here, so its actions stay checked and only the two
    // protocol settings are switched off.
    case kKeepPrintAndCut:
        protocol->setCylinderCorrectionEnabled(false);
        protocol->setRotaryEnabled(false);
        break;
    case kKeepCylinderCorrection:
        protocol->setRotaryEnabled(false);
        uncheckAlignment();
        updatePrintAndCutAlignment();
        LaserEvent::send(RepaintCanvas);
        break;
    default:
        break;
    }
}
