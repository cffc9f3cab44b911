// The least Macros dock.

#include "ui/docks/macrodock.h"

MacroDock::MacroDock(QWidget *parent) : QDockWidget(parent)
{
    setObjectName(QStringLiteral("Macros"));
    setAllowedAreas(Qt::AllDockWidgetAreas);
    setWidget(new QWidget(this));
    retranslate();
}

MacroDock::~MacroDock() = default;

void MacroDock::refresh()
{
}

void MacroDock::retranslate()
{
    setWindowTitle(tr("Macros", "Shortcut buttons to run more complex device instructions"));
}
