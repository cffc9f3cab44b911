// The taper warp's live preview, rebuilt on every spin-box change: one
// update (the previous step undone, the copies made, the new step built,
// the repaint event) over 5 000 paths and one 2000 x 2000 image, against
// the warp's own rebuild of the same shapes with its copies freed.

#include "bench/support/bedscene.h"
#include "geometry/deform/warppathset.h"
#include "model/shapes/bitmapshape.h"
#include "model/shapes/pathshape.h"
#include "ui/galvo/cylinder/taperwarpdialog.h"

#include <QImage>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kPaths = 5000;
constexpr int kImageSide = 2000;

// The bed scene with 5 000 squares of 2 mm on a 100 x 50 grid, 3 mm apart,
// and the picture.
struct WarpScene
{
    WarpScene()
    {
        for (int i = 0; i < kPaths; ++i) {
            const float x = float(i % 100) * 3.0f, y = float(i / 100) * 3.0f;
            auto *p = new PathShape;
            for (const Point2 &c : {Point2(x, y), Point2(x + 2, y), Point2(x + 2, y + 2), Point2(x, y + 2)})
                p->verts.append(Vert(c.x, c.y));
            for (int k = 0; k < 4; ++k)
                p->prims.append(Prim(Prim::Line, k, (k + 1) % 4));
            add(p);
        }
        QImage picture(kImageSide, kImageSide, QImage::Format_ARGB32);
        for (int y = 0; y < kImageSide; ++y) {
            auto *row = reinterpret_cast<QRgb *>(picture.scanLine(y));
            for (int x = 0; x < kImageSide; ++x)
                row[x] = qRgb(x & 255, y & 255, (x ^ y) & 255);
        }
        auto *bitmap = new BitmapShape;
        bitmap->setImage(picture, false, true, false);
        bitmap->transform = Matrix2::fromTranslation(Point2(100, 60));
        add(bitmap);
    }
    void add(Shape *s)
    {
        s->layer = &bed.layer;
        s->invalidate();
        bed.document.addShape(s, false);
        shapes.append(s);
    }

    BedScene bed;
    QList<Shape *> shapes;
};

void BM_TaperWarpUpdate(benchmark::State &state)
{
    WarpScene scene;
    auto dialog = std::make_unique<TaperWarpDialog>();
    dialog->setShapes(scene.shapes);
    dialog->updateWarp();
    for (auto _ : state)
        dialog->updateWarp();
    std::unique_ptr<UndoNode> step(dialog->takePendingStep());
    if (step)
        step->undo();
}
BENCHMARK(BM_TaperWarpUpdate)->Unit(benchmark::kMillisecond);

// The baseline: the same corners the dialog's first update builds.
void BM_TaperWarpRebuildAlone(benchmark::State &state)
{
    WarpScene scene;
    auto dialog = std::make_unique<TaperWarpDialog>();
    dialog->setShapes(scene.shapes);
    const Rect2 b = dialog->bounds();
    const float ratio = (b.height / 150.0f) * ((100.0f / 90.0f) - 1.0f) + 1.0f;
    const float half = ratio * b.width * 0.5f, cx = b.width * 0.5f + b.x;
    WarpPathSet warp;
    warp.area = b;
    warp.corners = {Point2(cx - half, b.y), Point2(b.x, b.top()), Point2(cx + half, b.y),
                    Point2(b.right(), b.top())};
    warp.sources = scene.shapes;
    for (auto _ : state) {
        warp.rebuild(true);
        qDeleteAll(warp.results);
        warp.results.clear();
    }
}
BENCHMARK(BM_TaperWarpRebuildAlone)->Unit(benchmark::kMillisecond);

} // namespace
