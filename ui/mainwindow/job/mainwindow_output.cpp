// The shapes a job outputs and the job buttons that need a design.

#include "ui/mainwindow/mainwindow.h"

#include "app/core/appstate.h"
#include "model/document/projectdocument.h"
#include "model/shapes/arrayshape.h"
#include "model/shapes/groupshape.h"
#include "ui/alerts/alertbox.h"
#include "ui/layerlistpanel.h"

#include "ui_mainwindow.h"

bool MainWindow::collectOutputShapes(QList<Shape *> &shapes)
{
    const bool onlySelected = ui->cbCutSelected->isChecked();
    if (!onlySelected) {
        // A full output is never limited by an earlier selected-only run.
        ProjectDocument *document = appState().document;
        for (Shape *s = document ? document->firstShape() : nullptr; s; s = GroupShape::nextSibling(s)) {
            if (s->type() == ShapeType::VirtualArray)
                static_cast<ArrayShape *>(s)->selectedOnly = false;
            // A group goes as one shape; the builder decides about its members.
            if (s->isLayerOutput())
                shapes.append(s);
        }
    } else {
        QList<ArrayShape *> arrays;
        for (Shape *s : std::as_const(m_selection.shapes)) {
            if (!s->isLayerOutput())
                continue;
            shapes.append(s);
            if (s->owningArray && !arrays.contains(s->owningArray))
                arrays.append(s->owningArray);
        }
        // The arrays give only the copies of their selected sources.
        for (ArrayShape *array : std::as_const(arrays)) {
            array->selectedOnly = true;
            shapes.append(array);
        }
    }
    if (!shapes.isEmpty())
        return true;
    reportNothingToOutput();
    return false;
}

void MainWindow::reportNothingToOutput()
{
    if (ui->cbCutSelected->isChecked() && m_selection.shapes.isEmpty()) {
        // OK is also the Escape answer; either way the user starts again.
        if (!showAlertOkCancelWarning(tr("Nothing Selected"),
                                      tr("You have 'Cut Selected Graphics' enabled, but have not selected anything."),
                                      tr("Turn off Cut Selected"), true, this))
            ui->cbCutSelected->setChecked(false);
    } else {
        showAlertWarning(tr("No Layers set to Output"), tr("You have no layers in your project set to output."), false,
                         false, this);
    }
}

void MainWindow::updateOutputButtons()
{
    const ProjectDocument *document = appState().document;
    const bool hasShapes = document && document->firstShape();
    for (QWidget *button : {static_cast<QWidget *>(ui->pbStart), static_cast<QWidget *>(ui->pbSendFile),
                            static_cast<QWidget *>(ui->pbSaveToUFile), static_cast<QWidget *>(ui->pbFrame),
                            static_cast<QWidget *>(ui->pbOFrame)})
        button->setEnabled(hasShapes);
    ui->actionSave_cut_file->setEnabled(hasShapes);
    const bool layerSelected = m_layerList && m_layerList->selectedCutSetting();
    ui->actionSelect_layer_vectors->setEnabled(layerSelected);
    ui->actionFlash_layer_shapes->setEnabled(layerSelected);
}
