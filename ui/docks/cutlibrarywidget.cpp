// The least Material Library dock.

#include "ui/docks/cutlibrarywidget.h"

CutLibraryWidget::CutLibraryWidget(QWidget *parent) : QDockWidget(parent)
{
    setObjectName(QStringLiteral("CutLibraryWidget"));
    setWidget(new QWidget(this));
    retranslate();
}

CutLibraryWidget::~CutLibraryWidget() = default;

bool CutLibraryWidget::event(QEvent *event)
{
    return QDockWidget::event(event);
}

bool CutLibraryWidget::saveLibrary(bool)
{
    // Nothing is ever changed here, so there is nothing to lose.
    m_modified = false;
    return true;
}

void CutLibraryWidget::setDeviceLibrary(const QString &path)
{
    if (path.isEmpty())
        unloadLibrary(false);
    else
        m_path = path;
}

void CutLibraryWidget::unloadLibrary(bool)
{
    m_path.clear();
    m_modified = false;
}

void CutLibraryWidget::refreshUnits()
{
}

void CutLibraryWidget::retranslate()
{
    setWindowTitle(tr("Material Library"));
}

void CutLibraryWidget::setDeviceSwitching(bool switching)
{
    m_switching = switching;
    if (!switching)
        m_changePending = false;
}
