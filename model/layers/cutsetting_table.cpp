// The sub-layer type names and the image modes with their tool tips, whose
// source texts the translation tools pick up here.

#include "model/layers/cutsetting_table.h"

#include <array>

// Hands out read-only views of two static tables, so callers get spans over storage that lives for
// the rest of the run and copy nothing. The name table holds QString objects and is built on the
// first call, which the constant below makes during static initialisation. The image mode table is
// constexpr plain text and needs no building. In both tables the position of a row carries its
// meaning, so new rows belong at the end.
std::span<const QString> cutModeNames()
{
    // The size is written out, so a new name needs a larger number here. A size larger than the
    // list would not fail to compile but leave empty names at the end.
    static const std::array<QString, 7> names{
        QString(),
        QStringLiteral("Cut"),
        QStringLiteral("Scan"),
        QStringLiteral("Offset"),
        QStringLiteral("Scan+Cut"),
        QStringLiteral("Image"),
        QStringLiteral("Tool"),
    };
    return names;
}

namespace {

// Built before the entry like the other static tables.
[[maybe_unused]] const bool cutModeNamesBuilt = (cutModeNames(), true);

} // namespace

// The row position is the mode number: row 4 is "stucki", which is the ditherMode that
// buildDefaultLayers gives the copied image settings.
std::span<const ImageModeInfo> imageModeTable()
{
    // QT_TRANSLATE_NOOP only marks a text for extraction and leaves it in the source language, so
    // the reader of the table has to translate it. The source text is the look-up key: changing
    // even a line break in it loses the existing translations.
    static constexpr ImageModeInfo modes[] = {
        {"threshold", "Threshold",
         QT_TRANSLATE_NOOP("QObject", "Threshold: simple black/white - use for outlines,\nor images dithered outside of %1."),
         nullptr},
        {"ordered", "Ordered",
         QT_TRANSLATE_NOOP("QObject",
                           "Ordered: Good for cartoon or simple, unshaded\nimages. Good shading, but visibly patterned."),
         "ordered, as in regular / patterned"},
        {"atkinson", "Atkinson",
         QT_TRANSLATE_NOOP("QObject", "Atkinson: A good 'in-between' mode for solid-color\n or smooth shaded images."),
         nullptr},
        {"dithered", "Dithered",
         QT_TRANSLATE_NOOP("QObject",
                           "Dithered: Floyd-Steinberg diffusion dithering.\nGood choice for smooth shaded or photo images."),
         nullptr},
        {"stucki", "Stucki",
         QT_TRANSLATE_NOOP("QObject", "Stucki: High quality dithering. Slightly faster than Jarvis\na good choice for "
                                      "smooth shaded or photo images."),
         nullptr},
        {"jarvis", "Jarvis",
         QT_TRANSLATE_NOOP("QObject",
                           "Jarvis: High quality dithering. Usually the best\nchoice for smooth shaded or photo images."),
         nullptr},
        {"newsprint", "Newsprint",
         QT_TRANSLATE_NOOP("QObject", "Newsprint: Emulates newspaper halftone. Good shading, but visibly\npatterned. "
                                      "Good for higher DPI settings, or Smoothie controllers."),
         nullptr},
        {"halftone", "Halftone",
         QT_TRANSLATE_NOOP("QObject", "Halftone: Good quality shading for high DPI.\nLike newsprint but with variable "
                                      "cell size."),
         nullptr},
        {"sketch", "Sketch",
         QT_TRANSLATE_NOOP("QObject", "Sketch: Useful for line drawings or handwriting - tries to detect edges."),
         nullptr},
        {"grayscale", "Grayscale",
         QT_TRANSLATE_NOOP("QObject", "With a CO2 laser, this is variable depth (3D), not shading.\nWith a diode this "
                                      "can give great shading, but is harder to use than dithering."),
         nullptr},
        {"3dslice", "3DSlice", QT_TRANSLATE_NOOP("QObject", "Used for deep engraving with a grayscale 3D Relief image"),
         nullptr},
        {"dotmode", "Dot Mode",
         QT_TRANSLATE_NOOP("QObject", "Pause and fire the laser at constant power, but varying the time.\nSimilar to "
                                      "grayscale, slower, but excellent results."),
         nullptr},
        {"hacktone", "Hacktone", QT_TRANSLATE_NOOP("QObject", "HackTone: A new shading mode designed for CO2 lasers."),
         nullptr},
    };
    return modes;
}
