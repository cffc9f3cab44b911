// The one modeless tool dialog at a time, the text editor and the closing
// callbacks of the centre finder and the print-and-cut wizard.

#include "ui/mainwindow/mainwindow.h"

#include "model/shapes/shape.h"
#include "model/shapes/textshape.h"
#include "ui/canvas/editwindow.h"
#include "ui/canvas/uitool.h"
#include "ui/dialogs/dialogfactory.h"
#include "ui/dialogs/properties/measuretooldialog.h"
#include "ui/text/edittextdialog.h"

#include "ui_mainwindow.h"

#include <QDialog>

#include <memory>
#include <utility>

bool MainWindow::showModelessDialog(QDialog *dialog, const QList<QWidget *> &keepEnabled,
                                    std::function<void(int)> closed)
{
    if (!dialog || dialog == modelessDialog)
        return false;
    // Refused while another is open: neither shown nor kept, and gone later,
    // so no opener is left holding it.
    if (modelessDialog) {
        dialog->deleteLater();
        return false;
    }
    modelessDialog = dialog;
    modelessCallback = std::move(closed);
    connect(dialog, &QDialog::finished, this, &MainWindow::modeless_closed);
    // Only the direct children: the kept ones stay usable.
    for (QObject *child : children()) {
        auto *widget = qobject_cast<QWidget *>(child);
        if (widget && widget != dialog && !keepEnabled.contains(widget))
            widget->setEnabled(false);
    }
    dialog->show();
    return true;
}

bool MainWindow::showModelessDialog(QDialog *dialog, QWidget *keepEnabled, std::function<void(int)> closed)
{
    return showModelessDialog(dialog, QList<QWidget *>{keepEnabled}, std::move(closed));
}

bool MainWindow::showModelessDialog(QDialog *dialog, std::function<void(int)> closed)
{
    return showModelessDialog(dialog, centralWidget(), std::move(closed));
}

void MainWindow::on_actionEdit_Text_triggered()
{
    if (m_selection.shapes.isEmpty() || m_selection.shapes.first()->type() != ShapeType::Text)
        return;
    // The editor's undo step must not reach a tool's preview copy, and with
    // another tool dialog open the window stays as it is. The measure
    // dialog closes with its tool below.
    if (!editCommandsAllowed() || (modelessDialog && modelessDialog != m_measureDialog))
        return;
    auto *text = static_cast<TextShape *>(m_selection.shapes.first());
    toolToRestore = m_toolId;
    selectTool(ToolViewDrag);
    m_canvas->viewLocked = true;
    std::unique_ptr<EditTextDialog> dialog = makeDialog<EditTextDialog>(this);
    dialog->setTextShape(text);
    showModelessDialog(dialog.release(), centralWidget(), [this](int result) { Edit_Text_closed_callback(result); });
}

void MainWindow::ShowEditTextDialog()
{
    on_actionEdit_Text_triggered();
}

void MainWindow::actionCenter_Finder_closed(int)
{
    startAutoSaveTimer();
    selectTool(toolToRestore);
    m_canvas->viewLocked = false;
}

void MainWindow::actionPnCWizard_closed(int result)
{
    actionCenter_Finder_closed(result);
    updateModeIndicator();
    if (ui->actionAlign_Output_to_Targets->isChecked() || ui->actionAlign_Output_to_Targets_no_scaling->isChecked())
        disableConflictingModes(1);
}
