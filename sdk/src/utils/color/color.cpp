// The conversions between RGB and the other models (RGBA composited over
// white), in whole-number channels, and the named colours.

#include "utils/color/color.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace utils {

cmyk_t::cmyk_t(const cmy_t &c) : cmyk_t(cmy2cmyk(c)) {}

rgb_t rgba2rgb(const rgba_t &c)
{
    // Composited over white, in single precision.
    const float a = c.opacity / 100.0f;
    auto ch = [a](uint8_t v) { return static_cast<uint8_t>(v * a + (1.0f - a) * 255.0f); };
    return rgb_t(ch(c.red), ch(c.green), ch(c.blue));
}

cmy_t rgb2cmy(const rgb_t &c)
{
    return cmy_t(255 - c.red, 255 - c.green, 255 - c.blue);
}

rgb_t cmy2rgb(const cmy_t &c)
{
    return rgb_t(255 - c.cyan, 255 - c.magenta, 255 - c.yellow);
}

cmyk_t cmy2cmyk(const cmy_t &c)
{
    const uint8_t k = std::min({c.cyan, c.magenta, c.yellow});
    if (k == 255)
        return cmyk_t(0, 0, 0, 255);
    auto ch = [k](uint8_t v) { return static_cast<uint8_t>((v - k) * 255.0f / (255 - k)); };
    return cmyk_t(ch(c.cyan), ch(c.magenta), ch(c.yellow), k);
}

cmyk_t rgb2cmyk(const rgb_t &c)
{
    return cmy2cmyk(rgb2cmy(c));
}

rgb_t cmyk2rgb(const cmyk_t &c)
{
    auto ch = [&c](uint8_t v) {
        return static_cast<uint8_t>((255 - v) * (255.0 - c.black) / 255.0);
    };
    return rgb_t(ch(c.cyan), ch(c.magenta), ch(c.yellow));
}

cmy_t cmyk2cmy(const cmyk_t &c)
{
    return rgb2cmy(cmyk2rgb(c));
}

namespace {

// Shared by HSL and HSV; the hue keeps 16 bits and can reach 360.
uint16_t hueOf(const rgb_t &c, int max, int spread)
{
    if (spread == 0)
        return 0;
    const float s = static_cast<float>(spread);
    if (max == c.red) {
        const int d = c.green - c.blue;
        return static_cast<uint16_t>(d * 60.0f / s + (d < 0 ? 360.5f : 0.5f));
    }
    if (max == c.green)
        return static_cast<uint16_t>((c.blue - c.red) * 60.0f / s + 120.5f);
    return static_cast<uint16_t>((c.red - c.green) * 60.0f / s + 240.5f);
}

} // namespace

hsl_t rgb2hsl(const rgb_t &c)
{
    const int max = std::max({c.red, c.green, c.blue});
    const int min = std::min({c.red, c.green, c.blue});
    const int spread = max - min;
    const auto l = static_cast<uint8_t>((max + min) * 50.0f / 255.0f + 0.5f);
    uint8_t s = 0;
    if (l != 0 && spread != 0) {
        const int den = l > 50 ? 510 - max - min : max + min;
        s = static_cast<uint8_t>(spread * 100.0f / den + 0.5f);
    }
    return hsl_t(hueOf(c, max, spread), s, l);
}

hsv_t rgb2hsv(const rgb_t &c)
{
    const int max = std::max({c.red, c.green, c.blue});
    const int min = std::min({c.red, c.green, c.blue});
    const int spread = max - min;
    const auto v = static_cast<uint8_t>(max * 100.0f / 255.0f + 0.5f);
    const auto s = max == 0 ? uint8_t(0) : static_cast<uint8_t>(spread * 100.0f / max + 0.5f);
    return hsv_t(hueOf(c, max, spread), s, v);
}

rgb_t hsl2rgb(const hsl_t &c)
{
    const double s = c.saturation / 100.0;
    const double l = c.lightness / 100.0;
    auto byte = [](double v) { return static_cast<uint8_t>(std::clamp(v, 0.0, 1.0) * 255.0); };
    if (s == 0.0)
        return rgb_t(byte(l), byte(l), byte(l));
    const double q = l < 0.5 ? l * (1.0 + s) : l + s - l * s;
    const double p = 2.0 * l - q;
    const double h = c.hue / 360.0;
    auto channel = [p, q](double t) {
        if (t < 0.0)
            t += 1.0;
        if (t > 1.0)
            t -= 1.0;
        if (t < 1.0 / 6.0)
            return p + (q - p) * 6.0 * t;
        if (t < 0.5)
            return q;
        if (t < 2.0 / 3.0)
            return p + (q - p) * (2.0 / 3.0 - t) * 6.0;
        return p;
    };
    return rgb_t(byte(channel(h + 1.0 / 3.0)), byte(channel(h)), byte(channel(h - 1.0 / 3.0)));
}

rgb_t hsv2rgb(const hsv_t &c)
{
    if (c.hue >= 360)
        return rgb_t(0, 0, 0);
    const double v = c.value / 100.0;
    const double s = c.saturation / 100.0;
    const double C = v * s;
    const double X = C * (1.0 - std::fabs(std::fmod(c.hue / 60.0, 2.0) - 1.0));
    const double m = v - C;
    double r = 0, g = 0, b = 0;
    if (c.hue < 60) {
        r = C, g = X;
    } else if (c.hue < 120) {
        r = X, g = C;
    } else if (c.hue < 180) {
        g = C, b = X;
    } else if (c.hue < 240) {
        g = X, b = C;
    } else if (c.hue < 300) {
        r = X, b = C;
    } else {
        r = C, b = X;
    }
    // Out-of-scale inputs (value above 100) must still land in a byte.
    auto byte = [m](double x) { return static_cast<uint8_t>(std::clamp(x + m, 0.0, 1.0) * 255.0); };
    return rgb_t(byte(r), byte(g), byte(b));
}

const Color Color::Transparent(color_modes::rgba, rgba_t(255, 255, 255, 0));
const Color Color::White(color_modes::rgba, rgba_t(255, 255, 255, 100));
const Color Color::Black(color_modes::rgba, rgba_t(0, 0, 0, 100));
const Color Color::Red(color_modes::rgba, rgba_t(255, 0, 0, 100));
const Color Color::Green(color_modes::rgba, rgba_t(0, 255, 0, 100));
const Color Color::Blue(color_modes::rgba, rgba_t(0, 0, 255, 100));
const Color Color::Yellow(color_modes::rgba, rgba_t(255, 255, 0, 100));
const Color Color::Cyan(color_modes::rgba, rgba_t(0, 255, 255, 100));
const Color Color::Gray(color_modes::rgba, rgba_t(190, 190, 190, 100));

Color::Color(color_modes mode, color_values values) : m_mode(mode), m_values(values) {}

Color Color::from_rgb(uint8_t r, uint8_t g, uint8_t b)
{
    return Color(color_modes::rgb, rgb_t(r, g, b));
}
Color Color::from_rgba(uint8_t r, uint8_t g, uint8_t b, uint8_t opacity)
{
    return Color(color_modes::rgba, rgba_t(r, g, b, opacity));
}
Color Color::from_cmy(uint8_t c, uint8_t m, uint8_t y)
{
    return Color(color_modes::cmy, cmy_t(c, m, y));
}
Color Color::from_cmyk(uint8_t c, uint8_t m, uint8_t y, uint8_t k)
{
    return Color(color_modes::cmyk, cmyk_t(c, m, y, k));
}
Color Color::from_hsl(uint16_t h, uint8_t s, uint8_t l)
{
    return Color(color_modes::hsl, hsl_t(h, s, l));
}
Color Color::from_hsv(uint16_t h, uint8_t s, uint8_t v)
{
    return Color(color_modes::hsv, hsv_t(h, s, v));
}

bool Color::known() const
{
    return m_mode >= color_modes::gray && m_mode <= color_modes::hsv;
}

// Zeroes for grey and unknown models, as the accessors answer them.
rgb_t Color::rgbEquivalent() const
{
    switch (m_mode) {
    case color_modes::rgb:
        return m_values.rgb;
    case color_modes::rgba:
        return rgba2rgb(m_values.rgba);
    case color_modes::cmy:
        return cmy2rgb(m_values.cmy);
    case color_modes::cmyk:
        return cmyk2rgb(m_values.cmyk);
    case color_modes::hsl:
        return hsl2rgb(m_values.hsl);
    case color_modes::hsv:
        return hsv2rgb(m_values.hsv);
    default:
        return rgb_t();
    }
}

uint8_t Color::grayValue() const
{
    if (m_mode == color_modes::gray)
        return m_values.gray;
    if (!known())
        return 0;
    const rgb_t c = rgbEquivalent();
    return static_cast<uint8_t>(0.587 * c.green + 0.299 * c.red + 0.114 * c.blue);
}

rgb_t Color::rgbValue() const
{
    return rgbEquivalent();
}

rgba_t Color::rgbaValue() const
{
    if (m_mode == color_modes::rgba)
        return m_values.rgba;
    return rgba_t(rgbEquivalent(), 100);
}

cmy_t Color::cmyValue() const
{
    if (m_mode == color_modes::cmy)
        return m_values.cmy;
    if (m_mode == color_modes::gray || !known())
        return cmy_t();
    return rgb2cmy(rgbEquivalent());
}

cmyk_t Color::cmykValue() const
{
    if (m_mode == color_modes::cmyk)
        return m_values.cmyk;
    if (m_mode == color_modes::gray || !known())
        return cmyk_t();
    if (m_mode == color_modes::cmy)
        return cmy2cmyk(m_values.cmy);
    return rgb2cmyk(rgbEquivalent());
}

hsl_t Color::hslValue() const
{
    if (m_mode == color_modes::hsl)
        return m_values.hsl;
    if (m_mode == color_modes::gray || !known())
        return hsl_t();
    return rgb2hsl(rgbEquivalent());
}

hsv_t Color::hsvValue() const
{
    if (m_mode == color_modes::hsv)
        return m_values.hsv;
    if (m_mode == color_modes::gray || !known())
        return hsv_t();
    return rgb2hsv(rgbEquivalent());
}

Color &Color::convert(color_modes target, SdkError &err)
{
    err = SdkError::Success;
    if (m_mode == target)
        return *this;
    if (!known()) {
        err = SdkError::NotReady;
        return *this;
    }
    if (m_mode == color_modes::gray) {
        err = SdkError::WrongMode;
        return *this;
    }
    color_values v;
    switch (target) {
    case color_modes::gray:
        v = color_values(grayValue());
        break;
    case color_modes::rgb:
        v = color_values(rgbValue());
        break;
    case color_modes::rgba:
        v = color_values(rgba_t(rgbValue(), 100));
        break;
    case color_modes::cmy:
        v = color_values(cmyValue());
        break;
    case color_modes::cmyk:
        v = color_values(cmykValue());
        break;
    case color_modes::hsl:
        v = color_values(hslValue());
        break;
    default:
        v = color_values(hsvValue());
        break;
    }
    m_values = v;
    m_mode = target;
    return *this;
}

Color &Color::toGray(SdkError &err) { return convert(color_modes::gray, err); }
Color &Color::toRGB(SdkError &err) { return convert(color_modes::rgb, err); }
Color &Color::toRGBA(SdkError &err) { return convert(color_modes::rgba, err); }
Color &Color::toCMY(SdkError &err) { return convert(color_modes::cmy, err); }
Color &Color::toCMYK(SdkError &err) { return convert(color_modes::cmyk, err); }
Color &Color::toHSL(SdkError &err) { return convert(color_modes::hsl, err); }
Color &Color::toHSV(SdkError &err) { return convert(color_modes::hsv, err); }

Color Color::toGray(SdkError &err) const { return Color(*this).toGray(err); }
Color Color::toRGB(SdkError &err) const { return Color(*this).toRGB(err); }
Color Color::toRGBA(SdkError &err) const { return Color(*this).toRGBA(err); }
Color Color::toCMY(SdkError &err) const { return Color(*this).toCMY(err); }
Color Color::toCMYK(SdkError &err) const { return Color(*this).toCMYK(err); }
Color Color::toHSL(SdkError &err) const { return Color(*this).toHSL(err); }
Color Color::toHSV(SdkError &err) const { return Color(*this).toHSV(err); }

bool Color::operator==(const Color &o) const
{
    if (m_mode != o.m_mode)
        return false;
    // Only the bytes the model uses count.
    size_t n = 4;
    if (m_mode == color_modes::gray)
        n = 1;
    else if (m_mode == color_modes::rgb || m_mode == color_modes::cmy)
        n = 3;
    return std::memcmp(&m_values, &o.m_values, n) == 0;
}

} // namespace utils
