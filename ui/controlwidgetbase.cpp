// A panel's registration with the tool model. The constructor also installs
// the model's notifier, so the core layer can tell a panel of settings
// changes without knowing the widget class.

#include "ui/controlwidgetbase.h"

#include "app/core/appstate.h"

namespace {
void notifyControlWidget(ControlWidgetBase *widget, void *source)
{
    // Senders of settings changes are QObjects (panels, protocols); the
    // event carries them untyped.
    widget->onToolSettingsChanged(static_cast<QObject *>(source));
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
