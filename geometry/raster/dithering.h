#pragma once

// The reductions of a grey picture to burn / no-burn dots: ordered screens,
// four error-diffusion kernels, the sketch filter and HackTone.

#include <QImage>

#include <cstdint>
#include <memory>

struct DitherTables;

// Every routine returns a one-bit picture packed least significant bit
// first, a set bit meaning white (no burn). The grey of a pixel is its
// first byte.
// rowOffset: the picture's row the image's first row is, for its place in
// the matrix.
QImage ditherOrdered(const DitherTables &tables, const QImage &image, int level,
                     const int16_t matrix[64], int rowOffset = 0);
QImage ditherAtkinson(const DitherTables &tables, const QImage &image, int level);
QImage ditherFloydSteinberg(const DitherTables &tables, const QImage &image, int level);
QImage ditherStucki(const DitherTables &tables, const QImage &image, int level);
QImage ditherJarvis(const DitherTables &tables, const QImage &image, int level);
QImage sketchImage(const DitherTables &tables, const QImage &image, int level);
// The sketch filter's neighbourhood for a picture of that size (odd pixels).
int sketchBlock(int width, int height);
// Rows [from, to) of image's sketch with the given neighbourhood; the other
// rows are the filter's context and give no output.
QImage sketchRows(const QImage &image, int level, int block, int from, int to);
// dots output bits per input pixel (2..16, else a null image).
QImage hackToneImage(const DitherTables &tables, const QImage &image, int dots);

// A cleared one-bit picture (white = 1) of the given size, and the grey
// source as the routines read it: 8-, 24- and 32-bit pictures as they are,
// thinner ones converted to 8-bit grey.
QImage newMonoImage(int width, int height);
QImage greySource(const QImage &image);

// Error diffusion (modes 2 to 5, at the level) and HackTone (mode 12, level
// dots per pixel) over a picture handed in bands of rows from the top: each
// band goes on with the error the one before left, so the bands together
// are the whole picture's reduction. Other modes give null images.
class CarriedDither
{
public:
    CarriedDither(const DitherTables &tables, int mode, int level, int width);
    ~CarriedDither();
    CarriedDither(const CarriedDither &) = delete;
    CarriedDither &operator=(const CarriedDither &) = delete;
    // The next rows of the picture; row: the first one's row in the picture.
    QImage next(const QImage &image, int row);

private:
    std::unique_ptr<class CarriedDitherState> m_state;
};
