// The one modeless tool dialog and the text editor.

#include "ui/mainwindow/mainwindow.h"

#include "ui/mainwindow/leastform.h"

#include <QDialog>

#include <utility>

// Shows one dialog beside the window while the other direct child widgets are disabled. The
// shorter overloads end in this one, which keeps the dialog and its callback in modelessDialog and
// modelessCallback until modeless_closed runs on the finished signal. While modelessDialog is set,
// a further call returns false and drops its callback.
bool MainWindow::showModelessDialog(QDialog *dialog, const QList<QWidget *> &keepEnabled,
                                    std::function<void(int)> closed)
{
    if (!dialog || modelessDialog)
        return false;
    modelessDialog = dialog;
    modelessCallback = std::move(closed);
    connect(dialog, &QDialog::finished, this, &MainWindow::modeless_closed);
    // Only the direct children: the kept ones stay usable.
    for (QObject *child : children()) {
        auto *widget = qobject_cast<QWidget *>(child);
        // Disabling a widget disables its descendants too, so a kept widget must itself be a
        // direct child. A dialog parented to this window is in the list as well and has to be
        // skipped.
        if (widget && widget != dialog && !keepEnabled.contains(widget))
            widget->setEnabled(false);
    }
    dialog->show();
    return true;
}

bool MainWindow::showModelessDialog(QDialog *dialog, QWidget *keepEnabled, std::function<void(int)> closed)
{
    // A null keepEnabled matches no child, so everything but the dialog is disabled.
    return showModelessDialog(dialog, QList<QWidget *>{keepEnabled}, std::move(closed));
}

bool MainWindow::showModelessDialog(QDialog *dialog, std::function<void(int)> closed)
{
    return showModelessDialog(dialog, centralWidget(), std::move(closed));
}

void MainWindow::on_actionEdit_Text_triggered()
{
    leastForm("on_actionEdit_Text_triggered");
}

void MainWindow::ShowEditTextDialog()
{
    on_actionEdit_Text_triggered();
}

void MainWindow::actionCenter_Finder_closed(int)
{
    leastForm("actionCenter_Finder_closed");
}

void MainWindow::actionPnCWizard_closed(int)
{
    leastForm("actionPnCWizard_closed");
}

