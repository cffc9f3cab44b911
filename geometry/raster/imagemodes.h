#pragma once

// The image-mode dispatcher and its two helpers: what an image layer's mode
// turns a prepared grey picture into before it is engraved.

#include <QImage>

#include <cstdint>

struct DitherTables;

// Geometry operation: the picture reduced for the image mode ("ditherMode")
// at the level; modes that keep grey (9, 11) return the picture itself, the
// halftone mode (7) and unknown modes a null image.
QImage processImageForMode(const DitherTables &tables, const QImage &image, int mode, int level);

// Geometry operation: the fixed noise that seeds the first error rows, the
// same for every call: srand(1), then (rand() & 0x1FF) - 255 per entry.
void makeNoiseTable(int16_t *table, int n);

// Geometry operation: one-bit picture whose bits are set where the grey lies
// in low..high, and where a pixel with alpha is less than half opaque.
QImage thresholdBand(const QImage &image, int low, int high);
