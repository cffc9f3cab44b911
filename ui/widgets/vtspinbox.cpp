#include "ui/widgets/vtspinbox.h"

#include <QEvent>

bool VTSpinBox::event(QEvent *event)
{
    // Handled but never accepted: the shortcut map then runs the shortcut.
    if (event->type() == QEvent::ShortcutOverride)
        return true;
    return QDoubleSpinBox::event(event);
}
