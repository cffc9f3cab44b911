// The stub bodies of the image, video and matcher interfaces: DPI keeping and
// the file and base64 checks are real, every pixel operation is NotSupported.

#include "utils/image/image.h"

#include "utils/algorithm/base64.h"
#include "utils/filesystem/mmfile.h"

namespace utils {

// Never filled in this SDK; defined so that owning pointers can be released.
struct ImageImpl {};
struct VedioImpl {};

const uint16_t Image::g_maxDPI = 1000;
const uint32_t Image::g_maxSize = 65535;

Image::Image() : m_impl(nullptr), m_dpiX(65535), m_dpiY(65535) {}

Image::Image(ImageImpl *impl, uint16_t dpiX, uint16_t dpiY) : m_impl(impl), m_dpiX(dpiX), m_dpiY(dpiY)
{
}

Image::Image(const Image &other) : m_impl(nullptr), m_dpiX(other.m_dpiX), m_dpiY(other.m_dpiY) {}

Image::Image(Image &&other) noexcept : m_impl(other.m_impl), m_dpiX(other.m_dpiX), m_dpiY(other.m_dpiY)
{
    other.m_impl = nullptr;
}

Image &Image::operator=(const Image &other)
{
    m_dpiX = other.m_dpiX;
    m_dpiY = other.m_dpiY;
    return *this;
}

Image &Image::operator=(Image &&other) noexcept
{
    if (this != &other) {
        delete m_impl;
        m_impl = other.m_impl;
        other.m_impl = nullptr;
        m_dpiX = other.m_dpiX;
        m_dpiY = other.m_dpiY;
    }
    return *this;
}

Image::~Image()
{
    close();
}

void Image::close()
{
    delete m_impl;
    m_impl = nullptr;
}

void Image::setImpl(ImageImpl *impl)
{
    if (impl == m_impl)
        return;
    delete m_impl;
    m_impl = impl;
}

void Image::setImpl(const ImageImpl *) {}

void Image::setDPIX(uint16_t dpi)
{
    if (dpi <= g_maxDPI)
        m_dpiX = dpi;
}

void Image::setDPIY(uint16_t dpi)
{
    if (dpi <= g_maxDPI)
        m_dpiY = dpi;
}

void Image::setDPI(uint16_t dpiX, uint16_t dpiY)
{
    if (dpiX <= g_maxDPI && dpiY <= g_maxDPI) {
        m_dpiX = dpiX;
        m_dpiY = dpiY;
    }
}

void Image::getDPI(uint16_t &dpiX, uint16_t &dpiY) const
{
    dpiX = m_dpiX;
    dpiY = m_dpiY;
}

uint16_t Image::getDefaultDPI() { return 0; }
void Image::setDefaultDPI(uint16_t) {}

bool Image::empty() const { return true; }
bool Image::isGray() const { return false; }
color_modes Image::colorMode() const { return color_modes::none; }
uint32_t Image::width() const { return 0; }
uint32_t Image::height() const { return 0; }
uint32_t Image::channels() const { return 0; }
uint64_t Image::size() const { return 0; }
uint64_t Image::bytesPerLine() const { return 0; }
unsigned char *Image::data() const { return nullptr; }

double Image::actualWidth() const
{
    return m_dpiX == 0 ? 0.0 : width() / static_cast<double>(m_dpiX) * 25.4;
}

double Image::actualHeight() const
{
    return m_dpiY == 0 ? 0.0 : height() / static_cast<double>(m_dpiY) * 25.4;
}

SdkError Image::open(const path &file)
{
    ro_mmfile map;
    const SdkError err = map.open(file);
    if (err != SdkError::Success)
        return err;
    map.close();
    return SdkError::NotSupported; // no image format is decoded
}

SdkError Image::base64Decode(const std::string &text)
{
    if (text.empty())
        return SdkError::InvalidArgument;
    (void)algorithm::base64::decode(text);
    return SdkError::NotSupported;
}

std::vector<unsigned char> Image::writeToMemory(const std::string &) const { return {}; }

std::string Image::base64Encode(const std::string &format) const
{
    const std::vector<unsigned char> bytes = writeToMemory(format);
    return algorithm::base64::encode(bytes.data(), bytes.size());
}

std::shared_ptr<Image> Image::makeImage(uint32_t, uint32_t, const Color &) { return {}; }
std::shared_ptr<Image> Image::makeImage(const std::string &) { return {}; }

void Image::clear() {}
void Image::drawLine(uint32_t, uint32_t, uint32_t, uint32_t, const Color &) {}
void Image::drawPoint(uint32_t, uint32_t, const Color &) {}

#define VT_STUB(sig) \
    SdkError Image::sig { return SdkError::NotSupported; }
#define VT_STUB_C(sig) \
    SdkError Image::sig const { return SdkError::NotSupported; }

VT_STUB(toGray())
VT_STUB_C(toGray(Image &))
VT_STUB(reverse())
VT_STUB_C(reverse(Image &))
VT_STUB(threshold(uint8_t))
VT_STUB_C(threshold(Image &, uint8_t))
VT_STUB(sketch(uint8_t))
VT_STUB_C(sketch(Image &, uint8_t))
VT_STUB(setAlpha(uint8_t))
VT_STUB_C(setAlpha(Image &, uint8_t))
VT_STUB(gammaCorrection(int8_t))
VT_STUB_C(gammaCorrection(Image &, int8_t))
VT_STUB(setBrightnessContrast(int8_t, int8_t))
VT_STUB_C(setBrightnessContrast(Image &, int8_t, int8_t))
VT_STUB(adaptiveBrightnessContrast())
VT_STUB_C(adaptiveBrightnessContrast(Image &))
VT_STUB(adaptiveGlobalThreshold())
VT_STUB_C(adaptiveGlobalThreshold(Image &))
VT_STUB(adaptiveLocalThreshold(adaptiveMethod, uint8_t, int8_t))
VT_STUB_C(adaptiveLocalThreshold(Image &, adaptiveMethod, uint8_t, int8_t))
VT_STUB(orderedDither(OrderedDitherType, uint8_t))
VT_STUB_C(orderedDither(Image &, OrderedDitherType, uint8_t))
VT_STUB(errorDiffusionDither(errorDiffusionType, uint8_t))
VT_STUB_C(errorDiffusionDither(Image &, errorDiffusionType, uint8_t))
VT_STUB(errorDiffusionDither(uint8_t, uint8_t, const int *, uint8_t))
VT_STUB_C(errorDiffusionDither(Image &, uint8_t, uint8_t, const int *, uint8_t))
VT_STUB(applyAlphaMask(const Image &, uint8_t))
VT_STUB_C(applyAlphaMask(Image &, const Image &, uint8_t))
VT_STUB(applyImageMask(const Image &, const Color &))
VT_STUB_C(applyImageMask(Image &, const Image &, const Color &))
VT_STUB(applySMask(bool, bool, bool))
VT_STUB_C(applySMask(Image &, bool, bool, bool))
VT_STUB(resizeTo(uint32_t, uint32_t))
VT_STUB_C(resizeTo(Image &, uint32_t, uint32_t))
VT_STUB(resizeWithDPI(uint16_t, uint16_t, uint16_t, uint16_t))
VT_STUB_C(resizeWithDPI(Image &, uint16_t, uint16_t, uint16_t, uint16_t))
VT_STUB(rotate(double, bool))
VT_STUB_C(rotate(Image &, double, bool))
VT_STUB(zoomROI(int, int, uint32_t, uint32_t, double, double, int, int))
VT_STUB_C(zoomROI(Image &, int, int, uint32_t, uint32_t, double, double, int, int))
VT_STUB(readFromMemory(const unsigned char *, uint64_t))
VT_STUB(setData(const unsigned char *, uint64_t, uint32_t, uint32_t))
VT_STUB_C(save(const path &))

#undef VT_STUB
#undef VT_STUB_C

Vedio::Vedio() = default;
Vedio::Vedio(int) {}
Vedio::Vedio(const path &) {}
Vedio &Vedio::operator=(const Vedio &) { return *this; }
Vedio::~Vedio() {}

SdkError Vedio::open(int) { return SdkError::NotSupported; }
SdkError Vedio::open(const path &) { return SdkError::NotSupported; }
void Vedio::close() {}
bool Vedio::isOpen() const { return false; }
SdkError Vedio::grab() { return SdkError::NotSupported; }
SdkError Vedio::fetch(Image &) { return SdkError::NotSupported; }
SdkError Vedio::capture(Image &) { return SdkError::NotSupported; }
bool Vedio::setFrame(uint64_t) { return false; }
double Vedio::getFrameRate() const { return 0.0; }
uint32_t Vedio::getFrameWidth() const { return 0; }
uint32_t Vedio::getFrameHeight() const { return 0; }
uint64_t Vedio::totalFrames() const { return 0; }
uint64_t Vedio::getCameraCount() { return 0; }

} // namespace utils

ImageMatch::ImageMatch() : m_impl(nullptr), m_dpiX(65535), m_dpiY(65535) {}

ImageMatch::ImageMatch(const ImageMatch &other)
    : m_impl(nullptr), m_dpiX(other.m_dpiX), m_dpiY(other.m_dpiY)
{
}

ImageMatch &ImageMatch::operator=(const ImageMatch &other)
{
    m_dpiX = other.m_dpiX;
    m_dpiY = other.m_dpiY;
    return *this;
}

ImageMatch::~ImageMatch()
{
    delete m_impl;
}

SdkError ImageMatch::setImage(const utils::Image &) { return SdkError::NotSupported; }
SdkError ImageMatch::setImage(utils::Image &&) { return SdkError::NotSupported; }

bool ImageMatch::imageMatch(const utils::Image &, double, utils::Image *) const
{
    return false;
}
