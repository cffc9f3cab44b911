#pragma once

// The image-mode dispatcher and its two helpers: what an image layer's mode
// turns a prepared grey picture into before it is engraved.

#include <QImage>

#include <cstdint>
#include <memory>

class CarriedDither;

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

// Geometry operation: the image mode applied to a picture handed in bands
// of rows from its top, each band reduced as its rows of the whole
// picture would be by processImageForMode (mode 7: by halftoneImage with
// the cell size and angle given): diffusion goes on with the error of the
// rows above, the matrices and the screen keep their places, and the
// sketch filter reads the rows around each band.
class BandReducer
{
public:
    BandReducer(const DitherTables &tables, int mode, int level, int width, int height,
                float cellSize = 0.0f, float angle = 0.0f);
    ~BandReducer();
    BandReducer(const BandReducer &) = delete;
    BandReducer &operator=(const BandReducer &) = delete;

    // Rows a band needs above and below the rows it reduces.
    int context() const { return m_context; }
    // band holds the picture's rows [first, first + band height), which
    // take in rows [top, bottom) and up to context() rows on either side;
    // bands come in order, each top the last one's bottom. The reduced
    // rows [top, bottom); null when the mode makes none.
    QImage reduce(const QImage &band, int first, int top, int bottom);

private:
    const DitherTables &m_tables;
    int m_mode;
    int m_level;
    int m_width;
    int m_height;
    float m_cellSize;
    float m_angle;
    int m_context = 0;
    std::unique_ptr<CarriedDither> m_carried;
};
