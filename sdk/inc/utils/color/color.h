#pragma once

// A colour that remembers the model it was given in and converts on demand.
// Every conversion goes through the colour's RGB equivalent.
#include "utils/error/sdkerror.h"
#include "utils/utils_global.h"

#include <cstdint>

namespace utils {

enum class color_modes : uint8_t {
    none = 0,
    gray = 1,
    rgb = 2,
    rgba = 3, // opacity 0..100, 100 opaque
    cmy = 4,
    cmyk = 5,
    hsl = 6, // hue in degrees, saturation and lightness 0..100
    hsv = 7, // hue in degrees, saturation and value 0..100
};

struct UTILS_API rgb_t {
    rgb_t(uint8_t r = 0, uint8_t g = 0, uint8_t b = 0) : red(r), green(g), blue(b) {}
    uint8_t red, green, blue;
};

struct UTILS_API rgba_t {
    rgba_t(uint8_t r = 0, uint8_t g = 0, uint8_t b = 0, uint8_t a = 100)
        : red(r), green(g), blue(b), opacity(a) {}
    rgba_t(const rgb_t &c, uint8_t a) : red(c.red), green(c.green), blue(c.blue), opacity(a) {}
    uint8_t red, green, blue, opacity;
};

struct UTILS_API cmy_t {
    cmy_t(uint8_t c = 0, uint8_t m = 0, uint8_t y = 0) : cyan(c), magenta(m), yellow(y) {}
    uint8_t cyan, magenta, yellow;
};

struct UTILS_API cmyk_t {
    cmyk_t(uint8_t c = 0, uint8_t m = 0, uint8_t y = 0, uint8_t k = 0)
        : cyan(c), magenta(m), yellow(y), black(k) {}
    cmyk_t(const cmy_t &c, uint8_t k) : cyan(c.cyan), magenta(c.magenta), yellow(c.yellow), black(k) {}
    cmyk_t(const cmy_t &c); // converts with cmy2cmyk
    uint8_t cyan, magenta, yellow, black;
};

struct UTILS_API hsl_t {
    hsl_t(uint16_t h = 0, uint8_t s = 0, uint8_t l = 0) : hue(h), saturation(s), lightness(l) {}
    uint16_t hue;
    uint8_t saturation, lightness;
};

struct UTILS_API hsv_t {
    hsv_t(uint16_t h = 0, uint8_t s = 0, uint8_t v = 0) : hue(h), saturation(s), value(v) {}
    uint16_t hue;
    uint8_t saturation, value;
};

union UTILS_API color_values {
    color_values() : rgba(0, 0, 0, 0) {}
    color_values(uint8_t grey) : rgba(0, 0, 0, 0) { gray = grey; }
    color_values(const rgb_t &v) : rgba(0, 0, 0, 0) { rgb = v; }
    color_values(const rgba_t &v) : rgba(v) {}
    color_values(const cmy_t &v) : rgba(0, 0, 0, 0) { cmy = v; }
    color_values(const cmyk_t &v) : cmyk(v) {}
    color_values(const hsl_t &v) : hsl(v) {}
    color_values(const hsv_t &v) : hsv(v) {}
    uint8_t gray;
    rgb_t rgb;
    rgba_t rgba;
    cmy_t cmy;
    cmyk_t cmyk;
    hsl_t hsl;
    hsv_t hsv;
};

UTILS_API rgb_t rgba2rgb(const rgba_t &c);
UTILS_API cmy_t rgb2cmy(const rgb_t &c);
UTILS_API rgb_t cmy2rgb(const cmy_t &c);
UTILS_API cmyk_t rgb2cmyk(const rgb_t &c);
UTILS_API cmyk_t cmy2cmyk(const cmy_t &c);
UTILS_API rgb_t cmyk2rgb(const cmyk_t &c);
UTILS_API cmy_t cmyk2cmy(const cmyk_t &c);
UTILS_API hsl_t rgb2hsl(const rgb_t &c);
UTILS_API hsv_t rgb2hsv(const rgb_t &c);
UTILS_API rgb_t hsl2rgb(const hsl_t &c);
UTILS_API rgb_t hsv2rgb(const hsv_t &c);

class UTILS_API Color {
public:
    // Defaults are those of Transparent.
    Color(color_modes mode = color_modes::rgba,
          color_values values = color_values(rgba_t(255, 255, 255, 0)));
    Color(const Color &other) = default;
    Color &operator=(const Color &other) = default;

    static Color from_rgb(uint8_t r, uint8_t g, uint8_t b);
    static Color from_rgba(uint8_t r, uint8_t g, uint8_t b, uint8_t opacity);
    static Color from_cmy(uint8_t c, uint8_t m, uint8_t y);
    static Color from_cmyk(uint8_t c, uint8_t m, uint8_t y, uint8_t k);
    static Color from_hsl(uint16_t h, uint8_t s, uint8_t l);
    static Color from_hsv(uint16_t h, uint8_t s, uint8_t v);

    color_modes mode() const { return m_mode; }
    const color_values &values() const { return m_values; }

    uint8_t grayValue() const;
    rgb_t rgbValue() const;
    rgba_t rgbaValue() const;
    cmy_t cmyValue() const;
    cmyk_t cmykValue() const;
    hsl_t hslValue() const;
    hsv_t hsvValue() const;

    // In place: WrongMode for a grey colour (except toGray), NotReady for an
    // unknown model; both leave the colour as it was.
    Color &toGray(SdkError &err);
    Color &toRGB(SdkError &err);
    Color &toRGBA(SdkError &err);
    Color &toCMY(SdkError &err);
    Color &toCMYK(SdkError &err);
    Color &toHSL(SdkError &err);
    Color &toHSV(SdkError &err);
    // Converted copies; this colour stays as it is.
    Color toGray(SdkError &err) const;
    Color toRGB(SdkError &err) const;
    Color toRGBA(SdkError &err) const;
    Color toCMY(SdkError &err) const;
    Color toCMYK(SdkError &err) const;
    Color toHSL(SdkError &err) const;
    Color toHSV(SdkError &err) const;

    bool operator==(const Color &o) const;
    bool operator!=(const Color &o) const { return !(*this == o); }

    static const Color Transparent;
    static const Color White;
    static const Color Black;
    static const Color Red;
    static const Color Green;
    static const Color Blue;
    static const Color Yellow;
    static const Color Cyan;
    static const Color Gray;

private:
    bool known() const;
    rgb_t rgbEquivalent() const;
    Color &convert(color_modes target, SdkError &err);

    color_modes m_mode;
    color_values m_values;
};

} // namespace utils
