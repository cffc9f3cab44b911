#include "ui/dialogs/imagedialogs.h"

#include "model/layers/cutsetting.h"
#include "model/shapes/bitmapshape.h"

#include <QCheckBox>
#include <QVBoxLayout>

AdjustImageDialog::AdjustImageDialog(QWidget *parent, Protocol *protocol, BitmapShape *bitmap)
    : LeastDialog(parent, tr("Adjust Image")), m_protocol(protocol), m_bitmap(bitmap)
{
    if (!bitmap)
        return;
    if (const CutSetting *layer = bitmap->layer) {
        imageMode = layer->ditherMode;
        dpi = layer->dpi;
        if (layer->subLayerCount() > 0)
            interval = layer->subLayer(0).interval;
        negative = layer->negative;
        cellsPerInch = layer->cellsPerInch;
        halftoneAngle = layer->halftoneAngle;
        linkPath = layer->linkPath;
    }
    bitmap->getFloatProperty(3, gamma);
    bitmap->getFloatProperty(4, contrast);
    bitmap->getFloatProperty(5, brightness);
    bitmap->getIntProperty(6, enhanceRadius);
    bitmap->getFloatProperty(7, enhanceAmount);
}

CopyAlongPathDialog::CopyAlongPathDialog(QWidget *parent) : LeastDialog(parent, tr("Copy Along Path"))
{
    cbSelectResults = new QCheckBox(tr("Select results"), this);
    cbSelectResults->setObjectName(QStringLiteral("cbSelectResults"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(cbSelectResults);
}

CopyAlongPathDialog::~CopyAlongPathDialog()
{
    qDeleteAll(copies);
}

void CopyAlongPathDialog::setShapes(Shape *source, Shape *path)
{
    m_source = source;
    m_path = path;
}
