/*
 * Checks the palette colour table, its replacement from a JSON file, nearest-colour lookup, the
 * building of default layers from tool bar actions, and the icons drawn for them. The colour table
 * and the loose-match switch are shared by the whole process, so the fixture restores them after
 * each test. Layers, entries and actions live in a separate AppState and are freed by hand. Tests
 * that need layers first make a tool bar, then build the layers from it, and only then select an
 * index or draw icons.
 */
#include "model/layers/layerpalette.h"

#include "app/core/appstate.h"
#include "app/program/appstate_build.h"
#include "model/layers/cutsetting.h"

#include <QAction>
#include <QFile>
#include <QFont>
#include <QIcon>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class LayerPaletteTest : public ::testing::Test
{
protected:
    // Copies the whole table by value, so later writes through the reference from
    // layerPaletteColors() can't reach the saved colours.
    void SetUp() override { saved = layerPaletteColors(); }
    void TearDown() override
    {
        layerPaletteColors() = saved;
        setPaletteLooseColorMatch(true);
        // The lists own their records and entries for the whole run in the
        // program; a test's own state frees them here.
        for (CutSetting *c : std::as_const(state.defaultVectorCuts)) {
            // The entry with index -1 belongs to the extra array layer and isn't in state.palette,
            // so the qDeleteAll on that list wouldn't free it. The layer is detached first, so it
            // never holds a pointer to a deleted entry.
            if (c->paletteEntry && c->paletteEntry->index == -1) {
                LayerPaletteEntry *arrayEntry = c->paletteEntry;
                c->setPaletteEntry(nullptr);
                delete arrayEntry;
            }
        }
        qDeleteAll(state.defaultVectorCuts);
        qDeleteAll(state.defaultImageCuts);
        qDeleteAll(state.palette);
        qDeleteAll(actions);
    }

    void writePalette(const QByteArray &json)
    {
        // WriteOnly truncates the file, so a short case keeps no tail from a longer one before it.
        // The data is flushed when f is destroyed at the end of this function, before the caller
        // reads the file.
        QFile f(dir.filePath("palette.json"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(json);
    }

    // The palette tool bar's actions: C00-C29, a separator, T1, T2.
    QList<QAction *> makeToolBar()
    {
        for (int i = 0; i < 30; ++i)
            actions.append(new QAction(QStringLiteral("C%1").arg(i, 2, 10, QLatin1Char('0'))));
        auto *sep = new QAction;
        sep->setSeparator(true);
        actions.append(sep);
        actions.append(new QAction(QStringLiteral("T1")));
        actions.append(new QAction(QStringLiteral("T2")));
        // setChecked() has no effect on an action that isn't checkable, so the selection checks
        // depend on this.
        for (QAction *a : std::as_const(actions))
            a->setCheckable(true);
        return actions;
    }

    std::array<QColor, 32> saved;
    AppState state;
    // Must stay declared after state: members are built in order of declaration and destroyed in
    // reverse, so state outlives the object that is built on it.
    AppStateObjects objects{state};
    QList<QAction *> actions;
    QTemporaryDir dir;
};

TEST_F(LayerPaletteTest, ColourTableAndSize)
{
    EXPECT_EQ(paletteSize(), 32);
    const auto &c = layerPaletteColors();
    EXPECT_EQ(c[0], QColor(0, 0, 0));
    EXPECT_EQ(c[1], QColor(0, 0, 255));
    EXPECT_EQ(c[8], QColor(0xB4, 0xB4, 0xB4));
    EXPECT_EQ(c[29], QColor(0xFF, 0xDB, 0x66));
    EXPECT_EQ(c[30], QColor(0xF3, 0x69, 0x26));
    EXPECT_EQ(c[31], QColor(0x0C, 0x96, 0xD9));
    for (const QColor &col : c)
        EXPECT_EQ(col.alpha(), 255);
}

TEST_F(LayerPaletteTest, PaletteFileReplacesLeadingColoursOnly)
{
    struct Case
    {
        const char *what;
        QByteArray json;
        QList<QPair<int, QColor>> changed;
    };
    QByteArray many = "[";
    // Builds an array of 33 valid colours, one more than the table holds. The case below expects
    // no change at all, not 32 replaced colours.
    for (int i = 0; i < 33; ++i)
        many += QByteArray(i ? "," : "") + "\"123456\"";
    many += "]";
    // Each case lists only the slots that should change. In the third, the number and "zz" leave
    // slots 0 and 1 alone while "00FF00" still lands in slot 2, so bad elements keep their place
    // in the count. With eight digits the first two are dropped: "0000FF00" gives (0, 255, 0).
    const Case cases[] = {
        {"three strings", R"(["00FF00","FFFFFF","010203"])",
         {{0, QColor(0, 255, 0)}, {1, QColor(255, 255, 255)}, {2, QColor(1, 2, 3)}}},
        {"alpha byte ignored", R"(["0000FF00"])", {{0, QColor(0, 255, 0)}}},
        {"bad elements alone ignored", R"([255,"zz","00FF00"])", {{2, QColor(0, 255, 0)}}},
        {"33 elements", many, {}},
        {"empty array", "[]", {}},
        {"not an array", R"({"0":"00FF00"})", {}},
        {"parse error", R"(["00FF00")", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Starts each case from the same table, so colours loaded by the one before can't hide a
        // missing change.
        layerPaletteColors() = saved;
        writePalette(c.json);
        applyPaletteFile(dir.path());
        for (int i = 0; i < 32; ++i) {
            QColor expected = saved[size_t(i)];
            for (const auto &ch : c.changed) {
                if (ch.first == i)
                    expected = ch.second;
            }
            EXPECT_EQ(layerPaletteColors()[size_t(i)], expected) << i;
            EXPECT_EQ(layerPaletteColors()[size_t(i)].alpha(), 255);
        }
    }
    layerPaletteColors() = saved;
    applyPaletteFile(dir.path() + "/missing");
    EXPECT_EQ(layerPaletteColors(), saved);
}

TEST_F(LayerPaletteTest, NearestColourRules)
{
    EXPECT_EQ(nearestPaletteIndex(QColor(0, 0, 255), 0), 1);
    setPaletteLooseColorMatch(false);
    // The second argument is a mask of indices to skip. With bit 1 set, the exact match at index 1
    // is out: strict matching then finds nothing and returns -1, while loose matching settles for
    // index 9.
    EXPECT_EQ(nearestPaletteIndex(QColor(0, 0, 255), quint64(1) << 1), -1);
    setPaletteLooseColorMatch(true);
    EXPECT_EQ(nearestPaletteIndex(QColor(0, 0, 255), quint64(1) << 1), 9);

    // Half-way between C09 (0,0,A0) and C01 (0,0,FF) by distance: lower wins.
    layerPaletteColors()[5] = QColor(0, 0, 100);
    // Blue 110 is 10 away from both 100 in slot 5 and 120 in slot 6, so the tie goes to the lower
    // index, 5.
    layerPaletteColors()[6] = QColor(0, 0, 120);
    EXPECT_EQ(nearestPaletteIndex(QColor(0, 0, 110), 0), 5);

    EXPECT_EQ(nearestPaletteIndexTools(QColor(0xF3, 0x69, 0x26), true), 30);
    const int colourOnly = nearestPaletteIndexTools(QColor(0xF3, 0x69, 0x26), false);
    EXPECT_LT(colourOnly, 30);
    // 3 << 30 sets bits 30 and 31, which leaves out both tool colours. The cast to quint64 comes
    // first because the result doesn't fit in a 32-bit int.
    EXPECT_EQ(colourOnly, nearestPaletteIndex(QColor(0xF3, 0x69, 0x26), quint64(3) << 30));
}

TEST_F(LayerPaletteTest, DefaultLayersFromTheToolBar)
{
    const QList<QAction *> bar = makeToolBar();
    const QList<QAction *> paletteActions = buildDefaultLayers(state, bar);
    // The bar holds 33 actions, but the separator is dropped from the result. T1 therefore moves
    // from bar position 31 to 30 and matches its palette index.
    ASSERT_EQ(paletteActions.size(), 32);
    EXPECT_EQ(paletteActions.at(30)->text(), "T1");

    ASSERT_EQ(state.palette.size(), 32);
    for (int i = 0; i < 32; ++i) {
        const LayerPaletteEntry *e = state.palette.at(i);
        EXPECT_EQ(e->index, i);
        EXPECT_EQ(e->kind, i < 30 ? 1 : 2);
        EXPECT_FALSE(e->owned);
        EXPECT_EQ(e->color, layerPaletteColors()[size_t(i)]);
    }

    ASSERT_EQ(state.defaultVectorCuts.size(), 33);
    ASSERT_EQ(state.defaultImageCuts.size(), 30);
    for (int i = 0; i < 33; ++i) {
        const CutSetting *c = state.defaultVectorCuts.at(i);
        EXPECT_EQ(c->priority, -1);
        EXPECT_EQ(c->doOutput, i < 30) << i;
        if (i < 32) {
            EXPECT_EQ(c->paletteEntry, state.palette.at(i));
        }
        // For i = 32 the expected result is the layer's place in the list, although its entry has
        // index -1.
        EXPECT_EQ(paletteIndexOfLayer(state, c), i);
    }
    EXPECT_EQ(state.defaultVectorCuts.at(5)->name, "C05");
    EXPECT_EQ(state.defaultVectorCuts.at(5)->modeName(), "Cut");
    EXPECT_EQ(state.defaultVectorCuts.at(31)->name, "T2");
    EXPECT_TRUE(state.defaultVectorCuts.at(31)->isTool());

    const CutSetting *array = state.defaultVectorCuts.at(32);
    EXPECT_EQ(array->name, "VirtArray");
    EXPECT_TRUE(array->isTool());
    EXPECT_EQ(array->paletteEntry->index, -1);
    EXPECT_FALSE(array->paletteEntry->color.isValid());
    EXPECT_FALSE(array->paletteEntry->owned);

    for (int i = 0; i < 30; ++i) {
        const CutSetting *img = state.defaultImageCuts.at(i);
        EXPECT_TRUE(img->isImage());
        EXPECT_EQ(img->priority, -1);
        EXPECT_EQ(img->paletteEntry, state.palette.at(i));
        EXPECT_EQ(img->name, state.defaultVectorCuts.at(i)->name);
        EXPECT_EQ(paletteIndexOfLayer(state, img), i);
    }
    // A layer that is in neither default list has no index, hence -1.
    CutSetting stranger;
    EXPECT_EQ(paletteIndexOfLayer(state, &stranger), -1);

    EXPECT_TRUE(state.copiedImageCut->isImage());
    EXPECT_EQ(state.copiedImageCut->dpi, 254.0f);
    // 33 vector layers plus 30 image layers make 63.
    EXPECT_EQ(state.relation.ordered.size(), 63);

    setCurrentPaletteIndex(state, paletteActions, 3);
    EXPECT_EQ(state.currentLayerIndex, 3);
    EXPECT_TRUE(paletteActions.at(3)->isChecked());
    // Choosing a new index must also uncheck the action chosen before.
    setCurrentPaletteIndex(state, paletteActions, 31);
    EXPECT_FALSE(paletteActions.at(3)->isChecked());
    EXPECT_TRUE(paletteActions.at(31)->isChecked());
}

TEST_F(LayerPaletteTest, IconsWithLabelsAndInnerFrame)
{
    const QList<QAction *> bar = makeToolBar();
    buildDefaultLayers(state, bar);
    // Takes the full bar with its separator, not the filtered list. Bar position and palette index
    // still agree below 30, which covers the indices looked up here.
    buildPaletteIcons(state, bar, QFont(), true);
    ASSERT_EQ(state.paletteIcons.size(), 33);
    ASSERT_EQ(state.paletteIconsAlt.size(), 33);
    EXPECT_TRUE(state.paletteIcons.at(32).isNull());

    // The label pixel farthest from the swatch colour is the pen colour.
    const auto labelPixel = [&](int index) {
        const QImage img = bar.at(index)->icon().pixmap(QSize(128, 128)).toImage();
        // An EXPECT is needed because the ASSERT macros return without a value, which a lambda
        // returning QColor can't do.
        EXPECT_EQ(img.size(), QSize(128, 128));
        const QColor bg = layerPaletteColors()[size_t(index)];
        QColor far = bg;
        int farDist = 0;
        for (int y = 0; y < img.height(); ++y) {
            for (int x = 0; x < img.width(); ++x) {
                const QColor c = img.pixelColor(x, y);
                // Sums the differences of the three channels. On the grey swatch (180, 180, 180) a
                // black pixel scores 540, and blended edge pixels score less, so the maximum picks
                // out the pure pen colour.
                const int d = qAbs(c.red() - bg.red()) + qAbs(c.green() - bg.green()) + qAbs(c.blue() - bg.blue());
                if (d > farDist) {
                    farDist = d;
                    far = c;
                }
            }
        }
        return far;
    };
    EXPECT_EQ(labelPixel(8), QColor(Qt::black));
    EXPECT_EQ(labelPixel(9), QColor(Qt::white));

    const QImage framed = state.paletteIconsAlt.at(2).pixmap(QSize(60, 40)).toImage();
    ASSERT_EQ(framed.size(), QSize(60, 40));
    struct Px
    {
        int x, y, alpha;
    };
    // The points come in pairs on either side of an edge. At x = 30, row 3 is clear and row 4
    // opaque, and row 36 is clear and row 35 opaque. At y = 20, columns 2 and 57 are clear, with 3
    // and 56 opaque. The outermost pixels stay opaque.
    const Px px[] = {{0, 0, 255}, {1, 1, 0},  {30, 3, 0},  {30, 4, 255}, {30, 36, 0}, {30, 35, 255},
                     {2, 20, 0},  {3, 20, 255}, {57, 20, 0}, {56, 20, 255}, {59, 20, 255}, {30, 39, 255}};
    for (const Px &p : px)
        EXPECT_EQ(framed.pixelColor(p.x, p.y).alpha(), p.alpha) << p.x << "," << p.y;
    const QImage plain = state.paletteIcons.at(2).pixmap(QSize(60, 40)).toImage();
    EXPECT_EQ(plain.pixelColor(1, 1).alpha(), 255);

    // Without labels the small swatch is one plain colour.
    buildPaletteIcons(state, bar, QFont(), false);
    // The icons are built a second time on the same state, so index 9 must now give the new
    // unlabelled icon and not the earlier one.
    const QImage swatch = state.paletteIcons.at(9).pixmap(QSize(60, 40)).toImage();
    for (int y = 0; y < swatch.height(); ++y) {
        for (int x = 0; x < swatch.width(); ++x)
            ASSERT_EQ(swatch.pixelColor(x, y), layerPaletteColors()[9]) << x << "," << y;
    }
}

} // namespace
