/*
 * Lays out the focus test from plain inputs, without touching the dialog or the document. Each
 * pass of one loop makes a line, its cut layer and its label, and grows the common bounds. The
 * returned pattern owns layers and shapes, while the shapes point to their layers by bare pointer,
 * so both must live together. Labels depend on the one before them through a running whole part,
 * so they have to be made in order.
 */
#include "ui/dialogs/testpatterns/focustestpattern.h"

#include "app/core/matrix2.h"
#include "model/shapes/fontregistry.h"
#include "model/shapes/pathshape.h"
#include "model/shapes/textshape.h"

#include <QLocale>

#include <cmath>
#include <numbers>

namespace {

constexpr float kLineHalfLength = 10.0f;
constexpr float kLinePitch = 3.0f;
constexpr float kLabelSide = 0.75f;
constexpr float kLabelBeyond = 10.5f;

// These modes get one decimal and smaller label text; the others get two decimals.
bool millimetres(int unitMode)
{
    return unitMode == 0 || unitMode == 1;
}

} // namespace

// zOffset is the negated Z, hence the -v in the full label. For Z 0, 0.5, 1, 1.5 in mm the
// truncated parts are 0, 0, -1, -1, giving 0.0, .5, 1.0, .5. The caller must pass the same kept
// for the whole row.
QString focusTestLabel(float zOffset, const FocusTestInputs &in, int &kept)
{
    const bool mm = millimetres(in.unitMode);
    const float v = in.lengthFactor * zOffset;
    const int t = int(std::trunc(v));
    if (t != kept) {
        kept = t;
        return QLocale().toString(double(-v), 'f', mm ? 1 : 2);
    }
    // Below zero the formula turns negative; its magnitude is the digits the
    // full label of the same value ends with.
    const double scaled = (double(v) - kept) * (mm ? -10.0 : -100.0);
    const int digits = std::abs(int(std::lround(scaled)));
    return QLocale().decimalPoint() + QString::asprintf(mm ? "%d" : "%02d", digits);
}

TestPattern buildFocusTest(const FocusTestInputs &in)
{
    TestPattern out;
    const int n = in.steps;
    // steps must not be zero. The loop runs to n inclusive, so 20 steps burn 21 lines and both end
    // values appear.
    const float zStep = (in.endZ - in.startZ) / float(n);
    const float cx = in.centre.x, cy = in.centre.y;

    FontEntry font;
    float height = 3.0f;
    ShxFont shx;
    if (shx.loadFile(in.shxPath)) {
        font.flags = FontEntry::Shx;
        font.shx = shx;
        height = 2.5f;
    } else {
        font = fontRegistry().findFont(in.fallbackFamily);
    }
    // Gives 1.75 for the SHX font and 2.1 for the fallback family.
    if (millimetres(in.unitMode))
        height *= 0.7f;

    // Far outside any whole part the dialog's Z range yields, so the first label is written in
    // full.
    int kept = -5000;
    Matrix2 turn;
    turn.setRotation(std::numbers::pi_v<float> / 2.0f);
    for (int i = 0; i <= n; ++i) {
        const float z = in.startZ + float(i) * zStep;
        auto lineLayer = std::make_unique<CutSetting>();
        CutSubLayer &sub = lineLayer->subLayer(0);
        sub.type = CutType_Line;
        sub.minPower = in.minPower;
        sub.maxPower = in.maxPower;
        sub.zOffset = -z;
        sub.speed = in.speed;
        numberTestLayer(*lineLayer, i, i);

        // Centres the row: with n = 20, x runs from cx - 30 to cx + 30.
        const float x = cx + kLinePitch * float(i) - 1.5f * float(n);
        auto line = std::make_unique<PathShape>();
        line->addLine({x, cy - kLineHalfLength}, {x, cy + kLineHalfLength});
        line->layer = lineLayer.get();

        // Taken before the move below empties lineLayer; the layer itself stays where it is on the
        // heap.
        CutSetting *labelLayer = lineLayer.get();
        const float zOffset = sub.zOffset;
        out.layers.push_back(std::move(lineLayer));
        // The copy keeps the line's power, speed and Z offset and changes only number and
        // perforation. With n = 20, lines use 0 to 20 and labels 21 to 41.
        if (in.highPower) {
            auto copy = std::make_unique<CutSetting>();
            *copy = *labelLayer;
            numberTestLayer(*copy, n + i + 1, n + i + 1);
            CutSubLayer &perforated = copy->subLayer(0);
            perforated.perforate = true;
            perforated.perfLen = 0.1f;
            perforated.perfSkip = 0.1f;
            labelLayer = copy.get();
            out.layers.push_back(std::move(copy));
        }

        auto label = std::make_unique<TextShape>();
        label->font = font;
        label->height = height;
        label->bold = 0;
        label->italic = 0;
        label->weld = 0;
        label->alignV = 1;
        Matrix2 m = turn;
        // Mirrored Y puts the label on the other side and at the other end of its line, 0.5 mm
        // past the tip; mirrored X swaps the alignment.
        if (in.mirrorY) {
            label->alignH = in.mirrorX ? 0 : 2;
            m.setTranslation({x - kLabelSide, cy + kLabelBeyond});
        } else {
            label->alignH = in.mirrorX ? 2 : 0;
            m.setTranslation({x + kLabelSide, cy - kLabelBeyond});
        }
        label->layer = labelLayer;
        label->setText(focusTestLabel(zOffset, in, kept));
        label->setTransform(m);

        // Starting from the first line keeps a default rectangle out of the union.
        if (i == 0)
            out.bounds = line->bounds();
        else
            out.bounds.unite(line->bounds());
        out.bounds.unite(label->bounds());
        out.shapes.push_back(std::move(line));
        out.shapes.push_back(std::move(label));
    }
    return out;
}
