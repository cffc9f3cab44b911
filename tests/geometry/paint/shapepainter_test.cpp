#include "geometry/paint/shapepainter.h"

#include "model/layers/cutsetting.h"
#include "model/shapes/bitmapshape.h"
#include "model/shapes/groupshape.h"
#include "model/shapes/pathshape.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <memory>

namespace {

std::unique_ptr<CutSetting> layerOf(const QColor &colour, std::initializer_list<int> types)
{
    auto layer = std::make_unique<CutSetting>();
    layer->paletteEntry->color = colour;
    layer->subLayers.clear();
    for (int t : types) {
        CutSubLayer s;
        s.type = t;
        layer->subLayers.append(s);
    }
    return layer;
}

// A closed square in world millimetres.
PathShape *square(float x, float y, float size, CutSetting *layer)
{
    auto *p = new PathShape;
    p->verts.append(Vert(x, y));
    p->verts.append(Vert(x + size, y));
    p->verts.append(Vert(x + size, y + size));
    p->verts.append(Vert(x, y + size));
    for (int i = 0; i < 4; ++i)
        p->prims.append(Prim(Prim::Line, i, (i + 1) % 4));
    p->layer = layer;
    return p;
}

// A 100 x 100 image showing world (0, 0)-(10, 10), y up, no antialiasing.
struct Canvas
{
    Canvas() : image(100, 100, QImage::Format_ARGB32)
    {
        image.fill(Qt::white);
        painter.baseTransform = QTransform(10, 0, 0, -10, 0, 100);
        painter.visibleRect = Rect2(0, 0, 100, 100);
    }
    void outlines(const QList<Shape *> &shapes)
    {
        QPainter p(&image);
        painter.paintOutlines(p, shapes, Matrix2::identity);
    }
    void filled(const QList<Shape *> &shapes, int mode)
    {
        painter.mode = mode;
        QPainter p(&image);
        painter.paintFilled(p, shapes, Matrix2::identity);
    }
    QColor at(int x, int y) const { return QColor::fromRgba(image.pixel(x, y)); }
    bool blank() const
    {
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 100; ++x)
                if (image.pixel(x, y) != 0xFFFFFFFFu)
                    return false;
        return true;
    }
    QImage image;
    ShapePainter painter;
};

} // namespace

TEST(ShapePainter, OutlinesTakeTheLayerColourTheFixedOneOrYellow)
{
    auto red = layerOf(Qt::red, {CutType_Line});
    struct Case { bool withLayer; int useLayerColours; QColor expected; };
    const Case cases[] = {
        {true, 1, Qt::red},
        {true, 0, Qt::green},
        {false, 1, QColor(255, 255, 0)},
    };
    for (const Case &c : cases) {
        std::unique_ptr<PathShape> s(square(2, 2, 6, c.withLayer ? red.get() : nullptr));
        Canvas canvas;
        canvas.painter.useLayerColours = c.useLayerColours;
        canvas.painter.fixedColour = Qt::green;
        canvas.outlines({s.get()});
        // The left edge at pixel column 20, halfway up.
        EXPECT_EQ(canvas.at(20, 50), c.expected) << c.withLayer << c.useLayerColours;
        EXPECT_EQ(canvas.at(50, 50), QColor(Qt::white));
    }
}

TEST(ShapePainter, HiddenLayersPaintNothingInEitherMode)
{
    auto hidden = layerOf(Qt::red, {CutType_Fill});
    hidden->hide = true;
    std::unique_ptr<PathShape> s(square(2, 2, 6, hidden.get()));
    for (int mode : {0, 1, 2}) {
        Canvas canvas;
        if (mode == 0)
            canvas.outlines({s.get()});
        else
            canvas.filled({s.get()}, mode);
        EXPECT_TRUE(canvas.blank()) << mode;
    }
}

TEST(ShapePainter, TheModeChoosesWhatIsFilledAndWhatStroked)
{
    struct Case { std::initializer_list<int> types; int mode; bool filled; bool stroked; };
    const Case cases[] = {
        {{CutType_Line}, 1, true, false},
        {{CutType_Line}, 2, false, true},
        {{CutType_Fill}, 2, true, true},
        {{CutType_Fill, CutType_Line}, 1, true, true},
        {{CutType_Image}, 1, false, false},
    };
    for (const Case &c : cases) {
        auto layer = layerOf(Qt::blue, c.types);
        std::unique_ptr<PathShape> s(square(2, 2, 6, layer.get()));
        Canvas canvas;
        canvas.filled({s.get()}, c.mode);
        const QString what = QStringLiteral("mode %1, first type %2").arg(c.mode).arg(*c.types.begin());
        EXPECT_EQ(canvas.at(50, 50) == QColor(Qt::blue), c.filled) << what.toStdString();
        // The right edge's pixel column, just outside the fill's pixels.
        EXPECT_EQ(canvas.at(80, 50) == QColor(Qt::blue), c.stroked) << what.toStdString();
    }
}

TEST(ShapePainter, FillsOneLayerEvenOddAcrossGroups)
{
    auto fill = layerOf(Qt::blue, {CutType_Fill});
    GroupShape group;
    group.addChild(square(1, 1, 8, fill.get()), true);
    group.addChild(square(3, 3, 4, fill.get()), true);
    Canvas canvas;
    canvas.filled({&group}, 2);
    EXPECT_EQ(canvas.at(20, 50), QColor(Qt::blue)); // the ring
    EXPECT_EQ(canvas.at(50, 50), QColor(Qt::white)); // the hole
    // An open path is stroked, never filled.
    auto *open = new PathShape;
    open->verts.append(Vert(1, 1));
    open->verts.append(Vert(9, 1));
    open->verts.append(Vert(9, 9));
    open->prims.append(Prim(Prim::Line, 0, 1));
    open->prims.append(Prim(Prim::Line, 1, 2));
    open->layer = fill.get();
    std::unique_ptr<PathShape> keep(open);
    Canvas other;
    other.filled({open}, 1);
    EXPECT_EQ(other.at(70, 60), QColor(Qt::white));
}

TEST(ShapePainter, ImagesAreDrawnFromTheirPicture)
{
    QImage picture(40, 40, QImage::Format_Grayscale8);
    picture.fill(QColor(0, 0, 0));
    picture.setDotsPerMeterX(10000);
    picture.setDotsPerMeterY(10000);
    auto imageLayer = layerOf(Qt::red, {CutType_Image});
    BitmapShape bitmap;
    bitmap.layer = imageLayer.get();
    ASSERT_TRUE(bitmap.setImage(picture, false, false, false));
    bitmap.translate(Point2(5, 5)); // 4 mm square centred in the view
    for (int mode : {0, 1, 2}) {
        Canvas canvas;
        if (mode == 0)
            canvas.outlines({&bitmap});
        else
            canvas.filled({&bitmap}, mode);
        EXPECT_EQ(canvas.at(50, 50), QColor(Qt::black)) << mode;
        EXPECT_EQ(canvas.at(10, 10), QColor(Qt::white)) << mode;
    }
    imageLayer->hide = true;
    Canvas hidden;
    hidden.outlines({&bitmap});
    EXPECT_TRUE(hidden.blank());
}
