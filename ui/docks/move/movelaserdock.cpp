// The Move dock around its one panel.

#include "ui/docks/move/movelaserdock.h"

#include "ui/docks/move/movelaserwidget.h"

// Wraps a single MoveLaserWidget in a dock that can be closed, moved and floated. The object name
// stays fixed as the key for saved window state, while retranslate() renews the title and passes
// the language change on to the panel.
MoveLaserDock::MoveLaserDock(QWidget *parent) : QDockWidget(parent)
{
    setObjectName(QStringLiteral("Move"));
    setAllowedAreas(Qt::AllDockWidgetAreas);
    setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable
                | QDockWidget::DockWidgetFloatable);
    m_widget = new MoveLaserWidget(this);
    setWidget(m_widget);
    setWindowTitle(tr("Move"));
}

MoveLaserDock::~MoveLaserDock() = default;

void MoveLaserDock::retranslate()
{
    setWindowTitle(tr("Move"));
    m_widget->retranslate();
}
