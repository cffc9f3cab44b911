/*
 * Builds a small dialog with one check box and keeps the source and path pointers for its caller;
 * shapes still listed in copies are deleted with the dialog.
 */
#include "ui/dialogs/imagedialogs.h"

#include <QCheckBox>
#include <QVBoxLayout>

CopyAlongPathDialog::CopyAlongPathDialog(QWidget *parent) : LeastDialog(parent, tr("Copy Along Path"))
{
    cbSelectResults = new QCheckBox(tr("Select results"), this);
    cbSelectResults->setObjectName(QStringLiteral("cbSelectResults"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(cbSelectResults);
}

CopyAlongPathDialog::~CopyAlongPathDialog()
{
    qDeleteAll(copies);
}

void CopyAlongPathDialog::setShapes(Shape *source, Shape *path)
{
    m_source = source;
    m_path = path;
}
