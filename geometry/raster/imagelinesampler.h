#pragma once

// Reading a picture along parallel scan lines at any angle: ImageLineSampler
// resamples each line and hands it to a ScanlineHandler; the threshold
// handler writes the dark runs of every line into a path.

#include <QImage>
#include <QPointF>

#include <cstdint>
#include <memory>

class PathShape;

class ScanlineHandler
{
public:
    // gray and alpha are indexed by absolute sample index; the line's samples
    // are first .. end - 1, measured from start (the leading edge of the
    // first sample) towards finish. alpha is null for pictures without it.
    virtual void handleLine(int lineFromLast, const uint8_t *gray, const uint8_t *alpha, int first,
                            int end, const QPointF &start, const QPointF &finish) = 0;

protected:
    // Never deleted through the base.
    ~ScanlineHandler() = default;
};

// Every dark run of a line becomes one line segment of the output path.
class SLH_Threshold_ToPath : public ScanlineHandler
{
public:
    void handleLine(int lineFromLast, const uint8_t *gray, const uint8_t *alpha, int first, int end,
                    const QPointF &start, const QPointF &finish) override;

    uint8_t threshold = 128; // grey below it is dark
    bool invert = false;
    bool bidirectional = false;
    bool reversed = false;         // direction of the next line
    PathShape *output = nullptr;   // owned by the caller
};

class ImageLineSampler
{
public:
    // Pictures other than 8-bit grey and 32-bit grey-with-alpha are
    // converted to one of the two.
    explicit ImageLineSampler(const QImage &picture);
    ~ImageLineSampler();
    ImageLineSampler(const ImageLineSampler &) = delete;
    ImageLineSampler &operator=(const ImageLineSampler &) = delete;

    // mode: 0 nearest, 1 bilinear, 2 cosine, 3 bicubic (clamped to 0..3).
    // A step, size or transform that is not a usable number samples nothing.
    void run(ScanlineHandler *handler, int mode);

    // The resampled grey and alpha at a pixel coordinate, by mode (0..3).
    void sample(double px, double py, int mode, uint8_t &grayOut, uint8_t &alphaOut) const;

    // Set by the caller before run.
    double worldSize[2] = {0.0, 0.0};
    double transform[6] = {1.0, 0.0, 0.0, 1.0, 0.0, 0.0}; // m11 m12 m21 m22 dx dy
    double angle = 0.0; // radians
    double step = 0.0;  // line interval and sample spacing, world units

    bool initialized = false;
    QImage picture;
    double corners[8] = {};      // scan space, x y per corner
    double pixelCorners[8] = {}; // pixel coordinates of the same corners
    double centre[2] = {0.0, 0.0};
    double minX = 0.0, minY = 0.0, maxX = 0.0, maxY = 0.0;
    double width = 0.0, height = 0.0;
    double widthSteps = 0.0, heightSteps = 0.0;
    int columns = 0;
    int lines = 0;
    int bytesPerPixel = 1;
    int pixelShift = 0;
    int lastColumn = 0;
    int lastRow = 0;
    int mode = 0;
    double backTransform[6] = {1.0, 0.0, 0.0, 1.0, 0.0, 0.0};
    std::unique_ptr<uint8_t[]> grayLine;
    std::unique_ptr<uint8_t[]> alphaLine;

private:
    bool initialize();
    void sampleLine(ScanlineHandler *handler, int k);
    uint8_t pixelByte(int x, int y, int channel) const;
};
