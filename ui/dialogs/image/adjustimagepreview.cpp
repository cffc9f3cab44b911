// The two views of the image adjustment dialog: the source as it lies on
// the canvas and the result exactly as the job builder rasterises it.

#include "ui/dialogs/image/adjustimagedialog.h"

#include "job/raster/imagescanner.h"
#include "model/layers/cutsetting.h"
#include "model/layers/cutsetting_fields.h"
#include "model/shapes/bitmapshape.h"
#include "ui/widgets/bitmapinteractionwidget.h"

#include <QDebug>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

#include <algorithm>

namespace {

// The result view's picture is at most about a screen: no coarser than the
// job's own, and never below this many pixels on its longer side.
constexpr int kLeastPreviewSide = 1024;

} // namespace

int AdjustImageDialog::previewScreenSide() const
{
    const QScreen *s = screen() ? screen() : QGuiApplication::primaryScreen();
    if (!s)
        return kLeastPreviewSide;
    const QSize size = s->size() * s->devicePixelRatio();
    return std::max(size.width(), size.height());
}

void AdjustImageDialog::SourceTransform(QTransform &transform, float &width, float &height) const
{
    transform = QTransform();
    width = 0.0f;
    height = 0.0f;
    if (!image)
        return;
    try {
        const QImage &source = image->imageToSave();
        if (source.isNull())
            return;
        const QTransform t = image->globalTransform().toQTransform();
        const float w = float(source.width());
        const float h = float(source.height());
        const QPointF corners[] = {t.map(QPointF(0, 0)), t.map(QPointF(0, h)), t.map(QPointF(w, 0)),
                                   t.map(QPointF(w, h))};
        qreal minX = corners[0].x(), maxX = minX, minY = corners[0].y(), maxY = minY;
        for (const QPointF &c : corners) {
            minX = std::min(minX, c.x());
            maxX = std::max(maxX, c.x());
            minY = std::min(minY, c.y());
            maxY = std::max(maxY, c.y());
        }
        transform = t * QTransform::fromTranslate(-minX, -minY) * QTransform::fromScale(1, -1);
        width = float(maxX - minX);
        height = float(maxY - minY);
    } catch (...) {
        qDebug() << "Unhandled exception in AdjustImageDialog::SourceTransform";
        transform = QTransform();
        width = 0.0f;
        height = 0.0f;
    }
}

void AdjustImageDialog::updatePreview(bool source, bool result, bool refit)
{
    if (!image || !layer)
        return;
    if (source) {
        if (image->sourceImage)
            lblInputSize->setText(QString::asprintf("%d x %d", image->sourceImage->width(),
                                                    image->sourceImage->height()));
        else
            lblInputSize->clear();
        const QImage &picture = image->imageToSave();
        if (refit) {
            QTransform transform;
            float w = 0.0f, h = 0.0f;
            SourceTransform(transform, w, h);
            bmMapOriginal->setImageTransform(transform);
            bmMapOriginal->setLogicalSize(w, h, true);
            bmMapOriginal->setImage(picture);
        } else {
            bmMapOriginal->replaceImage(picture);
        }
        bmMapOriginal->update();
    }
    if (result) {
        // A fresh scanner each time, with the settings the job would use, at
        // the job's interval or, for a picture larger than the screen, at
        // the coarser one that makes it about screen size.
        ImageScanner scanner;
        // A laser job runs a layer within the laser's boxes (a fiber layer's
        // 5080 dpi at 2540): so does its picture here.
        CutSetting run = *layer->resolved();
        if (!isGalvo())
            holdToLaserFieldRanges(run, false);
        CutSetting *effective = &run;
        const float interval = effective->subLayerCount() > 0 ? effective->subLayer(0).interval : 0.0f;
        int columns = 0;
        int rows = 0;
        Rect2 box;
        const bool scannable = ImageScanner::targetSize(image, interval, columns, rows, box);
        const int screenSide = std::max(kLeastPreviewSide, previewScreenSide());
        const float previewInterval =
            std::max({interval, box.width / float(screenSide), box.height / float(screenSide)});
        QImage picture;
        if (scannable) {
            scanner.GenerateTargetImage(image, previewInterval, *effective);
            const auto found = scanner.targets.find(image);
            if (found != scanner.targets.end())
                picture = found->second.processed;
        }
        if (picture.width() != 0 && picture.height() != 0)
            lblOutputSize->setText(QString::asprintf("%d x %d", columns, rows));
        else
            lblOutputSize->setText(tr("Out of memory. Try decreasing the line interval or image size."));
        bmMapProcessed->setImageTransform(QTransform::fromScale(1, -1));
        if (refit) {
            bmMapProcessed->setImage(picture);
        } else {
            bmMapProcessed->replaceImage(picture);
            bmMapProcessed->setLogicalSize(float(picture.width()), float(picture.height()), false);
            bmMapProcessed->zoom = bmMapOriginal->zoom;
            bmMapProcessed->updateViewTransform();
        }
        bmMapProcessed->update();
    }
}

void AdjustImageDialog::followView(BitmapInteractionWidget *to, const Point2 *fraction, const float *zoom)
{
    // Fields set directly: the other view emits nothing, so no echo.
    if (fraction)
        to->center = Point2(to->bounds.x + to->bounds.width * fraction->x,
                            to->bounds.y + to->bounds.height * fraction->y);
    if (zoom)
        to->zoom = *zoom;
    to->updateViewTransform();
    to->update();
}

void AdjustImageDialog::orig_viewCenterChanged(const Point2 &fraction)
{
    followView(bmMapProcessed, &fraction, nullptr);
}

void AdjustImageDialog::orig_viewScaleChanged(float zoom)
{
    followView(bmMapProcessed, nullptr, &zoom);
}

void AdjustImageDialog::orig_viewCenterAndScaleChanged(const Point2 &fraction, float zoom)
{
    followView(bmMapProcessed, &fraction, &zoom);
}

void AdjustImageDialog::proc_viewCenterChanged(const Point2 &fraction)
{
    followView(bmMapOriginal, &fraction, nullptr);
}

void AdjustImageDialog::proc_viewScaleChanged(float zoom)
{
    followView(bmMapOriginal, nullptr, &zoom);
}

void AdjustImageDialog::proc_viewCenterAndScaleChanged(const Point2 &fraction, float zoom)
{
    followView(bmMapOriginal, &fraction, &zoom);
}
