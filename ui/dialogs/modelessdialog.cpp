/*
 * Logs each show and the destruction of a dialog, holding its parent in a pointer that clears
 * itself.
 */
#include "ui/dialogs/modelessdialog.h"

#include <QDebug>

ModelessDialog::ModelessDialog(QWidget *parent) : QDialog(parent), m_parent(parent) {}

ModelessDialog::~ModelessDialog()
{
    qDebug("ModelessDialog Destroy");
}

void ModelessDialog::showEvent(QShowEvent *event)
{
    qDebug("ModelessDialog Show");
    QDialog::showEvent(event);
}
