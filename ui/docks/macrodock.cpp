// The Macros dock and its button panel.

#include "ui/docks/macrodock.h"

#include "CoreGui/laser/gcode/protocol_gcode_base.h"
#include "CoreGui/laser/protocol.h"
#include "app/core/appstate.h"
#include "model/document/laserdevice.h"
#include "ui/dialogs/jobroadhost.h"
#include "ui/docks/macrodialogs.h"
#include "ui/docks/macrorefusal.h"

#include <QDebug>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

// ---- MacroWidget ----

MacroWidget::MacroWidget(QWidget *parent) : QWidget(parent)
{
    // The outer layout holds the scroll area with the macro buttons and, below it, a fixed row for
    // Manage, so Manage stays in view however long the list grows.
    auto *layout = new QVBoxLayout(this);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    auto *content = new QWidget(scroll);
    auto *contentLayout = new QVBoxLayout(content);
    // The grid may hold only the macro buttons or the hint, because onMacroClicked takes a
    // button's place in it as the macro's index.
    m_grid = new QGridLayout;
    for (int column = 0; column < 3; ++column)
        m_grid->setColumnStretch(column, 1);
    contentLayout->addLayout(m_grid);
    contentLayout->addStretch();
    scroll->setWidget(content);
    layout->addWidget(scroll);

    auto *row = new QHBoxLayout;
    row->addStretch();
    pbManage = new QPushButton(tr("Manage"), this);
    row->addWidget(pbManage);
    layout->addLayout(row);
    connect(pbManage, &QPushButton::clicked, this, &MacroWidget::onManageClicked);
    // The first fill comes last because it needs m_grid; without a device it returns at once and a
    // later rebuild() fills the panel.
    rebuild();
}

// Macro buttons are left alone, since their labels are the device's own text, and the hint exists
// only while there are no macros.
void MacroWidget::retranslate()
{
    pbManage->setText(tr("Manage"));
    if (m_hint)
        m_hint->setText(tr("Click \"Manage\" to add custom macros."));
}

void MacroWidget::rebuild()
{
    const LaserDevice *device = appState().device;
    if (!device)
        return;
    const int n = int(device->macros.size());
    // Surplus buttons go from the end, so those that stay keep their grid places and with them
    // their macro indexes.
    while (m_buttons.size() > n) {
        QPushButton *b = m_buttons.takeLast();
        m_grid->removeWidget(b);
        // deleteLater() acts only once control is back in the event loop, so the button is cut
        // from its slot and hidden now.
        b->disconnect();
        b->hide();
        b->deleteLater();
    }
    // The hint must leave the grid before buttons are added, or it would hold index 0 and shift
    // each button to the macro after its own.
    if (n > 0 && m_hint) {
        m_grid->removeWidget(m_hint);
        m_hint->hide();
        m_hint->deleteLater();
        m_hint = nullptr;
    } else if (n == 0 && m_buttons.isEmpty() && !m_hint) {
        m_hint = new QLabel(tr("Click \"Manage\" to add custom macros."), this);
        m_grid->addWidget(m_hint, 0, 0);
    }
    for (int i = int(m_buttons.size()); i < n; ++i) {
        auto *b = new QPushButton(device->macros.at(i).label, this);
        connect(b, &QPushButton::clicked, this, &MacroWidget::onMacroClicked);
        // Three to a row: macro 4 goes to row 1, column 1.
        m_grid->addWidget(b, i / 3, i % 3);
        m_buttons.append(b);
    }
    // Kept buttons may now stand for another macro after an edit or a device change, so the labels
    // are written again from the list.
    for (int i = 0; i < n; ++i)
        m_buttons.at(i)->setText(device->macros.at(i).label);
}

void MacroWidget::runMacro(int index)
{
    const LaserDevice *device = appState().device;
    Protocol *protocol = appState().protocol;
    if (!device || !protocol)
        return;
    // A click whose sender is not found in the grid arrives here as -1.
    if (index < 0 || index >= device->macros.size()) {
        qDebug() << "Invalid macro index:" << index;
        return;
    }
    const DeviceMacro &macro = device->macros.at(index);
    if (macro.content.isEmpty()) {
        qDebug() << "Cannot send macro" << macro.label;
        return;
    }
    // A transfer under way holds the machine as a job does.
    if (protocol->isBusy() || protocol->isTransferring() || !protocol->isConnected()) {
        qDebug() << "Cannot send macro" << macro.label;
        refused(macroRefusalOf(*protocol));
        return;
    }
    // A macro moves the head as any job does: the test fire goes off
    // first, and a fire that did not go off sends nothing.
    if (JobRoadHost *host = jobRoadHost(); host && !host->laserOffBeforeRun()) {
        qDebug() << "Macro not sent: the test fire is still on" << macro.label;
        refused(MacroRefusal::FireStillOn);
        return;
    }
    const QByteArray bytes = macro.content.toLatin1();
    bool taken = false;
    // One "$" anywhere decides for the whole macro: "G0 X10" followed by a "$H" line goes through
    // sendCommandSequence in one piece. sendJobData reports success as 0, sendCommandSequence as
    // true.
    if (!bytes.contains('$')) {
        taken = protocol->sendJobData(bytes, false, true) == 0;
    } else if (auto *gcode = dynamic_cast<Protocol_GCode_Base *>(protocol); gcode && protocol->isGCodeDialect()) {
        // Settings and system commands are written outside the job stream
        // and waited for.
        taken = gcode->sendCommandSequence(bytes);
    } else {
        refused(MacroRefusal::NoDollarCommands);
        return;
    }
    // The calls above only say yes or no, so the reason is read from the protocol's state straight
    // away, before it can change.
    if (!taken)
        refused(macroRefusalOf(*protocol));
}

void MacroWidget::refused(MacroRefusal why)
{
    showMacroRefusal(why, tr("Macros"), this);
}

void MacroWidget::onManageClicked()
{
    const LaserDevice *device = appState().device;
    if (!device)
        return;
    auto *dialog = new MacroManageDialog(device->macros, this);
    connect(dialog, &QDialog::finished, this, &MacroWidget::onManageFinished);
    // open() returns at once and the result arrives in onManageFinished, which looks the device up
    // again because it may have changed while the dialog was up.
    dialog->open();
}

void MacroWidget::onManageFinished(int result)
{
    auto *dialog = qobject_cast<MacroManageDialog *>(sender());
    if (!dialog)
        return;
    if (LaserDevice *device = appState().device; device && result == QDialog::Accepted) {
        dialog->collectMacros(device->macros);
        rebuild();
    }
    // The dialog is still emitting finished() here, so it must not be deleted directly; this runs
    // after a cancel too.
    dialog->deleteLater();
}

void MacroWidget::onMacroClicked()
{
    auto *button = qobject_cast<QWidget *>(sender());
    // indexOf counts items in the order they were added, which is macro order: the button at row
    // 1, column 0 gives 3. It gives -1 for a widget that is not in the grid.
    runMacro(button ? m_grid->indexOf(button) : -1);
}

// ---- MacroDock ----

MacroDock::MacroDock(QWidget *parent) : QDockWidget(parent)
{
    // QMainWindow finds a dock's saved state by object name, so this stays untranslated and
    // unchanged.
    setObjectName(QStringLiteral("Macros"));
    setAllowedAreas(Qt::AllDockWidgetAreas);
    setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable |
                QDockWidget::DockWidgetFloatable);
    m_widget = new MacroWidget(this);
    setWidget(m_widget);
    // Needs m_widget, which it passes the call on to.
    retranslate();
}

MacroDock::~MacroDock() = default;

void MacroDock::refresh()
{
    m_widget->rebuild();
}

void MacroDock::retranslate()
{
    setWindowTitle(tr("Macros", "Shortcut buttons to run more complex device instructions"));
    m_widget->retranslate();
}
