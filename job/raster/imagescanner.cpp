// The merged image engraver: prepared pictures, topmost-wins rows and the
// row output with overscan and bidirectional shifts.

#include "job/raster/imagescanner.h"

#include "app/core/progress.h"
#include "model/shapes/pathshape.h"

ImageScanner::~ImageScanner()
{
    delete output;
}

void ImageScanner::setProgress(Progress *progress, int base, int span)
{
    progressDialog = progress;
    progressBase = base;
    progressSpan = span;
}

void ImageScanner::Scan(const QList<Shape *> &, float, bool, float, float, bool)
{
}

void ImageScanner::GenerateTargetImage(Shape *, float)
{
}

void ImageScanner::buildRows(const QList<Shape *> &, float, bool, float, bool, float)
{
}

void ImageScanner::emitRows(int, float, bool, float)
{
}
