#pragma once

// The scan-line engine: shapes (and images) turned into one path of
// parallel burn spans, row by row, with the fill and flood orderings and
// the image row builders of raster engraving.

#include "app/core/matrix2.h"
#include "app/core/point2.h"
#include "app/core/rect2.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QSize>

#include <functional>

class BitmapShape;
class QTransform;
class PathShape;
class Progress;
class Shape;
class SpatialQuery;

// One place where a scan row meets an outline (or an image run begins or
// ends); the row's crossings are kept sorted by x.
struct Crossing
{
    float x = 0.0f;
    int winding = 0;
    float power = 1.0f;
};

struct Edge
{
    float x0 = 0.0f, y0 = 0.0f, x1 = 0.0f, y1 = 0.0f; // scan frame, y0 < y1
    float power = 1.0f;
    int winding = 0;
};

// Reused for many scans by its owner. The compensation, dot and flag fields
// are set by the caller and kept across scans; everything else each scan
// rebuilds. Owns output until the caller takes it.
class RasterScanner
{
public:
    RasterScanner() = default;
    ~RasterScanner();
    RasterScanner(const RasterScanner &) = delete;
    RasterScanner &operator=(const RasterScanner &) = delete;

    // angle in degrees; interval, overscan and runUp in mm. The result is
    // left in output (null after a failure); an empty list does nothing.
    void scanShapes(const QList<Shape *> &shapes, float angle, float interval, float overscan,
                    bool bidir, bool flood, float runUp);
    void setProgress(Progress *progress, int base, int span);

    // Preview of what one image would burn, mirrored like the design view.
    void renderProcessedImage(Shape *shape, QImage &out);
    // The 3D-slice scan of one image: threshold runs along the scan lines.
    void scanSlice(BitmapShape *image, float angleDeg, float interval, bool bidir);

    // ---- engine steps ----
    void addShapeCrossings(Shape *shape);
    void collectEdges(Shape *shape, QList<Edge> &edges);
    void insertCrossing(float x, int winding, float power, int row);
    void emitLines(PathShape *out, float rowOffset, bool bidir, bool ramp, float rampLength,
                   const SpatialQuery *rampGrid);
    void emitDots(PathShape *out, float rowOffset, bool bidir);
    void emitRampSpan(const Point2 &from, const Point2 &to, const Point2 &shift, float power,
                      float rampLength, const SpatialQuery *rampGrid, PathShape *out);
    // Flood orderings.
    void emitSnake(float rowOffset, bool bidir, bool ramp, float rampLength,
                   const SpatialQuery *rampGrid);
    void emitSnakeGalvo(float rowOffset, bool connect);
    int nextNonEmptyRow(int row, int step) const;
    int nearestSpanRow(int row, int step, float x, float rowCost) const;
    // Image rows.
    void addBitmapRows(BitmapShape *image);
    void addGrayscaleRows(BitmapShape *image);
    void addRampImageRows(const QImage &mono, BitmapShape *image, int rampPixels);

    // Set by the caller.
    float lineShift = 0.0f;
    float startAdjust = 0.0f;
    float dotHalfWidth = 0.0f;
    bool rowChangeAlongLineFirst = false;
    bool imageOnly = false;
    bool galvo = false;
    int threshold = 128;
    Progress *progressDialog = nullptr; // not owned
    int progressBase = 0;
    int progressSpan = 1;

    PathShape *output = nullptr; // owned until taken
    // An image whose scan raster would reach this many pixels is left out of
    // the scan and kept here with its raster's columns and rows; each scan
    // starts the list again.
    static constexpr qint64 kMaxRasterPixels = qint64(1) << 29;
    QHash<Shape *, QSize> refusedImages;

    // Scan state.
    Matrix2 toScan;
    Matrix2 fromScan;
    Point2 centre;
    bool vertical = false;
    bool horizontal = false;
    float angleRad = 0.0f;
    float interval = 0.0f;
    float overscan = 0.0f;
    float leadIn = 0.0f;
    float minY = 0.0f;
    float maxY = 0.0f;
    float rowOffset = 0.0f;
    int firstRow = 0;
    int lastRow = 0;
    int rowCount = 0;
    QList<Shape *> shapes;
    QList<QList<Crossing>> rows;
    QList<float> rowY;
    Rect2 scanBounds;
    // The last processed raster of an image-only scan.
    QImage scanPreviewImage;

    // Tests only: runs inside the guarded part of a scan, after the
    // crossings, so a test can throw where memory would run out.
    std::function<void()> scanFaultHook;

    // Largest row table a scan builds; a bigger one is refused.
    static constexpr int kMaxRows = 1 << 24;

private:
    bool prepareScan(float angle, float interval, float overscan, float runUp);
    void runScan(bool bidir, bool flood, float angleDeg, qint64 &crossingMs, qint64 &outputMs);
    bool buildRows();
    Point2 toWorld(float x, float y) const;
    void reportRowProgress(int row);
    // Where a raster rectangle sits in the scan frame, and the painter
    // transform from picture pixels onto a raster of columns x rows.
    // pictureCounts: the picture's own pixel counts instead of the scan pitch.
    bool placeImage(BitmapShape *image, Matrix2 &m, Rect2 &r, int &columns, int &pixelRows,
                    QTransform &painterTransform, bool pictureCounts);
    void mergeRow(int y, QList<Crossing> &runs);
    // Runs work; out of memory or any other exception discards output and
    // logs the engine's line.
    void guarded(const std::function<void()> &work);
    // m, then the scan rotation by angle; at quarter and half turns with the
    // exact 0 and +-1 of those angles, so that the float angle's 1e-7 sines
    // never move a bound across a row or pixel boundary.
    void rotateToScan(Matrix2 &m, float angle) const;
    QList<Shape *> m_tempParts;
};

// Whole-pixel distance from (x, y) to the nearest clear (no-burn) pixel of a
// one-bit picture, searched in square rings up to radius; radius when none.
int nearestClearPixelDistance(const QImage &mono, int x, int y, int radius);
