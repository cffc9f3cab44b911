#pragma once

// Frames of the local capture backend arrive as raw planes in the camera's
// own pixel format, named by a subtype text. Nothing is converted on arrival;
// each frame carries converters that its consumers call when they need a
// picture (an image for display, the luma as an 8-bit matrix for vision).
//
// Planes are checked against the frame size before anything is read: a
// driver or a cut-off buffer may deliver fewer bytes than the size needs.

#include "vision/device/visionframe.h"

#include <QImage>
#include <QSize>
#include <QString>

#include <opencv2/core/mat.hpp>

#include <cstdint>
#include <memory>

// Four-character codes, first character in the top byte.
namespace RTFormat {
constexpr uint32_t Jpeg = 0x6A706567; // 'jpeg'
constexpr uint32_t NV12 = 0x34323076; // '420v'
constexpr uint32_t UYVY = 0x32767579; // '2vuy'
constexpr uint32_t YUYV = 0x79757673; // 'yuvs'
constexpr uint32_t L8 = 0x4C382020;   // 'L8  '
constexpr uint32_t BGRA = 0x42475241; // 'BGRA'
} // namespace RTFormat

// What each converter is bound to when the frame is made. keepAlive holds
// the memory the planes point into for as long as an image view over it
// lives (may be empty).
struct RTConverterInput
{
    uint32_t code = 0;
    VisionPlaneList planes;
    QSize size;
    std::shared_ptr<const void> keepAlive;
};

// The code of a subtype ("NV12"), exact and case-sensitive; 0 when unknown.
uint32_t RT_formatCodeForSubtype(const QString &subtype);

QImage RT_frameToImage(const RTConverterInput &input);
cv::Mat RT_frameToMat(const RTConverterInput &input);

// Packed 4:2:2 to opaque ARGB32 (BT.601 limited range), from the first
// plane; dest holds size.width() * size.height() pixels. The caller has
// checked the plane (rtPackedPlaneFits).
void convertUYVYToARGB(QSize size, const VisionPlaneList &planes, uint32_t *dest);
void convertYUYVToARGB(QSize size, const VisionPlaneList &planes, uint32_t *dest);
// 4:2:0 to opaque ARGB32 on blocks of two rows by two columns.
void convertYUV420ToARGB(const uint8_t *y, int yBytesPerLine, const uint8_t *u, int uBytesPerLine,
                         const uint8_t *v, int vBytesPerLine, int chromaStep, uint32_t *dest, int width,
                         int height);

// Whether a packed 4:2:2 plane holds every byte the conversion reads.
bool rtPackedPlaneFits(QSize size, const VisionPlane &plane);
