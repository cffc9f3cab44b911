// The least Variable Text dock.

#include "ui/docks/variabletextwidget.h"

VariableTextWidget::VariableTextWidget(QWidget *parent) : QDockWidget(parent)
{
    setObjectName(QStringLiteral("VariableTextWidget"));
    setWidget(new QWidget(this));
    retranslate();
}

VariableTextWidget::~VariableTextWidget() = default;

void VariableTextWidget::refresh()
{
}

void VariableTextWidget::retranslate()
{
    setWindowTitle(tr("Variable Text"));
}
