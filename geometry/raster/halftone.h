#pragma once

// The halftone screen of image mode 7: a rotated screen of round dots whose
// size follows the tone, computed in three horizontal bands at once.

#include <QImage>
#include <QThread>

// One band of the screen. No meta-object of its own: it is started, run
// and waited for, nothing more.
class HT_Worker : public QThread
{
public:
    // The pixel buffers are taken here, on the caller's thread, before any
    // worker starts: the output must not detach while the bands run.
    HT_Worker(const QImage *source, QImage *output, const float screen[6], int bandIndex,
              int bandCount, int rowOffset = 0);
    ~HT_Worker() override;

    void run() override;

    const QImage *source = nullptr; // grey, read only, shared by the bands
    QImage *output = nullptr;       // one bit per pixel, each band writes its rows
    // u = m11 x + m21 y + dx, v = m12 x + m22 y + dy, in screen cells.
    float m11 = 1.0f, m12 = 0.0f, m21 = 0.0f, m22 = 1.0f, dx = 0.0f, dy = 0.0f;
    int bandIndex = 0;
    int bandCount = 3;
    // The picture's row that the source's first row is: the screen lies
    // over the whole picture.
    int rowOffset = 0;

private:
    const uchar *m_sourceBits = nullptr;
    qsizetype m_sourceStride = 0;
    int m_sourceBytesPerPixel = 1;
    uchar *m_outputBits = nullptr;
    qsizetype m_outputStride = 0;
};

// One bit per pixel, set = white. cellSize in pixels, angle in degrees; a
// cell size or angle that is not a usable number gives a null image.
// rowOffset: the picture's row that the source's first row is.
QImage halftoneImage(const QImage &source, float cellSize, float angle, int rowOffset = 0);
