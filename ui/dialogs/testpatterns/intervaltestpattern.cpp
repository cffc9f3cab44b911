/*
 * Builds a grid of squares, five to a row, whose line interval rises evenly from the first to the
 * last. Each square gets its own layer or, when dithered, a fill layer for its label and an image
 * layer for its bitmap. The pattern owns the layers that the shapes point to, so the two must be
 * kept together.
 */
#include "ui/dialogs/testpatterns/intervaltestpattern.h"

#include "app/core/matrix2.h"
#include "model/shapes/bitmapshape.h"
#include "model/shapes/fontregistry.h"
#include "model/shapes/rectshape.h"
#include "model/shapes/textshape.h"

#include <QImage>

#include <numbers>

namespace {

constexpr int kColumns = 5;

// Setting both power limits to the same value keeps the power constant, leaving the interval as
// the difference between squares.
void setBurn(CutSubLayer &sub, int type, const IntervalTestInputs &in, float interval)
{
    sub.type = type;
    sub.minPower = sub.maxPower = in.power;
    sub.speed = in.speed;
    sub.interval = interval;
}

} // namespace

TestPattern buildIntervalTest(const IntervalTestInputs &in)
{
    TestPattern out;
    const int n = in.steps;
    const float s = in.size;
    // May be negative: from 0.15 to 0.07 it is -0.08, and the intervals then simply fall across
    // the grid.
    const float range = in.maxInterval - in.minInterval;
    // Cells are 2 * size wide, so the five column centres lie at -4, -2, 0, 2 and 4 sizes from the
    // middle.
    const float x0 = in.centre.x - 5.0f * s;
    // Rounds up: 12 steps give 16 / 5 = 3 rows.
    const int rows = (n + 4) / kColumns;
    const float y0 = in.centre.y - float(rows) * s;
    const FontEntry font = fontRegistry().findFont(in.fontFamily);
    // Decides the label's decimals. At a factor of 1/25.4, 0.07 mm reads 0.0028; two decimals
    // would show 0.00.
    const bool mm = in.unitMode == 0 || in.unitMode == 1;
    Matrix2 turn;
    turn.rotate(std::numbers::pi_v<float> / 2.0f);
    const QImage ramp = in.dithered ? QImage(QString::fromLatin1(kIntervalTestGradient)) : QImage();

    int ordinal = 0;
    for (int k = 0; k < n; ++k) {
        const int c = k % kColumns, w = k / kColumns;
        const Point2 centre{x0 + s + 2.0f * s * float(c), y0 + 2.0f * s * float(w)};
        const Matrix2 m = Matrix2::fromTranslation(centre);
        // n is at least 2 from the dialog; one cell takes the minimum.
        const float interval = n > 1 ? float(k) * range / float(n - 1) + in.minInterval : in.minInterval;

        auto fill = std::make_unique<CutSetting>();
        setBurn(fill->subLayer(0), CutType_Fill, in, interval);
        fill->subLayer(0).scanOpt = 2;
        numberTestLayer(*fill, k, ordinal++);

        std::unique_ptr<Shape> cell;
        if (in.dithered) {
            auto image = std::make_unique<CutSetting>();
            setBurn(image->subLayer(0), CutType_Image, in, interval);
            image->ditherMode = 1;
            // Lines per inch from the spacing in mm: 0.1 gives 254.
            image->dpi = float(25.4 / double(interval));
            numberTestLayer(*image, k, ordinal++);
            auto bitmap = std::make_unique<BitmapShape>();
            bitmap->setImage(ramp, true, false, false);
            bitmap->halfWidth = bitmap->halfHeight = s * 0.5f;
            bitmap->layer = image.get();
            // Fill goes in before image, because the label's layer is found below by counting from
            // the back.
            out.layers.push_back(std::move(fill));
            out.layers.push_back(std::move(image));
            cell = std::move(bitmap);
        } else {
            auto square = std::make_unique<RectShape>();
            square->halfWidth = square->halfHeight = s * 0.5f;
            square->layer = fill.get();
            out.layers.push_back(std::move(fill));
            cell = std::move(square);
        }
        cell->setTransform(m);
        // Picks the fill layer in both cases, so labels are never burned with image settings.
        CutSetting *labelLayer = out.layers[out.layers.size() - (in.dithered ? 2 : 1)].get();

        auto label = std::make_unique<TextShape>();
        label->font = font;
        label->height = 0.6f * s;
        label->alignH = label->alignV = 1;
        label->bold = label->italic = label->weld = 0;
        label->layer = labelLayer;
        // Always a full stop, whatever the locale.
        label->setText(QString::asprintf(mm ? "%1.2f" : "%1.4f", double(interval * in.lengthFactor)));
        Matrix2 at = m;
        // The square's edge is half a size from its centre, so a full size to the left clears it.
        at.translate({-s, 0.0f});
        label->setTransform(turn * at);

        if (k == 0)
            out.bounds = cell->bounds();
        else
            out.bounds.unite(cell->bounds());
        out.bounds.unite(label->bounds());
        out.shapes.push_back(std::move(cell));
        out.shapes.push_back(std::move(label));
    }
    return out;
}
