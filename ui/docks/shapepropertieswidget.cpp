// The least Shape Properties dock.

#include "ui/docks/shapepropertieswidget.h"

ShapePropertiesWidget::ShapePropertiesWidget(QWidget *parent) : QDockWidget(parent)
{
    setObjectName(QStringLiteral("ShapePropertiesWidget"));
    setWidget(new QWidget(this));
    retranslate();
}

ShapePropertiesWidget::~ShapePropertiesWidget() = default;

bool ShapePropertiesWidget::event(QEvent *event)
{
    return QDockWidget::event(event);
}

void ShapePropertiesWidget::refresh()
{
}

void ShapePropertiesWidget::retranslate()
{
    setWindowTitle(tr("Shape Properties"));
}
