// Subtype codes and the conversions of local capture frames.

#include "vision/rtcapture/rtpixelformats.h"

#include "model/shapes/imagedecoder.h"

#include <QHash>

#include <opencv2/core.hpp>

#include <algorithm>

namespace {

inline uint32_t argb(int y, int u, int v)
{
    const int c = y - 16;
    const int d = u - 128;
    const int e = v - 128;
    const int r = std::clamp((298 * c + 409 * e + 128) >> 8, 0, 255);
    const int g = std::clamp((298 * c - 100 * d - 208 * e + 128) >> 8, 0, 255);
    const int b = std::clamp((298 * c + 516 * d + 128) >> 8, 0, 255);
    return 0xFF000000u | uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
}

// Pairs of pixels over `pixels` pixels.
inline int64_t groupsOf(int64_t pixels)
{
    return pixels < 1 ? 0 : (pixels - 1) / 2 + 1;
}

// Bytes from a plane's start to the end of the last byte read of `rows`
// rows of `rowBytes` bytes each.
inline bool planeHolds(const VisionPlane &p, int64_t rows, int64_t rowBytes)
{
    if (!p.data || rows < 1 || rowBytes < 1)
        return false;
    return int64_t(p.bytesPerLine) * (rows - 1) + rowBytes <= int64_t(p.size);
}

// One row (or the whole frame in one pass) of packed 4:2:2; Y0, U, Y1, V
// are the byte positions inside a group (fixed per layout, so the loop has
// no index to look up). An odd last pixel takes only the group's first pixel.
template <int Y0, int U, int Y1, int V>
void packedRow(const uint8_t *src, uint32_t *dest, int64_t pixels)
{
    const int64_t pairs = pixels / 2;
    for (int64_t g = 0; g < pairs; ++g, src += 4, dest += 2) {
        // Read before writing: a byte pointer may alias the destination, so
        // every store would force the bytes to be read again.
        const int y0 = src[Y0], u = src[U], y1 = src[Y1], v = src[V];
        dest[0] = argb(y0, u, v);
        dest[1] = argb(y1, u, v);
    }
    if (pixels % 2)
        *dest = argb(src[Y0], src[U], src[V]);
}

template <int Y0, int U, int Y1, int V>
void convertPacked(QSize size, const VisionPlaneList &planes, uint32_t *dest)
{
    const VisionPlane &p = planes.front();
    const int64_t w = size.width();
    const int64_t h = size.height();
    if (int64_t(p.bytesPerLine) == 2 * w) {
        packedRow<Y0, U, Y1, V>(p.data, dest, w * h);
        return;
    }
    if (h < 1)
        return;
    const uint8_t *row = p.data;
    for (int64_t r = 0; r < h; ++r, row += p.bytesPerLine, dest += w)
        packedRow<Y0, U, Y1, V>(row, dest, w);
}

// A read-only view over plane bytes (a painter gets a copy) that keeps their
// memory alive while it exists.
QImage planeView(const VisionPlane &p, QImage::Format format, const std::shared_ptr<const void> &keepAlive)
{
    if (!keepAlive)
        return QImage(static_cast<const uchar *>(p.data), int(p.width), int(p.height), int(p.bytesPerLine), format);
    auto *held = new std::shared_ptr<const void>(keepAlive);
    QImage view(static_cast<const uchar *>(p.data), int(p.width), int(p.height), int(p.bytesPerLine), format,
                [](void *info) { delete static_cast<std::shared_ptr<const void> *>(info); }, held);
    if (view.isNull())
        delete held; // QImage runs no cleanup for an image it did not make
    return view;
}

bool nv12Fits(QSize size, const VisionPlaneList &planes)
{
    const int64_t w = size.width();
    const int64_t h = size.height();
    if (w < 1 || h < 1)
        return false;
    const VisionPlane &luma = planes[0];
    const VisionPlane &chroma = planes[1];
    return int64_t(luma.bytesPerLine) >= w && planeHolds(luma, h, w)
           && int64_t(chroma.bytesPerLine) >= 2 * groupsOf(w) && planeHolds(chroma, groupsOf(h), 2 * groupsOf(w));
}

} // namespace

bool rtPackedPlaneFits(QSize size, const VisionPlane &p)
{
    const int64_t w = size.width();
    const int64_t h = size.height();
    if (w < 1 || h < 1)
        return false;
    if (int64_t(p.bytesPerLine) == 2 * w)
        return planeHolds(p, 1, 4 * groupsOf(w * h));
    return int64_t(p.bytesPerLine) >= 2 * w && planeHolds(p, h, 4 * groupsOf(w));
}

uint32_t RT_formatCodeForSubtype(const QString &subtype)
{
    // Built once, on first use; static initialisation is thread-safe.
    static const QHash<QString, uint32_t> table{
        {QStringLiteral("JPEG"), RTFormat::Jpeg}, {QStringLiteral("MJPG"), RTFormat::Jpeg},
        {QStringLiteral("NV12"), RTFormat::NV12}, {QStringLiteral("UYVY"), RTFormat::UYVY},
        {QStringLiteral("YUYV"), RTFormat::YUYV}, {QStringLiteral("YUY2"), RTFormat::YUYV},
        {QStringLiteral("L8"), RTFormat::L8},     {QStringLiteral("BGRA"), RTFormat::BGRA}};
    return table.value(subtype, 0);
}

void convertUYVYToARGB(QSize size, const VisionPlaneList &planes, uint32_t *dest)
{
    convertPacked<1, 0, 3, 2>(size, planes, dest);
}

void convertYUYVToARGB(QSize size, const VisionPlaneList &planes, uint32_t *dest)
{
    convertPacked<0, 1, 2, 3>(size, planes, dest);
}

void convertYUV420ToARGB(const uint8_t *y, int yBytesPerLine, const uint8_t *u, int uBytesPerLine,
                         const uint8_t *v, int vBytesPerLine, int chromaStep, uint32_t *dest, int width,
                         int height)
{
    if (height < 1 || width < 1)
        return;
    const int rowPairs = (height - 1) / 2 + 1;
    const int columnPairs = (width - 1) / 2 + 1;
    for (int pair = 0; pair < rowPairs; ++pair) {
        const bool secondRow = 2 * pair + 1 < height; // an odd last row has none
        const uint8_t *y0 = y;
        const uint8_t *y1 = y + yBytesPerLine;
        uint32_t *d0 = dest;
        uint32_t *d1 = dest + width;
        const uint8_t *uu = u;
        const uint8_t *vv = v;
        const int fullPairs = width / 2; // an odd last column has no right pixel
        for (int c = 0; c < fullPairs; ++c, uu += chromaStep, vv += chromaStep) {
            const int left = 2 * c;
            // All reads first, for the same reason as in packedRow.
            const int cu = *uu, cv = *vv;
            const int a = y0[left], b = y0[left + 1];
            const int c0 = secondRow ? y1[left] : 0, c1 = secondRow ? y1[left + 1] : 0;
            d0[left] = argb(a, cu, cv);
            d0[left + 1] = argb(b, cu, cv);
            if (secondRow) {
                d1[left] = argb(c0, cu, cv);
                d1[left + 1] = argb(c1, cu, cv);
            }
        }
        if (fullPairs < columnPairs) {
            const int left = 2 * fullPairs;
            d0[left] = argb(y0[left], *uu, *vv);
            if (secondRow)
                d1[left] = argb(y1[left], *uu, *vv);
        }
        y += 2 * yBytesPerLine;
        u += uBytesPerLine;
        v += vBytesPerLine;
        dest += 2 * width;
    }
}

QImage RT_frameToImage(const RTConverterInput &in)
{
    const VisionPlaneList &planes = in.planes;
    switch (in.code) {
    case RTFormat::L8:
        if (planes.size() != 1 || planes[0].bytesPerLine < planes[0].width
            || !planeHolds(planes[0], planes[0].height, planes[0].width))
            return QImage();
        return planeView(planes[0], QImage::Format_Grayscale8, in.keepAlive);
    case RTFormat::BGRA:
        if (planes.size() != 1 || int64_t(planes[0].bytesPerLine) < 4 * int64_t(planes[0].width)
            || !planeHolds(planes[0], planes[0].height, 4 * int64_t(planes[0].width)))
            return QImage();
        return planeView(planes[0], QImage::Format_ARGB32, in.keepAlive);
    case RTFormat::UYVY:
    case RTFormat::YUYV: {
        if (planes.size() != 1 || !rtPackedPlaneFits(in.size, planes[0]))
            return QImage();
        QImage image(in.size, QImage::Format_ARGB32);
        if (image.isNull())
            return image;
        auto *dest = reinterpret_cast<uint32_t *>(image.bits());
        if (in.code == RTFormat::UYVY)
            convertUYVYToARGB(in.size, planes, dest);
        else
            convertYUYVToARGB(in.size, planes, dest);
        return image;
    }
    case RTFormat::NV12: {
        if (planes.size() != 2 || !nv12Fits(in.size, planes))
            return QImage();
        QImage image(in.size, QImage::Format_ARGB32);
        if (image.isNull())
            return image;
        convertYUV420ToARGB(planes[0].data, int(planes[0].bytesPerLine), planes[1].data,
                            int(planes[1].bytesPerLine), planes[1].data + 1, int(planes[1].bytesPerLine), 2,
                            reinterpret_cast<uint32_t *>(image.bits()), in.size.width(), in.size.height());
        return image;
    }
    case RTFormat::Jpeg:
        if (planes.size() != 1 || !planes[0].data)
            return QImage();
        // A motion-JPEG frame is a JPEG file: its header bounds the decode.
        return decodePicture(QByteArray::fromRawData(reinterpret_cast<const char *>(planes[0].data),
                                                     qsizetype(planes[0].size)),
                             "JPG")
            .image;
    default: {
        QImage image(in.size, QImage::Format_Grayscale8);
        image.fill(Qt::blue);
        return image;
    }
    }
}

cv::Mat RT_frameToMat(const RTConverterInput &in)
{
    const VisionPlaneList &planes = in.planes;
    const int w = in.size.width();
    const int h = in.size.height();
    switch (in.code) {
    case RTFormat::UYVY:
    case RTFormat::YUYV: {
        if (planes.size() != 1 || w < 1 || h < 1 || int64_t(planes[0].bytesPerLine) < 2 * int64_t(w)
            || !planeHolds(planes[0], h, 2 * int64_t(w)))
            return cv::Mat();
        const cv::Mat view(h, w, CV_8UC2, planes[0].data, planes[0].bytesPerLine);
        cv::Mat luma;
        cv::extractChannel(view, luma, in.code == RTFormat::UYVY ? 1 : 0);
        return luma;
    }
    case RTFormat::NV12:
    case RTFormat::L8: {
        const size_t count = in.code == RTFormat::NV12 ? 2 : 1;
        if (planes.size() != count || w < 1 || h < 1 || planes[0].bytesPerLine < uint32_t(w)
            || !planeHolds(planes[0], h, w))
            return cv::Mat();
        // A view: valid while the frame is held.
        return cv::Mat(h, w, CV_8UC1, planes[0].data, planes[0].bytesPerLine);
    }
    default:
        return cv::Mat();
    }
}
