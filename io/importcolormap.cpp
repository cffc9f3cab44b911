// Colour groups of one import and the pass that turns them into palette
// layers.

#include "io/importcolormap.h"

#include "app/core/appstate.h"
#include "model/document/appprefs.h"
#include "model/layers/layerpalette.h"
#include "model/shapes/groupshape.h"
#include "model/shapes/shape.h"

#include <array>

namespace {

// Gathers shapes by exact colour while a file is read, then settles palette layers for the colours
// in assignLayers. addShape opens a group with the nearest layer as a mere proposal and tags the
// shape; the other methods keep groups and shapeIndex in step as shapes go or are copied. An
// emptied group stays in the list, because colorIndex, shapeIndex and the tags hold positions in
// it. assignLayers comes last, since it clears the tags that restoreShape reads.
constexpr int PaletteEntries = 32;
constexpr int ToolLayerT1 = 30;
constexpr int ToolLayerT2 = 31;
// The highest layer for colours when 30 and 31 are kept out, and the one shared by leftover
// colours when no layer is free to begin with.
constexpr int LastColourLayer = 29;

// Without preferences the answer is false, so layers 30 and 31 take no colours.
bool toolLayersTakeColours()
{
    const AppPrefs *prefs = appState().prefs;
    return prefs && prefs->matchToolLayerColors;
}

quint64 bit(int index)
{
    // Widened before the shift: an int shifted by 31 turns negative and would fill the upper half
    // of the 64-bit mask.
    return quint64(1) << index;
}

void giveLayer(Shape *shape, int paletteIndex)
{
    shape->layer = defaultCutSettingForLayer(paletteIndex, shape->type() == ShapeType::Bitmap);
    shape->aux = 0;
}

} // namespace

int ImportColorMap::importColorGroup(const Shape *shape)
{
    return shape->aux;
}

void ImportColorMap::addShape(const QColor &color, Shape *shape)
{
    const QRgb key = color.rgb(); // alpha forced to 255
    auto it = colorIndex.constFind(key);
    int i;
    if (it != colorIndex.constEnd()) {
        i = it.value();
        groups[i].shapes.append(shape);
    } else {
        ImportColorGroup g;
        g.red = quint8(qRed(key));
        g.green = quint8(qGreen(key));
        g.blue = quint8(qBlue(key));
        g.paletteIndex = nearestPaletteIndexTools(QColor(key), toolLayersTakeColours());
        g.shapes.append(shape);
        i = int(groups.size());
        colorIndex.insert(key, i);
        groups.append(g);
    }
    shapeIndex.insert(shape, i);
    // The first group has index 0 and so tag 1, which leaves 0 free to mean untagged.
    shape->aux = i + 1;
}

void ImportColorMap::removeShape(const QColor &color, Shape *shape)
{
    auto it = colorIndex.constFind(color.rgb());
    if (it != colorIndex.constEnd())
        groups[it.value()].shapes.removeOne(shape);
    shapeIndex.remove(shape);
}

// Finds the group by pointer alone, so the caller needs no colour and the shape itself is not
// read.
void ImportColorMap::forgetShape(Shape *shape)
{
    auto it = shapeIndex.find(shape);
    if (it == shapeIndex.end())
        return;
    const int i = it.value();
    if (i >= 0 && i < groups.size())
        groups[i].shapes.removeOne(shape);
    shapeIndex.erase(it);
}

void ImportColorMap::restoreShape(Shape *shape)
{
    if (!shape)
        return;
    // A work list instead of recursion: imported group trees can be deep.
    QList<Shape *> pending{shape};
    while (!pending.isEmpty()) {
        Shape *s = pending.takeLast();
        if (s->type() == ShapeType::Group) {
            auto *g = static_cast<GroupShape *>(s);
            // Reversed onto the stack so children are entered in child order.
            QList<Shape *> children;
            for (Shape *c = g->firstChild(); c; c = GroupShape::nextSibling(c))
                children.append(c);
            for (auto c = children.crbegin(); c != children.crend(); ++c)
                pending.append(*c);
            continue;
        }
        const int i = s->aux - 1;
        // A tag from another map (a copy made elsewhere) names no group here.
        if (i < 0 || i >= groups.size())
            continue;
        shapeIndex.insert(s, i);
        groups[i].shapes.append(s);
    }
}

void ImportColorMap::assignLayers()
{
    std::array<bool, PaletteEntries> used{};
    int limit = PaletteEntries;
    quint64 mask = 0;
    if (!toolLayersTakeColours()) {
        limit = PaletteEntries - 2;
        mask = bit(ToolLayerT1) | bit(ToolLayerT2);
    }

    // First come, first served: earlier colours keep their proposal.
    for (ImportColorGroup &g : groups) {
        const int p = g.paletteIndex;
        // If two similar reds both propose layer 2, the first keeps it and the second gets -1, to
        // be placed below.
        if (p < 0 || p >= limit || used[size_t(p)]) {
            g.paletteIndex = -1;
            continue;
        }
        used[size_t(p)] = true;
        mask |= bit(p);
    }

    QList<int> freeList;
    for (int i = 0; i < limit; ++i) {
        if (!used[size_t(i)])
            freeList.append(i);
    }
    int freeCount = int(freeList.size());

    for (const ImportColorGroup &g : groups) {
        if (g.paletteIndex == -1)
            continue;
        for (Shape *s : g.shapes)
            giveLayer(s, g.paletteIndex);
    }

    int fallback = LastColourLayer;
    for (ImportColorGroup &g : groups) {
        if (g.paletteIndex != -1)
            continue;
        if (freeCount > 0) {
            // The mask holds the layers already taken and those kept out, so a colour that lost
            // its proposal looks for the nearest of the rest; on -1 it takes the lowest free
            // layer.
            int q = nearestPaletteIndex(QColor(g.red, g.green, g.blue), mask);
            if (q == -1)
                q = freeList.takeFirst();
            else
                freeList.removeOne(q);
            g.paletteIndex = q;
            mask |= bit(q);
            --freeCount;
            fallback = q;
        }
        // Once the free layers run out, the remaining colours share the last one handed out, and
        // their groups keep paletteIndex -1. With 40 colours and 30 layers, ten end up sharing.
        for (Shape *s : g.shapes)
            giveLayer(s, fallback);
    }
}
