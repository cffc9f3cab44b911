#pragma once

// The reductions of a grey picture to burn / no-burn dots: ordered screens,
// four error-diffusion kernels, the sketch filter and HackTone.

#include <QImage>

#include <cstdint>

struct DitherTables;

// Every routine returns a one-bit picture packed least significant bit
// first, a set bit meaning white (no burn). The grey of a pixel is its
// first byte.
QImage ditherOrdered(const DitherTables &tables, const QImage &image, int level,
                     const int16_t matrix[64]);
QImage ditherAtkinson(const DitherTables &tables, const QImage &image, int level);
QImage ditherFloydSteinberg(const DitherTables &tables, const QImage &image, int level);
QImage ditherStucki(const DitherTables &tables, const QImage &image, int level);
QImage ditherJarvis(const DitherTables &tables, const QImage &image, int level);
QImage sketchImage(const DitherTables &tables, const QImage &image, int level);
// dots output bits per input pixel (2..16, else a null image).
QImage hackToneImage(const DitherTables &tables, const QImage &image, int dots);

// A cleared one-bit picture (white = 1) of the given size, and the grey
// source as the routines read it: 8-, 24- and 32-bit pictures as they are,
// thinner ones converted to 8-bit grey.
QImage newMonoImage(int width, int height);
QImage greySource(const QImage &image);
