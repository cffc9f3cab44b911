#include "ui/controlwidgetbase.h"

#include "app/appstate.h"

namespace {
void notifyControlWidget(ControlWidgetBase *widget, void *source)
{
    widget->onToolSettingsChanged(source);
}
} // namespace

ControlWidgetBase::ControlWidgetBase(QWidget *parent) : QWidget(parent)
{
    ToolModel::setControlWidgetNotifier(&notifyControlWidget);
    appState().toolModel.registerControlWidget(this);
}

ControlWidgetBase::~ControlWidgetBase()
{
    appState().toolModel.unregisterControlWidget(this);
}
