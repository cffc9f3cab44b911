// The least Art Library dock.

#include "ui/docks/artbrowser.h"

#include <QPushButton>
#include <QVBoxLayout>

ArtBrowser::ArtBrowser(QWidget *parent) : QDockWidget(parent)
{
    setObjectName(QStringLiteral("ArtBrowser"));
    setAcceptDrops(true);
    auto *contents = new QWidget(this);
    auto *layout = new QVBoxLayout(contents);
    pbAddSelection = new QPushButton(contents);
    pbAddSelection->setObjectName(QStringLiteral("pbAddSelection"));
    pbAddSelection->setEnabled(false);
    layout->addWidget(pbAddSelection);
    setWidget(contents);
    retranslate();
}

ArtBrowser::~ArtBrowser() = default;

void ArtBrowser::reloadLibraries()
{
}

void ArtBrowser::refreshContent()
{
}

void ArtBrowser::setSelectionAvailable(bool available)
{
    // No tree entry can be chosen yet, so the button stays off.
    m_selectionAvailable = available;
}

bool ArtBrowser::isDragSource(const QObject *) const
{
    return false;
}

bool ArtBrowser::shapeListFromMimeData(const QMimeData *, QByteArray &) const
{
    // No entries to drag yet.
    return false;
}

void ArtBrowser::retranslate()
{
    setWindowTitle(tr("Art Library"));
    pbAddSelection->setText(tr("Add Selection"));
}
