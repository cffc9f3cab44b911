#pragma once

// The merged image engraver: a batch of pictures on one layer drawn at the
// output pitch, reduced by the layer's image mode and swept as one set of
// rows, the topmost picture winning where they overlap.

#include "app/core/rect2.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QSizeF>

#include <functional>
#include <map>
#include <memory>

class CutSetting;
class PathShape;
class Progress;
class Shape;

// One burn stretch of a row, in mm.
struct ScanSegment
{
    float x0 = 0.0f;
    float x1 = 0.0f;
    float power = 1.0f; // the source picture's power scale
};

class TargetBands;

// One picture prepared for the rows. A picture whose canvas fits one band
// is made whole; a larger one is made a band of rows at a time as the rows
// reach it, and processed and mask then hold the band in hand.
struct TargetImage
{
    Shape *shape = nullptr;
    // One bit per pixel, set = white = no burn; 8-bit grey for modes 9 and 10.
    QImage processed;
    // One bit per pixel, set where the picture is opaque (belongs to it at all).
    QImage mask;
    // World bounding box of the outline, mm; y is the lowest edge.
    Rect2 bounds;
    // The picture's pixels at the output pitch, and the picture's row that
    // the first row of processed and mask is.
    int columns = 0;
    int rows = 0;
    int bandTop = 0;
    // What makes the next bands; null once the whole picture is made.
    std::shared_ptr<TargetBands> bands;
};

// Made on the caller's stack for one Scan. Owns output until the caller
// takes it (copy the pointer, set the field to null).
class ImageScanner
{
public:
    ImageScanner() = default;
    ~ImageScanner();
    ImageScanner(const ImageScanner &) = delete;
    ImageScanner &operator=(const ImageScanner &) = delete;

    void setProgress(Progress *progress, int base, int span);

    // angle: the sub-layer's scan angle in degrees (0 or 180 here); mirrorY:
    // the preferences' MirrorY; mmPerDot: row pitch and pixel size (25.4 /
    // the layer's dpi); overscan: mm run past each row's ends (<= 0: none);
    // bidirectional: the sub-layer's bidir. Afterwards output holds the
    // result, or null after a failure; an empty list does nothing.
    void Scan(const QList<Shape *> &shapes, float angle, bool mirrorY, float mmPerDot,
              float overscan, bool bidirectional);

    // The picture's pixels at the output pitch and the world box of its
    // outline; false when it has no outline or more pixels on a side than
    // a scan takes.
    static bool targetSize(Shape *shape, float mmPerDot, int &columns, int &rows, Rect2 &bounds);

    // ---- steps of a scan ----
    // Prepares one picture into targets; adds nothing when it cannot be made.
    void GenerateTargetImage(Shape *shape, float mmPerDot);
    // The same with other image settings than the shape's own layer (a
    // preview of the linked library entry's).
    void GenerateTargetImage(Shape *shape, float mmPerDot, const CutSetting &settings);
    void buildRows(const QList<Shape *> &shapes, float angle, bool mirrorY, float mmPerDot,
                   bool bidirectional, float overscan);
    void emitRows(int rowCount, float yOffset, bool bidirectional, float overscan);
    // The rows could not be written whole: output goes and every picture
    // that had rows is named in failed.
    void failRows(const QList<Shape *> &shapes);

    // Set by the caller before Scan. lineShift and startAdjust come from the
    // device's reverse-interval table at the layer's speed (zero for
    // previews); dotHalfWidth is half the dot width with dot correction on.
    float lineShift = 0.0f;
    float startAdjust = 0.0f;
    float dotHalfWidth = 0.0f;
    // The xTool dialect: the move to the next row first runs along the
    // previous row's line, through a corner vertex before each lead-in.
    bool rowChangeAlongLineFirst = false;

    PathShape *output = nullptr; // owned until taken

    std::map<Shape *, TargetImage> targets;
    QList<QList<ScanSegment>> rows;
    QList<float> rowY;

    Progress *progressDialog = nullptr; // not owned
    int progressBase = 0;
    int progressSpan = 1;

    // Pictures that could not be made (too many pixels at the pitch, no
    // picture, memory that ran out), in the order met; the rows leave them
    // out, and whoever builds a job from the scan must not.
    QList<Shape *> failed;
    // Of those, the pictures with more pixels on a side than a scan takes,
    // with their size in pixels at the pitch. Larger pictures would
    // overflow the painter's and the rows' int pixel coordinates.
    QHash<Shape *, QSizeF> tooLarge;
    static constexpr int kMaxTargetPixels = 32767;

    // A picture's canvas of more bytes than this is made in bands of rows
    // of at most this many. Tests lower it to see a small picture banded.
    static constexpr qint64 kBandBytes = qint64(16) << 20;
    static inline qint64 bandBytes = kBandBytes;

    // Tests only, process-wide since the builder makes its scanners itself:
    // a hook may throw where memory would run out (std::bad_alloc).
    // scanFaultHook runs inside Scan after the pictures are prepared, so the
    // scan ends with no output; targetFaultHook inside GenerateTargetImage
    // (that picture is left out); outputFaultHook as the rows are written
    // (the output goes and the pictures are named in failed).
    static inline std::function<void()> scanFaultHook;
    static inline std::function<void()> targetFaultHook;
    static inline std::function<void()> outputFaultHook;
};
