// Planning the overlay grid and painting frames into its composite.

#include "vision/overlay/overlaycapturegrid.h"

#include "app/core/appstate.h"
#include "model/document/appprefs.h"

#include <QColor>
#include <QDebug>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

bool positiveFinite(float v)
{
    // A NaN fails both tests; the finite test is there for infinity, which would pass the second.
    return std::isfinite(v) && v > 0;
}

// Scales the alpha of one pixel by factor / 255.
void fade(QRgb &pixel, int factor)
{
    pixel = qRgba(qRed(pixel), qGreen(pixel), qBlue(pixel), qAlpha(pixel) * factor / 255);
}

} // namespace

OverlayCaptureGrid::OverlayCaptureGrid() = default;

// Must succeed before addTile can draw. The old plan is cleared first, so refused input leaves a
// null composite and zero columns and rows, and addTile then returns at once.
void OverlayCaptureGrid::plan(const Rect2 &area, float startScale)
{
    columns = 0;
    rows = 0;
    composite = QImage();
    if (!positiveFinite(frameSize.x) || !positiveFinite(frameSize.y) || !positiveFinite(cameraScale.x)
        || !positiveFinite(cameraScale.y) || !positiveFinite(area.width) || !positiveFinite(area.height)
        || !positiveFinite(startScale)) {
        qDebug() << "CAMERA: overlay grid not planned: frame size" << frameSize.x << frameSize.y << "camera scale"
                 << cameraScale.x << cameraScale.y << "area" << area.width << area.height << "scale" << startScale;
        return;
    }
    // Compared before the conversion, so a huge area never overflows it.
    float s = startScale;
    // Both axes are halved together to keep the proportions. The bound is the limit plus one
    // because the conversion below cuts off the fraction, so a size just under it still fits.
    while (area.width * s >= float(kMaxCompositeWidth + 1) || area.height * s >= float(kMaxCompositeHeight + 1))
        s *= 0.5f;
    const int w = int(area.width * s);
    const int h = int(area.height * s);
    scale = s;

    tileSize = Point2(frameSize.x / cameraScale.x, frameSize.y / cameraScale.y);
    workspace = area;
    // Insets the capture area by half a step on each side. With a tile of 100, a stepFraction of
    // 0.5 and an area of 400 from 0 without offset, the centres run from 25 to 375, which is eight
    // positions 50 apart.
    const float hx = tileSize.x * 0.5f * stepFraction;
    const float hy = tileSize.y * 0.5f * stepFraction;
    float x0 = area.x + hx + cameraOffset.x;
    float y0 = area.y + hy + cameraOffset.y;
    float x1 = x0 + area.width - 2 * hx;
    float y1 = y0 + area.height - 2 * hy;
    const Point2 limit = appState().workspace.alternateAreaSize;
    x0 = std::max(x0, 0.0f);
    y0 = std::max(y0, 0.0f);
    x1 = std::min(x1, limit.x);
    y1 = std::min(y1, limit.y);
    // Clamping can push the end before the start when the area lies beyond the limit; the minimum
    // and absolute difference keep the size from going negative.
    captureArea = Rect2(std::min(x0, x1), std::min(y0, y1), std::fabs(x1 - x0), std::fabs(y1 - y0));

    step = Point2(tileSize.x * stepFraction, tileSize.y * stepFraction);
    // Rounded up so that a remainder is still covered: 420 at a step of 50 gives 8.4, so 9
    // columns.
    columns = std::ceil(area.width / step.x);
    rows = std::ceil(area.height / step.y);

    composite = QImage(w, h, QImage::Format_ARGB32);
    if (composite.isNull()) {
        qDebug() << "CAMERA: no memory for an overlay of" << w << "x" << h;
        return;
    }
    composite.setDotsPerMeterX(int(s * 1000));
    composite.setDotsPerMeterY(int(s * 1000));
    composite.fill(QColor(255, 255, 255, 0));
}

QImage OverlayCaptureGrid::prepareTile(const QImage &frame) const
{
    QImage tile = frame.copy();
    // Proportional to the frame width: a frame 1296 wide gets 2900.
    const int dpm = int(double(frame.width()) / 2592.0 * 5800.0);
    tile.setDotsPerMeterX(dpm);
    tile.setDotsPerMeterY(dpm);
    return tile;
}

// The edges are faded so that tiles painted earlier show through where this one overlaps them. The
// order of calls therefore decides which picture lies on top.
void OverlayCaptureGrid::addTile(const QImage &frame, const Point2 &head, bool featherVertical, bool featherLeft)
{
    if (composite.isNull() || frame.isNull())
        return;
    const AppPrefs *prefs = appState().prefs;
    const bool mirrorX = prefs && prefs->mirrorX;
    const bool mirrorY = prefs && prefs->mirrorY;

    // A camera frame has no alpha of its own to fade.
    QImage t = prepareTile(frame).convertToFormat(QImage::Format_ARGB32);
    const int w = t.width();
    const int h = t.height();
    // Rounded to the nearest pixel and held within the tile. A width of zero skips the loop, so
    // the division by fw is not reached.
    const int fw = std::clamp(int(float(w) * featherFraction + 0.5f), 0, w);
    const int fh = std::clamp(int(float(h) * featherFraction + 0.5f), 0, h);
    // Mirroring swaps the side: the left edge is faded when exactly one of the two flags is set.
    const bool fadeLeft = mirrorX != featherLeft;
    for (int y = 0; y < h; ++y) {
        auto *row = reinterpret_cast<QRgb *>(t.scanLine(y));
        // With fw at 100 the edge column gets factor 0, column 50 gets 127 and column 99 gets 252.
        for (int i = 0; i < fw; ++i)
            fade(row[fadeLeft ? i : w - 1 - i], i * 255 / fw);
    }
    if (featherVertical) {
        for (int r = 0; r < fh; ++r) {
            auto *row = reinterpret_cast<QRgb *>(t.scanLine(mirrorY ? h - 1 - r : r));
            const int factor = r * 255 / fh;
            // Pixels in the corner are faded twice and the factors multiply, so two halves leave
            // about a quarter.
            for (int x = 0; x < w; ++x)
                fade(row[x], factor);
        }
    }

    const float tw = tileSize.x * scale;
    const float th = tileSize.y * scale;
    const float xMm = mirrorX ? workspace.width + workspace.x - head.x - tileSize.x / 2 + cameraOffset.x
                              : head.x - workspace.x - tileSize.x / 2 - cameraOffset.x;
    // Image rows run downwards, so the plain case measures from the far end: height 300, head at
    // 100 and a tile of 40 give 180.
    const float yMm = mirrorY ? head.y - workspace.y - tileSize.y / 2 - cameraOffset.y
                              : workspace.height + workspace.y - head.y - tileSize.y / 2 + cameraOffset.y;
    float px = xMm * scale;
    float py = yMm * scale;
    qDebug() << "laser:" << head.x << head.y << "composite target position:" << px << py;
    // Turns the distance from the opposite edge back into a left position. At scale 1, width 400,
    // head at 100 and a tile of 40 give 280 above and 80 here, the same place as without
    // mirroring.
    if (mirrorX)
        px = float(composite.width()) - px - tw;
    if (mirrorY)
        py = float(composite.height()) - py - th;

    QPainter painter(&composite);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.drawImage(QRectF(px, py, tw, th), t);
    painter.end();
}
