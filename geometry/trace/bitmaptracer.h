#pragma once

// Turns a picture into vector outlines: a grey band (or the sketch filter's
// lines) becomes a one-bit bitmap that potrace traces, and every traced
// contour becomes a path of lines and cubics in the picture's pixels.

#include "app/core/rect2.h"

#include <QImage>
#include <QList>

#include <potracelib.h>

#include <cstdint>
#include <vector>

class CutSetting;
class Shape;

// Owned by its caller: set the picture and the parameters, trace, take the
// results.
class BitmapTracer
{
public:
    // potrace's word, most significant bit first: column x of a row sits in
    // bit BitsPerWord - 1 - (x mod BitsPerWord) of word x / BitsPerWord.
    static constexpr int BitsPerWord = int(8 * sizeof(potrace_word));

    BitmapTracer();
    ~BitmapTracer();
    BitmapTracer(const BitmapTracer &) = delete;
    BitmapTracer &operator=(const BitmapTracer &) = delete;

    void setImage(const QImage &image);
    // True when potrace succeeded; results then hold the paths, in pixels of
    // the picture, y growing with the row.
    bool trace();
    void clearResults();

    int32_t threshold = 128;   // upper end of the traced grey band, inclusive
    int32_t lowThreshold = 0;  // lower end, inclusive
    int32_t ignoreSize = 5;    // specks of up to this many pixels vanish
    float smoothness = 1.0f;   // corner threshold
    float optimize = 1.0f;     // curve optimisation tolerance; 0 turns it off
    bool sketchMode = false;   // trace the sketch filter's lines instead of a band
    bool traceTransparency = false; // trace the alpha channel instead of the grey
    CutSetting *layer = nullptr;    // given to every traced path, not owned
    QList<Shape *> results;         // owned until the caller takes them
    potrace_param_t *params = nullptr; // potrace's defaults; owned
    // The bitmap last handed to potrace; map points into words.
    potrace_bitmap_t bitmap = {0, 0, 0, nullptr};
    Rect2 cropRect; // in pixels of the picture, (x, y) its top-left corner
    bool useCrop = false;
    QImage sourceImage;
    QImage preparedImage; // 8-bit grey
    bool preparedTransparency = false;

private:
    void prepareImage();
    // Throws when memory runs out.
    void buildBitmap();
    void freeBitmap();

    std::vector<potrace_word> m_words;
};
