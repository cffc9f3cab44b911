/*
 * Turns one set of dialog inputs into a finished group of shapes and the layers those shapes burn
 * on. Each cell gets a copy of the material template with its row and column values written in,
 * and a running counter numbers the copies in the order they are made. The drawing then grows
 * outwards: cells, value labels, axis titles and fixed parameters, title, border, with the later
 * parts placed from the group's bounds so far, so the order of these steps sets the layout. At the
 * end the whole group is moved to the requested centre. Shapes hold plain pointers to their
 * layers, which is why teardown drops the group first.
 */
#include "ui/dialogs/testpatterns/materialtestgrid.h"

#include "app/core/matrix2.h"
#include "app/core/rect2.h"
#include "model/layers/cutsetting.h"
#include "model/shapes/groupshape.h"
#include "model/shapes/rectshape.h"
#include "model/shapes/textshape.h"
#include "ui/dialogs/testpatterns/testpattern.h"

#include <QCoreApplication>
#include <QLocale>

#include <algorithm>
#include <cmath>
#include <numbers>

// The special members are defined here because the header only forward-declares CutSetting and
// GroupShape, and the unique_ptr members need the complete types to destroy them.
MaterialTestGrid::MaterialTestGrid() = default;
MaterialTestGrid::MaterialTestGrid(MaterialTestGrid &&) noexcept = default;
// Written by hand because a defaulted assignment would move the members in declaration order,
// freeing the old layers while the old shapes still point at them.
MaterialTestGrid &MaterialTestGrid::operator=(MaterialTestGrid &&other) noexcept
{
    // The old shapes go before the layers they point at.
    group = std::move(other.group);
    layers = std::move(other.layers);
    outputSize = std::move(other.outputSize);
    return *this;
}
MaterialTestGrid::~MaterialTestGrid()
{
    group.reset();
}

// Callers index the returned rows by parameter id, so a row's position must equal its id.
std::span<const MaterialTestLimit> materialTestTable(bool galvo)
{
    return galvo ? materialTestLimitsGalvo() : materialTestLimitsLaser();
}

// Length and speed are divided by their display factor on the way in, and fixedParameterLine()
// multiplies by the same factors on the way out. With a speedFactor of 60, a shown 6000 is stored
// as 100. An id not listed here leaves the layer as the template had it.
void applyMaterialTestParameter(CutSetting &layer, int param, float value, float lengthFactor, float speedFactor)
{
    CutSubLayer &sub = layer.subLayer(0);
    switch (param) {
    case MaterialTestSpeed:
        sub.speed = value / speedFactor;
        break;
    case MaterialTestPower:
        // All four powers get the value, so the cell has a single power, and maxPower alone can
        // stand for it in the burn key.
        sub.minPower = sub.maxPower = sub.minPower2 = sub.maxPower2 = value;
        break;
    case MaterialTestInterval:
        sub.interval = value / lengthFactor;
        break;
    case MaterialTestPasses:
        sub.numPasses = qint32(value);
        break;
    case MaterialTestFrequency:
        // Shown in thousands and stored in units: 20.5 becomes 20500. The fixed parameter line
        // divides by 1000 to get back.
        sub.frequency = qint32(value * 1000.0f);
        break;
    case MaterialTestQPulse:
        sub.QPulseWidth = float(qint32(value));
        break;
    default:
        break;
    }
}

// Rises with passes and power, falls with speed and interval. One pass at power 50, speed 100 and
// interval 0.1 gives 50; halving the speed gives 100. Only the relative size matters. A zero speed
// or interval divides to infinity, or to NaN when the power is zero too.
float materialTestBurnKey(const CutSetting &layer)
{
    const CutSubLayer &sub = layer.subLayer(0);
    return float(sub.numPasses) * sub.maxPower * (100.0f / sub.speed) * (0.1f / sub.interval);
}

namespace {

// The counter serves as both palette index and order number and is shared by every copy in a
// build. A 10 by 10 grid gives its cells 0 to 99, the text layer 100 and the border layer 101.
void numberLayer(CutSetting &layer, int &k)
{
    numberTestLayer(layer, k, k);
    ++k;
}

std::unique_ptr<CutSetting> copyOf(const CutSetting &source, int &k)
{
    auto layer = std::make_unique<CutSetting>();
    layer->copyFrom(source, -1);
    // Numbering follows the copy, so nothing taken from the template can replace the layer's own
    // number.
    numberLayer(*layer, k);
    return layer;
}

int axisDecimals(const MaterialTestLimit &row, int unitMode)
{
    return row.decimals + (row.unitKind == MaterialTestUnitLength && unitMode >= 2 ? 2 : 0);
}

// Value labels of a whole-number row show a decimal when the range is
// narrow, so that neighbouring labels differ.
int labelDecimals(const MaterialTestLimit &row, int unitMode, float min, float max)
{
    // For example, a whole-number row from 10 to 15 in ten steps reads 10.0, 10.6, 11.1 instead of
    // 10, 11, 11.
    const int d = axisDecimals(row, unitMode);
    return d == 0 && std::abs(min - max) < 10.0f ? 1 : d;
}

QString number(double value, int decimals)
{
    return QLocale().toString(value, 'f', decimals);
}

QString paramTitle(int param, const MaterialTestLimit &row, const MaterialTestGridInputs &in)
{
    QString text = materialTestParamNames().value(param);
    const QString &unit = in.unitTexts[size_t(row.unitKind)];
    if (!unit.isEmpty())
        text += QStringLiteral(" (") + unit + QLatin1Char(')');
    return text;
}

// A label made the way every label of the test is, at the front of the
// group (so texts end ahead of the cells, latest first).
TextShape *addLabel(GroupShape &group, CutSetting *layer, const MaterialTestGridInputs &in, const QString &text,
                    float height, int alignH, int alignV, const Matrix2 &transform)
{
    auto *label = new TextShape;
    label->font = in.font;
    label->weld = 0;
    label->height = height;
    label->alignH = alignH;
    label->alignV = alignV;
    label->layer = layer;
    label->setText(text);
    label->setTransform(transform);
    group.insertChild(label, nullptr, true);
    return label;
}

Matrix2 placed(float angle, float sx, float sy, const Point2 &at)
{
    Matrix2 m;
    if (angle != 0.0f)
        m.setRotation(angle);
    m.scale(sx, sy);
    m.translate(at);
    return m;
}

// The fixed parameters from the material template, in id order.
QString fixedParameterLine(const MaterialTestGridInputs &in, std::span<const MaterialTestLimit> table)
{
    const CutSubLayer &sub = in.materialCut->subLayer(0);
    QString line;
    int entries = 0;
    // The pulse width entry is only considered on a galvo machine; otherwise the loop stops at the
    // frequency. The table size bounds it as well, since the id indexes the table below.
    const int lastId = in.galvo ? MaterialTestQPulse : MaterialTestFrequency;
    for (int id = MaterialTestSpeed; id <= lastId && id < int(table.size()); ++id) {
        // A parameter on either axis varies from cell to cell, so it has no fixed value to print.
        if (id == in.paramX || id == in.paramY)
            continue;
        if (id == MaterialTestPower && in.uvSource)
            continue;
        if (id == MaterialTestInterval && !in.materialCut->hasFillOrOffset())
            continue;
        if (id == MaterialTestFrequency && !in.supportsFrequency)
            continue;
        if (id == MaterialTestQPulse && !in.supportsPulseWidth)
            continue;
        double value = 0.0;
        switch (id) {
        case MaterialTestSpeed: value = double(sub.speed) * in.speedFactor; break;
        case MaterialTestPower: value = sub.maxPower; break;
        case MaterialTestInterval: value = double(sub.interval) * in.lengthFactor; break;
        case MaterialTestPasses: value = sub.numPasses; break;
        case MaterialTestFrequency: value = sub.frequency / 1000.0; break;
        case MaterialTestQPulse: value = sub.QPulseWidth; break;
        }
        const MaterialTestLimit &row = table[size_t(id)];
        line += materialTestParamNames().value(id) + QStringLiteral(": ")
            + number(value, axisDecimals(row, in.unitMode));
        const QString &unit = in.unitTexts[size_t(row.unitKind)];
        if (!unit.isEmpty())
            line += QLatin1Char(' ') + unit;
        ++entries;
        // Breaks the line once, after the second entry on a galvo machine and after the first
        // otherwise; all later entries share the second line. The separator left after the last
        // entry is trimmed on return.
        line += entries == (in.galvo ? 2 : 1) ? QStringLiteral("\n") : QStringLiteral("  ");
    }
    return line.trimmed();
}

} // namespace

// Needs all three templates; with one missing the result has a null group, no layers and an empty
// size text. Otherwise it holds rows times columns cell layers, then the text layer, then the
// border layer, and the last two are present even when their output is off.
MaterialTestGrid buildMaterialTestGrid(const MaterialTestGridInputs &in)
{
    MaterialTestGrid out;
    if (!in.materialCut || !in.textCut || !in.borderCut)
        return out;
    // A template linked to a library entry would burn the entry's values,
    // not the ones written into the cells.
    for (CutSetting *t : {in.materialCut, in.textCut, in.borderCut}) {
        // The inputs are const but the templates are reached through pointers, so this change
        // stays in the caller's layers after the build.
        t->linkPath.clear();
        t->linkDirty = true;
    }
    const std::span<const MaterialTestLimit> table = materialTestTable(in.galvo);
    const float g = in.galvo ? kMaterialTestGapGalvo : kMaterialTestGapLaser;
    const float t = in.galvo ? kMaterialTestTextGalvo : kMaterialTestTextLaser;
    const int R = std::max(1, in.rows);
    const int C = std::max(1, in.columns);
    const float w = in.cellWidth, h = in.cellHeight;
    const float sx = in.signX, sy = in.signY;
    out.group = std::make_unique<GroupShape>();
    GroupShape &group = *out.group;
    int k = 0;

    struct Cell
    {
        RectShape *rect;
        float key;
    };
    std::vector<Cell> cells;
    cells.reserve(size_t(R) * size_t(C));
    std::vector<float> rowValues(static_cast<size_t>(R)), columnValues(static_cast<size_t>(C));
    for (int r = 0; r < R; ++r) {
        // Evenly spaced with both ends included: 10 to 100 over ten rows steps by 10, so row 3
        // gets 40. A single row takes the minimum, which avoids dividing by zero.
        const float y = R < 2 ? in.yMin : ((in.yMax - in.yMin) / float(R - 1)) * float(r) + in.yMin;
        rowValues[size_t(r)] = y;
        for (int c = 0; c < C; ++c) {
            const float x = C < 2 ? in.xMin : ((in.xMax - in.xMin) / float(C - 1)) * float(c) + in.xMin;
            columnValues[size_t(c)] = x;
            auto *rect = new RectShape;
            rect->halfWidth = w * 0.5f;
            rect->halfHeight = h * 0.5f;
            // Cells sit one cell plus one gap apart, and the first is centred on the origin. With
            // 5 mm cells and a 1.5 mm gap, column 2 is at 13 mm, or at -13 mm on a mirrored axis.
            rect->setTransform(Matrix2::fromTranslation({float(c) * (g + w) * sx, float(r) * (g + h) * sy}));
            std::unique_ptr<CutSetting> layer = copyOf(*in.materialCut, k);
            // Cells burn even if the material template has its output switched off.
            layer->doOutput = true;
            // The column's value is written second, so it wins should both axes name the same
            // parameter.
            applyMaterialTestParameter(*layer, in.paramY, y, in.lengthFactor, in.speedFactor);
            applyMaterialTestParameter(*layer, in.paramX, x, in.lengthFactor, in.speedFactor);
            // Taken before the unique_ptr moves into the list; the layer itself stays at the same
            // address, so the pointer holds.
            rect->layer = layer.get();
            cells.push_back({rect, materialTestBurnKey(*layer)});
            out.layers.push_back(std::move(layer));
        }
    }
    // A template with no speed or interval gives keys that are no number;
    // they go last, in creation order, so the order stays a strict one.
    std::stable_sort(cells.begin(), cells.end(), [](const Cell &a, const Cell &b) {
        const bool finiteA = std::isfinite(a.key), finiteB = std::isfinite(b.key);
        return finiteA && (!finiteB || a.key < b.key);
    });
    // Cells join the group from the lightest burn to the hardest. Their layers keep the numbers
    // given row by row, as sorting touches the shapes alone.
    for (const Cell &cell : cells)
        group.addChild(cell.rect, true);

    out.layers.push_back(copyOf(*in.textCut, k));
    CutSetting *textLayer = out.layers.back().get();
    if (textLayer->hasFill() && in.galvo)
        textLayer->subLayer(0).floodFill = true;

    // Title height follows the smallest of cell width, cell height and the machine's text limit. 5
    // mm cells give 3.75 mm; large cells stop at 7.5 mm, or 2.25 mm on a galvo machine.
    const float s = 0.75f * std::min({w, h, t});
    // Middle of the row of columns: ten 5 mm columns with a 1.5 mm gap give 29.25 mm.
    const float mx = (g + w) * float(C - 1) * 0.5f * sx;
    if (textLayer->doOutput) {
        // The clamp keeps an id outside the table from indexing past its ends.
        const MaterialTestLimit &rowY = table[size_t(std::clamp(in.paramY, 0, int(table.size()) - 1))];
        const MaterialTestLimit &rowX = table[size_t(std::clamp(in.paramX, 0, int(table.size()) - 1))];
        // A quarter turn whose direction flips when exactly one axis is mirrored; with both
        // mirrored the signs cancel.
        const float theta = -std::numbers::pi_v<float> / 2.0f * sx * sy;
        const int decX = labelDecimals(rowX, in.unitMode, in.xMin, in.xMax);
        const int decY = labelDecimals(rowY, in.unitMode, in.yMin, in.yMax);
        // Column labels are turned, so their 0.75 squeeze is in y, where the unturned row labels
        // below have it in x.
        for (int c = 0; c < C; ++c)
            addLabel(group, textLayer, in, number(columnValues[size_t(c)], decX), 0.75f * w, 2, 1,
                     placed(theta, 1.0f, 0.75f, {float(c) * (g + w) * sx, -0.75f * h * sy}));
        for (int r = 0; r < R; ++r)
            addLabel(group, textLayer, in, number(rowValues[size_t(r)], decY), 0.75f * h, 2, 1,
                     placed(0.0f, 0.75f, 1.0f, {-0.75f * w * sx, float(r) * (g + h) * sy}));

        // Measured with the value labels in but before any title. Both axis titles and the fixed
        // line use this one box, so adding one doesn't push the next outwards.
        const Rect2 b = group.bounds();
        addLabel(group, textLayer, in, paramTitle(in.paramX, rowX, in), s, 1, 0,
                 placed(0.0f, 1.0f, 1.0f, {mx, sy == -1.0f ? b.y + b.height + g : b.y - g}));
        addLabel(group, textLayer, in, paramTitle(in.paramY, rowY, in), s, 1, 2,
                 placed(theta, 1.0f, 1.0f,
                        {sx == -1.0f ? b.x + b.width + g : b.x - g, (g + h) * float(R - 1) * 0.5f * sy}));
        addLabel(group, textLayer, in, fixedParameterLine(in, table), s, 1, 2,
                 placed(0.0f, 0.8f, 1.0f, {mx, sy == -1.0f ? b.y - 1.5f * g : b.y + b.height + 1.5f * g}));
    }

    // Measured again, so that the title is placed beyond the fixed parameter line. With text
    // output off, this box holds the cells alone.
    Rect2 b = group.bounds();
    const QString title = in.title.trimmed();
    if (!title.isEmpty() && textLayer->doOutput) {
        addLabel(group, textLayer, in, title, s, 1, 2,
                 placed(0.0f, 0.8f, 1.0f, {mx, sy == -1.0f ? b.y - 2.5f * g : b.y + b.height + 2.5f * g}));
        b = group.bounds();
    }

    out.layers.push_back(copyOf(*in.borderCut, k));
    CutSetting *borderLayer = out.layers.back().get();
    if (borderLayer->doOutput) {
        // Growing the box itself means that the centring and the size text below include the
        // margin. Without a border they use the bare bounds.
        b.grow(kMaterialTestBorderMargin);
        auto *border = new RectShape;
        border->halfWidth = b.width * 0.5f;
        border->halfHeight = b.height * 0.5f;
        border->setTransform(Matrix2::fromTranslation({b.x + b.width * 0.5f, b.y + b.height * 0.5f}));
        border->layer = borderLayer;
        group.addChild(border, true);
    }

    // Only the group is moved; its children keep their grid coordinates.
    group.setTransform(
        Matrix2::fromTranslation({in.centerX - (b.x + b.width * 0.5f), in.centerY - (b.y + b.height * 0.5f)}));

    const int decimals = in.unitMode >= 2 ? 3 : 1;
    out.outputSize = QCoreApplication::translate("MaterialTest", "Output Size:") + QLatin1Char(' ')
        + QString::number(double(b.width) * in.lengthFactor, 'f', decimals) + QStringLiteral(" x ")
        + QString::number(double(b.height) * in.lengthFactor, 'f', decimals) + QLatin1Char(' ') + in.lengthAbbrev;
    return out;
}
