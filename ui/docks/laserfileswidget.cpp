// The least controller files dock.

#include "ui/docks/laserfileswidget.h"

LaserFilesWidget::LaserFilesWidget(QWidget *parent) : QDockWidget(parent)
{
    setObjectName(QStringLiteral("LaserFilesWidget"));
    container = new QWidget(this);
    container->setObjectName(QStringLiteral("container"));
    setWidget(container);
    retranslate();
}

LaserFilesWidget::~LaserFilesWidget() = default;

void LaserFilesWidget::refreshList()
{
}

void LaserFilesWidget::setAvailable(bool on)
{
    container->setEnabled(on);
}

void LaserFilesWidget::retranslate()
{
    setWindowTitle(tr("Laser Files"));
}
