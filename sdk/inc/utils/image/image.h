/*
 * Declares an image that owns one implementation pointer and carries its horizontal and vertical
 * resolution beside it. Processing steps come in pairs: a non-const form for the image itself and
 * a const form that takes a separate target. Vedio hands frames out through an Image reference,
 * and ImageMatch takes an Image to search and holds an implementation pointer and resolutions of
 * its own. Results are reported as SdkError or bool, so callers must check them before using a
 * target, frame or match.
 */
#pragma once

// Image, video and template-matching interfaces. This SDK ships them as stubs:
// an image holds no pixels, processing answers NotSupported, the video and the
// matcher never open or match anything.
#include "utils/color/color.h"
#include "utils/error/sdkerror.h"
#include "utils/filesystem/path.h"
#include "utils/utils_global.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace utils {

// Only declared here, so code including this header can pass pointers to these types but cannot
// create, delete or look into them properly.
struct ImageImpl;
struct VedioImpl;

class UTILS_API Image {
public:
    // The enumerators of these three types share the scope of Image (Image::Mean, Image::Bayer2),
    // so a new name must differ from all the others. They convert to integers by themselves, but a
    // plain number needs a cast to become one of them.
    enum adaptiveMethod : uint8_t { Mean = 0, Gaussian = 1 };
    enum errorDiffusionType : uint8_t { FloydSteinberg = 0, Jarvis = 1, Stucki = 2, Atkinson = 3 };
    enum OrderedDitherType : uint8_t { Bayer2 = 0, Bayer4 = 1, Bayer8 = 2 };

    // No value is given here, so including code cannot use these limits where a compile-time
    // constant is required, such as an array size.
    static const uint16_t g_maxDPI;
    static const uint32_t g_maxSize;

    Image();
    Image(ImageImpl *impl, uint16_t dpiX, uint16_t dpiY);
    Image(const Image &other);     // resolutions only
    Image(Image &&other) noexcept;
    Image &operator=(const Image &other); // resolutions only
    Image &operator=(Image &&other) noexcept;
    ~Image();

    void close();
    // Constness of the argument picks the overload. A pointer from the non-const getImpl of
    // another image would be taken here and end up with two owners; one from a const image goes to
    // the overload below and is ignored.
    void setImpl(ImageImpl *impl); // takes ownership
    void setImpl(const ImageImpl *impl); // not ours to own: ignored
    ImageImpl *getImpl() { return m_impl; }
    const ImageImpl *getImpl() const { return m_impl; }

    void setDPIX(uint16_t dpi);
    void setDPIY(uint16_t dpi);
    void setDPI(uint16_t dpiX, uint16_t dpiY);
    uint16_t getDPIX() const { return m_dpiX; }
    uint16_t getDPIY() const { return m_dpiY; }
    void getDPI(uint16_t &dpiX, uint16_t &dpiY) const;
    // One default for the whole class; each image keeps its own two resolutions in its fields.
    static uint16_t getDefaultDPI();
    static void setDefaultDPI(uint16_t dpi);

    bool empty() const;
    bool isGray() const;
    color_modes colorMode() const;
    uint32_t width() const;
    uint32_t height() const;
    uint32_t channels() const;
    uint64_t size() const;
    uint64_t bytesPerLine() const;
    // The bytes are writable even through a const Image, so constness of the image does not
    // protect them.
    unsigned char *data() const;
    double actualWidth() const;
    double actualHeight() const;

    SdkError open(const path &file);
    SdkError base64Decode(const std::string &text);
    std::vector<unsigned char> writeToMemory(const std::string &format) const;
    std::string base64Encode(const std::string &format) const;
    // Copy the shared pointer to share the image; copying the Image it points to carries over the
    // resolutions only.
    static std::shared_ptr<Image> makeImage(uint32_t width, uint32_t height, const Color &color);
    static std::shared_ptr<Image> makeImage(const std::string &text);

    void clear();
    void drawLine(uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1, const Color &color);
    void drawPoint(uint32_t x, uint32_t y, const Color &color);

    // From here on, the form without a target is non-const, and the form with one is const and
    // leaves its source object's own fields alone.
    SdkError toGray();
    SdkError toGray(Image &target) const;
    SdkError reverse();
    SdkError reverse(Image &target) const;
    // Eight-bit parameters wrap without an error: 256 arrives as 0.
    SdkError threshold(uint8_t value);
    SdkError threshold(Image &target, uint8_t value) const;
    SdkError sketch(uint8_t value);
    SdkError sketch(Image &target, uint8_t value) const;
    SdkError setAlpha(uint8_t alpha);
    SdkError setAlpha(Image &target, uint8_t alpha) const;
    // Signed eight-bit range, -128 to 127; an int of 200 arrives as 200 - 256 = -56.
    SdkError gammaCorrection(int8_t gamma);
    SdkError gammaCorrection(Image &target, int8_t gamma) const;
    SdkError setBrightnessContrast(int8_t brightness, int8_t contrast);
    SdkError setBrightnessContrast(Image &target, int8_t brightness, int8_t contrast) const;
    SdkError adaptiveBrightnessContrast();
    SdkError adaptiveBrightnessContrast(Image &target) const;
    SdkError adaptiveGlobalThreshold();
    SdkError adaptiveGlobalThreshold(Image &target) const;
    SdkError adaptiveLocalThreshold(adaptiveMethod method, uint8_t blockSize, int8_t offset);
    SdkError adaptiveLocalThreshold(Image &target, adaptiveMethod method, uint8_t blockSize,
                                    int8_t offset) const;
    SdkError orderedDither(OrderedDitherType type, uint8_t level);
    SdkError orderedDither(Image &target, OrderedDitherType type, uint8_t level) const;
    SdkError errorDiffusionDither(errorDiffusionType type, uint8_t level);
    SdkError errorDiffusionDither(Image &target, errorDiffusionType type, uint8_t level) const;
    // The kernel is a bare pointer, and width and height are the only sizes passed along with it.
    SdkError errorDiffusionDither(uint8_t width, uint8_t height, const int *kernel, uint8_t level);
    SdkError errorDiffusionDither(Image &target, uint8_t width, uint8_t height, const int *kernel,
                                  uint8_t level) const;
    SdkError applyAlphaMask(const Image &mask, uint8_t level);
    SdkError applyAlphaMask(Image &target, const Image &mask, uint8_t level) const;
    SdkError applyImageMask(const Image &mask, const Color &color);
    SdkError applyImageMask(Image &target, const Image &mask, const Color &color) const;
    SdkError applySMask(bool a, bool b, bool c);
    SdkError applySMask(Image &target, bool a, bool b, bool c) const;
    SdkError resizeTo(uint32_t width, uint32_t height);
    SdkError resizeTo(Image &target, uint32_t width, uint32_t height) const;
    // Four arguments of one type, so a swapped order still compiles: both source resolutions come
    // first, then both target ones.
    SdkError resizeWithDPI(uint16_t fromX, uint16_t fromY, uint16_t toX, uint16_t toY);
    SdkError resizeWithDPI(Image &target, uint16_t fromX, uint16_t fromY, uint16_t toX,
                           uint16_t toY) const;
    SdkError rotate(double angle, bool expand);
    SdkError rotate(Image &target, double angle, bool expand) const;
    // Position and shift are signed, but the region size is not: a width of -1 would arrive as
    // 4294967295.
    SdkError zoomROI(int x, int y, uint32_t width, uint32_t height, double zoomX, double zoomY,
                     int dx, int dy);
    SdkError zoomROI(Image &target, int x, int y, uint32_t width, uint32_t height, double zoomX,
                     double zoomY, int dx, int dy) const;
    SdkError readFromMemory(const unsigned char *data, uint64_t length);
    // Length, width and height are the only description of the raw bytes; no channel count is
    // passed.
    SdkError setData(const unsigned char *data, uint64_t length, uint32_t width, uint32_t height);
    SdkError save(const path &file) const;

private:
    // These fields have no initializers, so every constructor has to set all three; otherwise the
    // destructor would meet an indeterminate pointer.
    ImageImpl *m_impl; // owned
    uint16_t m_dpiX;
    uint16_t m_dpiY;
};

// Copy construction is deleted and no move is declared, so a Vedio cannot be put into a container
// that relocates its elements; hold it by pointer there.
class UTILS_API Vedio {
public:
    Vedio();
    // An integer selects a camera, text selects a file through its conversion to path. The same
    // split applies to open.
    explicit Vedio(int camera);
    explicit Vedio(const path &file);
    Vedio(const Vedio &) = delete;
    Vedio &operator=(const Vedio &other); // nothing to copy
    ~Vedio();

    SdkError open(int camera);
    SdkError open(const path &file);
    void close();
    bool isOpen() const;
    SdkError grab();
    SdkError fetch(Image &frame);
    SdkError capture(Image &frame);
    bool setFrame(uint64_t frame);
    double getFrameRate() const;
    uint32_t getFrameWidth() const;
    uint32_t getFrameHeight() const;
    uint64_t totalFrames() const;
    static uint64_t getCameraCount();

private:
    VedioImpl *m_impl = nullptr; // always null here
};

} // namespace utils

// Lives outside namespace utils, unlike the image types it uses, which is why those are qualified
// here.
class UTILS_API ImageMatch {
public:
    ImageMatch();
    ImageMatch(const ImageMatch &other);
    ImageMatch &operator=(const ImageMatch &other);
    ~ImageMatch();

    SdkError setImage(const utils::Image &image);
    // Chosen for temporaries and std::move; a const image passed through std::move still takes the
    // copying form's const reference.
    SdkError setImage(utils::Image &&image);
    // Leave result null when only the yes or no answer matters.
    bool imageMatch(const utils::Image &templ, double threshold,
                    utils::Image *result = nullptr) const;

private:
    // As in Image, no initializer here, so each constructor must set these fields.
    utils::ImageImpl *m_impl; // owned, never filled
    uint16_t m_dpiX;
    uint16_t m_dpiY;
};
