/*
 * Checks the colour class and the free conversion functions between colour models. The value
 * getters return a colour in another model without touching the object and fall back to fixed
 * values when no conversion exists, whereas the in-place conversions report such cases through an
 * SdkError and leave the colour as it was. Many expected numbers depend on whether a result is cut
 * or rounded, so the tables mix plain colours with borderline ones.
 */
#include "utils/color/color.h"

#include <gtest/gtest.h>

using utils::Color;

namespace {

struct Rgb {
    int r, g, b;
};

// The text names the table row in a failure message, since the checks run inside a shared helper.
void expectRgb(const utils::rgb_t &c, Rgb want, const char *what)
{
    EXPECT_EQ(c.red, want.r) << what;
    EXPECT_EQ(c.green, want.g) << what;
    EXPECT_EQ(c.blue, want.b) << what;
}

TEST(Color, DefaultIsTransparentOverWhite)
{
    const Color c;
    EXPECT_EQ(c, Color::Transparent);
    // With opacity 0 nothing of the colour itself shows, so the RGB value is the white background.
    expectRgb(c.rgbValue(), {255, 255, 255}, "transparent");
    const utils::rgba_t a = c.rgbaValue();
    EXPECT_EQ(a.opacity, 0);
    EXPECT_EQ(Color::Gray.rgbaValue().red, 190);
    EXPECT_EQ(Color::Cyan.rgbaValue().opacity, 100);
}

TEST(Color, ToRgbEdgeList)
{
    // Fractions are cut: half-opaque black over white is 127.5 and becomes 127. CMY inverts each
    // channel, so 255, 0, 55 gives 0, 255, 200. HSV hue 360 is not folded back to 0 and comes out
    // black, as do models that have no way to RGB.
    struct Case {
        const char *what;
        Color color;
        Rgb rgb;
    } cases[] = {
        {"rgba half black", Color::from_rgba(0, 0, 0, 50), {127, 127, 127}},
        {"cmyk white", Color::from_cmyk(0, 0, 0, 0), {255, 255, 255}},
        {"cmyk black", Color::from_cmyk(0, 0, 0, 255), {0, 0, 0}},
        {"cmy", Color::from_cmy(255, 0, 55), {0, 255, 200}},
        {"hsl grey", Color::from_hsl(0, 0, 50), {127, 127, 127}},
        {"hsv orange", Color::from_hsv(30, 100, 100), {255, 127, 0}},
        {"hsv hue 360", Color::from_hsv(360, 100, 100), {0, 0, 0}},
        {"hsl red", Color::from_hsl(0, 100, 50), {255, 0, 0}},
        {"grey model", Color(utils::color_modes::gray, uint8_t(77)), {0, 0, 0}},
        {"unknown model", Color(utils::color_modes::none, uint8_t(77)), {0, 0, 0}},
    };
    for (const Case &c : cases)
        expectRgb(c.color.rgbValue(), c.rgb, c.what);
}

TEST(Color, GreyCmyHslHsvValues)
{
    // The channels are weighted; a plain average of 10, 20 and 30 would be 20.
    EXPECT_EQ(Color::from_rgb(10, 20, 30).grayValue(), 18);
    EXPECT_EQ(Color(utils::color_modes::gray, uint8_t(77)).grayValue(), 77);
    EXPECT_EQ(Color(utils::color_modes::none, uint8_t(77)).grayValue(), 0);

    const utils::cmy_t cmy = Color::from_cmyk(0, 0, 0, 0).cmyValue();
    EXPECT_EQ(cmy.cyan + cmy.magenta + cmy.yellow, 0);

    // Hues are rounded, not cut: (100, 0, 255) gives 240 + 60 * 100 / 255 = 263.5, so 264, which
    // would not fit in 8 bits. For (255, 0, 1) the raw hue is about -0.24; adding 360 gives
    // 359.76, which rounds to 360 and is not brought back to 0.
    struct Hs {
        const char *what;
        Color color;
        int hue, sat, third; // lightness or value
        bool hsl;
    } cases[] = {
        {"red hsl", Color::from_rgb(255, 0, 0), 0, 100, 50, true},
        {"grey hsl", Color::from_rgb(128, 128, 128), 0, 0, 50, true},
        {"white hsl", Color::from_rgb(255, 255, 255), 0, 0, 100, true},
        {"blue hsv", Color::from_rgb(0, 0, 255), 240, 100, 100, false},
        {"violet hsv keeps 16-bit hue", Color::from_rgb(100, 0, 255), 264, 100, 100, false},
        {"red with more blue wraps near 360", Color::from_rgb(255, 0, 1), 360, 100, 100, false},
    };
    for (const Hs &c : cases) {
        if (c.hsl) {
            const utils::hsl_t v = c.color.hslValue();
            EXPECT_EQ(v.hue, c.hue) << c.what;
            EXPECT_EQ(v.saturation, c.sat) << c.what;
            EXPECT_EQ(v.lightness, c.third) << c.what;
        } else {
            const utils::hsv_t v = c.color.hsvValue();
            EXPECT_EQ(v.hue, c.hue) << c.what;
            EXPECT_EQ(v.saturation, c.sat) << c.what;
            EXPECT_EQ(v.value, c.third) << c.what;
        }
    }
}

TEST(Color, CmykFromRgbAndCmyAgree)
{
    const utils::cmyk_t a = utils::rgb2cmyk(utils::rgb_t(200, 100, 50));
    // The same colour as above, as 255 minus each channel, so both routes have to agree. Black is
    // the smallest of the three, 55, and yellow is (205 - 55) * 255 / 200 = 191.25, cut to 191.
    const utils::cmyk_t b = utils::cmy2cmyk(utils::cmy_t(55, 155, 205));
    EXPECT_EQ(a.black, 55);
    EXPECT_EQ(a.cyan, 0);
    EXPECT_EQ(a.magenta, 127); // (155 - 55) * 255 / 200 = 127.5, cut
    EXPECT_EQ(a.yellow, 191);
    EXPECT_EQ(a.magenta, b.magenta);
    EXPECT_EQ(a.yellow, b.yellow);
    // For pure black the divisor 255 - black is 0, so this case cannot go through the ordinary
    // formula; the three inks are expected to be 0.
    const utils::cmyk_t black = utils::rgb2cmyk(utils::rgb_t(0, 0, 0));
    EXPECT_EQ(black.black, 255);
    EXPECT_EQ(black.cyan + black.magenta + black.yellow, 0);
}

TEST(Color, InPlaceConversions)
{
    // Starts as a failure, so the first Success below must have been written by the call.
    SdkError err = SdkError::Failure;
    Color c = Color::from_rgba(0, 0, 0, 50);
    c.toRGB(err);
    EXPECT_EQ(err, SdkError::Success);
    EXPECT_EQ(c, Color::from_rgb(127, 127, 127));

    Color d = Color::from_rgb(1, 2, 3);
    d.toRGBA(err);
    EXPECT_EQ(err, SdkError::Success);
    // RGB carries no opacity, so the conversion fills in 100, fully opaque.
    EXPECT_EQ(d, Color::from_rgba(1, 2, 3, 100));

    Color grey(utils::color_modes::gray, uint8_t(9));
    grey.toGray(err);
    EXPECT_EQ(err, SdkError::Success);
    // Grey to grey succeeds, but grey to RGB is refused and the colour stays unchanged, although
    // rgbValue() answers black for the same model.
    grey.toRGB(err);
    EXPECT_EQ(err, SdkError::WrongMode);
    EXPECT_EQ(grey, Color(utils::color_modes::gray, uint8_t(9)));

    Color none(utils::color_modes::none, uint8_t(9));
    none.toHSV(err);
    // A colour without a model gives a different code, NotReady, so callers can tell it from a
    // model that cannot be converted.
    EXPECT_EQ(err, SdkError::NotReady);
    EXPECT_EQ(none.mode(), utils::color_modes::none);

    // The const form converts a copy.
    const Color red = Color::from_rgb(255, 0, 0);
    const Color hsl = red.toHSL(err);
    EXPECT_EQ(err, SdkError::Success);
    EXPECT_EQ(hsl, Color::from_hsl(0, 100, 50));
    EXPECT_EQ(red.mode(), utils::color_modes::rgb);

    Color g = Color::from_rgb(10, 20, 30);
    g.toGray(err);
    EXPECT_EQ(g, Color(utils::color_modes::gray, uint8_t(18)));
}

} // namespace
