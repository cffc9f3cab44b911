/*
 * Limits the bitmap resolution by the area of the source shapes and carries the user's choices to
 * and from the shared render settings. The constructor works out the highest resolution first,
 * because the preset is capped by it. done() writes the choices back on acceptance only, clamped
 * again since both fields are public and may have been changed meanwhile.
 */
#include "ui/dialogs/convertbitmapdialog.h"

#include "job/preview/shapebitmaprenderer.h"
#include "model/shapes/selection.h"
#include "model/shapes/shape.h"

#include <algorithm>
#include <cmath>

ConvertToBitmapDialog::ConvertToBitmapDialog(QWidget *parent, ShapeBitmapRenderer *settings,
                                             const QList<Shape *> &sources)
    : LeastDialog(parent, tr("Convert to Bitmap")), m_settings(settings), m_sources(sources)
{
    const Rect2 box = boundsOfShapes(sources);
    const double inchesSquared = double(box.width) / 25.4 * double(box.height) / 25.4;
    // Shapes without area, such as a straight line, keep MaximumDpi and avoid a division by zero.
    // For 254 x 254 mm, which is 100 square inches, the limit is a tenth of the square root of the
    // pixel count.
    if (inchesSquared > 0.0) {
        const double limit = std::sqrt(double(ShapeBitmapRenderer::MaxFullColourPixels) / inchesSquared);
        m_maximumDpi = int(std::clamp(std::floor(limit), double(MinimumDpi), double(MaximumDpi)));
    }
    if (m_settings) {
        renderType = std::clamp(m_settings->drawMode, 0, 2);
        dpi = std::min(m_maximumDpi, m_settings->dpi);
    }
}

void ConvertToBitmapDialog::done(int result)
{
    if (result == QDialog::Accepted && m_settings) {
        m_settings->drawMode = std::clamp(renderType, 0, 2);
        m_settings->dpi = std::clamp(dpi, int(MinimumDpi), m_maximumDpi);
    }
    LeastDialog::done(result);
}
